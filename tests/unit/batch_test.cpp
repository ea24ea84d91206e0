// The pure parts of --dump: the list, shards, folder names, records, the
// views' bytes, the folder of --out and the progress line.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/cookie_file.h"
#include "batch/host_manners.h"
#include "batch/list_input.h"
#include "batch/out_folder.h"
#include "batch/page_list.h"
#include "batch/page_record.h"
#include "batch/progress.h"
#include "batch/retry_delay.h"
#include "batch/robots.h"
#include "batch/terminal_text.h"
#include "batch/view_output.h"
#include "support/gzip.h"
#include "support/temp_folder.h"

namespace velliper {
namespace {

namespace fs = std::filesystem;

// The pages of `list`, fed in pieces of `piece` bytes.
std::vector<PageRequest> PagesOf(std::string_view list, std::size_t piece = 1 << 16) {
  // The last piece may be shorter than the others, as substr stops at the end of the list. End()
  // is what closes a last line that has no line break, so without it "last.example" in the test
  // below would be missing.
  PageListReader reader;
  for (std::size_t at = 0; at < list.size(); at += piece) {
    EXPECT_TRUE(reader.Feed(list.substr(at, piece))) << reader.error();
  }
  reader.End();
  // Moves the pages out of a reader that is about to go, rather than copying them.
  return std::move(reader.pages());
}

// The list is read in pieces of 1, 7 and 65536 bytes: a CR LF, a blank line or a JSON object cut
// at whatever place must give the same pages as the list in one piece.
TEST(PageList, ReadsAddressesAndJsonLines) {
  for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(1) << 16}) {
    const std::vector<PageRequest> pages = PagesOf(
        "# a comment\n"
        "http://a.example/\r\n"
        "\n"
        "   \t\n"
        "  b.example  \n"
        "{\"url\": \"http://c.example/\", \"id\": \"c\"}\n"
        "{\"url\": \"http://d.example/\", \"id\": 42}\n"
        "{\"id\": \"e\"}\n"
        "{\"url\": \"http://f.example/\", \"id\": [1]}\n"
        "{\"url\": 7, \"id\": 8}\n"
        "{\"url\": \"\", \"id\": \"g\"}\n"
        "{not json\n"
        "last.example",
        piece);
    // A line that fails still becomes a page. Without a usable "url" its address is the line
    // itself, and the id is kept where it can be read; with a good "url" but a bad "id", the
    // address is the url and the id is missing. An empty "url" counts as none, and the number 42
    // becomes the id "42".
    struct Expected {
      std::size_t line;
      std::string address;
      std::optional<std::string> id;
      std::string error;
    } expected[] = {
        {2, "http://a.example/", std::nullopt, ""},
        {5, "b.example", std::nullopt, ""},
        {6, "http://c.example/", "c", ""},
        {7, "http://d.example/", "42", ""},
        {8, "{\"id\": \"e\"}", "e", "line 8 has no \"url\" string"},
        {9, "http://f.example/", std::nullopt, "line 9 has an \"id\" that is no string or number"},
        {10, "{\"url\": 7, \"id\": 8}", "8", "line 10 has no \"url\" string"},
        {11, "{\"url\": \"\", \"id\": \"g\"}", "g", "line 11 has no \"url\" string"},
        {12, "{not json", std::nullopt, "line 12 is no JSON object"},
        {13, "last.example", std::nullopt, ""},
    };
    // An assertion that stops the test, since the loop below indexes `expected` by the count of
    // pages read.
    ASSERT_EQ(pages.size(), std::size(expected));
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].number, i);
      EXPECT_EQ(pages[i].line, expected[i].line) << i;
      EXPECT_EQ(pages[i].address, expected[i].address) << i;
      EXPECT_EQ(pages[i].id, expected[i].id) << i;
      EXPECT_EQ(pages[i].error, expected[i].error) << i;
    }
  }
  EXPECT_TRUE(PagesOf("").empty());
  EXPECT_TRUE(PagesOf("\n\n# only\n").empty());
}

// A line past the bound is a page with an error, and the lines after it are
// read; a NUL byte says the input is no list, at once.
TEST(PageList, BoundsALineAndRefusesWhatIsNoText) {
  // Exactly at the bound: this line is still read as an address, and the same line with one "b"
  // more is an error.
  const std::string longest(PageListReader::kMostLineBytes, 'a');
  // Five lines, of which the third and the fifth are too long. The fifth has no line break and is
  // three times the bound, so it also checks that End() reports such a line, and reports it once.
  const std::string list = "http://a/\n" + longest + "\n" + longest + "b\nhttp://c/\n" +
                           std::string(3 * PageListReader::kMostLineBytes, 'x');
  // Pieces of 1000 bytes spread each long line over many calls of Feed; a piece of 1048576 bytes
  // holds the whole list of about 330000.
  for (std::size_t piece : {std::size_t(1000), std::size_t(1) << 20}) {
    const std::vector<PageRequest> pages = PagesOf(list, piece);
    ASSERT_EQ(pages.size(), 5u) << piece;
    EXPECT_EQ(pages[1].address, longest);
    EXPECT_TRUE(pages[1].error.empty());
    EXPECT_EQ(pages[2].error, "line 3 is longer than 65536 bytes");
    // Of a line that is too long only the beginning is kept as the address, enough to show which
    // one it was.
    EXPECT_EQ(pages[2].address.size(), PageListReader::kShownBytes);
    EXPECT_EQ(pages[3].address, "http://c/");
    EXPECT_EQ(pages[4].error, "line 5 is longer than 65536 bytes");
  }
  PageListReader reader;
  EXPECT_TRUE(reader.Feed("http://a/\nhttp://b/\n"));
  EXPECT_FALSE(reader.Feed(std::string(10, '\0')));
  EXPECT_EQ(reader.error(), "line 3 holds a NUL byte: no list of addresses");
  // The refusal lasts: a good line afterwards is refused as well.
  EXPECT_FALSE(reader.Feed("http://c/\n"));
}

