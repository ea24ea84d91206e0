// The browser from the window: the address box, the navigation buttons, the
// status line, and the windows that pages open.
#include <glibmm/main.h>

#include "core/address_completion.h"
#include "core/ready_state.h"
#include "window/main.h"

namespace velliper {

void TVelliperMain::GoToAddress() {
  std::string address = CompleteAddress(txtAddress.get_text());
  txtAddress.set_text(address);
  WebBrowser1.Navigate(address);
}

void TVelliperMain::txtAddressKeyUp(guint key, Gdk::ModifierType state) {
  if (key != GDK_KEY_Return && key != GDK_KEY_KP_Enter) return;
  if ((state & Gdk::ModifierType::CONTROL_MASK) == Gdk::ModifierType::CONTROL_MASK) {
    txtAddress.set_text(WrapAddress(txtAddress.get_text()));
  }
  GoToAddress();
}

void TVelliperMain::FormKeyUp(guint key) {
  // Keys go to the focused control; the window sees them only when none has the focus.
  if (key == GDK_KEY_F1 && get_focus() == nullptr) ToolButtonHelpClick();
}

void TVelliperMain::ToolButtonGoClick() {
  GoToAddress();
}

void TVelliperMain::ToolButtonBackClick() {
  try {
    WebBrowser1.GoBack();
  } catch (...) {
  }
}

void TVelliperMain::GoForward() {
  try {
    WebBrowser1.GoForward();
  } catch (...) {
  }
}

void TVelliperMain::ToolButtonStopClick() {
  try {
    WebBrowser1.Stop();
    statusText_.set_text("Transfer Stopped");
  } catch (...) {
  }
}

void TVelliperMain::ToolButtonRefreshClick() {
  statusText_.set_text("Refreshing...");
  try {
    WebBrowser1.Refresh();
  } catch (...) {
  }
}

void TVelliperMain::ToolButtonHelpClick() {
  WebBrowser1.Navigate(HelpURL_);
}

void TVelliperMain::WebBrowser1ProgressChange() {
  statusText_.set_text(ReadyStateText(WebBrowser1.ReadyState()));
  if (WebBrowser1.IsLoading()) pageStopped_.set_visible(false);
}

void TVelliperMain::WebBrowser1DocumentComplete() {
  try {
    // A document that is not HTML keeps the address and the view of the one before.
    if (!WebBrowser1.DocumentIsHtml()) return;
    txtAddress.set_text(WebBrowser1.DocumentUrl());
    ShowExtraction(FailureRoute::kDrop);
  } catch (...) {
  }
}

void TVelliperMain::PageStopped() {
  // The run under way ends, with nothing to show.
  NewRun();
  statusText_.set_text(kPageStoppedText);
  pageStopped_.set_visible(true);
  extraction_done_.emit();
}

void TVelliperMain::LoadFailed(const std::string& address, const std::string& reason) {
  // No document: the run under way ends with every view empty, and the
  // address stays for another try.
  NewRun();
  txtAddress.set_text(address);
  statusText_.set_text(reason);
  extraction_done_.emit();
}

browser::WebBrowser* TVelliperMain::OpenPopup() {
  popups_.push_back(std::make_unique<PopupWindow>(WebBrowser1));
  PopupWindow* popup = popups_.back().get();
  popup->browser().SetNewWindowHandler([this] { return OpenPopup(); });
  popup->signal_finished().connect([this, popup] {
    // Not from inside the popup's own signal: it goes once that has returned.
    Glib::signal_idle().connect_once(sigc::track_object(
        [this, popup] { popups_.remove_if([popup](const auto& p) { return p.get() == popup; }); },
        *this));
  });
  return &popup->browser();
}

}  // namespace velliper
