#include "extract/view_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velliper {
namespace {

TEST(ViewText, EachViewFromTheEnginesAnswer) {
  // The source: decoded from its set, every line break a CR LF.
  EXPECT_EQ(SourceViewText("caf\xe9\nline\rend\r\n", "windows-1252"),
            "caf\xc3\xa9\r\nline\r\nend\r\n");
  EXPECT_EQ(SourceViewText("", "UTF-8"), "");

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
