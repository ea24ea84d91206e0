#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/html_lexer.h"

namespace velliper {

// The value of an href or src attribute of markup that byte `offset` is in,
// lexed from `from`, a point of the lexer at or before it (the nearer, the
// sooner the answer): where its bytes
// are, quotes left out, and the address it holds, character references
// decoded. Nothing where the byte is in no such value.
struct LinkValue {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string address;
};
std::optional<LinkValue> LinkAt(std::string_view markup, HtmlLexPoint from, std::size_t offset);

// The text of an attribute value with its character references decoded: the
// named ones an address holds most (&amp; &lt; &gt; &quot; &apos;) and the
// numeric ones; any other stays as it is.
std::string DecodeReferences(std::string_view value);

}  // namespace velliper
