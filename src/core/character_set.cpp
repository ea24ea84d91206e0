/*
 * Lowers character set names by ASCII rules, whatever the locale, to recognise UTF-8 and to open
 * an iconv conversion that its object owns.
 */
#include "core/character_set.h"

namespace velliper {
namespace {

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

bool MeansUtf8(std::string_view character_set) {
  const std::string set = AsciiLower(character_set);
  return set.empty() || set == "utf-8" || set == "utf8";
}

CharsetConverter::CharsetConverter(std::string_view to, std::string_view from)
    : cd_(iconv_open(AsciiLower(to).c_str(), AsciiLower(from).c_str())) {}

CharsetConverter::~CharsetConverter() {
  // The failed value of iconv_open is no descriptor and must not reach iconv_close.
  if (ok()) iconv_close(cd_);
}

}  // namespace velliper
