#include "browser/page_scripts.h"

#include <gio/gio.h>

#include <array>
#include <stdexcept>
#include <string>

#include "platform/glib_ptr.h"

extern "C" void velliper_page_scripts_register_resource(void);

namespace velliper::browser {
namespace {

// Where scripts.gresource.xml puts them.
constexpr const char* kScriptsResourcePath = "/com/brantover/Velliper/scripts";

constexpr std::array<const char*, 10> kFiles = {
    "read_root.js",     "read_piece.js",    "forget_reads.js",   "character_set.js",
    "focus_handing.js", "enter_forward.js", "enter_backward.js", "scroll_to_end.js",
    "page_builder.js",  "frame_reader.js",
};

static_assert(kFiles.size() == static_cast<std::size_t>(PageScript::kFrameReader) + 1,
              "a file for every script");

std::array<std::string, kFiles.size()> ReadScripts() {
  // Runs once. The lookup goes through the process's registry: it waits for a
  // registration that another thread has under way, where the bundle's own
  // handle may not be set yet.
  velliper_page_scripts_register_resource();
  std::array<std::string, kFiles.size()> texts;
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    std::string path = std::string(kScriptsResourcePath) + "/" + kFiles[i];
    platform::GBytesPtr bytes(
        g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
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
