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
  bytes += std::string("\0\r\n\xFF", 4);
  std::ofstream(root_ + "/f", std::ios::binary) << bytes;
  SourceFile file = ReadSourceFile(root_ + "/f");
  EXPECT_EQ(file.status, SourceFile::Status::kOk);
  EXPECT_EQ(file.bytes, bytes);
}

TEST_F(SourceFileTest, AFolderOrNothingIsMissing) {
  fs::create_directory(root_ + "/folder");
  for (std::string path : {root_ + "/folder", root_ + "/none"}) {
    EXPECT_EQ(ReadSourceFile(path).status, SourceFile::Status::kMissing) << path;
  }
}

TEST_F(SourceFileTest, ReportsAnOpenOrReadThatFails) {
  std::ofstream(root_ + "/f") << "text";
  const FileIo cannot_open{[](const char*, int) {
                             errno = EACCES;
                             return -1;
                           },
                           SystemFileIo().read};
  SourceFile file = ReadSourceFile(root_ + "/f", cannot_open);
  EXPECT_EQ(file.status, SourceFile::Status::kFailed);
  EXPECT_EQ(file.error, "Cannot open file " + root_ + "/f");

  const FileIo cannot_read{SystemFileIo().open, [](int, void*, std::size_t) -> ssize_t {
                             errno = EIO;
                             return -1;
                           }};
  file = ReadSourceFile(root_ + "/f", cannot_read);
  EXPECT_EQ(file.status, SourceFile::Status::kFailed);
  EXPECT_EQ(file.error, "Input/output error");
  EXPECT_TRUE(file.bytes.empty());
}

}  // namespace
}  // namespace velliper
