#include "extract/view_text.h"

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

  const std::string html = "<p>a</p><script>go()</script>\n<p>b</p>";
  struct Case {
    TExtractionView view;
    std::string line;
  } cases[] = {
      {evHTML, html},
      {evHTMLNoScripts, "<p>a</p>\n<p>b</p>"},
      {evText, html},  // the engine's text is taken as it comes
  };
  for (const Case& c : cases) EXPECT_EQ(ElementViewLine(c.view, html), c.line) << c.view;
}

}  // namespace
}  // namespace velliper
