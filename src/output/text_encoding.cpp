#include "output/text_encoding.h"

#include <algorithm>
#include <cerrno>

#include "text/utf8.h"

namespace velliper {

LineEncoder::LineEncoder(std::string_view character_set, bool byte_order_mark) {
  user_defined_ = SpecialSetOf(character_set) == SpecialSet::kUserDefined;
  if (!MeansUtf8(character_set) && SpecialSetOf(character_set) == SpecialSet::kNone) {
    const std::string iconv_name = IconvName(character_set);
    converter_ = std::make_unique<CharsetConverter>(iconv_name, "utf-8");
    overrides_ = &ByteOverrides(iconv_name);
    if (!converter_->ok()) converter_.reset();  // decoded as UTF-8 too
  }
  if (!byte_order_mark) return;
  if (converter_ == nullptr) {
    preamble_ = "\xEF\xBB\xBF";
  } else {
    Convert("\xEF\xBB\xBF", preamble_, false);
  }
}

void LineEncoder::AppendLine(std::string_view line, std::string& out) const {
  if (user_defined_) {
    // U+F780 to U+F7FF go back to the bytes 0x80 to 0xFF.
    for (std::size_t i = 0; i < line.size(); i += Utf8Length(line[i])) {
      const char32_t c = DecodeUtf8At(line.data() + i);
      if (c >= 0xF780 && c <= 0xF7FF) {
        out += static_cast<char>(0x80 + (c - 0xF780));
      } else if (c == 0xFFFD) {
        out += '\0';
      } else {
        out.append(line.data() + i, Utf8Length(line[i]));
      }
    }
    out += "\r\n";
    return;
  }
  if (converter_ == nullptr) {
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
    const ByteOverride* override = nullptr;
    for (const ByteOverride& o : *overrides_) {
      if (o.code == c) override = &o;
    }
    if (fall_back && override != nullptr) {
      out += static_cast<char>(override->byte);
    } else if (fall_back && c >= 0x80 && c <= 0xFF) {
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
