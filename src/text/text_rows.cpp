#include "text/text_rows.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include "text/cell_width.h"
#include "text/utf8.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace velliper {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// A row longer than this keeps a checkpoint about every so many bytes.
constexpr std::size_t kCheckpointBytes = 4096;
// While a piece is laid out, the next is asked of memory this much at a time.
constexpr std::size_t kPrefetchStepBytes = 2048;

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Set bits of a mask that has few: the processor's own count is not sure to
// be there, and the library's costs a call.
std::size_t Ones(unsigned bits) {
  std::size_t ones = 0;
  for (; bits != 0; bits &= bits - 1) ++ones;
  return ones;
}

// First CR or LF in [from, to), or `to`; the tabs before it are added to `tabs`.
std::size_t FindLineBreak(const char* d, std::size_t from, std::size_t to, std::size_t& tabs) {
  std::size_t i = from;
#if defined(__x86_64__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), ht = _mm_set1_epi8('\t');
  for (; i + 16 <= to; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    auto breaks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    auto tab_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ht)));
    if (breaks != 0) {
      unsigned at = static_cast<unsigned>(__builtin_ctz(breaks));
      tabs += Ones(tab_bits & ((1u << at) - 1));
      return i + at;
    }
    tabs += Ones(tab_bits);
  }
#endif
  for (; i < to; ++i) {
    if (d[i] == '\r' || d[i] == '\n') return i;
    if (d[i] == '\t') ++tabs;
  }
  return to;
}

// First byte in [from, to) that is a control character or not ASCII, or
// `to`: before it every byte is a character of one cell.
std::size_t FindSpecial(const char* d, std::size_t from, std::size_t to) {
  std::size_t i = from;
#if defined(__x86_64__)
  // Signed, the bytes beyond ASCII are below zero.
  const __m128i space = _mm_set1_epi8(' ');
  auto below = [&](std::size_t at) {
    return _mm_cmplt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at)), space);
  };
  for (; i + 64 <= to; i += 64) {
    __m128i any = _mm_or_si128(_mm_or_si128(below(i), below(i + 16)),
                               _mm_or_si128(below(i + 32), below(i + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; i + 16 <= to; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, space)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < to && static_cast<unsigned char>(d[i]) >= 0x20 &&
         static_cast<unsigned char>(d[i]) < 0x80)
    ++i;
  return i;
}

// Whether the character at `p` is one of U+4E00 to U+9FFF, the ideographs
// of most Chinese and Japanese text: all wide, all of three bytes.
[[gnu::always_inline]] inline bool IsCommonIdeograph(const char* p) {
  const auto b = static_cast<unsigned char>(*p);
  return (b >= 0xE5 && b <= 0xE9) || (b == 0xE4 && static_cast<unsigned char>(p[1]) >= 0xB8);
}

// Cells of the character beyond ASCII at `p`; inline, as the rows ask it of
// every such character.
[[gnu::always_inline]] inline std::size_t CellsBeyondAscii(const char* p) {
  if (IsCommonIdeograph(p)) return 2;
  return static_cast<std::size_t>(CellWidth(DecodeUtf8At(p)));
}

// Cells of the character at `p` when it begins at `cell` of its row.
std::size_t CellsOfCharacter(const char* p, std::size_t cell) {
  auto b = static_cast<unsigned char>(*p);
  if (b == '\t') return TextRows::kTabCells - cell % TextRows::kTabCells;
  if (b < 0x80) return 1;
  return CellsBeyondAscii(p);
}

std::size_t AfterBreak(const std::string& text, std::size_t at) {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

// The last place at or before `at` where the row that began at `start` may
// end: after a run of blanks, and the marks of no cells that go with it,
// before a character of cells; kNone if none.
std::size_t LastWrapAtOrBefore(const char* d, std::size_t start, std::size_t at) {
  for (std::size_t p = at; p > start;) {
    // From the last blank before `p`, as a line beyond ASCII has few.
    std::size_t after_blank = p;
    while (after_blank > start && !IsBlank(d[after_blank - 1])) --after_blank;
    if (after_blank == start) return kNone;
    std::size_t q = after_blank;
    while (q <= at && static_cast<unsigned char>(d[q]) >= 0x80 && CellsOfCharacter(d + q, 0) == 0) {
      q += Utf8Length(d[q]);
    }
    if (q <= at && !IsBlank(d[q])) return q;
    p = after_blank - 1;
  }
  return kNone;
}

// Where the row that began at `start` ends when the character at `over`
// does not fit: at the last place to wrap, or else at `over`.
std::size_t WrapPoint(const char* d, std::size_t start, std::size_t over) {
  const std::size_t at = LastWrapAtOrBefore(d, start, over);
  return at == kNone ? over : at;
}

// The same where the bytes from `run` to `over` are one-cell characters
// without tabs and the character at `over` is no blank: the last space of
// the run is found at the speed of memory.
std::size_t RunWrapPoint(const char* d, std::size_t start, std::size_t run, std::size_t over) {
#if defined(__x86_64__)
  // Most rows have a space among the last bytes before the edge.
  if (over - run >= 16) {
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + over - 16));
    const auto spaces =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(last, _mm_set1_epi8(' '))));
    if (spaces != 0) return over - 16 + static_cast<std::size_t>(32 - __builtin_clz(spaces));
  }
