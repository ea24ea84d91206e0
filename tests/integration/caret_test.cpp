// The pane from the keyboard and the mouse: the caret, selections by keys,
// clicks and drags.
#include <X11/keysym.h>
#include <gdkmm/clipboard.h>
#include <gtest/gtest.h>
#include <gtkmm/popovermenu.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "support/find.h"
#include "support/selection_reader.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/main_private.h"

#include "integration/fixtures.h"

namespace velliper {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

class CaretTest : public HangingWindowTest {};

TEST_F(CaretTest, ThePaneSelectsWithTheMouseAndCopiesWithTheKeys) {
  // An earlier test's primary selection may still be ours.
  window_->get_primary_clipboard()->unset_content();
  window_->ForTests().memSource.SetText("hello world\r\nsecond line");
  test::DrainEvents();
  test::UserInput input(*window_);
  // From the start of the first row to about the middle of the second.
  input.Drag(window_->ForTests().memSource, 3, 5, 60, 25);
  // The X server delivers the drag on its own time: wait for its end.
  EXPECT_TRUE(WaitUntil([&] {
    return window_->ForTests().memSource.SelectedText().rfind("hello world\r\nsec", 0) == 0;
  })) << window_->ForTests().memSource.SelectedText();
  EXPECT_LT(window_->ForTests().memSource.SelectionLength(), 24u);
  // What the mouse selects is the primary selection of other programs.
  // Set when the button is released: the drag is over then.
  ASSERT_TRUE(WaitUntil([&] { return window_->get_primary_clipboard()->is_local(); }));
  std::string selected = window_->ForTests().memSource.SelectedText();
  test::SelectionReader primary("primary");
  ASSERT_TRUE(WaitUntil([&] { return primary.finished(); }));
  EXPECT_EQ(primary.bytes(), selected);

  input.Press(XK_Control_L);
  input.Press(XK_a);
  input.Release(XK_a);
  input.Press(XK_c);
  input.Release(XK_c);
  input.Release(XK_Control_L);
  EXPECT_TRUE(WaitUntil([&] { return Clipboard() == "hello world\r\nsecond line"; }))
      << Clipboard();
}

// Shift+F10 opens the pane's own menu, the one a right click opens, at the
// caret and inside the pane; no other menu shows. (The Menu key takes the
// same path; the test's X server has no such key in its keyboard map.)
TEST_F(CaretTest, TheMenuKeysOpenThePanesOwnMenu) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  window_->ForTests().memSource.SetText(text);
  window_->ForTests().memSource.grab_focus();
  test::DrainEvents();
  auto visible_popovers = [&] {
    std::vector<Gtk::Popover*> shown;
    std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& widget) {
      for (Gtk::Widget* child = widget.get_first_child(); child;
           child = child->get_next_sibling()) {
        if (auto* popover = dynamic_cast<Gtk::Popover*>(child); popover && popover->get_visible()) {
          shown.push_back(popover);
        }
        walk(*child);
      }
    };
    walk(*window_);
    return shown;
  };
  test::UserInput input(*window_);
  struct Case {
    const char* name;
    unsigned key;
    std::vector<unsigned> held;
  } cases[] = {{"Shift+F10", XK_F10, {XK_Shift_L}}};
  for (const Case& c : cases) {
    window_->ForTests().memSource.Select(text.size() - 8, 0);  // the caret far down, scrolled to
    if (c.held.empty()) {
      input.Tap(c.key);
    } else {
      input.Tap(c.key, {c.held.front()});
    }
    ASSERT_TRUE(WaitUntil([&] { return !visible_popovers().empty(); })) << c.name;
    std::vector<Gtk::Popover*> shown = visible_popovers();
    ASSERT_EQ(shown.size(), 1u) << c.name;
    auto* menu = dynamic_cast<Gtk::PopoverMenu*>(shown.front());
    ASSERT_NE(menu, nullptr) << c.name;
    ASSERT_TRUE(menu->get_menu_model());
    // Copy, Select All, the section of Line Numbers, that of the commands
    // of the buttons, and that of the views' switches.
    EXPECT_EQ(menu->get_menu_model()->get_n_items(), 5) << c.name;
    Gdk::Rectangle at;
    ASSERT_TRUE(menu->get_pointing_to(at));
    EXPECT_GE(at.get_y(), 0) << c.name;
    EXPECT_LT(at.get_y(), window_->ForTests().memSource.get_height()) << c.name;
    EXPECT_GT(at.get_y(), 0) << c.name << ": at the caret, not at the top";
    menu->popdown();
    test::DrainEvents();
  }
}

