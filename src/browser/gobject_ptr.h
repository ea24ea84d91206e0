/*
 * Deleters that let std::unique_ptr give back GLib references and memory; it does not call them
 * for null, which g_object_unref would not accept.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace velliper::browser {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference of a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

}  // namespace velliper::browser