#endif
  if (const void* space = memrchr(d + run, ' ', over - run)) {
    return static_cast<std::size_t>(static_cast<const char*>(space) - d) + 1;
  }
  const std::size_t at = LastWrapAtOrBefore(d, start, run);
  return at == kNone ? over : at;
}

// The end of the row that begins at `start` (a line end or a wrap point).
std::size_t RowEnd(const std::string& text, std::size_t start, std::size_t columns) {
  const char* d = text.data();
  const std::size_t size = text.size();
  std::size_t cell = 0, i = start;
  for (;;) {
    // Characters beyond ASCII, in a loop of their own as a line of them
    // has many to a row.
    while (i < size && static_cast<unsigned char>(d[i]) >= 0x80) {
      // Ideographs that fit, in the tightest loop; the text's closing NUL
      // ends it at the end.
      while (IsCommonIdeograph(d + i) && cell + 2 <= columns) {
        cell += 2;
        i += 3;
      }
      if (i == size || static_cast<unsigned char>(d[i]) < 0x80) break;
      const std::size_t cells = CellsBeyondAscii(d + i);
      if (cells > 0 && cell + cells > columns && i > start) return WrapPoint(d, start, i);
      cell += cells;
      i += Utf8Length(d[i]);
    }
    // Tabs, as an indentation has runs of them; a tab never wraps. The
    // text's closing NUL ends them at the end.
    while (d[i] == '\t') {
      cell += TextRows::kTabCells - cell % TextRows::kTabCells;
      ++i;
    }
    // A run of one-cell characters is taken whole where it fits.
    const std::size_t room = cell < columns ? columns - cell : 0;
    const auto here = static_cast<unsigned char>(d[i]);
    const bool plain = i < size && here >= 0x20 && here < 0x80;
    const std::size_t j = plain ? FindSpecial(d, i, std::min(size, i + room + 1)) : i;
    if (j > i) {
      if (j - i <= room) {
        cell += j - i;
        i = j;
        continue;
      }
      const std::size_t over = i + room;
      if (d[over] != ' ') return RunWrapPoint(d, start, i, over);
      // Blanks past the edge stay on this row.
      std::size_t after = over;
      while (after < size && d[after] == ' ') ++after;
      cell += after - i;
      i = after;
      continue;
    }
    if (i == size || d[i] == '\r' || d[i] == '\n') return i;
    const std::size_t cells = CellsOfCharacter(d + i, cell);
    if (cells > 0 && cell + cells > columns && i > start) return WrapPoint(d, start, i);
    cell += cells;
    i += Utf8Length(d[i]);
  }
}

}  // namespace

TextRows::Builder::Builder(const std::string& text, std::size_t columns, std::size_t from)
    : text_(text), next_(from), plain_until_(from) {
  layout_.columns = columns;
  layout_.starts.Reserve((text.size() - std::min(from, text.size())) / 64 + 1);
}

