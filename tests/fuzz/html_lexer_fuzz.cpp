// The pane's HTML lexer on any bytes: never a crash; its spans are in order,
// apart and inside the text; lexed in pieces from wherever each stopped it
// gives the spans of one run; and the state it ends in is the same whether
// spans are asked for or not. From each place that lexing without spans
// stops at, lexing with spans colours the rest as one run does.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/html_lexer.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// The token of each byte from `from` on; text where no span is.
std::vector<int> Tokens(std::size_t size, const std::vector<velliper::HtmlSpan>& spans,
                        std::size_t from) {
  std::vector<int> tokens(size - from, -1);
  for (const velliper::HtmlSpan& span : spans) {
    for (std::size_t i = std::max(span.begin, from); i < span.end; ++i) {
      tokens[i - from] = static_cast<int>(span.token);
    }
  }
  return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = data[0] % 64 + 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<velliper::HtmlSpan> whole;
  const velliper::HtmlLexPoint end = velliper::LexHtml(text, {}, text.size(), &whole);
  Check(end.at == text.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    Check(whole[i].begin < whole[i].end && whole[i].end <= text.size());
    if (i > 0) Check(whole[i - 1].end <= whole[i].begin);
  }
  Check(velliper::LexHtml(text, {}, text.size(), nullptr).state == end.state);

  std::vector<velliper::HtmlSpan> pieces;
  velliper::HtmlLexPoint point;
  while (point.at < text.size()) {
    const velliper::HtmlLexPoint next = velliper::LexHtml(text, point, point.at + piece, &pieces);
    Check(next.at > point.at);
    point = next;
  }
  Check(point.state == end.state);
  // Spans that meet where a piece ended are one span of one run.
  std::vector<velliper::HtmlSpan> joined;
  for (const velliper::HtmlSpan& span : pieces) {
    if (!joined.empty() && joined.back().end == span.begin && joined.back().token == span.token) {
      joined.back().end = span.end;
    } else {
      joined.push_back(span);
    }
  }
  Check(joined.size() == whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    Check(joined[i].begin == whole[i].begin && joined[i].end == whole[i].end &&
          joined[i].token == whole[i].token);
  }

  point = {};
  while (point.at < text.size()) {
    const velliper::HtmlLexPoint next = velliper::LexHtml(text, point, point.at + piece, nullptr);
    Check(next.at > point.at);
    point = next;
    if (point.at >= text.size()) break;
    std::vector<velliper::HtmlSpan> rest;
    velliper::LexHtml(text, point, text.size(), &rest);
    Check(Tokens(text.size(), rest, point.at) == Tokens(text.size(), whole, point.at));
  }
  Check(point.state == end.state);
  return 0;
}
