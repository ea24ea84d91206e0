#pragma once

#include <cstddef>
#include <string>

namespace velliper::bench {

// About `size` bytes of pages where most bytes are inside hundreds of
// scripts, the largest some hundred kilobytes, with "<" and ">" in their text.
std::string ScriptHeavyPage(std::size_t size);

// About `size` bytes of ordinary markup, tens of thousands of elements, with
// about 2% of its bytes in scripts.
std::string MarkupPage(std::size_t size);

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
