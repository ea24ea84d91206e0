#pragma once

#include <gtkmm/window.h>

#include "browser/web_browser.h"

namespace velliper {

// A page's alert, confirm or prompt, as a dialog of the window: OK (and
// Cancel), an entry for a prompt, and, where the page shows dialogs in a
// burst, a choice to stop them until the next load. It goes, as cancelled,
// when `page_left` is emitted: with the page that asked.
void ShowScriptDialog(Gtk::Window& parent, const browser::ScriptDialog& dialog,
                      const browser::ScriptDialogAnswer& answer, sigc::signal<void()>& page_left);

// The caption of that choice.
inline constexpr const char* kBlockDialogsCaption = "Stop this page from showing more dialogs";

}  // namespace velliper
