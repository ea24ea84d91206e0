#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace velliper {

// Whether a character set's name, as the engine gives it, means UTF-8; no
// name means it too.
bool MeansUtf8(std::string_view character_set);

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
