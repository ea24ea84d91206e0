// The window from the keyboard, with real keys through the X server: the
// focus at start, Tab round the window and out of the page, the shortcuts.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <memory>

#include "support/find.h"
#include "support/loopback_server.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/main_private.h"

namespace velliper {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

// Drives a real window by key presses and judges the outcome by focus, selected tab, status text,
// open windows or the requests the server has counted. The fixture loads this page, whose two
// links give Tab something to stop at, and makes the key sender once the window is laid out.
// Effects arrive through the main loop, so the tests press a key and then wait for a condition, or
// let a fixed time pass where nothing should happen. After another window has had the X focus, a
// new UserInput on the main window brings it back before more keys are sent.
constexpr const char* kLinks =
    "<html><body><a href='#one'>one</a> <a href='#two'>two</a></body></html>";

class KeyboardTest : public testing::Test {
 protected:
  KeyboardTest() {
    server_.Serve("/links", {200, "text/html", kLinks, ""});
    server_.Serve("/second", {200, "text/html", "<p>second</p>", ""});
    server_.Serve("/third", {200, "text/html", "<p>third</p>", ""});
    server_.Serve("/hang", {200, "text/html", "", "", true});
    window_ = std::make_unique<TVelliperMain>(test::TestOptions(server_.Url("/links")));
    // Tests take a copy of this count before they act and wait for it to grow, which tells a new
    // load from one already finished.
    window_->ForTests().WebBrowser1.signal_document_complete().connect([this] { ++completed_; });
    window_->present();
    // EXPECT, since googletest's ASSERT macros cannot be used in a constructor. The pane's width
    // is above zero only after layout, so the key sender below meets a window with its final parts
    // in place.
    EXPECT_TRUE(
        WaitUntil([&] { return completed_ > 0 && window_->ForTests().memSource.get_width() > 0; }));
    input_ = std::make_unique<test::UserInput>(*window_);
  }

  // Runs before the members are destroyed, so message boxes a test left open go while their window
  // still exists, and the events this causes are handled here.
  ~KeyboardTest() override {
    for (Gtk::MessageDialog* box : test::VisibleMessageBoxes()) box->destroy();
    test::DrainEvents();
  }

  bool FocusIn(Gtk::Widget& control) { return test::FocusIsIn(*window_, control); }

