// Browsing in the real window: addresses, redirects, Back, Stop, the status
// line, Help, the windows that pages open, and downloads.
#include <X11/keysym.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/messagedialog.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "browser/failed_load_page.h"
#include "support/connection.h"
#include "support/loopback_server.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/main_private.h"
#include "window/script_dialog.h"

#include "integration/fixtures.h"
#include "support/temp_folder.h"
#include "window/popup_window.h"

namespace velliper {
namespace {

using test::Click;
using test::ReadAll;
using test::TakeErrorReports;
using test::WaitUntil;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Drives the browser's main window as a user would, by its address box, tool buttons, keys and
// mouse, and checks what the address box, status line, text pane and extra windows show
// afterwards. A typical test registers pages on the loopback server, opens the window, notes a
// counter or a text, acts, and then waits for the effect. The note has to come before the action,
// or a quick load could finish unnoticed. Where nothing may happen, a test lets a fixed time pass
// and compares again. The test that saves a download runs on a second fixture.
class BrowsingTest : public PageWindowTest {};
// The window of this fixture is ready when the test body starts: the test uses window_ without
// calling Open() first.
class DownloadTest : public HangingWindowTest {};

TEST_F(BrowsingTest, AddressBoxShowsTheFinalAddressOfARedirect) {
  server_.Serve("/old", {302, "text/html", "", server_.Url("/new"), false});
  server_.Serve("/new", Html("<html><body>moved here</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/old")));
  EXPECT_EQ(std::string(window_->ForTests().txtAddress.get_text()), server_.Url("/new"));
  EXPECT_EQ(View(evText), "moved here\r\n");
  EXPECT_NE(View(evSource).find("moved here"), std::string::npos);
}

TEST_F(BrowsingTest, TwoQuickNavigationsShowTheSecondPage) {
  server_.Serve("/first", Html("<html><body>first page</body></html>"));
  server_.Serve("/second", Html("<html><body>second page</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  View(evText);
  bool first_seen = false;
  test::ScopedConnection watching(window_->ForTests().memSource.signal_changed().connect([&] {
    if (window_->ForTests().memSource.Text().find("first page") != std::string::npos)
      first_seen = true;
  }));
  window_->ForTests().WebBrowser1.Navigate(server_.Url("/first"));
  window_->ForTests().WebBrowser1.Navigate(server_.Url("/second"));
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().memSource.Text() == "second page\r\n"; }));
  test::RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(window_->ForTests().memSource.Text(), "second page\r\n");
  EXPECT_FALSE(first_seen);
}

TEST_F(BrowsingTest, BackReturnsToTheEarlierPage) {
  server_.Serve("/one", Html("<html><body>page one</body></html>"));
  server_.Serve("/two", Html("<html><body>page two</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  View(evText);
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/one")));
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/two")));
  int completed = completed_;
  Click(window_->ForTests().ToolButtonBack);
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().memSource.Text() == "page one\r\n"; }));
  EXPECT_EQ(std::string(window_->ForTests().txtAddress.get_text()), server_.Url("/one"));
}

// Stop during a load: "Transfer Stopped" stays, and the stopped load is no
// completed document, so the address box and the view stay as they were.

