// What the pane shows of texts in every script, in the real window with the
// fonts the setup installs: rows inside the pane, characters shown as text,
// rows for a new width of a large text.
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/settings.h>
#include <gtkmm/widgetpaintable.h>
#include <pango/pango.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/find.h"
#include "support/loopback_server.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/main_private.h"

namespace velliper {
namespace {

using test::WaitUntil;

// The widget as drawn, one 32-bit pixel per point.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Empty until the widget has been drawn once.
Picture Draw(Gtk::Widget& widget) {
  Picture picture{widget.get_width(), widget.get_height(), {}};
  auto paintable = Gtk::WidgetPaintable::create(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(GDK_PAINTABLE(paintable->gobj()), GDK_SNAPSHOT(snapshot), picture.width,
                         picture.height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (node == nullptr || picture.width <= 0 || picture.height <= 0) return {};
  GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget.gobj()));
  GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
  picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
  gdk_texture_download(texture, reinterpret_cast<guchar*>(picture.pixels.data()),
                       static_cast<gsize>(picture.width) * 4);
  g_object_unref(texture);
  gsk_render_node_unref(node);
  return picture;
}

// Drawn once the frames after a change have passed.
Picture DrawAfterAWhile(Gtk::Widget& widget) {
  test::RunFor(std::chrono::milliseconds(200));
  Picture picture;
  EXPECT_TRUE(WaitUntil([&] {
    picture = Draw(widget);
    return !picture.pixels.empty();
  }));
  return picture;
}

class PaneTest : public testing::Test {
 protected:
  PaneTest() {
    window_ = test::OpenOnHangingPage(server_);  // at its default size
  }

  // Width of a cell of the pane's font, as the pane measures it.
  double CellWidth(Gtk::Widget& canvas) {
    auto layout = canvas.create_pango_layout("MMMMMMMMMM");
    layout->set_font_description(window_->ForTests().memSource.Font());
    Pango::Rectangle ink, logical;
    layout->get_extents(ink, logical);
    return static_cast<double>(logical.get_width()) / PANGO_SCALE / 10.0;
  }

  test::LoopbackServer server_;
  std::unique_ptr<TVelliperMain> window_;
};

const std::string kHan = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97";  // three ideographs
const std::string kKana = "\xE3\x81\x8B\xE3\x81\xAA";             // two kana
const std::string kHangul = "\xED\x95\x9C\xEA\xB8\x80";           // two syllables
const std::string kEmoji = "\xF0\x9F\x98\x80\xF0\x9F\x8E\x89";    // two faces

TEST_F(PaneTest, TheFontsShowEveryScriptAsText) {
  auto layout = window_->ForTests().memSource.create_pango_layout(kHan + kKana + kHangul + kEmoji +
                                                                  "a\xC3\xA9");
  layout->set_font_description(window_->ForTests().memSource.Font());
  int unknown = 0, glyphs = 0;
  for (GSList* l = pango_layout_get_line_readonly(layout->gobj(), 0)->runs; l; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
      ++glyphs;
      if (run->glyphs->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG) ++unknown;
    }
  }
  EXPECT_EQ(glyphs, 3 + 2 + 2 + 2 + 2);
  EXPECT_EQ(unknown, 0) << "characters drawn as boxes: a font is missing";
}

// Wide characters and emoji take two cells, so rows of them end within the
// pane, at the default size and wider, with text right up to the edge.
TEST_F(PaneTest, RowsOfWideCharactersStayInsideThePane) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += kHan + kEmoji + "a" + kKana + kHangul + "\xCC\x81";
  text += "\r\n";
  for (int i = 0; i < 40; ++i) text += kHan + " ";
  window_->ForTests().memSource.SetText(text);
  window_->ForTests().memSource.SetLineNumbers(false);  // the rows from the pane's left edge
  Gtk::DrawingArea* canvas = test::FindWidget<Gtk::DrawingArea>(window_->ForTests().memSource);
  ASSERT_NE(canvas, nullptr);

