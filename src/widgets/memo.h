#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/grid.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <pangomm/fontdescription.h>
#include <pangomm/layout.h>
#include <sigc++/signal.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_motion.h"
#include "text/text_rows.h"

namespace velliper {

// The read-only text pane. It keeps its text as rows and lays out only the
// rows it shows, so that a text of many megabytes is shown at once. It offers
// exactly the operations the window needs.
class Memo : public Gtk::Grid {
 public:
  Memo();
  ~Memo() override;

  void Clear();
  // Replaces the whole text; text that is not UTF-8 is made so. The pane
  // keeps the string it is given, so that a large text is not copied.
  void SetText(std::string text);
  // Inserts `text` and one CR LF at the start of the pane.
  void AddLine(std::string text);
  const std::string& Text() const { return rows_.text(); }

  // Caret at the start, nothing selected, scrolled to the top left.
  void ResetCaret();
  // Selection and its length in characters.
  void Select(std::size_t start, std::size_t length);
  std::size_t SelectionLength() const;
  std::string SelectedText() const;
  // Caret and selection in bytes of Text(); the caret is where the selection ends.
  std::size_t CaretOffset() const { return cursor_; }
  TextRange Selection() const { return {std::min(anchor_, cursor_), std::max(anchor_, cursor_)}; }
  void SelectAll();
  // Selects bytes [begin, end) of Text() and brings their end into view.
  void SelectRange(std::size_t begin, std::size_t end);
  void CopyToClipboard();

  // Marks the `length` bytes at each of `starts` (sorted); the one at
  // `current` stands out. An empty list takes the marks away.
  void SetMarks(std::vector<std::size_t> starts, std::size_t length, std::size_t current);

  bool WordWrap() const { return wrap_; }
  // Wrapping shows the vertical scroll bar only; not wrapping shows both.
  void SetWordWrap(bool wrap);
  bool HorizontalScrollBarShown() const { return hbar_.get_visible(); }

  // The rows as shown: display rows when wrapping, the text's lines when not.
  const TextRows& Rows() const { return rows_; }
  // The lines Save, Preview and Print take: the rows as shown, whole, an
  // empty last line not counted.
  std::vector<std::string_view> PaneLines() const;
  // The pane's font, which printing takes too.
  const Pango::FontDescription& Font() const { return font_; }
  // First row shown at the top.
  std::size_t TopRow() const;

  sigc::signal<void()>& signal_changed() { return changed_; }

 protected:
  // Focusing the pane focuses its text.
  bool grab_focus_vfunc() override { return reader_.grab_focus(); }

 private:
  void Replace(std::string text);
  void Relayout();
  void UpdateAdjustments();
  void Draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);
  std::size_t OffsetAt(double x, double y);
  // The part of a row that the pane can show, and the cell it begins at.
  struct Visible {
    TextRows::Row row;
    std::size_t first_cell;
  };
  Visible VisiblePartOf(std::size_t row) const;
  void SetLayoutText(std::string_view text);
  // Lays a visible part of a row out, each character on its cells of the grid.
  void LayOutPart(const Visible& part);
  // Lays out rows for a new width for a few milliseconds; false once they are in use.
  bool RelayoutPiece();
  // Rows laid out anew show the same text at the top of the view.
  void KeepingTheTopRow(const std::function<void()>& relayout);
  // Fills the part [from, to) of the row on screen whose layout is set.
  void FillSpan(const Cairo::RefPtr<Cairo::Context>& cr, TextRows::Row row, double x, double y,
                std::size_t from, std::size_t to, double extra);
  void ScrollRows(double rows);
  bool OnKey(guint key, Gdk::ModifierType state);
  // Puts the caret at `offset`, keeping the anchor when `extend`, and keeps it in view.
  void MoveCaret(std::size_t offset, bool extend);
  void SetSelection(std::size_t anchor, std::size_t cursor);
  void ScrollToCaret();
  // The caret one row up or down (negative: up), at the cell it came from.
  std::size_t OffsetRowsAway(long rows);
  void OnPress(int presses, double x, double y);
  void OnDragTo(double x, double y);
  // The selection becomes the primary selection once the user has made it.
  void SelectionChanged();
  // The rows in view and some around them, with the caret, into the text
  // widget that assistive technology reads.
  void ScheduleReaderSync();
  void SyncReader();
  void UpdatePrimary();

  TextRows rows_;
  std::optional<TextRows::Builder> relayout_;
  std::size_t relayout_columns_ = 0;
  sigc::connection relayout_idle_;
  bool wrap_ = true;
  std::size_t anchor_ = 0;  // selection, in bytes of the text
  std::size_t cursor_ = 0;
  // The cell that up and down keep to, while they are pressed in a row.
  std::optional<std::size_t> goal_cell_;
  // A drag after a double click selects whole words from this one.
  int presses_ = 1;
  TextRange pressed_word_;
  std::vector<sigc::connection> teardown_;
  std::vector<std::size_t> marks_;
  std::size_t mark_length_ = 0;
  std::size_t current_mark_ = static_cast<std::size_t>(-1);
  sigc::connection primary_idle_;
  bool dragging_ = false;

  Pango::FontDescription font_;
  Glib::RefPtr<Pango::Layout> layout_;
  std::string layout_text_;            // of the part laid out
  std::vector<std::size_t> cells_to_;  // its cells up to each byte
  double char_width_ = 8;
  int line_height_ = 16;
  static constexpr int kPadding = 3;

  Gtk::DrawingArea canvas_;
  // Never seen (the canvas draws above it) but focused, and read by screen
  // readers through the toolkit's text interface, which a drawn widget lacks.
  Gtk::ScrolledWindow reader_scroll_;
  Gtk::TextView reader_;
  std::size_t reader_begin_ = 0;  // the bytes of the text it holds
  std::size_t reader_end_ = 0;
  bool reader_stale_ = true;
  sigc::connection reader_idle_;
  Glib::RefPtr<Gtk::Adjustment> vadjustment_;
  Glib::RefPtr<Gtk::Adjustment> hadjustment_;
  Gtk::Scrollbar vbar_;
  Gtk::Scrollbar hbar_;
  Gtk::PopoverMenu menu_;
  sigc::signal<void()> changed_;
};

}  // namespace velliper
