// Loading of generated index files: records per second and peak memory per record.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "doubles/fake_window.h"
#include "doubles/show_fixture.h"
#include "platform/common/file_text_files.h"
#include "platform/host_paths.h"
#include "show/index_loading.h"

namespace vistrama {
namespace {

class BenchProcess final : public Process {
 public:
  std::string argument;
  bool AnotherCopyRunning() override { return false; }
  std::string ProgramFolder() override { return "C:\\"; }
  std::string CommandLineArgument() override { return argument; }
  [[noreturn]] void EndProgram(ExitStatus) override { std::abort(); }
};

class RefusingDialogs final : public Dialogs {
 public:
  std::int32_t MsgBox(const std::string& text, std::int32_t, const std::string&) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
  }
  std::string InputBox(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  void ShowStandardError(const Failure&) override {}
};

// A directory record every 100 pictures; captions with a comma in quotes.
std::filesystem::path WriteIndex(std::int64_t records) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vistrama-bench-" + std::to_string(records) + ".vtm");
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "True,2.5,True,3,D:\r\n";
  for (std::int64_t i = 0; i < records; ++i) {
    if (i % 100 == 0) out << "\\Photos\\Trip " << i / 100 << ",note\r\n";
    out << "IMG_" << i << ".jpg,\"Beach, day " << i << "\"\r\n";
  }
  return path;
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_LoadIndexFile(benchmark::State& benchState) {
  const std::int64_t records = benchState.range(0);
  const auto path = WriteIndex(records);
  BenchProcess process;
  process.argument = ToWindowsView(std::filesystem::absolute(path).string());
  RefusingDialogs dialogs;
  FileTextFiles files;
  testing::FakePictureLoader pictures;
  testing::FakeScreen screen;
  testing::AlreadyRegisteredApi api;
  const long rssBefore = PeakRssKiB();
  for (auto _ : benchState) {
    Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, api}};
    LoadIndexFile(show);
    benchmark::DoNotOptimize(show.State.PictureCount);
  }
  benchState.SetItemsProcessed(benchState.iterations() * records);
  benchState.counters["peak_rss_bytes_per_record"] =
      static_cast<double>(PeakRssKiB() - rssBefore) * 1024.0 / static_cast<double>(records);
}

BENCHMARK(BM_LoadIndexFile)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vistrama

BENCHMARK_MAIN();
