// HEIC, AVIF and JPEG XL pictures as the show loads them for a 1920 x 1080 screen, beside
// their libraries' bare full-size decodes on two threads, which is the floor: neither
// libheif nor libjxl decodes at a reduced size, so the loader can only add to it, but for
// a JPEG XL that keeps a JPEG, which the loader rebuilds and decodes scaled.
//   phone_formats_bench [benchmark flags] FILE...
// Each FILE (.heic, .heif, .avif or .jxl, for example from bench/make_sets.sh) gets a
// LoadPicture and a Floor benchmark; both report wall time and the CPU time of the whole
// process, since the decoders work on two threads. libheif's floor decodes through the
// show's own HEVC and AV1 decoders, as the show does.
#include <benchmark/benchmark.h>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner_cxx.h>
#include <libheif/heif.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host_paths.h"
#include "platform/pictures/heif/heif_plugins.h"
#include "platform/qt/qt_picture_loader.h"

namespace vistrama {
namespace {

const QSize kScreen(1920, 1080);

QByteArray WholeFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void BM_LoadPicture(benchmark::State& state, const std::string& path) {
  QtPictureLoader loader(kScreen);
  const std::string windowsPath = ToWindowsView(path);
  for (auto _ : state) benchmark::DoNotOptimize(loader.LoadPicture(windowsPath));
}

bool DecodeHeif(const QByteArray& bytes) {
  const OwnHeifDecoders own(2);
  heif_context* context = heif_context_alloc();
  if (own.LendTo(*context).code != heif_error_Ok) {
    heif_context_free(context);
    return false;
  }
  heif_context_set_max_decoding_threads(context, 2);
  bool decoded = false;
  heif_image_handle* handle = nullptr;
  if (heif_context_read_from_memory_without_copy(context, bytes.constData(),
                                                 static_cast<size_t>(bytes.size()), nullptr)
              .code == heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
    heif_image* image = nullptr;
    decoded = heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                nullptr)
                  .code == heif_error_Ok;
    heif_image_release(image);
    heif_image_handle_release(handle);
  }
  heif_context_free(context);
  return decoded;
}

bool DecodeJxl(const QByteArray& bytes, std::vector<std::uint8_t>& pixels) {
  const auto runner = JxlThreadParallelRunnerMake(nullptr, 2);
  const auto decoder = JxlDecoderMake(nullptr);
  JxlDecoder* const jxl = decoder.get();
  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  if (JxlDecoderSubscribeEvents(jxl, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetParallelRunner(jxl, JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(jxl, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         static_cast<size_t>(bytes.size())) != JXL_DEC_SUCCESS) {
    return false;
  }
  JxlDecoderCloseInput(jxl);
  for (;;) {
    switch (JxlDecoderProcessInput(jxl)) {
      case JXL_DEC_BASIC_INFO:
        break;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        size_t size = 0;
        if (JxlDecoderImageOutBufferSize(jxl, &format, &size) != JXL_DEC_SUCCESS) return false;
        pixels.resize(size);
        if (JxlDecoderSetImageOutBuffer(jxl, &format, pixels.data(), size) != JXL_DEC_SUCCESS) {
          return false;
        }
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        return true;
      default:
        return false;
    }
  }
}

void BM_Floor(benchmark::State& state, const std::string& path) {
  const QByteArray bytes = WholeFile(path);
  const bool jxl = QFileInfo(QString::fromStdString(path)).suffix().toLower() == "jxl";
  std::vector<std::uint8_t> pixels;
  for (auto _ : state) {
    const bool decoded = jxl ? DecodeJxl(bytes, pixels) : DecodeHeif(bytes);
    if (!decoded) {
      state.SkipWithError("the library does not decode the file");
      return;
    }
  }
}

}  // namespace
}  // namespace vistrama

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [benchmark flags] FILE...\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int applicationArgc = 1;
  QApplication application(applicationArgc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    benchmark::RegisterBenchmark(("LoadPicture/" + name).c_str(), vistrama::BM_LoadPicture, path)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(("Floor/" + name).c_str(), vistrama::BM_Floor, path)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
