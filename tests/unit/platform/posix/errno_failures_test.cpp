#include "platform/posix/errno_failures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "doubles/scratch_folder.h"

namespace vistrama {
namespace {

using testing::ScratchFolder;

TEST(OpenFailure, MapsEachErrorNumberToItsFailure) {
  ScratchFolder folder;
  const std::string inFolder = folder.Path() + "/missing.vtm";
  const std::string inMissingFolder = folder.Path() + "/Missing/missing.vtm";
  const struct {
    int error;
    const std::string& path;
    FailureNumber failure;
  } cases[] = {
      {ENOENT, inFolder, FailureNumber::FileNotFound},
      {ENOENT, inMissingFolder, FailureNumber::PathNotFound},
      {ENOTDIR, inFolder, FailureNumber::PathNotFound},
      {ELOOP, inFolder, FailureNumber::PathNotFound},
      {ENAMETOOLONG, inFolder, FailureNumber::BadFileNameOrNumber},
      {EINVAL, inFolder, FailureNumber::BadFileNameOrNumber},
      {EILSEQ, inFolder, FailureNumber::BadFileNameOrNumber},
      {EACCES, inFolder, FailureNumber::PermissionDenied},
      {EPERM, inFolder, FailureNumber::PermissionDenied},
      {ENOMEM, inFolder, FailureNumber::OutOfMemory},
      {ENXIO, inFolder, FailureNumber::PathFileAccessError},
      {EMFILE, inFolder, FailureNumber::PathFileAccessError},
      {EIO, inFolder, FailureNumber::PathFileAccessError},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenFailure(c.error, c.path), c.failure) << "errno " << c.error << ", " << c.path;
  }
}

TEST(OpenFailure, AMissingNameWithoutAFolderIsInTheWorkingFolder) {
  EXPECT_EQ(OpenFailure(ENOENT, "missing.vtm"), FailureNumber::FileNotFound);
  EXPECT_EQ(OpenFailure(ENOENT, "/missing.vtm"), FailureNumber::FileNotFound);
}

}  // namespace
}  // namespace vistrama
