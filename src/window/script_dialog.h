#pragma once

#include <gtkmm/window.h>

#include "browser/web_browser.h"

namespace velliper {

// A page's alert, confirm or prompt, as a dialog of the window: OK (and
// Cancel), an entry for a prompt, and, where the page shows dialogs in a
// burst, a choice to stop them until the next load.
void ShowScriptDialog(Gtk::Window& parent, const browser::ScriptDialog& dialog,
                      const browser::ScriptDialogAnswer& answer);

// The caption of that choice.
inline constexpr const char* kBlockDialogsCaption = "Stop this page from showing more dialogs";

}  // namespace velliper
