// The pane as a screen reader meets it: through AT-SPI, from another process.
#include <X11/keysym.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/loopback_server.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/developer_tools_window.h"
#include "window/main_private.h"

namespace velliper {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

// What the reader script prints for this process, read while the main loop
// runs (the answers come from it); empty when it found nothing. With a name,
// the text of the object of that name; with "--names", every name.
std::string ReadPane(const char* name = "HTML Source") {
  std::string pid = std::to_string(getpid());
  const bool listing = std::string(name) == "--names";
  GSubprocess* reader = g_subprocess_new(
      G_SUBPROCESS_FLAGS_STDOUT_PIPE, nullptr, "/usr/bin/python3", VELLIPER_READ_PANE,
      listing ? name : pid.c_str(), listing ? pid.c_str() : name, nullptr);
  if (reader == nullptr) return "";
  std::optional<std::string> out;
  g_subprocess_communicate_utf8_async(
      reader, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        char* text = nullptr;
        g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &text, nullptr, nullptr);
        *static_cast<std::optional<std::string>*>(data) = text ? text : "";
        g_free(text);
      },
      &out);
  WaitUntil([&] { return out.has_value(); }, 60s);
  g_object_unref(reader);
  return out.value_or("");
}

// A thousand rows in the pane, which has the focus; what it holds.
std::string ShowRows(TVelliperMain& window) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "row " + std::to_string(i) + " of the text\r\n";
  window.ForTests().memSource.SetText(text);
  window.ForTests().memSource.grab_focus();
  test::RunFor(200ms);
  return text;
}

TEST(ScreenReader, ReadsTheRowsInViewAndFollowsTheScroll) {
  test::LoopbackServer server;
  std::unique_ptr<TVelliperMain> opened = test::OpenOnHangingPage(server);
  TVelliperMain& window = *opened;
  const std::string text = ShowRows(window);

  std::string read = ReadPane();
  ASSERT_FALSE(read.empty()) << "no accessible text named HTML Source";
  EXPECT_NE(read.find("row 0 of the text"), std::string::npos) << read;
  EXPECT_NE(read.find("row 5 of the text"), std::string::npos) << read;
  EXPECT_EQ(read.find("row 999 of"), std::string::npos) << read;
  EXPECT_NE(read.find("\"caret\": 0"), std::string::npos) << read;

  // After a move to the end, the rows there, with the caret at their end.
  test::UserInput input(window);
  input.Tap(XK_End, {XK_Control_L});
  ASSERT_TRUE(WaitUntil([&] { return window.ForTests().memSource.TopRow() > 900; }, 5s));
  test::RunFor(200ms);
  read = ReadPane();
  EXPECT_NE(read.find("row 999 of the text"), std::string::npos) << read;
  EXPECT_EQ(read.find("row 0 of"), std::string::npos) << read;
  EXPECT_EQ(read.find("\"caret\": 0,"), std::string::npos) << read;

  // A selection is read as the pane's, where the reader's rows hold it.
  EXPECT_NE(read.find("\"selection\": null"), std::string::npos) << read;
  const std::size_t row = text.find("row 990 of");
  window.ForTests().memSource.Select(row + 4, 3);
  test::RunFor(200ms);
  read = ReadPane();
  ASSERT_NE(read.find("row 990 of"), std::string::npos) << read;
  // Its rows are ASCII, of 21 characters each with their line break.
  const std::size_t top = read.find("\"text\": \"row ") + 13;
  const int first = std::stoi(read.substr(top));
  const int start = (990 - first) * 21 + 4;
  EXPECT_NE(read.find("\"selection\": [" + std::to_string(start) + ", " +
                      std::to_string(start + 3) + "]"),
            std::string::npos)
      << read;

  // A new view replaces what it reads.
  window.ForTests().memSource.SetText("another view\r\n");
  test::RunFor(200ms);
  read = ReadPane();
  EXPECT_NE(read.find("another view"), std::string::npos) << read;
}

// A line of what a program writes, read while the main loop runs.
std::optional<std::string> ReadLine(GDataInputStream* lines, std::chrono::milliseconds limit) {
  std::optional<std::string> line;
  g_data_input_stream_read_line_async(
      lines, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        char* text = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result,
                                                          nullptr, nullptr);
        *static_cast<std::optional<std::string>*>(data) = text ? text : "";
        g_free(text);
      },
      &line);
  WaitUntil([&] { return line.has_value(); }, limit);
  return line;
}

