#include "extract/text_decoding.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "core/character_set.h"
#include "core/utf8.h"

namespace velliper {
namespace {

constexpr const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

void AppendLatin1(std::string& out, unsigned char b) {
  out += static_cast<char>(0xC0 | (b >> 6));
  out += static_cast<char>(0x80 | (b & 0x3F));
}

}  // namespace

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
    if (data[fault] == 0) {
      out += kReplacement;
    } else {
      AppendLatin1(out, data[fault]);
    }
    run = fault + 1;
    fault = NextUtf8Fault(bytes, run);
  }
  out.append(bytes.data() + run, size - run);
  return out;
}

std::string DecodeText(std::string bytes, std::string_view character_set) {
  if (MeansUtf8(character_set)) return DecodeUtf8(std::move(bytes));
  CharsetConverter converter("utf-8", character_set);
  if (!converter.ok()) return DecodeUtf8(std::move(bytes));

  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2 + 16);
  char chunk[64 * 1024];
  char* in = bytes.data();
  std::size_t in_left = bytes.size();
  bool flushing = false;
  for (;;) {
    char* dest = chunk;
    std::size_t dest_left = sizeof chunk;
    // The last call, without input, ends a state-dependent encoding's shift.
    std::size_t rc = flushing ? iconv(converter.get(), nullptr, nullptr, &dest, &dest_left)
                              : iconv(converter.get(), &in, &in_left, &dest, &dest_left);
    int error = errno;
    out.append(chunk, sizeof chunk - dest_left);
    if (rc == static_cast<std::size_t>(-1) && error == E2BIG) continue;
    if (flushing) break;
    if (rc != static_cast<std::size_t>(-1)) {
      flushing = true;
      continue;
    }
    // A byte of no character of the set: taken as Latin-1, and on after it.
    AppendLatin1(out, static_cast<unsigned char>(*in));
    ++in;
    --in_left;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // The converted text is UTF-8; this pass turns its NULs into U+FFFD.
  return DecodeUtf8(std::move(out));
}

}  // namespace velliper
