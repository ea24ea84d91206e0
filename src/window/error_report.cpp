/*
 * Turns failures into text and shows them in a modal box without waiting for the answer.
 * ShowErrorReport passes its message through ErrorReportText and leaves the box to ShowErrorBox,
 * while CurrentExceptionMessage supplies such a message from within a catch block.
 */
#include "window/error_report.h"

#include <glibmm/error.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>

#include <exception>

#include "window/error_text.h"

namespace velliper {

void ShowErrorReport(Gtk::Window* parent, const std::string& message) {
  ShowErrorBox(parent, kApplicationTitle, ErrorReportText(message));
}

void ShowErrorBox(Gtk::Window* parent, const std::string& title, const std::string& text) {
  // A managed window is deleted when it is destroyed.
  auto* dialog = Gtk::make_managed<Gtk::MessageDialog>(text, false, Gtk::MessageType::ERROR,
                                                       Gtk::ButtonsType::OK, true);
  dialog->set_title(title);
  // The toolkit's message box has no icon of its own; an error shows one.
  if (auto* area = dynamic_cast<Gtk::Box*>(dialog->get_message_area())) {
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("dialog-error");
    icon->set_icon_size(Gtk::IconSize::LARGE);
    icon->set_margin_bottom(6);
    area->prepend(*icon);
  }
  if (parent != nullptr) dialog->set_transient_for(*parent);
  // Any response ends the dialog, closing it without the button included, so the managed object is
  // freed either way.
  dialog->signal_response().connect([dialog](int) { dialog->destroy(); });
  dialog->present();
}

std::string CurrentExceptionMessage() {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type; with
    // none in progress this ends the program.
    throw;
  } catch (const Glib::Error& error) {
    return error.what();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace velliper
