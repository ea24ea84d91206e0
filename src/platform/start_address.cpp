/*
 * Turns an existing file's path into a file URI and leaves other input to address completion.
 */
#include "platform/start_address.h"

#include <glib.h>

#include <filesystem>

#include "core/address_completion.h"
#include "platform/glib_ptr.h"

namespace velliper::platform {

std::string StartAddress(const std::string& typed) {
  std::error_code error;
  // Text with a colon, such as "a:b", is never looked up on disk.
  if (typed.find(':') == std::string::npos && std::filesystem::exists(typed, error)) {
    // The URI conversion accepts only absolute paths.
    const std::string path = std::filesystem::absolute(typed, error).lexically_normal();
    GMallocPtr<char> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (uri) return uri.get();
  }
  return CompleteAddress(typed);
}

}  // namespace velliper::platform
