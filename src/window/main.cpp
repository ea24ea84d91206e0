#include "window/main_private.h"

#include <gdkmm/display.h>
#include <gtk/gtkunixprint.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/stylecontext.h>

#include "core/identity.h"
#include "core/views.h"
#include "platform/cache_folder.h"
#include "platform/resources.h"
#include "widgets/accessible.h"
#include "window/error_report.h"
#include "window/guard.h"
#include "window/script_dialog.h"
#include "window/window_keys.h"
#include "window/working_folder.h"

namespace velliper {
namespace {

constexpr int kLowerPaneMinHeight = 160;
constexpr int kBrowserMinHeight = 30;

// Colours come from the theme's named ones, so that the light, dark and
// high-contrast themes all show which view tab is selected.
constexpr const char* kStyle = R"(
button.velliper-compact { min-height: 20px; padding: 1px 4px; }
button.velliper-tab:checked { background-color: @theme_selected_bg_color;
                              color: @theme_selected_fg_color; }
.velliper-status { min-height: 22px; padding: 0 4px; }
)";

}  // namespace

TVelliperMain::TVelliperMain(MainOptions options)
    : private_(std::make_unique<Private>(*this, std::move(options))) {}

TVelliperMain::~TVelliperMain() = default;

sigc::signal<void()>& TVelliperMain::signal_extraction_done() {
  return private_->extraction_done_;
}

sigc::signal<void(Gtk::PrintOperation::Result)>& TVelliperMain::signal_print_done() {
  return private_->print_done_;
}

TVelliperMain::Private::Private(TVelliperMain& window, MainOptions options)
    : window_(window),
      WebBrowser1(options.session),
      SaveDialog1(window, "Save Extracted Text to File"),
      options_(std::move(options)) {
  platform::RegisterResources();
  TurnOffToolkitDebuggerKeys();
  BuildControls();
  BuildActions();
  BindCommandKeys();
  BuildKeys();
  BuildDrops();
  ConnectHandlers();
  // The focus starts on the browser, the first control in tab order.
  window_.set_focus(WebBrowser1.widget());
  try {
    FormCreate();
  } catch (...) {
    ShowErrorReport(&window_, CurrentExceptionMessage());
  }
}

TVelliperMain::Private::~Private() {
  rebrand_idle_.disconnect();
  // Taking the tab group down toggles its buttons; the pane is gone by then.
  for (auto& connection : tab_connections_) connection.disconnect();
}

void TVelliperMain::Private::BuildControls() {
  window_.set_title(kApplicationTitle);
  window_.set_default_size(kStartWidth, kStartHeight);
  BuildStyle();
  BuildToolBars();
  BuildBrowserArea();
  BuildViewTabs();
  BuildLowerPane();
  BuildStatusBar();
  layout_.append(ControlBar1);
  layout_.append(panMain);
  layout_.append(StatusBar);
  window_.set_child(layout_);
}

