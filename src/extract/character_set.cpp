/*
 * Maps the engine's character set names to the system's iconv converters and tells where the two
 * disagree. IconvName picks the converter, ByteOverrides gives the single bytes to correct
 * afterwards, and SpecialSetOf picks out the sets that are decoded without one.
 * SourceCharacterSets tries its names through the same mapping, so its list depends on the
 * system's iconv. Names are compared in lower case.
 */
#include "extract/character_set.h"

#include "text/ascii.h"

namespace velliper {

std::string IconvName(std::string_view character_set) {
  struct Entry {
    const char* name;  // lower case
    const char* iconv;
  };
  static constexpr Entry kTable[] = {
      {"shift_jis", "CP932"},         {"euc-kr", "CP949"},
      {"big5", "BIG5-HKSCS"},         {"gbk", "GB18030"},
      {"gb18030", "GB18030"},         {"euc-jp", "EUC-JP-MS"},
      {"iso-2022-jp", "ISO-2022-JP"}, {"iso-8859-8-i", "ISO-8859-8"},
      {"x-mac-cyrillic", "MAC-UK"},   {"macintosh", "MACINTOSH"},
      {"windows-874", "CP874"},       {"koi8-u", "KOI8-U"},
      {"ibm866", "IBM866"},
  };
  std::string lower = AsciiLower(character_set);
  for (const Entry& entry : kTable) {
    if (lower == entry.name) return entry.iconv;
  }
  // windows-1250 to windows-1258 are CP1250 to CP1258.
  if (lower.size() == 12 && lower.rfind("windows-125", 0) == 0) return "CP" + lower.substr(8);
  // Lower case, unlike the table's values. CharsetDecoder compares the result with "utf-16le" and
  // "CP932" in exactly these spellings, so a change of case here changes how it decodes.
  return lower;
}

// The vectors are static, so the returned reference stays valid after the call.
const std::vector<ByteOverride>& ByteOverrides(std::string_view iconv_name) {
  static const std::vector<ByteOverride> kNone;
  static const std::vector<ByteOverride> kKoi8U = {{0xAE, 0x045E}, {0xBE, 0x040E}};
  static const std::vector<ByteOverride> kMacintosh = {{0xC6, 0x2206}, {0xF0, 0xF8FF}};
  static const std::vector<ByteOverride> kCp1255 = {{0xCA, 0x05BA}};
  static const std::vector<ByteOverride> kMacCyrillic = {{0xFF, 0x20AC}};
  const std::string name = AsciiLower(iconv_name);
  if (name == "koi8-u") return kKoi8U;
  if (name == "macintosh") return kMacintosh;
  if (name == "cp1255") return kCp1255;
  if (name == "mac-uk") return kMacCyrillic;
  return kNone;
}

SpecialSet SpecialSetOf(std::string_view character_set) {
  const std::string lower = AsciiLower(character_set);
  if (lower == "x-user-defined") return SpecialSet::kUserDefined;
  if (lower == "replacement") return SpecialSet::kReplacement;
  return SpecialSet::kNone;
}

const std::vector<std::string>& SourceCharacterSets() {
  // Built on the first call and kept, since trying a name opens an iconv converter.
  static const std::vector<std::string> sets = [] {
    static constexpr const char* kNames[] = {
        "UTF-8",          "UTF-16LE",     "UTF-16BE",     "IBM866",       "ISO-8859-2",
        "ISO-8859-3",     "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",
        "ISO-8859-8",     "ISO-8859-8-I", "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",
        "ISO-8859-15",    "ISO-8859-16",  "KOI8-R",       "KOI8-U",       "macintosh",
        "windows-874",    "windows-1250", "windows-1251", "windows-1252", "windows-1253",
        "windows-1254",   "windows-1255", "windows-1256", "windows-1257", "windows-1258",
        "x-mac-cyrillic", "GBK",          "gb18030",      "Big5",         "EUC-JP",
        "ISO-2022-JP",    "Shift_JIS",    "EUC-KR",
    };
    std::vector<std::string> known;
    for (const char* name : kNames) {
      const std::string lower = AsciiLower(name);
      // UTF-8 and UTF-16 are listed without asking iconv, because CharsetDecoder decodes them by
      // itself. The others are tried under their mapped names, ISO-8859-8-I as ISO-8859-8.
      if (MeansUtf8(name) || lower.rfind("utf-16", 0) == 0 ||
          CharsetConverter("UTF-8", IconvName(name)).ok()) {
        known.emplace_back(name);
      }
    }
    return known;
  }();
  return sets;
}

std::string SourceCharacterSetNamed(std::string_view name) {
  const std::string lower = AsciiLower(name);
  for (const std::string& set : SourceCharacterSets()) {
    // The result has the list's spelling, so "shift_jis" gives "Shift_JIS".
    if (AsciiLower(set) == lower) return set;
  }
  return {};
}

bool MeansUtf8(std::string_view character_set) {
  const std::string set = AsciiLower(character_set);
  return set.empty() || set == "utf-8" || set == "utf8";
}

CharsetConverter::CharsetConverter(std::string_view to, std::string_view from)
    : cd_(iconv_open(AsciiLower(to).c_str(), AsciiLower(from).c_str())) {}

CharsetConverter::~CharsetConverter() {
  // The failure value of iconv_open is no descriptor and must not reach iconv_close.
  if (ok()) iconv_close(cd_);
}

}  // namespace velliper
