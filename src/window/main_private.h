#pragma once

#include <giomm/simpleaction.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/paned.h>
#include <gtkmm/printoperation.h>
#include <gtkmm/togglebutton.h>

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "browser/web_browser.h"
#include "core/views.h"
#include "extract/view_text.h"
#include "output/text_encoding.h"
#include "output/text_file_writer.h"
#include "platform/x11_windows.h"
#include "widgets/find_bar.h"
#include "widgets/go_to_line_bar.h"
#include "widgets/memo.h"
#include "widgets/speed_button.h"
#include "window/developer_tools_window.h"
#include "window/main.h"
#include "window/page_menu.h"
#include "window/popup_window.h"
#include "window/print_job.h"
#include "window/save_dialog.h"

namespace velliper {

// The window's commands on the keyboard, in groups, as the shortcuts window
// lists them.
const std::vector<KeyCommandGroup>& WindowCommands();

// The window's size when it opens.
inline constexpr int kStartWidth = 559;
inline constexpr int kStartHeight = 520;

// What the window is made of, and what it does; the window's files share it.
class TVelliperMain::Private {
 public:
  Private(TVelliperMain& window, MainOptions options);
  ~Private();

  const std::string& HelpURL() const { return HelpURL_; }
  const std::string& TempFolder() const { return TempFolder_; }

  // The selected tab; -1 when none is.
  int TabIndex() const;
  // The view of the selected tab; the source view when none is selected.
  TExtractionView SelectedView() const;

  TVelliperMain& window_;

  // The controls.
  browser::WebBrowser WebBrowser1;

  Gtk::Box ControlBar1{Gtk::Orientation::VERTICAL};
  Gtk::Box ToolBar2{Gtk::Orientation::HORIZONTAL};
  Gtk::Box ToolBar3{Gtk::Orientation::HORIZONTAL};
  ToolButton ToolButtonExit{"Exit", "application-exit-symbolic"};
  ToolButton ToolButtonBack{"Back", "go-previous-symbolic"};
  ToolButton ToolButtonStop{"Stop", "process-stop-symbolic"};
  ToolButton ToolButtonRefresh{"Refresh", "view-refresh-symbolic"};
  ToolButton ToolButtonHelp{"Help", "help-browser-symbolic"};
  Gtk::Entry txtAddress;
  ToolButton ToolButtonGo{"Go", "view-reveal-symbolic"};

  Gtk::Frame panMain;
  Gtk::Paned Splitter1{Gtk::Orientation::VERTICAL};
  Gtk::Box panBottom{Gtk::Orientation::VERTICAL};
  Gtk::Box TabControl1{Gtk::Orientation::HORIZONTAL};
  Gtk::Box panBottomLeft{Gtk::Orientation::VERTICAL};
  // The tags cmdToolClick dispatches on.
  enum ToolTag : int {
    kCopyTag = 0,
    kSaveTag = 1,
    kPreviewTag = 2,
    kPrintTag = 3,
    kWordWrapTag = 4
  };
  SpeedButton cmdCopy{"Copy", "edit-copy-symbolic", kCopyTag};
  SpeedButton cmdSave{"Save", "document-save-symbolic", kSaveTag};
  SpeedButton cmdPreview{"Preview", "web-browser-symbolic", kPreviewTag};
  SpeedButton cmdPrint{"Print", "document-print-symbolic", kPrintTag};
  SpeedButton cmdWordWrap{"Word Wrap", "format-justify-left-symbolic", kWordWrapTag};
  Memo memSource;

  Gtk::Box StatusBar{Gtk::Orientation::HORIZONTAL};

  SaveDialog SaveDialog1;