void TVelliperMain::Private::BuildStyle() {
  auto display = window_.get_display();
  Gtk::IconTheme::get_for_display(display)->add_resource_path(kIconsResourcePath);
  // Every window of ours, the toolkit's dialogs among them, shows the icon.
  Gtk::Window::set_default_icon_name(kApplicationId);

  auto css = Gtk::CssProvider::create();
  css->load_from_data(kStyle);
  Gtk::StyleContext::add_provider_for_display(display, css,
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void TVelliperMain::Private::BuildToolBars() {
  for (ToolButton* button :
       {&ToolButtonExit, &ToolButtonBack, &ToolButtonStop, &ToolButtonRefresh, &ToolButtonHelp}) {
    ToolBar2.append(*button);
  }
  ToolButtonStop.set_tooltip_text("Stop");
  ToolButtonRefresh.set_tooltip_text("Refresh");
  txtAddress.set_size_request(345, -1);
  txtAddress.set_hexpand(false);
  SetAccessibleName(txtAddress, "Address");
  ToolBar3.append(txtAddress);
  ToolButtonGo.set_margin_start(8);
  ToolBar3.append(ToolButtonGo);
  ControlBar1.append(ToolBar2);
  ControlBar1.append(ToolBar3);
  ControlBar1.set_margin_start(11);
}

void TVelliperMain::Private::BuildBrowserArea() {
  // The browser above the lower pane; the lower pane keeps its height when
  // the window is resized and neither side shrinks below its limit.
  WebBrowser1.widget().set_size_request(-1, kBrowserMinHeight);
  WebBrowser1.widget().set_vexpand(true);
  SetAccessibleName(WebBrowser1.widget(), "Browser");
  panBottom.set_size_request(-1, kLowerPaneMinHeight);
  // Over the page, when its process has ended, a word of what happened.
  pageStopped_.set_text(kPageStoppedText);
  pageStopped_.set_wrap(true);
  pageStopped_.add_css_class("view");
  pageStopped_.add_css_class("title-3");
  pageStopped_.set_hexpand(true);
  pageStopped_.set_vexpand(true);
  pageStopped_.set_visible(false);
  browserArea_.set_child(WebBrowser1.widget());
  browserArea_.add_overlay(pageStopped_);
  Splitter1.set_start_child(browserArea_);
  Splitter1.set_end_child(panBottom);
  Splitter1.set_resize_start_child(true);
  Splitter1.set_shrink_start_child(false);
  Splitter1.set_resize_end_child(false);
  Splitter1.set_shrink_end_child(false);
  Splitter1.set_wide_handle(true);
  // The splitter and its handle are announced by names, not their classes'.
  SetAccessibleName(Splitter1, "Browser and views");
  SetAccessibleName(browserArea_, "Browser area");
  for (Gtk::Widget* part = Splitter1.get_first_child(); part; part = part->get_next_sibling()) {
    if (part != &browserArea_ && part != &panBottom) SetAccessibleName(*part, "Splitter");
  }
  panMain.set_child(Splitter1);
  SetAccessibleName(panMain, "Page");
  panMain.set_vexpand(true);
}

void TVelliperMain::Private::BuildViewTabs() {
  // Flat toggle buttons of which exactly one is down.
  TabControl1.add_css_class("linked");
  TabControl1.set_margin(4);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    tabs_[i].set_label(kViews[i].caption);
    tabs_[i].set_has_frame(false);
    tabs_[i].add_css_class("velliper-compact");
    tabs_[i].add_css_class("velliper-tab");
    SetAccessibleName(tabs_[i], kViews[i].caption);
    if (i > 0) tabs_[i].set_group(tabs_[0]);
    TabControl1.append(tabs_[i]);
  }
  tabs_[evSource].set_active(true);
  // Only the selected tab is in the tab order; the arrows go to the others.
  for (auto& tab : tabs_) {
    tab_connections_.push_back(tab.property_active().signal_changed().connect(
        [&tab] { tab.set_focusable(tab.get_active()); }));
    tab.set_focusable(tab.get_active());
  }
  SetAccessibleName(TabControl1, "Views");
}

void TVelliperMain::Private::BuildLowerPane() {
  // The tool buttons left of the pane, the find bar under both.
  panBottomLeft.set_size_request(91, -1);
  for (SpeedButton* button : {&cmdCopy, &cmdSave, &cmdPreview, &cmdPrint, &cmdWordWrap}) {
    panBottomLeft.append(*button);
  }
  memSource.SetName(kViews[evSource].caption);
  memSource.SetLineNumbers(line_numbers_[evSource]);
  memSource.SetColouring(true);
  ShowWordWrapState();
  memSource.set_hexpand(true);
  memSource.set_vexpand(true);
  tabArea_.set_margin_start(4);
  tabArea_.set_margin_end(4);
  tabArea_.set_margin_bottom(4);
  tabArea_.append(panBottomLeft);
  tabArea_.append(memSource);
  panBottom.append(TabControl1);
  panBottom.append(tabArea_);
  panBottom.append(findBar_);
  panBottom.append(goToLine_);
  // One bar at a time under the pane.
  findBar_.property_search_mode_enabled().signal_changed().connect([this] {
    if (findBar_.IsOpen()) goToLine_.set_search_mode(false);
  });
  goToLine_.property_search_mode_enabled().signal_changed().connect([this] {
    if (goToLine_.IsOpen()) findBar_.set_search_mode(false);
  });
}

void TVelliperMain::Private::BuildStatusBar() {
  statusText_.set_xalign(0);
  statusText_.set_ellipsize(Pango::EllipsizeMode::END);
  statusText_.set_hexpand(true);
  SetAccessibleName(StatusBar, "Status");
  StatusBar.add_css_class("velliper-status");
  StatusBar.append(statusText_);
}

void TVelliperMain::Private::ConnectHandlers() {
  // A print dialog that a page asked for runs a loop of its own inside the
  // engine's call, which would keep the program from ending: it is
  // cancelled when the window closes.
  window_.signal_close_request().connect(
      [] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          if (GTK_IS_PRINT_UNIX_DIALOG(window->gobj()) && window->get_visible()) {
            gtk_dialog_response(GTK_DIALOG(window->gobj()), GTK_RESPONSE_CANCEL);
          }
        }
        return false;
      },
      false);
  // The window's events.
  window_.property_is_active().signal_changed().connect(
      [this] { WMActivate(window_.is_active()); });
  WebBrowser1.signal_progress_change().connect(
      sigc::mem_fun(*this, &Private::WebBrowser1ProgressChange));
  WebBrowser1.signal_document_complete().connect(
      sigc::mem_fun(*this, &Private::WebBrowser1DocumentComplete));
  for (auto& tab : tabs_) {
    tab_connections_.push_back(tab.signal_toggled().connect([this, &tab] {
      if (tab.get_active()) TabControl1Change();
    }));
  }
  // Captured before the entry's text widget sees them; nothing is consumed.
  auto address_keys = Gtk::EventControllerKey::create();
  address_keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  address_keys->signal_key_released().connect(
      [this](guint key, guint, Gdk::ModifierType state) { txtAddressKeyUp(key, state); });
  txtAddress.add_controller(address_keys);
  // The buttons activate actions (main_actions.cpp).

  // What the engine and the dialogs bring besides.
  WebBrowser1.signal_page_stopped().connect(sigc::mem_fun(*this, &Private::PageStopped));
  // After Stop every view is of the stopped page, as far as it came.
  WebBrowser1.signal_stopped().connect([this] {
    RunGuarded("Showing the stopped page", [this] { ShowExtraction(FailureRoute::kDrop); });
  });
  WebBrowser1.signal_load_failed().connect(sigc::mem_fun(*this, &Private::LoadFailed));
  memSource.signal_link_activated().connect(sigc::mem_fun(*this, &Private::OpenLink));
  WebBrowser1.SetNewWindowHandler([this] { return OpenPopup(); });
  WebBrowser1.signal_developer_tools_opened().connect(
      sigc::mem_fun(*this, &Private::OpenDeveloperTools));
  WebBrowser1.signal_developer_tools_closed().connect(
      sigc::mem_fun(*this, &Private::DeveloperToolsClosed));
  WebBrowser1.SetScriptDialogHandler(
      [this](const browser::ScriptDialog& dialog, const browser::ScriptDialogAnswer& answer) {
        ShowScriptDialog(window_, dialog, answer, WebBrowser1.signal_page_left());
      });
  // A dialog for each download; nothing is saved where the user did not choose.
  WebBrowser1.SetDownloadHandler(
      [this](const std::string& name, browser::Downloads::Answer answer) {
        AskSavePath(window_, "Save Download", name, std::move(answer));
      });
  SaveDialog1.signal_chosen().connect([this](const std::string& path) {
    // The dialog's answer arrives outside the dispatcher: its guard is here.
    RunGuarded("Save", [this, &path] { WritePaneLines(path, false); });
  });
}

int TVelliperMain::Private::TabIndex() const {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].get_active()) return static_cast<int>(i);
  }
  return -1;
}

TExtractionView TVelliperMain::Private::SelectedView() const {
  // With no tab selected the pane is empty, and the first view's file serves.
  if (changes_shown_) return evChanges;
  const int tab = TabIndex();
  return tab < 0 ? evSource : static_cast<TExtractionView>(tab);
}

void TVelliperMain::Private::FormCreate() {
  HelpURL_ = options_.help_url;
  WorkingFolder folder = SetUpWorkingFolder(platform::UserCacheFolder());
  TempFolder_ = folder.path;
  tempFolderFd_ = std::move(folder.folder);
  // Without its working folder the window opens on no page, and says why.
  if (folder.error) return ShowErrorReport(&window_, *folder.error);
  WebBrowser1.Navigate(options_.start_page);
}

void TVelliperMain::Private::ToolButtonExitClick() {
  // Closing destroys the window, so the application is taken first.
  auto app = window_.get_application();
  window_.close();
  if (app) app->quit();
}

}  // namespace velliper