TEST_F(BrowsingTest, AStoppedLoadIsNoDocument) {
  server_.Serve("/page", Html("<html><body>the page</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  ASSERT_EQ(View(evText), "the page\r\n");
  const int completed = completed_, shown = shown_;
  window_->ForTests().txtAddress.set_text(server_.Url("/hang"));
  Click(window_->ForTests().ToolButtonGo);
  ASSERT_TRUE(
      WaitUntil([&] { return window_->ForTests().StatusText().get_text() == "Loading..."; }));
  Click(window_->ForTests().ToolButtonStop);
  EXPECT_EQ(window_->ForTests().StatusText().get_text(), "Transfer Stopped");
  test::RunFor(std::chrono::milliseconds(700));
  EXPECT_EQ(window_->ForTests().StatusText().get_text(), "Transfer Stopped");
  EXPECT_EQ(completed_, completed);
  EXPECT_EQ(shown_, shown);
  EXPECT_EQ(std::string(window_->ForTests().txtAddress.get_text()), server_.Url("/hang"));
  EXPECT_EQ(window_->ForTests().memSource.Text(), "the page\r\n");

  // The next load is a document again.
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  EXPECT_EQ(window_->ForTests().StatusText().get_text(), "Done");
}

// Stop on a page that goes on sending its body: the engine's reports of the
// load that come before its cancel do not write over "Transfer Stopped".
TEST_F(BrowsingTest, StopHoldsOnAPageThatTricklesIn) {
  test::LoopbackServer::Response slow = Html("<html><body><p>the first part</p>\n");
  slow.trickle = true;
  server_.Serve("/slow", slow);
  ASSERT_NO_FATAL_FAILURE(Open());
  for (bool key : {false, true}) {
    window_->ForTests().txtAddress.set_text(server_.Url("/slow"));
    Click(window_->ForTests().ToolButtonGo);
    ASSERT_TRUE(WaitUntil(
        [&] { return window_->ForTests().StatusText().get_text() == "Communicating..."; }));
    test::RunFor(std::chrono::milliseconds(300));  // a few lines more
    if (key) {
      window_->ForTests().WebBrowser1.widget().grab_focus();
      test::UserInput(*window_).Tap(XK_Escape);
    } else {
      Click(window_->ForTests().ToolButtonStop);
    }
    ASSERT_TRUE(WaitUntil([&] {
      return window_->ForTests().StatusText().get_text() == "Transfer Stopped";
    })) << key;
    test::RunFor(std::chrono::milliseconds(1000));
    EXPECT_EQ(window_->ForTests().StatusText().get_text(), "Transfer Stopped") << key;
  }
}

// After Stop every view is of one page: the stopped one, as far as it came,
// its source as received so far; or, where nothing of it was shown, the page
// before, in every view.
TEST_F(BrowsingTest, AfterStopEveryViewIsOfOnePage) {
  server_.Serve("/page", Html("<html><body><p>the page before</p></body></html>"));
  // Long enough for the engine to show it before the rest comes.
  test::LoopbackServer::Response slow =
      Html("<html><body><p>the first part</p><!--" + std::string(2048, '.') + "-->\n");
  slow.trickle = true;
  server_.Serve("/slow", slow);
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Case {
    const char* path;
    const char* shown;  // in every view after Stop
  } cases[] = {
      {"/slow", "the first part"},
      {"/hang", "the page before"},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
    ASSERT_NE(View(evSource).find("the page before"), std::string::npos);
    window_->ForTests().txtAddress.set_text(server_.Url(c.path));
    Click(window_->ForTests().ToolButtonGo);
    test::RunFor(std::chrono::milliseconds(800));
    Click(window_->ForTests().ToolButtonStop);
    test::RunFor(std::chrono::milliseconds(300));
    EXPECT_NE(window_->ForTests().memSource.Text().find(c.shown), std::string::npos)
        << c.path << ": the pane as Stop left it";
    for (int view : {evSource, evHTML, evHTMLNoScripts, evText, evSource}) {
      const std::string shown = View(view);
      EXPECT_NE(shown.find(c.shown), std::string::npos)
          << c.path << ", view " << view << ": " << shown.substr(0, 200);
    }
  }
}

// A load that fails shows a page of ours that names the address and the
// engine's reason; the address stays in the address box, the reason is in
// the status line, and a failed load is no document: every view is empty.
TEST_F(BrowsingTest, AFailedLoadSaysWhyAndLeavesTheViewsEmpty) {
  server_.Serve("/page", Html("<html><body>the page</body></html>"));
  // A port nothing listens on, and one the engine refuses to use.
  const std::string addresses[] = {
      "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/refused",
      "http://127.0.0.1:25/blocked-port",
  };
  ASSERT_NO_FATAL_FAILURE(Open());
  int failures = 0;
  test::ScopedConnection counting(window_->ForTests().WebBrowser1.signal_load_failed().connect(
      [&](auto&, auto&) { ++failures; }));
  for (const std::string& address : addresses) {
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
    const int shown = shown_;
    failures = 0;
    window_->ForTests().txtAddress.set_text(address);
    Click(window_->ForTests().ToolButtonGo);
    ASSERT_TRUE(WaitUntil([&] {
      const char* title = webkit_web_view_get_title(window_->ForTests().WebBrowser1.view());
      return title != nullptr && std::string(title) == kFailedLoadTitle;
    })) << address;
    test::RunFor(std::chrono::milliseconds(500));
    EXPECT_EQ(failures, 1) << address << ": the address is not tried again";
    EXPECT_GT(shown_, shown) << address;
    EXPECT_EQ(std::string(window_->ForTests().txtAddress.get_text()), address);
    const std::string status = window_->ForTests().StatusText().get_text();
    EXPECT_NE(status, "Done") << address;
    EXPECT_NE(status, "") << address;
    EXPECT_EQ(window_->ForTests().memSource.Text(), "") << address;
    EXPECT_EQ(View(evText), "") << address;
    EXPECT_EQ(View(evHTML), "") << address;
    EXPECT_EQ(View(evHTMLNoScripts), "\r\n") << address;
    EXPECT_EQ(View(evSource), "") << address;
    EXPECT_EQ(std::string(window_->ForTests().StatusText().get_text()), status) << address;
  }
  // The next load is a document again.
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  EXPECT_EQ(View(evText), "the page\r\n");
  EXPECT_EQ(window_->ForTests().StatusText().get_text(), "Done");
}

// An address or a file dropped anywhere in the window (the address box, the
// pane, the page, the buttons through the window's own) takes the place of
// the address there and is gone to, as in browsers; the page keeps plain
// text for its fields. The drop comes to the widget's own drop target, as
// the toolkit hands it over.
TEST_F(BrowsingTest, ADroppedAddressOrFileIsGoneTo) {
  server_.Serve("/dropped", Html("<html><body>dropped page</body></html>"));
  const std::string file = std::string(std::getenv("HOME")) + "/dropped file.html";
  { std::ofstream(file) << "<html><body>dropped file</body></html>"; }
  GFile* gfile = g_file_new_for_path(file.c_str());
  char* file_uri = g_file_get_uri(gfile);
  const std::string file_address = file_uri;
  g_free(file_uri);

  auto drop = [](Gtk::Widget& widget, const GValue* value) {
    GListModel* controllers = gtk_widget_observe_controllers(widget.gobj());
    bool dropped = false;
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !dropped; ++i) {
      GObject* controller = G_OBJECT(g_list_model_get_item(controllers, i));
      if (GTK_IS_DROP_TARGET(controller)) {
        g_signal_emit_by_name(controller, "drop", value, 1.0, 1.0, &dropped);
      }
      g_object_unref(controller);
    }
    g_object_unref(controllers);
    return dropped;
  };
  GValue text = G_VALUE_INIT;
  g_value_init(&text, G_TYPE_STRING);
  g_value_set_string(&text, (server_.Url("/dropped") + "\r\nhttp://other/\r\n").c_str());
  GValue files = G_VALUE_INIT;
  g_value_init(&files, GDK_TYPE_FILE_LIST);
  GSList* list = g_slist_append(nullptr, gfile);
  g_value_set_boxed(&files, list);

  ASSERT_NO_FATAL_FAILURE(Open());
  struct Case {
    Gtk::Widget* widget;
    const GValue* value;
    std::string address;
    std::string text;
  } cases[] = {
      {&window_->ForTests().txtAddress, &text, server_.Url("/dropped"), "dropped page\r\n"},
      {&window_->ForTests().memSource, &text, server_.Url("/dropped"), "dropped page\r\n"},
      {&window_->ForTests().txtAddress, &files, file_address, "dropped file\r\n"},
      {&window_->ForTests().memSource, &files, file_address, "dropped file\r\n"},
      {window_.get(), &text, server_.Url("/dropped"), "dropped page\r\n"},
      {window_.get(), &files, file_address, "dropped file\r\n"},
      {&window_->ForTests().WebBrowser1.widget(), &files, file_address, "dropped file\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/start")));
    window_->ForTests().txtAddress.set_text("typed before");
    const int completed = completed_;
    ASSERT_TRUE(drop(*c.widget, c.value)) << c.address;
    ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; })) << c.address;
    EXPECT_EQ(std::string(window_->ForTests().txtAddress.get_text()), c.address);
    EXPECT_EQ(View(evText), c.text) << c.address;
  }
  // The page's own target takes files and address lists, not plain text.
  GListModel* controllers =
      gtk_widget_observe_controllers(window_->ForTests().WebBrowser1.widget().gobj());
  int page_targets = 0;
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    GObject* controller = G_OBJECT(g_list_model_get_item(controllers, i));
    if (GTK_IS_DROP_TARGET(controller)) {
      ++page_targets;
      GdkContentFormats* formats = gtk_drop_target_get_formats(GTK_DROP_TARGET(controller));
      EXPECT_TRUE(gdk_content_formats_contain_gtype(formats, GDK_TYPE_FILE_LIST));
      EXPECT_FALSE(gdk_content_formats_contain_gtype(formats, G_TYPE_STRING));
    }
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  EXPECT_EQ(page_targets, 1);
  g_value_unset(&files);
  g_slist_free(list);
  g_value_unset(&text);
  g_object_unref(gfile);
}

