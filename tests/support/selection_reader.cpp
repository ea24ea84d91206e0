/*
 * Starts xclip and gathers its output through a chain of asynchronous reads, each started by the
 * callback of the one before. The reader and the pending read share the State, so a callback that
 * runs after the reader is gone still has somewhere to write.
 */
#include "support/selection_reader.h"

#include <stdexcept>
#include <vector>

namespace velliper::test {

SelectionReader::SelectionReader(const std::string& selection, const std::string& target) {
  GError* error = nullptr;
  std::vector<const char*> argv = {"xclip", "-o", "-selection", selection.c_str()};
  if (!target.empty()) {
    argv.push_back("-t");
    argv.push_back(target.c_str());
  }
  argv.push_back(nullptr);
  process_ = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
  if (process_ == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start xclip: " + message);
  }
  state_->out = g_subprocess_get_stdout_pipe(process_);
  state_->cancel = g_cancellable_new();
  ReadMore(state_);
}

SelectionReader::~SelectionReader() {
  // The cancelled read still calls back later, from the main loop, and ends the chain there. The
  // kill comes before the wait, which would otherwise block for as long as xclip keeps serving.
  g_cancellable_cancel(state_->cancel);
  Kill();
  g_subprocess_wait(process_, nullptr, nullptr);
  g_object_unref(state_->cancel);
  g_object_unref(process_);
}

void SelectionReader::Kill() {
  g_subprocess_force_exit(process_);
}

void SelectionReader::ReadMore(std::shared_ptr<State> state) {
  // The state goes with the read: the reader may be gone when it ends.
  auto held = std::make_unique<std::shared_ptr<State>>(std::move(state));
  State& read = **held;
  g_input_stream_read_bytes_async(
      read.out, 1 << 16, G_PRIORITY_DEFAULT, read.cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(data));
        GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
        gsize size = 0;
        const char* chunk =
            bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
        // End of output, an error and a cancelled read all come out as size zero, and each ends
        // the chain.
        if (size == 0) {
          (*state)->finished = true;
        } else {
          (*state)->bytes.append(chunk, size);
          ReadMore(std::move(*state));
        }
        if (bytes) g_bytes_unref(bytes);
      },
      held.release());
}

}  // namespace velliper::test
