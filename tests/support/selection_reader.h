#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

namespace velliper::test {

// Another X11 program (xclip) reading a selection, "clipboard" or "primary",
// while the main loop runs. The bytes arrive as the main loop turns.
class SelectionReader {
 public:
  // `target`: the form asked for, as xclip -t names it; empty for xclip's own choice.
  explicit SelectionReader(const std::string& selection, const std::string& target = {});
  ~SelectionReader();

  const std::string& bytes() const { return state_->bytes; }
  // Its output has ended: it got everything, or it died.
  bool finished() const { return state_->finished; }
  // Ends it at once, mid-transfer or not.
  void Kill();

 private:
  struct State {
    std::string bytes;
    bool finished = false;
    GInputStream* out = nullptr;
    GCancellable* cancel = nullptr;
  };
  static void ReadMore(std::shared_ptr<State> state);

  GSubprocess* process_ = nullptr;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace velliper::test
