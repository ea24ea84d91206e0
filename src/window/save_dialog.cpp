#include "window/save_dialog.h"

#include <glibmm/main.h>

#include <utility>

namespace velliper {
namespace {

// The toolkit's own dialog class, not a C++ subclass of it: the toolkit takes
// its parts down by the class's template, which a subclass lacks.
Gtk::FileChooserDialog& NewDialog(Gtk::Window& parent, const char* title) {
  auto* widget = GTK_WIDGET(g_object_new(GTK_TYPE_FILE_CHOOSER_DIALOG, "title", title, "action",
                                         GTK_FILE_CHOOSER_ACTION_SAVE, nullptr));
  auto& dialog = *Glib::wrap(GTK_FILE_CHOOSER_DIALOG(widget));
  dialog.add_button("_Cancel", Gtk::ResponseType::CANCEL);
  dialog.add_button("_Save", Gtk::ResponseType::ACCEPT);
  dialog.set_default_response(Gtk::ResponseType::ACCEPT);
  dialog.set_modal(true);
  dialog.set_transient_for(parent);
  return dialog;
}

std::string ChosenPath(Gtk::FileChooserDialog& dialog, int response) {
  if (response != Gtk::ResponseType::ACCEPT) return {};
  auto file = dialog.get_file();
  return file ? file->get_path() : std::string();
}

}  // namespace

SaveDialog::SaveDialog(Gtk::Window& parent, const char* title) : parent_(parent), title_(title) {}

SaveDialog::~SaveDialog() {
  if (dialog_ != nullptr) gtk_window_destroy(GTK_WINDOW(dialog_->gobj()));
}

Gtk::FileChooserDialog& SaveDialog::dialog() {
  if (dialog_ != nullptr) return *dialog_;
  dialog_ = &NewDialog(parent_, title_);
  // Extensions in any case, and "All Files" every file, with or without a
  // dot, as the filters "*.html", "*.txt" and "*.*" mean where they come from.
  const std::array<std::pair<const char*, const char*>, 3> filters = {
      {{"HTML Files (*.html)", "html"}, {"Text Files (*.txt)", "txt"}, {"All Files", nullptr}}};
  for (std::size_t i = 0; i < filters.size(); ++i) {
    filters_[i] = Gtk::FileFilter::create();
    filters_[i]->set_name(filters[i].first);
    if (filters[i].second != nullptr) {
      filters_[i]->add_suffix(filters[i].second);
    } else {
      filters_[i]->add_pattern("*");
    }
    dialog_->add_filter(filters_[i]);
  }
  dialog_->set_hide_on_close(true);
  dialog_->signal_response().connect([this](int response) {
    dialog_->hide();
    std::string path = ChosenPath(*dialog_, response);
    if (!path.empty()) chosen_.emit(path);
  });
  return *dialog_;
}

void SaveDialog::Propose(const ViewFile& file) {
  Gtk::FileChooserDialog& chooser = dialog();
  chooser.set_current_name(file.name);
  chooser.set_filter(filters_[static_cast<std::size_t>(file.filter_index - 1)]);
  chooser.show();
}

void AskSavePath(Gtk::Window& parent, const char* title, const std::string& name,
                 std::function<void(std::string)> answer) {
  Gtk::FileChooserDialog& dialog = NewDialog(parent, title);
  dialog.set_destroy_with_parent(true);
  dialog.set_current_name(name);
  dialog.signal_response().connect([&dialog, answer = std::move(answer)](int response) {
    answer(ChosenPath(dialog, response));
    dialog.hide();
    // Not from inside its own signal.
    Glib::signal_idle().connect_once([&dialog] { gtk_window_destroy(GTK_WINDOW(dialog.gobj())); });
  });
  dialog.show();
}

}  // namespace velliper
