#include "platform/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>
#include <glib.h>

#include "core/identity.h"

namespace velliper::platform {
namespace {

Display* XDisplayOf(const Glib::RefPtr<Gdk::Display>& display) {
  return gdk_x11_display_get_xdisplay(const_cast<GdkDisplay*>(display->gobj()));
}

// Hands the items of a property of `type` and `format` bits, read up to
// `longs` 32-bit units, to `take`; nothing when it is missing, of another
// type or format, or the window is gone.
template <typename Take>
void ReadProperty(Display* x, Window window, Atom property, Atom type, int format, long longs,
                  const Take& take) {
  Atom actual = None;
  int actual_format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, property, 0, longs, False, type, &actual, &actual_format,
                         &count, &after, &data) != Success ||
      data == nullptr) {
    return;
  }
  if (actual == type && actual_format == format) take(data, count);
  XFree(data);
}

// The size of a property in bytes; 0 when it is missing or the window is gone.
unsigned long PropertyBytes(Display* x, Window window, Atom property) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, property, 0, 0, False, AnyPropertyType, &actual, &format,
                         &count, &after, &data) != Success) {
    return 0;
  }
  if (data != nullptr) XFree(data);
  return after;
}

// A text property of at most kMostTitleBytes, or empty.
std::string Property(Display* x, Window window, Atom property, Atom type) {
  std::string value;
  ReadProperty(x, window, property, type, 8, kMostTitleBytes / 4 + 1,
               [&](unsigned char* data, unsigned long count) {
                 value.assign(reinterpret_cast<char*>(data), count);
               });
  return value;
}

// A property that names one window, or 0.
Window WindowProperty(Display* x, Window window, Atom property) {
  Window value = 0;
  ReadProperty(x, window, property, XA_WINDOW, 32, 1,
               [&](unsigned char* data, unsigned long count) {
                 if (count == 1) value = *reinterpret_cast<Window*>(data);
               });
  return value;
}

// The ancestor of `window` whose parent is the root.
Window TopLevel(Display* x, Window window) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, window, &root, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

// The window a window manager's frame `top` holds, the one with WM_STATE:
// `top` itself where it has it or holds none.
Window ClientWindow(Display* x, Window top) {
  const Atom state = XInternAtom(x, "WM_STATE", False);
  std::vector<Window> level{top};
  // A frame holds its client a few levels down at most.
  for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (Window window : level) {
      if (PropertyBytes(x, window, state) > 0) return window;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(x, window, &root, &parent, &children, &count)) continue;
      next.insert(next.end(), children, children + count);
      if (children != nullptr) XFree(children);
    }
    level = std::move(next);
  }
  return top;
}

bool IsUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// WM_NAME in any of the X11 text encodings (STRING, COMPOUND_TEXT,
// UTF8_STRING), as UTF-8; empty when it is missing or cannot be read.
std::string WmName(Display* x, Window window) {
  XTextProperty property{};
  if (!XGetWMName(x, window, &property) || property.value == nullptr) return {};
  char** list = nullptr;
  int count = 0;
  std::string title;
  if (property.format == 8 && Xutf8TextPropertyToTextList(x, &property, &list, &count) == Success &&
      count > 0) {
    for (int i = 0; i < count; ++i) title += list[i];
  }
  if (list != nullptr) XFreeStringList(list);
  XFree(property.value);
  return IsUtf8(title) ? title : std::string();
}

// WM_NAME as STRING or COMPOUND_TEXT, as the conventions ask; UTF8_STRING
// where those cannot hold every character.
void SetWmName(Display* x, Window window, const std::string& title) {
  char* list[] = {const_cast<char*>(title.c_str())};
  XTextProperty property{};
  int status = Xutf8TextListToTextProperty(x, list, 1, XStdICCTextStyle, &property);
  if (status != Success) {
    if (property.value != nullptr) XFree(property.value);
    property = {};
    status = Xutf8TextListToTextProperty(x, list, 1, XUTF8StringStyle, &property);
  }
  if (status == Success) XSetWMName(x, window, &property);
  if (property.value != nullptr) XFree(property.value);
}

}  // namespace

