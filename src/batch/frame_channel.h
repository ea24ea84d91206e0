#pragma once

#include <glib.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/file_io.h"

namespace velliper {

// Frames of the reading processes' messages over a socket, both ways, on the
// main loop: a frame sent is written as the other end takes it, and each
// frame received whole is handed on. Neither handler may destroy the channel.
class FrameChannel {
 public:
  // `received` gets each frame's bytes after its length; `ended` runs once,
  // when the other end closes or the socket fails, after which nothing more
  // is read or written.
  FrameChannel(UniqueFd socket, std::function<void(std::string_view)> received,
               std::function<void()> ended);
  ~FrameChannel();
  FrameChannel(const FrameChannel&) = delete;
  FrameChannel& operator=(const FrameChannel&) = delete;

  // A whole frame: WireFrame's.
  void Send(std::string frame);
  bool Ended() const { return ended_now_; }

 private:
  static gboolean OnReadable(gint fd, GIOCondition condition, gpointer self);
  static gboolean OnWritable(gint fd, GIOCondition condition, gpointer self);
  bool ReadSome();
  bool WriteSome();
  void End();

  UniqueFd socket_;
  std::function<void(std::string_view)> received_;
  std::function<void()> ended_;
  std::string in_;
  std::size_t in_start_ = 0;  // of the first frame not handed on
  std::string out_;
  std::size_t out_written_ = 0;
  guint read_watch_ = 0;
  guint write_watch_ = 0;
  bool ended_now_ = false;
};

}  // namespace velliper
