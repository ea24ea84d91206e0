#include "core/file_replacement.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace velliper {
namespace {

// Makes a file of a name of its own from the template `name` (with O_EXCL:
// nothing that was there is opened) and returns its descriptor, or -1 with
// `error` set. `name` becomes the name it took, or empty.
int MakeFile(std::string& name, int& error) {
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  error = fd < 0 ? errno : 0;
  name = fd < 0 ? std::string() : std::string(buffer.data());
  return fd;
}

}  // namespace

FileReplacement::FileReplacement(std::string path)
    : path_(std::move(path)), temporary_(path_ + ".XXXXXX"), fd_(MakeFile(temporary_, error_)) {}

FileReplacement::~FileReplacement() {
  fd_.Close();
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool FileReplacement::Commit() {
  if (fd_.get() < 0) return false;
  if (fd_.Close() != 0 || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error_ = errno;
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace velliper
