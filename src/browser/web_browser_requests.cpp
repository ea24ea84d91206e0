// The requests of the page shown, counted for a reader that waits until the
// page has stopped asking for more.
#include <webkit/webkit.h>

#include <memory>

#include "browser/web_browser.h"

namespace velliper::browser {

// One resource's part in the count; it goes with the resource.
struct WebBrowser::RequestWatch {
  std::weak_ptr<RequestCount> count;
  std::uint64_t generation = 0;
  bool answered = false;
  bool ended = false;

  // The count this resource still belongs to, if any.
  RequestCount* Count() const {
    RequestCount* counted = count.lock().get();
    return counted != nullptr && counted->generation == generation ? counted : nullptr;
  }
  static void OnResponse(WebKitWebResource*, GParamSpec*, gpointer data) {
    auto* watch = static_cast<RequestWatch*>(data);
    RequestCount* count = watch->Count();
    if (count == nullptr || watch->answered || watch->ended) return;
    watch->answered = true;
    --count->waiting;
    count->last_change = g_get_monotonic_time();
  }
  static void OnEnd(WebKitWebResource*, gpointer data) {
    auto* watch = static_cast<RequestWatch*>(data);
    RequestCount* count = watch->Count();
    if (count == nullptr || watch->ended) return;
    watch->ended = true;
    if (!watch->answered) --count->waiting;
    --count->open;
    count->last_change = g_get_monotonic_time();
  }
  static void OnFailed(WebKitWebResource* resource, GError*, gpointer data) {
    OnEnd(resource, data);
  }
};

void WebBrowser::CountRequests() {
  if (requests_) return;
  requests_ = std::make_shared<RequestCount>();
  g_signal_connect(view_.get(), "resource-load-started", G_CALLBACK(OnResourceLoadStarted), this);
}

WebBrowser::RequestCount WebBrowser::Requests() const {
  return requests_ ? *requests_ : RequestCount{};
}

void WebBrowser::ResetRequests() {
  if (!requests_) return;
  const std::uint64_t generation = requests_->generation + 1;
  *requests_ = RequestCount{};
  requests_->generation = generation;
  requests_->last_change = g_get_monotonic_time();
}

void WebBrowser::OnResourceLoadStarted(WebKitWebView*, WebKitWebResource* resource,
                                       WebKitURIRequest*, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  RequestCount& count = *self->requests_;
  ++count.open;
  ++count.waiting;
  count.last_change = g_get_monotonic_time();
  auto watch = std::make_unique<RequestWatch>();
  watch->count = self->requests_;
  watch->generation = count.generation;
  RequestWatch* held = watch.get();
  g_signal_connect(resource, "notify::response", G_CALLBACK(RequestWatch::OnResponse), held);
  g_signal_connect(resource, "failed", G_CALLBACK(RequestWatch::OnFailed), held);
  // The last of its connections owns it, and lets it go with the resource.
  g_signal_connect_data(
      resource, "finished", G_CALLBACK(RequestWatch::OnEnd), watch.release(),
      [](gpointer data, GClosure*) {
        std::unique_ptr<RequestWatch>(static_cast<RequestWatch*>(data));
      },
      GConnectFlags(0));
}

}  // namespace velliper::browser
