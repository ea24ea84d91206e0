// The real main window with the real engine, under a display.
#include <X11/keysym.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/tooltip.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "support/find.h"
#include "support/loopback_server.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/guard.h"
#include "window/main_private.h"

namespace velliper {
namespace {

using test::TakeErrorReports;
using test::TestOptions;
using test::WaitUntil;

// Runs the application, ended by a watchdog after `seconds` so that a window
// that does not close fails instead of hanging. Returns its exit status, or
// -1 when the watchdog ended it.
int RunWithin(const Glib::RefPtr<Gtk::Application>& app, unsigned seconds) {
  // The handler below writes this flag by reference. It is what tells a forced end from a normal
  // one, because quit() also makes run() return 0.
  bool timed_out = false;
  // The handler returns false, so it fires once at most. It runs inside the main loop that
  // app->run() turns, so code that blocks that loop also holds up the watchdog.
  auto watchdog = Glib::signal_timeout().connect_seconds(
      [&] {
        timed_out = true;
        app->quit();
        return false;
      },
      seconds);
  const int status = app->run(0, nullptr);
  // When the application ended by itself, the timeout is still pending. It refers to locals of
  // this call, so left connected it could fire in the main loop of a later test and write to a
  // dead variable.
  watchdog.disconnect();
  return timed_out ? -1 : status;
}

// XDG_CACHE_HOME must be set: getenv returns null for an unset variable, and a std::string cannot
// be built from null. The result is a copy, so it keeps its value across a later setenv.
std::string CacheHome() {
  return std::getenv("XDG_CACHE_HOME");
}

TEST(MainWindow, HasEveryControlWithItsCaption) {
  test::LoopbackServer server;
  TVelliperMain window(TestOptions(server.Url("/")));

  EXPECT_EQ(window.get_title(), "Velliper");
  int width = 0, height = 0;
  window.get_default_size(width, height);
  EXPECT_EQ(width, 559);
  EXPECT_EQ(height, 520);

  struct Control {
    const char* name;
    const char* tooltip;  // nullptr: none
  } controls[] = {
      {"Exit", nullptr},
      {"Back", nullptr},
      {"Stop", "Stop"},
      {"Refresh", "Refresh"},
      {"Help", nullptr},
      {"Address", nullptr},
      {"Go", nullptr},
      {"HTML Source", nullptr},
      {"Extracted HTML", nullptr},
      {"Extracted HTML without Scripts", nullptr},
      {"Extracted Text", nullptr},
      {"Copy", nullptr},
      {"Save", nullptr},
      {"Preview", nullptr},
      {"Print", nullptr},
      {"Word Wrap", nullptr},
      {"Status", nullptr},
      {"Splitter", nullptr},
  };
  // The pane is named after the view it shows, as its tab is.
  EXPECT_FALSE(window.ForTests().memSource.get_has_tooltip());
  // The ASSERT ends the test at a missing control, before the pointer is used. An entry with
  // nullptr must have no tooltip at all, which is stricter than not comparing its text.
  for (const Control& c : controls) {
    Gtk::Widget* widget = test::FindByName(window, c.name);
    ASSERT_NE(widget, nullptr) << c.name;
    if (c.tooltip != nullptr) {
      EXPECT_EQ(widget->get_tooltip_text(), c.tooltip) << c.name;
    } else {
      EXPECT_FALSE(widget->get_has_tooltip()) << c.name;
    }
  }

  // The tags are what the window's tool click handler tells the buttons by, so a button must be a
  // SpeedButton and carry the number listed here.
  struct Tagged {
    const char* name;
    int tag;
  } tagged[] = {{"Copy", 0}, {"Save", 1}, {"Preview", 2}, {"Print", 3}, {"Word Wrap", 4}};
  for (const Tagged& t : tagged) {
    auto* button = dynamic_cast<SpeedButton*>(test::FindByName(window, t.name));
    ASSERT_NE(button, nullptr) << t.name;
    EXPECT_EQ(button->Tag, t.tag) << t.name;
  }
  // A null result here can only mean another type, because the loop over controls has already
  // found each of these names in the window.
  for (const char* name : {"Exit", "Back", "Stop", "Refresh", "Help", "Go"}) {
    EXPECT_EQ(dynamic_cast<SpeedButton*>(test::FindByName(window, name)), nullptr)
        << name << " is not a tool button of the pane";
  }

  // Initial states.
  EXPECT_EQ(window.ForTests().TabIndex(), evSource);
  EXPECT_TRUE(window.ForTests().txtAddress.get_text().empty());
  EXPECT_TRUE(window.ForTests().memSource.Text().empty());
  EXPECT_TRUE(window.ForTests().memSource.WordWrap());
  EXPECT_FALSE(window.ForTests().memSource.HorizontalScrollBarShown());
}

TEST(MainWindow, LowerPaneKeepsItsHeightAndItsLimits) {
  // Declared before the window, the server is destroyed after it, so it is there for as long as
  // the window may ask it for a page.
  test::LoopbackServer server;
  TVelliperMain window(TestOptions(server.Url("/")));
  window.present();
  // Both lambdas read the height at the moment of the call, so the waits below see each new
  // layout.
  auto lower = [&] { return window.ForTests().panBottom.get_height(); };
  auto browser = [&] { return window.ForTests().WebBrowser1.widget().get_height(); };
  // Heights are zero until the window has been laid out. Taking the starting values earlier would
  // make the later comparisons meaningless.
  ASSERT_TRUE(WaitUntil([&] { return lower() > 0 && browser() > 0; }));
  EXPECT_GE(lower(), 160);
  int lower_before = lower();
  int browser_before = browser();

  // A taller window gives the whole change to the browser.
  window.set_default_size(559, 720);
  ASSERT_TRUE(WaitUntil([&] { return browser() > browser_before; }));
  EXPECT_EQ(lower(), lower_before);

  // Dragging the splitter to either end stops at the limits.
  window.ForTests().Splitter1.set_position(100000);
  ASSERT_TRUE(WaitUntil([&] { return browser() > browser_before + 100; }));
  test::DrainEvents();
  EXPECT_GE(lower(), 160);
  window.ForTests().Splitter1.set_position(0);
  ASSERT_TRUE(WaitUntil([&] { return lower() > 200; }));
  test::DrainEvents();
  EXPECT_GE(browser(), 30);
}

TEST(MainWindow, LoadsTheStartPageWithTheUserAgentToken) {
  test::LoopbackServer server;
  // The page is served before the window exists, because the window opens its start address by
  // itself: nothing in this test navigates.
  server.Serve("/start", {200, "text/html", "<html><body><p>start</p></body></html>", ""});
  TVelliperMain window(TestOptions(server.Url("/start")));
  int completed = 0;
  window.ForTests().WebBrowser1.signal_document_complete().connect([&] { ++completed; });

  ASSERT_TRUE(WaitUntil([&] { return completed > 0; }));
  EXPECT_EQ(window.ForTests().WebBrowser1.DocumentUrl(), server.Url("/start"));
  EXPECT_EQ(window.ForTests().WebBrowser1.ReadyState(), 4);
  // Only the token is looked for, as the rest of the user agent belongs to the engine and may
  // change with it.
  EXPECT_NE(server.UserAgentOf("/start").find("Brantover Velliper"), std::string::npos)
      << server.UserAgentOf("/start");
  EXPECT_EQ(window.ForTests().HelpURL(), "about:blank");
}

TEST(MainWindow, BuiltInPagesDescribeTheProgram) {
  // The options are built directly, not by TestOptions, so that the default start and help
  // addresses are the ones tested.
  MainOptions options;
  options.session = browser::Session::kEphemeral;
  EXPECT_EQ(options.help_url, "velliper://app/link.asp?app=velliper&ver=1&action=help");
  TVelliperMain window(options);
  int completed = 0;
  window.ForTests().WebBrowser1.signal_document_complete().connect([&] { ++completed; });

  struct Page {
    std::function<void()> open;
    std::string url;
    std::vector<std::string> says;
  };
  const std::vector<std::string> views = {"HTML Source", "Extracted HTML",
                                          "Extracted HTML without Scripts", "Extracted Text"};
  // The list is taken by value, so the four view names can be added to the copy and handed back.
  // Both pages must mention every view.
  auto with_views = [&](std::vector<std::string> more) {
    more.insert(more.end(), views.begin(), views.end());
    return more;
  };
  // The order matters. The start page loads without any action, so its open does nothing and it
  // has to come first; Help then navigates away from it.
  const Page pages[] = {
      {[] {}, kStartPageURL, with_views({"Ctrl+Enter"})},
      {[&] { test::Click(window.ForTests().ToolButtonHelp); }, options.help_url,
       with_views({"Preview", "Word Wrap", "F1", "Ctrl+F", "Ctrl+1", "Escape", "F12", "Ctrl+?",
                   "Alt+Z", "VelliperFiles", "Velliper " VELLIPER_VERSION})},
  };
  for (const Page& page : pages) {
    // Read before open(), so that the wait counts only a page completed after this point. For the
    // start page it is still 0.
    const int before = completed;
    page.open();
    ASSERT_TRUE(WaitUntil([&] { return completed > before; })) << page.url;
    EXPECT_EQ(window.ForTests().WebBrowser1.DocumentUrl(), page.url);

    // The text arrives through a callback, so the optional stays empty until the answer is there.
    // Its status is checked before the text is searched.
    std::optional<RootRead> read;
    window.ForTests().WebBrowser1.ReadRootElement(RootProperty::kOuterText,
                                                  [&](RootRead r) { read = std::move(r); });
    ASSERT_TRUE(WaitUntil([&] { return read.has_value(); }));
    ASSERT_EQ(read->status, RootRead::Status::kOk) << read->error;
    for (const std::string& text : page.says) {
      EXPECT_NE(read->text.find(text), std::string::npos) << page.url << ": " << text;
    }
  }
  EXPECT_TRUE(TakeErrorReports().empty());
}

TEST(MainWindow, CreatesTheWorkingFolderPrivately) {
  test::LoopbackServer server;
  TVelliperMain window(TestOptions(server.Url("/")));
  std::string expected = CacheHome() + "/VelliperFiles";
  EXPECT_EQ(window.ForTests().TempFolder(), expected);
  struct stat st {};
  ASSERT_EQ(stat(expected.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the file type bits that st_mode also holds. What is left must be 0700: full
  // access for the owner and none for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(TakeErrorReports().empty());
}

TEST(MainWindow, ReportsAWorkingFolderThatCannotBeCreated) {
  std::string saved = CacheHome();
  std::string cache = saved + "/blocked";
  std::filesystem::create_directories(cache);
  // A plain file with the folder's name makes creation fail for every user, root included, which
  // taking away permissions would not do.
  std::ofstream(cache + "/VelliperFiles") << "a file in the way";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);

  test::LoopbackServer server;
  TVelliperMain window(TestOptions(server.Url("/start")));
  // The variable is needed only while the window is constructed. It is put back before any check
  // can end the test, so that later tests get their usual cache folder.
  setenv("XDG_CACHE_HOME", saved.c_str(), 1);

  // With its own folder unavailable, the window falls back to the cache folder above it.
  EXPECT_EQ(window.ForTests().TempFolder(), cache);
  std::vector<std::string> reports;
  ASSERT_TRUE(WaitUntil([&] {
    // The list that ends the wait is kept, so that the comparison below looks at the same reports
    // and does not ask for them again.
    reports = TakeErrorReports();
    return !reports.empty();
  }));
  EXPECT_EQ(reports, std::vector<std::string>{"Cannot create temporary folder " + cache +
                                              "/VelliperFiles."});
  // No start page is requested.
  test::DrainEvents();
  EXPECT_EQ(server.RequestsOf("/start"), 0);
  // The state stays 0, against the 4 that a completed start page gives in the test above.
  EXPECT_EQ(window.ForTests().WebBrowser1.ReadyState(), 0);
  EXPECT_TRUE(window.ForTests().StatusText().get_text().empty());
}

// Exit ends the application at once, and so do Ctrl+Q and Ctrl+W.
// Downloads that a page starts by itself, one per frame, raise one dialog
// for the user's action that loaded the page; the rest are refused quietly,
// and the window still closes with that dialog open.
TEST(MainWindow, APageRaisesOneDownloadDialogAndTheWindowStillCloses) {
  test::LoopbackServer server;
  std::string frames;
  // Each frame has its own path and is sent as an attachment, so one page load starts twenty
  // separate downloads.
  for (int i = 0; i < 20; ++i) {
    const std::string path = "/file" + std::to_string(i);
    server.Serve(path, {200, "application/octet-stream", "bytes", "", false});
    server.SetDisposition(path, "attachment; filename=\"file.bin\"");
    frames += "<iframe src=\"" + path + "\"></iframe>";
  }
  server.Serve("/flood", {200, "text/html", "<html><body>" + frames + "</body></html>", "", false});
  auto dialogs = [] {
    int count = 0;
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
      if (w->get_visible() && w->get_title() == "Save Download") ++count;
    }
    return count;
  };

  // NON_UNIQUE keeps this run from handing its activation to another process with the same
  // application id, in which case no window would open here.
  auto app =
      Gtk::Application::create("com.brantover.velliper.Test", Gio::Application::Flags::NON_UNIQUE);
  // The window is created in the activate handler but must outlive it, so its owner stands out
  // here. Declared after the application, it is destroyed before it.
  std::unique_ptr<TVelliperMain> window;
  int most = 0;
  int polls_after_first = 0;
  bool closed = false;
  sigc::connection polling;
  app->signal_activate().connect([&] {
    window = std::make_unique<TVelliperMain>(TestOptions(server.Url("/")));
    app->add_window(*window);
    window->present();
    window->ForTests().WebBrowser1.Navigate(server.Url("/flood"));
    // Every 100 ms: the dialogs shown; 2 s after the first, the window is closed.
    polling = Glib::signal_timeout().connect(
        [&] {
          // The highest count is kept, so a second dialog seen in any one poll fails the test even
          // if it is gone by the end.
          most = std::max(most, dialogs());
          // The counter moves only once a dialog has been seen. The poll that first sees it makes
          // the counter 1, and the one that makes it 20 closes the window, 19 intervals or about
          // 1.9 s later. If no dialog comes, the window stays open and the watchdog ends the run
          // with -1.
          if (most == 0 || ++polls_after_first < 20) return true;
          closed = true;
          window->close();
          return false;
        },
        100);
  });
  const int status = RunWithin(app, 40);
  // After a watchdog end the polling may still be connected, and its handler refers to locals of
  // this test.
  polling.disconnect();
  EXPECT_EQ(most, 1);
  EXPECT_TRUE(closed);
  EXPECT_EQ(status, 0);
}

TEST(MainWindow, AFailureTheUserIsNotToldOfIsLogged) {
  std::vector<std::string> warnings;
  // GLib takes a plain function pointer, so the lambda captures nothing and gets the list through
  // the data pointer.
  const guint handler = g_log_set_handler(
      "velliper", G_LOG_LEVEL_WARNING,
      [](const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
        static_cast<std::vector<std::string>*>(data)->push_back(message);
      },
      &warnings);
  EXPECT_FALSE(RunGuarded("Refresh", [] { throw std::runtime_error("no page"); }));
  // A success must log nothing, which the comparison with a single entry below also proves.
  EXPECT_TRUE(RunGuarded("Stop", [] {}));
  // Removed before the list it writes to goes out of scope.
  g_log_remove_handler("velliper", handler);
  EXPECT_EQ(warnings, std::vector<std::string>{"Refresh failed: no page"});
}

TEST(MainWindow, ExitEndsTheApplication) {
  test::LoopbackServer server;
  struct Case {
    const char* way;
    std::function<void(TVelliperMain&)> end;
  } cases[] = {
      {"Exit", [](TVelliperMain& window) { window.ForTests().ToolButtonExit.activate(); }},
      {"Ctrl+Q", [](TVelliperMain& window) { test::UserInput(window).Tap(XK_q, {XK_Control_L}); }},
      {"Ctrl+W", [](TVelliperMain& window) { test::UserInput(window).Tap(XK_w, {XK_Control_L}); }},
  };
  // Each way of ending gets a new application and window, since the one before has already been
  // run to its end.
  for (const Case& c : cases) {
    auto app = Gtk::Application::create("com.brantover.velliper.Test",
                                        Gio::Application::Flags::NON_UNIQUE);
    std::unique_ptr<TVelliperMain> window;
    bool ended = false;
    app->signal_activate().connect([&] {
      window = std::make_unique<TVelliperMain>(TestOptions(server.Url("/")));
      app->add_window(*window);
      window->present();
      // The idle handler runs after activation has returned, so the exit is tried on a window in a
      // running main loop and not from inside its own creation.
      Glib::signal_idle().connect_once([&] {
        ended = true;
        c.end(*window);
      });
    });
    const int status = RunWithin(app, 30);
    // A status of 0 alone would also fit an application that stopped before the exit was tried;
    // this flag rules that out.
    EXPECT_TRUE(ended) << c.way;
    EXPECT_EQ(status, 0) << c.way;
    EXPECT_TRUE(app->get_windows().empty()) << c.way;
  }
}

}  // namespace
}  // namespace velliper
