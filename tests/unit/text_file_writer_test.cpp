#include "output/text_file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace velliper {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string_view>;
using test::ReadAll;

class WriterTest : public testing::Test {
 protected:
  test::TempFolder folder_;
  const std::string root_ = folder_.path();
};

TEST_F(WriterTest, WritesEachLineWithCrLf) {
  std::string big(200000, 'q');
  struct Case {
    Lines lines;
    std::string bytes;
  } cases[] = {
      {{"a", "b"}, "a\r\nb\r\n"},
      {{}, ""},
      {{""}, "\r\n"},
      {{"\xC3\xA9t\xC3\xA9"}, "\xC3\xA9t\xC3\xA9\r\n"},  // the pane's bytes, no mark in front
      {{big, "end"}, big + "\r\nend\r\n"},               // more than one block
  };
  for (const Case& c : cases) {
    std::string path = root_ + "/out.txt";
    std::ofstream(path) << "an older, longer content that must not survive";
    WriteResult result = WriteTextFile(path, c.lines);
    EXPECT_EQ(result.stage, WriteResult::Stage::kWritten);
    EXPECT_EQ(ReadAll(path), c.bytes);
  }
}

TEST_F(WriterTest, AFullDiskFailsWithTheSystemsNumber) {
  std::string big(200000, 'q');
  // A small text reaches the disk when the file is closed; a large one while it is written.
  WriteResult small = WriteTextFile("/dev/full", {"a"});
  EXPECT_EQ(small.stage, WriteResult::Stage::kCloseFailed);
  EXPECT_EQ(small.error, ENOSPC);
  WriteResult large = WriteTextFile("/dev/full", {big});
  EXPECT_EQ(large.stage, WriteResult::Stage::kWriteFailed);
  EXPECT_EQ(large.error, ENOSPC);
}

TEST_F(WriterTest, AFileThatCannotBeCreatedIsLeftAlone) {
  std::ofstream(root_ + "/plain") << "x";
  for (std::string path : {root_ + "/missing/out.txt", root_ + "/plain/out.txt"}) {
    WriteResult result = WriteTextFile(path, {"a"});
    EXPECT_EQ(result.stage, WriteResult::Stage::kNotCreated) << path;
    EXPECT_NE(result.error, 0);
  }
}

// A read-only file and a file in a read-only folder, written by a user the
// permissions apply to (root passes them by).
TEST_F(WriterTest, ReadOnlyFilesAndFoldersRefuseTheWrite) {
  std::string folder = root_ + "/ro";
  fs::create_directory(folder);
  std::ofstream(root_ + "/ro.txt") << "kept";
  chmod((root_ + "/ro.txt").c_str(), 0444);
  chmod(folder.c_str(), 0555);
  chmod(root_.c_str(), 0755);
  for (std::string path : {root_ + "/ro.txt", folder + "/new.txt"}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
      WriteResult result = WriteTextFile(path, {"overwritten"});
      _exit(result.stage == WriteResult::Stage::kNotCreated && result.error == EACCES ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << path;
  }
  EXPECT_EQ(ReadAll(root_ + "/ro.txt"), "kept");
  EXPECT_FALSE(fs::exists(folder + "/new.txt"));
}

// In the program's own folder, whatever is at a file's name is replaced:
// a link is never written through, a FIFO never waited on; a folder there
// refuses the file; no new file is left behind.
TEST_F(WriterTest, ReplacingAFileNeverWritesThroughWhatIsThere) {
  std::ofstream(root_ + "/victim") << "the user's own";
  fs::create_symlink(root_ + "/victim", root_ + "/link.html");
  ASSERT_EQ(mkfifo((root_ + "/fifo.html").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((root_ + "/plain-fifo.html").c_str(), 0600), 0);
  fs::create_directory(root_ + "/folder.html");
  std::ofstream(root_ + "/old.html") << "old";
  struct Case {
    std::string name;
    WriteResult::Stage stage;
  } cases[] = {{"link.html", WriteResult::Stage::kWritten},
               {"fifo.html", WriteResult::Stage::kWritten},
               {"old.html", WriteResult::Stage::kWritten},
               {"folder.html", WriteResult::Stage::kCloseFailed}};
  for (const Case& c : cases) {
    const std::string path = root_ + "/" + c.name;
    WriteResult result = ReplaceTextFile(path, {"new"});
    EXPECT_EQ(result.stage, c.stage) << c.name;
    if (c.stage == WriteResult::Stage::kWritten) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << c.name;
      EXPECT_EQ(ReadAll(path), "new\r\n");
    }
  }
  EXPECT_EQ(ReadAll(root_ + "/victim"), "the user's own");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 6);

  // Written in place, a FIFO without a reader fails at once instead of waiting.
  EXPECT_EQ(WriteTextFile(root_ + "/plain-fifo.html", {"x"}).stage,
            WriteResult::Stage::kNotCreated);
}

