// Windows that pages open, and the print dialogs they ask for: only in answer
// to the user, one for each of the user's actions.
#include <webkit/webkit.h>

#include <algorithm>

#include "browser/web_browser.h"

namespace velliper::browser {

gboolean WebBrowser::OnUserEvent(GtkEventController*, GdkEvent* event, gpointer data) {
  GdkEventType type = gdk_event_get_event_type(event);
  if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS || type == GDK_TOUCH_BEGIN) {
    ++*static_cast<WebBrowser*>(data)->user_actions_;
  }
  return FALSE;
}

GtkWidget* WebBrowser::OnCreate(WebKitWebView*, gpointer action, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // More are refused without a word, as browsers do.
  if (!webkit_navigation_action_is_user_gesture(static_cast<WebKitNavigationAction*>(action)) ||
      *self->user_actions_ == self->popup_action_) {
    return nullptr;
  }
  self->popup_action_ = *self->user_actions_;
  WebBrowser* created = self->new_window_ ? self->new_window_() : nullptr;
  // The engine keeps no reference to the view it is given: the new browser
  // owns it, and an extra one here kept every closed window alive.
  return created != nullptr ? GTK_WIDGET(created->view()) : nullptr;
}

gboolean WebBrowser::OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // A page's print() shows the print dialog once for each of the user's
  // actions; more calls are refused quietly, so that a page cannot loop it.
  if (*self->user_actions_ == self->print_action_) return TRUE;
  self->print_action_ = *self->user_actions_;
  return FALSE;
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
  return {std::max(0, geometry.width), std::max(0, geometry.height)};
}

}  // namespace velliper::browser
