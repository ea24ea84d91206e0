#include "browser/page_dialogs.h"

#include <webkit/webkit.h>

namespace velliper::browser {

PageDialogs::PageDialogs(WebKitWebView* view, std::shared_ptr<const std::uint64_t> user_actions)
    : view_(view), user_actions_(std::move(user_actions)) {
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "print", G_CALLBACK(OnPrint), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
}

PageDialogs::~PageDialogs() {
  g_signal_handlers_disconnect_by_data(view_, this);
}

void PageDialogs::LoadStarted() {
  blocked_ = false;
  last_dialog_time_ = 0;
}

GtkWidget* PageDialogs::OnCreate(WebKitWebView*, gpointer action, gpointer data) {
  auto* self = static_cast<PageDialogs*>(data);
  // More are refused without a word, as browsers do.
  if (!webkit_navigation_action_is_user_gesture(static_cast<WebKitNavigationAction*>(action)) ||
      *self->user_actions_ == self->window_action_) {
    return nullptr;
  }
  self->window_action_ = *self->user_actions_;
  WebKitWebView* created = self->new_window_ ? self->new_window_() : nullptr;
  // The engine keeps no reference to the view it is given: the new browser
  // owns it, and an extra one here kept every closed window alive (seen
  // with WebKitGTK 2.50.6).
  return created != nullptr ? GTK_WIDGET(created) : nullptr;
}

gboolean PageDialogs::OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
  auto* self = static_cast<PageDialogs*>(data);
  // A page's print() shows the print dialog once for each of the user's
  // actions; more calls are refused quietly, so that a page cannot loop it.
  if (self->prints_refused_ || *self->user_actions_ == self->print_action_) return TRUE;
  self->print_action_ = *self->user_actions_;
  return FALSE;
}

gboolean PageDialogs::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<PageDialogs*>(data);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (!self->script_dialog_ || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  // Stopped by the user: an alert is not shown, a confirm or prompt is refused.
  if (self->blocked_) return TRUE;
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
                        now - self->last_dialog_time_ < kBurstSeconds * G_USEC_PER_SEC;
  self->last_dialog_time_ = now;
  // The page waits for the answer, which may come after this object is gone.
  webkit_script_dialog_ref(dialog);
  auto answered = std::make_shared<bool>(false);
  std::weak_ptr<bool> alive = self->alive_;
  self->script_dialog_(request, [self, dialog, type, answered, alive](
                                    bool accepted, const std::string& text, bool block) {
    if (*answered) return;
    *answered = true;
    if (!alive.expired() && block) self->blocked_ = true;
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

}  // namespace velliper::browser
