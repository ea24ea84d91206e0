#pragma once

#include <gtkmm/window.h>

namespace velliper::test {

// Real key presses and releases through the X server (XTest), as a user's
// keyboard makes them.
class Keyboard {
 public:
  // Gives `window` the X input focus, as a window manager would on a click.
  explicit Keyboard(Gtk::Window& window);

  void Press(unsigned int keysym);
  void Release(unsigned int keysym);

 private:
  void* display_;
};

}  // namespace velliper::test
