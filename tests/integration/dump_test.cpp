// The program's --dump, run as a program against pages of the loopback
// server: its views beside the window's own, its records, a run cut short
// and resumed, shards side by side, and no process left behind.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/identity.h"
#include "core/views.h"
#include "integration/fixtures.h"
#include "support/dump_process.h"
#include "support/gzip.h"
#include "support/processes.h"
#include "support/temp_folder.h"

namespace velliper {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::DumpProcess;
using test::ReadAll;
using test::WaitUntil;

class DumpTest : public PageWindowTest {
 protected:
  DumpTest() {
    root_ = std::string(std::getenv("HOME")) + "/dump";
    fs::remove_all(root_);
    fs::create_directories(root_);
  }

  // A list file of the given lines.
  std::string List(const std::vector<std::string>& lines, const std::string& name = "list") {
    const std::string path = root_ + "/" + name;
    std::ofstream file(path);
    for (const std::string& line : lines) file << line << '\n';
    return path;
  }

  std::vector<std::string> IndexLines(const std::string& folder) {
    std::vector<std::string> lines;
    std::ifstream index(folder + "/index.jsonl");
    for (std::string line; std::getline(index, line);) lines.push_back(line);
    return lines;
  }

  std::string root_;
};

// Each view of --dump --crlf is the file the window writes for that view of
// the same page, byte for byte.

TEST_F(DumpTest, ViewFilesAreTheWindowsOwn) {
  const std::map<std::string, std::string> pages = {
      {"/utf8",
       "<html><head><meta charset=\"utf-8\"><title>\xC3\x9C</title></head>\r\n<body>\r"
       "<p>Gr\xC3\xBC\xC3\x9F\x65, \xE6\x97\xA5\xE6\x9C\xAC \xE2\x80\x94 \xE2\x80\x9Cq\xE2\x80\x9D"
       "</p>\n\n<p>tab\there</p></body></html>\n"},
      {"/cp1250",
       "<html><head><meta charset=\"windows-1250\"></head>\n"
       "<body><p>P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2</p></body></html>\n"},
      {"/written",
       "<html><body><p>before</p><script>document.write('<p>written ' + (1 + 1) + '</p>');"
       "document.body.appendChild(document.createElement('hr'));</script></body></html>"},
      {"/scripts",
       "<html><head><script>var s = '</scr' + 'ipt>';</script><style>p{}</style></head>\n"
       "<body onload=\"void 0\"><p>one</p><script type=\"module\">let a = 1;</script>\n"
       "<noscript>none</noscript><p>two</p></body></html>\n"},
      // No root element: the element views show nothing, not an empty line.
      {"/rootless", "<p>gone</p><script>document.removeChild(document.documentElement)</script>"},
  };
  std::vector<std::string> lines;
  for (const auto& [path, body] : pages) {
    server_.Serve(path, Html(body));
    lines.push_back(json{{"url", server_.Url(path)}, {"id", path.substr(1)}}.dump());
  }
  const std::string out = root_ + "/out";
  DumpProcess dump({"--crlf", "--quiet", "--out=" + out, "--urls=" + List(lines)});
  ASSERT_EQ(dump.Wait(), 0) << dump.Err();

  ASSERT_NO_FATAL_FAILURE(RegisterTestViewer(root_, root_ + "/opened"));
  ASSERT_NO_FATAL_FAILURE(Open());
  window_->ForTests().cmdWordWrapClick();  // Save's lines are then the text's own lines
  const std::string working = std::string(std::getenv("XDG_CACHE_HOME")) + "/VelliperFiles/";
  for (const auto& [path, body] : pages) {
    ASSERT_NO_FATAL_FAILURE(Go(server_.Url(path)));
    for (int view = evSource; view <= evText; ++view) {
      View(view);
      const std::string name = ViewFileFor(static_cast<TExtractionView>(view)).name;
      window_->ForTests().cmdPreviewClick();
      EXPECT_EQ(ReadAll(out + path + "/" + name), ReadAll(working + name)) << path << " " << name;
    }
  }
}

// One run over good pages and every kind of failure: a record per line, in
// the list's order, each failure with its kind, and the good pages read.

TEST_F(DumpTest, ARunRecordsEveryPageInOrder) {
  server_.Serve("/one", Html("<html><body><p>one</p><script>document.body.insertAdjacentHTML("
                             "'beforeend', '<p>by script</p>')</script></body></html>"));
  server_.Serve("/missing",
                {404, "text/html", "<html><body>no such page</body></html>", "", false});
  server_.Serve("/crash", {200, "text/html", "", "", true});
  server_.Serve("/feed",
                Html("<?xml version=\"1.0\"?><feed><title>x</title></feed>", "application/xml"));
  server_.Serve("/two", Html("<html><body>two</body></html>"));
  server_.Serve("/dialogs", Html("<html><body><script>alert(1); confirm('2'); prompt('3');"
                                 "</script>after dialogs</body></html>"));
  server_.Serve("/zip", Html("PK\x03\x04", "application/zip"));
  server_.Serve("/loop", Html("<html><body><script>while (true) {}</script></body></html>"));
  // Nobody is there to answer a print dialog, nor a flood of dialogs.
  server_.Serve("/print", Html("<html><body>printed<script>print()</script></body></html>"));
  server_.Serve("/flood", Html("<html><body><script>for (let i = 0; i < 100; ++i) alert(i);"
                               "for (let i = 0; i < 2000; ++i) { confirm(i); prompt(i); }"
                               "</script>flooded</body></html>"));
  const std::string list = List({"# pages",
                                 server_.Url("/one"),
                                 "",
                                 server_.Url("/hang"),
                                 server_.Url("/missing"),
                                 "not an address",
                                 "{\"id\": 1}",
                                 server_.Url("/crash"),
                                 server_.Url("/feed"),
                                 "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/",
                                 server_.Url("/dialogs"),
                                 server_.Url("/zip"),
                                 server_.Url("/loop"),
                                 server_.Url("/two"),
                                 server_.Url("/print"),
                                 server_.Url("/flood"),
                                 "javascript:alert(1)",
                                 "{\"id\": \"kept\", \"url\": 7}",
                                 "http://a/\x1b]0;title\a",
                                 kHelpURL});
  DumpProcess dump({"--jobs=1", "--timeout=4", "--views=text,html", "--urls=" + list});
  // The page of /crash loses its process while it loads.
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestsOf("/crash") > 0; }, 60s)) << dump.Err();
  for (pid_t pid : test::DescendantsNamed("WebKitWebProcess", dump.Pid())) kill(pid, SIGKILL);
  ASSERT_EQ(dump.Wait(), 1) << dump.Err();

  const std::vector<json> records = dump.Records();
  const std::vector<std::string> kinds = {"",
                                          "timeout",
                                          "http-error",
                                          "invalid-address",
                                          "invalid-address",
                                          "page-crashed",
                                          "not-html",
                                          "network",
                                          "",
                                          "no-document",
                                          "timeout",
                                          "",
                                          "",
                                          "",
                                          "invalid-address",
                                          "invalid-address",
                                          "invalid-address",
                                          ""};
  ASSERT_EQ(records.size(), kinds.size()) << dump.Out();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const json& error = records[i]["error"];
    EXPECT_EQ(error.is_null() ? "" : error["kind"].get<std::string>(), kinds[i]) << records[i];
    if (!error.is_null()) {
      EXPECT_FALSE(error["message"].get<std::string>().empty());
    }
  }
  EXPECT_EQ(records[0]["url"], server_.Url("/one"));
  EXPECT_EQ(records[0]["status"], 200);
  EXPECT_EQ(records[0]["mime_type"], "text/html");
  EXPECT_EQ(records[0]["views"]["text"], "one\n\nby script\n");
  EXPECT_NE(records[0]["views"]["html"].get<std::string>().find("<p>by script</p>"),
            std::string::npos);
  EXPECT_EQ(records[0]["views"].size(), 2u);
  EXPECT_EQ(records[2]["status"], 404);
  EXPECT_EQ(records[2]["views"]["text"], "no such page\n");  // read all the same
  EXPECT_EQ(records[3]["url"], "not an address");
  EXPECT_EQ(records[8]["views"]["text"], "after dialogs\n");
  EXPECT_EQ(records[11]["views"]["text"], "two\n");  // after a page caught in its script
  EXPECT_EQ(records[12]["views"]["text"], "printed\n");
  EXPECT_EQ(records[13]["views"]["text"], "flooded\n");
  EXPECT_EQ(records[15]["id"], "kept");
  EXPECT_NE(records[17]["views"]["text"].get<std::string>().find("Velliper Help"),
            std::string::npos);
  EXPECT_NE(dump.Err().find("not read within 4 s"), std::string::npos) << dump.Err();
  // What a page's address holds cannot reach the terminal raw.
  EXPECT_EQ(dump.Err().find('\x1b'), std::string::npos);
  EXPECT_NE(dump.Err().find("http://a/\\x1b]0;title\\x07"), std::string::npos) << dump.Err();
}

