/*
 * Decodes a page's bytes to UTF-8 in small steps, each of which records the byte range it consumed
 * and whether those bytes were copied unchanged. The constructor chooses a kind from the character
 * set's name, skips a byte order mark in UTF-8 and UTF-16, and prepares lookup tables where the
 * kind needs them. Next then hands the current position to the reader for that kind, which appends
 * text and moves the position on. Malformed or unmapped input does not stop the decoding: the
 * reader puts out a substitute and continues. ISO-2022-JP also carries a mode from one step to the
 * next, so its steps must be taken in order.
 */
#include "extract/charset_decoder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "extract/character_set.h"
#include "text/utf8.h"

namespace velliper {
namespace {

// Both markers lie above U+10FFFF, the last Unicode code point, so they cannot be mistaken for a
// decoded character.
constexpr char32_t kUnknown = 0xFFFFFFFF;  // not looked up yet
constexpr char32_t kNone = 0xFFFFFFFE;     // no character of the set
constexpr char32_t kReplacementCharacter = 0xFFFD;

// NUL, as in every view, is U+FFFD.
void AppendCode(std::string& out, char32_t c) {
  AppendUtf8(out, c == 0 ? kReplacementCharacter : c);
}

bool InRange(unsigned char b, unsigned first, unsigned last) {
  return b >= first && b <= last;
}

// The one character that iconv makes of `sequence`, or kNone.
char32_t ConvertOne(const CharsetConverter& converter, std::string_view sequence) {
  if (!converter.ok()) return kNone;
  // Holds the longest sequence looked up, the four bytes of GB18030; a longer one would overrun
  // it.
  char in[4];
  std::copy(sequence.begin(), sequence.end(), in);
  // Room for four UTF-32 characters, so that a sequence that makes two of them converts in full
  // and is then turned down by the length check below.
  unsigned char out[16];
  char* from = in;
  char* to = reinterpret_cast<char*>(out);
  std::size_t in_left = sequence.size(), out_left = sizeof out;
  // The second call, without input, flushes a character that iconv may hold back while it waits
  // for a combining one.
  const bool converted =
      iconv(converter.get(), &from, &in_left, &to, &out_left) != static_cast<std::size_t>(-1) &&
      iconv(converter.get(), nullptr, nullptr, &to, &out_left) != static_cast<std::size_t>(-1);
  // Puts the shared converter back in its initial state, also after a failure, so that one lookup
  // cannot affect the next.
  iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  // Four bytes of output are exactly one UTF-32 character; none or several count as no character.
  if (!converted || in_left != 0 || sizeof out - out_left != 4) return kNone;
  // Assembled by hand from little-endian order whatever the machine's own: AC 20 00 00 gives
  // U+20AC.
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// A sequence that the engine decodes otherwise than iconv's table.
struct SequenceOverride {
  const char* bytes;
  char32_t code;
};

#include "extract/charset_overrides.inc"

struct Overrides {
  const SequenceOverride* begin = nullptr;
  const SequenceOverride* end = nullptr;

  // Gives kUnknown rather than kNone when nothing matches, which tells the caller to ask iconv
  // next.
  char32_t Find(std::string_view sequence) const {
    for (const SequenceOverride* o = begin; o != end; ++o) {
      if (sequence == o->bytes) return o->code;
    }
    return kUnknown;
  }
};

}  // namespace

// A set's characters as iconv gives them, looked up once each.
struct CharsetDecoder::Tables {
  Tables(const std::string& iconv_name, Overrides overrides = {})
      : converter("utf-32le", iconv_name), overrides(overrides) {}

  CharsetConverter converter;
  Overrides overrides;
  std::array<char32_t, 256> single{};     // a single-byte set's characters
  std::vector<char32_t> pairs;            // of two-byte sequences, by lead and trail
  std::unique_ptr<CharsetConverter> jis;  // EUC-JP's JIS X 0212 and JIS X 0208 through Shift_JIS
  std::vector<char32_t> jis0212;
  std::unique_ptr<Tables> shift_jis;

  char32_t Pair(unsigned char lead, unsigned char trail) {
    // The 65536 entries are allocated at the first pair, so a single-byte set never pays for them.
    // The index is the two bytes as one number: 0x88 and 0x62 give 0x8862.
    if (pairs.empty()) pairs.assign(65536, kUnknown);
    char32_t& code = pairs[lead << 8 | trail];
    // An override is tried before iconv and so wins over it. A kNone result is stored too, and a
    // bad pair is converted just once.
    if (code == kUnknown) {
      const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::string_view sequence(bytes, 2);
      code = overrides.Find(sequence);
      if (code == kUnknown) code = ConvertOne(converter, sequence);
    }
    return code;
  }

