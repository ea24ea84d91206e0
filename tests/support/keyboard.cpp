/*
 * Injects key and button events through XTest, so they reach whichever window has the focus or
 * lies under the pointer. The constructor raises and focuses one window and keeps its display and
 * X id, which the other methods use. That window must already have a surface.
 */
#include "support/keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>

#include <stdexcept>

namespace velliper::test {

Keyboard::Keyboard(Gtk::Window& window) {
  GdkDisplay* gdk_display = window.get_display()->gobj();
  if (!GDK_IS_X11_DISPLAY(gdk_display)) throw std::runtime_error("not an X11 display");
  Display* display = gdk_x11_display_get_xdisplay(gdk_display);
  display_ = display;
  Window xid = gdk_x11_surface_get_xid(window.get_surface()->gobj());
  window_ = xid;
  XRaiseWindow(display, xid);
  XSetInputFocus(display, xid, RevertToParent, CurrentTime);
  // Waits until the server has handled the raise and the focus change, so that later keys find the
  // window focused.
  XSync(display, False);
}

void Keyboard::Press(unsigned int keysym) {
  auto* display = static_cast<Display*>(display_);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), True, CurrentTime);
  XFlush(display);
}

void Keyboard::Release(unsigned int keysym) {
  auto* display = static_cast<Display*>(display_);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), False, CurrentTime);
  XFlush(display);
}

}  // namespace velliper::test

namespace velliper::test {

void Keyboard::Click(Gtk::Widget& widget) {
  auto* display = static_cast<Display*>(display_);
  auto* root = widget.get_root();
  double x = 0, y = 0;
  // Goes from widget to window, then from window to screen: the middle of a 100 by 40 widget at
  // (20, 10) is (70, 30), and with the window at (300, 200) it is (370, 230).
  gtk_widget_translate_coordinates(widget.gobj(), GTK_WIDGET(root->gobj()),
                                   widget.get_width() / 2.0, widget.get_height() / 2.0, &x, &y);
  int root_x = 0, root_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window_, DefaultRootWindow(display), static_cast<int>(x),
                        static_cast<int>(y), &root_x, &root_y, &child);
  XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
}

}  // namespace velliper::test
