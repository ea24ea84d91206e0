#include "window/error_text.h"

#include <gtest/gtest.h>

namespace velliper {
namespace {

TEST(ErrorReportText, AddsFullStopAfterCharactersAboveIt) {
  // The last character is compared with the full stop by its code, 0x2E: / is 0x2F and gets one,
  // while - at 0x2D and ! at 0x21 do not. An empty message stays empty.
  struct Case {
    const char* message;
    const char* text;
  } cases[] = {
      {"", ""},
      {"Interface not supported", "Interface not supported."},
      {"Cannot create temporary folder /c/VelliperFiles",
       "Cannot create temporary folder /c/VelliperFiles."},
      {"Invalid data type for 'Cache'", "Invalid data type for 'Cache'"},  // ' is below .
      {"Done.", "Done."},
      {"range 1-", "range 1-"},  // - is just below .
      {"path /", "path /."},     // / is just above .
      {"Stop!", "Stop!"},
      {"Größe", "Größe."},  // last character outside ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorReportText(c.message), c.text) << c.message;
  }
}

TEST(ErrorMessageText, DropsTrailingBlanksAndFullStops) {
  // Blanks and full stops go in any mixture, but only from the end: "v1.2 failed" keeps its own,
  // and "..." leaves nothing.
  struct Case {
    const char* description;
    const char* message;
  } cases[] = {
      {"TypeError: null is not an object.", "TypeError: null is not an object"},
      {"Failed . . .  ", "Failed"},
      {"No full stop", "No full stop"},
      {"...", ""},
      {"", ""},
      {"v1.2 failed", "v1.2 failed"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorMessageText(c.description), c.message);
}

TEST(SaveErrorText, NamesTheSystemsNumber) {
  EXPECT_EQ(SaveErrorText(28), "Save aborted with error: 28");
}

}  // namespace
}  // namespace velliper
