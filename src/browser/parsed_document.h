#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "core/root_read.h"
#include "platform/glib_ptr.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace velliper::browser {

// A page's received bytes parsed again by the engine with its scripts off,
// in a view of its own that is never shown: the document as the parser
// built it, before any script ran. The view and its process live for one
// read; an answer after this object is gone, or after a newer Parse, is
// dropped.
class ParsedDocument {
 public:
  explicit ParsedDocument(WebKitNetworkSession* session);
  ~ParsedDocument();
  ParsedDocument(const ParsedDocument&) = delete;
  ParsedDocument& operator=(const ParsedDocument&) = delete;

  // Parses `bytes`, in `character_set`, as the document at `address` (for
  // its relative addresses), and gives its root element's outerHTML.
  void Parse(const std::string& bytes, const std::string& character_set, const std::string& address,
             std::function<void(RootRead)> done);

 private:
  static void OnLoadChanged(WebKitWebView* view, int event, gpointer self);
  static void OnRead(GObject* view, GAsyncResult* result, gpointer self);
  void Finish(RootRead read);

  platform::GObjectPtr<WebKitNetworkSession> session_;
  platform::GObjectPtr<WebKitWebView> view_;
  platform::GObjectPtr<GCancellable> cancellable_;
  std::function<void(RootRead)> done_;
};

}  // namespace velliper::browser
