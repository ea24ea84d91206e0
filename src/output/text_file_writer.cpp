#include "output/text_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/file_replacement.h"

namespace velliper {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

class Output {
 public:
  Output(const FileCalls& calls, int fd) : calls_(calls), fd_(fd) { buffer_.reserve(kBlock); }

  // False with errno set when a block could not be written.
  bool Append(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBlock) {
      if (!Flush()) return false;
      if (bytes.size() > kBlock) return WriteAll(calls_, fd_, bytes.data(), bytes.size());
    }
    buffer_.append(bytes);
    return true;
  }
  bool Flush() {
    bool ok = WriteAll(calls_, fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  const FileCalls& calls_;
  int fd_;
  std::string buffer_;
};

// Each line and its line end into `fd`: written, a write that failed on the
// way, or the last block that failed.
WriteResult WriteLines(const FileCalls& calls, int fd, const std::vector<std::string_view>& lines,
                       LineEncoder& encoder) {
  Output out(calls, fd);
  if (!out.Append(encoder.Preamble())) return {WriteResult::Stage::kWriteFailed, errno};
  std::string encoded;
  for (std::string_view line : lines) {
    bool ok;
    if (encoder.Utf8()) {
      ok = out.Append(line) && out.Append("\r\n");
    } else {
      encoded.clear();
      encoder.AppendLine(line, encoded);
      ok = out.Append(encoded);
    }
    if (!ok) return {WriteResult::Stage::kWriteFailed, errno};
  }
  if (!out.Flush()) return {WriteResult::Stage::kCloseFailed, errno};
  return {};
}

}  // namespace

WriteResult WriteTextFile(const std::string& path, const std::vector<std::string_view>& lines,
                          LineEncoder encoder, const FileCalls& calls) {
  // Never waits on a FIFO or a device that does not take the bytes at once.
  int fd = calls.open(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK,
                      0666);
  if (fd < 0) return {WriteResult::Stage::kNotCreated, errno};
  WriteResult result = WriteLines(calls, fd, lines, encoder);
  const int error = errno;
  if (calls.close(fd) != 0 && result.stage == WriteResult::Stage::kWritten) {
    return {WriteResult::Stage::kCloseFailed, errno};
  }
  errno = error;
  return result;
}

WriteResult ReplaceTextFile(const std::string& path, const std::vector<std::string_view>& lines,
                            LineEncoder encoder, const FileCalls& calls) {
  return ReplaceTextFileIn(AT_FDCWD, path, lines, std::move(encoder), calls);
}

WriteResult ReplaceTextFileIn(int folder, const std::string& name,
                              const std::vector<std::string_view>& lines, LineEncoder encoder,
                              const FileCalls& calls) {
  FileReplacement file(folder, name);
  if (file.fd() < 0) return {WriteResult::Stage::kNotCreated, file.error()};
  WriteResult result = WriteLines(calls, file.fd(), lines, encoder);
  // What was written before a failure stays, as in a file written in place.
  if (!file.Commit() && result.stage == WriteResult::Stage::kWritten) {
    return {WriteResult::Stage::kCloseFailed, file.error()};
  }
  return result;
}

}  // namespace velliper
