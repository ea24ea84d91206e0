#pragma once

#include <string>
#include <string_view>

#include "extract/charset_decoder.h"

namespace velliper {

// Decodes the bytes of a page into UTF-8 from its character set as the engine
// determined it, by the steps of CharsetDecoder. Where the set is unknown,
// valid UTF-8 passes as it is and every other byte is taken as the Latin-1
// character of the same value. NUL becomes U+FFFD. A byte-order mark is taken
// away as the engine does. Nothing fails and nothing after an odd byte is
// lost. Valid UTF-8 without NUL comes back in the buffer it came in, so a
// page of many megabytes is not copied.
std::string DecodeText(std::string bytes, std::string_view character_set);

// The same for bytes that stay where they are, with the decoder made for
// them (which also tells their byte-order mark).
std::string DecodeTextFrom(std::string_view bytes, CharsetDecoder decoder);

// The UTF-8 rule of DecodeText on its own.
std::string DecodeUtf8(std::string bytes);

}  // namespace velliper
