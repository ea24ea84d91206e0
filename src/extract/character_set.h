#pragma once

#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// The character sets a page's source can be decoded from again, by the
// Encoding Standard's names (as the engine names them), where the system
// has their tables.
const std::vector<std::string>& SourceCharacterSets();
// The set of that list named `name`, in any case; empty for none.
std::string SourceCharacterSetNamed(std::string_view name);

// Whether a character set's name, as the engine gives it, means UTF-8; no
// name means it too.
bool MeansUtf8(std::string_view character_set);

// The name of the system's iconv converter whose mapping is the engine's
// for a character set as the engine names it (document.characterSet, the
// Encoding Standard's names): Shift_JIS is CP932, EUC-KR CP949, Big5
// BIG5-HKSCS, GBK GB18030, ISO-8859-8-I ISO-8859-8, x-mac-cyrillic
// MAC-UK, ... A name not in the table is passed on as it is.
std::string IconvName(std::string_view character_set);

// A byte of a single-byte set that the engine maps otherwise than iconv's
// table of that set (by its iconv name), as the Encoding Standard says.
struct ByteOverride {
  unsigned char byte;
  char32_t code;
};
// The set's overrides; none for most.
const std::vector<ByteOverride>& ByteOverrides(std::string_view iconv_name);

// Sets the Encoding Standard defines by hand rather than by a table iconv has.
enum class SpecialSet { kNone, kUserDefined, kReplacement };
SpecialSet SpecialSetOf(std::string_view character_set);

// A conversion of the system's iconv from one character set to another,
// closed with it. The names are taken in any case.
class CharsetConverter {
 public:
  CharsetConverter(std::string_view to, std::string_view from);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  // False when iconv knows one of the sets not.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace velliper
