#include "output/view_file.h"

namespace velliper {

ViewFile ViewFileFor(int view) {
  switch (view) {
    case 0:
      return {"ExtractedSource.html", 1};
    case 1:
      return {"ExtractedHTML.html", 1};
    case 2:
      return {"ExtractedHTMLNoScripts.html", 1};
    case 3:
      return {"ExtractedText.txt", 2};
  }
  // No tab selected: the pane is empty, and the first view's name serves.
  return {"ExtractedSource.html", 1};
}

}  // namespace velliper