bool IsX11(const Glib::RefPtr<Gdk::Display>& display) {
  return display && GDK_IS_X11_DISPLAY(const_cast<GdkDisplay*>(display->gobj()));
}

unsigned long X11WindowOf(Gtk::Window& window) {
  auto surface = window.get_surface();
  if (!surface || !GDK_IS_X11_SURFACE(surface->gobj())) return 0;
  return gdk_x11_surface_get_xid(surface->gobj());
}

unsigned long ActiveX11Window(const Glib::RefPtr<Gdk::Display>& display, unsigned long exclude) {
  if (!IsX11(display)) return 0;
  Display* x = XDisplayOf(display);
  GdkDisplay* gdk = const_cast<GdkDisplay*>(display->gobj());
  gdk_x11_display_error_trap_push(gdk);
  Window active =
      WindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False));
  if (active == 0) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    active = (focus == None || focus == PointerRoot) ? 0 : ClientWindow(x, TopLevel(x, focus));
  }
  gdk_x11_display_error_trap_pop_ignored(gdk);
  return active == exclude ? 0 : active;
}

std::vector<unsigned long> NetWmIcon(const std::vector<Glib::RefPtr<Gdk::Pixbuf>>& images) {
  std::vector<unsigned long> data;
  for (const auto& image : images) {
    auto rgba = image->get_has_alpha() ? image : image->add_alpha(false, 0, 0, 0);
    int width = rgba->get_width(), height = rgba->get_height();
    data.push_back(static_cast<unsigned long>(width));
    data.push_back(static_cast<unsigned long>(height));
    const guint8* pixels = rgba->get_pixels();
    int stride = rgba->get_rowstride();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const guint8* p = pixels + y * stride + x * 4;
        data.push_back(static_cast<unsigned long>(p[3]) << 24 |
                       static_cast<unsigned long>(p[0]) << 16 |
                       static_cast<unsigned long>(p[1]) << 8 | p[2]);
      }
    }
  }
  return data;
}

void ForeignWindowRebrand::Rebrand(const Glib::RefPtr<Gdk::Display>& display, unsigned long window,
                                   const std::function<std::string(std::string)>& rebrand) {
  if (icon_.empty()) {
    std::vector<Glib::RefPtr<Gdk::Pixbuf>> images;
    for (int size : kIconImageSizes) {
      const std::string pixels = std::to_string(size);
      images.push_back(Gdk::Pixbuf::create_from_resource(std::string(kIconsResourcePath) + "/" +
                                                         pixels + "x" + pixels + "/apps/" +
                                                         kApplicationId + ".png"));
    }
    icon_ = NetWmIcon(images);
  }
  RebrandX11Window(display, window, icon_, rebrand);
}

void RebrandX11Window(const Glib::RefPtr<Gdk::Display>& display, unsigned long window,
                      const std::vector<unsigned long>& icon,
                      const std::function<std::string(std::string)>& rebrand) {
  if (!IsX11(display) || window == 0) return;
  Display* x = XDisplayOf(display);
  GdkDisplay* gdk = const_cast<GdkDisplay*>(display->gobj());
  Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  Atom net_wm_name = XInternAtom(x, "_NET_WM_NAME", False);

  // Every request goes to the server alone: nothing waits for the window's client.
  gdk_x11_display_error_trap_push(gdk);
  if (!icon.empty()) {
    XChangeProperty(x, window, XInternAtom(x, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
  }
  // A title too long to be read whole is left whole.
  const bool readable = PropertyBytes(x, window, net_wm_name) <= kMostTitleBytes &&
                        PropertyBytes(x, window, XA_WM_NAME) <= kMostTitleBytes;
  std::string title = readable ? Property(x, window, net_wm_name, utf8) : std::string();
  if (readable && (title.empty() || !IsUtf8(title))) title = WmName(x, window);
  // A title that cannot be read is left as it is, never replaced by a blank one.
  if (!title.empty()) {
    std::string rebranded = rebrand(title);
    XChangeProperty(x, window, net_wm_name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(rebranded.data()),
                    static_cast<int>(rebranded.size()));
    SetWmName(x, window, rebranded);
  }
  XFlush(x);
  gdk_x11_display_error_trap_pop_ignored(gdk);
}

}  // namespace velliper::platform