// Pages after a slow one wait for it, a bounded number of them, and their
// records still come in the list's order; so do lines that need no page.

TEST_F(DumpTest, RecordsAfterASlowPageKeepTheirOrder) {
  std::vector<std::string> lines = {server_.Url("/hang")};
  for (int i = 0; i < 40; ++i) {
    server_.Serve("/q" + std::to_string(i),
                  Html("<html><body>" + std::to_string(i) + "</body></html>"));
    lines.push_back(server_.Url("/q" + std::to_string(i)));
  }
  for (int i = 0; i < 40; ++i) lines.push_back("not an address " + std::to_string(i));
  lines.push_back(server_.Url("/q0"));
  DumpProcess dump({"--jobs=2", "--timeout=3", "--views=text", "--urls=" + List(lines)});
  ASSERT_EQ(dump.Wait(), 1) << dump.Err();
  const std::vector<json> records = dump.Records();
  ASSERT_EQ(records.size(), lines.size());
  EXPECT_EQ(records[0]["error"]["kind"], "timeout");
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(records[1 + i]["views"]["text"], std::to_string(i) + "\n") << i;
    EXPECT_EQ(records[41 + i]["error"]["kind"], "invalid-address") << i;
  }
  EXPECT_EQ(records.back()["views"]["text"], "0\n");
}

// A run killed half-way, run again with the same folder, ends with every
// page there once and complete, and reads only the pages it had not.

