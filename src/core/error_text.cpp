#include "core/error_text.h"

namespace velliper {

std::string ErrorReportText(std::string_view message) {
  std::string text(message);
  // On UTF-8 text the last byte of a multi-byte character is at least 0x80,
  // so comparing the last byte gives the same answer as the character's code.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace velliper
