// The pure parts of --dump: the list, shards, folder names, records, the
// views' bytes, the folder of --out and the progress line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "batch/out_folder.h"
#include "batch/page_list.h"
#include "batch/page_record.h"
#include "batch/progress.h"
#include "batch/view_texts.h"
#include "support/temp_folder.h"

namespace velliper {
namespace {

namespace fs = std::filesystem;

TEST(PageList, ReadsAddressesAndJsonLines) {
  const std::vector<PageRequest> pages = PagesOfList(
      "# a comment\n"
      "http://a.example/\r\n"
      "\n"
      "   \t\n"
      "  b.example  \n"
      "{\"url\": \"http://c.example/\", \"id\": \"c\"}\n"
      "{\"url\": \"http://d.example/\", \"id\": 42}\n"
      "{\"id\": \"e\"}\n"
      "{\"url\": \"http://f.example/\", \"id\": [1]}\n"
      "{not json\n"
      "last.example");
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
      {8, "{\"id\": \"e\"}", std::nullopt, "line 8 has no \"url\" string"},
      {9, "http://f.example/", std::nullopt, "line 9 has an \"id\" that is no string or number"},
      {10, "{not json", std::nullopt, "line 10 is no JSON object"},
      {11, "last.example", std::nullopt, ""},
  };
  // Must stop the test on a difference, as the loop below indexes `expected` by the size of
  // `pages`.
  ASSERT_EQ(pages.size(), std::size(expected));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].number, i);
    EXPECT_EQ(pages[i].line, expected[i].line) << i;
    EXPECT_EQ(pages[i].address, expected[i].address) << i;
    EXPECT_EQ(pages[i].id, expected[i].id) << i;
    EXPECT_EQ(pages[i].error, expected[i].error) << i;
  }
  EXPECT_TRUE(PagesOfList("").empty());
  EXPECT_TRUE(PagesOfList("\n\n# only\n").empty());
}

TEST(PageList, ShardsSplitTheListWithoutOverlap) {
  std::vector<std::string> addresses;
  for (int i = 0; i < 10; ++i) addresses.push_back("p" + std::to_string(i));
  const std::vector<PageRequest> pages = PagesOfArguments(addresses);
  // A multiset, so that a page given to two shards shows up as one too many, and a page given to
  // none as one too few.
  std::multiset<std::string> seen;
  for (int shard = 0; shard < 3; ++shard) {
    for (const PageRequest& page : PagesOfShard(pages, shard, 3)) {
      // The shard is the remainder of the page's number: of ten pages, shard 0 of 3 gets 0, 3, 6
      // and 9, and the other two get three each.
      EXPECT_EQ(page.number % 3, static_cast<std::size_t>(shard));
      seen.insert(page.address);
    }
  }
  EXPECT_EQ(seen, std::multiset<std::string>(addresses.begin(), addresses.end()));
  EXPECT_EQ(PagesOfShard(pages, 0, 1).size(), 10u);
}

TEST(PageList, FolderNamesAreIdsOrHashesThatStayInTheFolder) {
  auto folder = [](std::optional<std::string> id, std::string address) {
    PageRequest page;
    page.id = std::move(id);
    page.address = std::move(address);
    return FolderName(page);
  };
  EXPECT_EQ(folder("page-1_a.b", "x"), "page-1_a.b");
  // Anything that could leave the folder, or be hidden, is hashed.
  for (const char* id : {"../up", "a/b", ".hidden", "", "..", "sp ace", "\xC3\xA9"}) {
    const std::string name = folder(id, "x");
    // The letter h and 16 hexadecimal digits make 17 characters.
    EXPECT_EQ(name.size(), 17u) << id;
    EXPECT_EQ(name[0], 'h') << id;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 1), std::string::npos) << id;
  }
  // Length alone also rules an id out: each of these 101 characters would be allowed in a shorter
  // one.
  EXPECT_EQ(folder(std::string(101, 'a'), "x").size(), 17u);
  // Without an id the name depends on the address. It has to be repeatable, since Resume reports
  // complete pages by their folder names.
  EXPECT_EQ(folder(std::nullopt, "http://a/"), folder(std::nullopt, "http://a/"));
  EXPECT_NE(folder(std::nullopt, "http://a/"), folder(std::nullopt, "http://b/"));
}

