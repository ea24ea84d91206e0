#include "window/error_text.h"

namespace velliper {

std::string ErrorReportText(std::string_view message) {
  std::string text(message);
  // On UTF-8 text the last byte of a multi-byte character is at least 0x80,
  // so comparing the last byte gives the same answer as the character's code.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string ErrorMessageText(std::string_view description) {
  std::size_t end = description.find_last_not_of(" .");
  return std::string(end == std::string_view::npos ? std::string_view{}
                                                   : description.substr(0, end + 1));
}

std::string SaveErrorText(int error_number) {
  return "Save aborted with error: " + std::to_string(error_number);
}

}  // namespace velliper