bool TextRows::Builder::Advance(std::size_t bytes) {
  return AdvanceTo(next_ + bytes);
}

bool TextRows::Builder::AdvanceTo(std::size_t until) {
  while (next_ <= text_.size() && next_ < until) LayOutRow(until);
  if (next_ <= text_.size()) return false;
  if (layout_.starts.capacity_bytes() > layout_.starts.size() * 5) layout_.starts.ShrinkToFit();
  return true;
}

void TextRows::Builder::LayOutPlainRows(std::size_t until) {
  const char* d = text_.data();
  const std::size_t columns = layout_.columns;
  // The start kept in a register: each row's start waits on the one before.
  std::size_t start = next_;
  while (start < until && start + columns < plain_until_ && d[start + columns] != ' ') {
    layout_.starts.PushBack(start);
    start = RunWrapPoint(d, start, start, start + columns);
  }
  next_ = start;
}

void TextRows::Builder::LayOutRow(std::size_t until) {
  const char* d = text_.data();
  const std::size_t size = text_.size();
  const std::size_t columns = layout_.columns;
  const std::size_t start = next_;
  layout_.starts.PushBack(start);

  std::size_t tabs = 0;
  std::size_t end;
  if (columns == 0) {
    // A row of no more than a checkpoint's bytes is found at the speed of
    // memory; a longer one is walked once, its end, checkpoints and cells
    // together.
    end = FindLineBreak(d, start, std::min(size, start + kCheckpointBytes + 1), tabs);
    if (end - start > kCheckpointBytes) end = WalkRow(start, kNone);
  } else {
    // Up to the next tab, control or character beyond ASCII, every byte is
    // a character of one cell: a long line of them is wrapped without
    // counting, and most lines end within the columns.
    if (plain_until_ <= start) {
      const auto first = static_cast<unsigned char>(d[start]);
      plain_until_ = first >= 0x20 && first < 0x80 ? FindSpecial(d, start, size) : start;
    }
    if (start + columns < plain_until_) {
      const std::size_t over = start + columns;
      end = d[over] == ' ' ? RowEnd(text_, start, columns) : RunWrapPoint(d, start, start, over);
      if (d[over] != ' ' && columns <= kCheckpointBytes) {
        // Such a row is most often followed by more of them.
        next_ = end;
        return LayOutPlainRows(until);
      }
    } else if (plain_until_ == size || d[plain_until_] == '\r' || d[plain_until_] == '\n') {
      end = plain_until_;
    } else {
      // Most lines fit as they are: a character takes no more cells than
      // its bytes, a tab no more than eight.
      const std::size_t bound = std::min(size, start + columns + 1);
      end = FindLineBreak(d, start, bound, tabs);
      if (end - start + tabs * (kTabCells - 1) > columns) end = RowEnd(text_, start, columns);
    }
    if (end - start > kCheckpointBytes) WalkRow(start, end);
  }
  const bool line_ends = end == size || d[end] == '\r' || d[end] == '\n';
  next_ = end == size ? size + 1 : line_ends ? AfterBreak(text_, end) : end;

  // Only a row that may be wider than the widest so far has its cells counted.
  const std::size_t most_cells = end - start + tabs * (kTabCells - 1);
  if (columns == 0 && end - start <= kCheckpointBytes && most_cells > layout_.widest) {
    WalkRow(start, end);
  }
}

std::size_t TextRows::Builder::WalkRow(std::size_t start, std::size_t end) {
  const char* d = text_.data();
  const std::size_t size = text_.size();
  // Up to `end`, or else to the line's end.
  const std::size_t bound = std::min(end, size);
  const bool long_row = end == kNone || end - start > kCheckpointBytes;
  std::size_t cell = 0, i = start, next_checkpoint = start + kCheckpointBytes;
  for (;;) {
    if (long_row && i >= next_checkpoint) {
      layout_.checkpoints.push_back({i, cell});
      next_checkpoint = i + kCheckpointBytes;
    }
    const std::size_t j = FindSpecial(d, i, bound);
    if (long_row) {
      for (; next_checkpoint < j; next_checkpoint += kCheckpointBytes) {
        layout_.checkpoints.push_back({next_checkpoint, cell + (next_checkpoint - i)});
      }
    }
    cell += j - i;
    i = j;
    if (i == bound || (end == kNone && (d[i] == '\r' || d[i] == '\n'))) break;
    cell += CellsOfCharacter(d + i, cell);
    i += Utf8Length(d[i]);
  }
  if (layout_.columns == 0) layout_.widest = std::max(layout_.widest, cell);
  return i;
}

