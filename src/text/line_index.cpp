#include "text/line_index.h"

#include <algorithm>

namespace velliper {
namespace {

// Line breaks that start in [from, to); a CR counts where no LF follows it.
std::size_t BreaksIn(std::string_view text, std::size_t from, std::size_t to) {
  std::size_t breaks = 0;
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    breaks += (c == '\n') | (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  }
  return breaks;
}

}  // namespace

std::size_t LineIndex::LineAt(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::size_t block = offset / kBlock;
  if (before_.empty()) before_.push_back(0);
  while (before_.size() <= block) {
    const std::size_t start = (before_.size() - 1) * kBlock;
    before_.push_back(before_.back() + BreaksIn(text, start, start + kBlock));
  }
  return 1 + before_[block] + BreaksIn(text, block * kBlock, offset);
}

}  // namespace velliper