  // A JIS X 0208 character by its pointer (row * 94 + cell), as Shift_JIS
  // has it: the engine's table of the two is one.
  char32_t Jis0208(unsigned pointer) {
    if (!shift_jis) shift_jis = std::make_unique<Tables>("cp932");
    // One Shift_JIS lead byte covers two rows of 94 cells, hence 188. The offsets step over the
    // lead bytes 0xA0 to 0xDF and the trail byte 0x7F. Pointer 283 gives lead 1 and trail 95,
    // which become the bytes 0x82 0xA0, the hiragana U+3042.
    const unsigned lead = pointer / 188, trail = pointer % 188;
    return shift_jis->Pair(static_cast<unsigned char>(lead + (lead < 0x1F ? 0x81 : 0xC1)),
                           static_cast<unsigned char>(trail + (trail < 0x3F ? 0x40 : 0x41)));
  }

  char32_t Jis0212(unsigned char lead, unsigned char trail) {
    if (jis0212.empty()) {
      jis0212.assign(65536, kUnknown);
      jis = std::make_unique<CharsetConverter>("utf-32le", "euc-jp");
    }
    char32_t& code = jis0212[lead << 8 | trail];
    if (code == kUnknown) {
      // EUC-JP marks a JIS X 0212 character with the prefix byte 0x8F, which the cache index
      // leaves out because it is the same for all of them.
      const char sequence[] = {'\x8F', static_cast<char>(lead), static_cast<char>(trail)};
      code = ConvertOne(*jis, std::string_view(sequence, 3));
    }
    return code;
  }
};

CharsetDecoder::CharsetDecoder(std::string_view bytes, std::string_view character_set)
    : bytes_(bytes) {
  const std::string iconv_name = IconvName(character_set);
  switch (SpecialSetOf(character_set)) {
    case SpecialSet::kUserDefined:
      kind_ = Kind::kUserDefined;
      return;
    case SpecialSet::kReplacement:
      kind_ = Kind::kReplacement;
      return;
    case SpecialSet::kNone:
      break;
  }
  if (MeansUtf8(character_set)) {
    kind_ = Kind::kUtf8;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") start_ = 3;
  } else if (iconv_name == "utf-16le" || iconv_name == "utf-16be") {
    // IconvName has no entry for the UTF-16 names and returns them in lower case, as compared
    // here.
    const bool little = iconv_name == "utf-16le";
    kind_ = little ? Kind::kUtf16Le : Kind::kUtf16Be;
    // The length is given because the text contains NUL bytes, at which a plain literal would end.
    line_end_ = little ? std::string("\r\0\n\0", 4) : std::string("\0\r\0\n", 4);
    if (bytes.substr(0, 2) == (little ? "\xFF\xFE" : "\xFE\xFF")) start_ = 2;
  } else {
    // The names are IconvName's results, letter for letter. GBK and gb18030 both arrive as GB18030
    // and share one kind.
    static constexpr std::pair<const char*, Kind> kMultiByte[] = {
        {"CP932", Kind::kShiftJis},  {"CP949", Kind::kEucKr},     {"BIG5-HKSCS", Kind::kBig5},
        {"GB18030", Kind::kGb18030}, {"EUC-JP-MS", Kind::kEucJp}, {"ISO-2022-JP", Kind::kIso2022Jp},
    };
    kind_ = Kind::kSingleByte;
    for (const auto& [name, kind] : kMultiByte) {
      if (iconv_name == name) kind_ = kind;
    }
    Overrides overrides;
    if (kind_ == Kind::kBig5) overrides = {std::begin(kBig5Overrides), std::end(kBig5Overrides)};
    if (kind_ == Kind::kGb18030) {
      overrides = {std::begin(kGb18030Overrides), std::end(kGb18030Overrides)};
    }
    tables_ = std::make_shared<Tables>(iconv_name, overrides);
    // Only a single-byte set falls back to UTF-8. A multi-byte set without a converter keeps its
    // kind, and ConvertOne then answers kNone.
    if (!tables_->converter.ok() && kind_ == Kind::kSingleByte) {
      kind_ = Kind::kUtf8;  // a set the system does not know
      tables_.reset();
    } else if (kind_ == Kind::kSingleByte) {
      for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        tables_->single[b] = ConvertOne(tables_->converter, std::string_view(&byte, 1));
      }
      // Applied after the loop so that the engine's mapping replaces iconv's.
      for (const ByteOverride& o : ByteOverrides(iconv_name)) tables_->single[o.byte] = o.code;
    }
  }
  at_ = start_;
}

CharsetDecoder::~CharsetDecoder() = default;
// A copy keeps its own position and mode but shares the Tables, with their caches and iconv
// descriptors, so two copies must not decode at the same time on different threads.
CharsetDecoder::CharsetDecoder(const CharsetDecoder&) = default;
CharsetDecoder& CharsetDecoder::operator=(const CharsetDecoder&) = default;

// Must not be called at the end of the bytes: the current byte is read before any check.
CharsetDecoder::Step CharsetDecoder::Next(std::string& out) {
  const auto b = static_cast<unsigned char>(bytes_[at_]);
  switch (kind_) {
    case Kind::kUtf8:
      return NextUtf8(out);
    case Kind::kUtf16Le:
    case Kind::kUtf16Be:
      return NextUtf16(out);
    case Kind::kReplacement: {
      // The whole page is one character the engine shows for a set it refuses.
      Step step{at_, bytes_.size(), false};
      AppendCode(out, kReplacementCharacter);
      at_ = bytes_.size();
      return step;
    }
    case Kind::kUserDefined:
      if (b < 0x80) return Ascii(out);
      // Bytes 0x80 to 0xFF become U+F780 to U+F7FF in the private use area.
      return Character(1, 0xF780 + (b - 0x80), out);
    case Kind::kSingleByte:
      if (b < 0x80) return Ascii(out);
      if (tables_->single[b] == kNone) return Fallback(out);
      return Character(1, tables_->single[b], out);
    case Kind::kIso2022Jp:
      return NextIso2022Jp(out);
    default:
      // This holds only for the first byte of a character. A trail byte below 0x80, such as 0x40
      // in Shift_JIS, is consumed together with its lead and does not get here.
      if (b < 0x80) return Ascii(out);
      return NextDoubleByte(out);
  }
}

CharsetDecoder::Step CharsetDecoder::Ascii(std::string& out) {
  // CR and LF are steps of their own, so that line breaks can be found by step.
  std::size_t end = at_ + 1;
  const auto b = static_cast<unsigned char>(bytes_[at_]);
  if (b == 0) return Fallback(out);
  if (b != '\r' && b != '\n') {
    // Extends the run over plain ASCII. It also ends before ESC, SO and SI, because ISO-2022-JP
    // must look at those itself; for other sets that merely splits the run. The bytes "ab", CR, LF
    // make three steps.
    while (end < bytes_.size()) {
      const auto c = static_cast<unsigned char>(bytes_[end]);
      if (c == 0 || c >= 0x80 || c == '\r' || c == '\n' || c == 0x1B || c == 0x0E || c == 0x0F) {
        break;
      }
      ++end;
    }
  }
  out.append(bytes_.substr(at_, end - at_));
  Step step{at_, end, true};
  at_ = end;
  return step;
}

// Takes one byte and puts out the character of the same number, so decoding moves on whatever the
// input. Shift_JIS 0x81 0x20 gives U+0081 and then a space, since the second byte is read afresh.
// NUL becomes U+FFFD in AppendCode.
CharsetDecoder::Step CharsetDecoder::Fallback(std::string& out) {
  const auto b = static_cast<unsigned char>(bytes_[at_]);
  return Character(1, b, out);
}

CharsetDecoder::Step CharsetDecoder::Character(std::size_t length, char32_t code,
                                               std::string& out) {
  AppendCode(out, code);
  Step step{at_, std::min(at_ + length, bytes_.size()), false};
  at_ = step.end;
  return step;
}

CharsetDecoder::Step CharsetDecoder::NextUtf8(std::string& out) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
  const unsigned char b = data[at_];
  if (b == 0 || b == '\r' || b == '\n') return Ascii(out);
  const std::size_t length = b < 0x80 ? 1 : Utf8SequenceLength(data + at_, bytes_.size() - at_);
  if (length == 0) return Fallback(out);
  // A run of well-formed characters, up to a line break or a fault.
  std::size_t end = at_ + length;
  while (end < bytes_.size()) {
    const unsigned char c = data[end];
    if (c == 0 || c == '\r' || c == '\n') break;
    const std::size_t next = c < 0x80 ? 1 : Utf8SequenceLength(data + end, bytes_.size() - end);
    // The faulty byte is left for the next step, where it comes first and goes to Fallback. "caf",
    // 0xE9 and a space give "caf", then U+00E9, then the space.
    if (next == 0) break;
    end += next;
  }
  out.append(bytes_.substr(at_, end - at_));
  Step step{at_, end, true};
  at_ = end;
  return step;
}

