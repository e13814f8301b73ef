// Arbitrary bytes as a picture file, loaded by the real Qt picture loader: it either
// delivers a picture of a sensible size or raises Invalid picture. Anything else that
// comes out, a crash, or memory beyond the run's limit stops the run. The seed
// icns_png_scaled_on_qt_pool_threads.icns is large enough that Qt scales it on the
// threads of its pool, so every run meets them.

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/host_paths.h"
#include "platform/pictures/picture_decoder.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_picture_loader.h"
#include "runtime/failure.h"

namespace {

// The screen the pictures are fitted to: small, so that seed pictures of a few hundred
// bytes exercise scaled decoding too.
constexpr int kScreenWide = 160;
constexpr int kScreenHigh = 120;

struct Harness {
  std::string folder;
  std::string hostPath;
  std::string windowsPath;
  std::unique_ptr<QGuiApplication> application;
  std::unique_ptr<vistrama::QtPictureLoader> loader;
};

Harness* harness = nullptr;

void Require(bool rule, const char* broken) {
  if (rule) return;
  std::fprintf(stderr, "broken rule: %s\n", broken);
  __builtin_trap();
}

// A private folder for the one file that every input is written to.
std::string MakeScratchFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "vistrama-fuzz-XXXXXX").string();
  Require(mkdtemp(folder.data()) != nullptr, "a scratch folder is made");
  return folder;
}

void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(harness->folder, ignored);
}

// Qt's image readers warn about every broken picture; at hundreds of pictures a second
// that only slows the run down. Graver messages still show.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Require(file != nullptr && (size == 0 || std::fwrite(data, 1, size, file) == size),
          "the input is written");
  Require(std::fclose(file) == 0, "the input is written");
}

}  // namespace

// The application gets only the program's name: it would take away arguments it knows
// before the fuzzer reads them.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
  static int applicationArgc = 1;
  static char* applicationArgv[] = {(*argv)[0], nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt's smooth scaling of a large picture runs on the threads of its pool, and with glib
  // every such thread gets a glib main context and glib's per-thread slice memory (2032
  // bytes). A pool thread ends on its own, 30 s after its last work or when the process
  // exits, and a leak check that meets it halfway through its end reports that memory as
  // lost. Qt's own event dispatcher leaves glib out of every thread.
  setenv("QT_NO_GLIB", "1", 1);
  qInstallMessageHandler(Quiet);
  harness = new Harness;
  harness->folder = MakeScratchFolder();
  harness->hostPath = harness->folder + "/picture";
  harness->windowsPath = vistrama::ToWindowsView(harness->hostPath);
  std::atexit(RemoveScratchFolder);
  harness->application = std::make_unique<QGuiApplication>(applicationArgc, applicationArgv);
  Require(!harness->application->eventDispatcher()->inherits("QEventDispatcherGlib"),
          "Qt's threads run without glib");
  // As on a machine of the least memory, whose budgets keep every picture within the
  // run's limit.
  harness->loader = std::make_unique<vistrama::QtPictureLoader>(
      QSize(kScreenWide, kScreenHigh), vistrama::DecodeOptions{.physicalMemoryBytes = 0});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteFile(harness->hostPath, data, size);
  try {
    const auto picture = harness->loader->LoadPicture(harness->windowsPath);
    Require(picture != nullptr && picture->PixelsWide() > 0 && picture->PixelsHigh() > 0,
            "a loaded picture has a size");
    const auto* qtPicture = dynamic_cast<const vistrama::QtPicture*>(picture.get());
    Require(qtPicture != nullptr && !qtPicture->Pixels().isNull(), "a loaded picture has pixels");
  } catch (const vistrama::Failure& failure) {
    if (failure.Number() != static_cast<std::int32_t>(vistrama::FailureNumber::InvalidPicture)) {
      std::fprintf(stderr, "failure %d: %s\n", failure.Number(), failure.Description().c_str());
      Require(false, "only Invalid picture comes out");
    }
  }
  return 0;
}
