#include "core/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace velliper {
namespace {

// Makes a file of a name of its own beside `path` in `folder` (with O_EXCL:
// nothing that was there is opened) and returns its descriptor, or -1 with
// `error` set. `name` becomes the name it took, or empty.
int MakeFile(int folder, const std::string& path, mode_t mode, std::string& name, int& error) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      error = 0;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  error = errno;
  name.clear();
  return -1;
}

}  // namespace

FileReplacement::FileReplacement(int folder, std::string path, mode_t mode)
    : folder_(folder),
      path_(std::move(path)),
      fd_(MakeFile(folder_, path_, mode, temporary_, error_)) {}

FileReplacement::~FileReplacement() {
  fd_.Close();
  if (!committed_ && !temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
}

bool FileReplacement::Commit() {
  if (fd_.get() < 0) return false;
  if (fd_.Close() != 0 || ::renameat(folder_, temporary_.c_str(), folder_, path_.c_str()) != 0) {
    error_ = errno;
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace velliper
