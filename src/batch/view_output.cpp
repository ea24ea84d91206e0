#include "batch/view_output.h"

#include "extract/text_decoding.h"
#include "extract/view_text.h"
#include "output/pane_lines.h"
#include "output/text_encoding.h"
#include "text/text_rows.h"

namespace velliper {
namespace {

// The pane's text as its rows hold it, unwrapped, into the output of `view`.
ViewOutput Output(TExtractionView view, const TextRows& rows, LineEncoder encoder, bool crlf) {
  const std::vector<std::string_view> lines = PaneLines(rows);
  ViewOutput output{view, JoinLines(lines, crlf ? "\r\n" : "\n"), std::nullopt};
  if (crlf && (!encoder.Utf8() || !encoder.Preamble().empty())) {
    output.file = EncodeLines(lines, std::move(encoder));
  }
  return output;
}

TextRows Unwrapped(std::string text) {
  TextRows rows;
  rows.SetText(std::move(text));
  return rows;
}

}  // namespace

ViewOutput SourceOutput(std::string bytes, const std::string& character_set, bool crlf,
                        bool formatted) {
  // Without --crlf the page's text as it is: its own line ends, none added.
  if (!crlf && !formatted) {
    return {evSource, DecodeText(std::move(bytes), character_set), std::nullopt};
  }
  SourceView source = SourceViewText(std::move(bytes), character_set);
  if (formatted) source = FormattedSource(std::move(source));
  const TextRows rows = Unwrapped(std::move(source.text));
  return Output(evSource, rows,
                source.bytes.empty() ? LineEncoder(source.byte_order_mark)
                                     : LineEncoder(source.bytes, character_set, rows.text()),
                crlf);
}

ViewOutput ElementOutput(TExtractionView view, ElementView shown, bool crlf) {
  // The pane takes the view as one line added to an empty pane, or nothing.
  std::string text;
  if (shown.outcome == ElementView::Outcome::kLine) text = std::move(shown.text) + "\r\n";
  return Output(view, Unwrapped(std::move(text)), LineEncoder(), crlf);
}

}  // namespace velliper
