#include "extract/text_decoding.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "core/character_set.h"
#include "text/utf8.h"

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

namespace {

std::string DecodeUserDefined(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0) {
      out += kReplacement;
    } else if (b < 0x80) {
      out += c;
    } else {
      AppendUtf8(out, 0xF780 + (b - 0x80));  // U+F780 to U+F7FF
    }
  }
  return out;
}

// A single-byte set where the engine's mapping differs from iconv's in a few
// bytes: each byte's character from iconv, then the engine's where it differs.
std::string DecodeSingleByte(const std::string& bytes, const std::string& iconv_name) {
  CharsetConverter converter("utf-8", iconv_name);
  std::string table[256];
  table[0] = kReplacement;
  for (int b = 1; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* from = &in;
    char* to = out;
    std::size_t in_left = 1, out_left = sizeof out;
    // Flushed after each byte: a set may hold a character back to compose it.
    if (converter.ok() &&
        iconv(converter.get(), &from, &in_left, &to, &out_left) != static_cast<std::size_t>(-1) &&
        iconv(converter.get(), nullptr, nullptr, &to, &out_left) != static_cast<std::size_t>(-1)) {
      table[b].assign(out, static_cast<std::size_t>(to - out));
    } else {
      AppendUtf8(table[b], static_cast<char32_t>(b));  // taken as Latin-1
    }
  }
  for (const ByteOverride& override : ByteOverrides(iconv_name)) {
    table[override.byte].clear();
    AppendUtf8(table[override.byte], override.code);
  }
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) out += table[static_cast<unsigned char>(c)];
  return out;
}

}  // namespace

bool StartsWithByteOrderMark(std::string_view bytes, std::string_view character_set) {
  if (MeansUtf8(character_set)) return bytes.substr(0, 3) == "\xEF\xBB\xBF";
  const std::string name = IconvName(character_set);
  if (name == "utf-16le") return bytes.substr(0, 2) == "\xFF\xFE";
  if (name == "utf-16be") return bytes.substr(0, 2) == "\xFE\xFF";
  return false;
}

std::string DecodeText(std::string bytes, std::string_view character_set) {
  switch (SpecialSetOf(character_set)) {
    case SpecialSet::kUserDefined:
      return DecodeUserDefined(bytes);
    case SpecialSet::kReplacement:
      return bytes.empty() ? std::string() : std::string(kReplacement);
    case SpecialSet::kNone:
      break;
  }
  const bool mark = StartsWithByteOrderMark(bytes, character_set);
  if (MeansUtf8(character_set)) {
    if (mark) bytes.erase(0, 3);
    return DecodeUtf8(std::move(bytes));
  }
  const std::string iconv_name = IconvName(character_set);
  if (!ByteOverrides(iconv_name).empty()) return DecodeSingleByte(bytes, iconv_name);
  CharsetConverter converter("utf-8", iconv_name);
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
  if (mark && out.rfind("\xEF\xBB\xBF", 0) == 0) out.erase(0, 3);
  // The converted text is UTF-8; this pass turns its NULs into U+FFFD.
  return DecodeUtf8(std::move(out));
}

}  // namespace velliper