// A page's alert goes with the page: once another page takes its place.
TEST_F(BrowsingTest, APagesAlertGoesWithThePage) {
  server_.Serve("/alert", Html("<html><body>alert<script>setTimeout(() => alert('up'), 0);"
                               "</script></body></html>"));
  server_.Serve("/next", Html("<html><body>next</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  window_->ForTests().txtAddress.set_text(server_.Url("/alert"));
  Click(window_->ForTests().ToolButtonGo);
  ASSERT_TRUE(WaitUntil([] { return !test::VisibleMessageBoxes().empty(); }));
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/next")));
  EXPECT_TRUE(WaitUntil([] { return test::VisibleMessageBoxes().empty(); }));
  EXPECT_EQ(View(evText), "next\r\n");
}

// A page that calls print() in a loop raises one print dialog for the
// user's action that loaded it; the other calls are refused quietly.
TEST_F(BrowsingTest, APageThatPrintsInALoopRaisesOneDialog) {
  server_.Serve("/prints", Html("<html><body>printing<script>"
                                "setTimeout(() => { for (let i = 0; i < 30; ++i) print(); }, 0);"
                                "</script></body></html>"));
  auto dialogs = [] {
    std::vector<Gtk::Window*> shown;
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
      if (w->get_visible() && std::string(G_OBJECT_TYPE_NAME(w->gobj())) == "GtkPrintUnixDialog") {
        shown.push_back(w);
      }
    }
    return shown;
  };
  // The dialog runs its own main loop: it is answered from a timer, which
  // runs inside that loop too.
  std::size_t most = 0;
  int answered = 0;
  sigc::connection answering = Glib::signal_timeout().connect(
      [&] {
        std::vector<Gtk::Window*> shown = dialogs();
        most = std::max(most, shown.size());
        for (Gtk::Window* dialog : shown) {
          gtk_dialog_response(GTK_DIALOG(dialog->gobj()), GTK_RESPONSE_CANCEL);
          ++answered;
        }
        return true;
      },
      300);
  ASSERT_NO_FATAL_FAILURE(Open());
  window_->ForTests().txtAddress.set_text(server_.Url("/prints"));
  Click(window_->ForTests().ToolButtonGo);
  EXPECT_TRUE(WaitUntil([&] { return answered > 0; }));
  test::RunFor(std::chrono::milliseconds(2000));
  answering.disconnect();
  EXPECT_EQ(most, 1u);
  EXPECT_EQ(answered, 1) << "a second dialog after the first was closed";
}

// A page's alerts show as dialogs of the window; from the second one in a
// burst, the dialog lets the user stop the page's dialogs, and then the page
// goes on without showing more.
TEST_F(BrowsingTest, APageThatShowsDialogsInALoopCanBeStopped) {
  server_.Serve("/alerts", Html("<html><body>alerts<script>setTimeout(() => {"
                                "for (let i = 0; i < 5; ++i) alert('alert ' + i);"
                                "document.title = 'went on'; }, 0);</script></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/alerts")));
  auto dialog_saying = [](const std::string& text) -> Gtk::MessageDialog* {
    for (Gtk::MessageDialog* box : test::VisibleMessageBoxes()) {
      if (std::string(box->property_text().get_value()) == text) return box;
    }
    return nullptr;
  };
  auto block_choice = [](Gtk::MessageDialog& box) {
    return test::FindWidget<Gtk::CheckButton>(box, [](Gtk::CheckButton& b) {
      return std::string(b.get_label()) == kBlockDialogsCaption;
    });
  };
  Gtk::MessageDialog* first = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (first = dialog_saying("alert 0")) != nullptr; }));
  EXPECT_EQ(block_choice(*first), nullptr) << "not offered for the first dialog";
  first->response(Gtk::ResponseType::OK);
  Gtk::MessageDialog* second = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (second = dialog_saying("alert 1")) != nullptr; }));
  Gtk::CheckButton* block = block_choice(*second);
  ASSERT_NE(block, nullptr);
  block->set_active(true);
  second->response(Gtk::ResponseType::OK);
  EXPECT_TRUE(WaitUntil([&] {
    const char* title = webkit_web_view_get_title(window_->ForTests().WebBrowser1.view());
    return title != nullptr && std::string(title) == "went on";
  }));
  EXPECT_TRUE(test::VisibleMessageBoxes().empty());
}

