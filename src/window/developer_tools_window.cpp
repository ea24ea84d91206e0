#include "window/developer_tools_window.h"

#include "widgets/accessible.h"
#include "window/window_keys.h"

namespace velliper {

DeveloperToolsWindow::DeveloperToolsWindow(Gtk::Widget& tools, const std::string& address) {
  set_title(kTitlePrefix + address);
  set_default_size(900, 600);
  set_child(tools);
  // Screen readers would hear the engine's class name.
  SetAccessibleName(tools, "Developer Tools");
  // The keys that opened the tools close them, as Ctrl+W does.
  BindKeysFirst(*this, {{"<Control><Shift>i", [this] { close(); }},
                        {"F12", [this] { close(); }},
                        {"<Control>w", [this] { close(); }}});
}

void DeveloperToolsWindow::Release() {
  unset_child();
}

}  // namespace velliper
