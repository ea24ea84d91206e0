#pragma once

#include <optional>
#include <string>

#include "core/views.h"
#include "extract/view_text.h"

namespace velliper {

// A view of a page as --dump writes it, made by the steps that fill the
// window's pane, with word wrap off: its text lines, each with LF, or with
// CR LF as Save writes them.
struct ViewOutput {
  TExtractionView view = evSource;
  std::string text;                 // UTF-8: for a record
  std::optional<std::string> file;  // the bytes of its file, where they are not `text`
  const std::string& FileBytes() const { return file ? *file : text; }
};

// The source view of the page's bytes in `character_set`: without `crlf`
// its text exactly, in UTF-8, with its own line ends.
// Laid out for reading where `formatted`.
ViewOutput SourceOutput(std::string bytes, const std::string& character_set, bool crlf,
                        bool formatted);
// A view of the root element (`evHTML`, `evHTMLNoScripts`, `evText`) as the
// pane shows it: its line, or no line at all.
ViewOutput ElementOutput(TExtractionView view, ElementView shown, bool crlf);

}  // namespace velliper
