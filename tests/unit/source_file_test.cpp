/*
 * Tests ReadSourceFile, which returns a status, the file's bytes and an error text in one
 * SourceFile. A missing file and a folder share one status, kept apart from failures of the
 * system. Those failures are injected through a FileCalls table in which one call is replaced and
 * the others stay the system's.
 */
#include "extract/source_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace velliper {
namespace {

namespace fs = std::filesystem;

class SourceFileTest : public testing::Test {
 protected:
  test::TempFolder folder_;
  const std::string root_ = folder_.path();
};

TEST_F(SourceFileTest, ReadsTheWholeFile) {
  std::string bytes(200000, 'x');
  // The length is given because the literal starts with a NUL, where the string would otherwise
  // end. The four bytes show that nothing is cut at a NUL, translated or decoded.
  bytes += std::string("\0\r\n\xFF", 4);
  std::ofstream(root_ + "/f", std::ios::binary) << bytes;
  SourceFile file = ReadSourceFile(root_ + "/f");
  EXPECT_EQ(file.status, SourceFile::Status::kOk);
  EXPECT_EQ(file.bytes, bytes);
}

TEST_F(SourceFileTest, AFolderOrNothingIsMissing) {
  // On Linux a folder can be opened for reading like a file, so a successful open alone does not
  // prove that there is a file.
  fs::create_directory(root_ + "/folder");
  for (std::string path : {root_ + "/folder", root_ + "/none"}) {
    EXPECT_EQ(ReadSourceFile(path).status, SourceFile::Status::kMissing) << path;
  }
}

// Failures of the system, injected; an interrupted read is read again.
int interruptions = 0;

TEST_F(SourceFileTest, ReportsAnOpenOrReadThatFailsAndReadsAgainWhenInterrupted) {
  std::ofstream(root_ + "/f") << "text";
  const FileCalls& system = SystemFileCalls();
  const FileCalls cannot_open{[](int, const char*, int, mode_t) {
                                errno = EACCES;
                                return -1;
                              },
                              system.read, system.write, system.close};
  const FileCalls cannot_read{system.open,
                              [](int, void*, std::size_t) -> ssize_t {
                                errno = EIO;
                                return -1;
                              },
                              system.write, system.close};
  const FileCalls interrupted{system.open,
                              [](int fd, void* buffer, std::size_t size) -> ssize_t {
                                // Every other call fails, beginning with the first: call 0 is
                                // interrupted, call 1 reads, call 2 is interrupted again. One
                                // retry at the start is therefore not enough.
                                if (interruptions++ % 2 == 0) {
                                  errno = EINTR;
                                  return -1;
                                }
                                return ::read(fd, buffer, size);
                              },
                              system.write, system.close};
  struct Case {
    const FileCalls* calls;
    SourceFile::Status status;
    std::string bytes;
    std::string error;
  } cases[] = {
      {&cannot_open, SourceFile::Status::kFailed, "", "Cannot open file " + root_ + "/f"},
      {&cannot_read, SourceFile::Status::kFailed, "", "Input/output error"},
      {&interrupted, SourceFile::Status::kOk, "text", ""},
  };
  for (const Case& c : cases) {
    SourceFile file = ReadSourceFile(root_ + "/f", *c.calls);
    EXPECT_EQ(file.status, c.status) << c.error;
    EXPECT_EQ(file.bytes, c.bytes);
    // A failed open names the path, while a failed read gives the system's own text for the error.
    EXPECT_EQ(file.error, c.error);
  }
}

}  // namespace
}  // namespace velliper
