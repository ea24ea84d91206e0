#include "extract/markup_format.h"

#include <gtest/gtest.h>

#include <string>

namespace velliper {
namespace {

TEST(FormatMarkup, PutsEachElementOnALineOfItsOwn) {
  struct Case {
    const char* name;
    std::string markup;
    std::string formatted;
  } cases[] = {
      {"nested, indented",
       "<html><head><title>T</title></head><body><div><p>one</p><p>two <b>bold</b></p></div>"
       "</body></html>",
       "<html>\n  <head>\n    <title>T</title>\n  </head>\n  <body>\n    <div>\n      <p>one</p>\n"
       "      <p>\n        two\n        <b>bold</b>\n      </p>\n    </div>\n  </body>\n</html>"},
      {"white space between tags is the layout's", "<ul>\n  <li>a</li>\n\n  <li>b</li>\n</ul>\n",
       "<ul>\n  <li>a</li>\n  <li>b</li>\n</ul>"},
      {"a doctype, comments, void elements and self-closing tags",
       "<!DOCTYPE html><body><!-- a <b> -->x<br><img src=a><svg><path d=\"M0\"/></svg></body>",
       "<!DOCTYPE html>\n<body>\n  <!-- a <b> -->\n  x\n  <br>\n  <img src=a>\n  <svg>\n"
       "    <path d=\"M0\"/>\n  </svg>\n</body>"},
      {"a quoted value may hold a >", "<div title=\"a>b\" data-x='<p>'><i>t</i></div>",
       "<div title=\"a>b\" data-x='<p>'>\n  <i>t</i>\n</div>"},
      {"script, style, pre and textarea keep their bytes",
       "<body><script>if (a < b && c > d) {\n  x('</div>');\n}</script><pre>  keep\n   this "
       "</pre><textarea>\n two  spaces</textarea><style>p{}</style></body>",
       "<body>\n  <script>if (a < b && c > d) {\n  x('</div>');\n}</script>\n  <pre>  keep\n"
       "   this </pre>\n  <textarea>\n two  spaces</textarea>\n  <style>p{}</style>\n</body>"},
      {"text keeps its bytes and references", "<p>a &amp; b &lt; c  d\n e</p><p>x < y</p>",
       "<p>\n  a &amp; b &lt; c  d\n e\n</p>\n<p>x < y</p>"},
      {"end tags the markup leaves out, as the parser ends them",
       "<ul><li>a<li>b</ul><p>one<p>two<div>three</div><table><tr><td>1<td>2<tr><td>3</table>",
       "<ul>\n  <li>\n    a\n  <li>\n    b\n</ul>\n<p>\n  one\n<p>\n  two\n<div>three</div>\n"
       "<table>\n  <tr>\n    <td>\n      1\n    <td>\n      2\n  <tr>\n    <td>\n      3\n"
       "</table>"},
      {"an end tag of no open element", "<div></span>x</div>", "<div>\n  </span>\n  x\n</div>"},
      {"a tag cut short", "<div><p class=\"a", "<div>\n  <p class=\"a"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMarkup(c.markup), c.formatted) << c.name;
}

TEST(FormatMarkup, IndentationStopsAtItsMost) {
  std::string deep;
  for (std::size_t i = 0; i < kFormatMostLevels + 10; ++i) deep += "<div>";
  deep += "x";
  const std::string formatted = FormatMarkup(deep);
  const std::string last = formatted.substr(formatted.rfind('\n') + 1);
  EXPECT_EQ(last, std::string(2 * kFormatMostLevels, ' ') + "x");
}

}  // namespace
}  // namespace velliper