  for (int width : {559, 800}) {
    window_->set_default_size(width, 520);
    ASSERT_TRUE(WaitUntil([&] { return window_->get_width() == width; }));
    test::DrainEvents();
    const std::size_t columns = window_->ForTests().memSource.Rows().columns();
    ASSERT_GT(columns, 20u);
    ASSERT_GT(window_->ForTests().memSource.Rows().RowCount(), 4u);
    // A frame at the new width first.
    test::RunFor(std::chrono::milliseconds(200));
    Picture picture;
    ASSERT_TRUE(WaitUntil([&] {
      picture = Draw(*canvas);
      return !picture.pixels.empty();
    }));
    ASSERT_EQ(picture.width, canvas->get_width());

    // The background is what the top right corner shows; ink is anything else.
    const std::uint32_t background = picture.at(picture.width - 1, 0);
    const double edge = 3 + static_cast<double>(columns) * CellWidth(*canvas);
    int ink_past_edge = 0, ink_near_edge = 0;
    const int rows_drawn = static_cast<int>(window_->ForTests().memSource.Rows().RowCount()) * 17;
    for (int y = 0; y < std::min(picture.height, rows_drawn); ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.at(x, y) == background) continue;
        if (x >= static_cast<int>(std::ceil(edge)) + 1) ++ink_past_edge;
        if (x >= static_cast<int>(edge) - 2 * CellWidth(*canvas) && x < edge) ++ink_near_edge;
      }
    }
    EXPECT_EQ(ink_past_edge, 0) << width << " pixels wide, " << columns << " columns";
    EXPECT_GT(ink_near_edge, 0) << "rows fill the pane";
  }
}

// The mean colour of a part of a picture, as red, green and blue from 0 to 255.
std::array<double, 3> MeanColour(const Picture& picture, const graphene_rect_t& part) {
  std::array<double, 3> sum{0, 0, 0};
  int count = 0;
  for (int y = static_cast<int>(part.origin.y); y < part.origin.y + part.size.height; ++y) {
    for (int x = static_cast<int>(part.origin.x); x < part.origin.x + part.size.width; ++x) {
      if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
      const std::uint32_t pixel = picture.at(x, y);  // premultiplied ARGB
      sum[0] += (pixel >> 16) & 0xFF;
      sum[1] += (pixel >> 8) & 0xFF;
      sum[2] += pixel & 0xFF;
      ++count;
    }
  }
  for (double& channel : sum) channel /= std::max(1, count);
  return sum;
}

// In the light, the dark and the high-contrast theme, the selected view tab
// stands out from the others.
TEST_F(PaneTest, TheSelectedTabStandsOutInEveryTheme) {
  auto settings = Gtk::Settings::get_default();
  struct Theme {
    const char* name;
    bool dark;
  } themes[] = {{"Adwaita", false}, {"Adwaita", true}, {"HighContrast", false}};
  for (const Theme& theme : themes) {
    settings->property_gtk_theme_name() = theme.name;
    settings->property_gtk_application_prefer_dark_theme() = theme.dark;
    // The same tab drawn selected and not.
    auto tab_colour = [&](int selected_view) {
      window_->ForTests().Tab(static_cast<std::size_t>(selected_view)).set_active(true);
      test::RunFor(std::chrono::milliseconds(200));
      Picture picture;
      EXPECT_TRUE(WaitUntil([&] {
        picture = Draw(window_->ForTests().TabControl1);
        return !picture.pixels.empty();
      }));
      graphene_rect_t bounds;
      EXPECT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(window_->ForTests().Tab(evHTML).gobj()),
                                            GTK_WIDGET(window_->ForTests().TabControl1.gobj()),
                                            &bounds));
      return MeanColour(picture, bounds);
    };
    const std::array<double, 3> a = tab_colour(evHTML), b = tab_colour(evText);
    const double difference = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    // The toolkit's own flat buttons differ by about 110 in the dark theme.
    EXPECT_GT(difference, 180) << theme.name << (theme.dark ? " dark" : "");
  }
  settings->property_gtk_theme_name() = "Adwaita";
  settings->property_gtk_application_prefer_dark_theme() = false;
}

