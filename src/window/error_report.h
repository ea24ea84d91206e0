#pragma once

#include <gtkmm/window.h>

#include <string>

#include "core/identity.h"

namespace velliper {

// The application's default error report: a modal message box titled with
// the application title, an error icon and one OK button. It returns at once;
// the box closes itself when answered.
void ShowErrorReport(Gtk::Window* parent, const std::string& message);

// A modal message box with an error icon and one OK button.
void ShowErrorBox(Gtk::Window* parent, const std::string& title, const std::string& text);

// The message of the exception being handled; call only inside a catch block.
std::string CurrentExceptionMessage();

}  // namespace velliper
