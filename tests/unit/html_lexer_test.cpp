#include "text/html_lexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velliper {
namespace {

// A sign per byte: ' ' text, T tag, N attribute name, V value, C comment,
// D doctype, R reference, S a script's string, K its comment, 9 a number,
// w a keyword or an at-rule, p a style sheet's property name.
std::string Signs(const std::string& text, const std::vector<HtmlSpan>& spans) {
  std::string signs(text.size(), ' ');
  const char kSign[kHtmlTokens] = {' ', 'T', 'N', 'V', 'C', 'D', 'R', 'S', 'K', '9', 'w', 'p'};
  for (const HtmlSpan& span : spans) {
    for (std::size_t i = span.begin; i < span.end && i < text.size(); ++i)
      signs[i] = kSign[static_cast<int>(span.token)];
  }
  return signs;
}

std::string Lexed(const std::string& text) {
  std::vector<HtmlSpan> spans;
  LexHtml(text, {}, text.size(), &spans);
  return Signs(text, spans);
}

TEST(HtmlLexer, ColoursWhatAnHtmlTokenizerReads) {
  struct Case {
    std::string text;
    std::string signs;
  } cases[] = {
      {"<a href=\"x\">t</a>", "TT NNNN VVVT TTTT"},
      // Comments end at --> and --!>; <!--> ends at once.
      {"a<!-- x --!>b", " CCCCCCCCCCC "},
      {"<!-- a -- b -->c", "CCCCCCCCCCCCCCC "},
      {"<!-->x", "CCCCC "},
      // A script ends at its end tag, also inside one of its strings.
      {"<script>var s=\"</script>\";</script>", "TTTTTTTTwww   STTTTTTTTT  TTTTTTTTT"},
      // Keywords, but not as a part of a word or a member's name.
      {"<script>if (x.if) return this;ifs</script>", "TTTTTTTTww        wwwwww wwww    TTTTTTTTT"},
      {"<script>x=1;//a</b>\n</script>", "TTTTTTTT  9 KKKKKKK TTTTTTTTT"},
      {"<SCRIPT>'<'</Script >", "TTTTTTTTSSSTTTTTTTT T"},
      {"<style>a{color:\"red\"}/*c*/ 10px</style>", "TTTTTTT  ppppp SSSSS KKKKK 9999TTTTTTTT"},
      // Property names after { or ;, not a selector's pseudo-class; at-rules.
      {"<style>@media x{a:hover{top:0;b-c : d}}</style>",
       "TTTTTTTwwwwww           ppp 9 ppp      TTTTTTTT"},
      {"<p style=\"color: red; font-size:2px\" title=\"a: b\">",
       "TT NNNNN VpppppVVVVVVVpppppppppVVVVV NNNNN VVVVVVT"},
      // Unquoted and broken attributes, a tag across lines.
      {"<p a=b c d='e>f'>", "TT N V N N VVVVVT"},
      {"<a\r\nhref=x\r\n>", "TT  NNNN V  T"},
      {"<p =x>", "TT NNT"},
      // A < that starts nothing is text; so are bytes that are no HTML.
      {"a < b <3 <", "          "},
      {"\xFF\xFE<\x01>\x80", "      "},
      // CDATA outside foreign content is a bogus comment, to the first >.
      {"<![CDATA[x>y]]>", "CCCCCCCCCCC    "},
      {"<?xml v?>", "CCCCCCCCC"},
      {"<!DOCTYPE html>x", "DDDDDDDDDDDDDDD "},
      {"a &amp; &#38; b", "  RRRRR RRRRR  "},
      // The text of a title is text, its references and all.
      {"<title>a<b>&amp;</title>", "TTTTTTT    RRRRRTTTTTTTT"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lexed(c.text), c.signs) << c.text;
}

// Also from the places found without spans, as the pane finds them.
TEST(HtmlLexer, LexingOnFromAnyPlaceItStoppedAtColoursTheSame) {
  std::mt19937 random(5);
  const std::vector<std::string> pieces = {"<div class=\"a b\">",
                                           "text &amp; more",
                                           "<!-- note -->",
                                           "<script>",
                                           "var s = '</scr' + \"ipt\"; // c\n",
                                           "</script>",
                                           "<style>p{x:1px}/*y*/</style>",
                                           "<script>if (a) return b.if;</script>",
                                           "<p style=\"top: 1px; left:2px\">",
                                           "<br/>",
                                           "<",
                                           ">",
                                           "\r\n",
                                           "<!DOCTYPE html>",
                                           "<a href=x>",
                                           "<p =x a=b c d='e>f'>",
                                           "<a\r\nhref = \"y\"\r\n/>",
                                           "</div x=\"1\" >",
                                           "<TextArea>",
                                           "</textarea>",
                                           "<x/y z>",
                                           "\xE2\x82\xAC"};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += pieces[random() % pieces.size()];
    const std::string whole = Lexed(text);
    std::vector<HtmlSpan> spans;
    HtmlLexPoint point;
    while (point.at < text.size()) {
      point = LexHtml(text, point, point.at + 1 + random() % 30, &spans);
    }
    ASSERT_EQ(Signs(text, spans), whole) << text;

    // As the pane finds its points: without spans; a frame then lexes with
    // spans from one of them.
    std::vector<HtmlLexPoint> points = {{}};
    while (points.back().at < text.size()) {
      const HtmlLexPoint& last = points.back();
      points.push_back(LexHtml(text, last, last.at + 1 + random() % 30, nullptr));
    }
    for (const HtmlLexPoint& from : points) {
      spans.clear();
      LexHtml(text, from, text.size(), &spans);
      ASSERT_EQ(Signs(text, spans).substr(from.at), whole.substr(from.at))
          << text << " from " << from.at;
    }
  }
}

}  // namespace
}  // namespace velliper
