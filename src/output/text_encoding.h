#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/character_set.h"

namespace velliper {

// Pane lines in a page's own character set, the reverse of its decoding, so
// that a saved source holds the page's bytes with CR LF line ends. A
// character the set lacks goes back as the byte the decoding took it from:
// U+0080 to U+00FF as that byte, U+FFFD as NUL. Where the set is UTF-8 or
// unknown to the system, lines stay as they are.
class LineEncoder {
 public:
  LineEncoder() = default;
  // With `byte_order_mark`, the file begins with the set's mark, as the page did.
  explicit LineEncoder(std::string_view character_set, bool byte_order_mark = false);

  bool Utf8() const { return converter_ == nullptr && !user_defined_; }
  // What the file begins with: the byte-order mark, or nothing.
  const std::string& Preamble() const { return preamble_; }
  // Appends `line` and a CR LF, in the set. A state-dependent set returns to
  // its initial state before the line end.
  void AppendLine(std::string_view line, std::string& out) const;

 private:
  void Convert(std::string_view utf8, std::string& out, bool fall_back) const;
  void EndShift(std::string& out) const;

  std::unique_ptr<CharsetConverter> converter_;
  bool user_defined_ = false;                             // x-user-defined, which iconv lacks
  const std::vector<ByteOverride>* overrides_ = nullptr;  // of a single-byte set
  std::string preamble_;
};

}  // namespace velliper