  // Declared first and so destroyed last: the window, which may still be loading from it, goes
  // before the server does.
  test::LoopbackServer server_;
  std::unique_ptr<TVelliperMain> window_;
  std::unique_ptr<test::UserInput> input_;
  int completed_ = 0;
};

TEST_F(KeyboardTest, TabGoesRoundTheWindowAndOutOfThePage) {
  // No key has been sent yet, so this is the focus the window chose for itself.
  EXPECT_TRUE(FocusIn(window_->ForTests().WebBrowser1.widget()));
  // Through the page's two links, then on to the view tabs.
  auto tab_through_the_page = [&] {
    // Two links and the step out of the page fit within four presses; the limit ends the loop if
    // Tab gets stuck in the page.
    for (int presses = 0; presses < 4 && !FocusIn(window_->ForTests().Tab(evSource)); ++presses) {
      input_->Tap(XK_Tab);
      // The result is ignored on purpose. While Tab moves between links the focus stays in the
      // page, and the full second passes before the next press; once it has left, the wait ends at
      // once.
      WaitUntil([&] { return !FocusIn(window_->ForTests().WebBrowser1.widget()); }, 1s);
    }
  };
  tab_through_the_page();
  ASSERT_TRUE(FocusIn(window_->ForTests().Tab(evSource)));

  // The stops that follow the tabs, in order; the page comes last and closes the round.
  Gtk::Widget* order[] = {&window_->ForTests().memSource, &window_->ForTests().txtAddress,
                          &window_->ForTests().WebBrowser1.widget()};
  for (Gtk::Widget* next : order) {
    input_->Tap(XK_Tab);
    EXPECT_TRUE(WaitUntil([&] { return FocusIn(*next); }, 5s)) << next->get_name();
    if (next == &window_->ForTests().WebBrowser1.widget()) {
      // Shift+Tab from the page's first element leaves it backwards.
      input_->Tap(XK_Tab, {XK_Shift_L});
      EXPECT_TRUE(WaitUntil([&] { return FocusIn(window_->ForTests().txtAddress); }, 5s));
      input_->Tap(XK_Tab);
      // ASSERT, because the presses that follow start from inside the page.
      ASSERT_TRUE(WaitUntil([&] { return FocusIn(*next); }, 5s));
      // And on through the page to the tabs again.
      tab_through_the_page();
    }
  }
  // Backwards from the tabs to the page.
  ASSERT_TRUE(FocusIn(window_->ForTests().Tab(evSource)));
  // The last step of the loop ended on the tabs, so one Shift+Tab has to cross back into the page.
  input_->Tap(XK_Tab, {XK_Shift_L});
  EXPECT_TRUE(WaitUntil([&] { return FocusIn(window_->ForTests().WebBrowser1.widget()); }, 5s))
      << (window_->get_focus() ? G_OBJECT_TYPE_NAME(window_->get_focus()->gobj()) : "none");
}

TEST_F(KeyboardTest, TheArrowsPickTheViewTabs) {
  window_->ForTests().Tab(evSource).grab_focus();
  // One press both moves the focus and selects the view; there is no separate key to confirm.
  input_->Tap(XK_Right);
  EXPECT_TRUE(WaitUntil([&] { return window_->ForTests().TabIndex() == evHTML; }, 5s));
  EXPECT_TRUE(FocusIn(window_->ForTests().Tab(evHTML)));
  input_->Tap(XK_Left);
  EXPECT_TRUE(WaitUntil([&] { return window_->ForTests().TabIndex() == evSource; }, 5s));
  // Only the selected tab is a stop of Tab.
  EXPECT_TRUE(window_->ForTests().Tab(evSource).get_focusable());
  // The tabs share a single Tab stop that moves with the selection, which is why the arrows are
  // needed to reach the others.
  EXPECT_FALSE(window_->ForTests().Tab(evHTML).get_focusable());
}

TEST_F(KeyboardTest, ButtonsLeaveTheFocusWhereItWas) {
  window_->ForTests().txtAddress.grab_focus();
  input_->Click(window_->ForTests().cmdWordWrap);
  // The changed wrapping proves that the click has been handled; without this wait the focus check
  // could pass before the button did anything.
  ASSERT_TRUE(WaitUntil([&] { return !window_->ForTests().memSource.WordWrap(); }, 5s));
  EXPECT_TRUE(FocusIn(window_->ForTests().txtAddress));
  input_->Click(window_->ForTests().ToolButtonStop);
  // Serves the same purpose as the wait for the wrapping: the status text shows that Stop has run
  // before the focus is looked at.
  EXPECT_TRUE(WaitUntil(
      [&] { return window_->ForTests().StatusText().get_text() == "Transfer Stopped"; }, 5s));
  EXPECT_TRUE(FocusIn(window_->ForTests().txtAddress));
}

TEST_F(KeyboardTest, TheFocusComesBackWithTheWindow) {
  window_->ForTests().memSource.grab_focus();
  Gtk::Window other;
  other.present();
  ASSERT_TRUE(WaitUntil([&] { return other.get_mapped(); }));
  // Not used to send keys: making it gives the other window the X focus, and the wait below needs
  // the main window to lose it.
  test::UserInput away(other);
  ASSERT_TRUE(WaitUntil([&] { return !window_->is_active(); }, 5s));
  test::UserInput back(*window_);
  ASSERT_TRUE(WaitUntil([&] { return window_->is_active(); }, 5s));
  // No grab_focus() since the switch of windows: the pane must have got the focus back from the
  // window itself.
  EXPECT_TRUE(FocusIn(window_->ForTests().memSource));
}

TEST_F(KeyboardTest, ShortcutsRunTheButtonsHandlers) {
  window_->ForTests().memSource.grab_focus();
  // Ctrl+P opens the print dialog.
  input_->Tap(XK_p, {XK_Control_L});
  Gtk::Window* print = nullptr;
  EXPECT_TRUE(WaitUntil(
      [&] {
        // The dialog is not reachable through the window's members, so it is picked out of the
        // application's toplevels by its type.
        for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
          if (w->get_visible() && GTK_IS_PRINT_UNIX_DIALOG(w->gobj())) print = w;
        }
        return print != nullptr;
      },
      10s));
  ASSERT_NE(print, nullptr);
  print->close();
  input_ = std::make_unique<test::UserInput>(*window_);  // the X input focus back
  ASSERT_TRUE(WaitUntil([&] { return window_->is_active(); }, 5s));
  // The cases run in order in one window and build on each other. "/links" was requested once by
  // the fixture, so F5 makes 2 requests and Ctrl+R 3; Alt+Z turns wrapping off and then on again.
  // Ctrl+S comes last because it leaves a dialog open.
  struct Case {
    unsigned int key;
    std::initializer_list<unsigned int> held;
    // Polled until it holds or five seconds pass, so it must only look at state and not change it.
    std::function<bool()> done;
  } cases[] = {
      {XK_2, {XK_Control_L}, [&] { return window_->ForTests().TabIndex() == evHTML; }},
      {XK_4, {XK_Control_L}, [&] { return window_->ForTests().TabIndex() == evText; }},
      {XK_1, {XK_Control_L}, [&] { return window_->ForTests().TabIndex() == evSource; }},
      {XK_l,
       {XK_Control_L},
       [&] {
         int start = 0, end = 0;
         // Focus alone is not enough: the selection has to run from 0 to the end of the address,
         // so that typing replaces it.
         return FocusIn(window_->ForTests().txtAddress) &&
                window_->ForTests().txtAddress.get_selection_bounds(start, end) && start == 0 &&
                end == static_cast<int>(window_->ForTests().txtAddress.get_text().size());
       }},
      {XK_F6, {}, [&] { return FocusIn(window_->ForTests().txtAddress); }},
      {XK_F5, {}, [&] { return server_.RequestsOf("/links") == 2; }},
      {XK_r, {XK_Control_L}, [&] { return server_.RequestsOf("/links") == 3; }},
      {XK_z, {XK_Alt_L}, [&] { return !window_->ForTests().memSource.WordWrap(); }},
      {XK_z, {XK_Alt_L}, [&] { return window_->ForTests().memSource.WordWrap(); }},
      {XK_o,
       {XK_Control_L, XK_Shift_L},
       [&] {
         // The file is the one named for the source view, which Ctrl+1 selected a few cases
         // earlier.
         return std::filesystem::exists(window_->ForTests().TempFolder() + "/" +
                                        ViewFileFor(evSource).name);
       }},
      {XK_s,
       {XK_Control_L},
       [&] { return window_->ForTests().SaveDialog1.dialog().get_visible(); }},
  };
  for (const Case& c : cases) {
    // Focus that a shortcut has put in the address box is left there, so the following keys are
    // tried from the box; from anywhere else it goes back to the pane.
    if (!FocusIn(window_->ForTests().txtAddress)) window_->ForTests().memSource.grab_focus();
    input_->Tap(c.key, c.held);
    EXPECT_TRUE(WaitUntil(c.done, 5s)) << "key " << c.key;
  }
  // Cancelled, so nothing is saved; the wait after it keeps the dialog from outliving the test.
  window_->ForTests().SaveDialog1.dialog().response(Gtk::ResponseType::CANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !window_->ForTests().SaveDialog1.dialog().get_visible(); }));
  for (Gtk::MessageDialog* box : test::VisibleMessageBoxes()) box->destroy();
}

