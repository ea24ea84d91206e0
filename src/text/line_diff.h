#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velliper {

// The lines of `before` and `after` (each ended by LF, or the text's end)
// compared, as `diff -u` shows them: "--- before_name" and "+++ after_name",
// then hunks of the lines removed ("-") and added ("+"), with three lines of
// context (" ") around them under "@@ -start,count +start,count @@". An
// empty text for texts with the same lines. Myers' algorithm in linear
// space, from the lines the two do not share at their ends: time linear in
// their size for a few changes, and about the square of the changes beyond.
// Where more than `most_changes` lines differ, nothing: the caller says so.
std::optional<std::string> UnifiedDiff(std::string_view before, std::string_view after,
                                       std::string_view before_name, std::string_view after_name,
                                       std::size_t most_changes);

}  // namespace velliper
