/*
 * Shows one script dialog without blocking; the answer follows after the function has returned. A
 * button press and the page's leaving both end in the dialog's response signal. Its one handler
 * reads the widgets, passes the answer on and destroys the dialog.
 */
#include "window/script_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/messagedialog.h>
#include <sigc++/adaptors/track_obj.h>

namespace velliper {

void ShowScriptDialog(Gtk::Window& parent, const browser::ScriptDialog& request,
                      const browser::ScriptDialogAnswer& answer, sigc::signal<void()>& page_left) {
  using Kind = browser::ScriptDialog::Kind;
  const bool asks = request.kind != Kind::kAlert;
  // A managed window is deleted when it is destroyed.
  auto* dialog = Gtk::make_managed<Gtk::MessageDialog>(
      parent, request.message, false, asks ? Gtk::MessageType::QUESTION : Gtk::MessageType::INFO,
      asks ? Gtk::ButtonsType::OK_CANCEL : Gtk::ButtonsType::OK, true);
  dialog->set_title(parent.get_title());
  auto* area = dynamic_cast<Gtk::Box*>(dialog->get_message_area());
  Gtk::Entry* entry = nullptr;
  if (request.kind == Kind::kPrompt && area != nullptr) {
    entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_text(request.default_text);
    // Enter in the entry gives the default response, set to OK below.
    entry->set_activates_default(true);
    area->append(*entry);
  }
  Gtk::CheckButton* block = nullptr;
  if (request.offer_block && area != nullptr) {
    block = Gtk::make_managed<Gtk::CheckButton>(kBlockDialogsCaption);
    area->append(*block);
  }
  dialog->set_default_response(Gtk::ResponseType::OK);
  dialog->signal_response().connect([dialog, entry, block, answer](int response) {
    // Closing the window gives a response other than OK, so it counts as declined; the entry's
    // text is passed even then.
    answer(response == Gtk::ResponseType::OK,
           entry != nullptr ? std::string(entry->get_text()) : "",
           block != nullptr && block->get_active());
    dialog->destroy();
  });
  // Until the dialog is gone, which takes the slots with it; answered from
  // the main loop, not from inside the engine's report.
  page_left.connect(sigc::track_object(
      [dialog] {
        // Tracked here too, since the user may answer before the idle call runs; the call is then
        // dropped with the dialog.
        Glib::signal_idle().connect_once(
            sigc::track_object([dialog] { dialog->response(Gtk::ResponseType::CANCEL); }, *dialog));
      },
      *dialog));
  dialog->present();
}

}  // namespace velliper