// The keys the shortcuts window shows, from its shortcuts' own properties.
std::vector<std::string> ListedKeys(Gtk::Widget& root) {
  std::vector<std::string> listed;
  // A std::function, because the lambda has to call itself by name for the children.
  std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& widget) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget.gobj(), GTK_TYPE_SHORTCUTS_SHORTCUT)) {
      gchar* title = nullptr;
      gchar* keys = nullptr;
      // g_object_get hands over copies that the caller must free. Either may be null, which g_free
      // accepts but std::string does not, hence the empty strings in the next line.
      g_object_get(widget.gobj(), "title", &title, "accelerator", &keys, nullptr);
      // Two accelerators of one command are parted by a space in the property, so Refresh gives
      // "Refresh: F5 <Control>r".
      listed.push_back(std::string(title ? title : "") + ": " + (keys ? keys : ""));
      g_free(title);
      g_free(keys);
    }
    for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling()) {
      walk(*child);
    }
  };
  walk(root);
  return listed;
}

TEST_F(KeyboardTest, CtrlQuestionListsEveryCommandsKeys) {
  window_->ForTests().memSource.grab_focus();
  input_->Tap(XK_question, {XK_Control_L, XK_Shift_L});
  Gtk::Window* shortcuts = nullptr;
  // ASSERT, because the window found is dereferenced right after.
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          if (GTK_IS_SHORTCUTS_WINDOW(window->gobj()) && window->get_visible()) shortcuts = window;
        }
        return shortcuts != nullptr;
      },
      5s));
  const std::vector<std::string> listed = ListedKeys(*shortcuts);
  for (const char* expected :
       {"Refresh: F5 <Control>r", "Help: F1", "Save: <Control>s", "Extracted Text: <Control>4",
        "Stop, while a page loads: Escape", "Select all: <Control>a"}) {
    // Whole entries are compared, so a changed title, a missing key or another order of keys fails
    // here.
    EXPECT_NE(std::find(listed.begin(), listed.end(), expected), listed.end()) << expected;
  }
  shortcuts->close();
}

