#pragma once

#include <string>
#include <string_view>

namespace velliper {

// The failure of a view of a document that is not an HTML document; the
// error report adds the full stop.
inline constexpr const char* kInterfaceNotSupported = "Interface not supported";

// The text of the application's error report: a full stop is added when the
// message is not empty and its last character's code is above that of ".".
std::string ErrorReportText(std::string_view message);

// An engine's error description as a message: without trailing blanks and
// full stops.
std::string ErrorMessageText(std::string_view description);

// The message of a Save or Preview whose file could not be written.
std::string SaveErrorText(int error_number);

}  // namespace velliper