// Ten pages over three shards go by their number modulo 3: shard 0 has p0, p3, p6 and p9, shard 1
// has p1, p4 and p7, and shard 2 has p2, p5 and p8.
TEST(PageList, ShardsSplitTheListWithoutOverlap) {
  std::vector<std::string> addresses;
  for (int i = 0; i < 10; ++i) addresses.push_back("p" + std::to_string(i));
  const std::vector<PageRequest> pages = PagesOfArguments(addresses);
  // A multiset, so that a page handed to two shards would show as a second copy; a set would hide
  // it.
  std::multiset<std::string> seen;
  for (int shard = 0; shard < 3; ++shard) {
    for (const PageRequest& page : PagesOfShard(pages, shard, 3)) {
      EXPECT_EQ(page.number % 3, static_cast<std::size_t>(shard));
      seen.insert(page.address);
    }
  }
  EXPECT_EQ(seen, std::multiset<std::string>(addresses.begin(), addresses.end()));
  EXPECT_EQ(PagesOfShard(pages, 0, 1).size(), 10u);
}

TEST(PageList, FolderNamesAreIdsOrHashesThatStayInTheFolder) {
  // Only the id and the address are set, which is all these names are checked to depend on.
  auto folder = [](std::optional<std::string> id, std::string address) {
    PageRequest page;
    page.id = std::move(id);
    page.address = std::move(address);
    return FolderName(page);
  };
  EXPECT_EQ(folder("page-1_a.b", "x"), "page-1_a.b");
  // Anything that could leave the folder, or be hidden, is hashed.
  // So is an id that is the name of one of the folder's own files.
  for (const char* id :
       {"../up", "a/b", ".hidden", "", "..", "sp ace", "\xC3\xA9", "index.jsonl"}) {
    const std::string name = folder(id, "x");
    // A hashed name is an "h" and sixteen lowercase hex digits, 17 characters in all.
    EXPECT_EQ(name.size(), 17u) << id;
    EXPECT_EQ(name[0], 'h') << id;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 1), std::string::npos) << id;
  }
  // Each of these characters would be allowed in an id; it is the length of 101 that has it
  // hashed.
  EXPECT_EQ(folder(std::string(101, 'a'), "x").size(), 17u);
  // The same address must give the same folder each time, or a later run could not find a page it
  // had already written.
  EXPECT_EQ(folder(std::nullopt, "http://a/"), folder(std::nullopt, "http://a/"));
  EXPECT_NE(folder(std::nullopt, "http://a/"), folder(std::nullopt, "http://b/"));
}

// Covers both forms of a record, with texts and with file names, and what counts as a whole record
// line when one is read back.
TEST(PageRecord, IsOneLineOfJsonWithNullsForWhatIsMissing) {
  PageRecord record;
  // The quotes and the line break in the address have to be escaped, or they would end the string
  // or the line early.
  record.url = "http://a/\"quoted\"\n";
  record.views.push_back({evText, "line \xE2\x80\x94 \"one\"\n", std::nullopt});
  record.views.push_back({evSource, "<p>\n", std::nullopt});
  record.error = PageError::kTimeout;
  record.message = "not read within 1 s";
  record.total_ms = 1000;
  record.folder = "h1";

  const std::string line = RecordLine(record, RecordViews::kTexts);
  ASSERT_EQ(line.back(), '\n');
  // The first line break is also the last byte, so a record stays one line of the index whatever
  // its texts hold.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_TRUE(IsRecordLine(line));
  // This JSON type sorts its keys, so parsing loses the order of the views; that order is checked
  // on the line itself further down.
  const nlohmann::json json = nlohmann::json::parse(line);
  EXPECT_EQ(json["url"], record.url);
  for (const char* missing : {"id", "final_url", "status", "mime_type", "charset"}) {
    EXPECT_TRUE(json[missing].is_null()) << missing;
  }
  EXPECT_EQ(json["views"]["text"], record.views[0].text);
  EXPECT_EQ(json["error"]["kind"], "timeout");
  EXPECT_EQ(json["error"]["message"], record.message);
  // With the texts in the record there is no folder to name, so the field is left out altogether
  // and is not a null, even though record.folder is set.
  EXPECT_FALSE(json.contains("folder"));
  // The views in the order asked for.
  EXPECT_LT(line.find("\"text\""), line.find("\"source\""));

  // The same record in its other form: each view is now the name of its file, and the folder that
  // holds the files is given.
  const nlohmann::json files = nlohmann::json::parse(RecordLine(record, RecordViews::kFiles));
  EXPECT_EQ(files["views"]["text"], "ExtractedText.txt");
  EXPECT_EQ(files["views"]["source"], "ExtractedSource.html");
  EXPECT_EQ(files["folder"], "h1");

  // A page without an error has a null there, not an empty object. The id stays a string, "7",
  // while the status is a number.
  PageRecord good;
  good.id = "7";
  good.status = 200;
  const nlohmann::json ok = nlohmann::json::parse(RecordLine(good, RecordViews::kTexts));
  EXPECT_TRUE(ok["error"].is_null());
  EXPECT_EQ(ok["status"], 200);
  EXPECT_EQ(ok["id"], "7");

  // Nothing at all, an object cut short, a whole object without its line break, and a line that is
  // no object. The third shows that the final line break is part of a record: a write cut just
  // before it does not pass.
  for (const char* broken : {"", "{\"url\":\"x\"", "{\"url\":\"x\",\"total_ms\":1}", "[1]\n"}) {
    EXPECT_FALSE(IsRecordLine(broken)) << broken;
  }
}