TEST_F(DumpTest, ARunCutShortResumes) {
  std::vector<std::string> lines;
  for (int i = 0; i < 6; ++i) {
    const std::string path = "/r" + std::to_string(i);
    server_.Serve(path, i == 3 ? test::LoopbackServer::Response{200, "text/html", "", "", true}
                               : Html("<html><body>page " + std::to_string(i) + "</body></html>"));
    lines.push_back(server_.Url(path));
  }
  const std::string list = List(lines);
  const std::string out = root_ + "/out";
  {
    DumpProcess first(
        {"--jobs=1", "--timeout=60", "--views=text", "--out=" + out, "--urls=" + list});
    ASSERT_TRUE(WaitUntil([&] { return server_.RequestsOf("/r3") > 0; }, 60s)) << first.Err();
    first.Kill();
    EXPECT_EQ(first.Wait(), -1);
  }
  EXPECT_EQ(IndexLines(out).size(), 3u);
  // What a kill at a worse moment leaves: half a line, a folder without its record.
  std::ofstream(out + "/index.jsonl", std::ios::app) << "{\"id\":null,\"url\":";
  fs::create_directories(out + "/half");
  std::ofstream(out + "/half/ExtractedText.txt") << "part";

  server_.Serve("/r3", Html("<html><body>page 3</body></html>"));
  DumpProcess second({"--jobs=2", "--views=text", "--out=" + out, "--urls=" + list});
  ASSERT_EQ(second.Wait(), 0) << second.Err();
  EXPECT_EQ(second.Records().size(), 3u) << second.Out();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(server_.RequestsOf("/r" + std::to_string(i)), i == 3 ? 2 : 1) << i;
  }

  std::multiset<std::string> urls;
  for (const std::string& line : IndexLines(out)) {
    const json record = json::parse(line);
    urls.insert(record["url"].get<std::string>());
    const std::string folder = out + "/" + record["folder"].get<std::string>();
    EXPECT_EQ(ReadAll(folder + "/record.json"), line + "\n");
    const std::string page = record["url"].get<std::string>().substr(lines[0].size() - 1);
    EXPECT_EQ(ReadAll(folder + "/ExtractedText.txt"), "page " + page + "\n");
  }
  EXPECT_EQ(urls, std::multiset<std::string>(lines.begin(), lines.end()));
}

// Three shards run at once cover the list, no page twice: in a folder each,
// or all in one folder, whose index then holds every page once.

TEST_F(DumpTest, ShardsCoverTheListOnce) {
  std::vector<std::string> lines;
  for (int i = 0; i < 12; ++i) {
    const std::string path = "/s" + std::to_string(i);
    server_.Serve(path, Html("<html><body>" + path + "</body></html>"));
    lines.push_back(server_.Url(path));
  }
  const std::string list = List(lines);
  for (bool shared : {false, true}) {
    auto out = [&](int shard) {
      return root_ + (shared ? "/shared" : "/shard" + std::to_string(shard));
    };
    std::vector<std::unique_ptr<DumpProcess>> shards;
    for (int i = 0; i < 3; ++i) {
      shards.push_back(std::make_unique<DumpProcess>(
          std::vector<std::string>{"--views=text", "--shard=" + std::to_string(i) + "/3",
                                   "--out=" + out(i), "--urls=" + list}));
    }
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(shards[i]->Wait(), 0) << shards[i]->Err();
      EXPECT_EQ(shards[i]->Records().size(), 4u);
    }
    std::multiset<std::string> urls;
    for (int i = 0; i < (shared ? 1 : 3); ++i) {
      for (const std::string& line : IndexLines(out(i))) {
        const json record = json::parse(line);
        urls.insert(record["url"].get<std::string>());
        EXPECT_EQ(
            ReadAll(out(i) + "/" + record["folder"].get<std::string>() + "/ExtractedText.txt"),
            record["url"].get<std::string>().substr(lines[0].size() - 3) + "\n");
      }
    }
    EXPECT_EQ(urls, std::multiset<std::string>(lines.begin(), lines.end())) << shared;
  }
}

// A second run of a shard on its folder, while the first still writes
// there, is refused at once.

TEST_F(DumpTest, ASecondRunOfAShardIsRefused) {
  const std::string list = List({server_.Url("/hang")});
  const std::string out = "--out=" + root_ + "/out";
  DumpProcess first({"--timeout=60", "--views=text", out, "--urls=" + list});
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestsOf("/hang") > 0; }, 60s)) << first.Err();
  DumpProcess second({"--timeout=60", "--views=text", out, "--urls=" + list});
  EXPECT_EQ(second.Wait(), 3);
  EXPECT_NE(second.Err().find("another run of shard 0/1 is writing in " + root_ + "/out"),
            std::string::npos)
      << second.Err();
  EXPECT_EQ(server_.RequestsOf("/hang"), 1);
  DumpProcess other({"--timeout=1", "--views=text", "--shard=0/2", out, "--urls=" + list});
  EXPECT_EQ(other.Wait(), 1) << other.Err();  // another shard may write beside it
}

// A page that asks to be asked later is, as often as --retries allows:
// after its Retry-After, or after a back-off; the record counts the loads.

TEST_F(DumpTest, RetriesWaitAsTheServerAsks) {
  test::LoopbackServer::Response busy{429, "text/html", "<html><body>busy</body></html>", ""};
  busy.headers["Retry-After"] = "2";
  server_.ServeInTurn("/busy", {busy, busy, Html("<html><body>ready</body></html>")});
  server_.Serve("/down", {503, "text/html", "<html><body>down</body></html>", ""});
  server_.Serve("/once", {429, "text/html", "<html><body>later</body></html>", ""});
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  DumpProcess dump(
      {"--retries=2", "--views=text", server_.Url("/busy"), server_.Url("/down"), closed});
  ASSERT_EQ(dump.Wait(), 1) << dump.Err();
  const std::vector<json> records = dump.Records();
  ASSERT_EQ(records.size(), 3u) << dump.Out();
  EXPECT_EQ(records[0]["attempts"], 3);
  EXPECT_TRUE(records[0]["error"].is_null()) << records[0];
  EXPECT_EQ(records[0]["views"]["text"], "ready\n");
  const std::vector<std::int64_t> times = server_.TimesOf("/busy");
  ASSERT_EQ(times.size(), 3u);
  EXPECT_GE(times[1] - times[0], 2 * G_USEC_PER_SEC);
  EXPECT_GE(times[2] - times[1], 2 * G_USEC_PER_SEC);
  // The last answer stands, read as any error status is.
  EXPECT_EQ(records[1]["attempts"], 3);
  EXPECT_EQ(records[1]["status"], 503);
  EXPECT_EQ(records[1]["error"]["kind"], "http-error");
  EXPECT_EQ(records[1]["views"]["text"], "down\n");
  EXPECT_EQ(server_.RequestsOf("/down"), 3);
  EXPECT_EQ(records[2]["attempts"], 3);
  EXPECT_EQ(records[2]["error"]["kind"], "network");

  // Without --retries, one load.
  DumpProcess once({"--views=text", server_.Url("/once"), server_.Url("/once")});
  ASSERT_EQ(once.Wait(), 1) << once.Err();
  EXPECT_EQ(once.Records().at(0)["attempts"], 1);
  EXPECT_EQ(server_.RequestsOf("/once"), 2);
}