TEST_F(KeyboardTest, BackAndStopFromTheKeyboard) {
  // With the fixture's page the history becomes links, second, third, which gives Alt+Left a page
  // to go back to and Alt+Right one to return to.
  for (const char* page : {"/second", "/third"}) {
    int completed = completed_;
    window_->ForTests().txtAddress.set_text(server_.Url(page));
    window_->ForTests().GoToAddress();
    ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
    ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().WebBrowser1.ReadyState() == 4; }));
  }
  // Out of the page, so that the history keys are pressed with the focus in the pane.
  window_->ForTests().memSource.grab_focus();
  int completed = completed_;
  input_->Tap(XK_Left, {XK_Alt_L});
  EXPECT_TRUE(WaitUntil(
      [&] { return window_->ForTests().WebBrowser1.DocumentUrl() == server_.Url("/second"); }));
  // The address can change before the document is complete; the next key waits for the end of this
  // load, so that completed_ is not counted up by it later.
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  completed = completed_;
  input_->Tap(XK_Right, {XK_Alt_L});
  EXPECT_TRUE(WaitUntil(
      [&] { return window_->ForTests().WebBrowser1.DocumentUrl() == server_.Url("/third"); }));
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  // With no later page, Alt+Right is refused without a word.
  input_->Tap(XK_Right, {XK_Alt_L});
  // A refused key gives no signal to wait for, so the main loop runs for a while before the
  // address and the reports are checked.
  test::RunFor(300ms);
  EXPECT_EQ(window_->ForTests().WebBrowser1.DocumentUrl(), server_.Url("/third"));
  for (const std::string& report : test::TakeErrorReports()) ADD_FAILURE() << report;

  // Escape stops a load under way, and leaves the pane its keys otherwise.
  window_->ForTests().WebBrowser1.Navigate(server_.Url("/hang"));
  // Escape is to stop a load under way, so one must have begun; "/hang" never finishes, and the
  // load cannot end by itself first.
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().WebBrowser1.IsLoading(); }));
  input_->Tap(XK_Escape);
  EXPECT_TRUE(WaitUntil(
      [&] { return window_->ForTests().StatusText().get_text() == "Transfer Stopped"; }, 5s));
}

