#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velliper {

// Ascending byte offsets into a text of any size, in four bytes each: the
// low bits of each offset, and the index at which each next block of
// 2^LowBits bytes begins. Tests take few low bits to cross blocks on small texts.
template <unsigned LowBits>
class BasicOffsetList {
  static_assert(LowBits >= 1 && LowBits <= 32);

 public:
  std::size_t size() const { return low_.size(); }
  std::size_t capacity_bytes() const { return low_.capacity() * sizeof(std::uint32_t); }
  void Reserve(std::size_t count) { low_.reserve(count); }
  void ShrinkToFit() { low_.shrink_to_fit(); }

  // `offset` is at or after the last one pushed.
  void PushBack(std::size_t offset) {
    if ((offset >> LowBits) > blocks_.size()) [[unlikely]] {
      while ((offset >> LowBits) > blocks_.size()) blocks_.push_back(low_.size());
    }
    low_.push_back(static_cast<std::uint32_t>(offset & kMask));
  }

  // The offsets of `later`, the first of them at or after the last one here.
  void Append(const BasicOffsetList& later) {
    const std::size_t base = low_.size();
    for (std::size_t k = blocks_.size(); k < later.blocks_.size(); ++k) {
      blocks_.push_back(base + later.blocks_[k]);
    }
    low_.insert(low_.end(), later.low_.begin(), later.low_.end());
  }

  std::size_t operator[](std::size_t index) const {
    std::size_t block =
        blocks_.empty()
            ? 0
            : static_cast<std::size_t>(std::upper_bound(blocks_.begin(), blocks_.end(), index) -
                                       blocks_.begin());
    return block << LowBits | low_[index];
  }

  // Index of the last offset at or before `value`; the first offset must be.
  std::size_t LastAtOrBefore(std::size_t value) const {
    const std::size_t block = value >> LowBits;
    const std::size_t first = block == 0                ? 0
                              : block <= blocks_.size() ? blocks_[block - 1]
                                                        : low_.size();
    const std::size_t last = block < blocks_.size() ? blocks_[block] : low_.size();
    auto it = std::upper_bound(low_.begin() + static_cast<std::ptrdiff_t>(first),
                               low_.begin() + static_cast<std::ptrdiff_t>(last),
                               static_cast<std::uint32_t>(value & kMask));
    return static_cast<std::size_t>(it - low_.begin()) - 1;
  }

 private:
  static constexpr std::size_t kMask = (std::size_t{1} << LowBits) - 1;
  std::vector<std::uint32_t> low_;
  // blocks_[k]: index of the first offset at or beyond (k + 1) << LowBits.
  std::vector<std::size_t> blocks_;
};

using OffsetList = BasicOffsetList<32>;

}  // namespace velliper
