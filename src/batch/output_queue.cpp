/*
 * Keeps bytes in memory and passes them to a descriptor from the GLib main loop. Write appends and
 * starts a watch; OnWritable calls WriteSome whenever the descriptor is writable and ends the
 * watch once the queue is empty or a write fails. EndLine goes round the loop and polls by itself.
 * Both advance written_, where the unwritten part of pending_ begins.
 */
#include "batch/output_queue.h"

#include <glib-unix.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/file_io.h"

namespace velliper {
namespace {

// A pipe that polls writable has room for at least this much, so that a
// write of no more never waits.
constexpr std::size_t kPipeChunk = 4096;

}  // namespace

OutputQueue::OutputQueue(int fd, std::function<void()> drained, std::function<void(int)> failed)
    : fd_(fd), drained_(std::move(drained)), failed_(std::move(failed)) {
  struct stat status {};
  pipe_like_ = ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode);
}

OutputQueue::~OutputQueue() {
  if (watch_ != 0) g_source_remove(watch_);
}

void OutputQueue::Write(const std::string& bytes) {
  if (broken_ || bytes.empty()) return;
  pending_ += bytes;
  if (watch_ == 0) {
    watch_ = g_unix_fd_add(fd_, G_IO_OUT, &OutputQueue::OnWritable, this);
  }
}

bool OutputQueue::WriteSome() {
  const std::size_t left = Pending();
  if (!pipe_like_) {
    // A file takes everything without waiting on anybody.
    if (!WriteAll(SystemFileCalls(), fd_, pending_.data() + written_, left)) return false;
    written_ += left;
    taken_ += left;
  } else {
    const ssize_t wrote = ::write(fd_, pending_.data() + written_, std::min(left, kPipeChunk));
    // Nothing was taken, so the queue stays as it is and the next call tries the same bytes.
    if (wrote < 0) return errno == EINTR || errno == EAGAIN;
    written_ += static_cast<std::size_t>(wrote);
    taken_ += static_cast<std::uint64_t>(wrote);
  }
  if (written_ > 0) at_line_start_ = pending_[written_ - 1] == '\n';
  if (written_ == pending_.size()) {
    pending_.clear();
    written_ = 0;
  } else if (written_ > (1u << 20) && written_ > pending_.size() / 2) {
    // Cut only past 1 MiB and half the buffer, so that a cut moves fewer bytes than it frees: of 3
    // MiB, once more than 1.5 MiB are out.
    pending_.erase(0, written_);
    written_ = 0;
  }
  return true;
}

gboolean OutputQueue::OnWritable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<OutputQueue*>(data);
  if (!self->WriteSome()) {
    const int error = errno;
    self->broken_ = true;
    self->pending_.clear();
    self->written_ = 0;
    self->watch_ = 0;
    self->failed_(error);
    return G_SOURCE_REMOVE;
  }
  if (self->Pending() > 0) return G_SOURCE_CONTINUE;
  // Zero before the callback, so that a Write made from drained_ adds a new watch; this one ends
  // on return.
  self->watch_ = 0;
  self->drained_();
  return G_SOURCE_REMOVE;
}

void OutputQueue::EndLine(int timeout_ms) {
  if (broken_ || at_line_start_) return;
  const std::size_t end = pending_.find('\n', written_);
  if (end == std::string::npos) return;
  // Whole lines queued behind are dropped: with "ab" of "abc\nde\n" written, only "c\n" is left to
  // write.
  pending_.resize(end + 1);
  const gint64 until = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  while (Pending() > 0) {
    const gint64 left_ms = (until - g_get_monotonic_time()) / 1000;
    pollfd writable{fd_, POLLOUT, 0};
    if (left_ms <= 0 || ::poll(&writable, 1, static_cast<int>(left_ms)) <= 0) return;
    if (!WriteSome()) return;
  }
}

}  // namespace velliper