// The failures that a real file system seldom gives on demand, injected; an
// interrupted write is written again.
int closes = 0;
int interruptions = 0;

// A file made in a folder held open stays there when the folder's path is
// made to lead elsewhere.
TEST_F(WriterTest, AFolderHeldOpenKeepsItsFilesWhateverItsPathLeadsTo) {
  namespace fs = std::filesystem;
  const std::string folder = root_ + "/folder";
  fs::create_directory(folder);
  fs::create_directory(root_ + "/elsewhere");
  UniqueFd held(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(held.get(), 0);
  fs::rename(folder, root_ + "/moved");
  fs::create_directory_symlink(root_ + "/elsewhere", folder);

  const std::vector<std::string_view> lines = {"kept"};
  EXPECT_EQ(ReplaceTextFileIn(held.get(), "f", lines).stage, WriteResult::Stage::kWritten);
  EXPECT_EQ(ReadAll(root_ + "/moved/f"), "kept\r\n");
  EXPECT_TRUE(fs::is_empty(root_ + "/elsewhere"));
}

TEST_F(WriterTest, ClosesTheFileOnEveryFailureAndWritesAgainWhenInterrupted) {
  const FileCalls& system = SystemFileCalls();
  auto counted_close = [](int fd) {
    ++closes;
    return ::close(fd);
  };
  const FileCalls fails_to_write{system.open, system.read,
                                 [](int, const void*, std::size_t) -> ssize_t {
                                   errno = EIO;
                                   return -1;
                                 },
                                 counted_close};
  const FileCalls fails_to_close{system.open, system.read, system.write, [](int fd) {
                                   ++closes;
                                   ::close(fd);
                                   errno = EDQUOT;
                                   return -1;
                                 }};
  const FileCalls interrupted{system.open, system.read,
                              [](int fd, const void* data, std::size_t size) -> ssize_t {
                                if (interruptions++ % 2 == 0) {
                                  errno = EINTR;
                                  return -1;
                                }
                                return ::write(fd, data, std::min<std::size_t>(size, 1000));
                              },
                              counted_close};
  std::string big(200000, 'q');
  struct Case {
    const FileCalls* calls;
    Lines lines;
    WriteResult::Stage stage;
    int error;
    std::string bytes;  // the file afterwards, where it is written
  } cases[] = {
      {&fails_to_write, {big}, WriteResult::Stage::kWriteFailed, EIO, ""},
      {&fails_to_write, {"a"}, WriteResult::Stage::kCloseFailed, EIO, ""},
      {&fails_to_close, {"a"}, WriteResult::Stage::kCloseFailed, EDQUOT, "a\r\n"},
      {&interrupted, {big, "b"}, WriteResult::Stage::kWritten, 0, big + "\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    closes = 0;
    WriteResult result = WriteTextFile(root_ + "/f", c.lines, LineEncoder(), *c.calls);
    EXPECT_EQ(result.stage, c.stage);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(closes, 1);
    if (!c.bytes.empty()) {
      EXPECT_EQ(ReadAll(root_ + "/f"), c.bytes);
    }
  }
}

}  // namespace
}  // namespace velliper
