// Arbitrary bytes as the show's index file, read by the real field reader and loaded by
// the real index loader on test doubles, so that the error report and the end of the
// program are recorded instead of carried out. A broken rule stops the run with a trap.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "doubles/fake_dialogs.h"
#include "doubles/fake_process.h"
#include "doubles/fake_window.h"
#include "doubles/memory_byte_source.h"
#include "doubles/recording_api.h"
#include "platform/common/field_reader.h"
#include "runtime/failure.h"
#include "show/index_loading.h"
#include "show/picture_path.h"
#include "show/show.h"

namespace vistrama::testing {
namespace {

constexpr const char* kIndexPath = "C:\\Show\\Index.vtm";

// How many bytes the source hands out a read: the whole chunk, or small pieces that put
// the reader's chunk boundaries inside fields, quotes, line ends and multi-byte characters.
// The input's size chooses, so that the seed files stay plain index files.
std::size_t PieceFor(std::size_t inputSize) {
  constexpr std::size_t kPieces[] = {FieldReader::kChunkSize, 1, 2, 3, 5, 17, 256};
  return kPieces[inputSize % std::size(kPieces)];
}

void Require(bool rule, const char* broken) {
  if (rule) return;
  std::fprintf(stderr, "broken rule: %s\n", broken);
  __builtin_trap();
}

// A rule of the loader; when it is broken, the run stops and names it.
#define REQUIRE(rule) Require(rule, #rule)

// The index file only, with the bytes given, read through the real field reader.
class MemoryTextFiles final : public TextFiles {
 public:
  MemoryTextFiles(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}

  std::unique_ptr<SequentialInput> OpenForInput(const std::string& path) override {
    if (path != kIndexPath) Raise(FailureNumber::FileNotFound);
    return std::make_unique<FieldReader>(std::make_unique<MemoryByteSource>(bytes_, piece_));
  }

 private:
  std::string bytes_;
  std::size_t piece_;
};

struct Doubles {
  FakeProcess process;
  FakeDialogs dialogs;
  MemoryTextFiles files;
  FakePictureLoader pictures;
  FakeScreen screen;
  RecordingApi api;
  Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, api}};

  Doubles(std::string bytes, std::size_t piece) : files(std::move(bytes), piece) {}
};

// The one report box: the index file's name, a blank line, the number and the
// description of a failure from the catalogue; never an internal error, which would mean
// that something other than a failure escaped.
void CheckRefusal(const Doubles& doubles, const ProgramEnded& ended) {
  REQUIRE(ended.status == ExitStatus::IndexFileRefused);
  REQUIRE(doubles.process.endCount == 1);
  REQUIRE(doubles.dialogs.boxes.size() == 1);
  const ShownBox& box = doubles.dialogs.boxes.front();
  REQUIRE(box.title == "Error Message" && box.style == kMsgBoxCritical);
  const std::string_view text = box.text;
  const std::string_view head = "IndexFileName=C:\\Show\\Index.vtm\r\n\r\nError Number:";
  REQUIRE(text.substr(0, head.size()) == head);
  const std::string_view rest = text.substr(head.size());
  const std::size_t lineEnd = rest.find("\r\n");
  REQUIRE(lineEnd != std::string_view::npos && lineEnd > 0 && lineEnd <= 4);
  std::int32_t number = 0;
  for (const char digit : rest.substr(0, lineEnd)) {
    REQUIRE(digit >= '0' && digit <= '9');
    number = number * 10 + (digit - '0');
  }
  REQUIRE(number != static_cast<std::int32_t>(FailureNumber::InternalError));
  REQUIRE(rest.substr(lineEnd + 2) == "Error Message:" + DescriptionOf(number));
}

// The catalogue's arrays agree with its counts, and every directory's last picture
// number lies between those before it and the end of the catalogue.
void CheckCatalogue(const ShowState& state) {
  REQUIRE(state.PictureNames.Count() == state.PictureCount);
  REQUIRE(state.PictureTips.Count() == state.PictureCount);
  REQUIRE(state.DirPaths.Count() == state.DirCount);
  REQUIRE(state.DirLastIndex.Count() == state.DirCount);
  std::int32_t highest = 0;
  for (std::int32_t d = 1; d <= state.DirCount; ++d) {
    const std::int32_t last = state.DirLastIndex(d);
    REQUIRE(last >= 0 && last <= state.PictureCount);
    if (last == 0) continue;
    REQUIRE(last >= highest);
    highest = last;
  }
  if (state.DirCount > 0) REQUIRE(state.DirLastIndex(state.DirCount) == state.PictureCount);
}

// Picture n's path ends in its name; a number outside the catalogue ends the program.
void CheckLookup(Doubles& doubles, std::int32_t n) {
  if (n < std::numeric_limits<std::int16_t>::min() ||
      n > std::numeric_limits<std::int16_t>::max()) {
    return;
  }
  const ShowState& state = doubles.show.State;
  const int endsBefore = doubles.process.endCount;
  try {
    const std::string path = PicturePath(doubles.show, static_cast<std::int16_t>(n));
    REQUIRE(n >= 1 && n <= state.PictureCount);
    const std::string& name = state.PictureNames(n);
    REQUIRE(path.size() >= name.size() &&
            path.compare(path.size() - name.size(), name.size(), name) == 0);
  } catch (const ProgramEnded&) {
    REQUIRE(n < 1 || n > state.PictureCount);
    REQUIRE(doubles.process.endCount == endsBefore + 1);
  }
}

void CheckLoaded(Doubles& doubles) {
  REQUIRE(doubles.process.endCount == 0 && doubles.dialogs.boxes.empty());
  const ShowState& state = doubles.show.State;
  CheckCatalogue(state);
  const std::int32_t count = state.PictureCount;
  for (const std::int32_t n : {0, 1, 2, count / 2 + 1, count - 1, count, count + 1}) {
    CheckLookup(doubles, n);
  }
}

}  // namespace
}  // namespace vistrama::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vistrama::testing;
  Doubles doubles(std::string(reinterpret_cast<const char*>(data), size), PieceFor(size));
  try {
    vistrama::LoadIndexFile(doubles.show);
  } catch (const ProgramEnded& ended) {
    CheckRefusal(doubles, ended);
    return 0;
  }
  CheckLoaded(doubles);
  return 0;
}
