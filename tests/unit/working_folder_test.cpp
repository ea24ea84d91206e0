/*
 * Runs SetUpWorkingFolder on real directories below a temporary root and inspects what it leaves
 * on disk. On success the result has the cache path plus /VelliperFiles, no error, and an open
 * descriptor, and the folder's mode is 0700. On failure the path is the cache folder as given, and
 * the error names the folder that could not be set up.
 */
#include "window/working_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace velliper {
namespace {

namespace fs = std::filesystem;

class WorkingFolderTest : public testing::Test {
 protected:
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a comparison
    // with 0700 fails if one of those is set as well.
    return st.st_mode & 07777;
  }

  test::TempFolder folder_;
  // Declared after folder_ because members are initialised in order and this one reads it.
  const std::string root_ = folder_.path();
};

TEST_F(WorkingFolderTest, CreatesTheFolderUnderTheCacheFolder) {
  struct Case {
    const char* cache;  // below the test's root
    const char* expected;
  } cases[] = {
      {"/cache", "/cache/VelliperFiles"},
      {"/cache2/", "/cache2//VelliperFiles"},  // the name is appended as text
      {"/missing/deeper", "/missing/deeper/VelliperFiles"},
  };
  for (const Case& c : cases) {
    std::string cache = root_ + c.cache;
    // The "/missing" row is left uncreated, so that the call has to make the parent folders
    // itself.
    if (std::string(c.cache).rfind("/missing", 0) != 0) fs::create_directory(cache);
    WorkingFolder folder = SetUpWorkingFolder(cache);
    EXPECT_EQ(folder.path, root_ + c.expected);
    EXPECT_FALSE(folder.error) << *folder.error;
    EXPECT_TRUE(fs::is_directory(folder.path)) << folder.path;
    EXPECT_EQ(ModeOf(folder.path), 0700u) << folder.path;
    // Held open: the descriptor is the folder at the path.
    struct stat held {
    }, named{};
    ASSERT_EQ(fstat(folder.folder.get(), &held), 0) << folder.path;
    ASSERT_EQ(stat(folder.path.c_str(), &named), 0);
    EXPECT_EQ(held.st_ino, named.st_ino) << folder.path;
  }
  // Parents made on the way are closed to others too, not just the last folder.
  EXPECT_EQ(ModeOf(root_ + "/missing"), 0700u);
  EXPECT_EQ(ModeOf(root_ + "/missing/deeper"), 0700u);
}

TEST_F(WorkingFolderTest, KeepsAnExistingFolderClosedToOthers) {
  fs::create_directories(root_ + "/VelliperFiles");
  // Set explicitly, since the mode from create_directories depends on the umask.
  chmod((root_ + "/VelliperFiles").c_str(), 0755);
  std::ofstream(root_ + "/VelliperFiles/kept") << "x";

  WorkingFolder folder = SetUpWorkingFolder(root_);
  EXPECT_EQ(folder.path, root_ + "/VelliperFiles");
  EXPECT_FALSE(folder.error);
  EXPECT_EQ(ModeOf(folder.path), 0700u);
  EXPECT_TRUE(fs::exists(root_ + "/VelliperFiles/kept"));
}

// A link, even to a folder of the user's, or a folder of another user is
// not the program's folder.
TEST_F(WorkingFolderTest, RefusesALinkOrAnotherUsersFolder) {
  fs::create_directories(root_ + "/link/elsewhere");
  fs::create_directory_symlink(root_ + "/link/elsewhere", root_ + "/link/VelliperFiles");
  WorkingFolder folder = SetUpWorkingFolder(root_ + "/link");
  ASSERT_TRUE(folder.error);
  EXPECT_EQ(*folder.error, "Cannot create temporary folder " + root_ + "/link/VelliperFiles");
  EXPECT_EQ(folder.path, root_ + "/link");

  // The link half has already run by here; the skip ends the test before the chown, which an
  // ordinary user may not do.
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  fs::create_directories(root_ + "/other/VelliperFiles");
  ASSERT_EQ(chown((root_ + "/other/VelliperFiles").c_str(), 4242, 4242), 0);
  folder = SetUpWorkingFolder(root_ + "/other");
  ASSERT_TRUE(folder.error);
  EXPECT_EQ(folder.path, root_ + "/other");
}

TEST_F(WorkingFolderTest, FallsBackToTheCacheFolderWhenTheFolderCannotBeMade) {
  std::ofstream(root_ + "/file") << "x";
  std::ofstream(root_ + "/VelliperFiles") << "a file, not a folder";
  struct Case {
    std::string cache;
  } cases[] = {
      {root_},            // the name is taken by a file
      {root_ + "/file"},  // the cache folder is a file
      {root_ + "/file/sub"},
  };
  for (const Case& c : cases) {
    WorkingFolder folder = SetUpWorkingFolder(c.cache);
    // The cache path comes back even where it is no folder, as with "/file/sub".
    EXPECT_EQ(folder.path, c.cache);
    ASSERT_TRUE(folder.error) << c.cache;
    EXPECT_EQ(*folder.error, "Cannot create temporary folder " + c.cache + "/VelliperFiles");
  }
}

}  // namespace
}  // namespace velliper
