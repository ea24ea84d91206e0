/*
 * Lends a window to a widget it is handed, from construction until Release takes it out.
 */
#include "window/developer_tools_window.h"

namespace velliper {

DeveloperToolsWindow::DeveloperToolsWindow(Gtk::Widget& tools, const std::string& address) {
  set_title(kTitlePrefix + address);
  set_default_size(900, 600);
  set_child(tools);
}

void DeveloperToolsWindow::Release() {
  unset_child();
}

}  // namespace velliper
