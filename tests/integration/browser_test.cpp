// The engine host on its own, with the real engine and a loopback server.
#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <optional>

#include "browser/web_browser.h"
#include "core/identity.h"
#include "platform/resources.h"
#include "support/connection.h"
#include "support/loopback_server.h"
#include "support/wait.h"

namespace velliper::browser {
namespace {

using test::WaitUntil;

class WebBrowserTest : public testing::Test {
 protected:
  WebBrowserTest() {
    browser_.signal_document_complete().connect([this] { ++completed_; });
    server_.Serve("/a", {200, "text/html", "<html><body><p>page a</p></body></html>", ""});
    server_.Serve("/b", {200, "text/html", "<html><body><p>page b</p></body></html>", ""});
  }

  void Load(const std::string& path) {
    int before = completed_;
    browser_.Navigate(server_.Url(path));
    ASSERT_TRUE(WaitUntil([&] { return completed_ > before; })) << path;
  }

  std::optional<RootRead> ReadText() {
    std::optional<RootRead> read;
    browser_.ReadRootElement(RootProperty::kOuterText, [&](RootRead r) { read = std::move(r); });
    EXPECT_TRUE(WaitUntil([&] { return read.has_value(); }));
    return read;
  }

  test::LoopbackServer server_;
  WebBrowser browser_{Session::kEphemeral};
  int completed_ = 0;
};

TEST_F(WebBrowserTest, HasNoDocumentBeforeTheFirstLoad) {
  EXPECT_EQ(browser_.ReadyState(), 0);
  EXPECT_FALSE(browser_.HasDocument());
  std::optional<RootRead> read = ReadText();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, RootRead::Status::kNoDocument);
}

TEST_F(WebBrowserTest, ReadyStateFollowsTheLoad) {
  std::vector<int> states;
  test::ScopedConnection recording(
      browser_.signal_progress_change().connect([&] { states.push_back(browser_.ReadyState()); }));
  ASSERT_NO_FATAL_FAILURE(Load("/a"));
  // Progress may be reported before the load starts; from then on the state
  // runs through loading and interactive to complete.
  auto first_load = std::find(states.begin(), states.end(), 1);
  ASSERT_NE(first_load, states.end());
  EXPECT_TRUE(std::all_of(states.begin(), first_load, [](int s) { return s == 0; }));
  EXPECT_TRUE(std::is_sorted(first_load, states.end()));
  EXPECT_NE(std::find(first_load, states.end(), 3), states.end());
  EXPECT_EQ(states.back(), 4);
}

TEST_F(WebBrowserTest, DropsTheAnswerOfAnOlderLoad) {
  ASSERT_NO_FATAL_FAILURE(Load("/a"));
  bool answered = false;
  browser_.ReadRootElement(RootProperty::kOuterText, [&](RootRead) { answered = true; });
  // The engine answers reads faster than a new load starts, so the start of
  // the next load is announced here the way the engine announces it.
  g_signal_emit_by_name(browser_.view(), "load-changed", WEBKIT_LOAD_STARTED);
  ASSERT_NO_FATAL_FAILURE(Load("/b"));
  test::DrainEvents();
  EXPECT_FALSE(answered);
  std::optional<RootRead> read = ReadText();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text, "page b");
}

// A read of many pieces is held in one buffer of the text's own size, which
// the page counts for it: it never grows (and copies) on the way. Characters
// of every UTF-8 length; lone surrogates arrive as U+FFFD, and what follows
// them arrives too.
TEST_F(WebBrowserTest, ALongReadIsHeldInABufferOfItsOwnSize) {
  const std::string pattern = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // aé€😀, 5 units
  const std::size_t repeats = WebBrowser::kReadPieceUnits / 2;          // two and a half pieces
  std::string body;
  for (std::size_t i = 0; i < repeats; ++i) body += pattern;
  server_.Serve("/long", {200, "text/html; charset=utf-8",
                          "<html><body>" + body +
                              "<script>document.body.append('y\\uD800z\\uDC00')</script>"
                              "</body></html>",
                          ""});
  ASSERT_NO_FATAL_FAILURE(Load("/long"));
  std::optional<RootRead> read = ReadText();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->status, RootRead::Status::kOk);
  const std::string end = "y\xEF\xBF\xBDz\xEF\xBF\xBD";
  EXPECT_TRUE(read->text == body + end)
      << "the text differs: " << read->text.size() << " bytes, ending in "
      << read->text.substr(read->text.size() - std::min<std::size_t>(read->text.size(), 12));
  // Room for the line break the pane adds, and no more.
  EXPECT_GE(read->text.capacity(), read->text.size());
  EXPECT_LE(read->text.capacity(), read->text.size() + 2);
}