// A width change on a text of many megabytes keeps the rows shown until the
// new ones are ready, and then shows the new ones.
TEST_F(PaneTest, ZoomChangesTheFontSizeAndKeepsTheCaretsRowInView) {
  using namespace std::chrono_literals;
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "line " + std::to_string(i) + " of a pane that wraps its rows at its edge\r\n";
  Memo& memo = window_->ForTests().memSource;
  memo.SetText(text);
  memo.grab_focus();
  test::DrainEvents();
  const std::size_t caret = text.find("line 1500 ");
  memo.SelectRange(caret, caret);
  test::UserInput input(*window_);
  auto points = [&] { return memo.Font().get_size() / PANGO_SCALE; };
  auto caret_row_shown = [&] {
    const std::size_t row = memo.Rows().RowOf(memo.CaretOffset());
    return memo.TopRow() <= row && row <= memo.TopRow() + memo.RowsInView();
  };
  struct Step {
    unsigned int key;
    std::initializer_list<unsigned int> held;
    int times;
    int points;
  } steps[] = {
      {XK_plus, {XK_Control_L, XK_Shift_L}, 1, 11},
      {XK_equal, {XK_Control_L}, 1, 12},
      {XK_KP_Add, {XK_Control_L}, 1, 14},
      {XK_minus, {XK_Control_L}, 1, 12},
      {XK_0, {XK_Control_L}, 1, 10},
      {XK_minus, {XK_Control_L}, 20, 6},   // no smaller than this
      {XK_equal, {XK_Control_L}, 30, 48},  // nor larger than this
      {XK_0, {XK_Control_L}, 1, 10},
  };
  std::size_t columns_before = memo.Rows().columns();
  for (const Step& step : steps) {
    for (int i = 0; i < step.times; ++i) input.Tap(step.key, step.held);
    EXPECT_TRUE(WaitUntil([&] { return points() == step.points && caret_row_shown(); }, 5s))
        << step.points << ": " << points();
    test::DrainEvents();
    if (step.points > 10) {
      EXPECT_LT(memo.Rows().columns(), columns_before) << step.points;
    }
  }
  EXPECT_EQ(memo.Rows().columns(), columns_before);
  EXPECT_EQ(memo.CaretOffset(), caret);
  // The wheel with Ctrl held; printing keeps the normal size.
  input.Press(XK_Control_L);
  input.Wheel(memo, -1);
  input.Release(XK_Control_L);
  EXPECT_TRUE(WaitUntil([&] { return points() == 11; }, 5s)) << points();
  EXPECT_EQ(memo.NormalFont().get_size() / PANGO_SCALE, 10);
}

