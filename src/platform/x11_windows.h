#pragma once

#include <gdkmm/display.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

namespace velliper::platform {

bool IsX11(const Glib::RefPtr<Gdk::Display>& display);

// The X window of one of our own windows; 0 when it has none (yet) or the
// display is not X11.
unsigned long X11WindowOf(Gtk::Window& window);

// The window that holds the activation now: the window manager's
// _NET_ACTIVE_WINDOW; without one, the window with the input focus, taken up
// to its top-level window and down to the client window in it (the one with
// WM_STATE), where a window manager framed it. 0 when there is none, or
// while the window manager's record still names `exclude`: it updates its
// record a little after the focus moves.
unsigned long ActiveX11Window(const Glib::RefPtr<Gdk::Display>& display, unsigned long exclude);

// The pixels of an icon as _NET_WM_ICON holds them: width, height and the
// ARGB pixels, for each image in turn.
std::vector<unsigned long> NetWmIcon(const std::vector<Glib::RefPtr<Gdk::Pixbuf>>& images);

// The longest title that is read and rewritten: Xlib reads no more of a text
// property (XGetTextProperty), so a longer title would come back cut.
inline constexpr unsigned long kMostTitleBytes = 4000000;

// Gives `window` the icon and a title made by `rebrand` from its title
// (_NET_WM_NAME, else WM_NAME in any X11 text encoding), written back to both
// in every case where a title could be read; otherwise, and when either is
// longer than kMostTitleBytes, the title is left alone. A window that is gone changes nothing; no
// call waits for the window's own client.
void RebrandX11Window(const Glib::RefPtr<Gdk::Display>& display, unsigned long window,
                      const std::vector<unsigned long>& icon,
                      const std::function<std::string(std::string)>& rebrand);

// The X11 half of rebranding: another program's window gets the program's
// icon (its images made into X11's form once) and a title by `rebrand`.
class ForeignWindowRebrand {
 public:
  void Rebrand(const Glib::RefPtr<Gdk::Display>& display, unsigned long window,
               const std::function<std::string(std::string)>& rebrand);

 private:
  std::vector<unsigned long> icon_;
};

}  // namespace velliper::platform
