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
  // owns it, and an extra one here kept every closed window alive (seen
  // with WebKitGTK 2.50.6).
  return created != nullptr ? GTK_WIDGET(created->view()) : nullptr;
}

gboolean WebBrowser::OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // A page's print() shows the print dialog once for each of the user's
  // actions; more calls are refused quietly, so that a page cannot loop it.
  if (self->page_prints_refused_ || *self->user_actions_ == self->print_action_) return TRUE;
  self->print_action_ = *self->user_actions_;
  return FALSE;
}

gboolean WebBrowser::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (!self->script_dialog_ || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  // Stopped by the user: an alert is not shown, a confirm or prompt is refused.
  if (self->dialogs_blocked_) return TRUE;
  ScriptDialog request;
  request.kind = type == WEBKIT_SCRIPT_DIALOG_ALERT     ? ScriptDialog::Kind::kAlert
                 : type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? ScriptDialog::Kind::kConfirm
                                                        : ScriptDialog::Kind::kPrompt;
  request.message = webkit_script_dialog_get_message(dialog);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    request.default_text = webkit_script_dialog_prompt_get_default_text(dialog);
  }
  // A second dialog within a few seconds of the one before.
  const std::int64_t now = g_get_monotonic_time();
  request.offer_block = self->last_dialog_time_ != 0 &&
                        now - self->last_dialog_time_ < kDialogBurstSeconds * G_USEC_PER_SEC;
  self->last_dialog_time_ = now;
  // The page waits for the answer, which may come after this browser is gone.
  webkit_script_dialog_ref(dialog);
  auto answered = std::make_shared<bool>(false);
  std::weak_ptr<bool> alive = self->alive_;
  self->script_dialog_(request, [self, dialog, type, answered, alive](
                                    bool accepted, const std::string& text, bool block) {
    if (*answered) return;
    *answered = true;
    if (!alive.expired() && block) self->dialogs_blocked_ = true;
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
      webkit_script_dialog_confirm_set_confirmed(dialog, accepted);
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
      webkit_script_dialog_prompt_set_text(dialog, accepted ? text.c_str() : nullptr);
    }
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  });
  return TRUE;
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
