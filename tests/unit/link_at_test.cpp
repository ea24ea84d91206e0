#include "text/link_at.h"

#include <gtest/gtest.h>

#include <string>

namespace velliper {
namespace {

TEST(LinkAt, FindsTheAddressOfTheValueUnderAnOffset) {
  struct Case {
    const char* what;
    std::string markup;
    std::string at;  // the offset is where this first begins, plus one
    std::optional<std::string> address;
  } cases[] = {
      {"a quoted href", R"(<a class="x" href="/p?a=1&amp;b=2">go</a>)", "p?a", "/p?a=1&b=2"},
      {"its quote", R"(<a href="/q">go</a>)", "=\"/q", "/q"},
      {"a single-quoted src, any case", R"(<IMG SRC='i.png' alt="x">)", "i.png", "i.png"},
      {"unquoted", "<script src=a.js></script>", "a.js", "a.js"},
      {"numeric references", R"(<a href="&#x2F;x&#47;y">)", "x2F", "/x/y"},
      {"another attribute", R"(<a title="/t" href="/h">)", "/t", std::nullopt},
      {"the attribute's name", R"(<a href="/h">)", "ref", std::nullopt},
      {"text that looks like one", R"(<p>href="/h"</p>)", "/h", std::nullopt},
      {"inside a script", R"(<script>x = '<a href="/s">';</script>)", "/s", std::nullopt},
      {"inside a comment", R"(<!-- <a href="/c"> -->)", "/c", std::nullopt},
      {"a value after a link's", R"(<a href="/h" rel="next">)", "next", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::size_t offset = c.markup.find(c.at) + 1;
    const std::optional<LinkValue> link = LinkAt(c.markup, {}, offset);
    ASSERT_EQ(link.has_value(), c.address.has_value()) << c.what;
    if (link) {
      EXPECT_EQ(link->address, *c.address) << c.what;
    }
  }
  EXPECT_FALSE(LinkAt("<a href=x>", {}, 99).has_value());
}

TEST(LinkAt, DecodesReferencesInAnAddress) {
  EXPECT_EQ(DecodeReferences("a&amp;b&lt;&gt;&quot;&apos;&#65;&#x42;&#x;&nope;&#0;&#xD800;&"),
            "a&b<>\"'AB&#x;&nope;&#0;&#xD800;&");
}

}  // namespace
}  // namespace velliper