// A record is written byte for byte as the JSON library writes it, also
// where its texts hold every byte that is escaped, at every place of a
// block of bytes looked at at once, and where they are no UTF-8.
TEST(PageRecord, IsWrittenAsTheJsonLibraryWritesIt) {
  using Json = nlohmann::ordered_json;
  // Builds the expected line by the library alone. The ordered type keeps its keys as they are
  // inserted, so the order of these assignments is the order of the fields in the record.
  auto library = [](const PageRecord& record, RecordViews views) {
    Json json;
    // A missing id is null but an empty one is "", unlike the fields below, where an empty text
    // becomes null.
    json["id"] = record.id ? Json(*record.id) : Json();
    json["url"] = record.url;
    json["final_url"] = record.final_url.empty() ? Json() : Json(record.final_url);
    // Status 0 stands for no status, and is written as null.
    json["status"] = record.status != 0 ? Json(record.status) : Json();
    json["mime_type"] = record.mime_type.empty() ? Json() : Json(record.mime_type);
    json["charset"] = record.charset.empty() ? Json() : Json(record.charset);
    Json texts = Json::object();
    for (const ViewOutput& view : record.views) {
      texts[ViewName(view.view)] =
          views == RecordViews::kTexts ? view.text : ViewFileFor(view.view).name;
    }
    json["views"] = std::move(texts);
    json["error"] = record.error == PageError::kNone
                        ? Json()
                        : Json{{"kind", PageErrorKind(record.error)}, {"message", record.message}};
    json["load_ms"] = record.load_ms;
    json["total_ms"] = record.total_ms;
    json["attempts"] = record.attempts;
    json["settled"] = record.settled.empty() ? Json() : Json(record.settled);
    // The count of open requests goes by `settled`: without that text it is null too, whatever
    // number the record holds.
    json["requests_open"] = record.settled.empty() ? Json() : Json(record.requests_open);
    if (views == RecordViews::kFiles) json["folder"] = record.folder;
    // An indent of -1 keeps everything on one line, `false` leaves characters beyond ASCII
    // unescaped, and `replace` turns bytes that are no UTF-8 into U+FFFD, where the default would
    // throw.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
  };
  // All 128 ASCII values with NUL first, then one character each of two, three and four bytes.
  std::string every_byte;
  for (int c = 0; c < 0x80; ++c) every_byte += static_cast<char>(c);
  every_byte += "\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80";
  // The text without its first byte is there beside the whole one, so that the other control
  // characters are tried without a NUL in front. The fifth text has a byte that UTF-8 does not use
  // and ends in the middle of a character.
  std::vector<std::string> texts = {
      "", "plain", every_byte.substr(1), every_byte, "a\xFF b \xE2\x80", "\"\\\"\\"};
  // Puts what may need escaping at each offset from 0 to 39, always with 40 plain characters
  // around it, so that it falls at the start, inside and at the end of a block. 0x7F is among them
  // because JSON does not require it to be escaped.
  for (std::size_t at = 0; at < 40; ++at) {
    for (const char* escaped : {"\"", "\\", "\r\n", "\x1F", "\x7F"})
      texts.push_back(std::string(at, 'x') + escaped + std::string(40 - at, 'y'));
  }
  for (const std::string& text : texts) {
    PageRecord record;
    record.id = text;
    record.url = "http://a/" + text;
    record.status = 200;
    record.settled = "load";
    record.views.push_back({evText, text, std::nullopt});
    record.views.push_back({evSource, "<p>" + text, std::nullopt});
    // In the library's object the second text under one name replaces the first but keeps its
    // place, before the source; RecordLine must come to the same.
    record.views.push_back({evText, text + "again", std::nullopt});  // named twice
    for (RecordViews views : {RecordViews::kTexts, RecordViews::kFiles}) {
      ASSERT_EQ(RecordLine(record, views), library(record, views)) << text;
    }
  }
}

// The outcome of a pane view that has a text, even an empty one; kNothing in the table below is
// the outcome without a line.
ElementView Line(std::string text) {
  return {ElementView::Outcome::kLine, std::move(text)};
}