// --settle=idle reads a page once its requests have ended, streams and
// WebSockets not counted; a page that never stops asking is read at its
// timeout. Each record says how it was read.

TEST_F(DumpTest, APageIsReadWhenItsNetworkIsIdle) {
  test::LoopbackServer::Response data = Html("late data", "text/plain");
  data.delay_ms = 1500;
  server_.Serve("/data", data);
  server_.Serve("/fetches", Html("<html><body><p id=\"late\">waiting</p><script>"
                                 "fetch('/data').then(r => r.text()).then(t =>"
                                 " document.getElementById('late').textContent = t)"
                                 "</script></body></html>"));
  server_.Serve("/tick", Html("tick", "text/plain"));
  server_.Serve("/polls", Html("<html><body>polling<script>setInterval(() => fetch('/tick'), 100)"
                               "</script></body></html>"));
  server_.Serve("/events", {200, "text/event-stream", "data: one\n\n", "", false, true});
  server_.ServeWebSocket("/socket");
  server_.Serve("/streams", Html("<html><body>streaming<script>new EventSource('/events');"
                                 "new WebSocket('ws://127.0.0.1:" +
                                 server_.Url("").substr(17) +
                                 "/socket');"
                                 "</script></body></html>"));
  // Content that comes as the page is scrolled to its end.
  server_.Serve("/lazy.png", Html("", "image/png"));
  server_.Serve("/endless",
                Html("<html><body><div style=\"height: 3000px\">top</div><img loading=\"lazy\" "
                     "src=\"/lazy.png\" width=\"10\" height=\"10\"><script>let more = 0;"
                     "addEventListener('scroll', () => {"
                     " if (more < 3 && scrollY + innerHeight >= document.body.scrollHeight - 10)"
                     "  document.body.insertAdjacentHTML('beforeend',"
                     "   '<div style=\"height: 2000px\">more ' + ++more + '</div>'); });"
                     "</script></body></html>"));
  struct Case {
    std::string path;
    std::vector<std::string> options;
    std::string text;
    std::string settled;
    int open_at_least;
  } cases[] = {
      {"/endless", {}, "top\n\n", "load", 0},
      {"/endless", {"--scroll", "--settle=idle"}, "top\n\nmore 1\nmore 2\nmore 3\n", "idle", 0},
      {"/fetches", {"--settle=idle"}, "late data\n", "idle", 0},
      {"/fetches", {}, "waiting\n", "load", 0},
      {"/fetches", {"--settle=idle:100", "--wait-for=#late"}, "late data\n", "selector", 0},
      {"/polls", {"--settle=idle", "--timeout=3"}, "polling\n", "timeout", 0},
      {"/streams", {"--settle=idle:300"}, "streaming\n", "idle", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back("--views=text");
    arguments.push_back(server_.Url(c.path));
    arguments.push_back(server_.Url(c.path));
    DumpProcess dump(arguments);
    const std::string shown = c.path + " " + (c.options.empty() ? "" : c.options.front());
    EXPECT_EQ(dump.Wait(), 0) << shown << ": " << dump.Err();
    const std::vector<json> records = dump.Records();
    ASSERT_EQ(records.size(), 2u) << shown;
    EXPECT_EQ(records[0]["views"]["text"], c.text) << shown;
    EXPECT_EQ(records[0]["settled"], c.settled) << shown;
    EXPECT_GE(records[0]["requests_open"].get<int>(), c.open_at_least) << shown;
    EXPECT_TRUE(records[0]["error"].is_null()) << shown << records[0];
  }
  // The lazy image was asked for by the scrolled page only.
  EXPECT_EQ(server_.RequestsOf("/lazy.png"), 2);
}

// --urls takes a sitemap index by its address, and the sitemaps it names,
// gzip'd or not, as it takes a list.

// The links view: every link of the live document, those its scripts
// added too, resolved against its base, as JSON.
TEST_F(DumpTest, LinksOfTheLiveDocument) {
  server_.Serve(
      "/links",
      Html("<html><head><base href=\"/b/\"><link rel=stylesheet href=\"s.css\"></head><body>"
           "<a href=\"x.html\">  An \n <b>x</b> </a><img src=\"i.png\" alt=\"pic\"><form "
           "action=\"/f\"></form><a href=\"http://[bad\">bad</a><map><area href=\"m\" alt=\"area\">"
           "</map><script>document.body.append(Object.assign(document.createElement('iframe'), "
           "{src: 'added.html'}));</script></body></html>"));
  DumpProcess dump({"--views=links", server_.Url("/links")});
  ASSERT_EQ(dump.Wait(), 0) << dump.Err();
  const std::string base = server_.Url("/b/");
  auto link = [](const char* element, const char* attribute, std::string url, const char* text) {
    return json{{"element", element}, {"attribute", attribute}, {"url", url}, {"text", text}};
  };
  const json expected = json::array({
      link("link", "href", base + "s.css", ""),
      link("a", "href", base + "x.html", "An x"),
      link("img", "src", base + "i.png", "pic"),
      link("form", "action", server_.Url("/f"), ""),
      link("a", "href", "http://[bad", "bad"),  // no address: as written
      link("area", "href", base + "m", "area"),
      link("iframe", "src", base + "added.html", ""),
  });
  EXPECT_EQ(json::parse(dump.Out()), expected) << dump.Out();
}

// What the scripts changed, as a unified diff.
TEST_F(DumpTest, TheChangesOfTheScripts) {
  server_.Serve("/changed", Html("<html><body><p class=\"x\">one</p><script>"
                                 "document.querySelector('p').classList.add('y');"
                                 "document.body.append(document.createElement('hr'));"
                                 "</script></body></html>"));
  DumpProcess dump({"--views=changes", server_.Url("/changed")});
  ASSERT_EQ(dump.Wait(), 0) << dump.Err();
  EXPECT_EQ(dump.Out(),
            "--- parsed\n+++ live\n@@ -1,7 +1,8 @@\n <html>\n   <head></head>\n   <body>\n"
            "-    <p class=\"x\">one</p>\n+    <p class=\"x y\">one</p>\n     <script>"
            "document.querySelector('p').classList.add('y');document.body.append(document."
            "createElement('hr'));</script>\n+    <hr>\n   </body>\n </html>\n");
}

TEST_F(DumpTest, ASitemapIndexByItsAddress) {
  auto urlset = [&](std::vector<std::string> paths) {
    std::string xml =
        "<?xml version=\"1.0\"?><urlset xmlns=\"http://www.sitemaps.org/schemas/"
        "sitemap/0.9\">";
    for (const std::string& path : paths) xml += "<url><loc>" + server_.Url(path) + "</loc></url>";
    return xml + "</urlset>";
  };
  for (const char* path : {"/a", "/b", "/c"}) {
    server_.Serve(path, Html(std::string("<html><body>") + path + "</body></html>"));
  }
  server_.Serve("/one.xml", Html(urlset({"/a", "/b"}), "application/xml"));
  server_.Serve("/two.xml.gz", Html(test::Gzipped(urlset({"/c"})), "application/gzip"));
  server_.Serve("/index.xml",
                Html("<sitemapindex><sitemap><loc>" + server_.Url("/one.xml") +
                         "</loc></sitemap><sitemap><loc>" + server_.Url("/two.xml.gz") +
                         "</loc></sitemap></sitemapindex>",
                     "application/xml"));
  DumpProcess dump({"--views=text", "--urls=" + server_.Url("/index.xml")});
  ASSERT_EQ(dump.Wait(), 0) << dump.Err();
  std::vector<std::string> texts;
  for (const json& record : dump.Records()) texts.push_back(record["views"]["text"]);
  EXPECT_EQ(texts, (std::vector<std::string>{"/a\n", "/b\n", "/c\n"}));
  EXPECT_NE(server_.UserAgentOf("/index.xml").find("Brantover Velliper"), std::string::npos);

  // A sitemap the server does not have stops the run at once, saying which.
  DumpProcess missing({"--views=text", "--urls=" + server_.Url("/none.xml")});
  EXPECT_EQ(missing.Wait(), 3);
  EXPECT_NE(missing.Err().find(server_.Url("/none.xml") + ": HTTP status 404"), std::string::npos)
      << missing.Err();
}

// Manners towards a host: its robots.txt asked for once and obeyed, a pause
// between two of its starts, and no more of its pages at once than asked.

TEST_F(DumpTest, AHostIsReadWithManners) {
  server_.Serve("/robots.txt", Html("User-agent: *\nDisallow: /\n\nUser-agent: Velliper\n"
                                    "Disallow: /private\n",
                                    "text/plain"));
  std::vector<std::string> lines;
  for (int i = 0; i < 5; ++i) {
    const std::string path = "/m" + std::to_string(i);
    test::LoopbackServer::Response page = Html("<html><body>" + path + "</body></html>");
    page.delay_ms = 200;
    server_.Serve(path, page);
    lines.push_back(server_.Url(path));
  }
  lines.insert(lines.begin() + 2, server_.Url("/private/page"));
  const std::string list = List(lines);
  // Every start of the host's requests, in order.
  auto starts = [&] {
    std::vector<std::int64_t> all = server_.TimesOf("/robots.txt");
    for (int i = 0; i < 5; ++i) {
      for (std::int64_t time : server_.TimesOf("/m" + std::to_string(i))) all.push_back(time);
    }
    std::sort(all.begin(), all.end());
    return all;
  };
  {
    DumpProcess dump({"--robots", "--delay=400", "--jobs=4", "--views=text", "--urls=" + list});
    ASSERT_EQ(dump.Wait(), 1) << dump.Err();
    const std::vector<json> records = dump.Records();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[2]["error"]["kind"], "robots");
    EXPECT_EQ(records[2]["error"]["message"],
              "the robots.txt of 127.0.0.1 disallows /private/page");
    EXPECT_EQ(records[5]["views"]["text"], "/m4\n");
    EXPECT_EQ(server_.RequestsOf("/private/page"), 0);
    EXPECT_EQ(server_.RequestsOf("/robots.txt"), 1);
    const std::vector<std::int64_t> times = starts();
    ASSERT_EQ(times.size(), 6u);
    for (std::size_t i = 1; i < times.size(); ++i) {
      EXPECT_GE(times[i] - times[i - 1], 400 * 1000) << i;
    }
  }
  // One page of the host at once: each begins after the one before ended.
  DumpProcess one({"--per-host=1", "--jobs=4", "--views=text",
                   "--urls=" + List({lines[0], lines[1], lines[3]}, "one")});
  ASSERT_EQ(one.Wait(), 0) << one.Err();
  const std::vector<std::int64_t> times = starts();
  ASSERT_EQ(times.size(), 9u);
  for (std::size_t i = 7; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 200 * 1000) << i;
  }
}