// The commands of the five buttons are in the pane's menu: Word Wrap, taken
// there by its key, switches the wrap, its button says so to assistive
// technology, and the focus is back in the pane.
TEST_F(CaretTest, TheButtonsCommandsAreInThePanesMenu) {
  window_->ForTests().memSource.SetText("some text\r\n");
  window_->ForTests().memSource.grab_focus();
  test::DrainEvents();
  // Whether the button says it is pressed: the toolkit's test context
  // answers nothing where the state is as asked.
  auto says_pressed = [&](bool pressed) {
    char* wrong = gtk_test_accessible_check_state(
        GTK_ACCESSIBLE(window_->ForTests().cmdWordWrap.gobj()), GTK_ACCESSIBLE_STATE_PRESSED,
        pressed ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE);
    g_free(wrong);
    return wrong == nullptr;
  };
  EXPECT_TRUE(says_pressed(true));
  test::UserInput input(*window_);
  for (bool wrapped : {false, true}) {
    input.Tap(XK_F10, {XK_Shift_L});
    ASSERT_TRUE(WaitUntil([&] {
      Gtk::Widget* item = test::FindByName(window_->ForTests().memSource, "Word Wrap");
      return item != nullptr && item->is_drawable();
    })) << wrapped;
    input.Tap(XK_w);
    ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().memSource.WordWrap() == wrapped; }))
        << wrapped;
    EXPECT_TRUE(says_pressed(wrapped));
    EXPECT_TRUE(WaitUntil([&] { return test::FocusIsIn(*window_, window_->ForTests().memSource); }))
        << wrapped;
  }
}

TEST_F(CaretTest, TheCaretMovesAndSelectsFromTheKeyboard) {
  window_->ForTests().memSource.SetWordWrap(false);
  //                            0    5    10  12   17    23  25
  window_->ForTests().memSource.SetText("alpha beta\r\ngamma delta\r\nend");
  window_->ForTests().memSource.grab_focus();
  test::DrainEvents();
  test::UserInput input(*window_);
  struct Step {
    unsigned int key;
    std::initializer_list<unsigned int> held;
    std::size_t anchor;  // the end of the selection that stays
    std::size_t caret;
  } steps[] = {
      {XK_Right, {}, 1, 1},
      {XK_Right, {XK_Control_L}, 5, 5},
      {XK_Right, {XK_Control_L}, 10, 10},
      {XK_Right, {}, 12, 12},  // over the CR LF in one step
      {XK_End, {XK_Shift_L}, 12, 23},
      {XK_Left, {}, 12, 12},  // a selection collapses to its start
      {XK_Down, {}, 25, 25},  // row 3 is shorter: its end
      {XK_Up, {XK_Shift_L}, 25, 12},
      {XK_Left, {XK_Shift_L, XK_Control_L}, 25, 6},
      {XK_End, {XK_Control_L}, 28, 28},
      {XK_Home, {}, 25, 25},
      {XK_Home, {XK_Control_L, XK_Shift_L}, 25, 0},
      {XK_Page_Down, {}, 28, 28},
      {XK_Page_Up, {}, 0, 0},
  };
  for (const Step& step : steps) {
    input.Tap(step.key, step.held);
    EXPECT_TRUE(WaitUntil(
        [&] {
          TextRange s = window_->ForTests().memSource.Selection();
          std::size_t caret = window_->ForTests().memSource.CaretOffset();
          std::size_t anchor = caret == s.begin ? s.end : s.begin;
          return caret == step.caret && anchor == step.anchor;
        },
        5s))
        << "key " << step.key << ": caret " << window_->ForTests().memSource.CaretOffset();
  }
}

TEST_F(CaretTest, TheCaretStaysInView) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\r\n";
  window_->ForTests().memSource.SetText(text);
  window_->ForTests().memSource.grab_focus();
  test::DrainEvents();
  test::UserInput input(*window_);
  input.Tap(XK_End, {XK_Control_L});
  ASSERT_TRUE(
      WaitUntil([&] { return window_->ForTests().memSource.CaretOffset() == text.size(); }, 5s));
  std::size_t rows = window_->ForTests().memSource.Rows().RowCount();
  EXPECT_GT(window_->ForTests().memSource.TopRow(), rows - 20);
  input.Tap(XK_Home, {XK_Control_L});
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().memSource.CaretOffset() == 0; }, 5s));
  EXPECT_EQ(window_->ForTests().memSource.TopRow(), 0u);
  input.Tap(XK_Page_Down);
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().memSource.CaretOffset() > 0; }, 5s));
  EXPECT_GT(window_->ForTests().memSource.TopRow(), 0u);
  EXPECT_LE(
      window_->ForTests().memSource.TopRow(),
      window_->ForTests().memSource.Rows().RowOf(window_->ForTests().memSource.CaretOffset()));
}

