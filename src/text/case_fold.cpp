/*
 * Finds a character's fold by binary search in one of two tables, single-character folds or folds
 * held as strings, and goes through the first in reverse to list a fold's sources.
 */
#include "text/case_fold.h"

#include <algorithm>

namespace velliper {
namespace {

struct CaseFold {
  char32_t from;
  char32_t to;
};

#include "text/case_fold_table.inc"

// Each table must ascend by `from`, or lower_bound can miss an entry that is there.
template <typename Fold, std::size_t N>
const Fold* FoldOf(const Fold (&table)[N], char32_t c) {
  const Fold* end = std::end(table);
  const Fold* it = std::lower_bound(std::begin(table), end, c,
                                    [](const Fold& fold, char32_t key) { return fold.from < key; });
  return it != end && it->from == c ? it : nullptr;
}

}  // namespace

char32_t FoldCase(char32_t c) {
  // ASCII needs no table: 'K' (0x4B) with bit 0x20 set is 'k' (0x6B).
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c | 0x20 : c;
  const CaseFold* fold = FoldOf(kCaseFolds, c);
  return fold != nullptr ? fold->to : c;
}

std::string_view IrregularFoldOf(char32_t c) {
  if (c < 0x80) return {};
  const IrregularFold* fold = FoldOf(kIrregularFolds, c);
  return fold != nullptr ? fold->to : std::string_view();
}

std::span<const IrregularFold> IrregularFolds() {
  return kIrregularFolds;
}

std::vector<char32_t> CaseVariants(char32_t folded) {
  std::vector<char32_t> variants{folded};
  // Ordered by `from`, the table has to be read whole to match on `to`.
  for (const CaseFold& fold : kCaseFolds) {
    if (fold.to == folded && fold.from != folded) variants.push_back(fold.from);
  }
  return variants;
}

}  // namespace velliper
