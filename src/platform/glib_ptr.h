#pragma once

#include <glib-object.h>

#include <memory>

namespace velliper::platform {

// Owners of the GLib objects and memory that the C APIs hand over.

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference of a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

// Owns memory from g_malloc, such as a string the caller is to free.
template <typename T = char>
using GMallocPtr = std::unique_ptr<T, GFree>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace velliper::platform
