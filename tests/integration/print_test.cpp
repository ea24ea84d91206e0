// Printing the pane for real: the print path exporting to PDF, read back with
// pdftotext, and the real print dialog cancelled.
#include <cairo-pdf.h>
#include <cairomm/surface.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>
#include <gtkmm/pagesetup.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

#include "support/loopback_server.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/main_private.h"
#include "window/print_render.h"

namespace velliper {
namespace {

using test::WaitUntil;

struct Word {
  int page;
  double x_min, y_min, x_max, y_max;
  std::string text;
};

std::string RunCommand(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

// The words of a PDF with their boxes, in points from the page's top left.
std::vector<Word> WordsOf(const std::string& pdf, int* pages) {
  std::string html = RunCommand("pdftotext -bbox '" + pdf + "' -");
  std::vector<Word> words;
  *pages = 0;
  for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    if (html.compare(at, 6, "<page ") == 0) {
      ++*pages;
      continue;
    }
    Word word{*pages, 0, 0, 0, 0, ""};
    int end = 0;
    if (std::sscanf(html.c_str() + at,
                    "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%n", &word.x_min,
                    &word.y_min, &word.x_max, &word.y_max, &end) == 4 &&
        end > 0) {
      const std::size_t text = at + static_cast<std::size_t>(end);
      word.text = html.substr(text, html.find("</word>", text) - text);
      words.push_back(word);
    }
  }
  return words;
}

// Pieces of a fixed-width font's printable ASCII are drawn as its glyphs,
// without Pango laying them out: they land where Pango puts them, with their
// text; other pieces, and other fonts, go through Pango.
TEST(PrintFont, GlyphsDrawnDirectlyAreWherePangoDrawsThem) {
  const PrintPage page = {{0, 0, "plain ascii, with punctuation: {}[]~ 0123456789"},
                          {37, 15, "  two spaces  before"},
                          {5, 300, "caf\xC3\xA9 goes through Pango"},
                          {200, 600, "x"}};
  const std::string home = std::getenv("HOME");
  auto draw = [&](const std::string& name, const char* font, bool painted) {
    auto surface = Cairo::PdfSurface::create(home + "/" + name, 595, 842);
    auto cr = Cairo::Context::create(surface);
    auto layout = Pango::Layout::create(cr);
    layout->set_font_description(Pango::FontDescription(font));
    const PrintPainter painter(layout);
    if (painted) {
      painter.Draw(cr, page);
    } else {
      for (const PrintPiece& piece : page) {
        layout->set_text(piece.text);
        cr->move_to(piece.x, piece.y);
        pango_cairo_show_layout(cr->cobj(), layout->gobj());
      }
    }
    cr->show_page();
    surface->finish();
    return painter.DrawsGlyphsDirectly();
  };
  EXPECT_TRUE(draw("direct.pdf", "Monospace 10", true));
  draw("pango.pdf", "Monospace 10", false);
  int pages = 0;
  const std::vector<Word> direct = WordsOf(home + "/direct.pdf", &pages);
  const std::vector<Word> pango = WordsOf(home + "/pango.pdf", &pages);
  ASSERT_EQ(direct.size(), 14u);
  ASSERT_EQ(direct.size(), pango.size());
  for (std::size_t i = 0; i < direct.size(); ++i) {
    EXPECT_EQ(direct[i].text, pango[i].text);
    EXPECT_NEAR(direct[i].x_min, pango[i].x_min, 0.01) << direct[i].text;
    EXPECT_NEAR(direct[i].y_min, pango[i].y_min, 0.01) << direct[i].text;
    EXPECT_NEAR(direct[i].x_max, pango[i].x_max, 0.01) << direct[i].text;
    EXPECT_NEAR(direct[i].y_max, pango[i].y_max, 0.01) << direct[i].text;
  }
  EXPECT_FALSE(draw("sans.pdf", "Sans 10", true));
}

class PrintTest : public testing::Test {
 protected:
  PrintTest() {
    window_ = test::OpenOnHangingPage(server_);
    window_->signal_print_done().connect(
        [this](Gtk::PrintOperation::Result result) { done_ = result; });
  }

  // Prints the pane to a fresh PDF of that name in the home folder, at
  // `*pdf`; true once the job has ended.
  bool PrintToPdf(const std::string& name, std::string* pdf,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    *pdf = std::string(std::getenv("HOME")) + "/" + name;
    std::remove(pdf->c_str());
    window_->ForTests().PrintPane(Gtk::PrintOperation::Action::EXPORT, *pdf);
    return WaitUntil([&] { return done_.has_value(); }, limit);
  }