TEST_F(BrowsingTest, StatusLineFollowsTheLoadAndTheCommands) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(window_->ForTests().StatusText().get_text(), "Done");
  Click(window_->ForTests().ToolButtonStop);
  EXPECT_EQ(window_->ForTests().StatusText().get_text(), "Transfer Stopped");

  // Refresh writes its text before the engine is asked; the engine's progress
  // then writes over it.
  std::vector<std::string> texts;
  window_->ForTests().StatusText().property_label().signal_changed().connect(
      [&] { texts.push_back(window_->ForTests().StatusText().get_text()); });
  int completed = completed_;
  Click(window_->ForTests().ToolButtonRefresh);
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Refreshing...");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Loading..."), texts.end());
  EXPECT_EQ(texts.back(), "Done");
  EXPECT_EQ(server_.RequestsOf("/start"), 2);

  // Back with no earlier page fails silently.
  Click(window_->ForTests().ToolButtonBack);
  test::DrainEvents();
  EXPECT_TRUE(TakeErrorReports().empty());
}

TEST_F(BrowsingTest, HelpOpensTheHelpAddressUnchanged) {
  server_.Serve("/help", Html("<html><body>help</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  int completed = completed_;
  Click(window_->ForTests().ToolButtonHelp);
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  EXPECT_EQ(window_->ForTests().WebBrowser1.DocumentUrl(), server_.Url("/help"));
}

TEST_F(BrowsingTest, F1OpensHelpWhereverTheFocusIs) {
  server_.Serve("/help", Html("<html><body><input autofocus></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  auto& main = window_->ForTests();
  struct Case {
    const char* place;
    std::function<void()> focus;
  };
  const std::vector<Case> cases = {
      {"no control", [&] { window_->unset_focus(); }},
      {"the address box", [&] { main.txtAddress.grab_focus(); }},
      {"the pane", [&] { main.memSource.grab_focus(); }},
      {"a view tab", [&] { main.Tab(evText).grab_focus(); }},
      {"the find bar", [&] { main.FindBarOfPane().Open(); }},
      // A text field of the page, which takes every key it can.
      {"the page", [&] { main.WebBrowser1.widget().grab_focus(); }},
  };
  test::UserInput keyboard(*window_);
  for (const Case& c : cases) {
    const int asked = server_.RequestsOf("/help");
    c.focus();
    test::RunFor(std::chrono::milliseconds(200));
    keyboard.Tap(XK_F1);
    EXPECT_TRUE(WaitUntil([&] { return server_.RequestsOf("/help") > asked; })) << c.place;
    ASSERT_TRUE(WaitUntil([&] { return !main.WebBrowser1.IsLoading(); }));
  }
}

TEST_F(BrowsingTest, EnterInTheAddressBoxCompletesAndNavigates) {
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Case {
    std::string typed;
    bool ctrl;
    bool ctrl_up_first;  // Ctrl released before Enter
    std::string navigated;
  } cases[] = {
      {"example.org", false, false, "http://www.example.org.com/"},
      {"example", true, false, "http://www.example.com/"},
      {"example.com", true, false, "http://www.example.com.com/"},
      {"example.com", true, true, "http://example.com/"},
      {server_.Url("/start"), false, false, server_.Url("/start")},
  };
  test::UserInput keyboard(*window_);
  for (const Case& c : cases) {
    window_->ForTests().txtAddress.grab_focus();
    window_->ForTests().txtAddress.set_text(c.typed);
    test::DrainEvents();
    if (c.ctrl) keyboard.Press(XK_Control_L);
    keyboard.Press(XK_Return);
    if (c.ctrl && c.ctrl_up_first) keyboard.Release(XK_Control_L);
    keyboard.Release(XK_Return);
    if (c.ctrl && !c.ctrl_up_first) keyboard.Release(XK_Control_L);
    ASSERT_TRUE(WaitUntil([&] {
      return window_->ForTests().WebBrowser1.DocumentUrl() == c.navigated;
    })) << c.typed
        << " went to " << window_->ForTests().WebBrowser1.DocumentUrl();
    // The box shows the completed address until the document's own replaces it.
    window_->ForTests().WebBrowser1.Stop();
    test::DrainEvents();
  }
}

TEST_F(BrowsingTest, WindowsThatPagesOpenAreOurs) {
  const char* kStyle = "<style>a, div { display: block; width: 100%; height: 2000px; }</style>";
  server_.Serve("/link", Html(std::string("<html><head>") + kStyle +
                              "</head><body><a href=\"/popup\" target=\"_blank\">open</a>"
                              "</body></html>"));
  server_.Serve("/script", Html(std::string("<html><head>") + kStyle +
                                "</head><body><div onclick=\"window.open('/popup')\">open</div>"
                                "</body></html>"));
  server_.Serve("/popup", Html("<html><head><script>document.title = window.opener ? "
                               "'has an opener' : 'no opener';</script></head>"
                               "<body>popup</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  auto others = [&] {
    std::vector<Gtk::Window*> windows;
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
      if (w != window_.get() && w->get_visible() && !dynamic_cast<Gtk::Dialog*>(w)) {
        windows.push_back(w);
      }
    }
    return windows;
  };
  // A link to a new window opens one without an opener, as the web's rules
  // say for links; window.open from a click keeps its opener.
  struct Case {
    const char* page;
    const char* title;
  } cases[] = {{"/link", "no opener"}, {"/script", "has an opener"}};
  test::UserInput input(*window_);
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url(c.page)));
    for (Gtk::Window* w : others()) w->close();
    ASSERT_TRUE(WaitUntil([&] { return others().empty(); }));
    input.Click(window_->ForTests().WebBrowser1.widget());
    ASSERT_TRUE(WaitUntil([&] { return others().size() == 1; })) << c.page;
    Gtk::Window* popup = others().front();
    ASSERT_TRUE(WaitUntil([&] { return popup->get_title() == c.title; }))
        << c.page << ": " << popup->get_title();
  }

  // A window takes the size its page asks for, within the screen.
  server_.Serve("/sized", Html(std::string("<html><head>") + kStyle +
                               "</head><body><div onclick=\"window.open('/popup', '', "
                               "'width=400,height=300')\">open</div></body></html>"));
  for (Gtk::Window* w : others()) w->close();
  ASSERT_TRUE(WaitUntil([&] { return others().empty(); }));
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/sized")));
  input.Click(window_->ForTests().WebBrowser1.widget());
  ASSERT_TRUE(WaitUntil([&] { return others().size() == 1 && others().front()->get_width() > 0; }));
  test::DrainEvents();
  EXPECT_EQ(others().front()->get_width(), 400);
  EXPECT_GE(others().front()->get_height(), 300);
  EXPECT_LT(others().front()->get_height(), 360);  // with its title bar at most

  // A window only for a click, and one for each: a page that tries more, or
  // tries without a click, gets none.
  server_.Serve("/flood", Html(std::string("<html><head>") + kStyle +
                               "</head><body><div onclick=\"for (let i = 0; i < 200; ++i) "
                               "window.open('/popup?' + i)\">open</div><script>"
                               "window.open('/popup?unasked')</script></body></html>"));
  for (Gtk::Window* w : others()) w->close();
  ASSERT_TRUE(WaitUntil([&] { return others().empty(); }));
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/flood")));
  test::RunFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(others().empty());
  input.Click(window_->ForTests().WebBrowser1.widget());
  ASSERT_TRUE(WaitUntil([&] { return others().size() == 1; }));
  test::RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(others().size(), 1u);
  // The next click is an action of its own.
  for (Gtk::Window* w : others()) w->close();
  ASSERT_TRUE(WaitUntil([&] { return others().empty(); }));
  input.Click(window_->ForTests().WebBrowser1.widget());
  ASSERT_TRUE(WaitUntil([&] { return others().size() == 1; }));
  for (Gtk::Window* w : others()) w->close();
  ASSERT_TRUE(WaitUntil([&] { return others().empty(); }));

  // A page that closes its own window closes ours.
  server_.Serve("/closing", Html("<html><head><title>closing</title></head><body><script>"
                                 "setTimeout(() => window.close(), 300);</script></body></html>"));
  server_.Serve(
      "/opens-closing",
      Html(std::string("<html><head>") + kStyle +
           "</head><body><div onclick=\"window.open('/closing')\">open</div></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/opens-closing")));
  for (Gtk::Window* w : others()) w->close();
  ASSERT_TRUE(WaitUntil([&] { return others().empty(); }));
  input.Click(window_->ForTests().WebBrowser1.widget());
  ASSERT_TRUE(WaitUntil([&] { return others().size() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return others().empty(); }));
}

