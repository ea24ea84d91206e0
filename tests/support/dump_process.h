/*
 * Launches the program with --dump and gathers both of its output streams in memory through a
 * single asynchronous GLib call. The constructor starts the process, Done stores the result from
 * the main context, and Wait or the destructor runs that context until finished_ is set. The text
 * arrives all together at the end, so Out, Err and Records are empty before then.
 */
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/wait.h"

namespace velliper::test {

// A run of the program, its output read as it comes, while the test's own
// main context (and the server in it) goes on.
class DumpProcess {
 public:
  explicit DumpProcess(const std::vector<std::string>& arguments, bool display = true) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
    // Changes only the child's environment; the test keeps its own display.
    if (!display) {
      g_subprocess_launcher_unsetenv(launcher, "DISPLAY");
      g_subprocess_launcher_unsetenv(launcher, "WAYLAND_DISPLAY");
    }
    // The array borrows the strings' own pointers, which stay valid through the spawn below, and
    // must end in a null.
    std::vector<const char*> argv{VELLIPER_PROGRAM, "--dump"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    if (process_ == nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    // Done gets this pointer, so the object may neither move nor go away before Done has run.
    g_subprocess_communicate_async(process_, nullptr, nullptr, &DumpProcess::Done, this);
  }
  ~DumpProcess() {
    if (process_ == nullptr) return;
    // Done is still to come here and will write to the members, so the killed process is waited
    // for before they are destroyed.
    if (!finished_) {
      g_subprocess_force_exit(process_);
      WaitUntil([&] { return finished_; });
    }
    g_object_unref(process_);
  }
  DumpProcess(const DumpProcess&) = delete;
  DumpProcess& operator=(const DumpProcess&) = delete;

  // Call this while the program runs: GLib gives a null identifier once the process has ended.
  pid_t Pid() const { return std::stoi(g_subprocess_get_identifier(process_)); }
  void Kill() { g_subprocess_force_exit(process_); }
  // Waits for the end; the exit status, or -1 when it was ended by a signal.
  int Wait() {
    EXPECT_TRUE(WaitUntil([&] { return finished_; }, std::chrono::seconds(120)));
    // GLib allows the exit status to be asked for only after a normal exit. A wait that times out
    // gives -1 too.
    if (!finished_ || !g_subprocess_get_if_exited(process_)) return -1;
    return g_subprocess_get_exit_status(process_);
  }
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }
  // Standard output as records, one a line.
  std::vector<nlohmann::json> Records() const {
    std::vector<nlohmann::json> records;
    std::size_t begin = 0;
    // For "{}\n[]\n" begin goes 0, 3, 6 and ends equal to the size; text after the last line end
    // would leave it short.
    for (std::size_t end; (end = out_.find('\n', begin)) != std::string::npos; begin = end + 1) {
      records.push_back(nlohmann::json::parse(out_.substr(begin, end - begin)));
    }
    EXPECT_EQ(begin, out_.size()) << "a record without its line end";
    return records;
  }

 private:
  static void Done(GObject* process, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<DumpProcess*>(data);
    GBytes* out = nullptr;
    GBytes* err = nullptr;
    // On failure both stay null and the strings stay empty, yet finished_ is still set so that
    // waiters return.
    g_subprocess_communicate_finish(G_SUBPROCESS(process), result, &out, &err, nullptr);
    auto take = [](GBytes* bytes, std::string& into) {
      if (bytes == nullptr) return;
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      into.assign(data, size);
      g_bytes_unref(bytes);
    };
    take(out, self->out_);
    take(err, self->err_);
    self->finished_ = true;
  }

  GSubprocess* process_ = nullptr;
  bool finished_ = false;
  std::string out_;
  std::string err_;
};

}  // namespace velliper::test
