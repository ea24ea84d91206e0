#pragma once

#include <fcntl.h>

#include <string>
#include <utility>

#include "core/file_io.h"

namespace velliper {

// A new file beside `path` that takes the path's place once it is complete.
// Whatever was at the path (a file, a link, a FIFO, a socket) is replaced,
// never written through or waited on; until then, and if it never is, the
// path keeps what it had. The new file is open for writing, with `mode`
// under the umask (0600 unless given).
class FileReplacement {
 public:
  explicit FileReplacement(std::string path) : FileReplacement(AT_FDCWD, std::move(path)) {}
  // The same for `path` relative to the folder that `folder` holds open.
  FileReplacement(int folder, std::string path, mode_t mode = 0600);
  // Removes the new file unless it took the path's place.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The new file, or -1 with error() set when it could not be made.
  int fd() const { return fd_.get(); }
  int error() const { return error_; }
  // Closes the new file and moves it to the path; false with error() set.
  bool Commit();

 private:
  int folder_;
  std::string path_;
  std::string temporary_;  // the new file's name; empty when there is none
  int error_ = 0;
  UniqueFd fd_;
  bool committed_ = false;
};

}  // namespace velliper