// A download is no document: the page shown before it stays in every view,
// whether the download came from a typed address or a clicked link.
TEST_F(BrowsingTest, TheViewsKeepThePageAfterADownload) {
  server_.Serve("/file", {200, "application/octet-stream", "downloaded bytes", "", false});
  server_.SetDisposition("/file", "attachment; filename=\"file.bin\"");
  server_.Serve("/page", Html("<html><head><style>a { display: block; height: 2000px; }</style>"
                              "</head><body><a href=\"/file\">the page</a></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  std::vector<std::string> before;
  for (int view : {evSource, evHTML, evText}) before.push_back(View(view));
  ASSERT_NE(before[0].find("the page"), std::string::npos);
  View(evSource);

  test::UserInput input(*window_);
  const std::function<void()> ways[] = {
      [&] {
        window_->ForTests().txtAddress.set_text(server_.Url("/file"));
        Click(window_->ForTests().ToolButtonGo);
      },
      [&] { input.Click(window_->ForTests().WebBrowser1.widget()); }};
  for (const auto& download : ways) {
    download();
    Gtk::FileChooserDialog* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
        auto* d = dynamic_cast<Gtk::FileChooserDialog*>(w);
        if (d && d->get_visible() && d->get_title() == "Save Download") dialog = d;
      }
      return dialog != nullptr;
    }));
    dialog->response(Gtk::ResponseType::CANCEL);
    test::RunFor(500ms);
    EXPECT_EQ(window_->ForTests().memSource.Text(), before[0]);
    int i = 0;
    for (int view : {evSource, evHTML, evText}) EXPECT_EQ(View(view), before[i++]) << view;
    View(evSource);
  }
}

