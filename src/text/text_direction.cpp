/*
 * Finds which way text runs: a table answers for one character, a scan for a paragraph, and a
 * sorted cache for offsets in a text. On a miss, LineAt cuts out the paragraph, and its range is
 * stored with the answer. The cache keeps no text, so Reset must come before another text.
 */
#include "text/text_direction.h"

#include <algorithm>

#include "text/text_motion.h"
#include "text/utf8.h"

namespace velliper {
namespace {
#include "text/direction_table.inc"

constexpr char32_t kFirstIsolate = 0x2066;  // LRI, RLI, FSI
constexpr char32_t kLastIsolate = 0x2068;
constexpr char32_t kPopIsolate = 0x2069;
}  // namespace

TextDirection StrongDirection(char32_t c) {
  if (c > 0x10FFFF) return TextDirection::kNeutral;
  return static_cast<TextDirection>(kDirectionsIn[kDirectionBlockOf[c >> 8]][c & 0xFF]);
}

TextDirection ParagraphDirection(std::string_view paragraph) {
  std::size_t isolates = 0;  // open ones
  for (std::size_t i = 0; i < paragraph.size();) {
    const char byte = paragraph[i];
    if (static_cast<unsigned char>(byte) < 0x80) {
      const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
      if (letter && isolates == 0) return TextDirection::kLeftToRight;
      ++i;
      continue;
    }
    const char32_t c = DecodeUtf8At(paragraph.data() + i);
    i += Utf8Length(byte);
    if (c >= kFirstIsolate && c <= kLastIsolate) {
      ++isolates;
    } else if (c == kPopIsolate) {
      // A pop with nothing open is passed over: the unsigned count would wrap and hide the letters
      // after it.
      if (isolates > 0) --isolates;
    } else if (isolates == 0) {
      const TextDirection direction = StrongDirection(c);
      if (direction != TextDirection::kNeutral) return direction;
    }
  }
  return TextDirection::kNeutral;
}

bool ParagraphDirections::RightToLeft(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  auto after = std::upper_bound(known_.begin(), known_.end(), offset,
                                [](std::size_t o, const Paragraph& p) { return o < p.begin; });
  // Only the last paragraph that begins at or before the offset can hold it. Its end counts too,
  // so an offset at the break hits.
  if (after != known_.begin() && offset <= (after - 1)->end) return (after - 1)->right_to_left;

  const auto [begin, end] = LineAt(text, offset);
  const bool right_to_left =
      ParagraphDirection(text.substr(begin, end - begin)) == TextDirection::kRightToLeft;
  if (known_.size() >= kMostKnown) {
    known_.clear();
    // Clearing invalidates the iterator the insertion below needs.
    after = known_.end();
  }
  known_.insert(after, {begin, end, right_to_left});
  return right_to_left;
}

}  // namespace velliper
