#include "browser/failed_load_page.h"

#include <gtest/gtest.h>

#include <string>

namespace velliper {
namespace {

// The address and the reason come from outside: they are shown as text.
TEST(FailedLoadPage, NamesTheAddressAndTheReasonAsText) {
  struct Case {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"http://host/a?b=1&c=2", "http://host/a?b=1&amp;c=2"},
      {"http://host/<script>alert('x')</script>\"",
       "http://host/&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&quot;"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeHtml(c.text), c.escaped);

  // Both arguments carry markup, so leaving either one unescaped would show.
  const std::string page = FailedLoadPage("http://host/<b>", "Connection <refused>");
  EXPECT_NE(page.find("http://host/&lt;b&gt;"), std::string::npos);
  EXPECT_NE(page.find("Connection &lt;refused&gt;"), std::string::npos);
  // Finding the escaped form does not rule out a raw copy elsewhere in the page, so that is looked
  // for too.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find(std::string("<title>") + kFailedLoadTitle + "</title>"), std::string::npos);
}

}  // namespace
}  // namespace velliper
