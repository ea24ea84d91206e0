#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velliper {

// Decodes a page's bytes from their character set, as the engine names it,
// one step at a time: a step is one character of the set, a run of ASCII
// that is its own text, a byte that is no character of the set, or a shift
// between the modes of ISO-2022-JP (no text). Every valid sequence gives the
// engine's character. A byte that is none gives the ASCII or Latin-1
// character of its value, so that an ASCII byte never becomes two
// characters; a lone UTF-16 surrogate or odd last byte gives U+FFFD, and so
// does NUL. A byte-order mark of the set is skipped before the first step.
// Nothing is lost: every byte belongs to one step. The steps let a saved
// source find the bytes each character came from.
class CharsetDecoder {
 public:
  CharsetDecoder(std::string_view bytes, std::string_view character_set);
  ~CharsetDecoder();
  CharsetDecoder(const CharsetDecoder&);
  CharsetDecoder& operator=(const CharsetDecoder&);

  struct Step {
    std::size_t begin = 0;  // of the step's bytes
    std::size_t end = 0;
    bool plain = false;  // the text is the bytes themselves (ASCII or UTF-8)
  };

  // Whether the set is UTF-8 (or one the system does not know, taken as UTF-8).
  bool Utf8() const { return kind_ == Kind::kUtf8; }
  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::size_t Position() const { return at_; }
  // Appends the next step's text to `out`.
  Step Next(std::string& out);

  // The bytes that bring a state-dependent set from its initial mode into
  // the one the decoder is in now (empty in that one), and those that bring
  // it back: empty where the set has no modes.
  std::string_view ModeEscape() const;
  std::string_view InitialModeEscape() const;

  // What the set's line break looks like in its bytes (CR LF).
  const std::string& LineEnd() const { return line_end_; }

  // The byte-order mark that was skipped, or nothing.
  std::string_view ByteOrderMark() const { return bytes_.substr(0, start_); }

 private:
  struct Tables;  // of the set, filled as characters are met
  enum class Kind {
    kUtf8,
    kUtf16Le,
    kUtf16Be,
    kSingleByte,
    kUserDefined,
    kReplacement,
    kShiftJis,
    kEucKr,
    kBig5,
    kGb18030,
    kEucJp,
    kIso2022Jp,
  };
  // ISO-2022-JP's modes.
  enum class Mode { kAscii, kRoman, kKatakana, kJis0208 };

  Step NextUtf8(std::string& out);
  Step NextUtf16(std::string& out);
  Step NextDoubleByte(std::string& out);
  Step NextIso2022Jp(std::string& out);
  Step Ascii(std::string& out);     // a run of ASCII that is its own text
  Step Fallback(std::string& out);  // one byte that is no character
  Step Character(std::size_t length, char32_t code, std::string& out);

  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t start_ = 0;  // after the byte-order mark
  Kind kind_ = Kind::kUtf8;
  Mode mode_ = Mode::kAscii;
  std::string line_end_ = "\r\n";
  std::shared_ptr<Tables> tables_;
};

}  // namespace velliper
