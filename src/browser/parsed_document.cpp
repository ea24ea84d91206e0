#include "browser/parsed_document.h"

#include <webkit/webkit.h>

#include <utility>

#include "browser/page_scripts.h"

namespace velliper::browser {

using platform::GBytesPtr;
using platform::GObjectPtr;

ParsedDocument::ParsedDocument(WebKitNetworkSession* session)
    : session_(WEBKIT_NETWORK_SESSION(g_object_ref(session))) {}

ParsedDocument::~ParsedDocument() {
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
  if (view_) g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void ParsedDocument::Parse(const std::string& bytes, const std::string& character_set,
                           const std::string& address, std::function<void(RootRead)> done) {
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
  if (view_) g_signal_handlers_disconnect_by_data(view_.get(), this);
  cancellable_.reset(g_cancellable_new());
  done_ = std::move(done);
  // No script of the page runs, and nothing it holds is fetched that the
  // parser does not need: its images and media stay away.
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), FALSE);
  webkit_settings_set_auto_load_images(settings.get(), FALSE);
  webkit_settings_set_enable_media(settings.get(), FALSE);
  view_.reset(WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session_.get(),
                                     "settings", settings.get(), nullptr))));
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
  GBytesPtr data(g_bytes_new(bytes.data(), bytes.size()));
  webkit_web_view_load_bytes(view_.get(), data.get(), "text/html",
                             character_set.empty() ? nullptr : character_set.c_str(),
                             address.c_str());
}

void ParsedDocument::OnLoadChanged(WebKitWebView* view, int event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* self = static_cast<ParsedDocument*>(data);
  // Scripts are let run only once the parser is done: none of the page's
  // runs then (its script elements have been passed by), and the read can.
  webkit_settings_set_enable_javascript(webkit_web_view_get_settings(view), TRUE);
  webkit_web_view_evaluate_javascript(
      view,
      "document instanceof HTMLDocument ? (document.documentElement ? "
      "document.documentElement.outerHTML.toWellFormed() : null) : false",
      -1, kScriptWorld, nullptr, self->cancellable_.get(), OnRead, self);
}

void ParsedDocument::OnRead(GObject* view, GAsyncResult* result, gpointer data) {
  GError* raw_error = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
  platform::GErrorPtr error(raw_error);
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<ParsedDocument*>(data);
  if (error) return self->Finish({RootRead::Status::kFailed, {}, error->message});
  if (jsc_value_is_boolean(value.get())) return self->Finish({RootRead::Status::kNotHtml, {}, {}});
  if (!jsc_value_is_string(value.get())) return self->Finish({RootRead::Status::kNullRoot, {}, {}});
  GBytesPtr utf8(jsc_value_to_string_as_bytes(value.get()));
  gsize length = 0;
  const auto* text = static_cast<const char*>(g_bytes_get_data(utf8.get(), &length));
  self->Finish({RootRead::Status::kOk, std::string(text, length), {}});
}

void ParsedDocument::Finish(RootRead read) {
  // The view and its process go at once: a parse is seldom asked twice.
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  view_.reset();
  auto done = std::move(done_);
  done(std::move(read));
}

}  // namespace velliper::browser
