#include "extract/text_decoding.h"

#include <utility>

#include "core/character_set.h"
#include "extract/charset_decoder.h"
#include "text/utf8.h"

namespace velliper {

std::string DecodeUtf8(std::string bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t fault = NextUtf8Fault(bytes, 0);
  if (fault == size) return bytes;

  std::string out;
  out.reserve(size + 16);
  std::size_t run = 0;  // start of the bytes that pass unchanged
  while (fault != size) {
    out.append(bytes.data() + run, fault - run);
    // NUL becomes U+FFFD, any other odd byte its Latin-1 character.
    AppendUtf8(out, data[fault] == 0 ? 0xFFFD : data[fault]);
    run = fault + 1;
    fault = NextUtf8Fault(bytes, run);
  }
  out.append(bytes.data() + run, size - run);
  return out;
}

bool StartsWithByteOrderMark(std::string_view bytes, std::string_view character_set) {
  if (MeansUtf8(character_set)) return bytes.substr(0, 3) == "\xEF\xBB\xBF";
  const std::string name = IconvName(character_set);
  if (name == "utf-16le") return bytes.substr(0, 2) == "\xFF\xFE";
  if (name == "utf-16be") return bytes.substr(0, 2) == "\xFE\xFF";
  return false;
}

std::string DecodeText(std::string bytes, std::string_view character_set) {
  CharsetDecoder decoder(bytes, character_set);
  if (!decoder.Utf8()) return DecodeTextFrom(bytes, character_set);
  bytes.erase(0, decoder.ByteOrderMark().size());
  return DecodeUtf8(std::move(bytes));
}

std::string DecodeTextFrom(std::string_view bytes, std::string_view character_set) {
  CharsetDecoder decoder(bytes, character_set);
  if (decoder.Utf8()) return DecodeUtf8(std::string(bytes.substr(decoder.ByteOrderMark().size())));
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2 + 16);
  while (!decoder.AtEnd()) decoder.Next(out);
  return out;
}

bool DecodesToItself(std::string_view bytes, std::string_view character_set) {
  CharsetDecoder decoder(bytes, character_set);
  const std::string_view text = bytes.substr(decoder.ByteOrderMark().size());
  return decoder.Utf8() && NextUtf8Fault(text, 0) == text.size();
}

}  // namespace velliper
