// The find bar's search for any query in any text, with any options: never a
// crash, matches in order, apart, non-empty and inside the text, and the same
// matches searched in pieces as in one search.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/text_finder.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const velliper::FindOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0};
  const std::size_t piece = data[1] % 32 + 1;
  const std::size_t query_length = std::min<std::size_t>(data[2] % 16, size - 3);
  const std::string query(reinterpret_cast<const char*>(data + 3), query_length);
  const std::string text(reinterpret_cast<const char*>(data + 3 + query_length),
                         size - 3 - query_length);

  velliper::TextFinder finder(query, options);
  velliper::MatchList whole = finder.NewList();
  finder.Find(text, 0, text.size(), whole);
  if (!finder.Error().empty()) return 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    Check(whole.starts[i] < whole.End(i) && whole.End(i) <= text.size());
    if (i > 0) Check(whole.End(i - 1) <= whole.starts[i]);
  }
  velliper::MatchList pieces = finder.NewList();
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t next = finder.Find(text, from, std::min(text.size(), from + piece), pieces);
    Check(next > from);
    from = next;
  }
  if (!finder.Error().empty()) return 0;
  Check(pieces.starts == whole.starts && pieces.ends == whole.ends);
  return 0;
}
