/*
 * Compresses a string in memory with GLib's zlib converter, in one call.
 */
#pragma once

#include <gio/gio.h>

#include <string>

namespace velliper::test {

// `text` gzip'd, as a .gz file holds it.
inline std::string Gzipped(const std::string& text) {
  GZlibCompressor* gzip = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1);
  // The spare 1024 bytes leave room for the gzip header and trailer, even when the text is empty.
  std::string out(text.size() + 1024, '\0');
  gsize read = 0, written = 0;
  g_converter_convert(G_CONVERTER(gzip), text.data(), text.size(), out.data(), out.size(),
                      G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
  g_object_unref(gzip);
  out.resize(written);
  return out;
}

}  // namespace velliper::test
