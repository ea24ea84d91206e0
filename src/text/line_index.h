#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace velliper {

// The number of the line at any place of a text, its lines broken at CR LF,
// CR or LF. The breaks are counted a block at a time, once, and only as far
// as a place asked for.
class LineIndex {
 public:
  // For a new text.
  void Reset() { before_.clear(); }
  // The line, from 1, that holds byte `offset` of `text`.
  std::size_t LineAt(std::string_view text, std::size_t offset);
  std::size_t LineCount(std::string_view text) { return LineAt(text, text.size()); }

 private:
  static constexpr std::size_t kBlock = std::size_t{64} << 10;
  std::vector<std::size_t> before_;  // breaks before each block counted so far
};

}  // namespace velliper
