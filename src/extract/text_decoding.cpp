#include "extract/text_decoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "core/utf8.h"

namespace velliper {
namespace {

constexpr const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

void AppendLatin1(std::string& out, unsigned char b) {
  out += static_cast<char>(0xC0 | (b >> 6));
  out += static_cast<char>(0x80 | (b & 0x3F));
}

class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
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
  std::string set = AsciiLower(character_set);
  if (set.empty() || set == "utf-8" || set == "utf8") return DecodeUtf8(std::move(bytes));
  Converter converter(set);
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
