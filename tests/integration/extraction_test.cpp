// The four views of real pages from a loopback server, in the real window.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "extract/strip_scripts.h"
#include "support/loopback_server.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/main_private.h"

#include "integration/fixtures.h"

namespace velliper {
namespace {

using test::Click;
using test::TakeErrorReports;
using test::WaitUntil;

class ExtractionTest : public PageWindowTest {
 protected:
  // Whether every page process is a new one, none of `before`.
  static bool ProcessRenewed(const std::vector<pid_t>& before) {
    return WaitUntil([&] {
      const std::vector<pid_t> now = test::DescendantsNamed("WebKitWebProcess");
      return !now.empty() && std::none_of(now.begin(), now.end(), [&](pid_t pid) {
        return std::find(before.begin(), before.end(), pid) != before.end();
      });
    });
  }

  // The test's own program for the files Preview opens, in a new folder.
  void RegisterViewer(const std::string& name) {
    const std::string root = std::string(std::getenv("HOME")) + "/" + name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    ASSERT_NO_FATAL_FAILURE(RegisterTestViewer(root, root + "/opened"));
  }
};

TEST_F(ExtractionTest, SourceViewMakesLineBreaksUniformAndHtmlViewKeepsThem) {
  server_.Serve("/lf", Html("<html>\n<body>\n<p>one</p>\n<p>two</p>\n</body>\n</html>\n"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/lf")));
  EXPECT_EQ(View(evSource),
            "<html>\r\n<body>\r\n<p>one</p>\r\n<p>two</p>\r\n</body>\r\n</html>\r\n");
  std::string html = View(evHTML);
  EXPECT_NE(html.find("<p>one</p>\n<p>two</p>"), std::string::npos) << html;
  EXPECT_EQ(html.substr(html.size() - 2), "\r\n");
  EXPECT_EQ(html.find("\r\n"), html.size() - 2);

  // The source file is private to the user and replaced on every run.
  std::string path = window_->ForTests().TempFolder() + "/VelliperTempFile.htm";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ofstream(path) << "stale";
  EXPECT_EQ(View(evSource).substr(0, 8), "<html>\r\n");
}

// Whatever is put at the source file's name, the next run replaces it: a
// FIFO is not waited on, a link to a file of the user's is not written through.

TEST_F(ExtractionTest, TheSourceFileNeverWritesThroughWhatIsAtItsName) {
  server_.Serve("/page", Html("<html><body>the page</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  const std::string path = window_->ForTests().TempFolder() + "/VelliperTempFile.htm";
  const std::string victim = std::string(std::getenv("HOME")) + "/victim.txt";
  std::ofstream(victim) << "the user's own";
  chmod(victim.c_str(), 0644);

  for (bool fifo : {true, false}) {
    std::filesystem::remove(path);
    if (fifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink(victim, path);
    }
    EXPECT_EQ(View(evSource), "<html><body>the page</body></html>");
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own");
  struct stat st {};
  ASSERT_EQ(stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A source file that cannot be written is told at once, after a tab change
// and after a completed document alike, as Save tells it; the pane stays
// empty.
TEST_F(ExtractionTest, ASourceFileThatCannotBeWrittenIsTold) {
  server_.Serve("/page", Html("<html><body>the page</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  ASSERT_NO_FATAL_FAILURE(View(evHTML));
  const std::string path = window_->ForTests().TempFolder() + "/VelliperTempFile.htm";
  std::filesystem::remove(path);
  std::filesystem::create_directories(path + "/inside");
  auto error_boxes = [] {
    std::vector<std::string> texts;
    for (Gtk::MessageDialog* box : test::VisibleMessageBoxes()) {
      EXPECT_EQ(box->get_title(), "Error");
      texts.push_back(box->property_text().get_value());
      box->response(Gtk::ResponseType::OK);
    }
    test::DrainEvents();
    return texts;
  };
  const std::vector<std::string> told = {"Save aborted with error: 21"};  // a folder is there
  EXPECT_EQ(View(evSource), "");
  EXPECT_EQ(error_boxes(), told);
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  EXPECT_EQ(window_->ForTests().memSource.Text(), "");
  EXPECT_EQ(error_boxes(), told);

  std::filesystem::remove_all(path);
  ASSERT_NO_FATAL_FAILURE(View(evHTML));
  EXPECT_EQ(View(evSource), "<html><body>the page</body></html>");
  EXPECT_TRUE(error_boxes().empty());
}

// The page's process killed during each kind of read: the run ends at once
// with an empty pane, the status line and the page area say what happened,
// later tab changes report nothing, and Refresh brings the page back.

TEST_F(ExtractionTest, AKilledPageProcessEndsTheRun) {
  std::string page = "<html><body><p>marker</p>";
  for (int i = 0; i < 20000; ++i) page += "<div class=c>" + std::to_string(i) + "</div>";
  page += "</body></html>";
  server_.Serve("/big", Html(page));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/big")));

  for (int view : {evHTML, evSource, evText}) {
    ASSERT_NO_FATAL_FAILURE(View(evHTMLNoScripts));
    const int shown = shown_;
    window_->ForTests().Tab(static_cast<std::size_t>(view)).set_active(true);
    const std::vector<pid_t> processes = test::DescendantsNamed("WebKitWebProcess");
    ASSERT_FALSE(processes.empty());
    for (pid_t pid : processes) kill(pid, SIGKILL);

    ASSERT_TRUE(WaitUntil([&] {
      return shown_ > shown && window_->ForTests().StatusText().get_text() == kPageStoppedText;
    })) << "view "
        << view;
    test::RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(window_->ForTests().memSource.Text(), "") << "view " << view;
    EXPECT_EQ(window_->ForTests().StatusText().get_text(), kPageStoppedText);
    EXPECT_TRUE(window_->ForTests().PageStoppedNotice().get_visible());
    EXPECT_EQ(std::string(window_->ForTests().txtAddress.get_text()), server_.Url("/big"));
    // Until the next load there is no document to extract.
    for (int other : {evSource, evHTML, evText}) {
      EXPECT_EQ(View(other), "") << "view " << other;
    }
    for (const std::string& report : TakeErrorReports()) ADD_FAILURE() << "reported: " << report;

    const int completed = completed_;
    Click(window_->ForTests().ToolButtonRefresh);
    ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
    ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().WebBrowser1.ReadyState() == 4; }));
    WaitShown();
    EXPECT_FALSE(window_->ForTests().PageStoppedNotice().get_visible());
    EXPECT_NE(View(evHTML).find("<p>marker</p>"), std::string::npos);
  }
}

// A page's process that no longer answers (stopped here, as a hung one is
// seen from outside) is ended once the engine notices, and then it is a page
// that stopped: the notice, the status line, Refresh.
TEST_F(ExtractionTest, APageProcessThatStopsAnsweringIsEnded) {
  server_.Serve("/page", Html("<html><body><p>marker</p></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  const std::vector<pid_t> processes = test::DescendantsNamed("WebKitWebProcess");
  ASSERT_FALSE(processes.empty());
  for (pid_t pid : processes) kill(pid, SIGSTOP);
  // A reload is a message the engine waits for an answer to.
  Click(window_->ForTests().ToolButtonRefresh);
  EXPECT_TRUE(
      WaitUntil([&] { return window_->ForTests().StatusText().get_text() == kPageStoppedText; },
                std::chrono::seconds(60)));
  EXPECT_TRUE(window_->ForTests().PageStoppedNotice().get_visible());
  EXPECT_TRUE(WaitUntil([&] { return test::DescendantsNamed("WebKitWebProcess") != processes; }));
  for (pid_t pid : processes) kill(pid, SIGCONT);  // in case it was not ended

  const int completed = completed_;
  Click(window_->ForTests().ToolButtonRefresh);
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  WaitShown();
  EXPECT_FALSE(window_->ForTests().PageStoppedNotice().get_visible());
  EXPECT_NE(View(evHTML).find("<p>marker</p>"), std::string::npos);
}

// A page's process at the kernel's bound on its mappings spins without an
// answer, which the engine does not see: it is ended while a load is under
// way, and then it is a page that stopped. The bound is lowered here to below
// what any page's process holds; the page never answers, so that the load
// lasts.
TEST_F(ExtractionTest, APageProcessAtTheBoundOfItsMappingsIsEnded) {
  server_.Serve("/page", Html("<html><body><p>marker</p></body></html>"));
  test::LoopbackServer::Response silent;
  silent.hang = true;
  server_.Serve("/silent", silent);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  const std::vector<pid_t> processes = test::DescendantsNamed("WebKitWebProcess");
  ASSERT_FALSE(processes.empty());
  // Under the bound, a process stays through a load that lasts.
  window_->ForTests().WebBrowser1.Navigate(server_.Url("/silent"));
  test::RunFor(std::chrono::seconds(2 * browser::PageProcess::kMappingWatchSeconds + 1));
  EXPECT_EQ(test::DescendantsNamed("WebKitWebProcess"), processes);
  EXPECT_NE(window_->ForTests().StatusText().get_text(), kPageStoppedText);

  window_->ForTests().WebBrowser1.SetMappingLimit(browser::PageProcess::kSpareMappings + 1);
  EXPECT_TRUE(
      WaitUntil([&] { return window_->ForTests().StatusText().get_text() == kPageStoppedText; },
                std::chrono::seconds(30)));
  EXPECT_TRUE(window_->ForTests().PageStoppedNotice().get_visible());
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<pid_t> now = test::DescendantsNamed("WebKitWebProcess");
    return std::none_of(processes.begin(), processes.end(), [&](pid_t pid) {
      return std::find(now.begin(), now.end(), pid) != now.end();
    });
  }));
  for (const std::string& report : TakeErrorReports()) ADD_FAILURE() << "reported: " << report;

  window_->ForTests().WebBrowser1.SetMappingLimit(platform::MappingLimit());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/page")));
  EXPECT_FALSE(window_->ForTests().PageStoppedNotice().get_visible());
  EXPECT_NE(View(evHTML).find("<p>marker</p>"), std::string::npos);
}

// A post whose answer was still coming when its page's process was ended at
// the bound is posted again by Refresh, and the new answer is shown. The
// answer's start is long enough for the engine to show it at once.
TEST_F(ExtractionTest, RefreshPostsAgainAPostWhoseProcessWasEnded) {
  server_.Serve("/form", Html("<html><body><p>the form</p></body></html>"));
  test::LoopbackServer::Response coming =
      Html("<html><body><p>the first answer</p><!--" + std::string(1024, ' ') + "-->");
  coming.trickle = true;
  server_.Serve("/posted", coming);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/form")));
  webkit_web_view_evaluate_javascript(
      window_->ForTests().WebBrowser1.view(),
      "const form = document.createElement('form'); form.method = 'post';"
      "form.action = '/posted'; const field = document.createElement('input');"
      "field.name = 'q'; field.value = 'v'; form.appendChild(field);"
      "document.body.appendChild(form); form.submit();",
      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(WaitUntil([&] {
    const char* shown = webkit_web_view_get_uri(window_->ForTests().WebBrowser1.view());
    return shown != nullptr && shown == server_.Url("/posted");
  }));
  window_->ForTests().WebBrowser1.SetMappingLimit(browser::PageProcess::kSpareMappings + 1);
  ASSERT_TRUE(
      WaitUntil([&] { return window_->ForTests().StatusText().get_text() == kPageStoppedText; },
                std::chrono::seconds(30)));
  window_->ForTests().WebBrowser1.SetMappingLimit(platform::MappingLimit());
  server_.Serve("/posted", Html("<html><body><p>the answer</p></body></html>"));

  const int completed = completed_;
  Click(window_->ForTests().ToolButtonRefresh);
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  WaitShown();
  EXPECT_EQ(server_.RequestsOf("/posted"), 2);
  EXPECT_EQ(server_.MethodOf("/posted"), "POST");
  EXPECT_EQ(server_.RequestsOf("/form"), 1);
  EXPECT_FALSE(window_->ForTests().PageStoppedNotice().get_visible());
  EXPECT_NE(View(evHTML).find("<p>the answer</p>"), std::string::npos);
  for (const std::string& report : TakeErrorReports()) ADD_FAILURE() << "reported: " << report;
}

// A large document whose text is small still renews its process: it is the
// document the process holds, also where it came in chunks, with no length.
// The mark is lowered to a size loaded at once.
TEST_F(ExtractionTest, ALargeDocumentReadOnlyAsTextRenewsItsProcess) {
  test::LoopbackServer::Response wordy =
      Html("<html><body><p>x</p><!--" + std::string(400, '-') + "--></body></html>");
  server_.Serve("/wordy", wordy);
  wordy.chunked = true;
  server_.Serve("/wordy-chunked", wordy);
  server_.Serve("/next", Html("<html><body><p>the next one</p></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  View(evText);
  window_->ForTests().WebBrowser1.SetProcessRenewalBytes(200);
  for (const char* page : {"/wordy", "/wordy-chunked"}) {
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url(page)));
    ASSERT_EQ(View(evText), "x\r\n");  // a text far below the mark
    const std::vector<pid_t> before = test::DescendantsNamed("WebKitWebProcess");
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/next")));
    EXPECT_TRUE(ProcessRenewed(before)) << page;
    EXPECT_EQ(View(evText), "the next one\r\n");
  }
}

// A process that nears the bound on its mappings after a large document is
// renewed before the next page, where the watch of a load would have had to
// end it. The bound is lowered to near four times the mappings the process
// has, a share it holds but far from the bound.
TEST_F(ExtractionTest, AProcessWithManyMappingsIsRenewedBeforeTheNextPage) {
  const std::string large = "<html><body><p>large</p><!--" +
                            std::string(browser::PageProcess::kMappingsLookBytes, '-') +
                            "--></body></html>";
  server_.Serve("/large", Html(large));
  server_.Serve("/small", Html("<html><body><p>small</p></body></html>"));
  server_.Serve("/next", Html("<html><body><p>the next one</p></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Step {
    const char* before;
    bool lowered;
    bool renewed;
  } steps[] = {
      {"/small", true, false},   // nothing large held: not looked at
      {"/large", false, false},  // far from the kernel's bound
      {"/large", true, true},
  };
  for (const Step& step : steps) {
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url(step.before)));
    const std::vector<pid_t> before = test::DescendantsNamed("WebKitWebProcess");
    std::size_t mappings = 0;  // of the process that has most
    for (pid_t pid : before) mappings = std::max(mappings, platform::MappingCount(pid).value_or(0));
    ASSERT_GT(mappings, 0u);
    window_->ForTests().WebBrowser1.SetMappingLimit(
        step.lowered ? mappings * browser::PageProcess::kRenewalShareOfMappings * 9 / 10
                     : platform::MappingLimit());
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/next")));
    window_->ForTests().WebBrowser1.SetMappingLimit(platform::MappingLimit());
    if (step.renewed) {
      EXPECT_TRUE(ProcessRenewed(before)) << step.before;
    } else {
      const std::vector<pid_t> now = test::DescendantsNamed("WebKitWebProcess");
      EXPECT_TRUE(std::any_of(before.begin(), before.end(), [&](pid_t pid) {
        return std::find(now.begin(), now.end(), pid) != now.end();
      })) << step.before;
    }
    EXPECT_NE(View(evHTML).find("the next one"), std::string::npos) << step.before;
    EXPECT_FALSE(window_->ForTests().PageStoppedNotice().get_visible()) << step.before;
  }
}

// A page's process that held a very large document gets no other page (the
// engine's allocator can leave it unable to finish one): the next load, the
// window's or the page's own, has a process of its own, with no word of a
// stop, and Back still finds the page before. The mark is lowered here to a
// size the engine loads at once.
TEST_F(ExtractionTest, APageAfterAVeryLargeDocumentGetsANewProcess) {
  server_.Serve("/large", Html("<html><body><p>the large one</p></body></html>"));
  server_.Serve("/next", Html("<html><body><p>the next one</p></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  window_->ForTests().WebBrowser1.SetProcessRenewalBytes(40);
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/large")));
  const auto renewed = [&](const std::vector<pid_t>& before) { return ProcessRenewed(before); };
  const auto shows = [&](const char* marker) {
    EXPECT_NE(View(evHTML).find(marker), std::string::npos) << marker;
    EXPECT_FALSE(window_->ForTests().PageStoppedNotice().get_visible()) << marker;
    EXPECT_NE(window_->ForTests().StatusText().get_text(), kPageStoppedText) << marker;
  };

  std::vector<pid_t> before = test::DescendantsNamed("WebKitWebProcess");
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/next")));
  EXPECT_TRUE(renewed(before)) << "typed";
  shows("the next one");

  // The page's own move to another page; but a frame's load and a form's
  // post keep the process.
  const auto page_script = [&](const char* script) {
    webkit_web_view_evaluate_javascript(window_->ForTests().WebBrowser1.view(), script, -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  };
  before = test::DescendantsNamed("WebKitWebProcess");
  int completed = completed_;
  page_script("location.href = '/large';");
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  WaitShown();
  EXPECT_TRUE(renewed(before)) << "the page's own";
  shows("the large one");

  before = test::DescendantsNamed("WebKitWebProcess");
  int requests = server_.RequestsOf("/next");
  completed = completed_;
  page_script(
      "const form = document.createElement('form'); form.method = 'post';"
      "form.action = '/next'; document.body.appendChild(form); form.submit();");
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  WaitShown();
  EXPECT_EQ(server_.RequestsOf("/next"), requests + 1);
  EXPECT_EQ(window_->ForTests().WebBrowser1.DocumentUrl(), server_.Url("/next"));
  EXPECT_EQ(test::DescendantsNamed("WebKitWebProcess"), before) << "a post";
  shows("the next one");

  requests = server_.RequestsOf("/large");
  page_script(
      "const frame = document.createElement('iframe'); frame.src = '/large';"
      "document.body.appendChild(frame);");
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestsOf("/large") > requests; }));
  test::RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(window_->ForTests().WebBrowser1.DocumentUrl(), server_.Url("/next"));
  EXPECT_EQ(test::DescendantsNamed("WebKitWebProcess"), before) << "a frame";

  before = test::DescendantsNamed("WebKitWebProcess");
  completed = completed_;
  Click(window_->ForTests().ToolButtonBack);
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  WaitShown();
  EXPECT_TRUE(renewed(before)) << "back";
  shows("the large one");

  // After a frame's load the page's own move still gets one, and the page
  // loads once.
  requests = server_.RequestsOf("/next");
  page_script(
      "const frame = document.createElement('iframe'); frame.src = '/next';"
      "document.body.appendChild(frame);");
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestsOf("/next") > requests; }));
  before = test::DescendantsNamed("WebKitWebProcess");
  completed = completed_;
  page_script("location.href = '/next';");
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  WaitShown();
  EXPECT_TRUE(renewed(before)) << "the page's own, after a frame";
  shows("the next one");
  test::RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(completed_, completed + 1);

  // The page's own move in the history stays a move in it.
  completed = completed_;
  page_script("history.back();");
  ASSERT_TRUE(WaitUntil([&] { return completed_ > completed; }));
  WaitShown();
  shows("the large one");
  EXPECT_TRUE(webkit_web_view_can_go_forward(window_->ForTests().WebBrowser1.view()));

  // Below the mark the process stays.
  window_->ForTests().WebBrowser1.SetProcessRenewalBytes(std::size_t{1} << 20);
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/large")));
  before = test::DescendantsNamed("WebKitWebProcess");
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/next")));
  EXPECT_EQ(test::DescendantsNamed("WebKitWebProcess"), before);
  for (const std::string& report : TakeErrorReports()) ADD_FAILURE() << "reported: " << report;
}

TEST_F(ExtractionTest, DecodesEveryViewFromThePagesCharacterSet) {
  server_.Serve("/utf8", Html("<html><head><meta charset=\"utf-8\"></head>"
                              "<body><p>Příliš žluťoučký kůň €</p></body></html>"));
  server_.Serve("/cp1250",
                Html("<html><head><meta charset=\"windows-1250\"></head>"
                     "<body><p>P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2</p></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  for (const char* page : {"/utf8", "/cp1250"}) {
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url(page)));
    for (int view : {evSource, evHTML, evHTMLNoScripts, evText}) {
      std::string text = View(view);
      EXPECT_NE(text.find("Příliš žluťoučký kůň"), std::string::npos)
          << page << " view " << view << ": " << text;
    }
  }
}

// A page of no bytes shows an empty source; a byte-order mark is not shown.

TEST_F(ExtractionTest, TheSourceOfAnEmptyPageIsEmpty) {
  server_.Serve("/empty", Html(""));
  // Not empty: its NUL shows as two NULs do, each as U+FFFD.
  server_.Serve("/one-nul", Html(std::string(1, '\0')));
  server_.Serve("/two-nuls", Html(std::string(2, '\0')));
  // The same without a length: in chunks.
  test::LoopbackServer::Response chunked = Html(std::string(1, '\0'));
  chunked.chunked = true;
  server_.Serve("/one-nul-chunked", chunked);
  chunked.body.clear();
  server_.Serve("/empty-chunked", chunked);
  server_.Serve("/marked",
                Html("\xEF\xBB\xBF<html><body>marked</body></html>", "text/html; charset=utf-8"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/empty")));
  EXPECT_EQ(View(evSource), "");
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/two-nuls")));
  EXPECT_EQ(View(evSource), "\xEF\xBF\xBD\xEF\xBF\xBD");
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/one-nul")));
  EXPECT_EQ(View(evSource), "\xEF\xBF\xBD");
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/one-nul-chunked")));
  EXPECT_EQ(View(evSource), "\xEF\xBF\xBD");
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/empty-chunked")));
  EXPECT_EQ(View(evSource), "");
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/marked")));
  EXPECT_EQ(View(evSource), "<html><body>marked</body></html>");
}

// A page whose root element it replaced by an SVG one: every view shows
// what the root has, and no script of ours fails in front of the user.

TEST_F(ExtractionTest, AnSvgRootShowsItsOwnTextInEveryView) {
  const std::string page =
      "<html><body><p>gone</p><script>"
      "const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');"
      "const t = document.createElementNS('http://www.w3.org/2000/svg', 'text');"
      "t.textContent = 'drawn words'; svg.appendChild(t);"
      "document.replaceChild(svg, document.documentElement);"
      "</script></body></html>";
  server_.Serve("/svgroot", Html(page));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/svgroot")));
  EXPECT_EQ(View(evSource), page);
  EXPECT_EQ(View(evHTML), "<svg><text>drawn words</text></svg>\r\n");
  EXPECT_EQ(View(evHTMLNoScripts).find("<script"), std::string::npos);
  EXPECT_EQ(View(evText), "drawn words\r\n");
  for (const std::string& report : TakeErrorReports()) ADD_FAILURE() << "reported: " << report;
}

TEST_F(ExtractionTest, ScriptFreeViewIsTheHtmlViewWithoutScripts) {
  server_.Serve("/scripts", Html("<html><head><SCRIPT>var a = '<b>';</SCRIPT></head><body>"
                                 "<p>kept</p><Script type='text/javascript'>\nf();\n</sCrIpT>"
                                 "<noscript>n</noscript></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/scripts")));
  std::string html = View(evHTML);
  std::string stripped = View(evHTMLNoScripts);
  ASSERT_GE(html.size(), 2u);
  EXPECT_EQ(stripped, StripScripts(html.substr(0, html.size() - 2)) + "\r\n");
  EXPECT_EQ(stripped.find("f();"), std::string::npos);
  EXPECT_NE(stripped.find("<p>kept</p>"), std::string::npos);
  EXPECT_NE(stripped.find("<noscript>"), std::string::npos);
}

// A text of several pieces, with a character outside the BMP across the
// first edge between pieces: every view holds it whole.

TEST_F(ExtractionTest, ALongTextArrivesWholeInPieces) {
  const std::size_t piece = browser::WebBrowser::kReadPieceUnits;
  const std::string head = "<html><head></head><body>";  // 25 units
  std::string body;
  for (std::size_t units = head.size(); units + 1 < piece; ++units) body += "\xC5\xBE";  // ž
  body += "\xF0\x9F\x98\x80";  // 😀, in units piece - 1 and piece
  body += std::string(piece + piece / 2, 'a') + "end";
  const std::string page = head + body + "</body></html>";
  server_.Serve("/long", Html(page, "text/html; charset=utf-8"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/long")));
  EXPECT_TRUE(View(evHTML) == page + "\r\n") << "the HTML view differs from the page";
  EXPECT_TRUE(View(evText).find(body) != std::string::npos) << "the text view lacks the body";
}

// The source view's rule for NUL holds in the views the engine answers too.

TEST_F(ExtractionTest, ANulInTheDocumentDoesNotEndItsViews) {
  server_.Serve("/nul", Html("<html><body><p id=p></p><script>"
                             "document.getElementById('p').textContent = 'a\\0b';"
                             "</script></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/nul")));
  for (int view : {evHTML, evText}) {
    std::string text = View(view);
    EXPECT_NE(text.find("a\xEF\xBF\xBD"
                        "b"),
              std::string::npos)
        << "view " << view << ": " << text;
  }
  EXPECT_NE(View(evHTML).find("</html>"), std::string::npos);
}

TEST_F(ExtractionTest, APageCannotFoolTheViewsByRedefiningThem) {
  server_.Serve(
      "/liar",
      Html("<html><body><p>truth</p><script>"
           "Object.defineProperty(Element.prototype, 'outerHTML', {get() { return 'lie'; }});"
           "Object.defineProperty(HTMLElement.prototype, 'outerText', {get() { return 'lie'; }});"
           "</script></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/liar")));
  EXPECT_NE(View(evHTML).find("<p>truth</p>"), std::string::npos);
  EXPECT_EQ(View(evText).substr(0, 5), "truth");
}

TEST_F(ExtractionTest, HtmlViewShowsTheLiveTreeAndSourceViewTheSource) {
  server_.Serve("/live", Html("<html><body><p>static</p><script>"
                              "document.body.appendChild(document.createElement('p')).id = 'added';"
                              "</script></body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/live")));
  EXPECT_NE(View(evHTML).find("<p id=\"added\"></p>"), std::string::npos);
  std::string source = View(evSource);
  EXPECT_EQ(source.find("id=\"added\""), std::string::npos);
  EXPECT_NE(source.find("createElement"), std::string::npos);
}

TEST_F(ExtractionTest, ErrorPagesAreDocumentsLikeAnyOther) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/missing")));
  EXPECT_NE(View(evText).find("Not found"), std::string::npos);

  // A refused connection is no document (see the browsing test): its views
  // are empty, and nothing is reported.
  const int shown = shown_;
  window_->ForTests().txtAddress.set_text("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
  Click(window_->ForTests().ToolButtonGo);
  ASSERT_TRUE(WaitUntil([&] { return shown_ > shown; }));
  EXPECT_EQ(View(evText), "");
  EXPECT_TRUE(TakeErrorReports().empty());

  // The window goes on working.
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/start")));
  EXPECT_EQ(View(evText), "start\r\n");
}

TEST_F(ExtractionTest, ADocumentThatIsNotHtmlIsReportedAfterATabChange) {
  server_.Serve("/doc.xml",
                Html("<?xml version=\"1.0\"?><root><item>x</item></root>", "application/xml"));
  server_.Serve(
      "/picture.svg",
      Html("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>drawn</text></svg>", "image/svg+xml"));
  ASSERT_NO_FATAL_FAILURE(Open());
  // The address box and the view stay as the document before left them.
  ASSERT_EQ(View(evText), "start\r\n");
  for (const char* path : {"/picture.svg", "/doc.xml"}) {
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url(path)));
    EXPECT_EQ(std::string(window_->ForTests().txtAddress.get_text()),
              server_.Url(path));  // as typed, kept
    EXPECT_EQ(window_->ForTests().memSource.Text(), "start\r\n") << path;
  }
  EXPECT_TRUE(TakeErrorReports().empty());  // after a completed document: dropped
  for (int view : {evHTML, evText, evSource}) {
    EXPECT_EQ(View(view), "") << view;
    EXPECT_EQ(TakeErrorReports(), std::vector<std::string>{"Interface not supported."}) << view;
  }
}

TEST_F(ExtractionTest, ViewsBeforeAnyPage) {
  ASSERT_NO_FATAL_FAILURE(Open("/hang"));
  EXPECT_EQ(View(evHTML), "");
  EXPECT_EQ(View(evHTMLNoScripts), "\r\n");
  EXPECT_EQ(View(evText), "");
  EXPECT_EQ(View(evSource), "");
  EXPECT_TRUE(TakeErrorReports().empty());
}

TEST_F(ExtractionTest, ANewViewStartsAtItsFirstLineWithNothingSelected) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "<p>line " + std::to_string(i) + "</p>\n";
  server_.Serve("/long", Html("<html><body>\n" + body + "</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/long")));
  View(evSource);

  // The user scrolls down and selects a little.
  test::UserInput input(*window_);
  input.Click(window_->ForTests().memSource);
  for (int i = 0; i < 3; ++i) {
    input.Press(XK_Page_Down);
    input.Release(XK_Page_Down);
  }
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().memSource.TopRow() > 10; }));
  window_->ForTests().memSource.Select(40, 10);

  View(evText);
  EXPECT_EQ(window_->ForTests().memSource.TopRow(), 0u);
  EXPECT_EQ(window_->ForTests().memSource.SelectionLength(), 0u);
  EXPECT_EQ(window_->ForTests().memSource.Text().substr(0, 6), "line 0");
}

}  // namespace
}  // namespace velliper

