#pragma once

#include <cstddef>
#include <string>

namespace velliper::bench {

// About `size` bytes of pages where most bytes are inside hundreds of
// scripts, the largest some hundred kilobytes, with "<" and ">" in their text.
std::string ScriptHeavyPage(std::size_t size);

// About `size` bytes of ordinary markup, tens of thousands of elements, with
// about 2% of its bytes in scripts. Without `list_items`, none of its list
// items outside a list, each with an image the server does not have: the
// engine asks for each image anew, and its time for such items grows faster
// than their number, so that at 50 MB its load takes many minutes.
std::string MarkupPage(std::size_t size, bool list_items = true);

// About `size` bytes of a pane's text, lines ending in CR LF: indented
// markup, minified lines of tens of kilobytes, Chinese with emoji, and
// columns separated by tabs.
std::string MixedPaneText(std::size_t size);

// `bytes`, or a small part of it when VELLIPER_BENCH_QUICK is set: the test
// command runs every benchmark so, to see that it still runs.
std::size_t Scaled(std::size_t bytes);

// A path for a benchmark's output file `name` in the temporary folder.
std::string TempPath(const std::string& name);

}  // namespace velliper::bench
