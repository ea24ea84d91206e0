#include "extract/view_text.h"

#include <utility>

#include "extract/line_breaks.h"
#include "extract/strip_scripts.h"
#include "extract/text_decoding.h"

namespace velliper {

std::string SourceViewText(std::string bytes, const std::string& character_set) {
  return UniformLineBreaks(DecodeText(std::move(bytes), character_set));
}

std::string ElementViewLine(TExtractionView view, std::string answer) {
  // Not a conditional expression: its other arm would copy the answer.
  if (view == evHTMLNoScripts) return StripScripts(std::move(answer));
  return answer;
}

}  // namespace velliper
