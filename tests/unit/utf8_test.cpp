#include "text/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace velliper {
namespace {

constexpr std::size_t kNoFault = std::string::npos;

struct FaultCase {
  const char* name;
  std::string bytes;
  std::size_t fault;  // in `bytes`, or kNoFault
};

const FaultCase kFaultCases[] = {
    {"two bytes", "\xC3\xA9", kNoFault},
    {"three bytes", "\xE4\xB8\xAD", kNoFault},
    {"four bytes", "\xF0\x9F\x98\x80", kNoFault},
    {"lowest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", kNoFault},
    {"highest of each length", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", kNoFault},
    {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", kNoFault},
    {"NUL", std::string("a\0b", 3), 1},
    {"continuation alone", "a\x80", 1},
    {"two continuations", "\xC3\xA9\xA9", 2},
    {"lead cut by ASCII", "\xE4\xB8z", 0},
    {"lead cut by a lead", "\xC3\xC3\xA9", 0},
    {"overlong of two", "\xC1\xBF", 0},
    {"overlong of three", "\xE0\x9F\xBF", 0},
    {"overlong of four", "\xF0\x8F\xBF\xBF", 0},
    {"first surrogate", "\xED\xA0\x80", 0},
    {"last surrogate", "\xED\xBF\xBF", 0},
    {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
    {"no lead at all", "\xF8\x88\x80\x80\x80", 0},
    {"a fifth byte", "\xF0\x9F\x98\x80\x80", 4},
    {"cut at the end", "\xF0\x9F\x98", 0},
};

// Every case at every place of a run longer than the blocks the check
// reads at once, among ASCII and among characters beyond it, and with the
// check starting before it: the fault is where one character at a time
// finds it.
TEST(Utf8, FindsEachFaultWhereverItFallsInTheBlocksChecked) {
  for (const char* filler : {"x", "\xC3\xA9", "\xE4\xB8\xAD"}) {
    for (const FaultCase& c : kFaultCases) {
      for (std::size_t before = 0; before < 160; ++before) {
        std::string text;
        while (text.size() < before) text += filler;
        const std::size_t at = text.size();
        text += c.bytes;
        // Filler after it, but for a case that is cut at the text's end.
        if (std::string(c.name) != "cut at the end") {
          while (text.size() < at + 200) text += filler;
        }
        const std::size_t expected = c.fault == kNoFault ? text.size() : at + c.fault;
        for (std::size_t from : {std::size_t{0}, at}) {
          ASSERT_EQ(NextUtf8Fault(text, from), expected)
              << c.name << " after " << at << " bytes of " << filler << ", from " << from;
        }
        ASSERT_EQ(NextUtf8FaultByCharacter(text, 0), expected) << c.name << " after " << at;
      }
    }
  }
}

// Random bytes mostly of UTF-8's shapes: every fault, and every start after
// one (which may be no character's start), as one character at a time finds them.
TEST(Utf8, AgreesWithTheCheckOneCharacterAtATimeOnRandomBytes) {
  std::mt19937 random(5);
  const std::string pieces[] = {
      "a",        " ",    "\xC3\xA9",         "\xE4\xB8\xAD", "\x80",     "\xC3",
      "\xE4\xB8", "\xEF", "\xF0\x9F\x98\x80", "\xED\xA0",     "\xF4\x90", std::string(1, '\0')};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const std::size_t length = random() % 600;
    while (text.size() < length) {
      // Long ASCII runs too, so that blocks are passed over whole.
      if (random() % 8 == 0) text.append(random() % 100, 'q');
      text += pieces[random() % std::size(pieces)];
    }
    std::size_t from = 0;
    while (from <= text.size()) {
      const std::size_t fault = NextUtf8FaultByCharacter(text, from);
      ASSERT_EQ(NextUtf8Fault(text, from), fault) << "round " << round << ", from " << from;
      from = fault + 1;
    }
  }
}

}  // namespace
}  // namespace velliper