// WCAG's contrast of two colours, from 1 to 21.
double Contrast(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  auto luminance = [](const std::array<double, 3>& c) {
    double l[3];
    for (int i = 0; i < 3; ++i) {
      const double v = c[static_cast<std::size_t>(i)] / 255.0;
      l[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
  };
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

std::array<double, 3> Rgb(std::uint32_t pixel) {
  return {static_cast<double>((pixel >> 16) & 0xFF), static_cast<double>((pixel >> 8) & 0xFF),
          static_cast<double>(pixel & 0xFF)};
}

// The HTML views colour their markup, each colour at 4.5:1 or more against
// the pane's background, in the light, the dark and both high-contrast
// themes, script keywords and style sheets among them; the text view stays
// plain.
TEST_F(PaneTest, TheHtmlViewsAreColouredInEveryTheme) {
  using namespace std::chrono_literals;
  Memo& memo = window_->ForTests().memSource;
  const std::string text =
      "<!DOCTYPE html>\r\n<a href=\"link-HTML\">text</a> <!-- a note -->\r\n"
      "<script>var s = 'string'; // comment\r\n</script>\r\n"
      "<style>@media print { p { color: red } }</style><p style=\"margin: 0\">p</p>";
  Gtk::DrawingArea* canvas = test::FindWidget<Gtk::DrawingArea>(memo);
  ASSERT_NE(canvas, nullptr);
  auto settings = Gtk::Settings::get_default();
  struct Theme {
    const char* name;
    bool dark;
  } themes[] = {{"Adwaita", false},
                {"Adwaita", true},
                {"HighContrast", false},
                {"HighContrastInverse", false}};
  const HtmlToken shown[] = {
      HtmlToken::kTag,         HtmlToken::kAttributeName, HtmlToken::kAttributeValue,
      HtmlToken::kComment,     HtmlToken::kDoctype,       HtmlToken::kCodeString,
      HtmlToken::kCodeComment, HtmlToken::kCodeKeyword,   HtmlToken::kCodeProperty};
  auto draw = [&] { return DrawAfterAWhile(*canvas); };
  // Pixels within a little of a colour: the cores of glyphs drawn in it.
  auto pixels_in = [](const Picture& picture, const std::array<double, 3>& colour) {
    int near = 0;
    for (std::uint32_t pixel : picture.pixels) {
      const auto p = Rgb(pixel);
      near +=
          std::abs(p[0] - colour[0]) + std::abs(p[1] - colour[1]) + std::abs(p[2] - colour[2]) < 24;
    }
    return near;
  };
  auto colour_of = [&](HtmlToken token) {
    const Gdk::RGBA c = memo.Palette()[static_cast<std::size_t>(token)];
    return std::array<double, 3>{c.get_red() * 255, c.get_green() * 255, c.get_blue() * 255};
  };
  for (const Theme& theme : themes) {
    settings->property_gtk_theme_name() = theme.name;
    settings->property_gtk_application_prefer_dark_theme() = theme.dark;
    memo.SetText(text);
    ASSERT_TRUE(memo.Colouring());
    ASSERT_TRUE(WaitUntil([&] { return memo.ColouredTo(text.size()); }, 5s));
    const Picture picture = draw();
    const auto background = Rgb(picture.at(picture.width - 1, 0));
    const std::string label = std::string(theme.name) + (theme.dark ? " dark" : "");
    for (HtmlToken token : shown) {
      EXPECT_GE(Contrast(colour_of(token), background), 4.5) << label << ", token " << int(token);
      EXPECT_GT(pixels_in(picture, colour_of(token)), 0) << label << ", token " << int(token);
    }
  }
  settings->property_gtk_theme_name() = "Adwaita";
  settings->property_gtk_application_prefer_dark_theme() = false;
  for (TExtractionView view : {evHTML, evHTMLNoScripts, evText, evSource}) {
    window_->ForTests().Tab(view).set_active(true);
    EXPECT_EQ(memo.Colouring(), view != evText) << view;
  }
  // The same text in the text view has none of the colours (but the greys,
  // which the edges of its plain glyphs have too).
  window_->ForTests().Tab(evText).set_active(true);
  test::RunFor(200ms);
  memo.SetText(text);
  const Picture plain = draw();
  ASSERT_EQ(memo.Text(), text);
  for (HtmlToken token : shown) {
    const auto colour = colour_of(token);
    if (std::max({colour[0], colour[1], colour[2]}) - std::min({colour[0], colour[1], colour[2]}) <
        16) {
      continue;
    }
    EXPECT_EQ(pixels_in(plain, colour), 0) << "token " << int(token);
  }
}

// Each line's number is on its first row, none on the rows a wrapped line
// continues on; the views keep their own setting, from the pane's menu.
TEST_F(PaneTest, TheGutterNumbersEachLineOnItsFirstRow) {
  using namespace std::chrono_literals;
  Memo& memo = window_->ForTests().memSource;
  ASSERT_TRUE(memo.LineNumbersShown());  // the source view's default
  std::string text;
  for (int i = 1; i <= 12; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += std::string(400, 'x') + "\r\nafter";  // line 13 wraps, line 14 after it
  memo.SetText(text);
  Gtk::DrawingArea* canvas = test::FindWidget<Gtk::DrawingArea>(memo);
  ASSERT_NE(canvas, nullptr);
  test::DrainEvents();
  ASSERT_GT(memo.Rows().RowCount(), 15u);
  Picture picture;
  ASSERT_TRUE(WaitUntil([&] {
    picture = Draw(*canvas);
    return !picture.pixels.empty();
  }));
  // Two digits and a cell: ink in the gutter only on rows that begin a line.
  const double cell = CellWidth(*canvas);
  const int row_height = 17;
  const std::uint32_t background = picture.at(picture.width - 1, 0);
  auto gutter_ink = [&](std::size_t row) {
    int ink = 0;
    for (int y = 3 + static_cast<int>(row) * row_height;
         y < 3 + static_cast<int>(row + 1) * row_height - 1 && y < picture.height; ++y) {
      for (int x = 0; x < static_cast<int>(3 + 2 * cell); ++x)
        ink += picture.at(x, y) != background;
    }
    return ink;
  };
  const std::size_t wrapped = memo.Rows().RowOf(text.find('x'));
  const std::size_t after = memo.Rows().RowOf(text.find("after"));
  ASSERT_GT(after, wrapped + 1);
  for (std::size_t row = 0;
       row <= after && 3 + (row + 1) * row_height < std::size_t(picture.height); ++row) {
    const bool starts_line = row <= wrapped || row == after;
    EXPECT_EQ(gutter_ink(row) > 0, starts_line) << "row " << row;
  }

  // The text view has none; the menu's item switches them, for its view only.
  const std::size_t columns = memo.Rows().columns();
  window_->ForTests().Tab(evText).set_active(true);
  EXPECT_TRUE(WaitUntil([&] { return !memo.LineNumbersShown(); }, 5s));
  gtk_widget_activate_action(GTK_WIDGET(memo.gobj()), "memo.line-numbers", nullptr);
  EXPECT_TRUE(memo.LineNumbersShown());
  window_->ForTests().Tab(evSource).set_active(true);
  gtk_widget_activate_action(GTK_WIDGET(memo.gobj()), "memo.line-numbers", nullptr);
  EXPECT_FALSE(memo.LineNumbersShown());
  test::DrainEvents();
  EXPECT_GT(memo.Rows().columns(), columns);  // the gutter's cells go to the text
  window_->ForTests().Tab(evText).set_active(true);
  EXPECT_TRUE(WaitUntil([&] { return memo.LineNumbersShown(); }, 5s));
  window_->ForTests().Tab(evSource).set_active(true);
  EXPECT_TRUE(WaitUntil([&] { return !memo.LineNumbersShown(); }, 5s));
}

TEST_F(PaneTest, ALargeTextTakesItsNewWidthBetweenFrames) {
  std::string text;
  while (text.size() < (24 << 20)) text += "some words of a long text and " + kHan + " ";
  window_->ForTests().memSource.SetText(text);
  test::DrainEvents();
  const std::size_t before = window_->ForTests().memSource.Rows().columns();
  const std::size_t rows_before = window_->ForTests().memSource.Rows().RowCount();

  window_->set_default_size(900, 520);
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().memSource.Rows().columns() != before; }));
  const std::size_t after = window_->ForTests().memSource.Rows().columns();
  EXPECT_GT(after, before);
  EXPECT_LT(window_->ForTests().memSource.Rows().RowCount(), rows_before);

  // The same rows as a layout made at once.
  TextRows at_once;
  at_once.SetText(text);
  at_once.SetColumns(after);
  ASSERT_EQ(window_->ForTests().memSource.Rows().RowCount(), at_once.RowCount());
  for (std::size_t i = 0; i < at_once.RowCount(); i += 997) {
    ASSERT_EQ(window_->ForTests().memSource.Rows().RowAt(i).begin, at_once.RowAt(i).begin) << i;
  }
}

// Paragraphs of right-to-left scripts run from the pane's right edge in the
// order the toolkit's text views give them, a word of a joining script keeps
// its letters joined, and the selection, clicks and arrows follow the
// characters where they are shown, also in a row far wider than the pane.
TEST_F(PaneTest, RightToLeftAndJoiningScriptsShowAsTheyAreWritten) {
  using namespace std::chrono_literals;
  // N'Ko comes from a proportional font here, whose letters the grid would part.
  const std::string nko = "\xDF\x9E\xDF\x8A\xDF\xB2\xDF\x9E\xDF\x8A";
  const std::string hebrew = "\xD7\x90\xD7\x91\xD7\x92";  // alef, bet, gimel
  const std::string text = nko + "\r\n" + hebrew + " " + hebrew + "\r\nabc " + hebrew + " def\r\n";
  const std::size_t line1 = nko.size() + 2, line2 = line1 + 2 * hebrew.size() + 3;
  Memo& memo = window_->ForTests().memSource;
  memo.SetLineNumbers(false);
  memo.SetText(text);
  Gtk::DrawingArea* canvas = test::FindWidget<Gtk::DrawingArea>(memo);
  ASSERT_NE(canvas, nullptr);
  const double cell = CellWidth(*canvas);
  auto layout = canvas->create_pango_layout("M");
  layout->set_font_description(memo.Font());
  const int row_height = static_cast<int>(
      std::ceil(layout->get_logical_extents().get_height() / static_cast<double>(PANGO_SCALE)));
  auto picture = [&] { return DrawAfterAWhile(*canvas); };
  // The columns that differ from the background, or from another picture,
  // in a row.
  auto columns = [&](const Picture& a, const Picture* b, int row) {
    std::vector<int> found;
    const std::uint32_t background = a.at(0, a.height - 1);
    for (int x = 0; x < a.width; ++x) {
      for (int y = 3 + row * row_height; y < 3 + (row + 1) * row_height && y < a.height; ++y) {
        if (b ? a.at(x, y) != b->at(x, y) : a.at(x, y) != background) {
          found.push_back(x);
          break;
        }
      }
    }
    return found;
  };
  // Where the selection of bytes [begin, end) shows in a row.
  auto selected_columns = [&](std::size_t begin, std::size_t end, int row) {
    memo.SelectRange(begin, begin);
    const Picture plain = picture();
    memo.SelectRange(begin, end);
    return columns(picture(), &plain, row);
  };

  const double edge = 3 + static_cast<double>(memo.Rows().columns()) * cell;
  const Picture shown = picture();
  // The N'Ko word runs right to left too, its ink unbroken from end to end.
  std::vector<int> ink = columns(shown, nullptr, 0);
  ASSERT_FALSE(ink.empty());
  EXPECT_GT(ink.front(), edge - 6 * cell);
  EXPECT_EQ(ink.back() - ink.front() + 1, static_cast<int>(ink.size())) << "gaps in a joined word";
  // The Hebrew paragraph ends at the right edge and is no wider than its cells.
  ink = columns(shown, nullptr, 1);
  ASSERT_FALSE(ink.empty());
  EXPECT_GT(ink.back(), edge - cell);
  EXPECT_LE(ink.back(), edge + 1);
  EXPECT_GE(ink.front(), edge - 7 * cell - 1);
  // Its first letter is the rightmost; in a left-to-right paragraph the
  // Hebrew word's first letter is the rightmost of the word.
  std::vector<int> at = selected_columns(line1, line1 + 2, 1);
  ASSERT_FALSE(at.empty());
  EXPECT_GE(at.front(), edge - cell - 1);
  EXPECT_LE(at.back(), edge + 1);
  at = selected_columns(line2 + 4, line2 + 6, 2);
  ASSERT_FALSE(at.empty());
  EXPECT_GE(at.front(), 3 + 6 * cell - 1);
  EXPECT_LE(at.back(), 3 + 7 * cell + 1);

  // A click on the right half of the rightmost letter puts the caret before
  // it; Left goes on in the text there, Right back.
  test::UserInput input(*window_);
  input.ClickAt(*canvas, edge - cell / 4, 3 + 1.5 * row_height);
  EXPECT_TRUE(WaitUntil([&] { return memo.CaretOffset() == line1; })) << memo.CaretOffset();
  input.Tap(XK_Left);
  EXPECT_TRUE(WaitUntil([&] { return memo.CaretOffset() == line1 + 2; })) << memo.CaretOffset();
  input.Tap(XK_Right);
  EXPECT_TRUE(WaitUntil([&] { return memo.CaretOffset() == line1; })) << memo.CaretOffset();

  // Without wrapping the paragraph ends at the pane's right edge.
  memo.SetWordWrap(false);
  ink = columns(picture(), nullptr, 1);
  ASSERT_FALSE(ink.empty());
  EXPECT_GT(ink.back(), canvas->get_width() - 3 - cell - 1);

  // A right-to-left row far wider than the pane ends at the right end of
  // its scrolled width: the left edge shows its last letter, the right end
  // its first.
  std::string wide;
  while (wide.size() < 6000) wide += hebrew + " ";
  wide.pop_back();
  memo.SetText(wide);
  at = selected_columns(wide.size() - 2, wide.size(), 0);
  ASSERT_FALSE(at.empty());
  EXPECT_LE(at.front(), 3 + 1);
  EXPECT_LE(at.back(), 3 + cell + 1);
  Gtk::Scrollbar* bar = nullptr;
  for (Gtk::Widget* child = memo.get_first_child(); child; child = child->get_next_sibling()) {
    auto* scrollbar = dynamic_cast<Gtk::Scrollbar*>(child);
    if (scrollbar && scrollbar->get_orientation() == Gtk::Orientation::HORIZONTAL) bar = scrollbar;
  }
  ASSERT_NE(bar, nullptr);
  auto adjustment = bar->get_adjustment();
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
  at = selected_columns(0, 2, 0);
  ASSERT_FALSE(at.empty());
  EXPECT_GE(at.front(), canvas->get_width() - 3 - cell - 1);
}

}  // namespace
}  // namespace velliper
