#include "window/page_menu.h"

#include "window/window_keys.h"

namespace velliper {

PageMenu::PageMenu(browser::WebBrowser& browser) : browser_(browser), model_(Gio::Menu::create()) {
  model_->append("_Back", "win.back");
  model_->append("_Forward", "win.forward");
  model_->append("_Stop", "win.stop");
  model_->append("_Reload", "win.refresh");
  auto tools = Gio::Menu::create();
  tools->append("_Inspect Element", "win.developer-tools");
  model_->append_section(tools);
  menu_.set_menu_model(model_);
  menu_.set_has_arrow(false);
  menu_.set_parent(browser_.widget());
  menu_.signal_closed().connect([this] { browser_.widget().grab_focus(); });

  // Before the engine sees the keys.
  BindKeysFirst(browser_.widget(),
                {{"<Shift>F10", [this] { Open(); }}, {"Menu", [this] { Open(); }}});
}

PageMenu::~PageMenu() {
  menu_.unparent();
}

void PageMenu::Open() {
  browser_.ReadFocusedBox([this](std::optional<browser::WebBrowser::Box> box) {
    // Without a focused element, at the page's top left.
    const browser::WebBrowser::Box at = box.value_or(browser::WebBrowser::Box{0, 0, 1, 1});
    menu_.set_pointing_to(Gdk::Rectangle(at.x, at.y, at.width, at.height));
    menu_.popup();
  });
}

}  // namespace velliper
