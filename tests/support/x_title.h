#pragma once
// Header only: the X window helper program links nothing but Xlib.

#include <X11/Xlib.h>

#include <string>

namespace velliper::test {

// A window's _NET_WM_NAME, up to `longs` 32-bit units of it; empty when it
// has none.
inline std::string NetWmName(Display* display, Window window, long longs = 1024) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, longs,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

}  // namespace velliper::test
