// A test helper that acts on top-level X windows as a user's window manager
// would: waits for a window with a given title, and asks it to close.
//   xwin wait <title> <seconds>   exit 0 once such a window is mapped
//   xwin close <title>            send it WM_DELETE_WINDOW
//   xwin class <title>            print its WM_CLASS class
//   xwin open <title>             open a window of its own with that title, print
//                                 its id, and keep it until stdin closes
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "support/x_title.h"

namespace {

Window Find(Display* display, Window root, const std::string& title) {
  Window parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable &&
        velliper::test::NetWmName(display, children[i]) == title) {
      found = children[i];
    }
    if (found == 0) found = Find(display, children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: xwin wait <title> <seconds> | close <title> | class <title> | open <title>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "xwin: no display\n");
    return 2;
  }
  std::string command = argv[1], title = argv[2];
  Window root = DefaultRootWindow(display);
  int status = 1;
  if (command == "wait") {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(argc > 3 ? std::atoi(argv[3]) : 30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Find(display, root, title) != 0) {
        status = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } else if (command == "open") {
    Window window = XCreateSimpleWindow(display, root, 600, 100, 200, 100, 0, 0, 0xFFFFFF);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XStoreName(display, window, title.c_str());
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("%lu\n", static_cast<unsigned long>(window));
    std::fflush(stdout);
    // The window lives until the test closes our input; its events are not
    // read, like a client that does not answer.
    char c;
    while (read(0, &c, 1) > 0) {
    }
    status = 0;
  } else if (command == "close") {
    if (Window window = Find(display, root, title)) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, window, False, NoEventMask, &event);
      XFlush(display);
      status = 0;
    }
  } else if (command == "class") {
    XClassHint hint{};
    if (Window window = Find(display, root, title);
        window != 0 && XGetClassHint(display, window, &hint)) {
      std::printf("%s\n", hint.res_class != nullptr ? hint.res_class : "");
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
      status = 0;
    }
  }
  XCloseDisplay(display);
  return status;
}
