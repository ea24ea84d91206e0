/*
 * Carries the engine's answers to the pane's text. For the source view, SourceViewText decodes and
 * evens out line breaks, and FormattedSource reworks such a result; for the root element,
 * ElementViewOf turns the read's status into an outcome, its text stripped and formatted as asked.
 */
#include "extract/view_text.h"

#include <utility>

#include "extract/line_breaks.h"
#include "extract/markup_format.h"
#include "extract/strip_scripts.h"
#include "extract/text_decoding.h"
#include "text/utf8.h"

namespace velliper {

SourceView SourceViewText(std::string bytes, const std::string& character_set) {
  SourceView view;
  CharsetDecoder decoder(bytes, character_set);
  const std::size_t mark = decoder.ByteOrderMark().size();
  view.byte_order_mark = mark > 0;
  // Well-formed UTF-8 without NUL is its own text: only the mark goes.
  if (decoder.Utf8() &&
      NextUtf8Fault(std::string_view(bytes).substr(mark), 0) == bytes.size() - mark) {
    bytes.erase(0, mark);
    view.text = UniformLineBreaks(std::move(bytes));
  } else {
    // The decoder was made on these bytes, so they are decoded before the next line moves them
    // away.
    view.text = UniformLineBreaks(DecodeTextFrom(bytes, decoder));
    view.bytes = std::move(bytes);
  }
  return view;
}

SourceView FormattedSource(SourceView view) {
  view.text = UniformLineBreaks(FormatMarkup(view.text));
  view.bytes.clear();
  return view;
}

ElementView ElementViewOf(TExtractionView view, RootRead read, bool formatted) {
  using Outcome = ElementView::Outcome;
  switch (read.status) {
    case RootRead::Status::kOk:
      // Stripping comes before formatting, so script blocks are gone when the markup is laid out.
      if (view == evHTMLNoScripts) read.text = StripScripts(std::move(read.text));
      // Text and links are not laid out as markup, whatever `formatted` says.
      if (formatted && view != evText && view != evLinks) read.text = FormatMarkup(read.text);
      return {Outcome::kLine, std::move(read.text)};
    case RootRead::Status::kNoDocument:
      // Stripping nothing still gives the script-free view its one line.
      if (view == evHTMLNoScripts) return {Outcome::kLine, {}};
      return {Outcome::kNothing, {}};
    case RootRead::Status::kNullRoot:
      return {Outcome::kNothing, {}};
    case RootRead::Status::kNotHtml:
      return {Outcome::kNotHtml, {}};
    case RootRead::Status::kFailed:
      return {Outcome::kFailed, std::move(read.error)};
  }
  return {Outcome::kNothing, {}};
}

}  // namespace velliper
