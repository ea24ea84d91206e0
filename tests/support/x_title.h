#pragma once
// Header only: the X window helper program links nothing but Xlib.

#include <X11/Xlib.h>

#include <string>

namespace velliper::test {

// A window's _NET_WM_NAME; empty when it has none.
inline std::string NetWmName(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

}  // namespace velliper::test
