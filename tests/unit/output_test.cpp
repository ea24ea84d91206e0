/*
 * Tests the way of a pane's text to disk: PaneLines gives the lines, ViewFileFor a file name and
 * filter for the view, and WriteTextFile writes the lines with CR LF after each. The writer
 * reports the stage it reached and the errno value of a failure. Failures come from real
 * conditions where the system offers them, such as /dev/full and file permissions, and otherwise
 * from a WriterIo whose write or close is replaced.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/error_text.h"
#include "output/pane_lines.h"
#include "output/text_file_writer.h"
#include "output/view_file.h"
#include "support/temp_folder.h"

namespace velliper {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string_view>;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PaneLines, AreTheRowsWithoutAnEmptyLastOne) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 0, {}},
      {"a", 0, {"a"}},
      {"a\r\nb", 0, {"a", "b"}},
      {"a\r\nb\r\n", 0, {"a", "b"}},
      {"a\r\nb\r\n\r\n", 0, {"a", "b", ""}},
      {"abcdefgh\r\n", 3, {"abc", "def", "gh"}},
      {"ital ic", 5, {"ital ", "ic"}},
      {"abcdefgh", 0, {"abcdefgh"}},
      {std::string(10000, 'z'), 0, {std::string(10000, 'z')}},  // whole, however long
  };
  for (const Case& c : cases) {
    TextRows rows;
    rows.SetText(c.text);
    // Zero columns means no wrapping, so 10000 characters stay one line; with 3, "abcdefgh"
    // becomes "abc", "def" and "gh".
    rows.SetColumns(c.columns);
    Lines got = PaneLines(rows);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.text.substr(0, 20);
  }
}

TEST(ViewFileFor, NamesEachViewsFileAndFilter) {
  struct Case {
    int view;
    std::string name;
    int filter;
  } cases[] = {{0, "ExtractedSource.html", 1},
               {1, "ExtractedHTML.html", 1},
               {2, "ExtractedHTMLNoScripts.html", 1},
               {3, "ExtractedText.txt", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(ViewFileFor(c.view).name, c.name);
    EXPECT_EQ(ViewFileFor(c.view).filter_index, c.filter);
  }
  EXPECT_EQ(SaveErrorText(28), "Save aborted with error: 28");
}

class WriterTest : public testing::Test {
 protected:
  // Declared before root_, whose initializer reads it: members are initialized in the order of
  // their declaration.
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
    // The stream is a temporary, closed at the end of this statement, so the old content is in the
    // file before the writer opens it. Being longer than most results, it would show behind them
    // if the file were not truncated.
    std::ofstream(path) << "an older, longer content that must not survive";
    WriteResult result = WriteTextFile(path, c.lines);
    EXPECT_EQ(result.stage, WriteResult::Stage::kWritten);
    EXPECT_EQ(ReadAll(path), c.bytes);
  }
}

// On Linux /dev/full opens like a file and fails each write with ENOSPC, so the test needs no full
// disk.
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
  // The first path lacks its parent folder, the second has a plain file in the parent's place. The
  // system gives these different errors, so only a nonzero number is expected.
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
  // The child below may run under another user id, which must still be able to pass through root_
  // to reach both paths.
  chmod(root_.c_str(), 0755);
  for (std::string path : {root_ + "/ro.txt", folder + "/new.txt"}) {
    // Giving up root cannot be undone in the process, so a child does it and the test itself keeps
    // its rights.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first, since after setuid the process may no longer change it. Exit code
      // 100 tells a failed switch from a wrong result, which is 1.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
      WriteResult result = WriteTextFile(path, {"overwritten"});
      // _exit ends the child without running destructors or the remaining tests, which belong to
      // the parent.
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

// The failures that a real file system seldom gives on demand, injected.
int closes = 0;

TEST_F(WriterTest, ClosesTheFileOnEveryFailure) {
  // Opening stays real, so the replaced close must also close the descriptor for real, besides
  // counting.
  const WriterIo fails_to_write{SystemWriterIo().open,
                                [](int, const void*, std::size_t) -> ssize_t {
                                  errno = EIO;
                                  return -1;
                                },
                                [](int fd) {
                                  ++closes;
                                  return ::close(fd);
                                }};
  const WriterIo fails_to_close{SystemWriterIo().open, SystemWriterIo().write, [](int fd) {
                                  ++closes;
                                  ::close(fd);
                                  // Set after the real close, which could change errno itself.
                                  errno = EDQUOT;
                                  return -1;
                                }};
  std::string big(200000, 'q');
  struct Case {
    const WriterIo* io;
    Lines lines;
    WriteResult::Stage stage;
    int error;
  } cases[] = {
      {&fails_to_write, {big}, WriteResult::Stage::kWriteFailed, EIO},
      {&fails_to_write, {"a"}, WriteResult::Stage::kCloseFailed, EIO},
      {&fails_to_close, {"a"}, WriteResult::Stage::kCloseFailed, EDQUOT},
  };
  for (const Case& c : cases) {
    // The counter is shared by the cases, so each starts it from zero.
    closes = 0;
    WriteResult result = WriteTextFile(root_ + "/f", c.lines, *c.io);
    EXPECT_EQ(result.stage, c.stage);
    // In the second case the short text is first written while closing. That write fails with EIO
    // and the close after it succeeds, yet EIO must still be reported.
    EXPECT_EQ(result.error, c.error);
    // Exactly one close, even when close itself reports a failure: Linux has freed the descriptor
    // by then, and a second call could hit a file opened since.
    EXPECT_EQ(closes, 1);
  }
}

}  // namespace
}  // namespace velliper