TEST(PageRecord, IsOneLineOfJsonWithNullsForWhatIsMissing) {
  PageRecord record;
  // The quotes and the line break here, and those in the views below, must be escaped in the
  // record: a raw line break would cut it into two lines.
  record.url = "http://a/\"quoted\"\n";
  record.views.push_back({evText, "line \xE2\x80\x94 \"one\"\n", std::nullopt});
  record.views.push_back({evSource, "<p>\n", std::nullopt});
  record.error = PageError::kTimeout;
  record.message = "not read within 1 s";
  record.total_ms = 1000;
  record.folder = "h1";

  const std::string line = RecordLine(record, RecordViews::kTexts);
  ASSERT_EQ(line.back(), '\n');
  // The first line break found is the last byte, so there is no other.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_TRUE(IsRecordLine(line));
  const nlohmann::json json = nlohmann::json::parse(line);
  EXPECT_EQ(json["url"], record.url);
  for (const char* missing : {"id", "final_url", "status", "mime_type", "charset"}) {
    EXPECT_TRUE(json[missing].is_null()) << missing;
  }
  EXPECT_EQ(json["views"]["text"], record.views[0].text);
  EXPECT_EQ(json["error"]["kind"], "timeout");
  EXPECT_EQ(json["error"]["message"], record.message);
  EXPECT_FALSE(json.contains("folder"));
  // The views in the order asked for.
  EXPECT_LT(line.find("\"text\""), line.find("\"source\""));

  // The same record with kFiles: each view holds its file's name in place of its text, and
  // `folder` is added, which kTexts leaves out.
  const nlohmann::json files = nlohmann::json::parse(RecordLine(record, RecordViews::kFiles));
  EXPECT_EQ(files["views"]["text"], "ExtractedText.txt");
  EXPECT_EQ(files["views"]["source"], "ExtractedSource.html");
  EXPECT_EQ(files["folder"], "h1");

  PageRecord good;
  good.id = "7";
  good.status = 200;
  const nlohmann::json ok = nlohmann::json::parse(RecordLine(good, RecordViews::kTexts));
  EXPECT_TRUE(ok["error"].is_null());
  EXPECT_EQ(ok["status"], 200);
  EXPECT_EQ(ok["id"], "7");

  // In turn: nothing, an object cut short, a whole object with no line break at its end, and a
  // line that holds an array instead of an object.
  for (const char* broken : {"", "{\"url\":\"x\"", "{\"url\":\"x\",\"total_ms\":1}", "[1]\n"}) {
    EXPECT_FALSE(IsRecordLine(broken)) << broken;
  }
}