TEST_F(CaretTest, GoToLinePutsTheCaretOnTheLineAndShowsIt) {
  // Lines of 16 bytes: "00001 abcdefgh" and CR LF.
  std::string text;
  for (int i = 1; i <= 10000; ++i) {
    std::string number = std::to_string(i);
    text += std::string(5 - number.size(), '0') + number + " abcdefgh\r\n";
  }
  text += "last";
  Memo& memo = window_->ForTests().memSource;
  memo.SetText(text);
  memo.grab_focus();
  test::DrainEvents();
  test::UserInput input(*window_);
  GoToLineBar& bar = window_->ForTests().GoToLineBarOfPane();
  struct Case {
    const char* typed;
    std::size_t caret;  // none: the bar stays open with its message
  } cases[] = {
      {"4512", 4511 * 16},
      {"4512:3", 4511 * 16 + 2},
      {" 12 : 99 ", 11 * 16 + 14},  // past the line's end: its end
      {"999999", 10000 * 16},       // past the last line: the last
      {"1", 0},
      {"twelve", std::string::npos},
      {"0", std::string::npos},
      {"4:", std::string::npos},
  };
  for (const Case& c : cases) {
    input.Tap(XK_g, {XK_Control_L});
    ASSERT_TRUE(WaitUntil([&] { return test::FocusIsIn(*window_, bar.Entry()); }, 5s)) << c.typed;
    bar.Entry().set_text(c.typed);
    input.Tap(XK_Return);
    if (c.caret == std::string::npos) {
      EXPECT_TRUE(WaitUntil([&] { return !bar.Message().empty(); }, 5s)) << c.typed;
      EXPECT_TRUE(bar.IsOpen());
      EXPECT_TRUE(bar.Entry().has_css_class("error"));
      input.Tap(XK_Escape);
      EXPECT_TRUE(WaitUntil([&] { return !bar.IsOpen(); }, 5s));
      continue;
    }
    EXPECT_TRUE(WaitUntil([&] { return memo.CaretOffset() == c.caret && !bar.IsOpen(); }, 5s))
        << c.typed << ": " << memo.CaretOffset();
    EXPECT_TRUE(test::FocusIsIn(*window_, memo)) << c.typed;
    const std::size_t row = memo.Rows().RowOf(memo.CaretOffset());
    EXPECT_LE(memo.TopRow(), row) << c.typed;
    EXPECT_LE(row, memo.TopRow() + memo.RowsInView()) << c.typed;  // the top one may be cut
  }
  // The find bar and this one share their place.
  input.Tap(XK_g, {XK_Control_L});
  ASSERT_TRUE(WaitUntil([&] { return bar.IsOpen(); }, 5s));
  input.Tap(XK_f, {XK_Control_L});
  EXPECT_TRUE(
      WaitUntil([&] { return window_->ForTests().FindBarOfPane().IsOpen() && !bar.IsOpen(); }, 5s));
  input.Tap(XK_g, {XK_Control_L});
  EXPECT_TRUE(
      WaitUntil([&] { return bar.IsOpen() && !window_->ForTests().FindBarOfPane().IsOpen(); }, 5s));
}

TEST_F(CaretTest, ClicksSelectWordsAndLines) {
  window_->ForTests().memSource.SetText("hello world\r\nsecond line");
  window_->ForTests().memSource.SetLineNumbers(false);  // the text from the pane's left edge
  test::DrainEvents();
  test::UserInput input(*window_);
  // Inside "world" on the first row, then inside "second" on the second.
  struct Case {
    double x, y;
    int clicks;
    std::string selected;
  } cases[] = {
      {60, 8, 2, "world"},
      {20, 25, 2, "second"},
      {60, 8, 3, "hello world"},
  };
  for (const Case& c : cases) {
    window_->ForTests().memSource.Select(0, 0);
    input.ClickAt(window_->ForTests().memSource, c.x, c.y, c.clicks);
    EXPECT_TRUE(
        WaitUntil([&] { return window_->ForTests().memSource.SelectedText() == c.selected; }, 5s))
        << c.selected << ": " << window_->ForTests().memSource.SelectedText();
    // Apart, so that the next case's first click does not count with these.
    test::RunFor(600ms);
  }
}

}  // namespace
}  // namespace velliper
