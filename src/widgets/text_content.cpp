#include "widgets/text_content.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "text/utf8.h"

namespace {

// The toolkit sends what it holds in one request once the reader is ready
// for more, which is at most two pieces: well under the 16 MB that an X
// server with big requests (every current one) takes, and large enough that
// few round trips are made.
constexpr gsize kPiece = 4 * 1024 * 1024;

const char* kMimeTypes[] = {"text/plain;charset=utf-8", "text/plain"};

// The toolkit serves X11's older text forms (STRING, TEXT, COMPOUND_TEXT)
// through a converter that needs the text whole, hands its result to the X
// server in one request (which fails from 16 MB on and leaves the clipboard
// stuck), and reads the text as if it were Latin-1 already (each byte of a
// character beyond ASCII arrives as a character of its own). The text goes
// to the stream beneath the converter instead, in Latin-1, which all three
// forms hold, in pieces; the converter still ends the transfer when the
// stream is closed.

// Bytes that own the string they are: a text is held once, not copied.
GBytes* BytesOf(std::string text) {
  // The bytes own the text from here.
  std::string* owned = std::make_unique<std::string>(std::move(text)).release();
  return g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
}

struct VelliperTextContent {
  GdkContentProvider parent;
  GBytes* bytes;
};

struct VelliperTextContentClass {
  GdkContentProviderClass parent_class;
};

G_DEFINE_TYPE(VelliperTextContent, velliper_text_content, GDK_TYPE_CONTENT_PROVIDER)

// One write to one reader: where it has got to.
struct Transfer {
  GBytes* bytes;
  GOutputStream* stream;
  gsize offset;
};

void WriteNextPiece(GTask* task) {
  auto* transfer = static_cast<Transfer*>(g_task_get_task_data(task));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(transfer->bytes, &size));
  if (transfer->offset >= size) {
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
    return;
  }
  gsize piece = std::min(kPiece, size - transfer->offset);
  g_output_stream_write_all_async(
      transfer->stream, data + transfer->offset, piece, g_task_get_priority(task),
      g_task_get_cancellable(task),
      [](GObject* stream, GAsyncResult* result, gpointer data) {
        auto* task = static_cast<GTask*>(data);
        gsize written = 0;
        GError* error = nullptr;
        if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, &written, &error)) {
          g_task_return_error(task, error);
          g_object_unref(task);
          return;
        }
        static_cast<Transfer*>(g_task_get_task_data(task))->offset += written;
        // Not from inside the stream's own completion: the X11 stream is
        // still settling its state when it reports a piece written.
        g_idle_add_full(
            g_task_get_priority(task),
            [](gpointer task) {
              WriteNextPiece(static_cast<GTask*>(task));
              return G_SOURCE_REMOVE;
            },
            task, nullptr);
      },
      task);
}

GdkContentFormats* RefFormats(GdkContentProvider*) {
  return gdk_content_formats_new(kMimeTypes, G_N_ELEMENTS(kMimeTypes));
}

void WriteMimeTypeAsync(GdkContentProvider* provider, const char* mime_type, GOutputStream* stream,
                        int io_priority, GCancellable* cancellable, GAsyncReadyCallback callback,
                        gpointer user_data) {
  GTask* task = g_task_new(provider, cancellable, callback, user_data);
  g_task_set_priority(task, io_priority);
  g_task_set_source_tag(task, reinterpret_cast<gpointer>(WriteMimeTypeAsync));
  if (std::find_if(std::begin(kMimeTypes), std::end(kMimeTypes), [&](const char* type) {
        return std::strcmp(type, mime_type) == 0;
      }) == std::end(kMimeTypes)) {
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED,
                            "Cannot provide contents as “%s”", mime_type);
    g_object_unref(task);
    return;
  }
  auto* self = reinterpret_cast<VelliperTextContent*>(provider);
  GBytes* bytes = g_bytes_ref(self->bytes);
  if (G_IS_CONVERTER_OUTPUT_STREAM(stream)) {
    stream = g_filter_output_stream_get_base_stream(G_FILTER_OUTPUT_STREAM(stream));
    gsize size = 0;
    const auto* utf8 = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    GBytes* latin1 = BytesOf(velliper::Latin1Text({utf8, size}));
    g_bytes_unref(bytes);
    bytes = latin1;
  }
  auto transfer =
      std::make_unique<Transfer>(Transfer{bytes, G_OUTPUT_STREAM(g_object_ref(stream)), 0});
  g_task_set_task_data(task, transfer.release(), [](gpointer data) {
    std::unique_ptr<Transfer> transfer(static_cast<Transfer*>(data));
    g_bytes_unref(transfer->bytes);
    g_object_unref(transfer->stream);
  });
  WriteNextPiece(task);
}

gboolean WriteMimeTypeFinish(GdkContentProvider*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

void Finalize(GObject* object) {
  g_bytes_unref(reinterpret_cast<VelliperTextContent*>(object)->bytes);
  G_OBJECT_CLASS(velliper_text_content_parent_class)->finalize(object);
}

void velliper_text_content_class_init(VelliperTextContentClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  GdkContentProviderClass* provider = GDK_CONTENT_PROVIDER_CLASS(klass);
  provider->ref_formats = RefFormats;
  provider->write_mime_type_async = WriteMimeTypeAsync;
  provider->write_mime_type_finish = WriteMimeTypeFinish;
}

void velliper_text_content_init(VelliperTextContent*) {}

}  // namespace

namespace velliper {

Glib::RefPtr<Gdk::ContentProvider> TextContent(std::string text) {
  auto* content =
      static_cast<VelliperTextContent*>(g_object_new(velliper_text_content_get_type(), nullptr));
  content->bytes = BytesOf(std::move(text));
  return Glib::wrap(GDK_CONTENT_PROVIDER(content));
}

}  // namespace velliper