// A \r\n, a lone \r and a lone \n each count as one break, and the last line gets one too:
// "a\r\nb\rc\nd" gives four ended lines, with \n when the flag is false and \r\n when it is true.
// In the row with the NUL, b is written \x62 because a plain b after \xBD would be read as one
// more hexadecimal digit.
TEST(ViewTexts, LineEndsAndCharacterSets) {
  // `text` is expected in UTF-8 whatever the page's set, and `file` is what FileBytes gives. The
  // two differ in the windows-1250 row, where the file keeps the page's own bytes, and in the row
  // with the byte-order mark.
  struct Case {
    const char* what;
    ViewOutput output;
    std::string text;
    std::string file;
  } cases[] = {
      {"a source with every line break, LF", SourceOutput("a\r\nb\rc\nd", "UTF-8", false),
       "a\nb\nc\nd\n", "a\nb\nc\nd\n"},
      {"the same as Save writes it", SourceOutput("a\r\nb\rc\nd", "UTF-8", true),
       "a\r\nb\r\nc\r\nd\r\n", "a\r\nb\r\nc\r\nd\r\n"},
      {"a source in its own set: UTF-8 text, the page's bytes in the file",
       SourceOutput("P\xF8\xEDli\x9A\n", "windows-1250", true), "P\xC5\x99\xC3\xADli\xC5\xA1\r\n",
       "P\xF8\xEDli\x9A\r\n"},
      {"a byte-order mark stays in the file only", SourceOutput("\xEF\xBB\xBFx\n", "UTF-8", true),
       "x\r\n", "\xEF\xBB\xBFx\r\n"},
      {"a NUL is U+FFFD, as in the pane", SourceOutput(std::string("a\0b", 3), "UTF-8", false),
       "a\xEF\xBF\xBD\x62\n", "a\xEF\xBF\xBD\x62\n"},
      {"the HTML view, one line as the pane adds it",
       ElementOutput(evHTML, "<html><body>x\ny</body></html>", false),
       "<html><body>x\ny</body></html>\n", "<html><body>x\ny</body></html>\n"},
      {"without its scripts",
       ElementOutput(evHTMLNoScripts, "<html><script>s()</script><p>x</p></html>", true),
       "<html><p>x</p></html>\r\n", "<html><p>x</p></html>\r\n"},
      {"an empty text", ElementOutput(evText, "", false), "\n", "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.output.text, c.text) << c.what;
    EXPECT_EQ(c.output.FileBytes(), c.file) << c.what;
  }
}

// Two runs over one folder: the first writes b and a, its files are then damaged by hand as a cut
// run would leave them, and the second resumes.
TEST(OutFolder, ResumeKeepsCompletePagesAndRewritesTheIndex) {
  test::TempFolder temp;
  const std::string path = temp.path() + "/out";
  // The same name gives an equal record each time, so the expected files can be worked out again
  // below.
  auto record = [](const std::string& folder) {
    PageRecord page;
    page.url = "http://" + folder + "/";
    page.folder = folder;
    page.views.push_back({evText, "text of " + folder + "\n", std::nullopt});
    // The third member holds the bytes for the file when they are not those of the text:
    // ExtractedSource.html is expected to hold these, not "utf-8". The text view above has none,
    // and its text is written.
    page.views.push_back({evSource, "utf-8", std::string("\xEF\xBB\xBFsource")});
    return page;
  };
  std::string error;
  {
    // The block destroys the first OutFolder before its files are read and damaged, so the second
    // one starts only from what is on disk.
    OutFolder out;
    std::set<std::string> complete;
    ASSERT_TRUE(out.Open(path, error)) << error;
    ASSERT_TRUE(out.Resume(complete, error)) << error;
    EXPECT_TRUE(complete.empty());
    ASSERT_TRUE(out.WritePage(record("b"), error)) << error;
    ASSERT_TRUE(out.WritePage(record("a"), error)) << error;
  }
  EXPECT_EQ(test::ReadAll(path + "/a/ExtractedText.txt"), "text of a\n");
  EXPECT_EQ(test::ReadAll(path + "/a/ExtractedSource.html"), "\xEF\xBB\xBFsource");
  EXPECT_EQ(test::ReadAll(path + "/b/record.json"), RecordLine(record("b"), RecordViews::kFiles));
  // While a run goes on, the index grows in the order of writing, here b before a.
  EXPECT_EQ(test::ReadAll(path + "/index.jsonl"), RecordLine(record("b"), RecordViews::kFiles) +
                                                      RecordLine(record("a"), RecordViews::kFiles));

  // A cut run: half a line in the index, a folder without its record, a
  // record cut short.
  std::ofstream(path + "/index.jsonl", std::ios::app) << "{\"url\":";
  fs::create_directories(path + "/c");
  std::ofstream(path + "/c/ExtractedText.txt") << "part";
  fs::create_directories(path + "/d");
  std::ofstream(path + "/d/record.json") << "{\"url\":\"http://d/\"";

  OutFolder out;
  std::set<std::string> complete;
  ASSERT_TRUE(out.Open(path, error)) << error;
  ASSERT_TRUE(out.Resume(complete, error)) << error;
  // c has no record and d has a broken one, so neither counts as complete and both would be read
  // again.
  EXPECT_EQ(complete, (std::set<std::string>{"a", "b"}));
  // Now a stands before b, and the half line is gone: Resume writes the index anew instead of
  // adding to the old one. The page written afterwards is appended again.
  const std::string index =
      RecordLine(record("a"), RecordViews::kFiles) + RecordLine(record("b"), RecordViews::kFiles);
  EXPECT_EQ(test::ReadAll(path + "/index.jsonl"), index);
  ASSERT_TRUE(out.WritePage(record("c"), error)) << error;
  EXPECT_EQ(test::ReadAll(path + "/index.jsonl"),
            index + RecordLine(record("c"), RecordViews::kFiles));
  // The "part" left by the cut run has been replaced, not added to.
  EXPECT_EQ(test::ReadAll(path + "/c/ExtractedText.txt"), "text of c\n");
}

TEST(OutFolder, AFolderThatCannotBeMadeIsSaid) {
  test::TempFolder temp;
  // A plain file in the way of a folder makes the call fail for every user, root included, which a
  // folder without write permission would not.
  std::ofstream(temp.path() + "/file") << "x";
  std::string error;
  OutFolder out;
  // Parents that do not exist are made along with the folder.
  EXPECT_TRUE(out.Open(temp.path() + "/new/tree/out", error)) << error;
  EXPECT_TRUE(fs::is_directory(temp.path() + "/new/tree/out"));
  // Fails below a plain file and, in the next call, on the file itself. Both messages name the
  // whole path that was asked for, followed by the system's reason.
  EXPECT_FALSE(out.Open(temp.path() + "/file/out", error));
  EXPECT_EQ(error, "cannot make " + temp.path() + "/file/out: Not a directory");
  EXPECT_FALSE(out.Open(temp.path() + "/file", error));
  EXPECT_EQ(error, "cannot make " + temp.path() + "/file: Not a directory");
}

TEST(Progress, SaysDoneFailedLeftRateAndTimeToGo) {
  // The arguments are done, failed, left and seconds. With no time passed the rate is 0.0 instead
  // of a division by zero, and no time to go is given.
  EXPECT_EQ(ProgressLine(0, 0, 10, 0), "0 done, 0 failed, 10 left, 0.0 pages/s");
  // Failed pages count towards the rate: 18 + 2 pages in 10 s are 2.0 pages/s, and 3600 pages at
  // that rate take 1800 s, half an hour.
  EXPECT_EQ(ProgressLine(18, 2, 3600, 10),
            "18 done, 2 failed, 3600 left, 2.0 pages/s, 0:30:00 to go");
  // With nothing left the time to go is dropped, although the rate, 10 pages in 4 s, is known.
  EXPECT_EQ(ProgressLine(10, 0, 0, 4), "10 done, 0 failed, 0 left, 2.5 pages/s");
}

}  // namespace
}  // namespace velliper
