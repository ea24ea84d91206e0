#include "browser/page_process.h"

#include <glibmm/main.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <csignal>
#include <memory>

#include "platform/processes.h"

namespace velliper::browser {

PageProcess::PageProcess(WebKitWebView* view, bool renews) : view_(view), renews_(renews) {}

PageProcess::~PageProcess() {
  unresponsive_.disconnect();
  renewal_idle_.disconnect();
  mapping_watch_.disconnect();
}

void PageProcess::NoteDocumentBytes(std::size_t bytes) {
  if (bytes >= kMappingsLookBytes) held_large_ = true;
  if (renews_ && bytes >= renewal_bytes_ && !renewal_due_) {
    g_debug("a document of %zu bytes: the next page gets a new process", bytes);
    renewal_due_ = true;
  }
}

std::size_t PageProcess::MappingLimit() {
  if (mapping_limit_ == 0) mapping_limit_ = platform::MappingLimit();
  return mapping_limit_;
}

void PageProcess::LookAtMappings() {
  if (!renews_ || renewal_due_ || !held_large_) return;
  // The engine names no process of a view: each of ours is looked at.
  for (pid_t pid : platform::DescendantsNamed("WebKitWebProcess")) {
    const std::optional<std::size_t> mappings = platform::MappingCount(pid);
    if (mappings && *mappings >= MappingLimit() / kRenewalShareOfMappings) {
      g_debug("page process %d has %zu mappings of %zu: the next page gets a new process",
              static_cast<int>(pid), *mappings, MappingLimit());
      renewal_due_ = true;
      return;
    }
  }
}

void PageProcess::LoadFinished() {
  history_moves_.clear();
  LookAtMappings();
}

void PageProcess::RenewIfDue() {
  // Reads since the load may have left more.
  LookAtMappings();
  if (!renewal_due_) return;
  renewal_due_ = held_large_ = false;
  history_moves_.clear();
  g_debug("renewing the page's process");
  renewing_ = true;
  webkit_web_view_terminate_web_process(view_);
  renewing_ = false;
}

void PageProcess::LoadStarted() {
  if (mapping_watch_.connected()) return;
  mapping_watch_ = Glib::signal_timeout().connect_seconds(
      [this] {
        if (!webkit_web_view_is_loading(view_)) return false;
        for (pid_t pid : platform::DescendantsNamed("WebKitWebProcess")) {
          const std::optional<std::size_t> mappings = platform::MappingCount(pid);
          // The engine reports the end as it reports a crash.
          if (mappings && *mappings + kSpareMappings >= MappingLimit()) {
            g_debug("page process %d has %zu mappings of %zu: ended", static_cast<int>(pid),
                    *mappings, MappingLimit());
            ::kill(pid, SIGKILL);
          }
        }
        return true;
      },
      kMappingWatchSeconds);
}

void PageProcess::ResponsivenessChanged() {
  unresponsive_.disconnect();
  if (webkit_web_view_get_is_web_process_responsive(view_)) return;
  unresponsive_ = Glib::signal_timeout().connect_seconds(
      [this] {
        // The engine reports the end as it reports a crash.
        if (!webkit_web_view_get_is_web_process_responsive(view_)) {
          g_debug("the page's process has not answered for %u s: ended", kUnresponsiveSeconds);
          webkit_web_view_terminate_web_process(view_);
        }
        return false;
      },
      kUnresponsiveSeconds);
}

bool PageProcess::DecidePolicy(WebKitPolicyDecision* decision, int type,
                               std::function<bool(WebKitURIRequest*)> load_again) {
  // The window's own loads renewed the process before they began.
  if (!renewal_due_) return false;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // A move in the history or a reload, asked again, would be a new page in
    // the history. The engine names no frame here: the page's is known by
    // its response.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    if (kind != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
        kind != WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED && kind != WEBKIT_NAVIGATION_TYPE_OTHER) {
      history_moves_.emplace_back(
          webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    }
    return false;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return false;
  // A form's post stays in its process, as its request has no body to send
  // again; so do the moves in the history and reloads.
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
  const char* method = webkit_uri_request_get_http_method(request);
  const std::string uri = webkit_uri_request_get_uri(request);
  if ((method != nullptr && g_ascii_strcasecmp(method, "GET") != 0) ||
      std::find(history_moves_.begin(), history_moves_.end(), uri) != history_moves_.end()) {
    return false;
  }
  // The response is held, and nothing of it reaches the page's process: the
  // load is asked again, from the main loop rather than inside the engine's
  // question.
  renewal_idle_.disconnect();
  renewal_idle_ = Glib::signal_idle().connect(
      [this, load_again = std::move(load_again),
       held = std::shared_ptr<WebKitPolicyDecision>(WEBKIT_POLICY_DECISION(g_object_ref(decision)),
                                                    g_object_unref),
       again = std::shared_ptr<WebKitURIRequest>(WEBKIT_URI_REQUEST(g_object_ref(request)),
                                                 g_object_unref)] {
        if (!renewal_due_ || !load_again(again.get())) webkit_policy_decision_use(held.get());
        return false;
      });
  return true;
}

}  // namespace velliper::browser