void TextRows::SetText(std::string text) {
  // The text before is let go here: an empty text moved in would keep its
  // buffer, and an emptied pane would go on holding all of it.
  std::string().swap(text_);
  text_ = std::move(text);
  const std::size_t columns = layout_.columns;
  layout_ = Layout();  // nothing of an earlier, longer text's rows is kept
  layout_.columns = columns;

  // Parts that each begin a line.
  const std::size_t size = text_.size();
  const std::size_t parts = std::min<std::size_t>(
      {kMostParts, std::max(1u, std::thread::hardware_concurrency()), size / kPartBytes});
  std::vector<std::size_t> cuts = {0};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t from = std::max(cuts.back(), size / parts * k);
    const void* line_feed = memchr(text_.data() + from, '\n', size - from);
    if (line_feed == nullptr) break;
    const auto cut =
        static_cast<std::size_t>(static_cast<const char*>(line_feed) - text_.data()) + 1;
    if (cut < size) cuts.push_back(cut);
  }
  cuts.push_back(size);

  std::vector<Layout> layouts(cuts.size() - 1);
  std::vector<char> valid(layouts.size(), 0);
  {
    std::vector<std::jthread> threads;
    for (std::size_t k = 1; k < layouts.size(); ++k) {
      auto lay_out = [&, k] { valid[k] = CheckAndLayOut(cuts[k], cuts[k + 1], layouts[k]); };
      // Where the system has no thread to give, the part is laid out here.
      try {
        threads.emplace_back(lay_out);
      } catch (const std::system_error&) {
        lay_out();
      }
    }
    valid[0] = CheckAndLayOut(0, cuts[1], layouts[0]);
  }
  if (std::find(valid.begin(), valid.end(), 0) != valid.end()) {
    text_ = MakeValidUtf8(std::move(text_));
    return SetColumns(columns);
  }
  if (layouts.size() == 1) {
    layout_ = std::move(layouts[0]);
    return;
  }
  std::size_t rows = 0, checkpoints = 0;
  for (const Layout& part : layouts) {
    rows += part.starts.size();
    checkpoints += part.checkpoints.size();
  }
  layout_.starts.Reserve(rows);
  layout_.checkpoints.reserve(checkpoints);
  for (const Layout& part : layouts) {
    layout_.starts.Append(part.starts);
    layout_.checkpoints.insert(layout_.checkpoints.end(), part.checkpoints.begin(),
                               part.checkpoints.end());
    layout_.widest = std::max(layout_.widest, part.widest);
  }
}

bool TextRows::CheckAndLayOut(std::size_t from, std::size_t to, Layout& out) const {
  // The text is checked a piece at a time, and the rows of each piece's
  // lines are laid out while its bytes are still in the cache. A row reads
  // a character of more than a byte only inside its line, so only lines
  // checked to their end are laid out.
  const std::string_view all(text_);
  Builder builder(text_, layout_.columns, from);
  for (std::size_t checked = from; checked < to;) {
    const std::size_t until = std::min(to, checked + kCheckPieceBytes);
    const std::size_t fault = NextUtf8Fault(all.substr(0, until), checked);
    // A character that the piece's end cuts is checked with the next piece.
    if (fault < until && (until == to || until - fault >= 4)) return false;
    // After the last line break of the piece, if it has one.
    std::size_t lines_end = 0;
    for (const char line_break : {'\n', '\r'}) {
      if (const void* at = memrchr(text_.data() + checked, line_break, fault - checked)) {
        lines_end = std::max(
            lines_end, static_cast<std::size_t>(static_cast<const char*>(at) - text_.data()) + 1);
      }
    }
    // The next piece is asked of memory a little at a time while this one
    // is laid out, so that its check finds it in the cache.
    for (std::size_t at = checked; at < lines_end; at += kPrefetchStepBytes) {
      const std::size_t ahead = at + kCheckPieceBytes;
      for (std::size_t line = ahead; line < std::min(to, ahead + kPrefetchStepBytes); line += 64) {
        __builtin_prefetch(text_.data() + line);
      }
      builder.AdvanceTo(std::min(lines_end, at + kPrefetchStepBytes));
    }
    checked = fault;
  }
  builder.AdvanceTo(to == text_.size() ? kNone : to);
  out = builder.Take();
  return true;
}

