#include "text/line_diff.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velliper {
namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

// Myers' linear-space search over the lines of a and b as numbers: marks
// in `removed` and `added` the lines that are not in the longest common
// subsequence. False once the edit is found to exceed `budget`.
class Myers {
 public:
  Myers(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
        std::vector<bool>& removed, std::vector<bool>& added, std::size_t budget)
      : a_(a), b_(b), removed_(removed), added_(added), budget_(budget) {
    const std::size_t size = 2 * (a.size() + b.size()) + 3;
    forward_.resize(size);
    backward_.resize(size);
  }

  bool Run() { return Compare(0, a_.size(), 0, b_.size()); }

 private:
  struct Snake {
    long x, y, u, v;  // from (x, y) to (u, v)
    long d;
  };

  bool Compare(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) ++a0, ++b0;
    while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) --a1, --b1;
    if (a0 == a1 || b0 == b1) {
      const std::size_t changes = (a1 - a0) + (b1 - b0);
      if (changes > budget_) return false;
      budget_ -= changes;
      for (std::size_t i = a0; i < a1; ++i) removed_[i] = true;
      for (std::size_t j = b0; j < b1; ++j) added_[j] = true;
      return true;
    }
    const std::optional<Snake> middle = MiddleSnake(a0, a1, b0, b1);
    if (!middle) return false;
    return Compare(a0, static_cast<std::size_t>(middle->x), b0,
                   static_cast<std::size_t>(middle->y)) &&
           Compare(static_cast<std::size_t>(middle->u), a1, static_cast<std::size_t>(middle->v),
                   b1);
  }

  // The middle snake of the box [a0, a1) x [b0, b1), both ends trimmed.
  std::optional<Snake> MiddleSnake(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    const long n = static_cast<long>(a1 - a0);
    const long m = static_cast<long>(b1 - b0);
    const long delta = n - m;
    const bool odd = (delta & 1) != 0;
    const long most = (n + m + 1) / 2;
    const long offset = most + 1;
    auto A = [&](long x) { return a_[a0 + static_cast<std::size_t>(x)]; };
    auto B = [&](long y) { return b_[b0 + static_cast<std::size_t>(y)]; };
    forward_[static_cast<std::size_t>(offset + 1)] = 0;
    backward_[static_cast<std::size_t>(offset + 1)] = 0;
    for (long d = 0; d <= most; ++d) {
      // The search costs about the square of the edit: the bound keeps a
      // text of very many changes from taking minutes.
      if (static_cast<std::size_t>(2 * d) > budget_ + 2) return std::nullopt;
      for (long k = -d; k <= d; k += 2) {
        const std::size_t at = static_cast<std::size_t>(k + offset);
        long x = (k == -d || (k != d && forward_[at - 1] < forward_[at + 1]))
                     ? forward_[at + 1]
                     : forward_[at - 1] + 1;
        long y = x - k;
        const long x0 = x, y0 = y;
        while (x < n && y < m && A(x) == B(y)) ++x, ++y;
        forward_[at] = x;
        // The backward search's diagonal through the same point is delta - k.
        if (odd && delta - k >= -(d - 1) && delta - k <= d - 1) {
          const std::size_t back = static_cast<std::size_t>(delta - k + offset);
          if (backward_[back] + x >= n) {
            return Snake{x0 + static_cast<long>(a0), y0 + static_cast<long>(b0),
                         x + static_cast<long>(a0), y + static_cast<long>(b0), 2 * d - 1};
          }
        }
      }
      for (long k = -d; k <= d; k += 2) {
        const std::size_t at = static_cast<std::size_t>(k + offset);
        long x = (k == -d || (k != d && backward_[at - 1] < backward_[at + 1]))
                     ? backward_[at + 1]
                     : backward_[at - 1] + 1;
        long y = x - k;
        const long x0 = x, y0 = y;
        while (x < n && y < m && A(n - x - 1) == B(m - y - 1)) ++x, ++y;
        backward_[at] = x;
        if (!odd && delta - k >= -d && delta - k <= d) {
          const std::size_t ahead = static_cast<std::size_t>(delta - k + offset);
          if (forward_[ahead] + x >= n) {
            return Snake{n - x + static_cast<long>(a0), m - y + static_cast<long>(b0),
                         n - x0 + static_cast<long>(a0), m - y0 + static_cast<long>(b0), 2 * d};
          }
        }
      }
    }
    return std::nullopt;
  }

  const std::vector<std::uint32_t>& a_;
  const std::vector<std::uint32_t>& b_;
  std::vector<bool>& removed_;
  std::vector<bool>& added_;
  std::size_t budget_;
  std::vector<long> forward_;
  std::vector<long> backward_;
};

