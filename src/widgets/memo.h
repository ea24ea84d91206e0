#pragma once

#include <giomm/menu.h>
#include <giomm/simpleaction.h>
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

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/html_lexer.h"
#include "text/line_index.h"
#include "text/link_at.h"
#include "text/text_direction.h"
#include "text/text_finder.h"
#include "text/text_motion.h"
#include "text/text_rows.h"
#include "widgets/key_commands.h"
#include "widgets/line_number_gutter.h"
#include "widgets/pane_colours.h"
#include "widgets/reader_mirror.h"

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
  std::size_t CaretOffset() const { return caret_.cursor; }
  TextRange Selection() const {
    return {std::min(caret_.anchor, caret_.cursor), std::max(caret_.anchor, caret_.cursor)};
  }
  void SelectAll();
  // Selects bytes [begin, end) of Text() and brings their end into view.
  void SelectRange(std::size_t begin, std::size_t end);
  void CopyToClipboard();

  // Marks the find bar's matches; the one at index `current` stands out.
  // No list takes the marks away.
  void SetMarks(std::shared_ptr<const MatchList> matches, std::size_t current);

  // A gutter with the number of each line, on its first row; shown or
  // hidden from the pane's menu too.
  void SetLineNumbers(bool shown);
  bool LineNumbersShown() const { return gutter_.Shown(); }

  // Colours the text as HTML: its tags, attributes, comments and the
  // strings of its scripts, in the colours of the theme's palette.
  void SetColouring(bool on);
  bool Colouring() const { return colours_.On(); }
  // Colours the text as a unified diff, its added and removed lines apart.
  void SetDiffColouring();
  // Whether the lexer's state has been found as far as byte `offset`.
  bool ColouredTo(std::size_t offset) const;
  // The colour of each kind of markup, from the palette of the theme in use:
  // one for light themes, one for dark and high-contrast dark ones.
  std::array<Gdk::RGBA, kHtmlTokens> Palette() const;

  bool WordWrap() const { return wrap_; }
  // Wrapping shows the vertical scroll bar only; not wrapping shows both.
  void SetWordWrap(bool wrap);
  // The name a screen reader announces the pane by.
  void SetName(const std::string& name);
  bool HorizontalScrollBarShown() const { return hbar_.get_visible(); }

  // The rows as shown: display rows when wrapping, the text's lines when not.
  const TextRows& Rows() const { return rows_; }
  // The lines Save, Preview and Print take: the rows as shown, whole, an
  // empty last line not counted.
  std::vector<std::string_view> PaneLines() const;
  // The font the pane shows, and the same at its normal size, which printing
  // takes.
  const Pango::FontDescription& Font() const { return shaping_.font; }
  Pango::FontDescription NormalFont() const;
  // Larger (+1), smaller (-1) or back to normal (0), within bounds; the
  // caret's row stays where it is in view.
  void Zoom(int step);
  // First row shown at the top, and how many rows the pane shows whole.
  std::size_t TopRow() const;
  std::size_t RowsInView() const;

  sigc::signal<void()>& signal_changed() { return changed_; }

  // Links of the HTML views: the value of an href or src that byte `offset`
  // is in (link_at.h), while the text is coloured. A Ctrl+click on one, or
  // Enter with the caret in it, hands its address on; the pointer shows a
  // link over one with Ctrl held.
  std::optional<LinkValue> LinkAt(std::size_t offset) const;
  sigc::signal<void(std::string)>& signal_link_activated() { return link_activated_; }

  // A section of commands of the pane's owner at the end of its menu.
  void AppendMenuSection(const Glib::RefPtr<Gio::MenuModel>& section) {
    menu_model_->append_section(section);
  }

  // The pane's commands on the keyboard, each an action of its "memo" group.
  static const KeyCommandGroup& Commands();

 protected:
  // Focusing the pane focuses its text.
  bool grab_focus_vfunc() override { return reader_.view().grab_focus(); }

 private:
  // The text and its rows (memo.cpp), laid out anew for a new width, a piece
  // at a time for a large text (memo_rows.cpp).
  void Replace(std::string text);
  void Relayout();
  // Lays out rows for a new width for a few milliseconds; false once they are in use.
  bool RelayoutPiece();
  // Rows laid out anew show the same text at the top of the view.
  void KeepingTheTopRow(const std::function<void()>& relayout);
  void UpdateAdjustments();

  TextRows rows_;
  bool wrap_ = true;
  struct RelayoutState {
    std::optional<TextRows::Builder> builder;
    std::size_t columns = 0;
    sigc::connection idle;
    // Where in view the caret's row is put once the rows are laid out anew.
    std::optional<double> caret_y;
  } relayout_;
  void PlaceCaretRow();

  // Drawing: the rows in view, each character on its cells of the grid
  // (memo_draw.cpp). A row of a right-to-left paragraph is laid out right to
  // left and ends at the right edge; a word of a script whose letters join
  // keeps them joined, the word as a whole on its cells.
  void Draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);
  // The part of a row that the pane can show, the cell it begins at, and its
  // paragraph's direction.
  struct Visible {
    TextRows::Row row;
    std::size_t first_cell;
    bool right_to_left;
  };
  Visible VisiblePartOf(std::size_t row);
  // Where rows of right-to-left paragraphs end, from the text's left edge.
  double RightEdge() const;
  // The caret's place from the text's left edge, unscrolled.
  double CaretX();
  // Where the caret at byte `index` of the part laid out last is, from its left.
  double IndexX(std::size_t index) const;
  void SetLayoutText(std::string_view text);
  // Lays a visible part of a row out, each character on its cells of the
  // grid; gives where its left edge is drawn on the canvas, as scrolled.
  double LayOutPart(const Visible& part);
  // Fills the part [from, to) of the part laid out last, drawn at (x, y),
  // and `extra` more past its end.
  void FillSpan(const Cairo::RefPtr<Cairo::Context>& cr, const Visible& part, double x, double y,
                std::size_t from, std::size_t to, double extra);

  // Measures the grid of the font in use.
  void MeasureFont();
  // The layouts of both directions, for the canvas's context as it is now,
  // and the font and tab stops in use on them.
  void MakeLayouts();
  void SetLayoutFont();
  ParagraphDirections directions_;

  struct Shaping {
    Pango::FontDescription font;
    std::size_t size_index;  // in kFontPoints
    // One of each base direction, on contexts of their own made anew when
    // the canvas's changes (its font options, its resolution).
    std::array<Glib::RefPtr<Pango::Layout>, 2> layouts;  // left to right, right to left
    guint context_serial = 0;
    Glib::RefPtr<Pango::Layout> layout;  // the one laid out last
    std::string text;                    // of the part laid out
    std::vector<std::size_t> cells_to;   // its cells up to each byte
  } shaping_;
  LineNumberGutter gutter_;  // left of the text
  // Where the text's first cell is drawn, scrolled to the left edge.
  double TextLeft() const { return kPadding + gutter_.Width(); }

  // The colours of the text (pane_colours.h), in the theme's (memo_colours.cpp).
  PaneColours colours_{{[this]() -> const std::string& { return rows_.text(); },
                        [this] { return EndInView(); }, [this] { canvas_.queue_draw(); }}};
  // The end of the last row in view.
  std::size_t EndInView() const;

  // The grid: one cell's width, one row's height.
  double char_width_ = 8;
  int line_height_ = 16;
  static constexpr int kPadding = 3;
  // The find bar's matches.
  struct Marks {
    std::shared_ptr<const MatchList> matches;
    std::size_t current = static_cast<std::size_t>(-1);
  } marks_;

  // Keys and the pointer: hit testing, caret keys, clicks and drags, the
  // wheel (memo_input.cpp).
  void ConnectInput();
  std::size_t OffsetAt(double x, double y);
  void ScrollRows(double rows);
  bool OnKey(guint key, Gdk::ModifierType state);
  void OnPress(int presses, double x, double y);
  void OnDragTo(double x, double y);
  // The caret one row up or down (negative: up), at the cell it came from.
  std::size_t OffsetRowsAway(long rows);
  // The caret one place to the left or right on screen.
  std::size_t OffsetBeside(bool left);
  // The offset `characters` on from byte `index` of the row, within it.
  std::size_t AfterCharacters(TextRows::Row row, int index, int characters) const;

  struct PointerState {
    // A drag after a double click selects whole words from this one.
    int presses = 1;
    TextRange pressed_word;
    bool dragging = false;
  } pointer_;

  // The caret and the selection, and the primary selection that follows
  // it (memo_caret.cpp).
  // Puts the caret at `offset`, keeping the anchor when `extend`, and keeps it in view.
  void MoveCaret(std::size_t offset, bool extend);
  void SetSelection(std::size_t anchor, std::size_t cursor);
  void ScrollToCaret();
  // The selection becomes the primary selection once the user has made it.
  void SelectionChanged();
  void UpdatePrimary();
  // Characters in `text`, up to a NUL.
  static std::size_t CharactersIn(std::string_view text);

  struct CaretState {
    std::size_t anchor = 0;  // selection, in bytes of the text
    std::size_t cursor = 0;
    // The cell that up and down keep to, while they are pressed in a row.
    std::optional<std::size_t> goal_cell;
    sigc::connection primary_idle;
  } caret_;

  // What assistive technology reads: the rows in view and some around them,
  // with the caret and the selection (memo_reader.cpp).
  void ScheduleReaderSync();
  void SyncReader();
  ReaderMirror reader_;

  // The widgets.
  Gtk::DrawingArea canvas_;
  Glib::RefPtr<Gtk::Adjustment> vadjustment_;
  Glib::RefPtr<Gtk::Adjustment> hadjustment_;
  Gtk::Scrollbar vbar_;
  Gtk::Scrollbar hbar_;
  Gtk::PopoverMenu menu_;  // Copy and Select All
  Glib::RefPtr<Gio::Menu> menu_model_;
  void PopUpMenuAtCaret();
  std::vector<sigc::connection> teardown_;
  sigc::signal<void()> changed_;
  sigc::signal<void(std::string)> link_activated_;
};

}  // namespace velliper
