// The window's commands as actions of its "win" group, and the one table of
// their keys, from which the keys are bound and the shortcuts window lists
// them. The buttons activate the same actions.
#include <gtkmm/shortcutcontroller.h>

#include "extract/character_set.h"
#include "window/main_private.h"
#include "window/shortcuts_window.h"

namespace velliper {

// Keys, menu entries and buttons meet in the window's named actions: this table pairs names with
// keys, BuildActions gives the names their handlers, and BindCommandKeys and ShowShortcuts read
// the table. Only the string links a key to its action, so a name changed in one place must change
// in the others. The two switches and the picked character set live in the state of their actions,
// which Formatted and SourceCharacterSet read back; BuildActions must therefore run before either
// is called. The table is built on the first call and the reference stays valid afterwards.
const std::vector<KeyCommandGroup>& WindowCommands() {
  // The number in a name such as win.view(3) is the action's parameter, here an index into tabs_,
  // so these entries must follow the order of the tabs. Return and Escape, in the entries that end
  // in true, are also answered by txtAddressKeyUp and by the Escape controller of BuildKeys, which
  // lets the key through when nothing loads.
  static const std::vector<KeyCommandGroup> groups{
      {"Browsing",
       {
           {"win.focus-address", "Go to the address box", {"<Control>l", "F6"}},
           {"win.go", "Go to the address", {"Return"}, true},
           {"win.back", "Back", {"<Alt>Left"}},
           {"win.forward", "Forward", {"<Alt>Right"}},
           {"win.refresh", "Refresh", {"F5", "<Control>r"}},
           {"win.stop", "Stop, while a page loads", {"Escape"}, true},
           {"win.help", "Help", {"F1"}},
           {"win.developer-tools", "The page's developer tools", {"<Control><Shift>i", "F12"}},
       }},
      {"Views",
       {
           {"win.view(0)", "HTML Source", {"<Control>1"}},
           {"win.view(1)", "Extracted HTML", {"<Control>2"}},
           {"win.view(2)", "Extracted HTML without scripts", {"<Control>3"}},
           {"win.view(3)", "Extracted Text", {"<Control>4"}},
           {"win.frames-and-roots",
            "Frames and Shadow Roots in the views, or not",
            {"<Control><Shift>f"}},
           {"win.format", "Format the markup views, or not", {"<Control><Shift>m"}},
           {"win.changes", "The changes the page's scripts made", {"<Control><Shift>d"}},
       }},
      {"The shown text",
       {
           {"win.copy", "Copy the selection, or all the text", {"<Control><Shift>c"}},
           {"win.save", "Save", {"<Control>s"}},
           {"win.preview", "Open with the default program", {"<Control><Shift>o"}},
           {"win.print", "Print", {"<Control>p"}},
           {"win.word-wrap", "Word Wrap on or off", {"<Alt>z"}},
           {"win.find", "Find", {"<Control>f"}},
           {"win.find-next", "Find the next", {"F3"}},
           {"win.find-previous", "Find the one before", {"<Shift>F3"}},
           {"win.go-to-line", "Go to a line", {"<Control>g"}},
       }},
      {"The window",
       {
           {"win.shortcuts", "Keyboard shortcuts", {"<Control>question"}},
           {"win.exit", "Exit", {"<Control>q", "<Control>w"}},
       }},
  };
  return groups;
}

// The actions that hold state are kept in members because their own handlers read them back.
void TVelliperMain::Private::BuildActions() {
  auto add = [this](const char* name, const std::function<void()>& run) {
    window_.add_action(name, run);
  };
  add("focus-address", [this] { FocusAddress(); });
  add("go", [this] { ToolButtonGoClick(); });
  add("back", [this] { ToolButtonBackClick(); });
  add("forward", [this] { GoForward(); });
  add("refresh", [this] { ToolButtonRefreshClick(); });
  add("stop", [this] { ToolButtonStopClick(); });
  add("help", [this] { ToolButtonHelpClick(); });
  add("exit", [this] { ToolButtonExitClick(); });
  // By the window of ours that shows them: the engine may report the end of
  // tools closed before only once newer ones are open.
  add("developer-tools", [this] {
    if (developer_tools_) {
      WebBrowser1.CloseDeveloperTools();
    } else {
      WebBrowser1.ShowDeveloperTools();
    }
  });
  window_.add_action_with_parameter(
      "view", Glib::VARIANT_TYPE_INT32, [this](const Glib::VariantBase& parameter) {
        const int view = Glib::VariantBase::cast_dynamic<Glib::Variant<int>>(parameter).get();
        // With four tabs, 0 to 3 pass; a parameter of -1 or 4 is ignored rather than used to index
        // past the array.
        if (view >= 0 && view < static_cast<int>(tabs_.size())) {
          tabs_[static_cast<std::size_t>(view)].set_active(true);
        }
      });
  // The five commands of the pane's buttons go through their one dispatcher.
  add("copy", [this] { cmdToolClick(&cmdCopy); });
  add("save", [this] { cmdToolClick(&cmdSave); });
  add("preview", [this] { cmdToolClick(&cmdPreview); });
  add("print", [this] { cmdToolClick(&cmdPrint); });
  add("word-wrap", [this] { cmdToolClick(&cmdWordWrap); });
  add("find", [this] { findBar_.Open(); });
  add("find-next", [this] { findBar_.Next(); });
  add("find-previous", [this] { findBar_.Previous(); });
  add("go-to-line", [this] { goToLine_.Open(); });
  add("shortcuts", [this] { ShowShortcuts(); });
  add("changes", [this] { ShowChanges(); });
  // Each switch shows the view anew where it changes it.
  frames_and_roots_ = window_.add_action_bool(
      "frames-and-roots",
      [this] {
        // A handler given to add_action_bool replaces the built-in toggling, so it must change the
        // state itself. `on` keeps the old value throughout: from false, both the action and the
        // browser get true.
        bool on = false;
        frames_and_roots_->get_state(on);
        frames_and_roots_->change_state(!on);
        WebBrowser1.SetFramesAndShadowRoots(!on);
        if (TabIndex() != evSource) ShowExtraction(FailureRoute::kReport);
      },
      false);
  character_set_ = Gio::SimpleAction::create("character-set", Glib::VARIANT_TYPE_STRING,
                                             Glib::Variant<Glib::ustring>::create(""));
  character_set_->signal_activate().connect([this](const Glib::VariantBase& parameter) {
    // With an activate handler connected, the action no longer takes the parameter as its state by
    // default, so it is stored here; the menu marks the entry whose target equals the state.
    character_set_->set_state(parameter);
    // Recorded before the view is asked for, since SourceCharacterSet drops a pick whose page is
    // not the current document.
    character_set_page_ = WebBrowser1.DocumentUrl();
    // A pick made on another tab only waits in the state until the source is next decoded.
    if (TabIndex() == evSource) ShowExtraction(FailureRoute::kReport);
  });
  window_.add_action(character_set_);
  format_ = window_.add_action_bool(
      "format",
      [this] {
        // Formatted still gives the old state here, so its negation is the new one.
        format_->change_state(!Formatted());
        if (TabIndex() != evText) ShowExtraction(FailureRoute::kReport);
      },
      false);

  ToolButtonExit.set_action_name("win.exit");
  ToolButtonBack.set_action_name("win.back");
  ToolButtonStop.set_action_name("win.stop");
  ToolButtonRefresh.set_action_name("win.refresh");
  ToolButtonHelp.set_action_name("win.help");
  ToolButtonGo.set_action_name("win.go");
  cmdCopy.set_action_name("win.copy");
  cmdSave.set_action_name("win.save");
  cmdPreview.set_action_name("win.preview");
  cmdPrint.set_action_name("win.print");
  cmdWordWrap.set_action_name("win.word-wrap");

  // The five commands of the buttons in the pane's menu too.
  auto commands = Gio::Menu::create();
  commands->append("Copy All or the Selection", "win.copy");
  commands->append("_Save...", "win.save");
  commands->append("Pre_view", "win.preview");
  commands->append("_Print...", "win.print");
  commands->append("_Word Wrap", "win.word-wrap");
  memSource.AppendMenuSection(commands);
  auto views = Gio::Menu::create();
  views->append("_Frames and Shadow Roots", "win.frames-and-roots");
  views->append("F_ormat", "win.format");
  views->append("Changes _Made by the Scripts", "win.changes");
  // Created before MarkPagesCharacterSet, which fills it through the member. The submenu refers to
  // this same object, so later refills show up without building the pane's menu again.
  character_sets_menu_ = Gio::Menu::create();
  MarkPagesCharacterSet({});
  views->append_submenu("C_haracter Set of the Source", character_sets_menu_);
  memSource.AppendMenuSection(views);
}

bool TVelliperMain::Private::Formatted() const {
  bool on = false;
  format_->get_state(on);
  return on;
}

// Gives the user's pick if it was made at the current address, else `set`. Pages are told apart by
// address alone, so a pick outlasts a refresh, but once another page's source has been decoded it
// is gone, even on return to the first page.
std::string TVelliperMain::Private::SourceCharacterSet(const std::string& set) {
  MarkPagesCharacterSet(set);
  Glib::ustring picked;
  character_set_->get_state(picked);
  // A pick holds for its page; another page is decoded from its own set.
  if (!picked.empty() && character_set_page_ != WebBrowser1.DocumentUrl()) {
    // set_state does not activate the action, so clearing the pick here starts no further
    // ShowExtraction.
    character_set_->set_state(Glib::Variant<Glib::ustring>::create(""));
    picked.clear();
  }
  return picked.empty() ? set : std::string(picked);
}

void TVelliperMain::Private::MarkPagesCharacterSet(const std::string& set) {
  // The item count lets the first call through: character_sets_marked_ starts out empty, just like
  // the set BuildActions passes, and the menu would otherwise stay unfilled.
  if (set == character_sets_marked_ && character_sets_menu_->get_n_items() > 0) return;
  character_sets_marked_ = set;
  character_sets_menu_->remove_all();
  auto item = [](const std::string& label, const std::string& target) {
    auto entry = Gio::MenuItem::create(label, "");
    // The target is passed as a variant, not written into the action's name as in win.view(0), so
    // a set's name needs no quoting.
    entry->set_action_and_target("win.character-set", Glib::Variant<Glib::ustring>::create(target));
    return entry;
  };
  character_sets_menu_->append_item(
      item(set.empty() ? "The Page's Own" : "The Page's Own (" + set + ")", ""));
  for (const std::string& name : SourceCharacterSets()) {
    // Only the label carries the mark. The target stays the bare name, as it becomes the action's
    // state and then the set SourceCharacterSet returns.
    character_sets_menu_->append_item(
        item(SourceCharacterSetNamed(set) == name ? name + " (the page's)" : name, name));
  }
}

void TVelliperMain::Private::BindCommandKeys() {
  // Before the focused control sees them, so that the page cannot keep them.
  auto shortcuts = Gtk::ShortcutController::create();
  shortcuts->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  for (const KeyCommandGroup& group : WindowCommands()) BindKeys(*shortcuts, group.commands);
  window_.add_controller(shortcuts);
}

void TVelliperMain::Private::ShowShortcuts() {
  if (!shortcuts_window_) {
    // A copy, so that the pane's own group, added for the list, does not enter the shared table
    // from which BindCommandKeys binds.
    std::vector<KeyCommandGroup> groups = WindowCommands();
    groups.push_back(Memo::Commands());
    shortcuts_window_ = MakeShortcutsWindow(window_, groups);
  }
  shortcuts_window_->present();
}

}  // namespace velliper