// The cookies a run is given go with its requests, those the pages set come
// out in the jar, a header goes with each page's request, and a proxy takes
// every request.

TEST_F(DumpTest, CookiesHeadersAndAProxy) {
  test::LoopbackServer::Response page = Html(
      "<html><body><p id=\"seen\"></p><script>document.getElementById('seen')"
      ".textContent = 'seen ' + document.cookie</script></body></html>");
  page.headers["Set-Cookie"] = "fresh=1; Path=/; Max-Age=3600";
  server_.Serve("/cookies", page);
  server_.Serve("/proxied", Html("<html><body>through the proxy</body></html>"));
  const std::string given = root_ + "/cookies.txt";
  std::ofstream(given) << "# Netscape HTTP Cookie File\n"
                       << "127.0.0.1\tFALSE\t/\tFALSE\t0\tgiven\tyes\n"
                       << "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tsecret\tkept\n";
  const std::string jar = root_ + "/jar.txt";
  // One page after the other, so that the second is sent the first's cookie.
  DumpProcess dump({"--jobs=1", "--cookies=" + given, "--cookie-jar=" + jar,
                    "--header=X-Probe: one", "--header", "Accept-Language: eo", "--views=text",
                    server_.Url("/cookies"), server_.Url("/cookies")});
  ASSERT_EQ(dump.Wait(), 0) << dump.Err();
  const std::vector<json> records = dump.Records();
  ASSERT_EQ(records.size(), 2u);
  // A script sees the cookies but the HTTP-only one.
  EXPECT_EQ(records[0]["views"]["text"], "seen given=yes; fresh=1\n");
  const std::string cookie = server_.HeaderOf("/cookies", "Cookie");
  EXPECT_NE(cookie.find("given=yes"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("secret=kept"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("fresh=1"), std::string::npos) << cookie;
  EXPECT_EQ(server_.HeaderOf("/cookies", "X-Probe"), "one");
  EXPECT_EQ(server_.HeaderOf("/cookies", "Accept-Language"), "eo");
  const std::string kept = ReadAll(jar);
  EXPECT_NE(kept.find("127.0.0.1\tFALSE\t/\tFALSE\t0\tgiven\tyes\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tsecret\tkept\n"),
            std::string::npos)
      << kept;
  EXPECT_NE(kept.find("\tfresh\t1\n"), std::string::npos) << kept;
  EXPECT_EQ(fs::status(jar).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A host that exists only for the proxy, which is the loopback server.
  DumpProcess proxied({"--proxy=http://127.0.0.1:" + server_.Url("").substr(17), "--views=text",
                       "http://proxied.invalid/proxied"});
  ASSERT_EQ(proxied.Wait(), 0) << proxied.Err();
  EXPECT_EQ(proxied.Out(), "through the proxy\n");
  EXPECT_EQ(server_.HeaderOf("/proxied", "Host"), "proxied.invalid");

  // A file that is no cookies.txt says which line is wrong.
  std::ofstream(given) << "127.0.0.1\tFALSE\t/\n";
  DumpProcess wrong({"--cookies=" + given, "--views=text", server_.Url("/cookies")});
  EXPECT_EQ(wrong.Wait(), 3);
  EXPECT_NE(wrong.Err().find(given + ": line 1 is no cookie"), std::string::npos) << wrong.Err();
}

// The records of a WARC file as an independent reader reads them; fails
// the test where it cannot.
std::vector<json> WarcRecords(const std::string& path) {
  const char* argv[] = {"node", VELLIPER_READ_WARC, path.c_str(), nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  std::vector<json> records;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                    nullptr, &out, &err, &status, &error)) {
    ADD_FAILURE() << "node: " << error->message;
    g_error_free(error);
    return records;
  }
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << err;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) records.push_back(json::parse(line));
  g_free(out);
  g_free(err);
  return records;
}

// --warc keeps each page's response as it came, its views as conversions of
// it and its record as metadata, in records an independent reader reads;
// a run stopped half-way leaves its records whole.

TEST_F(DumpTest, AWarcOfThePages) {
  const std::string body =
      "<html><head><meta charset=\"utf-8\"></head><body><p>kept \xE2\x80\x94 "
      "whole</p></body></html>";
  server_.Serve("/kept", Html(body));
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  const std::string warc = root_ + "/pages.warc.gz";
  DumpProcess dump(
      {"--warc=" + warc, "--jobs=1", "--views=text,html", server_.Url("/kept"), closed});
  ASSERT_EQ(dump.Wait(), 1) << dump.Err();
  const std::vector<json> records = WarcRecords(warc);
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0]["type"], "warcinfo");
  const json& response = records[1];
  EXPECT_EQ(response["type"], "response");
  EXPECT_EQ(response["uri"], server_.Url("/kept"));
  EXPECT_EQ(response["status"], 200);
  EXPECT_EQ(response["body"], body);
  EXPECT_NE(response["httpContentType"].get<std::string>().find("text/html"), std::string::npos);
  EXPECT_EQ(records[2]["type"], "conversion");
  EXPECT_EQ(records[2]["profile"], "velliper-view:text");
  EXPECT_EQ(records[2]["content"], "kept \xE2\x80\x94 whole\n");
  EXPECT_EQ(records[3]["profile"], "velliper-view:html");
  for (int i : {2, 3, 4}) EXPECT_EQ(records[i]["refersTo"], response["id"]) << i;
  EXPECT_EQ(records[4]["type"], "metadata");
  EXPECT_EQ(json::parse(records[4]["content"].get<std::string>())["url"], server_.Url("/kept"));
  // A page that got no answer has its record only.
  EXPECT_EQ(records[5]["type"], "metadata");
  EXPECT_EQ(records[5]["uri"], closed);
  EXPECT_TRUE(records[5]["refersTo"].is_null());

  // Stopped while a page hangs: what the file holds reads whole, and goes on
  // in the next run.
  DumpProcess stopped(
      {"--warc=" + warc, "--jobs=1", "--views=text", server_.Url("/kept"), server_.Url("/hang")});
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestsOf("/hang") > 0; }, 60s));
  kill(stopped.Pid(), SIGTERM);
  EXPECT_EQ(stopped.Wait(), 128 + SIGTERM);
  const std::vector<json> after = WarcRecords(warc);
  ASSERT_EQ(after.size(), 9u);
  EXPECT_EQ(after[6]["type"], "response");
  EXPECT_EQ(after[7]["type"], "conversion");
  EXPECT_EQ(after[8]["type"], "metadata");
}

