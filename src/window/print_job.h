#pragma once

#include <gtkmm/printoperation.h>
#include <gtkmm/window.h>
#include <sigc++/signal.h>

#include <memory>
#include <string>
#include <vector>

#include "widgets/memo.h"

namespace velliper {

// One print job of the pane's lines. The lines are taken when the job begins,
// after the print dialog, and kept as a copy, so that the pane may change
// while the job goes on; pages are laid out a few milliseconds at a time
// between frames; the copy goes when the job ends. A failure inside the job
// cancels it, unreported.
class PrintJob {
 public:
  explicit PrintJob(const Memo& pane);
  // A job still under way is cancelled.
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Runs the job through the print dialog, or (for tests, which cannot use a
  // printer) straight to a PDF file when `export_file` is set. The job may
  // end before this returns.
  void Run(Gtk::Window& parent, Gtk::PrintOperation::Action action,
           const std::string& export_file = {});
  bool Finished() const { return finished_; }
  // Emitted once, when the job has ended, with how it ended.
  sigc::signal<void(Gtk::PrintOperation::Result)>& signal_done() { return done_; }

 private:
  struct Pages;  // the copy of the lines and the pages laid out from them
  // Lays out pages for a while, so that the window answers meanwhile; true
  // once every line is laid out.
  static bool Paginate(Pages& pages, Gtk::PrintOperation& op);

  Glib::RefPtr<Gtk::PrintOperation> operation_;
  std::unique_ptr<Pages> pages_;
  std::vector<sigc::connection> connections_;
  bool finished_ = false;
  sigc::signal<void(Gtk::PrintOperation::Result)> done_;
};

}  // namespace velliper