CharsetDecoder::Step CharsetDecoder::NextUtf16(std::string& out) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
  const bool little = kind_ == Kind::kUtf16Le;
  auto unit = [&](std::size_t at) -> char32_t {
    return little ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1];
  };
  // A single byte left at the end is half a unit. This check must come before unit(), which reads
  // two bytes.
  if (at_ + 1 >= bytes_.size()) return Character(1, kReplacementCharacter, out);
  const char32_t first = unit(at_);
  if (first >= 0xD800 && first <= 0xDBFF && at_ + 3 < bytes_.size()) {
    const char32_t second = unit(at_ + 2);
    if (second >= 0xDC00 && second <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
      return Character(4, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), out);
    }
  }
  // A surrogate without its partner takes only its own two bytes, so the unit after it is still
  // decoded by itself.
  if (first >= 0xD800 && first <= 0xDFFF) return Character(2, kReplacementCharacter, out);
  return Character(2, first, out);
}

CharsetDecoder::Step CharsetDecoder::NextDoubleByte(std::string& out) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
  const unsigned char lead = data[at_];
  const std::size_t left = bytes_.size() - at_;
  // Zero stands for a missing trail byte. It lies outside the trail ranges below, so a character
  // cut off at the end goes to Fallback.
  const unsigned char trail = left > 1 ? data[at_ + 1] : 0;
  auto pair = [&](char32_t code) {
    return code == kNone ? Fallback(out) : Character(2, code, out);
  };
  switch (kind_) {
    case Kind::kShiftJis: {
      if (lead == 0x80) return Character(1, 0x80, out);
      // Half-width katakana are single bytes: 0xB1 gives U+FF71.
      if (InRange(lead, 0xA1, 0xDF)) return Character(1, 0xFF61 + (lead - 0xA1), out);
      if (!(InRange(lead, 0x81, 0x9F) || InRange(lead, 0xE0, 0xFC)) ||
          !(InRange(trail, 0x40, 0x7E) || InRange(trail, 0x80, 0xFC))) {
        return Fallback(out);
      }
      // The user-defined area, which the engine maps to the private use area.
      const unsigned pointer =
          (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
      // 0xF0 0x40 is pointer 47 * 188 = 8836 and gives U+E000; 0xF9 0xFC is pointer 10715 and
      // gives U+E757.
      if (pointer >= 8836 && pointer <= 10715) return Character(2, 0xE000 + pointer - 8836, out);
      return pair(tables_->Pair(lead, trail));
    }
    case Kind::kEucKr:
      if (!InRange(lead, 0x81, 0xFE) || !InRange(trail, 0x41, 0xFE)) return Fallback(out);
      return pair(tables_->Pair(lead, trail));
    case Kind::kBig5: {
      if (!InRange(lead, 0x81, 0xFE) ||
          !(InRange(trail, 0x40, 0x7E) || InRange(trail, 0xA1, 0xFE))) {
        return Fallback(out);
      }
      // Four sequences that are two characters each.
      if (lead == 0x88 && (trail == 0x62 || trail == 0x64 || trail == 0xA3 || trail == 0xA5)) {
        // These bypass Pair because ConvertOne accepts one character only. The letter is appended
        // here and Character adds the combining mark, so both belong to one step: 0x88 0x62 gives
        // U+00CA U+0304.
        AppendCode(out, trail < 0x80 ? 0x00CA : 0x00EA);
        return Character(2, (trail & 0x0F) == 2 || (trail & 0x0F) == 3 ? 0x0304 : 0x030C, out);
      }
      return pair(tables_->Pair(lead, trail));
    }
    case Kind::kGb18030: {
      if (lead == 0x80) return Character(1, 0x20AC, out);
      if (!InRange(lead, 0x81, 0xFE)) return Fallback(out);
      // A digit as second byte marks the four-byte form. It has to be told apart before the
      // two-byte trail check, which would turn it down.
      if (InRange(trail, 0x30, 0x39)) {
        if (left < 4 || !InRange(data[at_ + 2], 0x81, 0xFE) ||
            !InRange(data[at_ + 3], 0x30, 0x39)) {
          return Fallback(out);
        }
        const std::string_view sequence = bytes_.substr(at_, 4);
        // Looked up anew each time, since the pair cache has room for two-byte sequences only.
        char32_t code = tables_->overrides.Find(sequence);
        if (code == kUnknown) code = ConvertOne(tables_->converter, sequence);
        return code == kNone ? Fallback(out) : Character(4, code, out);
      }
      if (!(InRange(trail, 0x40, 0x7E) || InRange(trail, 0x80, 0xFE))) return Fallback(out);
      return pair(tables_->Pair(lead, trail));
    }
    case Kind::kEucJp: {
      if (lead == 0x8E && InRange(trail, 0xA1, 0xDF)) {
        return Character(2, 0xFF61 + (trail - 0xA1), out);
      }
      if (lead == 0x8F) {
        if (left < 3 || !InRange(trail, 0xA1, 0xFE) || !InRange(data[at_ + 2], 0xA1, 0xFE)) {
          return Fallback(out);
        }
        const char32_t code = tables_->Jis0212(trail, data[at_ + 2]);
        return code == kNone ? Fallback(out) : Character(3, code, out);
      }
      if (!InRange(lead, 0xA1, 0xFE) || !InRange(trail, 0xA1, 0xFE)) return Fallback(out);
      // 0xA4 0xA2 is row 3, cell 1, counted from zero, so the pointer is 3 * 94 + 1 = 283.
      return pair(tables_->Jis0208((lead - 0xA1) * 94 + trail - 0xA1));
    }
    default:
      return Fallback(out);
  }
}

