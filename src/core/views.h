#pragma once

#include <array>

namespace velliper {

// The four views of a page, by the index of the tab that shows each; and
// views of --dump alone: the document with its doctype, and its links; and
// what the scripts changed, which the window shows from the pane's menu.
enum TExtractionView {
  evSource = 0,
  evHTML = 1,
  evHTMLNoScripts = 2,
  evText = 3,
  evDocument = 4,
  evLinks = 5,
  evChanges = 6
};

// The default file of a view for Save and Preview, and the filter Save
// selects for it (counted from 1: HTML, text, all files).
struct ViewFile {
  const char* name;
  int filter_index;
};

struct ViewNames {
  const char* caption;  // of its tab
  ViewFile file;
};

inline constexpr std::array<ViewNames, 4> kViews = {{
    {"HTML Source", {"ExtractedSource.html", 1}},
    {"Extracted HTML", {"ExtractedHTML.html", 1}},
    {"Extracted HTML without Scripts", {"ExtractedHTMLNoScripts.html", 1}},
    {"Extracted Text", {"ExtractedText.txt", 2}},
}};

inline constexpr ViewFile kDocumentFile = {"ExtractedDocument.html", 1};
inline constexpr ViewFile kLinksFile = {"ExtractedLinks.json", 3};
inline constexpr ViewFile kChangesFile = {"ExtractedChanges.diff", 2};

constexpr ViewFile ViewFileFor(TExtractionView view) {
  if (view == evDocument) return kDocumentFile;
  if (view == evLinks) return kLinksFile;
  if (view == evChanges) return kChangesFile;
  return kViews[static_cast<std::size_t>(view)].file;
}

// The file in the working folder that the engine saves a page's source to.
inline constexpr const char* kSourceFileName = "VelliperTempFile.htm";

}  // namespace velliper