// "/opener", a page that opens "/popup" in a window of its own when clicked.
void ServeOpener(test::LoopbackServer& server) {
  server.Serve("/opener", Html("<html><head><style>div { height: 2000px; }</style></head><body>"
                               "<div onclick=\"window.open('/popup')\">open</div></body></html>"));
  server.Serve("/popup", Html("<html><body>popup</body></html>"));
}

// The window a page opened that is on screen, or none.
PopupWindow* ShownPopup() {
  for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
    if (auto* p = dynamic_cast<PopupWindow*>(w); p != nullptr && p->get_visible()) return p;
  }
  return nullptr;
}

// A window a page opened goes whole once closed: its window and its web
// view are finalized, cycle after cycle.
TEST_F(BrowsingTest, ClosedWindowsOfPagesAreFreed) {
  ServeOpener(server_);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/opener")));
  const std::size_t windows = Gtk::Window::list_toplevels().size();
  test::UserInput input(*window_);
  for (int cycle = 0; cycle < 3; ++cycle) {
    input.Click(window_->ForTests().WebBrowser1.widget());
    PopupWindow* popup = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (popup = ShownPopup()) != nullptr; })) << "cycle " << cycle;
    gpointer view = popup->browser().view();
    g_object_add_weak_pointer(G_OBJECT(view), &view);
    popup->close();
    EXPECT_TRUE(WaitUntil([&] {
      return view == nullptr && Gtk::Window::list_toplevels().size() == windows;
    })) << "cycle "
        << cycle;
    if (view != nullptr) g_object_remove_weak_pointer(G_OBJECT(view), &view);
  }
}

