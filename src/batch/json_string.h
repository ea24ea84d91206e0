#pragma once

#include <string>
#include <string_view>

namespace velliper {

// Appends `text` as a JSON string, byte for byte as the JSON library writes
// it (UTF-8 kept, what is no UTF-8 written as U+FFFD), at the speed of
// memory where it needs no escape: the views of a page are most of a record.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace velliper
