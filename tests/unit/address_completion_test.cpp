/*
 * Pins down, character for character, what a typed address becomes. One table goes through
 * CompleteAddress alone, the other through WrapAddress first.
 */
#include "core/address_completion.h"

#include <gtest/gtest.h>

namespace velliper {
namespace {

struct Case {
  const char* typed;
  const char* result;
};

TEST(CompleteAddress, AddsWwwComAndTheScheme) {
  const Case cases[] = {
      {"example", "http://www.example.com"},
      {"example.com", "http://example.com"},
      {"www.example.org", "http://www.example.org"},
      {"example.org", "http://www.example.org.com"},
      {"WWW.example.org", "http://www.WWW.example.org.com"},
      {"example.COM", "http://www.example.COM.com"},
      {"http://example.com", "http://example.com"},
      {"ftp.example.org:21", "ftp.example.org:21"},
      {"about:blank", "about:blank"},
      {"C:\\page.htm", "C:\\page.htm"},
      {"", "http://www..com"},
      {".com", "http://.com"},
      {"www.", "http://www."},
      {" example ", "http://www. example .com"},  // no trimming
      {"bücher", "http://www.bücher.com"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteAddress(c.typed), c.result) << c.typed;
}

TEST(CompleteAddress, CtrlEnterWrapsAndThenKeepsTheColon) {
  // Wrapping does not look at what is there: "example.com" gains a second .com.
  const Case cases[] = {
      {"example", "http://www.example.com"},
      {"example.com", "http://www.example.com.com"},
      {"http://x", "http://www.http://x.com"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompleteAddress(WrapAddress(c.typed)), c.result) << c.typed;
  }
}

}  // namespace
}  // namespace velliper
