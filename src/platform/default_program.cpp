#include "platform/default_program.h"

#include <gio/gio.h>

namespace velliper::platform {

void OpenWithDefaultProgram(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  g_app_info_launch_default_for_uri_async(
      uri, nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) g_error_free(error);
      },
      nullptr);
  g_free(uri);
  g_object_unref(file);
}

}  // namespace velliper::platform
