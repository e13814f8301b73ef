#include "show/index_loading.h"

#include <array>
#include <exception>
#include <string>

#include "runtime/conversions.h"
#include "runtime/text.h"

namespace vistrama {
namespace {

constexpr const char* kDefaultIndexName = "Index.vtm";
constexpr std::string_view kBackslash = "\\";

// A path with a drive letter, or of a network share (\\server\share), bare or behind an
// opening quote: the shell hands a file on a share over by that name.
bool IsAbsolute(std::string_view argument) {
  if (CharAt(argument, 2) == ":" || CharAt(argument, 3) == ":") return true;
  if (CharAt(argument, 1) == "\"") argument.remove_prefix(1);
  return FirstChars(argument, 2) == "\\\\";
}

// The path of the index file from the command-line argument and the program's folder. An
// absolute path is taken as it stands (without its surrounding quotes); any other argument
// is relative to the program's folder.
void LocateIndexFile(ShowState& state, const std::string& argument, const std::string& folder) {
  std::string candidate;
  if (IsAbsolute(argument)) {
    candidate = argument;
  } else if (LastChar(folder) == kBackslash) {
    state.IndexFileName = folder + kDefaultIndexName;
    candidate = folder + argument;
  } else {
    state.IndexFileName = folder + "\\" + kDefaultIndexName;
    candidate = folder + "\\" + argument;
  }
  if (argument.empty()) return;
  if (CharAt(candidate, 1) == "\"") {
    state.IndexFileName = std::string(WithoutFirstAndLastChar(candidate));
  } else {
    state.IndexFileName = candidate;
  }
}

void ReadHeader(ShowState& state, SequentialInput& input) {
  std::array<std::string, 5> fields;
  for (auto& field : fields) field = input.ReadField();
  state.AutoShow = TextToTruth(fields[0]);
  state.ShowInterval = DoubleToInt32(TextToDouble(fields[1]) * 1000.0);
  state.LoopShow = TextToTruth(fields[2]);
  state.LoopLimit = TextToInt32(fields[3]);
  if (!fields[4].empty()) state.DrivePrefix = fields[4];
}

// Closes the directory before a new one when it has own pictures.
void AddDirectoryRecord(ShowState& state, const std::string& path) {
  if (IsTrue(state.DirHasPictures)) {
    state.DirLastIndex.GrowTo(state.DirCount);
    state.DirLastIndex(state.DirCount) = state.PictureCount;
    state.DirHasPictures = kFalse;
  }
  state.DirCount = CheckedAdd(state.DirCount, 1);
  state.DirPaths.Append(state.DrivePrefix + path);
  state.AfterDirRecord = kTrue;
}

void AddPictureRecord(ShowState& state, std::string name, std::string caption) {
  state.PictureCount = CheckedAdd(state.PictureCount, 1);
  state.PictureNames.Append(std::move(name));
  if (IsTrue(state.AfterDirRecord)) {
    state.AfterDirRecord = kFalse;
    state.DirHasPictures = kTrue;
  }
  state.PictureTips.Append(std::move(caption));
}

void ReadRecords(ShowState& state, SequentialInput& input) {
  while (!input.AtEndOfFile()) {
    std::string first = input.ReadField();
    std::string second = input.ReadField();
    if (FirstChars(first, 1) == kBackslash) {
      AddDirectoryRecord(state, first);
    } else {
      AddPictureRecord(state, std::move(first), std::move(second));
    }
  }
}

void FinishCatalogue(ShowState& state) {
  if (state.DirCount == 0) return;
  state.DirLastIndex.GrowTo(state.DirCount);
  state.DirLastIndex(state.DirCount) = state.PictureCount;
}

std::string IndexErrorReport(const ShowState& state, const Failure& failure) {
  return "IndexFileName=" + state.IndexFileName + "\r\n" + "\r\n" +
         "Error Number:" + Int32ToText(failure.Number()) + "\r\n" +
         "Error Message:" + failure.Description();
}

}  // namespace

void LoadIndexFile(Show& show) {
  ShowState& state = show.State;
  Process& process = show.Services.process;
  try {
    const std::string folder = process.ProgramFolder();
    state.DrivePrefix = std::string(FirstChars(folder, 2));
    state.DirCount = 0;
    state.PictureCount = 0;
    state.CurrentIndex = 1;
    state.AfterDirRecord = kFalse;
    state.DirHasPictures = kFalse;
    state.LoopsDone = 0;
    LocateIndexFile(state, process.CommandLineArgument(), folder);
    const auto input = show.Services.files.OpenForInput(state.IndexFileName);
    ReadHeader(state, *input);
    ReadRecords(state, *input);
    FinishCatalogue(state);
  } catch (const std::exception&) {
    const Failure failure = CurrentFailure();
    show.Services.dialogs.MsgBox(IndexErrorReport(state, failure), kMsgBoxCritical,
                                 "Error Message");
    process.EndProgram(ExitStatus::IndexFileRefused);
  }
}

}  // namespace vistrama
