#pragma once

#include <string>

namespace velliper {

// The property of the document's root element a read asks for; or the
// document, its doctype as XMLSerializer writes it and a line break before
// its root element's outerHTML, as browsers' --dump-dom gives it.
// Or the document's links, as a JSON array (read_root.js says of what).
enum class RootProperty { kOuterHtml, kOuterText, kDocument, kLinks };

// The engine's answer to a read of the root element.
struct RootRead {
  enum class Status {
    kOk,
    kNoDocument,  // no page has been committed yet
    kNotHtml,     // the document is not an HTML document
    kNullRoot,    // the document has no root element
    kFailed,      // the engine reported an error; see `error`
  };
  Status status = Status::kOk;
  std::string text;  // UTF-8
  std::string error;
};

}  // namespace velliper