TEST_F(WebBrowserTest, GoBackWithoutEarlierPageFails) {
  EXPECT_FALSE(browser_.GoBack());
  EXPECT_FALSE(browser_.GoForward());
}

TEST_F(WebBrowserTest, NavigatesAgainAfterTheWebProcessDied) {
  ASSERT_NO_FATAL_FAILURE(Load("/a"));
  bool terminated = false;
  test::ScopedHandler handler(
      browser_.view(),
      g_signal_connect_swapped(browser_.view(), "web-process-terminated",
                               G_CALLBACK(+[](bool* flag) { *flag = true; }), &terminated));
  webkit_web_view_terminate_web_process(browser_.view());
  ASSERT_TRUE(WaitUntil([&] { return terminated; }));

  ASSERT_NO_FATAL_FAILURE(Load("/b"));
  EXPECT_EQ(browser_.DocumentUrl(), server_.Url("/b"));
  std::optional<RootRead> read = ReadText();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text, "page b");
}

TEST_F(WebBrowserTest, ForgetsPendingReadsWhenDestroyed) {
  ASSERT_NO_FATAL_FAILURE(Load("/a"));
  bool answered = false;
  {
    auto other = std::make_unique<WebBrowser>(Session::kEphemeral);
    int done = 0;
    other->signal_document_complete().connect([&] { ++done; });
    other->Navigate(server_.Url("/a"));
    ASSERT_TRUE(WaitUntil([&] { return done > 0; }));
    other->ReadRootElement(RootProperty::kOuterHtml, [&](RootRead) { answered = true; });
  }
  test::DrainEvents();
  ASSERT_NO_FATAL_FAILURE(Load("/b"));  // the engine keeps working
  EXPECT_FALSE(answered);
}

// The built-in pages are the program's own: a page of another origin gets
// nothing of them, by any kind of request; the program's own loads still
// show them.
TEST_F(WebBrowserTest, AnotherOriginReadsNothingOfTheBuiltInPages) {
  platform::RegisterResources();
  server_.Serve("/reader", {200, "text/html", R"(<html><body><script>
const url = 'velliper://app/start.html';
const results = {};
const report = (kind, outcome) => {
  results[kind] = outcome;
  if (Object.keys(results).length === 5) document.title = JSON.stringify(results);
};
const judge = (text) => text && text.includes('Velliper') ? 'read' : 'nothing';
try {
  const sync = new XMLHttpRequest();
  sync.open('GET', url, false);
  sync.send();
  report('sync', judge(sync.responseText));
} catch (e) { report('sync', 'refused'); }
const async = new XMLHttpRequest();
async.onload = () => report('async', judge(async.responseText));
async.onerror = () => report('async', 'refused');
async.open('GET', url);
async.send();
fetch(url).then((r) => r.text()).then((t) => report('fetch', judge(t)),
                                      () => report('fetch', 'refused'));
fetch(url, {mode: 'no-cors'}).then((r) => r.text()).then((t) => report('no-cors', judge(t)),
                                                         () => report('no-cors', 'refused'));
const frame = document.createElement('iframe');
frame.onload = () => {
  try { report('frame', judge(frame.contentDocument.body.innerText)); }
  catch (e) { report('frame', 'refused'); }
};
frame.src = url;
document.body.appendChild(frame);
setTimeout(() => { for (const k of ['sync', 'async', 'fetch', 'no-cors', 'frame'])
                     if (!(k in results)) report(k, 'no answer'); }, 5000);
</script></body></html>)",
                            ""});
  ASSERT_NO_FATAL_FAILURE(Load("/reader"));
  ASSERT_TRUE(WaitUntil([&] { return browser_.Title().starts_with("{"); }));
  for (const char* kind : {"sync", "async", "fetch", "no-cors", "frame"}) {
    EXPECT_EQ(browser_.Title().find(std::string("\"") + kind + "\":\"read\""), std::string::npos)
        << browser_.Title();
  }

  int before = completed_;
  browser_.Navigate(kStartPageURL);
  ASSERT_TRUE(WaitUntil([&] { return completed_ > before; }));
  std::optional<RootRead> read = ReadText();
  ASSERT_TRUE(read);
  EXPECT_NE(read->text.find("Velliper"), std::string::npos) << read->text;
}

}  // namespace
}  // namespace velliper::browser
