// Differential fuzzing: every scan level of StripScripts against PCRE2.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "extract/strip_scripts.h"
#include "extract/strip_scripts_levels.h"
#include "support/pcre2_strip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the reference is built once, at the first input, and not for each run.
  static velliper::test::Pcre2Strip reference(true);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string expected;
  try {
    expected = reference(input);
  } catch (const std::runtime_error&) {
    return 0;  // the reference hit one of its own limits
  }
  // Every level this machine offers must match the reference byte for byte; abort is what tells
  // the fuzzer of a difference.
  for (velliper::ScanLevel level : velliper::AvailableScanLevels()) {
    if (velliper::StripScriptsAt(level, input) != expected) {
      std::fprintf(stderr, "level %d differs from PCRE2\n", static_cast<int>(level));
      std::abort();
    }
    // The same bytes again, now handed over as a temporary string of their own.
    if (velliper::StripScriptsAt(level, std::string(input)) != expected) {
      std::fprintf(stderr, "level %d in place differs from PCRE2\n", static_cast<int>(level));
      std::abort();
    }
  }
  // Last, the entry point that is given no level.
  if (velliper::StripScripts(input) != expected) std::abort();
  return 0;
}