// What a screen reader is told of the pane's changes, as it scrolls and as
// a new view takes its place, and of the address box's as it is typed in
// and completed: places inside the text it reads, never before its start.
TEST(ScreenReader, TextChangesArePlacesInTheText) {
  test::LoopbackServer server;
  std::unique_ptr<TVelliperMain> opened = test::OpenOnHangingPage(server);
  TVelliperMain& window = *opened;
  ShowRows(window);

  const std::string pid = std::to_string(getpid());
  GSubprocess* listener =
      g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, nullptr, "/usr/bin/python3",
                       VELLIPER_TEXT_CHANGES, pid.c_str(), "3", nullptr);
  ASSERT_NE(listener, nullptr);
  GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(listener));
  ASSERT_EQ(ReadLine(lines, 30s), "listening");

  test::UserInput input(window);
  input.Tap(XK_End, {XK_Control_L});
  ASSERT_TRUE(WaitUntil([&] { return window.ForTests().memSource.TopRow() > 900; }, 5s));
  test::RunFor(300ms);
  window.ForTests().memSource.SetText("another view\r\n");
  test::RunFor(300ms);
  input.Tap(XK_Home, {XK_Control_L});
  // The address box, typed in and then completed by Go.
  window.ForTests().txtAddress.grab_focus();
  test::RunFor(300ms);
  for (unsigned int key : {XK_a, XK_b, XK_BackSpace}) input.Tap(key);
  test::RunFor(300ms);
  window.ForTests().GoToAddress();
  test::RunFor(300ms);

  const std::optional<std::string> events = ReadLine(lines, 30s);
  g_object_unref(lines);
  g_object_unref(listener);
  ASSERT_TRUE(events.has_value());
  const nlohmann::json changes = nlohmann::json::parse(*events, nullptr, false);
  ASSERT_TRUE(changes.is_array()) << *events;
  EXPECT_FALSE(changes.empty());
  for (const nlohmann::json& change : changes) {
    const int offset = change[1];
    const int length = change[2];
    EXPECT_GE(offset, 0) << change;
    EXPECT_GT(length, 0) << change << " of " << *events;
  }
}

// Every object has a name of the program's own, never a class name of the
// toolkit, and the pane is announced as the view it shows.
TEST(ScreenReader, EveryNameIsTheProgramsOwn) {
  test::LoopbackServer server;
  std::unique_ptr<TVelliperMain> opened = test::OpenOnHangingPage(server);
  TVelliperMain& window = *opened;
  window.ForTests().memSource.SetText("some text\r\n");
  window.ForTests().memSource.grab_focus();
  test::UserInput(window).Tap(XK_f, {XK_Control_L});  // the find bar and its close button
  test::RunFor(300ms);

  // The page's developer tools too, in their window.
  window.ForTests().WebBrowser1.ShowDeveloperTools();
  ASSERT_TRUE(WaitUntil(
      [] {
        for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
          if (dynamic_cast<DeveloperToolsWindow*>(w) != nullptr && w->get_visible()) return true;
        }
        return false;
      },
      20s));
  test::RunFor(1s);

  const std::string names = ReadPane("--names");
  ASSERT_FALSE(names.empty());
  EXPECT_NE(names.find("\"Close\""), std::string::npos) << names;
  EXPECT_NE(names.find("\"Developer Tools\""), std::string::npos) << names;
  for (const char* internal : {"\"Gtk", "\"gtkmm", "\"WebKit", "[\"scroll pane\", \"\"]"}) {
    EXPECT_EQ(names.find(internal), std::string::npos) << internal << " in " << names;
  }
  window.ForTests().WebBrowser1.CloseDeveloperTools();
  EXPECT_NE(ReadPane("HTML Source").find("some text"), std::string::npos);
  window.ForTests().Tab(evText).set_active(true);
  window.ForTests().memSource.SetText("the text view\r\n");
  test::RunFor(300ms);
  EXPECT_NE(ReadPane("Extracted Text").find("the text view"), std::string::npos);
}

}  // namespace
}  // namespace velliper
