/*
 * Folds ASCII by arithmetic and other characters by binary search of a table, and finds the
 * reverse by a scan of that table.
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

// The search needs the table in ascending order of `from`.
const CaseFold* FoldOf(char32_t c) {
  const auto* end = std::end(kCaseFolds);
  const auto* it =
      std::lower_bound(std::begin(kCaseFolds), end, c,
                       [](const CaseFold& fold, char32_t key) { return fold.from < key; });
  return it != end && it->from == c ? it : nullptr;
}

}  // namespace

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c | 0x20 : c;
  const CaseFold* fold = FoldOf(c);
  return fold != nullptr ? fold->to : c;
}

// The table is ordered by `from`, not `to`, so all of it is read.
std::vector<char32_t> CaseVariants(char32_t folded) {
  std::vector<char32_t> variants{folded};
  for (const CaseFold& fold : kCaseFolds) {
    if (fold.to == folded && fold.from != folded) variants.push_back(fold.from);
  }
  return variants;
}

}  // namespace velliper
