// The commands of the tool buttons beside the pane, on the pane's lines.

#include "core/views.h"
#include "output/text_encoding.h"
#include "platform/default_program.h"
#include "window/error_report.h"
#include "window/error_text.h"
#include "window/guard.h"
#include "window/main_private.h"

namespace velliper {

void TVelliperMain::Private::cmdToolClick(Gtk::Widget* Sender) {
  // Every failure of a command ends here, untold; a failed write is the one
  // failure the commands report themselves.
  auto* button = dynamic_cast<SpeedButton*>(Sender);
  if (button == nullptr) return;
  RunGuarded(button->Caption().c_str(), [this, button] {
    switch (button->Tag) {
      case kCopyTag:
        return cmdCopyClick();
      case kSaveTag:
        return cmdSaveClick();
      case kPreviewTag:
        return cmdPreviewClick();
      case kPrintTag:
        return cmdPrintClick();
      case kWordWrapTag:
        return cmdWordWrapClick();
      default:
        return;
    }
  });
}

void TVelliperMain::Private::cmdCopyClick() {
  if (memSource.SelectionLength() == 0) memSource.SelectAll();
  memSource.CopyToClipboard();
}

void TVelliperMain::Private::cmdWordWrapClick() {
  memSource.SetWordWrap(!memSource.WordWrap());
  ShowWordWrapState();
}

void TVelliperMain::Private::ShowWordWrapState() {
  // The button tells assistive technology its state, as a toggle does.
  gtk_accessible_update_state(
      GTK_ACCESSIBLE(cmdWordWrap.gobj()), GTK_ACCESSIBLE_STATE_PRESSED,
      memSource.WordWrap() ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
}

void TVelliperMain::Private::cmdSaveClick() {
  SaveDialog1.Propose(ViewFileFor(SelectedView()));
}

void TVelliperMain::Private::cmdPreviewClick() {
  const std::string name = ViewFileFor(SelectedView()).name;
  WriteResult result = WritePaneLines(name, true);
  // A file whose writing stopped half-way is still opened, with what it holds;
  // never by a path that no longer leads to it (the folder swapped meanwhile).
  const std::string path = TempFolder_ + "/" + name;
  if ((result.stage == WriteResult::Stage::kWritten ||
       result.stage == WriteResult::Stage::kWriteFailed) &&
      SameFileAt(tempFolderFd_.get(), name, path)) {
    platform::OpenWithDefaultProgram(path);
  }
}

void TVelliperMain::Private::cmdPrintClick() {
  PrintPane(Gtk::PrintOperation::Action::PRINT_DIALOG);
}

void TVelliperMain::Private::PrintPane(Gtk::PrintOperation::Action action,
                                       const std::string& export_file) {
  // A new Print asks again while the jobs before it go on; a job that has
  // ended is only dropped here, as its own handler is what tells of it.
  print_jobs_.remove_if([](const std::unique_ptr<PrintJob>& job) { return job->Finished(); });
  PrintJob& job = *print_jobs_.emplace_back(std::make_unique<PrintJob>(memSource));
  job.signal_done().connect(print_done_.make_slot());
  job.Run(window_, action, export_file);
}

LineEncoder TVelliperMain::Private::PaneEncoder() const {
  // A page's source goes back as the page's own bytes, every other view in UTF-8.
  return shown_source_.bytes.empty()
             ? LineEncoder(shown_source_.byte_order_mark)
             : LineEncoder(shown_source_.bytes, shown_source_.character_set, memSource.Text());
}

WriteResult TVelliperMain::Private::WritePaneLines(const std::string& file, bool own_folder) {
  LineEncoder encoder = PaneEncoder();
  // In the program's own folder a file replaces whatever is at its name; a
  // place the user chose is written as it is.
  WriteResult result = own_folder ? ReplaceTextFileIn(tempFolderFd_.get(), file,
                                                      memSource.PaneLines(), std::move(encoder))
                                  : WriteTextFile(file, memSource.PaneLines(), std::move(encoder));
  if (result.stage != WriteResult::Stage::kWritten) {
    ShowErrorBox(&window_, "Error", SaveErrorText(result.error));
  }
  return result;
}

}  // namespace velliper
