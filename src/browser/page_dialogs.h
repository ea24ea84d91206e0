#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPrintOperation WebKitPrintOperation;
typedef struct _WebKitScriptDialog WebKitScriptDialog;

namespace velliper::browser {

// A page's alert, confirm or prompt, for a dialog of the window's own.
struct ScriptDialog {
  enum class Kind { kAlert, kConfirm, kPrompt };
  Kind kind = Kind::kAlert;
  std::string message;
  std::string default_text;  // of a prompt
  bool offer_block = false;
};
// The answer: whether the user accepted, the text typed into a prompt, and
// whether the page may show no more dialogs until the next load, which the
// dialog offers (`offer_block`) from the page's second dialog in a short
// time; it comes from the main loop, never from inside the handler, which
// the engine does not survive (it crashed so with WebKitGTK 2.50.6).
using ScriptDialogAnswer = std::function<void(bool accepted, const std::string& text, bool block)>;

// What a page's scripts ask the window to open: alerts, confirms and
// prompts, new windows, the print dialog. A window or a print dialog comes
// only in answer to the user, once for each of the user's actions; more are
// refused without a word, as browsers do.
class PageDialogs {
 public:
  // A page's dialog that comes this soon after its last one may be its last.
  static constexpr unsigned int kBurstSeconds = 5;

  // The asks of `view`'s pages, which outlive this; `user_actions` counts
  // the user's presses of keys and buttons.
  PageDialogs(WebKitWebView* view, std::shared_ptr<const std::uint64_t> user_actions);
  ~PageDialogs();
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;

  // The view that shows a new window's page, or nullptr to refuse it.
  void SetNewWindowHandler(std::function<WebKitWebView*()> handler) {
    new_window_ = std::move(handler);
  }
  // Without a handler the engine shows its own dialogs.
  void SetScriptDialogHandler(
      std::function<void(const ScriptDialog&, ScriptDialogAnswer)> handler) {
    script_dialog_ = std::move(handler);
  }
  // Where nobody could answer a print dialog, a page's print() is refused.
  void RefusePrints() { prints_refused_ = true; }
  // A new page: its dialogs are shown again.
  void LoadStarted();

 private:
  static GtkWidget* OnCreate(WebKitWebView* view, gpointer action, gpointer self);
  static gboolean OnPrint(WebKitWebView* view, WebKitPrintOperation* operation, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);

  WebKitWebView* view_;
  std::shared_ptr<const std::uint64_t> user_actions_;
  std::uint64_t window_action_ = 0;  // that opened the last window
  std::uint64_t print_action_ = 0;   // that the last print dialog answered
  bool prints_refused_ = false;
  std::function<WebKitWebView*()> new_window_;
  std::function<void(const ScriptDialog&, ScriptDialogAnswer)> script_dialog_;
  // When the page's last dialog came, and whether the user stopped them
  // until the next load.
  std::int64_t last_dialog_time_ = 0;
  bool blocked_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for answers that come late
};

}  // namespace velliper::browser