void AppendRange(std::string& out, char sign, std::size_t start, std::size_t count) {
  out += sign;
  // As diff counts: from 1, and an empty range at the line before it.
  out += std::to_string(count == 0 ? start : start + 1);
  if (count != 1) out += "," + std::to_string(count);
}

}  // namespace

std::optional<std::string> UnifiedDiff(std::string_view before, std::string_view after,
                                       std::string_view before_name, std::string_view after_name,
                                       std::size_t most_changes) {
  const std::vector<std::string_view> a = Lines(before);
  const std::vector<std::string_view> b = Lines(after);
  // Lines as numbers, so that the search compares numbers.
  std::unordered_map<std::string_view, std::uint32_t> numbers;
  auto number = [&](std::string_view line) {
    return numbers.emplace(line, static_cast<std::uint32_t>(numbers.size())).first->second;
  };
  std::vector<std::uint32_t> na, nb;
  na.reserve(a.size());
  nb.reserve(b.size());
  for (std::string_view line : a) na.push_back(number(line));
  for (std::string_view line : b) nb.push_back(number(line));
  // The lines one has more often than the other differ in any edit: where
  // they alone are too many, the search is not begun.
  std::vector<long> balance(numbers.size());
  for (std::uint32_t n : na) ++balance[n];
  for (std::uint32_t n : nb) --balance[n];
  std::size_t surely_changed = 0;
  for (long count : balance) surely_changed += static_cast<std::size_t>(count < 0 ? -count : count);
  if (surely_changed > most_changes) return std::nullopt;
  std::vector<bool> removed(a.size()), added(b.size());
  if (!Myers(na, nb, removed, added, most_changes).Run()) return std::nullopt;

  // Hunks: runs of changes no more than six unchanged lines apart, with
  // three lines around.
  constexpr std::size_t kContext = 3;
  std::string out;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // The next change.
    while (i < a.size() && j < b.size() && !removed[i] && !added[j]) ++i, ++j;
    if (!(i < a.size() && removed[i]) && !(j < b.size() && added[j])) break;
    const std::size_t context = std::min({kContext, i, j});
    std::size_t hunk_i = i - context, hunk_j = j - context;
    std::string body;
    for (std::size_t c = 0; c < context; ++c) {
      body += ' ';
      body.append(a[hunk_i + c]);
      body += '\n';
    }
    std::size_t end_i = i, end_j = j;
    while (true) {
      while (end_i < a.size() && removed[end_i]) {
        body += '-';
        body.append(a[end_i++]);
        body += '\n';
      }
      while (end_j < b.size() && added[end_j]) {
        body += '+';
        body.append(b[end_j++]);
        body += '\n';
      }
      // The unchanged lines up to the next change, if it is near.
      std::size_t same = 0;
      while (end_i + same < a.size() && end_j + same < b.size() && !removed[end_i + same] &&
             !added[end_j + same]) {
        ++same;
      }
      const bool more = (end_i + same < a.size() && removed[end_i + same]) ||
                        (end_j + same < b.size() && added[end_j + same]);
      const std::size_t shown = more && same <= 2 * kContext ? same : std::min(same, kContext);
      for (std::size_t c = 0; c < shown; ++c) {
        body += ' ';
        body.append(a[end_i + c]);
        body += '\n';
      }
      end_i += shown;
      end_j += shown;
      if (!(more && same <= 2 * kContext)) break;
    }
    if (out.empty()) {
      out += "--- ";
      out.append(before_name);
      out += "\n+++ ";
      out.append(after_name);
      out += '\n';
    }
    out += "@@ ";
    AppendRange(out, '-', hunk_i, end_i - hunk_i);
    out += ' ';
    AppendRange(out, '+', hunk_j, end_j - hunk_j);
    out += " @@\n";
    out += body;
    i = end_i;
    j = end_j;
  }
  return out;
}

}  // namespace velliper
