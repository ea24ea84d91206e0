/*
 * Checks a table of views against the file name and filter index ViewFileFor gives for them: the
 * three .html names go with filter 1, the .txt name with filter 2.
 */
#include "core/views.h"

#include <gtest/gtest.h>

#include <string>

namespace velliper {
namespace {

TEST(ViewFileFor, NamesEachViewsFileAndFilter) {
  struct Case {
    TExtractionView view;
    std::string name;
    int filter;
  } cases[] = {{evSource, "ExtractedSource.html", 1},
               {evHTML, "ExtractedHTML.html", 1},
               {evHTMLNoScripts, "ExtractedHTMLNoScripts.html", 1},
               {evText, "ExtractedText.txt", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(ViewFileFor(c.view).name, c.name);
    EXPECT_EQ(ViewFileFor(c.view).filter_index, c.filter);
  }
}

}  // namespace
}  // namespace velliper
