/*
 * Frames a given widget in a window titled with the address, until Release detaches it.
 */
#include "window/inspector_window.h"

namespace velliper {

InspectorWindow::InspectorWindow(Gtk::Widget& tools, const std::string& address) {
  set_title(kTitlePrefix + address);
  set_default_size(900, 600);
  set_child(tools);
}

void InspectorWindow::Release() {
  unset_child();
}

}  // namespace velliper
