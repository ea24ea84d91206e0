#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace velliper {

enum class TextDirection { kNeutral, kLeftToRight, kRightToLeft };

// The direction a character has of its own: left to right for letters of
// most scripts, right to left for Hebrew, Arabic and their kin, neutral for
// digits, punctuation, spaces and marks.
TextDirection StrongDirection(char32_t c);

// The direction of a paragraph of valid UTF-8: that of its first character
// with a direction of its own, leaving out what isolates hold; neutral when
// there is none.
TextDirection ParagraphDirection(std::string_view paragraph);

// Which paragraphs of a text, broken at CR and LF, run right to left. Each
// paragraph is read once and remembered, so that rows of a paragraph of many
// megabytes are not each read from its start.
class ParagraphDirections {
 public:
  // For a new text.
  void Reset() { known_.clear(); }
  // Whether the paragraph that holds byte `offset` of `text` runs right to
  // left; one of no direction of its own runs left to right.
  bool RightToLeft(std::string_view text, std::size_t offset);

 private:
  struct Paragraph {
    std::size_t begin;
    std::size_t end;  // at its break
    bool right_to_left;
  };
  static constexpr std::size_t kMostKnown = 4096;
  std::vector<Paragraph> known_;  // by begin
};

}  // namespace velliper