// Ctrl+Shift+I opens the page's developer tools in a window of ours, from
// the page or the pane, never the toolkit's own debugging window; closing that
// window closes the tools.
TEST_F(KeyboardTest, CtrlShiftIOpensThePagesDeveloperTools) {
  // Gives the visible tools window, or null, and whether a toolkit debugging window exists. The
  // latter counts even when hidden, so merely creating one fails the checks.
  auto windows = [] {
    DeveloperToolsWindow* ours = nullptr;
    bool toolkit = false;
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
      if (auto* tools = dynamic_cast<DeveloperToolsWindow*>(w); tools && w->get_visible()) {
        ours = tools;
      }
      // The toolkit's debugging window, by the name of its class.
      if (std::string(G_OBJECT_TYPE_NAME(w->gobj())).find("Inspector") != std::string::npos &&
          dynamic_cast<DeveloperToolsWindow*>(w) == nullptr) {
        toolkit = true;
      }
    }
    return std::make_pair(ours, toolkit);
  };
  // The cast gives both pointers one type, which the braced list needs for its element type to be
  // deduced.
  for (Gtk::Widget* focus : {&window_->ForTests().WebBrowser1.widget(),
                             static_cast<Gtk::Widget*>(&window_->ForTests().memSource)}) {
    // The X focus back on the main window, as a window manager gives it.
    test::UserInput input(*window_);
    focus->grab_focus();
    input.Tap(XK_I, {XK_Control_L, XK_Shift_L});
    ASSERT_TRUE(WaitUntil([&] { return windows().first != nullptr; }, 20s));
    DeveloperToolsWindow* tools = windows().first;
    EXPECT_EQ(test::VisibleWindowCount(), 2) << "the main window and the tools' window only";
    EXPECT_EQ(std::string(tools->get_title()),
              DeveloperToolsWindow::kTitlePrefix + server_.Url("/links"));
    EXPECT_FALSE(windows().second);
    tools->close();
    // The next round looks for a tools window again and would find this one if it were still open.
    ASSERT_TRUE(WaitUntil([&] { return windows().first == nullptr; }, 10s));
  }
  // The toolkit's other debugging key opens nothing either, not even the
  // toolkit's question whether to open its debugging window.
  const int before = test::VisibleWindowCount();
  test::UserInput(*window_).Tap(XK_D, {XK_Control_L, XK_Shift_L});
  test::RunFor(500ms);
  EXPECT_EQ(test::VisibleWindowCount(), before);
  EXPECT_FALSE(windows().second);

  // Ctrl+Shift+I and F12 open the tools from the main window and close them
  // from there or from the tools' window, as Ctrl+W does there; in the
  // tools' window the toolkit's keys open nothing either.
  using Keys = std::initializer_list<unsigned int>;
  // An initializer_list does not own its elements; they live as long as this variable, which
  // outlasts the cases that copy it.
  const Keys ctrl_shift = {XK_Control_L, XK_Shift_L};
  struct Case {
    const char* what;
    unsigned int opening;
    Keys opening_held;
    unsigned int closing;
    Keys closing_held;
    bool closed_in_tools;  // else in the main window
  } cases[] = {
      {"Ctrl+Shift+I, then again in the tools", XK_I, ctrl_shift, XK_I, ctrl_shift, true},
      {"F12, then again in the tools", XK_F12, {}, XK_F12, {}, true},
      {"F12, then Ctrl+W in the tools", XK_F12, {}, XK_w, {XK_Control_L}, true},
      {"F12, then again in the main window", XK_F12, {}, XK_F12, {}, false},
  };
  for (const Case& c : cases) {
    test::UserInput(*window_).Tap(c.opening, c.opening_held);
    ASSERT_TRUE(WaitUntil([&] { return windows().first != nullptr; }, 20s)) << c.what;
    DeveloperToolsWindow* tools = windows().first;
    // The toolkit's key is tried first, while the tools window is still there to receive it, and
    // must leave the number of windows as it was; only then comes the closing key.
    if (c.closed_in_tools) {
      test::UserInput in_tools(*tools);
      const int shown = test::VisibleWindowCount();
      in_tools.Tap(XK_D, ctrl_shift);
      test::RunFor(300ms);
      EXPECT_EQ(test::VisibleWindowCount(), shown) << c.what;
      EXPECT_FALSE(windows().second) << c.what;
      in_tools.Tap(c.closing, c.closing_held);
    } else {
      // A new UserInput, because the tools window took the X focus when it opened and the key has
      // to reach the main window.
      test::UserInput(*window_).Tap(c.closing, c.closing_held);
    }
    // Also readies the next case, whose first key opens the tools only if none are open.
    EXPECT_TRUE(WaitUntil([&] { return windows().first == nullptr; }, 10s)) << c.what;
    EXPECT_FALSE(windows().second) << c.what;
  }
}

