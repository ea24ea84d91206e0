#include "core/file_io.h"

#include <fcntl.h>

#include <cerrno>

namespace velliper {
namespace {

int SystemOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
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
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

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

}  // namespace velliper
