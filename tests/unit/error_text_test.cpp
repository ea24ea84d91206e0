#include "core/error_text.h"

#include <gtest/gtest.h>

namespace velliper {
namespace {

TEST(ErrorReportText, AddsFullStopAfterCharactersAboveIt) {
  struct Case {
    const char* message;
    const char* text;
  } cases[] = {
      {"", ""},
      {"Interface not supported", "Interface not supported."},
      {"Cannot create temporary folder /c/VelliperFiles", "Cannot create temporary folder /c/VelliperFiles."},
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

}  // namespace
}  // namespace velliper