// Past a few jobs, processes of the program's own read the pages, each with
// its own views and session: the records, robots.txt, the check of the
// selector, the cookie jar and the WARC are as one process makes them, and a
// reading process that ends stops the run.

TEST_F(DumpTest, ManyJobsAreReadByProcessesOfTheirOwn) {
  server_.Serve("/robots.txt", Html("User-agent: *\nDisallow: /private\n", "text/plain"));
  constexpr int kPages = 24;
  std::vector<std::string> lines;
  for (int i = 0; i < kPages; ++i) {
    const std::string n = std::to_string(i);
    test::LoopbackServer::Response page = Html("<html><body><p>page " + n + "</p></body></html>");
    page.headers["Set-Cookie"] = "c" + n + "=" + n + "; Path=/; Max-Age=3600";
    page.delay_ms = 100;
    server_.Serve("/j" + n, page);
    lines.push_back(server_.Url("/j" + n));
  }
  lines.insert(lines.begin() + 5, server_.Url("/private/page"));
  const std::string given = root_ + "/cookies.txt";
  std::ofstream(given) << "127.0.0.1\tFALSE\t/\tFALSE\t0\tgiven\tyes\n";
  const std::string jar = root_ + "/jar.txt";
  const std::string warc = root_ + "/pages.warc.gz";
  DumpProcess dump({"--jobs=6", "--robots", "--cookies=" + given, "--cookie-jar=" + jar,
                    "--warc=" + warc, "--views=text", "--urls=" + List(lines)});
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestsOf("/j0") > 0; }, 60s)) << dump.Err();
  EXPECT_EQ(test::DescendantsNamed("--jobs=6", dump.Pid()).size(), 2u);
  ASSERT_EQ(dump.Wait(), 1) << dump.Err();

  const std::vector<json> records = dump.Records();
  ASSERT_EQ(records.size(), lines.size()) << dump.Out();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(records[i]["url"], lines[i]);
    if (i == 5) {
      EXPECT_EQ(records[i]["error"]["kind"], "robots") << records[i];
      continue;
    }
    const int page = static_cast<int>(i < 5 ? i : i - 1);
    EXPECT_EQ(records[i]["views"]["text"], "page " + std::to_string(page) + "\n") << records[i];
  }
  EXPECT_EQ(server_.RequestsOf("/robots.txt"), 1);
  EXPECT_EQ(server_.RequestsOf("/private/page"), 0);
  EXPECT_NE(server_.HeaderOf("/j" + std::to_string(kPages - 1), "Cookie").find("given=yes"),
            std::string::npos);
  // Every process's cookies are in the one jar.
  const std::string kept = ReadAll(jar);
  EXPECT_NE(kept.find("\tgiven\tyes\n"), std::string::npos) << kept;
  for (int i = 0; i < kPages; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_NE(kept.find("\tc" + n + "\t" + n + "\n"), std::string::npos) << n << kept;
  }
  // The responses came over as they were received.
  int responses = 0;
  for (const json& record : WarcRecords(warc)) {
    if (record["type"] != "response") continue;
    ++responses;
    EXPECT_NE(record["body"].get<std::string>().find("<p>page "), std::string::npos) << record;
  }
  EXPECT_EQ(responses, kPages);

  // A selector the engine refuses is checked in a reading process too.
  DumpProcess selector({"--jobs=6", "--wait-for=p[", "--views=text", "--urls=" + List(lines)});
  EXPECT_EQ(selector.Wait(), 2);
  EXPECT_NE(selector.Err().find("not a valid selector"), std::string::npos) << selector.Err();

  // Reading processes that end, for whatever reason, stop the run, which
  // still writes the cookies it was given.
  std::vector<std::string> hanging(lines.begin(), lines.begin() + 5);
  hanging.push_back(server_.Url("/hang"));
  fs::remove(jar);
  DumpProcess ended({"--jobs=6", "--views=text", "--cookies=" + given, "--cookie-jar=" + jar,
                     "--urls=" + List(hanging, "hanging")});
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestsOf("/hang") > 0; }, 60s)) << ended.Err();
  const std::vector<pid_t> readers = test::DescendantsNamed("--jobs=6", ended.Pid());
  ASSERT_EQ(readers.size(), 2u);
  for (pid_t reader : readers) kill(reader, SIGKILL);
  EXPECT_EQ(ended.Wait(), 3);
  EXPECT_NE(ended.Err().find("a process reading pages ended"), std::string::npos) << ended.Err();
  EXPECT_NE(ReadAll(jar).find("\tgiven\tyes\n"), std::string::npos);
}