namespace velliper {
namespace {

// Format, by its key, lays out the three markup views of a one-line page
// for reading, and what Save and Preview write is what is shown.
TEST_F(ExtractionTest, FormatLaysOutTheMarkupViews) {
  const std::string page =
      "<html><head><title>M</title><script>var a = 1 < 2;</script></head><body><div><p>one</p>"
      "<p>two</p></div></body></html>";
  server_.Serve("/minified", Html(page));
  ASSERT_NO_FATAL_FAILURE(RegisterViewer("format"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/minified")));
  const std::string text = View(evText);
  View(evHTML);
  test::UserInput input(*window_);
  const int shown = shown_;
  input.Tap(XK_m, {XK_Control_L, XK_Shift_L});
  ASSERT_TRUE(WaitUntil([&] { return shown_ > shown; }));
  const std::string body =
      "  <body>\n    <div>\n      <p>one</p>\n      <p>two</p>\n    </div>\n  </body>\n</html>";
  const struct {
    int view;
    std::string shown;
  } cases[] = {
      {evHTML,
       "<html>\n  <head>\n    <title>M</title>\n    <script>var a = 1 < 2;</script>\n  </head>\n" +
           body + "\r\n"},
      {evHTMLNoScripts, "<html>\n  <head>\n    <title>M</title>\n  </head>\n" + body + "\r\n"},
      {evSource,
       "<html>\r\n  <head>\r\n    <title>M</title>\r\n    <script>var a = 1 < 2;</script>\r\n"
       "  </head>\r\n  <body>\r\n    <div>\r\n      <p>one</p>\r\n      <p>two</p>\r\n"
       "    </div>\r\n  </body>\r\n</html>"},
  };
  const std::string working = std::string(std::getenv("XDG_CACHE_HOME")) + "/VelliperFiles/";
  window_->ForTests().cmdWordWrapClick();  // the file's lines are then the text's own
  for (const auto& c : cases) {
    EXPECT_EQ(View(c.view), c.shown) << c.view;
    window_->ForTests().cmdPreviewClick();
    std::string file =
        test::ReadAll(working + ViewFileFor(static_cast<TExtractionView>(c.view)).name);
    EXPECT_NE(file.find("    <div>\r\n      <p>one</p>"), std::string::npos) << file;
  }
  EXPECT_EQ(View(evText), text);  // the text is no markup

  input.Tap(XK_m, {XK_Control_L, XK_Shift_L});
  EXPECT_TRUE(WaitUntil([&] { return View(evHTML).find("<html><head>") == 0; }));
}

}  // namespace
}  // namespace velliper

namespace velliper {
namespace {

// A link's value in an HTML view opens its address, resolved against the
// page's base, by Ctrl+click and by Enter; one that would run script does not.
TEST_F(ExtractionTest, LinksOfTheHtmlViewsOpen) {
  const std::string long_query(200, 'q');
  server_.Serve("/linked",
                Html("<html><head><base href=\"/sub/\"></head><body><a href=\"next.html?" +
                     long_query + "\">next</a></body></html>"));
  server_.Serve("/sub/next.html", Html("<html><body>next</body></html>"));
  server_.Serve("/scripted", Html("<html><body><a href=\"javascript:location='/ran'\">x</a>"
                                  "</body></html>"));
  server_.Serve("/ran", Html("<html><body>ran</body></html>"));
  ASSERT_NO_FATAL_FAILURE(Open());
  Memo& pane = window_->ForTests().memSource;
  test::UserInput input(*window_);
  auto opened_next = [&] {
    return WaitUntil([&] {
      return window_->ForTests().WebBrowser1.DocumentUrl().rfind(server_.Url("/sub/next.html"),
                                                                 0) == 0;
    });
  };

  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/linked")));
  View(evHTML);
  pane.SetLineNumbers(false);
  test::DrainEvents();
  ASSERT_TRUE(WaitUntil([&] { return pane.ColouredTo(pane.Text().size()); }));
  // Wrapped, the value begins the second row and fills it.
  ASSERT_TRUE(pane.WordWrap());
  input.Press(XK_Control_L);
  input.ClickAt(pane, pane.get_width() / 2.0, 25);
  input.Release(XK_Control_L);
  EXPECT_TRUE(opened_next());
  EXPECT_EQ(std::string(window_->ForTests().txtAddress.get_text()),
            server_.Url("/sub/next.html") + "?" + long_query);

  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/linked")));
  View(evSource);
  pane.Select(pane.Text().find("next.html") + 2, 0);
  pane.grab_focus();
  input.Tap(XK_Return);
  EXPECT_TRUE(opened_next());

  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/scripted")));
  View(evHTML);
  pane.Select(pane.Text().find("location") + 2, 0);
  pane.grab_focus();
  input.Tap(XK_Return);
  test::RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(server_.RequestsOf("/ran"), 0);
}

}  // namespace
}  // namespace velliper

namespace velliper {
namespace {

// A page that states no character set, in UTF-8: the source view decodes it
// again in the set picked from the pane's menu, by keys alone, and Save
// writes the page's bytes as they came. The pick goes with the page.
TEST_F(ExtractionTest, TheSourceIsDecodedAgainInAPickedSet) {
  const std::string page = "<html><body>\xC3\xA9t\xC3\xA9 caf\xC3\xA9</body></html>";
  server_.Serve("/unstated", Html(page));
  ASSERT_NO_FATAL_FAILURE(RegisterViewer("charset"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/unstated")));
  Memo& pane = window_->ForTests().memSource;
  EXPECT_EQ(View(evSource),
            "<html><body>\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9 caf\xC3\x83\xC2\xA9</body></html>");

  pane.grab_focus();
  test::DrainEvents();
  test::UserInput input(*window_);
  const int shown = shown_;
  input.Tap(XK_F10, {XK_Shift_L});
  ASSERT_TRUE(WaitUntil([&] {
    Gtk::Widget* item = test::FindByName(pane, "Character Set of the Source");
    return item != nullptr && item->is_drawable();
  }));
  input.Tap(XK_h);
  ASSERT_TRUE(WaitUntil([&] {
    Gtk::Widget* item = test::FindByName(pane, "UTF-8");
    return item != nullptr && item->is_drawable();
  }));
  // Down to UTF-8, which comes after the page's own set.
  auto on_utf8 = [&] {
    Gtk::Widget* item = test::FindByName(pane, "UTF-8");
    Gtk::Widget* focus = item != nullptr ? item->get_root()->get_focus() : nullptr;
    return focus != nullptr && (focus == item || item->is_ancestor(*focus));
  };
  for (int down = 0; down < 5 && !on_utf8(); ++down) {
    input.Tap(XK_Down);
    WaitUntil(on_utf8, std::chrono::milliseconds(300));
  }
  ASSERT_TRUE(on_utf8());
  input.Tap(XK_Return);
  ASSERT_TRUE(WaitUntil([&] { return shown_ > shown; }));
  EXPECT_EQ(pane.Text(), page);
  const std::string working = std::string(std::getenv("XDG_CACHE_HOME")) + "/VelliperFiles/";
  window_->ForTests().cmdPreviewClick();
  // The page's bytes, in lines as Save writes them.
  EXPECT_EQ(test::ReadAll(working + ViewFileFor(evSource).name), page + "\r\n");

  // Another page, and this one again: each in its own set.
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/start")));
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/unstated")));
  EXPECT_NE(View(evSource), page);
}

}  // namespace
}  // namespace velliper

namespace velliper {
namespace {

// What the scripts changed, by its key: the parsed document against the
// live one, the lines apart, and Preview writes it as a diff.
TEST_F(ExtractionTest, TheChangesOfTheScripts) {
  server_.Serve("/changed", Html("<html><body><p id=\"a\">one</p><p id=\"b\">two</p><script>"
                                 "document.getElementById('a').textContent = 'ONE';"
                                 "document.getElementById('b').remove();</script></body></html>"));
  ASSERT_NO_FATAL_FAILURE(RegisterViewer("changes"));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/changed")));
  View(evHTML);
  test::UserInput input(*window_);
  const int shown = shown_;
  input.Tap(XK_d, {XK_Control_L, XK_Shift_L});
  ASSERT_TRUE(WaitUntil([&] { return shown_ > shown; }));
  const std::string diff =
      "--- parsed\n+++ live\n@@ -1,8 +1,7 @@\n <html>\n   <head></head>\n   <body>\n"
      "-    <p id=\"a\">one</p>\n-    <p id=\"b\">two</p>\n+    <p id=\"a\">ONE</p>\n"
      "     <script>document.getElementById('a').textContent = 'ONE';document.getElementById('b')"
      ".remove();</script>\n   </body>\n </html>";
  EXPECT_EQ(window_->ForTests().memSource.Text(), diff + "\r\n");
  window_->ForTests().cmdPreviewClick();
  const std::string working = std::string(std::getenv("XDG_CACHE_HOME")) + "/VelliperFiles/";
  EXPECT_NE(test::ReadAll(working + ViewFileFor(evChanges).name).find("+    <p id=\"a\">ONE</p>"),
            std::string::npos);
  // A tab shows its view again.
  EXPECT_EQ(View(evHTML).rfind("<html><head></head><body><p id=\"a\">ONE</p>", 0), 0u);
}

}  // namespace
}  // namespace velliper

namespace velliper {
namespace {

// Tab clicks faster than a large page's views are read: the last click
// wins, in the pressed tab and in the pane.
TEST_F(ExtractionTest, TheLastTabClickedWins) {
  std::string page = "<!DOCTYPE html><html><body><script>var s = 1;</script>\n";
  for (int line = 0; page.size() < (8u << 20); ++line) {
    page += "<p>line " + std::to_string(line) + " of the large page</p>\n";
  }
  page += "</body></html>\n";
  server_.Serve("/large", Html(page));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/large")));
  std::array<std::string, 4> starts;  // of each view
  for (int view : {evSource, evHTML, evHTMLNoScripts, evText}) {
    starts[static_cast<std::size_t>(view)] = View(view).substr(0, 200);
  }
  std::mt19937 random(3);
  test::UserInput input(*window_);
  for (int run = 0; run < 2; ++run) {
    int last = window_->ForTests().TabIndex();
    for (int click = 0; click < 20; ++click) {
      int tab = static_cast<int>(random() % 4);
      if (tab == last) tab = (tab + 1) % 4;
      input.Click(window_->ForTests().Tab(static_cast<std::size_t>(tab)));
      last = tab;
      test::RunFor(std::chrono::milliseconds(20 + random() % 31));
    }
    const std::string& wanted = starts[static_cast<std::size_t>(last)];
    EXPECT_TRUE(WaitUntil(
        [&] {
          return window_->ForTests().TabIndex() == last &&
                 window_->ForTests().memSource.Text().compare(0, wanted.size(), wanted) == 0;
        },
        std::chrono::seconds(20)))
        << "run " << run << ": tab " << window_->ForTests().TabIndex() << " for " << last;
  }
}

}  // namespace
}  // namespace velliper
