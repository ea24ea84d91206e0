/*
 * Turns a path into a file URI and launches its handler asynchronously through GIO.
 */
#include "platform/default_program.h"

#include <gio/gio.h>

#include "platform/glib_ptr.h"

namespace velliper::platform {

void OpenWithDefaultProgram(const std::string& path) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GMallocPtr<> uri(g_file_get_uri(file.get()));
  g_app_info_launch_default_for_uri_async(
      uri.get(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        // Must start null: GLib sets it only on failure, so on success the owner below frees
        // nothing.
        GError* error = nullptr;
        g_app_info_launch_default_for_uri_finish(result, &error);
        GErrorPtr ignored(error);  // nothing to tell: the default program's own failure
      },
      nullptr);
}

}  // namespace velliper::platform
