#include "window/print_job.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "output/print_layout.h"
#include "text/utf8.h"
#include "window/guard.h"
#include "window/print_render.h"

namespace velliper {

struct PrintJob::Pages {
  std::string text;
  std::vector<std::string_view> lines;  // within `text`
  std::size_t next_line = 0;            // the first not laid out yet
  std::size_t next_byte = 0;            // of it, where it was given in pieces
  std::optional<PageLayout> paging;
  std::optional<PrintPainter> painter;
  std::vector<PrintPage> pages;
  Glib::RefPtr<Pango::Layout> layout;
};

bool PrintJob::Paginate(Pages& pages, Gtk::PrintOperation& op) {
  if (!pages.paging) return true;
  const gint64 until = g_get_monotonic_time() + 10000;
  // A long line goes in pieces, so that the window answers also
  // while one line fills many pages.
  constexpr std::size_t kPiece = 4096;
  for (unsigned count = 1; pages.next_line < pages.lines.size(); ++count) {
    const std::string_view line = pages.lines[pages.next_line];
    std::size_t end = std::min(line.size(), pages.next_byte + kPiece);
    while (end < line.size() && IsContinuationByte(line[end])) ++end;
    pages.paging->PutText(line.substr(pages.next_byte, end - pages.next_byte));
    pages.next_byte = end;
    if (end == line.size()) {
      pages.paging->PutText("\r\n");
      ++pages.next_line;
      pages.next_byte = 0;
    }
    if ((end < line.size() || count % 256 == 0) && g_get_monotonic_time() >= until) return false;
  }
  pages.pages = pages.paging->TakePages();
  pages.paging.reset();
  op.set_n_pages(static_cast<int>(pages.pages.size()));
  return true;
}

PrintJob::PrintJob(const Memo& pane)
    : operation_(Gtk::PrintOperation::create()), pages_(std::make_unique<Pages>()) {
  operation_->set_job_name("");
  operation_->set_allow_async(true);    // the dialog and the job run in the main loop
  operation_->set_show_progress(true);  // with a Cancel for a long job

  Gtk::PrintOperation* op = operation_.get();
  Pages* pages = pages_.get();
  Pango::FontDescription font = pane.NormalFont();
  connections_.push_back(operation_->signal_begin_print().connect(
      [&pane, pages, op, font](const Glib::RefPtr<Gtk::PrintContext>& context) {
        const bool begun = RunGuarded("Printing", [&] {
          pages->text = pane.Text();
          pages->lines = pane.PaneLines();
          for (std::string_view& line : pages->lines) {
            line = {pages->text.data() + (line.data() - pane.Text().data()), line.size()};
          }
          pages->layout = context->create_pango_layout();
          pages->layout->set_font_description(font);
          pages->paging.emplace(static_cast<int>(context->get_width()),
                                static_cast<int>(context->get_height()),
                                MeasurePrintFont(pages->layout));
          pages->painter.emplace(pages->layout);
        });
        if (!begun) op->cancel();
      }));
  connections_.push_back(operation_->signal_paginate().connect(
      [pages, op](const Glib::RefPtr<Gtk::PrintContext>&) {
        bool paginated = true;
        if (!RunGuarded("Paginating", [&] { paginated = Paginate(*pages, *op); })) {
          op->cancel();
          return true;
        }
        return paginated;
      },
      false));
  connections_.push_back(operation_->signal_draw_page().connect(
      [pages, op](const Glib::RefPtr<Gtk::PrintContext>& context, int page) {
        const bool drawn = RunGuarded("Printing a page", [&] {
          pages->painter->Draw(context->get_cairo_context(),
                               pages->pages.at(static_cast<std::size_t>(page)));
        });
        if (!drawn) op->cancel();
      }));
  connections_.push_back(
      operation_->signal_done().connect([this](Gtk::PrintOperation::Result result) {
        finished_ = true;
        pages_.reset();
        done_.emit(result);
      }));
}

void PrintJob::Run(Gtk::Window& parent, Gtk::PrintOperation::Action action,
                   const std::string& export_file) {
  if (!export_file.empty()) operation_->set_export_filename(export_file);
  try {
    operation_->run(action, parent);
  } catch (...) {
    finished_ = true;  // it never started
    throw;
  }
}

PrintJob::~PrintJob() {
  // Nothing of the job reaches the pane or this object once it is gone.
  for (auto& connection : connections_) connection.disconnect();
  // The done handler is already disconnected, so this cancel is not announced through done_.
  if (!finished_) operation_->cancel();
}

}  // namespace velliper