  // Parts of the controls above, for tests: the tab of a view, the status
  // line (the status bar's one panel), the find bar under the pane, and the
  // notice over the browser when the page's process has ended.
  Gtk::ToggleButton& Tab(std::size_t view) { return tabs_[view]; }
  const Gtk::Label& StatusText() const { return statusText_; }
  FindBar& FindBarOfPane() { return findBar_; }
  GoToLineBar& GoToLineBarOfPane() { return goToLine_; }
  const Gtk::Label& PageStoppedNotice() const { return pageStopped_; }
  Gtk::PopoverMenu& PageMenuOfPage() { return page_menu_.popover(); }

  // Where a failure of ShowExtraction goes: to the error report after a tab
  // change, nowhere after a completed document.
  enum class FailureRoute { kReport, kDrop };

  void GoToAddress();
  void ShowExtraction(FailureRoute route);
  // What the page's scripts changed, in place of the tab's view until a
  // view is shown again (main_views.cpp).
  void ShowChanges();
  bool changes_shown_ = false;
  // The pane named and coloured as the selected tab's view.
  void ShowTabsPane();

  // Handlers.
  void FormCreate();
  void txtAddressKeyUp(guint key, Gdk::ModifierType state);
  void ToolButtonExitClick();
  void ToolButtonBackClick();
  void ToolButtonStopClick();
  void ToolButtonRefreshClick();
  void ToolButtonHelpClick();
  void ToolButtonGoClick();
  void WebBrowser1ProgressChange();
  void WebBrowser1DocumentComplete();
  void TabControl1Change();
  // The main window's activation changed; on losing it, the window that took
  // it gets the program's icon and a title by the rebranding rule.
  void WMActivate(bool active);
  void cmdToolClick(Gtk::Widget* Sender);
  void cmdCopyClick();
  void cmdSaveClick();
  void cmdPreviewClick();
  void cmdPrintClick();
  void cmdWordWrapClick();
  // Word Wrap's state on its button, for assistive technology.
  void ShowWordWrapState();

  // Prints the pane lines: through the print dialog, or (for tests, which
  // cannot use a printer) straight to a PDF file. Jobs before it may still
  // be under way.
  void PrintPane(Gtk::PrintOperation::Action action, const std::string& export_file = {});

 private:
  friend class TVelliperMain;
  // The control tree, top to bottom, and the look the theme does not give.
  void BuildControls();
  void BuildStyle();
  void BuildToolBars();
  void BuildBrowserArea();
  void BuildViewTabs();
  void BuildLowerPane();
  void BuildStatusBar();
  // Every event of the window to its handler.
  void ConnectHandlers();
  // The window's commands as actions, and the keys bound to them.
  void BuildActions();
  void BindCommandKeys();
  void ShowShortcuts();
  // Tab between the controls, Escape, and the arrows between the view tabs.
  void BuildKeys();
  // An address or file dropped on the address box or the pane is gone to (main_navigation.cpp).
  void BuildDrops();
  void GoToDropped(const Glib::ValueBase& value);
  // A link of an HTML view, opened in the browser.
  void OpenLink(const std::string& address);
  std::vector<Gtk::Widget*> TabStops();
  // Tab and Shift+Tab go round the controls of the window's tab order.
  void MoveFocus(bool forward);
  void FocusAddress();
  // Forward in the history, which no button offers; refused quietly, as Back
  // is, where there is no page to go to.
  void GoForward();
  browser::WebBrowser* OpenPopup();
  // The page's developer tools, in a window of ours while they are open.
  void OpenDeveloperTools(Gtk::Widget& tools, const std::string& address);
  void DeveloperToolsClosed();
  // The page's process ended: the run ends and the status line says so.
  void PageStopped();
  // A load failed: the views are empty, the status line gives the reason.
  void LoadFailed(const std::string& address, const std::string& reason);
  // Starts a run of the views, with the pane empty: the runs before are stale.
  std::uint64_t NewRun();
  // False while the window that took the activation is not known yet; it
  // is looked for again every kRebrandRetryMs, kRebrandTries times at most.
  bool RebrandActiveWindow();
  static constexpr unsigned int kRebrandRetryMs = 25;
  static constexpr int kRebrandTries = 40;
  // Writes the pane lines to `file` and reports a failure in the error box:
  // to the path the user chose, or, with `own_folder`, into a new file put in
  // the place of the file of that name in the working folder.
  WriteResult WritePaneLines(const std::string& file, bool own_folder);
  LineEncoder PaneEncoder() const;
  // The pane filled with a view of the root element, or its failure shown.
  void ShowElementView(std::uint64_t run, FailureRoute route, ElementView shown);
  // The source file could not be written: the system's error code.
  void SourceNotWritten(std::uint64_t run, int error);
  void ShowSourceFile(std::uint64_t run, FailureRoute route, const std::string& path,
                      const std::string& character_set);
  // End a run of ShowExtraction, filling the pane or failing, unless a later
  // run began meanwhile.
  void FinishRun(std::uint64_t run, const std::function<void()>& fill);
  void FailRun(std::uint64_t run, FailureRoute route, const std::string& message);