void TextRows::SetColumns(std::size_t columns) {
  Builder builder(text_, columns);
  builder.AdvanceTo(kNone);
  layout_ = builder.Take();
}

TextRows::Row TextRows::RowAt(std::size_t index) const {
  const std::size_t begin = layout_.starts[index];
  if (index + 1 == RowCount()) return {begin, text_.size()};
  std::size_t end = layout_.starts[index + 1];
  // A row that ends its line ends before the break.
  if (end > begin && text_[end - 1] == '\n') --end;
  if (end > begin && text_[end - 1] == '\r') --end;
  return {begin, end};
}

std::size_t TextRows::RowOf(std::size_t offset) const {
  return layout_.starts.LastAtOrBefore(std::min(offset, text_.size()));
}

TextRows::Place TextRows::Walk(std::size_t row_index, std::size_t until_offset,
                               std::size_t until_cell) const {
  const Row row = RowAt(row_index);
  until_offset = std::min(until_offset, row.end);
  Place at{row.begin, 0};
  // From the last checkpoint before both goals.
  const auto& checkpoints = layout_.checkpoints;
  auto first =
      std::lower_bound(checkpoints.begin(), checkpoints.end(), row.begin,
                       [](const Checkpoint& c, std::size_t offset) { return c.offset < offset; });
  auto past = std::partition_point(first, checkpoints.end(), [&](const Checkpoint& c) {
    return c.offset <= until_offset && c.offset < row.end && c.cell <= until_cell;
  });
  if (past != first) at = {(past - 1)->offset, (past - 1)->cell};

  const char* d = text_.data();
  while (at.offset < until_offset) {
    const std::size_t j = FindSpecial(d, at.offset, until_offset);
    if (j > at.offset) {
      const std::size_t run = j - at.offset;
      if (at.cell + run > until_cell) return {at.offset + (until_cell - at.cell), until_cell};
      at = {j, at.cell + run};
      continue;
    }
    const std::size_t cells = CellsOfCharacter(d + at.offset, at.cell);
    if (at.cell + cells > until_cell) return at;
    at = {at.offset + Utf8Length(d[at.offset]), at.cell + cells};
  }
  return at;
}

std::size_t TextRows::CellsAt(std::size_t offset, std::size_t cell) const {
  return CellsOfCharacter(text_.data() + offset, cell);
}

std::size_t TextRows::CellOf(std::size_t offset) const {
  return Walk(RowOf(offset), offset, kNone).cell;
}

TextRows::Place TextRows::CharacterAtCell(std::size_t row, std::size_t cell) const {
  return Walk(row, kNone, cell);
}

std::size_t TextRows::CaretAtCell(std::size_t row_index, std::size_t cell) const {
  const Row row = RowAt(row_index);
  const Place at = CharacterAtCell(row_index, cell);
  if (at.offset >= row.end) return row.end;
  const char* d = text_.data();
  const std::size_t cells = CellsOfCharacter(d + at.offset, at.cell);
  if ((cell - at.cell) * 2 < cells) return at.offset;
  // After the character, and after the marks that go with it.
  std::size_t after = at.offset + Utf8Length(d[at.offset]);
  while (after < row.end && static_cast<unsigned char>(d[after]) >= 0x80 &&
         CellsOfCharacter(d + after, 0) == 0) {
    after += Utf8Length(d[after]);
  }
  return after;
}

std::size_t TextRows::IndexBytes() const {
  return layout_.starts.capacity_bytes() + layout_.checkpoints.capacity() * sizeof(Checkpoint);
}

}  // namespace velliper
