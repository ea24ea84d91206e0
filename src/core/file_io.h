#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace velliper {

// The system calls of the program's file work, in one place; tests replace
// them to fail on purpose.
struct FileCalls {
  // openat(2): `path` relative to the folder `folder` holds open, or to the
  // current folder with AT_FDCWD.
  int (*open)(int folder, const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*close)(int fd);
};

const FileCalls& SystemFileCalls();

// Writes all of `size` bytes, again after an interruption; false with errno
// set when the system refuses (EIO for a write that takes nothing).
bool WriteAll(const FileCalls& calls, int fd, const void* data, std::size_t size);

// Appends what `fd` holds up to its end, again after an interruption; false
// with errno set when a read fails.
bool ReadToEnd(const FileCalls& calls, int fd, std::string& out);

// Whether `path` leads to the very file `name` in the folder `folder` holds
// open (the same device and inode).
bool SameFileAt(int folder, const std::string& name, const std::string& path);

// Owns a file descriptor and closes it when it goes.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }

  int get() const { return fd_; }
  // Closes now; the result of close(2).
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return fd >= 0 ? ::close(fd) : 0;
  }

 private:
  int fd_;
};

}  // namespace velliper
