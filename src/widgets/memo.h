#pragma once

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <string>

namespace velliper {

// The read-only text pane. It offers exactly the operations the window needs,
// so that the widget inside can change without touching its users.
class Memo : public Gtk::ScrolledWindow {
 public:
  Memo();

  void Clear();
  // Replaces the whole text; `text` is UTF-8.
  void SetText(const std::string& text);
  // Inserts `text` and one CR LF at the start of the pane.
  void AddLine(const std::string& text);
  std::string Text() const;

  // Caret at the start, nothing selected, scrolled to the top left.
  void ResetCaret();
  void Select(int start, int length);
  int SelectionLength() const;
  std::string SelectedText() const;
  void SelectAll();
  void CopyToClipboard();

  bool WordWrap() const;
  // Wrapping shows the vertical scroll bar only; not wrapping shows both.
  void SetWordWrap(bool wrap);

  Gtk::TextView& text_view() { return view_; }

 private:
  Gtk::TextView view_;
};

}  // namespace velliper
