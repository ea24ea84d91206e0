#pragma once

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/filefilter.h>
#include <gtkmm/window.h>
#include <sigc++/signal.h>

#include <array>
#include <functional>
#include <string>

#include "core/views.h"

namespace velliper {

// The Save dialog of the views: the filters "HTML Files (*.html)", "Text
// Files (*.txt)" and "All Files", and the file a view proposes. Made at its
// first use, since the toolkit's file chooser takes long to build; hidden,
// not destroyed, between uses.
class SaveDialog {
 public:
  SaveDialog(Gtk::Window& parent, const char* title);
  ~SaveDialog();
  SaveDialog(const SaveDialog&) = delete;
  SaveDialog& operator=(const SaveDialog&) = delete;

  // Shows the dialog with the view's own file name, never the one chosen
  // last, and its filter.
  void Propose(const ViewFile& file);
  // Emitted with the chosen path once the user has accepted.
  sigc::signal<void(std::string)>& signal_chosen() { return chosen_; }

  Gtk::FileChooserDialog& dialog();

 private:
  Gtk::Window& parent_;
  const char* title_;
  Gtk::FileChooserDialog* dialog_ = nullptr;  // the toolkit's; destroyed with this
  std::array<Glib::RefPtr<Gtk::FileFilter>, 3> filters_;
  sigc::signal<void(std::string)> chosen_;
};

// Asks once where a file named `name` goes, in a dialog of its own that goes
// with `parent`; `answer` gets the path, or an empty one when the user
// declined.
void AskSavePath(Gtk::Window& parent, const char* title, const std::string& name,
                 std::function<void(std::string)> answer);

}  // namespace velliper