  // Widgets of the layout besides the named controls.
  Gtk::Box layout_{Gtk::Orientation::VERTICAL};
  Gtk::Overlay browserArea_;
  Gtk::Label pageStopped_;
  std::array<Gtk::ToggleButton, 4> tabs_;
  Gtk::Box tabArea_{Gtk::Orientation::HORIZONTAL, 4};
  FindBar findBar_{memSource};
  GoToLineBar goToLine_{memSource};  // in the find bar's place
  Gtk::Label statusText_;

  MainOptions options_;
  std::string HelpURL_;
  std::string TempFolder_;
  // The working folder, held open: its files are made relative to it.
  UniqueFd tempFolderFd_{-1};
  std::uint64_t extraction_run_ = 0;
  // The page's source as the source view shows it, for Save and Preview:
  // how its bytes were written; empty for the other views.
  struct ShownSource {
    std::string character_set;
    bool byte_order_mark = false;  // its bytes began with the set's mark
    std::string bytes;             // where the pane's text does not give them back
  };
  ShownSource shown_source_;
  // Whether each view shows line numbers, and the view the pane's setting is of.
  std::array<bool, kViews.size()> line_numbers_{true, true, true, false};
  int line_numbers_view_ = evSource;
  sigc::signal<void()> extraction_done_;
  // Under way, and any ended since the last Print.
  std::list<std::unique_ptr<PrintJob>> print_jobs_;
  std::list<std::unique_ptr<PopupWindow>> popups_;  // windows that pages opened
  PageMenu page_menu_{WebBrowser1};
  std::unique_ptr<DeveloperToolsWindow> developer_tools_;
  std::unique_ptr<Gtk::Window> shortcuts_window_;  // the keyboard shortcuts, once shown
  // The switch of the element views between the document's root element and
  // the document as it is built, its shadow roots and frames in their place.
  Glib::RefPtr<Gio::SimpleAction> frames_and_roots_;
  // The switch of the markup views between the page's own layout and one for reading.
  Glib::RefPtr<Gio::SimpleAction> format_;
  bool Formatted() const;
  // The character set the user picked for the source of the page at
  // `character_set_page_` (empty: the page's own), and the menu of sets, which
  // marks the shown page's own.
  Glib::RefPtr<Gio::SimpleAction> character_set_;
  std::string character_set_page_;
  Glib::RefPtr<Gio::Menu> character_sets_menu_;
  std::string character_sets_marked_;
  // The set the source view decodes the page from, of the page's own `set`.
  std::string SourceCharacterSet(const std::string& set);
  void MarkPagesCharacterSet(const std::string& set);
  platform::ForeignWindowRebrand foreign_rebrand_;
  sigc::connection rebrand_idle_;
  std::vector<sigc::connection> tab_connections_;
  sigc::signal<void(Gtk::PrintOperation::Result)> print_done_;
};

}  // namespace velliper
