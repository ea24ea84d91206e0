#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace velliper {

// The system calls the reading uses; tests replace them to fail on purpose.
struct FileIo {
  int (*open)(const char* path, int flags);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
};

const FileIo& SystemFileIo();

struct SourceFile {
  enum class Status { kOk, kMissing, kFailed };
  Status status = Status::kOk;
  std::string bytes;
  std::string error;  // the message of a failure
};

// Reads the whole file at `path`. A path that holds no regular file is
// missing; a file that cannot be opened fails with "Cannot open file " and the
// path; a read that fails fails with the system's message.
SourceFile ReadSourceFile(const std::string& path, const FileIo& io = SystemFileIo());

}  // namespace velliper
