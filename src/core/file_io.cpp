/*
 * Reads and writes through a table of calls that the caller passes in, and tells whether two names
 * mean the same file.
 */
#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace velliper {
namespace {

// openat is variadic; this gives it a fixed parameter list for the table.
int SystemOpen(int folder, const char* path, int flags, mode_t mode) {
  return ::openat(folder, path, flags, mode);
}

}  // namespace

const FileCalls& SystemFileCalls() {
  static constexpr FileCalls kSystem{SystemOpen, ::read, ::write, ::close};
  return kSystem;
}

bool WriteAll(const FileCalls& calls, int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = calls.write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // Without this, a write that takes nothing would repeat forever; errno is set because such a
    // write reports no error.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    // A write may be short: when 4 of 10 bytes are taken, the next call starts at the fifth.
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Appends to `out`, and what was read before a failure stays there.
bool ReadToEnd(const FileCalls& calls, int fd, std::string& out) {
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = calls.read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(chunk, static_cast<std::size_t>(n));
  }
}

bool SameFileAt(int folder, const std::string& name, const std::string& path) {
  struct stat held {
  }, named{};
  // A link at `name` is compared as itself, while `path` is followed to its target.
  return ::fstatat(folder, name.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace velliper
