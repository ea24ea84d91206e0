// The views of the page: a run of ShowExtraction fills the pane with the view
// of the selected tab, unless a later run has begun meanwhile.
#include "core/views.h"
#include "extract/changes.h"
#include "extract/source_file.h"
#include "extract/view_text.h"
#include "window/error_report.h"
#include "window/error_text.h"
#include "window/main_private.h"

namespace velliper {

std::uint64_t TVelliperMain::Private::NewRun() {
  memSource.Clear();
  memSource.ResetCaret();
  shown_source_ = {};
  return ++extraction_run_;
}

void TVelliperMain::Private::ShowTabsPane() {
  // The pane is announced as the view it shows.
  const int tab = TabIndex();
  memSource.SetName(tab >= 0 ? kViews[static_cast<std::size_t>(tab)].caption : "Extracted text");
  // The HTML views are coloured as HTML; the text view stays plain.
  memSource.SetColouring(tab != evText);
}

void TVelliperMain::Private::TabControl1Change() {
  const int tab = TabIndex();
  ShowTabsPane();
  // Each view keeps its own line numbers, as the user last set them.
  if (tab >= 0 && tab != line_numbers_view_) {
    line_numbers_[static_cast<std::size_t>(line_numbers_view_)] = memSource.LineNumbersShown();
    memSource.SetLineNumbers(line_numbers_[static_cast<std::size_t>(tab)]);
    line_numbers_view_ = tab;
  }
  ShowExtraction(FailureRoute::kReport);
}

void TVelliperMain::Private::ShowExtraction(FailureRoute route) {
  // Every run ends the runs before it: their answers are stale, and what
  // the engine has still to send of them is not asked for.
  const std::uint64_t run = NewRun();
  WebBrowser1.CancelReads();
  if (changes_shown_) {
    changes_shown_ = false;
    ShowTabsPane();
  }

  const int view = TabIndex();
  if (view == evSource) {
    if (!WebBrowser1.HasDocument() || TempFolder_.empty()) return FinishRun(run, nullptr);
    std::string path = TempFolder_ + "/" + kSourceFileName;
    WebBrowser1.SaveSource(tempFolderFd_.get(), kSourceFileName,
                           [this, run, route, path](const browser::SourceSave& saved) {
                             using Status = browser::SourceSave::Status;
                             switch (saved.status) {
                               case Status::kSaved:
                                 return ShowSourceFile(run, route, path, saved.character_set);
                               case Status::kNotHtml:
                                 return FailRun(run, route, kInterfaceNotSupported);
                               case Status::kNoDocument:
                               case Status::kNotSaved:
                                 // A file of an earlier page at the path is not this page's source.
                                 return FinishRun(run, nullptr);
                               case Status::kNotWritten:
                                 return SourceNotWritten(run, saved.error);
                             }
                           });
    return;
  }
  if (view < evHTML || view > evText) return FinishRun(run, nullptr);

  auto property = view == evText ? RootProperty::kOuterText : RootProperty::kOuterHtml;
  WebBrowser1.ReadRootElement(property, [this, run, route, view](RootRead read) {
    ShowElementView(
        run, route,
        ElementViewOf(static_cast<TExtractionView>(view), std::move(read), Formatted()));
  });
}

void TVelliperMain::Private::ShowElementView(std::uint64_t run, FailureRoute route,
                                             ElementView shown) {
  switch (shown.outcome) {
    case ElementView::Outcome::kLine:
      return FinishRun(run, [&] { memSource.AddLine(std::move(shown.text)); });
    case ElementView::Outcome::kNothing:
      return FinishRun(run, nullptr);
    case ElementView::Outcome::kNotHtml:
      return FailRun(run, route, kInterfaceNotSupported);
    case ElementView::Outcome::kFailed:
      return FailRun(run, route, ErrorMessageText(shown.text));
  }
}

void TVelliperMain::Private::ShowChanges() {
  const std::uint64_t run = NewRun();
  WebBrowser1.CancelReads();
  changes_shown_ = true;
  memSource.SetName("Changes Made by the Scripts");
  memSource.SetDiffColouring();
  WebBrowser1.ReadParsedAndLive([this, run](RootRead parsed, RootRead live) {
    ShowElementView(run, FailureRoute::kReport, ChangesViewOf(std::move(parsed), std::move(live)));
  });
}

void TVelliperMain::Private::ShowSourceFile(std::uint64_t run, FailureRoute route,
                                            const std::string& path,
                                            const std::string& character_set) {
  if (run != extraction_run_) return;
  SourceFile file = ReadSourceFileIn(tempFolderFd_.get(), kSourceFileName, path);
  switch (file.status) {
    case SourceFile::Status::kOk:
      return FinishRun(run, [&] {
        const std::string set = SourceCharacterSet(character_set);
        SourceView view = SourceViewText(std::move(file.bytes), set);
        if (Formatted()) view = FormattedSource(std::move(view));
        shown_source_ = {set, view.byte_order_mark, std::move(view.bytes)};
        memSource.SetText(std::move(view.text));
      });
    case SourceFile::Status::kMissing:
      return FinishRun(run, nullptr);
    case SourceFile::Status::kFailed:
      return FailRun(run, route, file.error);
  }
}

void TVelliperMain::Private::SourceNotWritten(std::uint64_t run, int error) {
  if (run != extraction_run_) return;
  // An empty view would pass for a page without source, so this is told
  // as Save tells it, after a completed document too.
  ShowErrorBox(&window_, "Error", SaveErrorText(error));
  extraction_done_.emit();
}

void TVelliperMain::Private::FinishRun(std::uint64_t run, const std::function<void()>& fill) {
  if (run != extraction_run_) return;
  if (fill) {
    fill();
    memSource.ResetCaret();
  }
  extraction_done_.emit();
}

void TVelliperMain::Private::FailRun(std::uint64_t run, FailureRoute route,
                                     const std::string& message) {
  if (run != extraction_run_) return;
  if (route == FailureRoute::kReport) ShowErrorReport(&window_, message);
  extraction_done_.emit();
}

}  // namespace velliper
