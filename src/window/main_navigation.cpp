// The browser from the window: the address box, the navigation buttons, the
// status line, and the windows that pages open.
#include <gdk/gdk.h>
#include <glibmm/main.h>
#include <gtkmm/droptarget.h>

#include "core/address_completion.h"
#include "core/ready_state.h"
#include "widgets/accessible.h"
#include "window/guard.h"
#include "window/main_private.h"

namespace velliper {

void TVelliperMain::Private::GoToAddress() {
  std::string address = CompleteAddress(txtAddress.get_text());
  ReplaceText(txtAddress, address);
  WebBrowser1.Navigate(address);
}

void TVelliperMain::Private::BuildDrops() {
  auto go_to = [this](const Glib::ValueBase& value, double, double) {
    GoToDropped(value);
    return true;
  };
  // An address or a file dropped anywhere in the window is gone to. The
  // address box and the pane catch it before their own text drops, which
  // would insert it; the window takes it for every part without a drop of
  // its own (the buttons, the tabs, the status bar).
  auto addresses = [&] {
    auto drop = Gtk::DropTarget::create(GDK_TYPE_FILE_LIST, Gdk::DragAction::COPY);
    drop->set_gtypes({GDK_TYPE_FILE_LIST, Glib::Value<Glib::ustring>::value_type()});
    drop->signal_drop().connect(go_to, false);
    return drop;
  };
  for (Gtk::Widget* widget :
       {static_cast<Gtk::Widget*>(&txtAddress), static_cast<Gtk::Widget*>(&memSource)}) {
    auto drop = addresses();
    drop->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    widget->add_controller(drop);
  }
  window_.add_controller(addresses());
  // The page keeps plain text, which its fields take, and drags that begin
  // in it; addresses and files from elsewhere are gone to, as in browsers.
  auto page = Gtk::DropTarget::create(GDK_TYPE_FILE_LIST, Gdk::DragAction::COPY);
  page->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  page->signal_accept().connect(
      [](const Glib::RefPtr<Gdk::Drop>& drop) {
        return gdk_drop_get_drag(drop->gobj()) == nullptr &&
               drop->get_formats()->contain_gtype(GDK_TYPE_FILE_LIST);
      },
      false);
  page->signal_drop().connect(go_to, false);
  WebBrowser1.widget().add_controller(page);
}

void TVelliperMain::Private::GoToDropped(const Glib::ValueBase& value) {
  std::string address;
  if (G_VALUE_HOLDS(value.gobj(), GDK_TYPE_FILE_LIST)) {
    auto* files = static_cast<GSList*>(g_value_get_boxed(value.gobj()));
    if (files != nullptr) {
      char* uri = g_file_get_uri(G_FILE(files->data));
      address = uri;
      g_free(uri);
    }
  } else if (G_VALUE_HOLDS_STRING(value.gobj())) {
    // A list of addresses, one a line: the first.
    const char* text = g_value_get_string(value.gobj());
    address = text != nullptr ? text : "";
    address = address.substr(0, address.find_first_of("\r\n"));
  }
  const auto first = address.find_first_not_of(" \t");
  if (first == std::string::npos) return;
  address = address.substr(first, address.find_last_not_of(" \t") + 1 - first);
  ReplaceText(txtAddress, address);
  GoToAddress();
}

void TVelliperMain::Private::OpenLink(const std::string& address) {
  WebBrowser1.ResolveAddress(address, [this](const std::string& resolved) {
    if (resolved.empty()) return;
    ReplaceText(txtAddress, resolved);
    WebBrowser1.Navigate(resolved);
  });
}

void TVelliperMain::Private::txtAddressKeyUp(guint key, Gdk::ModifierType state) {
  if (key != GDK_KEY_Return && key != GDK_KEY_KP_Enter) return;
  if ((state & Gdk::ModifierType::CONTROL_MASK) == Gdk::ModifierType::CONTROL_MASK) {
    ReplaceText(txtAddress, WrapAddress(txtAddress.get_text()));
  }
  GoToAddress();
}

void TVelliperMain::Private::ToolButtonGoClick() {
  GoToAddress();
}

// Back, Stop and Refresh drop their failures without a word to the user.
void TVelliperMain::Private::ToolButtonBackClick() {
  // With no earlier page Back does nothing, quietly.
  RunGuarded("Back", [this] { WebBrowser1.GoBack(); });
}

void TVelliperMain::Private::GoForward() {
  RunGuarded("Forward", [this] { WebBrowser1.GoForward(); });
}

void TVelliperMain::Private::ToolButtonStopClick() {
  RunGuarded("Stop", [this] {
    WebBrowser1.Stop();
    statusText_.set_text("Transfer Stopped");
  });
}

void TVelliperMain::Private::ToolButtonRefreshClick() {
  statusText_.set_text("Refreshing...");
  RunGuarded("Refresh", [this] { WebBrowser1.Refresh(); });
}

void TVelliperMain::Private::ToolButtonHelpClick() {
  WebBrowser1.Navigate(HelpURL_);
}

void TVelliperMain::Private::WebBrowser1ProgressChange() {
  statusText_.set_text(ReadyStateText(WebBrowser1.ReadyState()));
  if (WebBrowser1.IsLoading()) pageStopped_.set_visible(false);
}

void TVelliperMain::Private::WebBrowser1DocumentComplete() {
  RunGuarded("Showing the loaded page", [this] {
    // A document that is not HTML keeps the address and the view of the one before.
    if (!WebBrowser1.DocumentIsHtml()) return;
    ReplaceText(txtAddress, WebBrowser1.DocumentUrl());
    ShowExtraction(FailureRoute::kDrop);
  });
}

void TVelliperMain::Private::PageStopped() {
  // The run under way ends, with nothing to show.
  NewRun();
  statusText_.set_text(kPageStoppedText);
  pageStopped_.set_visible(true);
  extraction_done_.emit();
}

void TVelliperMain::Private::LoadFailed(const std::string& address, const std::string& reason) {
  // No document: the run under way ends with every view empty, and the
  // address stays for another try.
  NewRun();
  ReplaceText(txtAddress, address);
  statusText_.set_text(reason);
  extraction_done_.emit();
}

void TVelliperMain::Private::OpenDeveloperTools(Gtk::Widget& tools, const std::string& address) {
  if (developer_tools_) developer_tools_->Release();
  developer_tools_ = std::make_unique<DeveloperToolsWindow>(tools, address);
  // Closing the window closes the tools, which then take the window away.
  developer_tools_->signal_close_request().connect(
      [this] {
        WebBrowser1.CloseDeveloperTools();
        return true;
      },
      false);
  developer_tools_->present();
}

void TVelliperMain::Private::DeveloperToolsClosed() {
  if (!developer_tools_) return;
  developer_tools_->Release();
  // Not from inside the engine's own signal.
  Glib::signal_idle().connect_once(
      sigc::track_object([this] { developer_tools_.reset(); }, window_));
}

browser::WebBrowser* TVelliperMain::Private::OpenPopup() {
  popups_.push_back(std::make_unique<PopupWindow>(WebBrowser1));
  PopupWindow* popup = popups_.back().get();
  popup->browser().SetNewWindowHandler([this] { return OpenPopup(); });
  popup->signal_finished().connect([this, popup] {
    // Not from inside the popup's own signal: it goes once that has returned.
    Glib::signal_idle().connect_once(sigc::track_object(
        [this, popup] { popups_.remove_if([popup](const auto& p) { return p.get() == popup; }); },
        window_));
  });
  return &popup->browser();
}

}  // namespace velliper