// In the calls of SourceOutput the third argument asks for CR LF line ends as Save writes them,
// and the fourth for a formatted source; the last argument of ElementOutput asks for CR LF as
// well.
TEST(ViewTexts, LineEndsAndCharacterSets) {
  struct Case {
    const char* what;
    ViewOutput output;
    // What goes into a record, in UTF-8 whatever the page's own set. With CR LF asked for, each of
    // "\r\n", "\r" and "\n" becomes "\r\n" and a last line without an end gets one: "a\r\nb\rc\nd"
    // becomes "a\r\nb\r\nc\r\nd\r\n".
    std::string text;
    // What is written to disk. It differs from the text only for an unformatted source as Save
    // writes it: the windows-1250 byte F8 stays F8 here and is C5 99 in the text. The "\x62" in
    // the table is a plain "b", written so because a "b" right after "\xBD" would be read as one
    // more hex digit.
    std::string file;
  } cases[] = {
      {"a source as it is, its line ends kept and none added",
       SourceOutput("a\r\nb\rc\nd", "UTF-8", false, false), "a\r\nb\rc\nd", "a\r\nb\rc\nd"},
      {"a source in its own set, as UTF-8", SourceOutput("P\xF8\n", "windows-1250", false, false),
       "P\xC5\x99\n", "P\xC5\x99\n"},
      {"the same as Save writes it", SourceOutput("a\r\nb\rc\nd", "UTF-8", true, false),
       "a\r\nb\r\nc\r\nd\r\n", "a\r\nb\r\nc\r\nd\r\n"},
      {"a source in its own set: UTF-8 text, the page's bytes in the file",
       SourceOutput("P\xF8\xEDli\x9A\n", "windows-1250", true, false),
       "P\xC5\x99\xC3\xADli\xC5\xA1\r\n", "P\xF8\xEDli\x9A\r\n"},
      {"a byte-order mark stays in the file only",
       SourceOutput("\xEF\xBB\xBFx\n", "UTF-8", true, false), "x\r\n", "\xEF\xBB\xBFx\r\n"},
      {"a NUL is U+FFFD, as in the pane",
       SourceOutput(std::string("a\0b", 3), "UTF-8", false, false), "a\xEF\xBF\xBD\x62",
       "a\xEF\xBF\xBD\x62"},
      {"a formatted source: UTF-8 in the file too",
       SourceOutput("<p>P\xF8</p><br>", "windows-1250", true, true), "<p>P\xC5\x99</p>\r\n<br>\r\n",
       "<p>P\xC5\x99</p>\r\n<br>\r\n"},
      {"a formatted source without CR LF", SourceOutput("<p>x</p><br>", "UTF-8", false, true),
       "<p>x</p>\n<br>\n", "<p>x</p>\n<br>\n"},
      {"the HTML view, one line as the pane adds it",
       ElementOutput(evHTML, Line("<html><body>x\ny</body></html>"), false),
       "<html><body>x\ny</body></html>\n", "<html><body>x\ny</body></html>\n"},
      {"with CR LF", ElementOutput(evHTMLNoScripts, Line("<html><p>x</p></html>"), true),
       "<html><p>x</p></html>\r\n", "<html><p>x</p></html>\r\n"},
      {"an empty text", ElementOutput(evText, Line(""), false), "\n", "\n"},
      {"nothing: no line at all", ElementOutput(evText, {ElementView::Outcome::kNothing, {}}, true),
       "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.output.text, c.text) << c.what;
    EXPECT_EQ(c.output.FileBytes(), c.file) << c.what;
  }
}

// Writes two pages, leaves the folder as a run cut short would, and opens it again. The calls go
// in the order Open, Resume, WritePage, in a new folder as well, where Resume finds nothing.
TEST(OutFolder, ResumeKeepsCompletePagesAndRewritesTheIndex) {
  test::TempFolder temp;
  const std::string path = temp.path() + "/out";
  auto record = [](const std::string& folder) {
    PageRecord page;
    page.url = "http://" + folder + "/";
    page.folder = folder;
    page.views.push_back({evText, "text of " + folder + "\n", std::nullopt});
    // The third member holds the bytes for the file where they differ from the text: the file gets
    // the mark and "source", not "utf-8".
    page.views.push_back({evSource, "utf-8", std::string("\xEF\xBB\xBFsource")});
    return page;
  };
  std::string error;
  {
    // The modes checked below depend on the umask, so it is set to a known one: 0666 without the
    // bits of 022 is 0644.
    const mode_t umask_before = ::umask(022);
    OutFolder out;
    OutFolder::Resumed resumed;
    ASSERT_TRUE(out.Open(path, error)) << error;
    ASSERT_TRUE(out.Resume({}, resumed, error)) << error;
    EXPECT_TRUE(resumed.complete.empty());
    // "b" is written before "a" so that the order of writing and the order of names differ; the
    // index first has b, a and after the resume a, b.
    ASSERT_TRUE(out.WritePage(record("b"), error)) << error;
    ASSERT_TRUE(out.WritePage(record("a"), error)) << error;
    ::umask(umask_before);
  }
  EXPECT_EQ(test::ReadAll(path + "/a/ExtractedText.txt"), "text of a\n");
  // Files as readable as the umask lets them be, as any tool's output.
  for (const char* file : {"/a/ExtractedText.txt", "/a/record.json", "/index.jsonl"}) {
    EXPECT_EQ(fs::status(path + file).permissions(), fs::perms(0644)) << file;
  }
  EXPECT_EQ(test::ReadAll(path + "/a/ExtractedSource.html"), "\xEF\xBB\xBFsource");
  // The record in a page's folder is the same line as in the index, so the index can be made again
  // from the folders.
  EXPECT_EQ(test::ReadAll(path + "/b/record.json"), RecordLine(record("b"), RecordViews::kFiles));
  EXPECT_EQ(test::ReadAll(path + "/index.jsonl"), RecordLine(record("b"), RecordViews::kFiles) +
                                                      RecordLine(record("a"), RecordViews::kFiles));

  // A cut run: half a line in the index, a folder without its record, a
  // record cut short.
  std::ofstream(path + "/index.jsonl", std::ios::app) << "{\"url\":";
  // A view was written but no record, so the page does not count as complete.
  fs::create_directories(path + "/c");
  std::ofstream(path + "/c/ExtractedText.txt") << "part";
  fs::create_directories(path + "/d");
  // This record has neither its closing brace nor its line break.
  std::ofstream(path + "/d/record.json") << "{\"url\":\"http://d/\"";

  OutFolder out;
  OutFolder::Resumed resumed;
  ASSERT_TRUE(out.Open(path, error)) << error;
  ASSERT_TRUE(out.Resume({}, resumed, error)) << error;
  // Neither "c" nor "d" is among them, so a run would read both again.
  EXPECT_EQ(resumed.complete, (std::set<std::string>{"a", "b"}));
  // The half line is gone too; had it stayed, the next record would have been joined onto it.
  const std::string index =
      RecordLine(record("a"), RecordViews::kFiles) + RecordLine(record("b"), RecordViews::kFiles);
  EXPECT_EQ(test::ReadAll(path + "/index.jsonl"), index);
  // Writing the page anew replaces the "part" that was left in its folder.
  ASSERT_TRUE(out.WritePage(record("c"), error)) << error;
  EXPECT_EQ(test::ReadAll(path + "/index.jsonl"),
            index + RecordLine(record("c"), RecordViews::kFiles));
  EXPECT_EQ(test::ReadAll(path + "/c/ExtractedText.txt"), "text of c\n");
}

// A record counts only where it is that page's, whole, with its files; what
// cannot be a record of ours is never waited on nor read whole.
TEST(OutFolder, ResumeTrustsOnlyAPagesOwnRecord) {
  // Each folder is written whole first and then spoiled in one way, so that a page missing from
  // the result is missing for that reason alone.
  test::TempFolder temp;
  const std::string path = temp.path() + "/out";
  auto record = [](const std::string& folder, PageError error = PageError::kNone) {
    PageRecord page;
    page.id = folder;
    page.url = "http://" + folder + "/";
    page.folder = folder;
    page.error = error;
    page.views.push_back({evText, "text\n", std::nullopt});
    return page;
  };
  std::string error;
  {
    OutFolder out;
    OutFolder::Resumed resumed;
    ASSERT_TRUE(out.Open(path, error)) << error;
    ASSERT_TRUE(out.Resume({}, resumed, error)) << error;
    for (const char* name : {"good", "planted", "lost", "fifo", "huge", "other", "moved"}) {
      ASSERT_TRUE(out.WritePage(record(name), error)) << error;
    }
    ASSERT_TRUE(out.WritePage(record("failed", PageError::kTimeout), error)) << error;
    ASSERT_TRUE(out.WritePage(record("invalid", PageError::kInvalidAddress), error)) << error;
    ASSERT_TRUE(out.WritePage(record("others-failed", PageError::kTimeout), error)) << error;
  }
  // A whole and valid record, but one that speaks of the page "good" and not of the folder it lies
  // in.
  fs::copy_file(path + "/good/record.json", path + "/planted/record.json",
                fs::copy_options::overwrite_existing);
  // The record is untouched, but a view file it names is gone.
  fs::remove(path + "/lost/ExtractedText.txt");
  fs::remove(path + "/fifo/record.json");
  // Opening a FIFO to read blocks until a writer comes, and none does here: a resume that simply
  // opened the record would hang the test.
  ASSERT_EQ(mkfifo((path + "/fifo/record.json").c_str(), 0600), 0);
  // One GiB in length that takes hardly any disk space; reading it whole would take that much
  // memory.
  fs::resize_file(path + "/huge/record.json", std::uintmax_t(1) << 30);  // sparse
  fs::rename(path + "/moved/ExtractedText.txt", path + "/moved/elsewhere");
  // The right bytes can be reached under the right name, but through a symbolic link, which does
  // not count as the page's file.
  fs::create_symlink(path + "/moved/elsewhere", path + "/moved/ExtractedText.txt");

  // The pages this run is to read, by folder name, each with the address and the id its record
  // must match. "other" and "others-failed" are left out on purpose.
  std::map<std::string, OutFolder::PageKey> pages;
  for (const char* name :
       {"good", "planted", "lost", "fifo", "huge", "moved", "failed", "invalid"}) {
    pages[name] = {"http://" + std::string(name) + "/", name};
  }
  // "other" is no page of this run: its record is kept as it is; nor is
  // "renamed", whose record is another folder's.
  fs::rename(path + "/good", path + "/renamed");
  fs::create_directories(path + "/good");
  // "good" now exists twice: under its own name, where it is complete, and as "renamed", where the
  // record names a folder other than the one it is in.
  fs::copy(path + "/renamed", path + "/good");
  OutFolder out;
  OutFolder::Resumed resumed;
  ASSERT_TRUE(out.Open(path, error)) << error;
  ASSERT_TRUE(out.Resume(pages, resumed, error)) << error;
  // A page that failed is read again, and its record goes at once; one whose
  // address is wrong fails the same way again, and stays, counted.
  EXPECT_EQ(resumed.complete, (std::set<std::string>{"good", "other", "invalid", "others-failed"}));
  // This is "invalid" alone: "failed" is to be read again, and "others-failed" is kept but belongs
  // to no page of this run.
  EXPECT_EQ(resumed.failed, 1u);
  EXPECT_FALSE(fs::exists(path + "/failed/record.json"));
  // One line for each complete folder, in the order of their names and not in that of writing; the
  // failed record that was removed is not among them.
  EXPECT_EQ(test::ReadAll(path + "/index.jsonl"),
            RecordLine(record("good"), RecordViews::kFiles) +
                RecordLine(record("invalid", PageError::kInvalidAddress), RecordViews::kFiles) +
                RecordLine(record("other"), RecordViews::kFiles) +
                RecordLine(record("others-failed", PageError::kTimeout), RecordViews::kFiles));
}

// Runs that share a folder, as shards do, keep one index of every page
// once; a second run of one shard is refused while the first holds it.
TEST(OutFolder, RunsThatShareTheFolderKeepOneIndex) {
  test::TempFolder temp;
  const std::string path = temp.path() + "/out";
  // These pages have no views, so their records need no files beside them to be complete.
  auto record = [](const std::string& folder) {
    PageRecord page;
    page.url = "http://" + folder + "/";
    page.folder = folder;
    return page;
  };
  std::string error;
  // All three stay open to the end of the test, as separate runs would, so a shard claimed by one
  // is still held when another asks for it.
  OutFolder first, second, again;
  OutFolder::Resumed resumed;
  // Shards are counted from 0: Claim(0, 2) and Claim(1, 2) are the two halves of one split.
  ASSERT_TRUE(first.Open(path, error) && first.Claim(0, 2, error)) << error;
  ASSERT_TRUE(first.Resume({}, resumed, error)) << error;
  ASSERT_TRUE(first.WritePage(record("a"), error)) << error;
  // The second shard's start writes the index anew, with the first's page.
  ASSERT_TRUE(second.Open(path, error) && second.Claim(1, 2, error)) << error;
  ASSERT_TRUE(second.Resume({}, resumed, error)) << error;
  // The second run has not written yet; "a" comes from the first, still running.
  EXPECT_EQ(resumed.complete, std::set<std::string>{"a"});
  // The second run has rewritten the index since the first one opened the folder. The first one's
  // next page must land in the new index, or "b" would be missing below.
  ASSERT_TRUE(first.WritePage(record("b"), error)) << error;
  ASSERT_TRUE(second.WritePage(record("c"), error)) << error;
  EXPECT_EQ(test::ReadAll(path + "/index.jsonl"), RecordLine(record("a"), RecordViews::kFiles) +
                                                      RecordLine(record("b"), RecordViews::kFiles) +
                                                      RecordLine(record("c"), RecordViews::kFiles));

  ASSERT_TRUE(again.Open(path, error)) << error;
  // Opening the folder went well; it is the claim that keeps two runs of one shard apart.
  EXPECT_FALSE(again.Claim(1, 2, error));
  EXPECT_EQ(error, "another run of shard 1/2 is writing in " + path);
  EXPECT_TRUE(again.Claim(0, 3, error)) << error;  // another split of the list
}

TEST(OutFolder, AFolderThatCannotBeMadeIsSaid) {
  test::TempFolder temp;
  std::ofstream(temp.path() + "/file") << "x";
  std::string error;
  OutFolder out;
  // Neither "new" nor "tree" exists yet: the missing parents are made as well.
  EXPECT_TRUE(out.Open(temp.path() + "/new/tree/out", error)) << error;
  EXPECT_TRUE(fs::is_directory(temp.path() + "/new/tree/out"));
  // Here a parent on the way is a file, and further down the folder itself is one. Both are told
  // with the path asked for and the system's reason.
  EXPECT_FALSE(out.Open(temp.path() + "/file/out", error));
  EXPECT_EQ(error, "cannot make " + temp.path() + "/file/out: Not a directory");
  EXPECT_FALSE(out.Open(temp.path() + "/file", error));
  EXPECT_EQ(error, "cannot make " + temp.path() + "/file: Not a directory");
}

// The arguments are pages done, failed and left, and then the seconds passed. Failed pages count
// towards the rate, since they take time as well.
TEST(Progress, SaysDoneFailedLeftRateAndTimeToGo) {
  // At zero seconds there is no rate to divide by: it is shown as 0.0 and the time to go is left
  // out.
  EXPECT_EQ(ProgressLine(0, 0, 10, 0), "0 done, 0 failed, 10 left, 0.0 pages/s");
  // 18 and 2 pages in 10 s make 2.0 pages/s, and 3600 pages at that rate take 1800 s, which is
  // 0:30:00.
  EXPECT_EQ(ProgressLine(18, 2, 3600, 10),
            "18 done, 2 failed, 3600 left, 2.0 pages/s, 0:30:00 to go");
  // 10 pages in 4 s are 2.5 pages/s; with nothing left, no time to go is shown.
  EXPECT_EQ(ProgressLine(10, 0, 0, 4), "10 done, 0 failed, 0 left, 2.5 pages/s");
  // A page still to come is never "0:00:00" away.
  EXPECT_EQ(ProgressLine(100, 0, 1, 1), "100 done, 0 failed, 1 left, 100.0 pages/s, 0:00:01 to go");
}

TEST(CookieFile, ReadsAndWritesTheFormCurlWrites) {
  // Three cookies among lines that are none. The dot before a domain is dropped, "#HttpOnly_"
  // begins a cookie although "#" otherwise begins a comment, a value may be empty, and a line may
  // end in CR LF or, as the last one, in nothing.
  const std::string text =
      "# Netscape HTTP Cookie File\n"
      "\n"
      ".example.org\tTRUE\t/\tTRUE\t4102444800\tsid\tab=c d\r\n"
      "#HttpOnly_host.example\tFALSE\t/app\tFALSE\t0\ttoken\t\n"
      "# a comment\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t0\tn\tv";
  std::vector<Cookie> cookies;
  std::string error;
  ASSERT_TRUE(ParseCookieFile(text, cookies, error)) << error;
  // After the domain come whether subdomains get it too, the path, secure, HTTP only, the expiry,
  // the name and the value.
  const std::vector<Cookie> expected = {
      {"example.org", true, "/", true, false, 4102444800, "sid", "ab=c d"},
      {"host.example", false, "/app", false, true, 0, "token", ""},
      {"127.0.0.1", false, "/", false, false, 0, "n", "v"},
  };
  EXPECT_EQ(cookies, expected);
  // The cookies are compared after a round trip and not the text, since comments and CR LF are not
  // written back.
  std::vector<Cookie> again;
  ASSERT_TRUE(ParseCookieFile(CookieFileText(cookies), again, error)) << error;
  EXPECT_EQ(again, expected);
  EXPECT_EQ(
      CookieFileText({expected[1]}),
      "# Netscape HTTP Cookie File\n#HttpOnly_host.example\tFALSE\t/app\tFALSE\t0\ttoken\t\n");

  // In turn: a field missing, a flag that is neither TRUE nor FALSE, an expiry that is no number,
  // an empty domain and an empty name.
  for (const char* wrong : {"a\tTRUE\t/\tTRUE\t0\tname\n", "a\tyes\t/\tTRUE\t0\tn\tv\n",
                            "a\tTRUE\t/\tTRUE\tsoon\tn\tv\n", "\tTRUE\t/\tTRUE\t0\tn\tv\n",
                            "a\tTRUE\t/\tTRUE\t0\t\tv\n"}) {
    EXPECT_FALSE(ParseCookieFile(std::string("# ok\n") + wrong, cookies, error)) << wrong;
    EXPECT_EQ(error, "line 2 is no cookie") << wrong;
  }
}

// Two groups name our token, the first of them together with another one, and their rules are
// taken as one: "/private" comes from the first and "/also" from the second. The group of "*"
// would forbid everything, but does not apply once a group names us.
TEST(Robots, TheGroupOfOurTokenAndTheLongestRule) {
  const std::string text =
      "# a comment\n"
      "User-agent: *\n"
      "Disallow: /\n"
      "\n"
      "User-Agent: OtherBot\n"
      "User-agent: velliper   # ours, whatever its case\n"
      "Disallow: /private\n"
      "Allow: /private/open\n"
      "Disallow: /*.pdf$\n"
      "Disallow: /search*q=\n"
      "Crawl-delay: 1.5\n"
      "\n"
      "User-agent: velliper\n"
      "Disallow: /also\n";
  const RobotsRules ours = RobotsRules::Parse(text, "Velliper");
  struct Case {
    const char* path;
    bool allowed;
  } cases[] = {
      {"/", true},           {"/public/page.html", true},     {"/private", false},
      {"/private/x", false}, {"/private/open", true},         {"/private/open/more", true},
      {"/paper.pdf", false}, {"/paper.pdf?download=1", true}, {"/search?x=1&q=velliper", false},
      {"/also/here", false}, {"/robots.txt", true},
  };
  // "/private/open" matches a Disallow of 8 characters and an Allow of 13, and the longer one
  // wins. The "$" ties ".pdf" to the end, so "/paper.pdf?download=1" is allowed, while "*" spans
  // the "?x=1&" before "q=".
  for (const Case& c : cases) EXPECT_EQ(ours.Allows(c.path), c.allowed) << c.path;
  EXPECT_EQ(ours.crawl_delay(), 1.5);

  // Without a group of ours, that of "*"; with neither, everything.
  const RobotsRules anyone = RobotsRules::Parse(text, "SomeoneElse");
  EXPECT_FALSE(anyone.Allows("/public/page.html"));
  // The delay of 1.5 stands in another group, and is not borrowed from it.
  EXPECT_EQ(anyone.crawl_delay(), std::nullopt);
  EXPECT_TRUE(RobotsRules::Parse("User-agent: x\nDisallow: /\n", "velliper").Allows("/a"));
  // A Disallow without a path forbids nothing.
  EXPECT_TRUE(RobotsRules::Parse("User-agent: *\nDisallow:\n", "velliper").Allows("/a"));
  EXPECT_TRUE(RobotsRules::AllowAll().Allows("/a"));
  EXPECT_FALSE(RobotsRules::DisallowAll().Allows("/a"));
}

// The constructor takes the most pages at once per host, the pause in milliseconds, and whether
// robots.txt is asked for; 0 means no limit or no pause. Times are plain numbers of microseconds
// passed in by the caller, so nothing here really waits.
TEST(HostManners, LimitsPausesAndRobots) {
  using Verdict = HostManners::Verdict;
  std::int64_t wake = 0;
  HostManners two(2, 0, false);
  EXPECT_EQ(two.Ask("a", "/", 0, wake), Verdict::kGo);
  two.Started("a", 0);
  two.Started("a", 0);
  // Two pages of "a" are under way, which is the limit, so a third must wait until one ends.
  EXPECT_EQ(two.Ask("a", "/", 0, wake), Verdict::kWait);
  EXPECT_EQ(two.Ask("b", "/", 0, wake), Verdict::kGo);  // another host
  // One end frees one place, and without a pause it can be taken at that very moment.
  two.Ended("a", 10);
  EXPECT_EQ(two.Ask("a", "/", 10, wake), Verdict::kGo);

  // A pause after a start, and after an end.
  HostManners paused(0, 500, false);
  paused.Started("a", 1000);
  EXPECT_EQ(paused.Ask("a", "/", 1000, wake), Verdict::kWait);
  // The start at 1000 plus 500 ms, which are 500000 microseconds.
  EXPECT_EQ(wake, 501000);
  paused.Ended("a", 400000);
  // The pause after the start is over at 501000, but the end at 400000 has begun a new one, up to
  // 900000.
  EXPECT_EQ(paused.Ask("a", "/", 600000, wake), Verdict::kWait);
  EXPECT_EQ(wake, 900000);
  // The moment given as `wake` is itself late enough; a caller that sleeps exactly until then does
  // not have to ask again.
  EXPECT_EQ(paused.Ask("a", "/", 900000, wake), Verdict::kGo);

  // robots.txt first, once; its Crawl-delay when longer than the pause asked.
  HostManners polite(0, 100, true);
  EXPECT_EQ(polite.Ask("a", "/x", 0, wake), Verdict::kFetchRobots);
  // Says that the fetch is under way. From here on other pages of the host wait for the rules and
  // are not told to fetch them again.
  polite.RobotsAsked("a");
  polite.Started("a", 0);
  EXPECT_EQ(polite.Ask("a", "/x", 0, wake), Verdict::kWait);
  // The rules arrive while the fetch still counts as started; the end that follows is what the
  // delay is counted from.
  polite.RobotsKnown(
      "a", RobotsRules::Parse("User-agent: *\nDisallow: /no\nCrawl-delay: 2\n", "Velliper"));
  polite.Ended("a", 0);
  // A forbidden page is refused, not put off, even when the pause is long over.
  EXPECT_EQ(polite.Ask("a", "/no/page", 5000000, wake), Verdict::kRefused);
  EXPECT_EQ(polite.Ask("a", "/x", 1000000, wake), Verdict::kWait);
  // The Crawl-delay of 2 s is longer than the pause of 100 ms, so it counts: 0 plus 2000000.
  EXPECT_EQ(wake, 2000000);
  EXPECT_EQ(polite.Ask("a", "/x", 2000000, wake), Verdict::kGo);
}

// The addresses and sitemaps of an input fed in pieces of `piece` bytes.
std::pair<std::vector<std::string>, std::vector<std::string>> ListOf(const std::string& bytes,
                                                                     std::size_t piece,
                                                                     std::string* error = nullptr) {
  ListInput input;
  // Turns false at the first piece that is refused; the loop then stops and End() is not called,
  // so the error is that of the piece.
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size(); at += piece) {
    ok = input.Feed(std::string_view(bytes).substr(at, piece));
  }
  // End() can fail as well, as input that is cut short may show only there.
  ok = ok && input.End();
  if (error != nullptr) *error = ok ? "" : input.error();
  std::vector<std::string> addresses;
  for (PageRequest& page : input.TakePages()) addresses.push_back(page.address);
  return {addresses, input.TakeSitemaps()};
}

