#include "extract/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/file_io.h"

namespace velliper {
SourceFile ReadSourceFile(const std::string& path, const FileCalls& calls) {
  return ReadSourceFileIn(AT_FDCWD, path, path, calls);
}

SourceFile ReadSourceFileIn(int folder, const std::string& name, const std::string& path,
                            const FileCalls& calls) {
  // Only a regular file of that name: a link is not followed, and a FIFO
  // put there is not waited on.
  UniqueFd fd(calls.open(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
  if (fd.get() < 0 && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)) {
    return {SourceFile::Status::kMissing, {}, {}};
  }
  if (fd.get() < 0) return {SourceFile::Status::kFailed, {}, "Cannot open file " + path};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return {SourceFile::Status::kMissing, {}, {}};
  }

  SourceFile file;
  // Room for line breaks to widen in place, unless lines average under 16
  // bytes; room never written costs no memory.
  const auto size = static_cast<std::size_t>(st.st_size);
  file.bytes.reserve(size + size / 16 + 64);
  if (!ReadToEnd(calls, fd.get(), file.bytes)) {
    return {SourceFile::Status::kFailed, {}, std::strerror(errno)};
  }
  return file;
}

}  // namespace velliper
