#include "window/main.h"

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/stylecontext.h>

#include <stdexcept>

#include "core/address_completion.h"
#include "core/caption_rebrand.h"
#include "core/error_text.h"
#include "core/identity.h"
#include "core/ready_state.h"
#include "core/views.h"
#include "core/working_folder.h"
#include "extract/source_file.h"
#include "extract/text_decoding.h"
#include "extract/view_text.h"
#include "platform/cache_folder.h"
#include "platform/default_program.h"
#include "platform/resources.h"
#include "widgets/accessible.h"
#include "window/error_report.h"
#include "window/print_job.h"

namespace velliper {
namespace {

constexpr int kDesignWidth = 559;
constexpr int kDesignHeight = 520;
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
    : WebBrowser1(options.session),
      SaveDialog1(*this, "Save Extracted Text to File"),
      options_(std::move(options)) {
  RegisterResources();
  BuildControls();
  BuildKeys();
  ConnectHandlers();
  // The focus starts on the browser, the first control in tab order.
  set_focus(WebBrowser1.widget());
  try {
    FormCreate();
  } catch (...) {
    ShowErrorReport(this, CurrentExceptionMessage());
  }
}

TVelliperMain::~TVelliperMain() {
  rebrand_idle_.disconnect();
  // Taking the tab group down toggles its buttons; the pane is gone by then.
  for (auto& connection : tab_connections_) connection.disconnect();
}

void TVelliperMain::BuildControls() {
  set_title(kApplicationTitle);
  set_default_size(kDesignWidth, kDesignHeight);
  auto display = get_display();
  Gtk::IconTheme::get_for_display(display)->add_resource_path(kIconsResourcePath);
  // Every window of ours, the toolkit's dialogs among them, shows the icon.
  Gtk::Window::set_default_icon_name(kApplicationId);

  auto css = Gtk::CssProvider::create();
  css->load_from_data(kStyle);
  Gtk::StyleContext::add_provider_for_display(display, css,
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  // The two rows at the top.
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
  // The handle between the two is announced by a name, not its class's.
  for (Gtk::Widget* part = Splitter1.get_first_child(); part; part = part->get_next_sibling()) {
    if (part != &browserArea_ && part != &panBottom) SetAccessibleName(*part, "Splitter");
  }
  panMain.set_child(Splitter1);
  panMain.set_vexpand(true);

  // The view tabs: flat toggle buttons of which exactly one is down.
  TabControl1.add_css_class("linked");
  TabControl1.set_margin(4);
  for (std::size_t i = 0; i < Tabs.size(); ++i) {
    Tabs[i].set_label(kViews[i].caption);
    Tabs[i].set_has_frame(false);
    Tabs[i].add_css_class("velliper-compact");
    Tabs[i].add_css_class("velliper-tab");
    SetAccessibleName(Tabs[i], kViews[i].caption);
    if (i > 0) Tabs[i].set_group(Tabs[0]);
    TabControl1.append(Tabs[i]);
  }
  Tabs[evSource].set_active(true);
  // Only the selected tab is in the tab order; the arrows go to the others.
  for (auto& tab : Tabs) {
    tab_connections_.push_back(tab.property_active().signal_changed().connect(
        [&tab] { tab.set_focusable(tab.get_active()); }));
    tab.set_focusable(tab.get_active());
  }
  SetAccessibleName(TabControl1, "Views");

  panBottomLeft.set_size_request(91, -1);
  for (SpeedButton* button : {&cmdCopy, &cmdSave, &cmdPreview, &cmdPrint, &cmdWordWrap}) {
    panBottomLeft.append(*button);
  }
  memSource.set_hexpand(true);
  memSource.set_vexpand(true);
  tabArea.set_margin_start(4);
  tabArea.set_margin_end(4);
  tabArea.set_margin_bottom(4);
  tabArea.append(panBottomLeft);
  tabArea.append(memSource);
  panBottom.append(TabControl1);
  panBottom.append(tabArea);
  panBottom.append(findBar);

  StatusText.set_xalign(0);
  StatusText.set_ellipsize(Pango::EllipsizeMode::END);
  StatusText.set_hexpand(true);
  SetAccessibleName(StatusBar, "Status");
  StatusBar.add_css_class("velliper-status");
  StatusBar.append(StatusText);

  layout_.append(ControlBar1);
  layout_.append(panMain);
  layout_.append(StatusBar);
  set_child(layout_);
}

void TVelliperMain::ConnectHandlers() {
  // The window's events, in the order of its design's table of bindings.
  auto window_keys = Gtk::EventControllerKey::create();
  window_keys->signal_key_released().connect(
      [this](guint key, guint, Gdk::ModifierType) { FormKeyUp(key); });
  add_controller(window_keys);
  property_is_active().signal_changed().connect([this] { WMActivate(is_active()); });
  WebBrowser1.signal_progress_change().connect(
      sigc::mem_fun(*this, &TVelliperMain::WebBrowser1ProgressChange));
  WebBrowser1.signal_document_complete().connect(
      sigc::mem_fun(*this, &TVelliperMain::WebBrowser1DocumentComplete));
  for (auto& tab : Tabs) {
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
  ToolButtonGo.signal_clicked().connect(sigc::mem_fun(*this, &TVelliperMain::ToolButtonGoClick));
  ToolButtonExit.signal_clicked().connect(
      sigc::mem_fun(*this, &TVelliperMain::ToolButtonExitClick));
  ToolButtonBack.signal_clicked().connect(
      sigc::mem_fun(*this, &TVelliperMain::ToolButtonBackClick));
  ToolButtonStop.signal_clicked().connect(
      sigc::mem_fun(*this, &TVelliperMain::ToolButtonStopClick));
  ToolButtonRefresh.signal_clicked().connect(
      sigc::mem_fun(*this, &TVelliperMain::ToolButtonRefreshClick));
  ToolButtonHelp.signal_clicked().connect(
      sigc::mem_fun(*this, &TVelliperMain::ToolButtonHelpClick));
  for (SpeedButton* button : {&cmdCopy, &cmdSave, &cmdPreview, &cmdPrint, &cmdWordWrap}) {
    button->signal_clicked().connect([this, button] { cmdToolClick(button); });
  }

  // What the engine and the dialogs bring besides.
  WebBrowser1.signal_page_stopped().connect(sigc::mem_fun(*this, &TVelliperMain::PageStopped));
  WebBrowser1.SetNewWindowHandler([this] { return OpenPopup(); });
  // A dialog for each download; nothing is saved where the user did not choose.
  WebBrowser1.SetDownloadHandler(
      [this](const std::string& name, browser::WebBrowser::DownloadAnswer answer) {
        AskSavePath(*this, "Save Download", name, std::move(answer));
      });
  SaveDialog1.signal_chosen().connect([this](const std::string& path) {
    // The dialog's answer arrives outside the dispatcher: its guard is here.
    try {
      WritePaneLines(path, false);
    } catch (...) {
    }
  });
}

int TVelliperMain::TabIndex() const {
  for (std::size_t i = 0; i < Tabs.size(); ++i) {
    if (Tabs[i].get_active()) return static_cast<int>(i);
  }
  return -1;
}

TExtractionView TVelliperMain::SelectedView() const {
  // With no tab selected the pane is empty, and the first view's file serves.
  const int tab = TabIndex();
  return tab < 0 ? evSource : static_cast<TExtractionView>(tab);
}

void TVelliperMain::FormCreate() {
  // Painting is double-buffered by the toolkit itself.
  HelpURL_ = options_.help_url;
  std::string cache = platform::UserCacheFolder();
  TempFolder_ = cache;
  WorkingFolder folder = SetUpWorkingFolder(cache);
  TempFolder_ = folder.path;
  if (folder.error) throw std::runtime_error(*folder.error);
  WebBrowser1.Navigate(options_.start_page);
}

void TVelliperMain::ToolButtonExitClick() {
  // Closing destroys the window, so the application is taken first.
  auto app = get_application();
  close();
  if (app) app->quit();
}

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

void TVelliperMain::ToolButtonStopClick() {
  try {
    WebBrowser1.Stop();
    StatusText.set_text("Transfer Stopped");
  } catch (...) {
  }
}

void TVelliperMain::ToolButtonRefreshClick() {
  StatusText.set_text("Refreshing...");
  try {
    WebBrowser1.Refresh();
  } catch (...) {
  }
}

void TVelliperMain::ToolButtonHelpClick() {
  WebBrowser1.Navigate(HelpURL_);
}

void TVelliperMain::WebBrowser1ProgressChange() {
  StatusText.set_text(ReadyStateText(WebBrowser1.ReadyState()));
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

std::uint64_t TVelliperMain::NewRun() {
  memSource.Clear();
  memSource.ResetCaret();
  source_encoding_ = {};
  return ++extraction_run_;
}

void TVelliperMain::PageStopped() {
  // The run under way ends, with nothing to show.
  NewRun();
  StatusText.set_text(kPageStoppedText);
  pageStopped_.set_visible(true);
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

void TVelliperMain::WMActivate(bool active) {
  if (active) return;
  // The window that takes the activation is known once the change is done.
  rebrand_idle_.disconnect();
  rebrand_idle_ = Glib::signal_idle().connect([this] {
    RebrandActiveWindow();
    return false;
  });
}

void TVelliperMain::RebrandActiveWindow() {
  auto rebrand = [](std::string title) {
    return RebrandCaption(std::move(title), kApplicationTitle);
  };
  // One of our own windows: through the toolkit, on every platform.
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window != this && window->get_visible() && window->is_active()) {
      window->set_icon_name(kApplicationId);
      window->set_title(rebrand(window->get_title()));
      return;
    }
  }
  // Another program's window: only X11 lets us reach it.
  foreign_rebrand_.RebrandActiveWindow(*this, rebrand);
}

void TVelliperMain::TabControl1Change() {
  ShowExtraction(FailureRoute::kReport);
}

void TVelliperMain::ShowExtraction(FailureRoute route) {
  // Every run ends the runs before it: their answers are stale, and what
  // the engine has still to send of them is not asked for.
  const std::uint64_t run = NewRun();
  WebBrowser1.CancelReads();

  const int view = TabIndex();
  if (view == evSource) {
    if (!WebBrowser1.HasDocument() || TempFolder_.empty()) return FinishRun(run, nullptr);
    std::string path = TempFolder_ + "/" + kSourceFileName;
    WebBrowser1.SaveSource(path, [this, run, route, path](browser::SourceSave saved) {
      using Status = browser::SourceSave::Status;
      switch (saved.status) {
        case Status::kSaved:
          return ShowSourceFile(run, route, path, saved.character_set);
        case Status::kNotHtml:
          return FailRun(run, route, kInterfaceNotSupported);
        case Status::kNoDocument:
        case Status::kNotSaved:
          // A file of an earlier page at the path is not this page's source.
          return FinishRun(run, nullptr);
      }
    });
    return;
  }
  if (view < evHTML || view > evText) return FinishRun(run, nullptr);

  auto property =
      view == evText ? browser::RootProperty::kOuterText : browser::RootProperty::kOuterHtml;
  WebBrowser1.ReadRootElement(property, [this, run, route, view](browser::RootRead read) {
    using Status = browser::RootRead::Status;
    switch (read.status) {
      case Status::kOk:
        return FinishRun(run, [&] {
          memSource.AddLine(
              ElementViewLine(static_cast<TExtractionView>(view), std::move(read.text)));
        });
      case Status::kNoDocument:
        // With no document the script-free view still shows its one empty line.
        if (view == evHTMLNoScripts) return FinishRun(run, [&] { memSource.AddLine(""); });
        return FinishRun(run, nullptr);
      case Status::kNullRoot:
        return FinishRun(run, nullptr);
      case Status::kNotHtml:
        return FailRun(run, route, kInterfaceNotSupported);
      case Status::kFailed:
        return FailRun(run, route, ErrorMessageText(read.error));
    }
  });
}

void TVelliperMain::ShowSourceFile(std::uint64_t run, FailureRoute route, const std::string& path,
                                   const std::string& character_set) {
  if (run != extraction_run_) return;
  SourceFile file = ReadSourceFile(path);
  switch (file.status) {
    case SourceFile::Status::kOk:
      return FinishRun(run, [&] {
        source_encoding_ = {character_set, StartsWithByteOrderMark(file.bytes, character_set)};
        memSource.SetText(SourceViewText(std::move(file.bytes), character_set));
      });
    case SourceFile::Status::kMissing:
      return FinishRun(run, nullptr);
    case SourceFile::Status::kFailed:
      return FailRun(run, route, file.error);
  }
}

void TVelliperMain::FinishRun(std::uint64_t run, const std::function<void()>& fill) {
  if (run != extraction_run_) return;
  if (fill) {
    fill();
    memSource.ResetCaret();
  }
  extraction_done_.emit();
}

void TVelliperMain::FailRun(std::uint64_t run, FailureRoute route, const std::string& message) {
  if (run != extraction_run_) return;
  if (route == FailureRoute::kReport) ShowErrorReport(this, message);
  extraction_done_.emit();
}

void TVelliperMain::cmdToolClick(Gtk::Widget* Sender) {
  // Every failure of a command ends here, silently; a failed write is the one
  // failure the commands report themselves.
  try {
    auto* button = dynamic_cast<SpeedButton*>(Sender);
    if (button == nullptr) return;
    switch (button->Tag) {
      case 0:
        return cmdCopyClick();
      case 1:
        return cmdSaveClick();
      case 2:
        return cmdPreviewClick();
      case 3:
        return cmdPrintClick();
      case 4:
        return cmdWordWrapClick();
      default:
        return;
    }
  } catch (...) {
  }
}

void TVelliperMain::cmdCopyClick() {
  if (memSource.SelectionLength() == 0) memSource.SelectAll();
  memSource.CopyToClipboard();
}

void TVelliperMain::cmdWordWrapClick() {
  memSource.SetWordWrap(!memSource.WordWrap());
}

void TVelliperMain::cmdSaveClick() {
  SaveDialog1.Propose(ViewFileFor(SelectedView()));
}

void TVelliperMain::cmdPreviewClick() {
  std::string path = TempFolder_ + "/" + ViewFileFor(SelectedView()).name;
  WriteResult result = WritePaneLines(path, true);
  // A file whose writing stopped half-way is still opened, with what it holds.
  if (result.stage == WriteResult::Stage::kWritten ||
      result.stage == WriteResult::Stage::kWriteFailed) {
    platform::OpenWithDefaultProgram(path);
  }
}

void TVelliperMain::cmdPrintClick() {
  PrintPane(Gtk::PrintOperation::Action::PRINT_DIALOG);
}

void TVelliperMain::PrintPane(Gtk::PrintOperation::Action action, const std::string& export_file) {
  if (print_job_ && !print_job_->Finished()) throw std::runtime_error("A print job is under way");
  print_job_.reset();
  print_job_ = std::make_unique<PrintJob>(memSource);
  print_job_->signal_done().connect(print_done_.make_slot());
  print_job_->Run(*this, action, export_file);
}

WriteResult TVelliperMain::WritePaneLines(const std::string& path, bool own_folder) {
  // A page's source goes back in its own character set, every other view in UTF-8.
  const LineEncoder encoder(source_encoding_.character_set, source_encoding_.byte_order_mark);
  // In the program's own folder a file replaces whatever is at its name; a
  // place the user chose is written as it is.
  WriteResult result = own_folder ? ReplaceTextFile(path, memSource.PaneLines(), encoder)
                                  : WriteTextFile(path, memSource.PaneLines(), encoder);
  if (result.stage != WriteResult::Stage::kWritten) {
    ShowErrorBox(this, "Error", SaveErrorText(result.error));
  }
  return result;
}

}  // namespace velliper