// The kind of input is told from its bytes alone, as no name or type is given, and gzip'd input
// must give the same as plain.
TEST(ListInput, ListsSitemapsAndIndexesGzipdOrNot) {
  // Has a byte-order mark, blanks around an address, an "&amp;" that must come out as "&", a CDATA
  // section, and a <lastmod> that must not be taken for an address.
  const std::string sitemap =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
      "  <url><loc> http://a.example/one?x=1&amp;y=2 </loc><lastmod>2026-01-01</lastmod></url>\n"
      "  <url><loc><![CDATA[http://a.example/two]]></loc></url>\n"
      "</urlset>\n";
  // The same elements under a prefix: they must be known by their namespace or local name, not by
  // how the tag is spelled. What an index lists are sitemaps, not pages.
  const std::string index =
      "<sm:sitemapindex xmlns:sm=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
      "<sm:sitemap><sm:loc>http://a.example/s1.xml.gz</sm:loc></sm:sitemap>"
      "<sm:sitemap><sm:loc>http://a.example/s2.xml</sm:loc></sm:sitemap></sm:sitemapindex>";
  const std::vector<std::string> pages = {"http://a.example/one?x=1&y=2", "http://a.example/two"};
  const std::vector<std::string> maps = {"http://a.example/s1.xml.gz", "http://a.example/s2.xml"};
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> pages;
    std::vector<std::string> sitemaps;
  } cases[] = {
      {"a list", "# list\nhttp://a.example/one?x=1&y=2\nhttp://a.example/two\n", pages, {}},
      {"a gzip'd list",
       test::Gzipped("http://a.example/one?x=1&y=2\nhttp://a.example/two"),
       pages,
       {}},
      {"a sitemap", sitemap, pages, {}},
      {"a gzip'd sitemap", test::Gzipped(sitemap), pages, {}},
      {"an index", index, {}, maps},
      {"nothing", "", {}, {}},
      {"blanks", "\n  \n", {}, {}},
  };
  for (const Case& c : cases) {
    // With pieces of a single byte even the marks that tell the kinds apart, such as the first
    // bytes of gzip or "<?xml", arrive split over several calls.
    for (std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(1) << 16}) {
      std::string error;
      const auto [addresses, sitemaps] = ListOf(c.bytes, piece, &error);
      EXPECT_EQ(error, "") << c.what << " " << piece;
      EXPECT_EQ(addresses, c.pages) << c.what << " " << piece;
      EXPECT_EQ(sitemaps, c.sitemaps) << c.what << " " << piece;
    }
  }
  std::string error;
  // The <loc> is not closed before its <url> ends, so this is no well-formed XML.
  ListOf("<urlset><url><loc>http://a/</url></urlset>", 7, &error);
  EXPECT_NE(error.find("no sitemap: "), std::string::npos) << error;
  // Twenty bytes take in the gzip header of at least ten and the start of the data; what follows
  // is no valid stream. The wording is left open, only some error is asked for.
  ListOf(test::Gzipped(sitemap).substr(0, 20) + "broken", 7, &error);
  EXPECT_FALSE(error.empty());
}

