// Loads as the engine reports them, and the page's process ending.
#include <glibmm/main.h>
#include <webkit/webkit.h>

#include "browser/web_browser.h"

namespace velliper::browser {
namespace {

LoadEvent ToLoadEvent(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      return LoadEvent::kStarted;
    case WEBKIT_LOAD_REDIRECTED:
      return LoadEvent::kRedirected;
    case WEBKIT_LOAD_COMMITTED:
      return LoadEvent::kCommitted;
    case WEBKIT_LOAD_FINISHED:
      break;
  }
  return LoadEvent::kFinished;
}

}  // namespace

void WebBrowser::OnLoadChanged(WebKitWebView*, int event, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  auto load_event = static_cast<WebKitLoadEvent>(event);
  if (load_event == WEBKIT_LOAD_STARTED) {
    ++self->load_id_;
    self->process_gone_ = false;
    self->load_stopped_ = false;
  }
  if (load_event == WEBKIT_LOAD_COMMITTED) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(self->view_.get());
    self->document_resource_.reset(resource != nullptr ? WEBKIT_WEB_RESOURCE(g_object_ref(resource))
                                                       : nullptr);
  }
  self->ready_state_.OnLoadEvent(ToLoadEvent(load_event));
  // A stopped load tells nothing more: the status line keeps saying so.
  if (self->load_stopped_) return;
  self->progress_change_.emit();
  if (load_event == WEBKIT_LOAD_FINISHED) self->document_complete_.emit();
}

gboolean WebBrowser::OnLoadFailed(WebKitWebView*, int, char*, GError* error, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // Stopped by the user, not replaced by another load: it ends, but not as a document.
  if (self->stop_asked_ &&
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    self->load_stopped_ = true;
  }
  self->stop_asked_ = false;
  return FALSE;
}

void WebBrowser::OnProgressNotify(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  if (self->process_gone_ || self->load_stopped_) return;  // the status tells of the stop
  self->progress_change_.emit();
}

void WebBrowser::OnWebProcessTerminated(WebKitWebView*, int, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // No answer comes from a process that is gone: what is under way ends now.
  ++self->load_id_;
  g_cancellable_cancel(self->cancellable_.get());
  self->cancellable_.reset(g_cancellable_new());
  // Until the next load there is no document to read.
  self->process_gone_ = true;
  self->page_stopped_.emit();
}

void WebBrowser::OnResponsiveNotify(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  self->unresponsive_.disconnect();
  if (webkit_web_view_get_is_web_process_responsive(self->view_.get())) return;
  self->unresponsive_ = Glib::signal_timeout().connect_seconds(
      [self] {
        // The engine reports the end as it reports a crash.
        if (!webkit_web_view_get_is_web_process_responsive(self->view_.get())) {
          webkit_web_view_terminate_web_process(self->view_.get());
        }
        return false;
      },
      kUnresponsiveSeconds);
}

}  // namespace velliper::browser
