#pragma once

namespace velliper::browser {

// The program's scripts run in a script world of their own, so that a
// page that redefines outerHTML or outerText cannot change what they return.
inline constexpr const char* kScriptWorld = "velliper";

// The scripts, by their file under scripts/. Reads and saves of the document:
// the body of the function that starts a read of the root element, that of
// the one that takes its next piece, the one that lets kept pieces go, and the
// one that reads the document's character set. The focus hand-off: the script
// every page gets, and the ones that place the focus as Tab enters the page.
// The scroll to the end of a page, for content that loads as it is seen.
// The reads of the document as it is built: the page builder, in the page's
// own world, and the frame reader, in ours; each an arrow function of the
// reads' token, in every frame.
enum class PageScript {
  kReadRoot,
  kReadPiece,
  kForgetReads,
  kCharacterSet,
  kFocusHanding,
  kEnterForward,
  kEnterBackward,
  kScrollToEnd,
  kPageBuilder,
  kFrameReader,
};

// The text of a script, read from the program once.
const char* ScriptText(PageScript script);

}  // namespace velliper::browser
