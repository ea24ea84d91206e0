#pragma once

#include <gtkmm/window.h>

namespace velliper::test {

// Real key presses, releases and clicks through the X server (XTest), as a
// user's keyboard and mouse make them.
class Keyboard {
 public:
  // Gives `window` the X input focus, as a window manager would on a click.
  explicit Keyboard(Gtk::Window& window);

  void Press(unsigned int keysym);
  void Release(unsigned int keysym);
  // A click of the first mouse button in the middle of `widget`.
  void Click(Gtk::Widget& widget);
  // A drag with the first mouse button between two points of `widget`.
  void Drag(Gtk::Widget& widget, double from_x, double from_y, double to_x, double to_y);

 private:
  void MoveTo(Gtk::Widget& widget, double x, double y);

  void* display_;
  unsigned long window_;
};

}  // namespace velliper::test
