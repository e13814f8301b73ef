#include "system/posix/host_drive_type.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doubles/isolated_home.h"
#include "doubles/ram_disk.h"
#include "system/mdl_api.h"
#include "system/posix/system_api_posix.h"

namespace vistrama {
namespace {

constexpr const char* kMountInfo =
    "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
    "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "40 27 0:40 / /media/photo\\040card rw shared:7 - vfat /dev/sdb1 rw\n"
    "41 27 0:41 / /mnt/share rw - cifs //server/share rw\n"
    "42 41 0:42 / /mnt/share/inner rw - fuse.sshfs me@host: rw\n"
    "43 27 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
    "44 27 0:44 / /mnt/share rw - nfs4 host:/export rw\n";

TEST(MountHolding, FindsTheDeepestMountAboveAPath) {
  struct Case {
    std::string path;
    std::string mountPoint;
    std::string fileSystem;
  };
  const std::vector<Case> cases = {
      {"/", "/", "ext4"},
      {"/opt/show", "/", "ext4"},
      {"/dev/shm/show", "/dev/shm", "tmpfs"},
      {"/dev/shmx", "/", "ext4"},
      {"/media/photo card/DCIM", "/media/photo card", "vfat"},
      {"/mnt/share/inner/x", "/mnt/share/inner", "fuse.sshfs"},
      // The later of two mounts on one folder covers the earlier.
      {"/mnt/share/x", "/mnt/share", "nfs4"},
      {"/media/cdrom", "/media/cdrom", "iso9660"},
  };
  for (const Case& c : cases) {
    const auto mount = MountHolding(kMountInfo, c.path);
    ASSERT_TRUE(mount) << c.path;
    EXPECT_EQ(mount->mountPoint, c.mountPoint) << c.path;
    EXPECT_EQ(mount->fileSystem, c.fileSystem) << c.path;
  }
}

TEST(DriveTypeOf, NamesTheKindOfEachFileSystem) {
  struct Case {
    std::string fileSystem;
    bool removable;
    std::int32_t driveType;
  };
  const std::vector<Case> cases = {
      {"ext4", false, mdlAPI::DRIVE_FIXED},    {"overlay", false, mdlAPI::DRIVE_FIXED},
      {"vfat", true, mdlAPI::DRIVE_REMOVABLE}, {"tmpfs", false, mdlAPI::DRIVE_RAMDISK},
      {"ramfs", false, mdlAPI::DRIVE_RAMDISK}, {"nfs", false, mdlAPI::DRIVE_REMOTE},
      {"nfs4", false, mdlAPI::DRIVE_REMOTE},   {"cifs", false, mdlAPI::DRIVE_REMOTE},
      {"smb3", false, mdlAPI::DRIVE_REMOTE},   {"fuse.sshfs", false, mdlAPI::DRIVE_REMOTE},
      {"iso9660", true, mdlAPI::DRIVE_CDROM},  {"udf", false, mdlAPI::DRIVE_CDROM},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveTypeOf(c.fileSystem, c.removable), c.driveType) << c.fileSystem;
  }
}

// The API asks about the root, and about the program's folder when the root holds it.
class GetDriveType : public ::testing::Test {
 protected:
  std::int32_t DriveType(const std::string& root, const std::string& programFolder) {
    PosixApi api(
        {scratch_.RegistryFile(), {scratch_.DataHome(), scratch_.ConfigHome()}, programFolder, ""});
    return api.GetDriveTypeA(root);
  }

  testing::IsolatedHome scratch_;
};

TEST_F(GetDriveType, AProgramOnARamDiskIsOnARamDisk) {
  const auto ramDisk = testing::WritableRamDisk();
  if (!ramDisk) GTEST_SKIP() << "no writable RAM disk (tmpfs) in the mount table";
  testing::IsolatedHome onRam(*ramDisk);
  EXPECT_EQ(DriveType("C:\\", onRam.Path()), mdlAPI::DRIVE_RAMDISK);
}

TEST_F(GetDriveType, ARootMappedToARamDiskIsARamDisk) {
  const auto ramDisk = testing::WritableRamDisk();
  if (!ramDisk) GTEST_SKIP() << "no writable RAM disk (tmpfs) in the mount table";
  setenv("VISTRAMA_DRIVE_R", ramDisk->c_str(), 1);
  EXPECT_EQ(DriveType("R:\\", scratch_.Path()), mdlAPI::DRIVE_RAMDISK);
  unsetenv("VISTRAMA_DRIVE_R");
}

TEST_F(GetDriveType, TheBuildFolderIsOnAFixedDisk) {
  EXPECT_EQ(DriveType("C:\\", scratch_.Path()), mdlAPI::DRIVE_FIXED);
}

TEST_F(GetDriveType, ARootThatDoesNotExistHasNoRootFolder) {
  setenv("VISTRAMA_DRIVE_Q", (scratch_.Path() + "/missing").c_str(), 1);
  EXPECT_EQ(DriveType("Q:\\", scratch_.Path()), mdlAPI::DRIVE_NO_ROOT_DIR);
  unsetenv("VISTRAMA_DRIVE_Q");
  EXPECT_EQ(DriveType("\\\\s", scratch_.Path()), mdlAPI::DRIVE_NO_ROOT_DIR);
}

}  // namespace
}  // namespace vistrama
