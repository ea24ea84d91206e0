/*
 * Plays a user's input through XTest, with the X server delivering the events by focus and pointer
 * position. The constructor focuses the window and keeps its display and X id for the other
 * methods. Mouse actions first go through MoveTo, because a button event carries no position of
 * its own and lands where the pointer is.
 */
#include "support/user_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>

#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "support/wait.h"

namespace velliper::test {

UserInput::UserInput(Gtk::Window& window) {
  GdkDisplay* gdk_display = window.get_display()->gobj();
  if (!GDK_IS_X11_DISPLAY(gdk_display)) throw std::runtime_error("not an X11 display");
  Display* display = gdk_x11_display_get_xdisplay(gdk_display);
  display_ = display;
  Window xid = gdk_x11_surface_get_xid(window.get_surface()->gobj());
  window_ = xid;
  XRaiseWindow(display, xid);
  XSetInputFocus(display, xid, RevertToParent, CurrentTime);
  // Makes sure the server has handled the focus change before any key is sent.
  XSync(display, False);
}

void UserInput::Press(unsigned int keysym) {
  auto* display = static_cast<Display*>(display_);
  // A keycode names a physical key, so "a" and "A" usually press the same one; Shift has to be
  // held separately.
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), True, CurrentTime);
  XFlush(display);
}

void UserInput::Release(unsigned int keysym) {
  auto* display = static_cast<Display*>(display_);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), False, CurrentTime);
  XFlush(display);
}

// Held keys go down in the order given and come up in reverse: with Control and Shift held, Shift
// is released first and Control last.
void UserInput::Tap(unsigned int keysym, std::initializer_list<unsigned int> held) {
  for (unsigned int key : held) Press(key);
  Press(keysym);
  Release(keysym);
  for (auto key = std::rbegin(held); key != std::rend(held); ++key) Release(*key);
}

// Translates from widget to window and then to screen: point (5, 5) of a widget at (20, 10) is
// (25, 15) in the window, and (325, 215) with the window at (300, 200). Fractions are cut off.
void UserInput::MoveTo(Gtk::Widget& widget, double x, double y) {
  auto* display = static_cast<Display*>(display_);
  auto* root = widget.get_root();
  double wx = 0, wy = 0;
  gtk_widget_translate_coordinates(widget.gobj(), GTK_WIDGET(root->gobj()), x, y, &wx, &wy);
  int root_x = 0, root_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window_, DefaultRootWindow(display), static_cast<int>(wx),
                        static_cast<int>(wy), &root_x, &root_y, &child);
  XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
  XFlush(display);
}

void UserInput::Click(Gtk::Widget& widget) {
  auto* display = static_cast<Display*>(display_);
  MoveTo(widget, widget.get_width() / 2.0, widget.get_height() / 2.0);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
}

void UserInput::ClickAt(Gtk::Widget& widget, double x, double y, int count) {
  auto* display = static_cast<Display*>(display_);
  MoveTo(widget, x, y);
  // The clicks follow each other without a pause, so that they can count as a double or triple
  // click. A count of 0 only moves the pointer.
  for (int i = 0; i < count; ++i) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
  }
  XFlush(display);
}

void UserInput::Wheel(Gtk::Widget& widget, int turns) {
  auto* display = static_cast<Display*>(display_);
  MoveTo(widget, widget.get_width() / 2.0, widget.get_height() / 2.0);
  for (int i = 0; i < std::abs(turns); ++i) {
    // X reports wheel turns as buttons, 4 for up and 5 for down, so -3 turns are three clicks of
    // button 4.
    XTestFakeButtonEvent(display, turns > 0 ? 5 : 4, True, CurrentTime);
    XTestFakeButtonEvent(display, turns > 0 ? 5 : 4, False, CurrentTime);
  }
  XFlush(display);
}

void UserInput::Drag(Gtk::Widget& widget, double from_x, double from_y, double to_x, double to_y) {
  auto* display = static_cast<Display*>(display_);
  MoveTo(widget, from_x, from_y);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XFlush(display);
  DrainEvents();
  // Moves in quarters with the button down, so that the widget sees motion on the way and not one
  // jump: from x 10 to 50 it stops at 20, 30, 40 and 50. The last step lands on the target before
  // the button is released.
  for (int step = 1; step <= 4; ++step) {
    MoveTo(widget, from_x + (to_x - from_x) * step / 4, from_y + (to_y - from_y) * step / 4);
    DrainEvents();
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  DrainEvents();
}

}  // namespace velliper::test