// A signal ends the run at once, also while nobody reads its output.

TEST_F(DumpTest, ASignalEndsARunWhoseOutputNobodyReads) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "<p>line " + std::to_string(i) + " of a long page</p>";
  server_.Serve("/long", Html("<html><body>" + text + "</body></html>"));
  const std::string err = root_ + "/err";
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  g_subprocess_launcher_set_stderr_file_path(launcher, err.c_str());
  const std::string url = server_.Url("/long");
  const std::string argv_text = "--views=text";
  std::vector<const char*> argv{VELLIPER_PROGRAM, "--dump", "-q", argv_text.c_str()};
  for (int i = 0; i < 8; ++i) argv.push_back(url.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  g_object_unref(launcher);
  ASSERT_NE(process, nullptr) << error->message;
  bool ended = false;
  g_subprocess_wait_async(
      process, nullptr,
      [](GObject*, GAsyncResult*, gpointer ended) { *static_cast<bool*>(ended) = true; }, &ended);
  // Every page is read; their records wait for a reader of the pipe.
  EXPECT_TRUE(WaitUntil([&] { return server_.RequestsOf("/long") == 8; }, 60s));
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(ended);
  g_subprocess_send_signal(process, SIGTERM);
  EXPECT_TRUE(WaitUntil([&] { return ended; }, 10s));
  if (!ended) g_subprocess_force_exit(process);
  WaitUntil([&] { return ended; });
  EXPECT_TRUE(g_subprocess_get_if_exited(process));
  EXPECT_EQ(g_subprocess_get_exit_status(process), 128 + SIGTERM);
  EXPECT_NE(ReadAll(err).find("stopped by SIGTERM; "), std::string::npos) << ReadAll(err);
  g_object_unref(process);
}

