/*
 * Feeds hand-built page sources and root reads to SourceViewText, ElementViewOf and ChangesViewOf
 * and compares the results with literal text. No engine takes part: each read is put together in
 * its table from a status, a text and an error. Outcome and text are checked together, since an
 * empty text can come with kLine as well as kNothing.
 */
#include "extract/view_text.h"
#include "extract/changes.h"

#include <gtest/gtest.h>

#include <string>

namespace velliper {
namespace {

TEST(ViewText, EachViewFromTheEnginesAnswer) {
  // The source: decoded from its set, every line break a CR LF; the bytes
  // are kept where the text does not give them back.
  struct Source {
    std::string page;
    const char* set;
    std::string text;
    // True expects the view's bytes to equal the page, false expects them empty. The second row
    // gains a CR and keeps nothing, so that change alone is no reason to; the third turns a lone
    // E9 into C3 A9 and keeps them.
    bool bytes_kept;
  } sources[] = {
      {"caf\xe9\nline\rend\r\n", "windows-1252", "caf\xc3\xa9\r\nline\r\nend\r\n", true},
      {"caf\xc3\xa9\n", "UTF-8", "caf\xc3\xa9\r\n", false},
      {"caf\xe9\n", "UTF-8", "caf\xc3\xa9\r\n", true},
      {"", "UTF-8", "", false},
  };
  for (const Source& source : sources) {
    SourceView view = SourceViewText(source.page, source.set);
    EXPECT_EQ(view.text, source.text) << source.page;
    EXPECT_EQ(view.bytes, source.bytes_kept ? source.page : "") << source.page;
  }

  // The root element's views, from each answer the engine can give.
  const std::string html = "<p>a</p><script>go()</script>\n<p>b</p>";
  using Status = RootRead::Status;
  using Outcome = ElementView::Outcome;
  struct Case {
    TExtractionView view;
    RootRead read;
    // Without a document the script-free view is still a line, of empty text, while the other two
    // are kNothing; with a null root it is kNothing too.
    Outcome outcome;
    std::string text;
    // Rows that leave this out ask for unformatted text. The script-free one still has a line
    // break, the one that followed the script in the input.
    bool formatted = false;
  } cases[] = {
      {evHTML, {Status::kOk, html, {}}, Outcome::kLine, html},
      {evHTML,
       {Status::kOk, html, {}},
       Outcome::kLine,
       "<p>a</p>\n<script>go()</script>\n<p>b</p>",
       true},
      // Formatted after the scripts are gone.
      {evHTMLNoScripts, {Status::kOk, html, {}}, Outcome::kLine, "<p>a</p>\n<p>b</p>", true},
      {evText, {Status::kOk, "<p>a</p>", {}}, Outcome::kLine, "<p>a</p>", true},  // no markup
      {evHTMLNoScripts, {Status::kOk, html, {}}, Outcome::kLine, "<p>a</p>\n<p>b</p>"},
      {evText, {Status::kOk, html, {}}, Outcome::kLine, html},  // taken as it comes
      {evHTML, {Status::kNoDocument, {}, {}}, Outcome::kNothing, ""},
      {evHTMLNoScripts, {Status::kNoDocument, {}, {}}, Outcome::kLine, ""},
      {evText, {Status::kNoDocument, {}, {}}, Outcome::kNothing, ""},
      {evHTML, {Status::kNullRoot, {}, {}}, Outcome::kNothing, ""},
      {evHTMLNoScripts, {Status::kNullRoot, {}, {}}, Outcome::kNothing, ""},
      {evText, {Status::kNotHtml, {}, {}}, Outcome::kNotHtml, ""},
      {evHTML, {Status::kFailed, {}, "gone"}, Outcome::kFailed, "gone"},
  };
  for (const Case& c : cases) {
    const ElementView shown = ElementViewOf(c.view, c.read, c.formatted);
    EXPECT_EQ(shown.outcome, c.outcome) << c.view << " " << static_cast<int>(c.read.status);
    EXPECT_EQ(shown.text, c.text) << c.view << " " << static_cast<int>(c.read.status);
  }
}

}  // namespace
}  // namespace velliper

namespace velliper {
namespace {

TEST(ChangesView, ComparesTheParsedAndTheLiveDocument) {
  using Status = RootRead::Status;
  using Outcome = ElementView::Outcome;
  std::string many_parsed = "<div>", many_live = "<div>";
  // Runs kMostChangedLines / 2 + 1 times, each adding one removed and one added line. A limit of
  // 10 would give six pairs, 12 lines, just past it.
  for (std::size_t i = 0; i <= kMostChangedLines / 2; ++i) {
    many_parsed += "<p>a" + std::to_string(i) + "</p>";
    many_live += "<p>b" + std::to_string(i) + "</p>";
  }
  struct Case {
    const char* what;
    RootRead parsed, live;
    Outcome outcome;
    // Elements are put on lines of their own before comparing: the one-line div becomes three
    // lines, hence 1,3 in the hunk header.
    std::string text;
  } cases[] = {
      {"nothing changed",
       {Status::kOk, "<p>x</p>", {}},
       {Status::kOk, "<p>x</p>", {}},
       Outcome::kLine,
       ""},
      {"an attribute added",
       {Status::kOk, "<div><p>x</p></div>", {}},
       {Status::kOk, "<div><p class=\"c\">x</p></div>", {}},
       Outcome::kLine,
       "--- parsed\n+++ live\n@@ -1,3 +1,3 @@\n <div>\n-  <p>x</p>\n+  <p "
       "class=\"c\">x</p>\n </div>"},
      {"too many",
       {Status::kOk, many_parsed, {}},
       {Status::kOk, many_live, {}},
       Outcome::kLine,
       kTooManyChanges},
      {"a side that failed",
       {Status::kOk, "<p>x</p>", {}},
       {Status::kFailed, {}, "gone"},
       Outcome::kFailed,
       "gone"},
      {"not HTML",
       {Status::kNotHtml, {}, {}},
       {Status::kOk, "<p>x</p>", {}},
       Outcome::kNotHtml,
       ""},
  };
  for (const Case& c : cases) {
    // The parsed side goes first and supplies the removed lines.
    const ElementView shown = ChangesViewOf(c.parsed, c.live);
    EXPECT_EQ(shown.outcome, c.outcome) << c.what;
    EXPECT_EQ(shown.text, c.text) << c.what;
  }
}

}  // namespace
}  // namespace velliper