  // The same, counting in `*ticks` the times a timer of 20 ms ran during
  // the job: the window answered meanwhile.
  bool PrintToPdfCountingTicks(const std::string& name, std::string* pdf, int* ticks) {
    *ticks = 0;
    done_.reset();
    auto ticker = Glib::signal_timeout().connect(
        [this, ticks] {
          if (!done_) ++*ticks;
          return true;
        },
        20);
    const bool finished = PrintToPdf(name, pdf, std::chrono::milliseconds(120000));
    ticker.disconnect();
    return finished;
  }

  test::LoopbackServer server_;
  std::unique_ptr<TVelliperMain> window_;
  std::optional<Gtk::PrintOperation::Result> done_;
};

// A fixed-width font's ASCII is measured by counting; the counts are the
// widths the font gives, on a PDF page as a print job has it.
TEST(PrintFont, CountedWidthsAreTheFontsOwn) {
  cairo_surface_t* surface = cairo_pdf_surface_create(nullptr, 595, 842);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* raw = pango_cairo_create_layout(cr);
  auto layout = Glib::wrap(raw);
  std::mt19937 random(4);
  for (const char* font : {"Monospace 10", "Monospace 13", "Sans 10"}) {
    layout->set_font_description(Pango::FontDescription(font));
    const PrintMetrics metrics = MeasurePrintFont(layout);
    for (int round = 0; round < 300; ++round) {
      std::string text;
      for (std::size_t n = random() % 200; n > 0; --n)
        text += static_cast<char>(' ' + random() % 95);
      const int counted = metrics.text_width(text);
      pango_layout_set_text(layout->gobj(), text.data(), static_cast<int>(text.size()));
      int width = 0, height = 0;
      pango_layout_get_pixel_size(layout->gobj(), &width, &height);
      ASSERT_EQ(counted, width) << font << ": " << text;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST_F(PrintTest, PrintsThePaneLinesInThePanesFont) {
  window_->ForTests().memSource.SetWordWrap(false);
  window_->ForTests().memSource.SetText("first line\r\n" + std::string(400, 'x') +
                                        "\r\n\fafter feed\r\n");
  std::string pdf;
  ASSERT_TRUE(PrintToPdf("printed.pdf", &pdf));
  ASSERT_EQ(*done_, Gtk::PrintOperation::Result::APPLY);

  int pages = 0;
  std::vector<Word> words = WordsOf(pdf, &pages);
  EXPECT_EQ(pages, 2);  // the form feed starts the second
  ASSERT_GE(words.size(), 4u);

  // The first line at the printable area's corner, in the pane's face and size.
  auto setup = Gtk::PageSetup::create();
  double left = setup->get_left_margin(Gtk::Unit::POINTS);
  double top = setup->get_top_margin(Gtk::Unit::POINTS);
  EXPECT_EQ(words[0].text, "first");
  EXPECT_NEAR(words[0].x_min, left, 1.5);
  EXPECT_NEAR(words[0].y_min, top, 3.0);
  EXPECT_GT(words[0].y_max - words[0].y_min, 8.0);  // a 10 point font
  EXPECT_LT(words[0].y_max - words[0].y_min, 15.0);
  EXPECT_NE(RunCommand("pdffonts '" + pdf + "'").find("Mono"), std::string::npos);

  // The long line runs on at the left edge of the following lines.
  std::size_t xs = 0;
  double previous_y = words[0].y_min;
  for (const Word& w : words) {
    if (w.text.find_first_not_of('x') != std::string::npos) continue;
    xs += w.text.size();
    EXPECT_NEAR(w.x_min, left, 1.5);
    EXPECT_GT(w.y_min, previous_y);
    previous_y = w.y_min;
  }
  EXPECT_EQ(xs, 400u);

  // After the form feed, at the top of page two.
  auto after =
      std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "after"; });
  ASSERT_NE(after, words.end());
  EXPECT_EQ(after->page, 2);
  EXPECT_NEAR(after->y_min, top, 3.0);
}

// Every character of a line far wider than the paper reaches it, wrapped
// at its edge, and the window answers while one line fills many pages.
TEST_F(PrintTest, ALongLineIsPrintedWholeWhileTheWindowAnswers) {
  window_->ForTests().memSource.SetWordWrap(false);
  for (std::size_t length : {std::size_t{10000}, std::size_t{1500000}}) {
    window_->ForTests().memSource.SetText(std::string(length, 'y') + "\r\nend");
    std::string pdf;
    int ticks_during_job = 0;
    ASSERT_TRUE(PrintToPdfCountingTicks("long.pdf", &pdf, &ticks_during_job)) << length;
    ASSERT_EQ(*done_, Gtk::PrintOperation::Result::APPLY);
    std::size_t ys = 0;
    bool end = false;
    int pages = 0;
    for (const Word& w : WordsOf(pdf, &pages)) {
      if (w.text.find_first_not_of('y') == std::string::npos) ys += w.text.size();
      end = end || w.text == "end";
    }
    EXPECT_EQ(ys, length);
    EXPECT_TRUE(end) << length;
    if (length > 100000) {
      EXPECT_GT(pages, 10) << length;
      EXPECT_GT(ticks_during_job, 3) << length;
    }
  }
}

// A long text is laid out a piece at a time: the window answers while the
// job runs, and every line reaches the PDF.
TEST_F(PrintTest, ALongTextIsPrintedInPiecesWhileTheWindowAnswers) {
  window_->ForTests().memSource.SetWordWrap(false);
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "line " + std::to_string(i) + " of the long text\r\n";
  window_->ForTests().memSource.SetText(text);
  std::string pdf;
  int ticks_during_job = 0;
  ASSERT_TRUE(PrintToPdfCountingTicks("many.pdf", &pdf, &ticks_during_job));
  ASSERT_EQ(*done_, Gtk::PrintOperation::Result::APPLY);
  EXPECT_GT(ticks_during_job, 3);
  std::string tail = RunCommand("pdftotext '" + pdf + "' - | tail -c 200");
  EXPECT_NE(tail.find("line 99999 of the long text"), std::string::npos) << tail;
}

TEST_F(PrintTest, AnEmptyPanePrintsOneBlankPage) {
  std::string pdf;
  ASSERT_TRUE(PrintToPdf("blank.pdf", &pdf));
  int pages = 0;
  EXPECT_TRUE(WordsOf(pdf, &pages).empty());
  EXPECT_EQ(pages, 1);
}

TEST_F(PrintTest, CancelInThePrintDialogStartsNoJob) {
  window_->ForTests().memSource.SetText("not printed");
  test::Click(window_->ForTests().cmdPrint);
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (window->get_visible() &&
          std::string(G_OBJECT_TYPE_NAME(window->gobj())) == "GtkPrintUnixDialog") {
        dialog = GTK_WIDGET(window->gobj());
      }
    }
    return dialog != nullptr;
  }));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(WaitUntil([&] { return done_.has_value(); }));
  EXPECT_EQ(*done_, Gtk::PrintOperation::Result::CANCEL);
}

