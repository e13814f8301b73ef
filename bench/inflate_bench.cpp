// How much a whole-buffer inflate would gain on PNG. A PNG's pixels are one zlib stream
// spread over its IDAT chunks; libpng inflates it with zlib a piece at a time, so a row
// can be scaled as soon as it is whole. libdeflate inflates only a whole stream into a
// whole buffer. For each PNG named on the command line this times:
//   libpng_rows          libpng's own decode, row by row into one row (the show's road)
//   zlib_whole_stream    zlib inflating the gathered stream into one buffer
//   libdeflate_whole     libdeflate doing the same
// and reports the bytes each road must hold at once (held_MiB): one row and zlib's window
// for libpng, the compressed stream plus every filtered row for the whole-buffer roads.
//   bench/inflate_bench PNG... [--benchmark_repetitions=3]
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

struct PngFile {
  std::vector<unsigned char> bytes;
  std::vector<unsigned char> stream;  // the IDAT chunks' data, joined
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  size_t filteredBytes = 0;  // every row with its filter byte
};

std::uint32_t BigEndian(const unsigned char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return ntohl(value);
}

size_t BytesPerPixel(unsigned char depth, unsigned char colourType) {
  const size_t samples[] = {1, 0, 3, 1, 2, 0, 4};
  if (colourType > 6 || samples[colourType] == 0) throw std::runtime_error("bad colour type");
  return (samples[colourType] * depth + 7) / 8;
}

PngFile Read(const std::string& path) {
  PngFile png;
  std::ifstream in(path, std::ios::binary);
  png.bytes.assign(std::istreambuf_iterator<char>(in), {});
  size_t at = 8;
  while (at + 12 <= png.bytes.size()) {
    const std::uint32_t length = BigEndian(&png.bytes[at]);
    const unsigned char* type = &png.bytes[at + 4];
    const unsigned char* data = &png.bytes[at + 8];
    if (at + 12 + length > png.bytes.size()) break;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      png.width = BigEndian(data);
      png.height = BigEndian(data + 4);
      png.filteredBytes = png.height * (1 + png.width * BytesPerPixel(data[8], data[9]));
      if (data[12] != 0) throw std::runtime_error(path + ": interlaced; give a plain PNG");
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      png.stream.insert(png.stream.end(), data, data + length);
    }
    at += 12 + length;
  }
  if (png.stream.empty() || png.filteredBytes == 0) throw std::runtime_error(path + ": no PNG");
  return png;
}

struct Cursor {
  const PngFile* png;
  size_t at;
};

void LibpngRows(benchmark::State& state, const PngFile& png) {
  std::vector<unsigned char> row(png.width * 4);
  for (auto _ : state) {
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    Cursor cursor{&png, 0};
    png_set_read_fn(reader, &cursor, [](png_structp p, png_bytep data, size_t length) {
      auto* from = static_cast<Cursor*>(png_get_io_ptr(p));
      std::memcpy(data, from->png->bytes.data() + from->at, length);
      from->at += length;
    });
    png_read_info(reader, info);
    png_set_expand(reader);
    png_set_filler(reader, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(reader, info);
    for (std::uint32_t y = 0; y < png.height; ++y) png_read_row(reader, row.data(), nullptr);
    png_read_end(reader, nullptr);
    png_destroy_read_struct(&reader, &info, nullptr);
  }
  state.counters["held_MiB"] = (row.size() + 32768) / kMiB;
}

void ZlibWholeStream(benchmark::State& state, const PngFile& png) {
  std::vector<unsigned char> filtered(png.filteredBytes);
  for (auto _ : state) {
    uLongf length = filtered.size();
    if (uncompress(filtered.data(), &length, png.stream.data(), png.stream.size()) != Z_OK) {
      state.SkipWithError("zlib failed");
      return;
    }
  }
  state.counters["held_MiB"] = (png.stream.size() + filtered.size()) / kMiB;
}

void LibdeflateWhole(benchmark::State& state, const PngFile& png) {
  std::vector<unsigned char> filtered(png.filteredBytes);
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  for (auto _ : state) {
    if (libdeflate_zlib_decompress(inflater.get(), png.stream.data(), png.stream.size(),
                                   filtered.data(), filtered.size(),
                                   nullptr) != LIBDEFLATE_SUCCESS) {
      state.SkipWithError("libdeflate failed");
      return;
    }
  }
  state.counters["held_MiB"] = (png.stream.size() + filtered.size()) / kMiB;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::unique_ptr<PngFile>> files;
  for (int i = 1; i < argc; ++i) {
    try {
      files.push_back(std::make_unique<PngFile>(Read(argv[i])));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "inflate_bench: %s\n", error.what());
      return 2;
    }
    const PngFile& png = *files.back();
    const std::string name = argv[i];
    benchmark::RegisterBenchmark(("libpng_rows/" + name).c_str(), LibpngRows, png)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("zlib_whole_stream/" + name).c_str(), ZlibWholeStream, png)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("libdeflate_whole/" + name).c_str(), LibdeflateWhole, png)
        ->Unit(benchmark::kMillisecond);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: inflate_bench PNG... [benchmark options]\n");
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
