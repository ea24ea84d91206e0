/*
 * Compiles the expression once and then applies it to any number of inputs, through the JIT or the
 * interpreter as chosen at construction.
 */
#pragma once

// The reference for script removal: PCRE2 substituting the expression
// "<script(.*?)/script>" (8-bit, not UTF, caseless, dot-all) with the empty
// string, globally.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace velliper::test {

class Pcre2Strip {
 public:
  explicit Pcre2Strip(bool jit) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>("<script(.*?)/script>"), PCRE2_ZERO_TERMINATED,
                      PCRE2_CASELESS | PCRE2_DOTALL, &error, &offset, nullptr);
    if (code_ == nullptr) throw std::runtime_error("pcre2_compile failed");
    // Failing here keeps a caller who asked for the JIT from silently getting the interpreter.
    if (jit && pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) != 0) {
      throw std::runtime_error("pcre2_jit_compile failed");
    }
    match_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~Pcre2Strip() {
    pcre2_match_data_free(match_);
    pcre2_code_free(code_);
  }
  Pcre2Strip(const Pcre2Strip&) = delete;
  Pcre2Strip& operator=(const Pcre2Strip&) = delete;

  std::string operator()(std::string_view input) {
    // Removal only shrinks the text, so the input's size plus one for the closing NUL is enough.
    // The length goes in as the capacity and comes back without the NUL: "a<script>x</script>b"
    // has 20 bytes, gets 21 and comes back as "ab" with length 2.
    std::string out(input.size() + 1, '\0');
    PCRE2_SIZE length = out.size();
    int rc =
        pcre2_substitute(code_, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0,
                         PCRE2_SUBSTITUTE_GLOBAL, match_, nullptr, reinterpret_cast<PCRE2_SPTR>(""),
                         0, reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    // Zero means no match, and the output is then a plain copy of the input; only negative values
    // are errors.
    if (rc < 0) throw std::runtime_error("pcre2_substitute failed: " + std::to_string(rc));
    out.resize(length);
    return out;
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_data* match_ = nullptr;
};

}  // namespace velliper::test
