// The windows that pages open, as the engine tells of them, and the user's
// actions that allow a page to open them (page_dialogs.cpp).
#include <webkit/webkit.h>

#include <algorithm>

#include "browser/web_browser.h"

namespace velliper::browser {

// Hands the engine's callbacks on to a WebBrowser, which each of them gets back from its data
// pointer. A button press, key press or touch begin raises the count behind user_actions_, and the
// event goes on to other handlers because the answer is FALSE. The view's callbacks emit a signal
// each, and a new window's view comes from the handler set here.
gboolean WebBrowser::OnUserEvent(GtkEventController*, GdkEvent* event, gpointer data) {
  GdkEventType type = gdk_event_get_event_type(event);
  if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS || type == GDK_TOUCH_BEGIN) {
    ++*static_cast<WebBrowser*>(data)->user_actions_;
  }
  return FALSE;
}

void WebBrowser::SetNewWindowHandler(std::function<WebBrowser*()> handler) {
  dialogs_->SetNewWindowHandler([handler = std::move(handler)]() -> WebKitWebView* {
    // Without a handler, or when it makes no browser, the dialogs get a null view.
    WebBrowser* created = handler ? handler() : nullptr;
    return created != nullptr ? created->view() : nullptr;
  });
}

void WebBrowser::OnReadyToShow(WebKitWebView*, gpointer data) {
  static_cast<WebBrowser*>(data)->ready_to_show_.emit();
}

void WebBrowser::OnClose(WebKitWebView*, gpointer data) {
  static_cast<WebBrowser*>(data)->close_.emit();
}

void WebBrowser::OnTitleNotify(GObject*, GParamSpec*, gpointer data) {
  static_cast<WebBrowser*>(data)->title_changed_.emit();
}

WebBrowser::Size WebBrowser::RequestedSize() const {
  GdkRectangle geometry{0, 0, 0, 0};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_.get()),
                                        &geometry);
  // A negative width or height is raised to 0.
  return {std::max(0, geometry.width), std::max(0, geometry.height)};
}

}  // namespace velliper::browser