// Without a display the run makes its own; when it ends, nothing of it is
// left: no X server, no page process.

TEST_F(DumpTest, ARunWithoutADisplayLeavesNoProcessBehind) {
  // What the run leaves behind becomes this process's child, to be seen.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  auto left = [] {
    std::vector<pid_t> pids = test::DescendantsNamed("WebKit");
    for (pid_t pid : test::DescendantsNamed("Xvfb")) pids.push_back(pid);
    std::sort(pids.begin(), pids.end());
    return pids;
  };
  const std::vector<pid_t> before = left();
  server_.Serve("/page", Html("<html><body>page</body></html>"));
  {
    // In this process, and in processes that read for it.
    for (int jobs : {2, 6}) {
      std::vector<std::string> arguments = {"--views=text", "--jobs=" + std::to_string(jobs)};
      for (int i = 0; i < jobs; ++i) arguments.push_back(server_.Url("/page"));
      DumpProcess dump(arguments, false);
      ASSERT_EQ(dump.Wait(), 0) << dump.Err();
      EXPECT_EQ(dump.Records().size(), static_cast<std::size_t>(jobs));
    }
  }
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::vector<pid_t> now = left();
        return std::includes(before.begin(), before.end(), now.begin(), now.end());
      },
      10s));
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// How long a page is waited for, and what runs in it.

TEST_F(DumpTest, PageSettingsAndWaiting) {
  server_.Serve("/late", Html("<html><body><p id=\"agent\"></p><script>"
                              "document.getElementById('agent').textContent = navigator.userAgent;"
                              "setTimeout(() => document.body.insertAdjacentHTML('beforeend',"
                              "'<p id=\"late\">late</p>'), 300);</script></body></html>"));
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string has;      // in the text view, or in the message
    std::string has_not;  // in the text view
    std::string out_has;  // on standard output, for a run that failed
  } cases[] = {
      {{}, 0, "Brantover Velliper", "late", ""},
      {{"--settle=1500"}, 0, "late", "", ""},
      {{"--wait-for=#late"}, 0, "late", "", ""},
      // The page's views as they are when the time is up, with the reason
      // (the page twice, for records rather than the text alone).
      {{"--wait-for=#never", "--timeout=2", server_.Url("/late")},
       1,
       "no element matched #never within 2 s",
       "",
       "Brantover Velliper\\n\\nlate\\n\"},"},
      // A selector the engine refuses is a wrong command line, before any page.
      {{"--wait-for=p["}, 2, "not a valid selector", "", ""},
      {{"--javascript=off", "--settle=600"}, 0, "", "Brantover", ""},
      {{"--user-agent=Probe/1"}, 0, "Probe/1 Brantover Velliper", "", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back("--views=text");
    arguments.push_back(server_.Url("/late"));
    DumpProcess dump(arguments);
    const std::string shown = c.options.empty() ? "(none)" : c.options.front();
    EXPECT_EQ(dump.Wait(), c.status) << shown << ": " << dump.Err();
    const std::string& where = c.status == 0 ? dump.Out() : dump.Err();
    EXPECT_NE(where.find(c.has), std::string::npos) << shown << ": " << where;
    if (!c.has_not.empty()) {
      EXPECT_EQ(dump.Out().find(c.has_not), std::string::npos) << shown << ": " << dump.Out();
    }
    if (c.status == 1) {
      EXPECT_NE(dump.Out().find(c.out_has), std::string::npos) << shown << ": " << dump.Out();
      EXPECT_NE(dump.Out().find(R"("kind":"wait-for")"), std::string::npos) << dump.Out();
      EXPECT_NE(dump.Out().find(R"("status":200)"), std::string::npos) << dump.Out();
    }
    if (c.status == 2) {
      EXPECT_TRUE(dump.Out().empty()) << dump.Out();
    }
  }
}

}  // namespace
}  // namespace velliper
