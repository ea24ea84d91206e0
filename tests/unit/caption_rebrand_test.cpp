/*
 * Runs window captions through RebrandCaption with the program's name fixed as "Velliper". The
 * rows fit one order of steps: the first "Microsoft " goes together with its space, then the first
 * "Internet Explorer" becomes the program's name. Case must match, and later occurrences stay.
 */
#include "window/caption_rebrand.h"

#include <gtest/gtest.h>

namespace velliper {
namespace {

TEST(RebrandCaption, RemovesTheVendorAndNamesTheProgram) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"Microsoft Internet Explorer", "Velliper"},
      {"Example Domain - Microsoft Internet Explorer", "Example Domain - Velliper"},
      {"Internet Explorer", "Velliper"},
      {"Microsoft Word - Document1", "Word - Document1"},
      {"Microsoft Microsoft Internet Explorer", "Microsoft Velliper"},
      {"Internet Explorer - Internet Explorer", "Velliper - Internet Explorer"},
      {"Microsoft Internet Explorer - Microsoft Internet Explorer",
       "Velliper - Microsoft Internet Explorer"},
      {"microsoft internet explorer", "microsoft internet explorer"},
      {"MicrosoftInternet Explorer", "MicrosoftVelliper"},
      {"Save Extracted Text to File", "Save Extracted Text to File"},
      {"", ""},
      // The removal can join text into the product's name.
      {"Internet Microsoft Explorer", "Velliper"},
  };
  // The caption before the change is printed on failure, because all rows share this one
  // assertion.
  for (const Case& c : cases) EXPECT_EQ(RebrandCaption(c.before, "Velliper"), c.after) << c.before;
}

}  // namespace
}  // namespace velliper