// Shift+F10 and the Menu key in the page open the page's menu, the one a
// right click opens, at the focused link; Escape gives the page its focus
// back, and the menu's keys run its commands.
TEST_F(KeyboardTest, TheMenuKeyOpensThePagesMenu) {
  Gtk::Widget& page = window_->ForTests().WebBrowser1.widget();
  Gtk::PopoverMenu& menu = window_->ForTests().PageMenuOfPage();
  struct Case {
    const char* name;
    unsigned int key;
    std::initializer_list<unsigned int> held;
  } cases[] = {{"Shift+F10", XK_F10, {XK_Shift_L}}, {"Menu", XK_Menu, {}}};
  for (const Case& c : cases) {
    window_->ForTests().WebBrowser1.FocusPage(false);
    ASSERT_TRUE(WaitUntil([&] { return FocusIn(page); }));
    // The window sees only that the page has the focus, not which link inside it does, so these
    // pauses give the page time to follow.
    test::RunFor(200ms);
    input_->Tap(XK_Tab);  // on the first link
    test::RunFor(200ms);
    input_->Tap(c.key, c.held);
    // Visible is not enough: the Escape below goes to whatever has the focus, which must be the
    // menu by then.
    ASSERT_TRUE(WaitUntil([&] { return menu.is_visible() && FocusIn(menu); })) << c.name;
    Gtk::Widget* reload = test::FindByName(menu, "Reload");
    ASSERT_NE(reload, nullptr) << c.name;
    // Finding the item shows only that it exists in the menu; drawable means it is visible and
    // mapped.
    EXPECT_TRUE(reload->is_drawable()) << c.name;
    Gdk::Rectangle at;
    ASSERT_TRUE(menu.get_pointing_to(at));
    EXPECT_GT(at.get_width(), 1) << c.name << ": at the link, not at a point";
    EXPECT_GT(at.get_x(), 0) << c.name;
    input_->Tap(XK_Escape);
    // The focus must be back in the page for the next key, and for the mnemonic check after the
    // loop, to open the menu there.
    EXPECT_TRUE(WaitUntil([&] { return !menu.is_visible() && FocusIn(page); })) << c.name;
  }
  // Its mnemonics, as in any menu.
  const int completed = completed_;
  input_->Tap(XK_F10, {XK_Shift_L});
  ASSERT_TRUE(WaitUntil([&] { return menu.is_visible() && FocusIn(menu); }));
  // Sent without Alt, as the open menu has the focus; a further completed document shows that the
  // command ran and did not just close the menu.
  input_->Tap(XK_r);
  EXPECT_TRUE(WaitUntil([&] { return completed_ > completed; }));
}

}  // namespace
}  // namespace velliper
