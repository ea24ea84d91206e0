#pragma once

#include <gtkmm/window.h>

#include <string>

namespace velliper {

// The engine's developer tools for the page, in a window of the program's
// own: its icon, and a title that names the page.
class DeveloperToolsWindow : public Gtk::Window {
 public:
  static constexpr const char* kTitlePrefix = "Developer Tools - ";

  DeveloperToolsWindow(Gtk::Widget& tools, const std::string& address);
  // The tools leave the window before it goes: they belong to the engine.
  void Release();
};

}  // namespace velliper
