/*
 * Turns a page's bytes into UTF-8 by one of two paths, chosen by whether the decoder reports
 * UTF-8: a repair that copies sound runs whole and replaces odd bytes singly, or a loop of decoder
 * steps.
 */
#include "extract/text_decoding.h"

#include <utility>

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
  // For "a", 0x80, "b" the first pass copies "a" and writes U+0080; run is then 2, and "b" follows
  // after the loop.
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

std::string DecodeText(std::string bytes, std::string_view character_set) {
  CharsetDecoder decoder(bytes, character_set);
  if (!decoder.Utf8()) return DecodeTextFrom(bytes, decoder);
  // The mark goes first, or it would pass as sound UTF-8 and stay in the text.
  bytes.erase(0, decoder.ByteOrderMark().size());
  return DecodeUtf8(std::move(bytes));
}

std::string DecodeTextFrom(std::string_view bytes, CharsetDecoder decoder) {
  if (decoder.Utf8()) return DecodeUtf8(std::string(bytes.substr(decoder.ByteOrderMark().size())));
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2 + 16);
  while (!decoder.AtEnd()) decoder.Next(out);
  return out;
}

}  // namespace velliper
