#include "output/text_encoding.h"

#include <algorithm>
#include <cerrno>

#include "core/utf8.h"

namespace velliper {

LineEncoder::LineEncoder(std::string_view character_set) {
  if (MeansUtf8(character_set)) return;
  converter_ = std::make_unique<CharsetConverter>(character_set, "utf-8");
  if (!converter_->ok()) converter_.reset();  // decoded as UTF-8 too
}

void LineEncoder::AppendLine(std::string_view line, std::string& out) const {
  if (Utf8()) {
    out += line;
    out += "\r\n";
    return;
  }
  Convert(line, out, true);
  EndShift(out);
  Convert("\r\n", out, false);
}

void LineEncoder::Convert(std::string_view utf8, std::string& out, bool fall_back) const {
  char buffer[16 * 1024];
  // iconv takes its input as non-const; it does not write to it.
  char* in = const_cast<char*>(utf8.data());
  std::size_t left = utf8.size();
  while (left > 0) {
    char* dest = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t rc = iconv(converter_->get(), &in, &left, &dest, &room);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(dest - buffer));
    if (rc != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    // A character the set lacks, after the set's initial state.
    EndShift(out);
    const std::size_t length = std::min(Utf8Length(*in), left);
    const char32_t c = DecodeUtf8At(in);
    if (fall_back && c >= 0x80 && c <= 0xFF) {
      out += static_cast<char>(c);
    } else if (fall_back && c == 0xFFFD) {
      out += '\0';
    } else {
      out.append(in, length);
    }
    in += length;
    left -= length;
  }
}

void LineEncoder::EndShift(std::string& out) const {
  char buffer[64];
  char* dest = buffer;
  std::size_t room = sizeof buffer;
  iconv(converter_->get(), nullptr, nullptr, &dest, &room);
  out.append(buffer, static_cast<std::size_t>(dest - buffer));
}

}  // namespace velliper
