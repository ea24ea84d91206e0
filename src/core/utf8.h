#pragma once

namespace velliper {

// A byte that continues a UTF-8 character rather than starting one.
constexpr bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace velliper