// The arguments are the attempt, counted from 1, the seconds the server asked for, if it did, and
// a number from 0 to 1 that spreads the delay.
TEST(RetryDelay, TheServersWordOrABackOff) {
  // The server's 2 s are kept as they are; neither the attempt nor the spread changes them.
  EXPECT_EQ(RetryDelayMs(1, 2u, 0.9), 2000u);
  // 0 is an answer of the server, "at once", and differs from no answer, which leads to the
  // back-off below.
  EXPECT_EQ(RetryDelayMs(1, 0u, 0.9), 0u);
  // A day is more than is waited for, so the delay is cut to the bound.
  EXPECT_EQ(RetryDelayMs(1, 86400u, 0.5), kMostRetryAfterSeconds * 1000);
  EXPECT_EQ(RetryDelayMs(1, std::nullopt, 0.5), 1000u);
  // Without the server's word the delay doubles with each attempt: 1000 at the first, 2000 at the
  // second, 4000 at the third, where the spread is in its middle.
  EXPECT_EQ(RetryDelayMs(3, std::nullopt, 0.5), 4000u);
  // The spread goes from half to one and a half times: 4000 becomes 2000 at 0 and 6000 at 1.
  EXPECT_EQ(RetryDelayMs(3, std::nullopt, 0), 2000u);
  EXPECT_EQ(RetryDelayMs(3, std::nullopt, 1), 6000u);
  // Doubling 39 times would go far beyond what is sensible or fits 32 bits; the delay stays at a
  // minute.
  EXPECT_EQ(RetryDelayMs(40, std::nullopt, 0.5), 60000u);
}

// Text from a page could otherwise move the cursor, clear the screen or set the window title.
// Printable characters, also beyond ASCII, pass unchanged.
TEST(TerminalText, ControlsAndFaultsAreEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"http://a/b?c=d", "http://a/b?c=d"},
      {"\x1b]0;owned\a\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
      {"a\tb\nc\rd\x7f", "a\\x09b\\x0ac\\x0dd\\x7f"},
      {"caf\xC3\xA9 \xE6\x97\xA5", "caf\xC3\xA9 \xE6\x97\xA5"},
      {"c1 \xC2\x9B"
       "31m",
       "c1 \\u009b31m"},  // CSI
      {"bad \xFF\xC3", "bad \\xff\\xc3"},
      {std::string("nul\0", 4), "nul\\x00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownOnTerminal(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace velliper