// Print asks again while the job before is still being laid out; each
// job ends by itself.
TEST_F(PrintTest, PrintDuringAJobAsksForTheNext) {
  window_->ForTests().memSource.SetWordWrap(false);
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "line " + std::to_string(i) + " of the long text\r\n";
  window_->ForTests().memSource.SetText(text);
  std::vector<Gtk::PrintOperation::Result> results;
  window_->signal_print_done().connect(
      [&results](Gtk::PrintOperation::Result result) { results.push_back(result); });
  auto visible_dialog = [] {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (window->get_visible() &&
          std::string(G_OBJECT_TYPE_NAME(window->gobj())) == "GtkPrintUnixDialog") {
        return GTK_PRINT_UNIX_DIALOG(window->gobj());
      }
    }
    return static_cast<GtkPrintUnixDialog*>(nullptr);
  };
  auto print_dialog = [&] {
    test::Click(window_->ForTests().cmdPrint);
    GtkPrintUnixDialog* dialog = nullptr;
    WaitUntil([&] { return (dialog = visible_dialog()) != nullptr; }, std::chrono::seconds(3));
    return dialog;
  };

  GtkPrintUnixDialog* first = print_dialog();
  ASSERT_NE(first, nullptr);
  const std::string pdf = std::string(std::getenv("HOME")) + "/first.pdf";
  std::remove(pdf.c_str());
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, ("file://" + pdf).c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_unix_dialog_set_settings(first, settings);
  g_object_unref(settings);
  ASSERT_TRUE(WaitUntil(
      [&] {
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(first);
        return printer != nullptr && std::string(gtk_printer_get_name(printer)) == "Print to File";
      },
      std::chrono::seconds(10)));
  gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_OK);
  // The toolkit destroys the dialog once answered.
  ASSERT_TRUE(WaitUntil([&] { return visible_dialog() == nullptr; }));
  ASSERT_TRUE(results.empty()) << "the job ended too soon to print during it";

  GtkPrintUnixDialog* second = print_dialog();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(results.empty());
  gtk_dialog_response(GTK_DIALOG(second), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(WaitUntil([&] { return results.size() == 2; }, std::chrono::seconds(120)));
  EXPECT_EQ(results,
            (std::vector{Gtk::PrintOperation::Result::CANCEL, Gtk::PrintOperation::Result::APPLY}));
  // The job's end is told before the printer's file is written.
  std::string tail;
  EXPECT_TRUE(WaitUntil(
      [&] {
        tail = RunCommand("pdftotext '" + pdf + "' - 2>/dev/null | tail -c 200");
        return tail.find("line 99999 of the long text") != std::string::npos;
      },
      std::chrono::seconds(20)))
      << tail;
}

}  // namespace
}  // namespace velliper
