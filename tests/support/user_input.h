#pragma once

#include <gtkmm/window.h>

#include <initializer_list>

namespace velliper::test {

// A user at the keyboard and the mouse: real key presses, clicks, wheel turns
// and drags through the X server (XTest).
class UserInput {
 public:
  // Gives `window` the X input focus, as a window manager would on a click.
  explicit UserInput(Gtk::Window& window);

  void Press(unsigned int keysym);
  void Release(unsigned int keysym);
  // Presses and releases `keysym` while the keys `held` (modifiers) are down.
  void Tap(unsigned int keysym, std::initializer_list<unsigned int> held = {});
  // A click of the first mouse button in the middle of `widget`.
  void Click(Gtk::Widget& widget);
  // `count` quick clicks of the first mouse button at a point of `widget`.
  void ClickAt(Gtk::Widget& widget, double x, double y, int count = 1);
  // Turns of the mouse wheel over the middle of `widget`; positive: down.
  void Wheel(Gtk::Widget& widget, int turns);
  // A drag with the first mouse button between two points of `widget`.
  void Drag(Gtk::Widget& widget, double from_x, double from_y, double to_x, double to_y);

 private:
  void MoveTo(Gtk::Widget& widget, double x, double y);

  void* display_;
  unsigned long window_;
};

}  // namespace velliper::test
