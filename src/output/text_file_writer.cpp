#include "output/text_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velliper {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

int SystemOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

// Writes all of `size` bytes; false with errno set when the system refuses.
bool WriteAll(const WriterIo& io, int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = io.write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class Output {
 public:
  Output(const WriterIo& io, int fd) : io_(io), fd_(fd) { buffer_.reserve(kBlock); }
  ~Output() {
    if (fd_ >= 0) io_.close(fd_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // False with errno set when a block could not be written.
  bool Append(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBlock) {
      if (!Flush()) return false;
      if (bytes.size() > kBlock) return WriteAll(io_, fd_, bytes.data(), bytes.size());
    }
    buffer_.append(bytes);
    return true;
  }
  bool Flush() {
    bool ok = WriteAll(io_, fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }
  // Writes the remainder and closes; false with errno set when either fails.
  bool Close() {
    bool ok = Flush();
    int error = errno;
    int fd = fd_;
    fd_ = -1;
    if (io_.close(fd) != 0 && ok) return false;
    errno = error;
    return ok;
  }
  // Closes without writing what is left.
  void Abandon() {
    io_.close(fd_);
    fd_ = -1;
  }

 private:
  const WriterIo& io_;
  int fd_;
  std::string buffer_;
};

}  // namespace

const WriterIo& SystemWriterIo() {
  static constexpr WriterIo kSystem{SystemOpen, ::write, ::close};
  return kSystem;
}

WriteResult WriteTextFile(const std::string& path, const std::vector<std::string_view>& lines,
                          const LineEncoder& encoder, const WriterIo& io) {
  int fd = io.open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {WriteResult::Stage::kNotCreated, errno};
  Output out(io, fd);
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
    if (!ok) {
      int error = errno;
      out.Abandon();
      return {WriteResult::Stage::kWriteFailed, error};
    }
  }
  if (!out.Close()) return {WriteResult::Stage::kCloseFailed, errno};
  return {};
}

}  // namespace velliper
