#pragma once

#include <string>

#include "core/root_read.h"
#include "core/views.h"

namespace velliper {

// The steps from the engine's answer to the pane's text. Each works in the
// buffer it is given and hands it on: a page of many megabytes is held once,
// unless decoding changes it or its lines are very short.

// The source view: the page's bytes as the engine saved them, decoded from
// their character set, with uniform line breaks; and the bytes themselves
// where the text does not give them back (another set than UTF-8, or bytes
// that are no UTF-8), for a saved source to find what each line came from.
struct SourceView {
  std::string text;
  std::string bytes;             // empty where the text holds them as they are
  bool byte_order_mark = false;  // the bytes began with their set's mark
};
SourceView SourceViewText(std::string bytes, const std::string& character_set);
// The source view laid out for reading (markup_format.h); its text then
// gives back no line of the page's bytes, and is saved as UTF-8.
SourceView FormattedSource(SourceView view);

// What a view of the root element (`evHTML`, `evHTMLNoScripts`, `evText`)
// comes to from the engine's answer to its read (outerHTML, or outerText for
// the text view), in the window and in --dump alike; the markup views laid
// out for reading where `formatted`.
struct ElementView {
  enum class Outcome {
    kLine,     // the pane's one line: the answer, without its script blocks
               // for `evHTMLNoScripts`; or an empty line for that view when
               // there is no document
    kNothing,  // no document or no root element: the pane stays empty
    kNotHtml,  // the document is not an HTML document
    kFailed,   // the engine failed; `text` is its message
  };
  Outcome outcome = Outcome::kNothing;
  std::string text;
};
ElementView ElementViewOf(TExtractionView view, RootRead read, bool formatted);

}  // namespace velliper
