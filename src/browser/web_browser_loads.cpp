// Loads as the engine reports them, and the page's process ending or renewed.
#include <glibmm/main.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "browser/failed_load_page.h"
#include "browser/web_browser.h"

namespace velliper::browser {

using platform::GObjectPtr;

namespace {

// The engine's words for it, which it does not report itself.
constexpr const char* kRestrictedPortReason = "Not allowed to use restricted network port";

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
  const char* current = webkit_web_view_get_uri(self->view_.get());
  const std::string uri = current != nullptr ? current : "";
  const bool failure_page = !self->failure_page_.empty() && uri == self->failure_page_;
  if (load_event == WEBKIT_LOAD_STARTED && !failure_page) {
    ++self->load_id_;
    self->process_gone_ = false;
    self->load_stopped_ = false;
    self->load_failed_ = false;
    self->failure_reported_ = false;
    self->started_uri_ = uri;
    self->dialogs_->LoadStarted();
    self->process_->LoadStarted();
  }
  if (load_event == WEBKIT_LOAD_COMMITTED && failure_page) {
    // Our page about a failure: the load stays failed. The engine may let it
    // take the place of a load asked for after it (seen with WebKitGTK 2.50.6); that
    // load is asked again.
    self->failure_page_.clear();
    self->load_failed_ = true;
    if (self->loads_asked_ != self->failure_asked_) {
      webkit_web_view_load_uri(self->view_.get(), self->started_uri_.c_str());
    }
    return;
  }
  if (load_event == WEBKIT_LOAD_COMMITTED) {
    self->failure_page_.clear();
    // The engine puts an empty page in the place of an address on a port it
    // refuses, without a failure of the load (seen with WebKitGTK 2.50.6).
    if (!self->load_failed_ && uri == "about:blank" && !self->started_uri_.empty() &&
        self->started_uri_ != "about:blank") {
      return self->ShowFailure(self->started_uri_, kRestrictedPortReason);
    }
  }
  if (load_event == WEBKIT_LOAD_FINISHED) {
    self->process_->LoadFinished();
    // What the process holds goes by the document it received, whichever of
    // its views is read: the text of a large document is much smaller.
    WebKitURIResponse* response =
        self->document_resource_ ? webkit_web_resource_get_response(self->document_resource_.get())
                                 : nullptr;
    const guint64 length =
        response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
    if (length > 0) {
      self->NoteDocumentBytes(static_cast<std::size_t>(length));
    } else if (response != nullptr) {
      self->NoteBodySize();  // sent without a length: in chunks
    }
  }
  if (load_event == WEBKIT_LOAD_COMMITTED) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(self->view_.get());
    self->document_resource_.reset(resource != nullptr ? WEBKIT_WEB_RESOURCE(g_object_ref(resource))
                                                       : nullptr);
  }
  self->ready_state_.OnLoadEvent(ToLoadEvent(load_event));
  // A stopped or failed load tells nothing more: the status line keeps saying so.
  if (self->load_stopped_ || self->load_failed_) return;
  self->progress_change_.emit();
  // A load that failed, also one that gave way to another, is no document.
  if (load_event == WEBKIT_LOAD_FINISHED && !std::exchange(self->failure_reported_, false)) {
    self->document_complete_.emit();
  }
}

gboolean WebBrowser::OnLoadFailed(WebKitWebView*, int, char* uri, GError* error, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  self->failure_reported_ = true;
  const bool cancelled =
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  // Stopped by the user, not replaced by another load: it ends, but not as a document.
  if (self->stop_asked_ && cancelled) self->load_stopped_ = true;
  self->stop_asked_ = false;
  // A load that gave way to another, or a response that is saved rather than
  // shown, ends without a word; so does our own page about a failure.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    self->not_shown_.emit();
    return FALSE;
  }
  if (cancelled || self->load_failed_) return FALSE;
  self->ShowFailure(uri != nullptr ? uri : "", error != nullptr ? error->message : "");
  return TRUE;
}

void WebBrowser::ShowFailure(const std::string& address, const std::string& reason) {
  load_failed_ = true;
  load_failed_signal_.emit(address, reason);
  // Loaded as a page of its own once the engine is done with the failed load,
  // and only if no other load began meanwhile: loaded from inside the
  // engine's report, it could take the place of a load the user asked for next.
  failure_idle_.disconnect();
  failure_idle_ =
      Glib::signal_idle().connect([this, id = load_id_, asked = loads_asked_, address, reason] {
        if (load_id_ == id && loads_asked_ == asked && load_failed_) {
          failure_page_ = address;
          failure_asked_ = loads_asked_;
          webkit_web_view_load_alternate_html(view_.get(), FailedLoadPage(address, reason).c_str(),
                                              address.c_str(), nullptr);
        }
        return false;
      });
}

void WebBrowser::OnProgressNotify(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // The status tells of the stop or the failure.
  if (self->process_gone_ || self->load_stopped_ || self->load_failed_) return;
  self->progress_change_.emit();
}

void WebBrowser::OnWebProcessTerminated(WebKitWebView*, int, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // No answer comes from a process that is gone: what is under way ends now.
  ++self->load_id_;
  g_cancellable_cancel(self->cancellable_.get());
  self->cancellable_.reset(g_cancellable_new());
  self->process_->Ended();
  // Ended for the next load, which follows at once: nothing stopped.
  if (self->process_->Renewing()) return;
  g_debug("the page's process ended");
  // Until the next load there is no document to read.
  self->process_gone_ = true;
  self->page_stopped_.emit();
}

void WebBrowser::OnResponsiveNotify(GObject*, GParamSpec*, gpointer data) {
  static_cast<WebBrowser*>(data)->process_->ResponsivenessChanged();
}

void WebBrowser::NoteDocumentBytes(std::size_t bytes) {
  process_->NoteDocumentBytes(bytes);
}

void WebBrowser::RenewProcess() {
  process_->RenewIfDue();
}

gboolean WebBrowser::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type,
                                    gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // A page's own move, held for a new process: stopped and asked again as
  // the window's own, unless another load began meanwhile.
  return self->process_->DecidePolicy(decision, type,
                                      [self, id = self->load_id_](WebKitURIRequest* request) {
                                        if (self->load_id_ != id) return false;
                                        webkit_web_view_stop_loading(self->view_.get());
                                        ++self->loads_asked_;
                                        self->RenewProcess();
                                        webkit_web_view_load_request(self->view_.get(), request);
                                        return true;
                                      });
}

}  // namespace velliper::browser
