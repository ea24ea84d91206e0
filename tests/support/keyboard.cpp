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
  XRaiseWindow(display, xid);
  XSetInputFocus(display, xid, RevertToParent, CurrentTime);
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
