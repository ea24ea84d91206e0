#pragma once

#include <cstddef>

namespace velliper {

// Checks UTF-8 many bytes at a time from `from`, a character's start, and
// returns the start of a character at or after it before which every byte is
// well-formed and no NUL. It stops at the first fault, and some bytes before
// it or before `size`, for a check one character at a time to go on from;
// where the processor cannot, it gives `from`.
std::size_t CheckedUtf8Prefix(const unsigned char* data, std::size_t from, std::size_t size);

}  // namespace velliper
