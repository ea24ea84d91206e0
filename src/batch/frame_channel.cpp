/*
 * Carries length-prefixed frames both ways over one non-blocking socket, driven by GLib watches on
 * the main loop. Send queues in out_ and writes what the socket takes at once, leaving the rest to
 * a writable watch; the readable watch gathers bytes in in_ and hands on each whole frame. A
 * failure on either side, or the other end closing, leads to End, which drops the watches and
 * reports once.
 */
#include "batch/frame_channel.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "batch/record_wire.h"

namespace velliper {
namespace {

// What one read asks for: a page's views come in a few reads.
constexpr std::size_t kReadChunk = 256 << 10;

// The lowest byte comes first, so the loop starts at the last: bytes 2, 1 and then zeros give 1 <<
// 8 | 2 = 258. The cast keeps a byte of 0x80 or more from being sign-extended over the length.
std::uint64_t FrameLength(const char* bytes) {
  std::uint64_t length = 0;
  for (int i = static_cast<int>(kWireLengthBytes) - 1; i >= 0; --i) {
    length = length << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return length;
}

}  // namespace

FrameChannel::FrameChannel(UniqueFd socket, std::function<void(std::string_view)> received,
                           std::function<void()> ended)
    : socket_(std::move(socket)), received_(std::move(received)), ended_(std::move(ended)) {
  ::fcntl(socket_.get(), F_SETFL, ::fcntl(socket_.get(), F_GETFL) | O_NONBLOCK);
  read_watch_ = g_unix_fd_add(socket_.get(), G_IO_IN, &FrameChannel::OnReadable, this);
}

FrameChannel::~FrameChannel() {
  // The watches hold a bare pointer to this channel, so none may outlive it.
  if (read_watch_ != 0) g_source_remove(read_watch_);
  if (write_watch_ != 0) g_source_remove(write_watch_);
}

void FrameChannel::Send(std::string frame) {
  if (ended_now_) return;
  if (out_.empty()) {
    out_ = std::move(frame);
  } else {
    out_ += frame;
  }
  // Most frames go at once, without a turn of the main loop.
  if (!WriteSome()) return End();
  // A watch already set goes on with the longer out_; a second would overwrite the first one's id.
  if (out_written_ < out_.size() && write_watch_ == 0) {
    write_watch_ = g_unix_fd_add(socket_.get(), G_IO_OUT, &FrameChannel::OnWritable, this);
  }
}

bool FrameChannel::WriteSome() {
  while (out_written_ < out_.size()) {
    const ssize_t wrote =
        ::send(socket_.get(), out_.data() + out_written_, out_.size() - out_written_, MSG_NOSIGNAL);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      // A full socket is no failure: the rest stays in out_, from out_written_ on, for OnWritable.
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    out_written_ += static_cast<std::size_t>(wrote);
  }
  out_.clear();
  out_written_ = 0;
  return true;
}

gboolean FrameChannel::OnWritable(gint, GIOCondition, gpointer self) {
  auto* channel = static_cast<FrameChannel*>(self);
  if (!channel->WriteSome()) {
    // Cleared before End, as G_SOURCE_REMOVE already removes this source and End would remove it
    // again.
    channel->write_watch_ = 0;
    channel->End();
    return G_SOURCE_REMOVE;
  }
  if (!channel->out_.empty()) return G_SOURCE_CONTINUE;
  channel->write_watch_ = 0;
  return G_SOURCE_REMOVE;
}

bool FrameChannel::ReadSome() {
  const std::size_t held = in_.size();
  in_.resize(held + kReadChunk);
  const ssize_t got = ::read(socket_.get(), in_.data() + held, kReadChunk);
  // Cut back to what came; on an error got is -1, and in_ returns to its old size.
  in_.resize(held + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  if (got < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
  if (got == 0) return false;
  // Every frame now whole, in turn.
  while (!ended_now_ && in_.size() - in_start_ >= kWireLengthBytes) {
    const std::uint64_t length = FrameLength(in_.data() + in_start_);
    if (in_.size() - in_start_ - kWireLengthBytes < length) {
      // Room for the rest of a large frame, once.
      in_.reserve(in_start_ + kWireLengthBytes + length);
      break;
    }
    // The view points into in_ and holds only during the call. The handler may Send, and a write
    // failing there sets ended_now_, which stops the loop.
    received_(std::string_view(in_).substr(in_start_ + kWireLengthBytes, length));
    in_start_ += kWireLengthBytes + length;
  }
  if (in_start_ == in_.size()) {
    in_.clear();
    in_start_ = 0;
  } else if (in_start_ > 0) {
    // Done once per read rather than per frame, so many small frames move the remainder only once.
    in_.erase(0, in_start_);
    in_start_ = 0;
  }
  return true;
}

gboolean FrameChannel::OnReadable(gint, GIOCondition, gpointer self) {
  auto* channel = static_cast<FrameChannel*>(self);
  if (channel->ReadSome()) return G_SOURCE_CONTINUE;
  channel->read_watch_ = 0;
  channel->End();
  return G_SOURCE_REMOVE;
}

void FrameChannel::End() {
  if (ended_now_) return;
  ended_now_ = true;
  if (read_watch_ != 0) g_source_remove(read_watch_);
  if (write_watch_ != 0) g_source_remove(write_watch_);
  read_watch_ = write_watch_ = 0;
  ended_();
}

}  // namespace velliper
