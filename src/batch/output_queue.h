#pragma once

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace velliper {

// Bytes for a file descriptor (standard output), written from the main loop
// as the other end takes them: a reader that stops reading a pipe holds up
// neither a signal nor a page, only this queue.
class OutputQueue {
 public:
  // `drained` runs when everything queued is written; `failed` with the
  // errno of a write that failed, after which nothing more is written.
  OutputQueue(int fd, std::function<void()> drained, std::function<void(int)> failed);
  ~OutputQueue();
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  void Write(const std::string& bytes);
  std::size_t Pending() const { return pending_.size() - written_; }
  // Bytes queued, and bytes the descriptor took, since the start.
  std::uint64_t Queued() const { return taken_ + Pending(); }
  std::uint64_t Taken() const { return taken_; }
  // At a stop: what is left of a line under way, so that the output ends
  // at a line end, as long as the other end takes it within `timeout_ms`.
  void EndLine(int timeout_ms);

 private:
  static gboolean OnWritable(gint fd, GIOCondition condition, gpointer self);
  // Writes once what the descriptor takes without waiting; false on failure.
  bool WriteSome();

  int fd_;
  bool pipe_like_;  // a pipe, socket or terminal, which may not take it all
  std::function<void()> drained_;
  std::function<void(int)> failed_;
  std::string pending_;
  std::size_t written_ = 0;  // of pending_
  std::uint64_t taken_ = 0;
  guint watch_ = 0;
  bool broken_ = false;
  bool at_line_start_ = true;  // what was written ends with a line end
};

}  // namespace velliper
