// The find bar over the pane: from match to match, and in a large text.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <gtkmm/entry.h>

#include <filesystem>
#include <iostream>

#include "support/texts.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "support/window.h"

#include "integration/fixtures.h"

namespace velliper {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

class FindTest : public HangingWindowTest {};

TEST_F(FindTest, FindGoesFromMatchToMatch) {
  //                          0     6    11     18    24    30
  window_->ForTests().memSource.SetText("alpha Beta alpha\r\nALPHA gamma alpha");
  window_->ForTests().memSource.grab_focus();
  test::DrainEvents();
  test::UserInput input(*window_);
  input.Tap(XK_f, {XK_Control_L});
  auto focus_in = [&](Gtk::Widget& control) { return test::FocusIsIn(*window_, control); };
  ASSERT_TRUE(WaitUntil([&] { return focus_in(window_->ForTests().FindBarOfPane().Entry()); }, 5s));
  // Typed straight away, as a user does.
  for (unsigned int key : {XK_a, XK_l, XK_p, XK_h, XK_a}) input.Tap(key);
  FindBar& bar = window_->ForTests().FindBarOfPane();
  auto at = [&](std::size_t begin, const std::string& status) {
    return WaitUntil(
        [&] {
          return window_->ForTests().memSource.Selection().begin == begin && bar.Status() == status;
        },
        5s);
  };
  EXPECT_TRUE(at(0, "1 of 4")) << bar.Status();  // case ignored: ALPHA counts
  struct Step {
    unsigned int key;
    std::initializer_list<unsigned int> held;
    std::size_t begin;
    const char* status;
  } steps[] = {
      {XK_Return, {}, 11, "2 of 4"},
      {XK_F3, {}, 18, "3 of 4"},
      {XK_F3, {}, 30, "4 of 4"},
      {XK_Return, {}, 0, "1 of 4"},  // round again
      {XK_Return, {XK_Shift_L}, 30, "4 of 4"},
      {XK_F3, {XK_Shift_L}, 18, "3 of 4"},
  };
  for (const Step& step : steps) {
    input.Tap(step.key, step.held);
    EXPECT_TRUE(at(step.begin, step.status)) << step.status << ": " << bar.Status();
  }
  EXPECT_EQ(window_->ForTests().memSource.SelectedText(), "ALPHA");

  bar.Entry().set_text("Beta");
  EXPECT_TRUE(at(6, "1 of 1")) << bar.Status();
  bar.Entry().set_text("zeta");
  EXPECT_TRUE(WaitUntil([&] { return bar.Status() == "0 of 0"; }, 5s));

  // A new text is searched again; Escape closes the bar and the pane has the focus.
  bar.Entry().set_text("alpha");
  ASSERT_TRUE(WaitUntil([&] { return bar.Status() == "2 of 4"; }, 5s));  // from "Beta" on
  window_->ForTests().memSource.SetText("alpha alpha");
  EXPECT_TRUE(WaitUntil([&] { return bar.Status() == "0 of 2"; }, 5s)) << bar.Status();
  bar.Entry().grab_focus();
  input.Tap(XK_Escape);
  EXPECT_TRUE(WaitUntil([&] { return !bar.IsOpen(); }, 5s));
  EXPECT_TRUE(WaitUntil([&] { return focus_in(window_->ForTests().memSource); }, 5s));
}

TEST_F(FindTest, CaseIsFoldedFully) {
  window_->ForTests().memSource.SetText("Stra\u00DFe STRASSE strasse");
  FindBar& bar = window_->ForTests().FindBarOfPane();
  bar.Open();
  test::DrainEvents();
  test::UserInput input(*window_);
  auto shows = [&](const std::string& status, const std::string& selected) {
    return WaitUntil(
        [&] {
          return bar.Status() == status && window_->ForTests().memSource.SelectedText() == selected;
        },
        5s);
  };
  bar.Entry().set_text("stra\u00DFe");
  EXPECT_TRUE(shows("1 of 3", "Stra\u00DFe")) << bar.Status();
  input.Tap(XK_Return);
  EXPECT_TRUE(shows("2 of 3", "STRASSE")) << bar.Status();
  bar.Entry().set_text("SS");
  EXPECT_TRUE(shows("2 of 3", "SS")) << bar.Status();
  input.Tap(XK_Return, {XK_Shift_L});
  EXPECT_TRUE(shows("1 of 3", "\u00DF")) << bar.Status();
}

TEST_F(FindTest, OptionsChangeWhatIsFound) {
  //                          0    5  8   12       21
  window_->ForTests().memSource.SetText("Cat cat concat cat2\r\ncat 42 cats");
  FindBar& bar = window_->ForTests().FindBarOfPane();
  bar.Open();
  test::DrainEvents();
  test::UserInput input(*window_);
  for (unsigned int key : {XK_c, XK_a, XK_t}) input.Tap(key);
  auto status_is = [&](const std::string& status) {
    return WaitUntil([&] { return bar.Status() == status; }, 5s);
  };
  ASSERT_TRUE(status_is("1 of 6")) << bar.Status();
  // Each option's key, with the focus in the entry, as its tooltip says.
  struct Step {
    unsigned int key;  // with Alt, or 0: the entry's text is `text`
    const char* text;
    const char* status;
    const char* selected;
  } steps[] = {
      // Each new query starts from the match shown before.
      {XK_c, nullptr, "1 of 5", "cat"},  // Match Case: not "Cat"
      {XK_w, nullptr, "1 of 2", "cat"},  // Whole Word: not concat, cat2 or cats
      {XK_c, nullptr, "2 of 3", "cat"},  // "Cat" again
      {XK_r, nullptr, "2 of 3", "cat"},  // the same as a pattern
      {0, "\\d+", "1 of 1", "42"},       // the 2 of cat2 is no word
      {XK_w, nullptr, "2 of 2", "42"},   // now it is found too
      {0, "ca(t", "Missing closing parenthesis at character 5", "42"},
      {0, "^cat\\b", "1 of 2", "Cat"},  // at a line's start, also after CR LF
  };
  for (const Step& step : steps) {
    if (step.key) {
      input.Tap(step.key, {XK_Alt_L});
    } else {
      bar.Entry().set_text(step.text);
    }
    EXPECT_TRUE(status_is(step.status)) << step.status << ": " << bar.Status();
    EXPECT_EQ(window_->ForTests().memSource.SelectedText(), step.selected) << step.status;
  }
  EXPECT_TRUE(bar.Entry().has_css_class("error") == false);
  EXPECT_TRUE(bar.MatchCase().get_active() == false && bar.WholeWord().get_active() == false &&
              bar.Pattern().get_active());
}

TEST_F(FindTest, APatternThatIsSlowOnALargeTextLeavesTheWindowAnswering) {
  window_->ForTests().memSource.SetText(std::string(std::size_t{20} << 20, 'a') + "\r\nb");
  FindBar& bar = window_->ForTests().FindBarOfPane();
  bar.Open();
  bar.Pattern().set_active(true);
  test::MainLoopWatch watch;
  // Every start is tried along the rest of its line and fails.
  bar.Entry().set_text("a*a*b");
  EXPECT_TRUE(WaitUntil(
      [&] { return bar.Status() == "The pattern is too complex to search this text"; }, 10s))
      << bar.Status();
  EXPECT_TRUE(bar.Entry().has_css_class("error"));
  EXPECT_LT(watch.Longest(), 1s);  // answering, not stuck in one search
  // A new query cancels the count at once.
  bar.Entry().set_text("b");
  EXPECT_TRUE(WaitUntil([&] { return bar.Status() == "1 of 1"; }, 10s)) << bar.Status();
  EXPECT_EQ(window_->ForTests().memSource.SelectionLength(), 1u);
}

TEST_F(FindTest, FindInALargeTextKeepsTheWindowAnswering) {
  std::string text = test::MixedText(std::size_t{50} << 20) + "needle";
  window_->ForTests().FindBarOfPane().Open();
  window_->ForTests().FindBarOfPane().Entry().set_text("needle");
  test::RunFor(300ms);  // the entry reports the text once typing pauses
  test::MainLoopWatch watch;
  window_->ForTests().memSource.SetText(text);
  window_->ForTests().FindBarOfPane().Next();  // the first match shows before all are counted
  EXPECT_EQ(window_->ForTests().memSource.SelectedText(), "needle");
  EXPECT_TRUE(
      WaitUntil([&] { return window_->ForTests().FindBarOfPane().Status() == "1 of 1"; }, 10s))
      << window_->ForTests().FindBarOfPane().Status();
  std::cout << "find in 50 MB: main loop still for at most " << watch.Longest().count()
            << " ms (the text's own layout included)\n";
}

}  // namespace
}  // namespace velliper
