#include "browser/page_scripts.h"

#include <gio/gio.h>

#include <array>
#include <stdexcept>
#include <string>

#include "platform/glib_ptr.h"

extern "C" void velliper_page_scripts_register_resource(void);
extern "C" GResource* velliper_page_scripts_get_resource(void);

namespace velliper::browser {
namespace {

constexpr std::array<const char*, 7> kFiles = {
    "read_root.js",     "read_piece.js",    "forget_reads.js",   "character_set.js",
    "focus_handing.js", "enter_forward.js", "enter_backward.js",
};

std::array<std::string, kFiles.size()> ReadScripts() {
  // Runs once: the bundle is set up by its registration.
  velliper_page_scripts_register_resource();
  std::array<std::string, kFiles.size()> texts;
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    std::string path = std::string("/com/brantover/Velliper/scripts/") + kFiles[i];
    platform::GBytesPtr bytes(g_resource_lookup_data(
        velliper_page_scripts_get_resource(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    // The scripts are compiled into the program: one that is missing is a fault of the build.
    if (!bytes) throw std::logic_error("No page script " + path);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    texts[i].assign(data, size);
  }
  return texts;
}

}  // namespace

const char* ScriptText(PageScript script) {
  static const std::array<std::string, kFiles.size()> texts = ReadScripts();
  return texts[static_cast<std::size_t>(script)].c_str();
}

}  // namespace velliper::browser
