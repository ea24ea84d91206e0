#pragma once

#include <gtkmm/widget.h>

#include <functional>
#include <string>

namespace velliper::test {

// The accessible name of a control, as assistive technology reads it.
bool HasAccessibleName(Gtk::Widget& widget, const std::string& name);

// The first control below `root` (itself included) with that accessible name.
Gtk::Widget* FindByName(Gtk::Widget& root, const std::string& name);

// The first widget of type T below `root` (itself included) that `match` accepts.
template <typename T>
T* FindWidget(
    Gtk::Widget& root, const std::function<bool(T&)>& match = [](T&) { return true; }) {
  if (auto* widget = dynamic_cast<T*>(&root); widget && match(*widget)) return widget;
  for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
    if (T* found = FindWidget<T>(*child, match)) return found;
  }
  return nullptr;
}

}  // namespace velliper::test