CharsetDecoder::Step CharsetDecoder::NextIso2022Jp(std::string& out) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
  const unsigned char b = data[at_];
  // Escapes are recognized in every mode and make a step that adds no text. Another sequence after
  // ESC falls through to the mode's own rules, which pass the ESC to Fallback.
  if (b == 0x1B && bytes_.size() - at_ >= 3) {
    static constexpr std::pair<const char*, Mode> kEscapes[] = {
        {"\x1B(B", Mode::kAscii},   {"\x1B(J", Mode::kRoman},   {"\x1B(I", Mode::kKatakana},
        {"\x1B$@", Mode::kJis0208}, {"\x1B$B", Mode::kJis0208},
    };
    for (const auto& [escape, mode] : kEscapes) {
      if (bytes_.substr(at_, 3) == escape) {
        mode_ = mode;
        Step step{at_, at_ + 3, false};
        at_ += 3;
        return step;
      }
    }
  }
  switch (mode_) {
    case Mode::kAscii:
      if (b < 0x80 && b != 0x1B && b != 0x0E && b != 0x0F) return Ascii(out);
      return Fallback(out);
    case Mode::kRoman:
      // The Roman set differs from ASCII in these two bytes, the yen sign and the overline. For
      // the rest Fallback gives the ASCII character of the same number.
      if (b == 0x5C) return Character(1, 0x00A5, out);
      if (b == 0x7E) return Character(1, 0x203E, out);
      return Fallback(out);
    case Mode::kKatakana:
      if (InRange(b, 0x21, 0x5F)) return Character(1, 0xFF61 + (b - 0x21), out);
      return Fallback(out);
    case Mode::kJis0208: {
      const unsigned char trail = at_ + 1 < bytes_.size() ? data[at_ + 1] : 0;
      // A control byte such as a line break is outside the range and is taken alone, without
      // leaving the mode.
      if (!InRange(b, 0x21, 0x7E) || !InRange(trail, 0x21, 0x7E)) return Fallback(out);
      // The rows and cells are EUC-JP's without the high bit: 0x24 0x22 is pointer 283 again.
      const char32_t code = tables_->Jis0208((b - 0x21) * 94 + trail - 0x21);
      return code == kNone ? Fallback(out) : Character(2, code, out);
    }
  }
  return Fallback(out);
}

// Gives the escape that puts a decoder into the current mode. Two escapes lead to kJis0208, and
// the second stands for both. ASCII needs none and gives an empty text.
std::string_view CharsetDecoder::ModeEscape() const {
  switch (mode_) {
    case Mode::kAscii:
      return {};
    case Mode::kRoman:
      return "\x1B(J";
    case Mode::kKatakana:
      return "\x1B(I";
    case Mode::kJis0208:
      return "\x1B$B";
  }
  return {};
}

std::string_view CharsetDecoder::InitialModeEscape() const {
  return kind_ == Kind::kIso2022Jp ? std::string_view("\x1B(B") : std::string_view();
}

}  // namespace velliper
