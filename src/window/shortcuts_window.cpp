// The shortcuts window is built from an interface description: the toolkit
// version we build on takes its sections from nowhere else.
#include "window/shortcuts_window.h"

#include <glibmm/markup.h>
#include <gtkmm/builder.h>

#include <string>

namespace velliper {
namespace {

std::string Property(const char* name, const std::string& value) {
  return std::string("<property name=\"") + name + "\">" + Glib::Markup::escape_text(value) +
         "</property>";
}

std::string Description(const std::vector<KeyCommandGroup>& groups) {
  std::string xml =
      "<interface><object class=\"GtkShortcutsWindow\" id=\"shortcuts\">"
      "<property name=\"modal\">true</property>"
      "<child><object class=\"GtkShortcutsSection\">" +
      Property("section-name", "shortcuts") + Property("max-height", "12");
  for (const KeyCommandGroup& group : groups) {
    xml += "<child><object class=\"GtkShortcutsGroup\">" + Property("title", group.title);
    for (const KeyCommand& command : group.commands) {
      std::string keys;
      for (const std::string& key : command.keys) keys += (keys.empty() ? "" : " ") + key;
      xml += "<child><object class=\"GtkShortcutsShortcut\">" + Property("title", command.title) +
             Property("accelerator", keys) + "</object></child>";
    }
    xml += "</object></child>";
  }
  return xml + "</object></child></object></interface>";
}

}  // namespace

std::unique_ptr<Gtk::Window> MakeShortcutsWindow(Gtk::Window& parent,
                                                 const std::vector<KeyCommandGroup>& groups) {
  auto builder = Gtk::Builder::create_from_string(Description(groups));
  // A top-level window of a builder is its caller's to delete.
  std::unique_ptr<Gtk::Window> window(builder->get_widget<Gtk::Window>("shortcuts"));
  window->set_transient_for(parent);
  window->set_hide_on_close(true);
  return window;
}

}  // namespace velliper