// In a window a page opened, the toolkit's debugger keys open nothing and
// Ctrl+W closes it.
TEST_F(BrowsingTest, AWindowOfAPageClosesOnCtrlW) {
  ServeOpener(server_);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/opener")));
  test::UserInput(*window_).Click(window_->ForTests().WebBrowser1.widget());
  PopupWindow* popup = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (popup = ShownPopup()) != nullptr; }));
  const int shown = test::VisibleWindowCount();
  test::UserInput in_popup(*popup);
  in_popup.Tap(XK_D, {XK_Control_L, XK_Shift_L});
  test::RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(test::VisibleWindowCount(), shown);
  in_popup.Tap(XK_w, {XK_Control_L});
  EXPECT_TRUE(WaitUntil([&] { return test::VisibleWindowCount() == shown - 1; }));
}

TEST_F(DownloadTest, ADownloadGoesOnlyWhereTheUserChooses) {
  server_.Serve("/file", {200, "application/octet-stream", "downloaded bytes", "", false});
  server_.SetDisposition("/file", "attachment; filename=\"../../evil.txt\"");
  auto download_dialog = [] {
    Gtk::FileChooserDialog* found = nullptr;
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
      auto* dialog = dynamic_cast<Gtk::FileChooserDialog*>(w);
      if (dialog && dialog->get_visible() && dialog->get_title() == "Save Download") found = dialog;
    }
    return found;
  };
  const std::string home = std::getenv("HOME");
  auto files_in_home = [&] {
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
      if (entry.is_regular_file() && entry.path().string().rfind(root_, 0) != 0 &&
          entry.path().filename().string().find("evil") != std::string::npos) {
        ++files;
      }
    }
    return files;
  };

  for (bool accept : {true, false}) {
    window_->ForTests().txtAddress.set_text(server_.Url("/file"));
    Click(window_->ForTests().ToolButtonGo);
    Gtk::FileChooserDialog* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = download_dialog()) != nullptr; }));
    EXPECT_EQ(dialog->get_current_name(), "evil.txt");
    const std::string path = root_ + (accept ? "/chosen.bin" : "/cancelled.bin");
    if (accept) {
      ASSERT_NO_FATAL_FAILURE(AnswerSaveDialog(path, dialog));
      ASSERT_TRUE(WaitUntil([&] { return ReadAll(path) == "downloaded bytes"; }));
    } else {
      dialog->response(Gtk::ResponseType::CANCEL);
      test::RunFor(500ms);
      EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(download_dialog(), nullptr);
    EXPECT_EQ(files_in_home(), 0u);
  }
}

// The filters show files by their extensions in any case, and "All Files"
// shows every file, a dot in its name or not.

}  // namespace
}  // namespace velliper
