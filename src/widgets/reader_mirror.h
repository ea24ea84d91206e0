#pragma once

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <sigc++/connection.h>

#include <cstddef>
#include <functional>
#include <string>

namespace velliper {

// What assistive technology reads of a pane that is drawn rather than made
// of text widgets: a part of its text, with the caret and the selection, in
// a text widget that is never seen (the pane draws above it) but holds the
// focus, read through the toolkit's text interface, which a drawn widget
// lacks.
class ReaderMirror {
 public:
  ReaderMirror();
  ~ReaderMirror();
  ReaderMirror(const ReaderMirror&) = delete;
  ReaderMirror& operator=(const ReaderMirror&) = delete;

  // The widget to place under the pane, and the text widget in it, which
  // takes the pane's focus, keys and name.
  Gtk::Widget& widget() { return scroll_; }
  Gtk::TextView& view() { return view_; }

  // The pane's text is new: the next Mirror gives a new buffer.
  void TextChanged() { stale_ = true; }
  // Runs `sync` on the next idle turn, once for many asks.
  void Schedule(const std::function<void()>& sync);
  // Holds the bytes [begin, end) of `text`, which the pane shows or is
  // about to, and as much of the selection `anchor`..`cursor` as lies there,
  // the caret at its `cursor` end.
  void Mirror(const std::string& text, std::size_t begin, std::size_t end, std::size_t anchor,
              std::size_t cursor);

 private:
  // The primary selection is the pane's, whole: the mirror's buffer holds
  // only a part of the text, which its view would put there for the
  // selection. The view puts its buffer on the primary selection when it is
  // realized or given a new buffer, and takes it off when it is unrealized
  // or the buffer goes; this takes it off, and puts it back for the view.
  void SetOnPrimary(bool on);

  Gtk::ScrolledWindow scroll_;
  Gtk::TextView view_;
  std::size_t begin_ = 0;  // the bytes of the text it holds
  std::size_t end_ = 0;
  bool stale_ = true;
  sigc::connection idle_;
};

}  // namespace velliper
