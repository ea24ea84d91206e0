#include "extract/view_text.h"

#include <utility>

#include "extract/line_breaks.h"
#include "extract/strip_scripts.h"
#include "extract/text_decoding.h"

namespace velliper {

SourceView SourceViewText(std::string bytes, const std::string& character_set) {
  SourceView view;
  if (DecodesToItself(bytes, character_set)) {
    view.text = UniformLineBreaks(DecodeText(std::move(bytes), character_set));
  } else {
    view.text = UniformLineBreaks(DecodeTextFrom(bytes, character_set));
    view.bytes = std::move(bytes);
  }
  return view;
}

std::string ElementViewLine(TExtractionView view, std::string answer) {
  // Not a conditional expression: its other arm would copy the answer.
  if (view == evHTMLNoScripts) return StripScripts(std::move(answer));
  return answer;
}

}  // namespace velliper
