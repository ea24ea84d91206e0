// The web view: its settings, every signal of the engine the program listens
// to, navigation, and what the document is.
#include "browser/web_browser.h"

#include <webkit/webkit.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "browser/app_scheme.h"
#include "browser/page_scripts.h"

namespace velliper::browser {

using platform::GObjectPtr;

namespace {

GObjectPtr<WebKitSettings> BrowserSettings() {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_auto_load_images(settings.get(), TRUE);
  webkit_settings_set_enable_media(settings.get(), TRUE);
  // The page's own developer tools: "Inspect Element" and Ctrl+Shift+I.
  webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
  std::string agent = webkit_settings_get_user_agent(settings.get());
  webkit_settings_set_user_agent(settings.get(),
                                 (agent + " " + WebBrowser::kUserAgentToken).c_str());
  return settings;
}

// Every page gets the focus hand-off, and every frame the reads of the
// document as it is built; both answer through message handlers.
constexpr const char* kFocusHandler = "velliperFocus";
constexpr const char* kFrameHandler = "velliperFrame";

void AddScript(WebKitUserContentManager* content, const std::string& source,
               WebKitUserContentInjectedFrames frames, const char* world) {
  // A null world is the page's own.
  constexpr auto kStart = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script =
      world != nullptr ? webkit_user_script_new_for_world(source.c_str(), frames, kStart, world,
                                                          nullptr, nullptr)
                       : webkit_user_script_new(source.c_str(), frames, kStart, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// A script that is an arrow function of the token, called with it.
std::string CalledWithToken(PageScript script, const std::string& token) {
  return std::string("(") + ScriptText(script) + ")('" + token + "');";
}

GObjectPtr<WebKitUserContentManager> PageContent(const std::string& token) {
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler(content.get(), kFocusHandler,
                                                              kScriptWorld);
  webkit_user_content_manager_register_script_message_handler(content.get(), kFrameHandler,
                                                              kScriptWorld);
  AddScript(content.get(), ScriptText(PageScript::kFocusHanding),
            WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, kScriptWorld);
  AddScript(content.get(), CalledWithToken(PageScript::kFrameReader, token),
            WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, kScriptWorld);
  // The builder keeps the shadow roots a page closes, which only the page's
  // own world reaches: it runs there, before the page's scripts.
  AddScript(content.get(), CalledWithToken(PageScript::kPageBuilder, token),
            WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
  return content;
}

// A new secret for each browser: a page that cannot know it cannot make
// its text pass for the mark of a frame.
std::string NewToken() {
  platform::GMallocPtr<> uuid(g_uuid_string_random());
  std::string token;
  for (const char* c = uuid.get(); *c != '\0'; ++c) {
    if (*c != '-') token += *c;
  }
  return "velliper" + token;
}

}  // namespace

SharedSession::SharedSession() : network_(webkit_network_session_new_ephemeral()) {}

WebBrowser::WebBrowser(Session session) : WebBrowser(session, nullptr) {}

WebBrowser::WebBrowser(SharedSession& session)
    : WebBrowser(Session::kEphemeral, session.network_.get()) {}

WebBrowser::WebBrowser(Session session, WebKitNetworkSession* shared)
    : cancellable_(g_cancellable_new()), token_(NewToken()) {
  RegisterAppScheme(webkit_web_context_get_default());

  GObjectPtr<WebKitNetworkSession> ephemeral;
  WebKitNetworkSession* network = webkit_network_session_get_default();
  if (shared != nullptr) {
    network = shared;
  } else if (session == Session::kEphemeral) {
    ephemeral.reset(webkit_network_session_new_ephemeral());
    network = ephemeral.get();
  }
  GObjectPtr<WebKitUserContentManager> content = PageContent(token_);
  Connect(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", network, "settings",
                                       BrowserSettings().get(), "user-content-manager",
                                       content.get(), nullptr)),
          true);
  // Downloads of this window and of the windows its pages open.
  network_.reset(WEBKIT_NETWORK_SESSION(g_object_ref(network)));
  content_ = std::move(content);
  ConnectMainWindowSignals();
}

WebBrowser::WebBrowser(WebBrowser& opener)
    : cancellable_(g_cancellable_new()),
      token_(opener.token_),
      user_actions_(opener.user_actions_) {
  Connect(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener.view(), "settings",
                                   webkit_web_view_get_settings(opener.view()), nullptr)),
      false);
}

void WebBrowser::Connect(WebKitWebView* view, bool own_process) {
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  process_ = std::make_unique<PageProcess>(view_.get(), own_process);
  dialogs_ = std::make_unique<PageDialogs>(view_.get(), user_actions_);
  widget_ = Glib::wrap(GTK_WIDGET(view_.get()));

  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_.get(), "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_.get(), "notify::estimated-load-progress", G_CALLBACK(OnProgressNotify),
                   this);
  g_signal_connect(view_.get(), "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(view_.get(), "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveNotify),
                   this);
  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_.get(), "ready-to-show", G_CALLBACK(OnReadyToShow), this);
  g_signal_connect(view_.get(), "close", G_CALLBACK(OnClose), this);
  g_signal_connect(view_.get(), "notify::title", G_CALLBACK(OnTitleNotify), this);
  WebKitWebInspector* tools = webkit_web_view_get_inspector(view_.get());
  g_signal_connect(tools, "open-window", G_CALLBACK(OnDeveloperToolsOpenWindow), this);
  g_signal_connect(tools, "closed", G_CALLBACK(OnDeveloperToolsClosed), this);
  // Presses of keys and buttons, seen before the page: a page opens at most
  // one window for each.
  user_events_ = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(user_events_, GTK_PHASE_CAPTURE);
  g_signal_connect(user_events_, "event", G_CALLBACK(OnUserEvent), this);
  gtk_widget_add_controller(GTK_WIDGET(view_.get()), user_events_);
}

void WebBrowser::ConnectMainWindowSignals() {
  g_signal_connect(content_.get(), "script-message-received::velliperFocus",
                   G_CALLBACK(OnFocusMessage), this);
  g_signal_connect(content_.get(), "script-message-received::velliperFrame",
                   G_CALLBACK(OnFrameMessage), this);
  downloads_ = std::make_unique<Downloads>(network_.get(), user_actions_);
}

WebBrowser::~WebBrowser() {
  g_cancellable_cancel(cancellable_.get());
  g_cancellable_cancel(keeping_.get());
  // The engine may keep the view, and the session outlives us.
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(user_events_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_inspector(view_.get()), this);
  if (content_) g_signal_handlers_disconnect_by_data(content_.get(), this);
  if (network_) g_signal_handlers_disconnect_by_data(network_.get(), this);
  failure_idle_.disconnect();
  frame_timeout_.disconnect();
  // The page's process, which the windows its pages opened share, goes with
  // the window that owns it, at once: also when it no longer answers, which
  // would keep it from ever seeing that we are gone.
  if (network_) webkit_web_view_terminate_web_process(view_.get());
}

// A load the window asks for is the user's action: the typed address, Back,
// Forward, Refresh.
void WebBrowser::BeginOwnLoad() {
  ++*user_actions_;
  ++loads_asked_;
  // The page shown goes, its dialogs with it: a page that waits on one
  // could not take the load.
  page_left_.emit();
  RenewProcess();
}

void WebBrowser::Navigate(const std::string& address) {
  BeginOwnLoad();
  ResetRequests();
  if (request_headers_.empty()) return webkit_web_view_load_uri(view_.get(), address.c_str());
  GObjectPtr<WebKitURIRequest> request(webkit_uri_request_new(address.c_str()));
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request.get());
  for (const auto& [name, value] : request_headers_) {
    if (headers != nullptr) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  webkit_web_view_load_request(view_.get(), request.get());
}

bool WebBrowser::GoBack() {
  if (!webkit_web_view_can_go_back(view_.get())) return false;
  BeginOwnLoad();
  webkit_web_view_go_back(view_.get());
  return true;
}

bool WebBrowser::GoForward() {
  if (!webkit_web_view_can_go_forward(view_.get())) return false;
  BeginOwnLoad();
  webkit_web_view_go_forward(view_.get());
  return true;
}

void WebBrowser::ShowDeveloperTools() {
  developer_tools_shown_ = true;
  webkit_web_inspector_show(webkit_web_view_get_inspector(view_.get()));
}

void WebBrowser::ToggleDeveloperTools() {
  if (developer_tools_shown_) return CloseDeveloperTools();
  ShowDeveloperTools();
}

void WebBrowser::CloseDeveloperTools() {
  webkit_web_inspector_close(webkit_web_view_get_inspector(view_.get()));
}

gboolean WebBrowser::OnDeveloperToolsOpenWindow(WebKitWebInspector* inspector, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  if (self->developer_tools_opened_.empty()) return FALSE;  // the engine's own window
  auto* view = GTK_WIDGET(webkit_web_inspector_get_web_view(inspector));
  // The inspected address is not known yet when the tools first open.
  self->developer_tools_opened_.emit(*Glib::wrap(view), self->DocumentUrl());
  return TRUE;
}

void WebBrowser::OnDeveloperToolsClosed(WebKitWebInspector*, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  self->developer_tools_shown_ = false;
  self->developer_tools_closed_.emit();
}

void WebBrowser::Refresh() {
  BeginOwnLoad();
  webkit_web_view_reload(view_.get());
}

void WebBrowser::Stop() {
  stop_asked_ = IsLoading();
  // What the engine reports of the load before its cancel arrives tells
  // nothing more: the load is stopped from now until the next one starts.
  if (stop_asked_) {
    load_stopped_ = true;
    // Only for someone who shows the stopped page: --dump reads none.
    if (!stopped_.empty()) KeepStoppedSource();
  }
  webkit_web_view_stop_loading(view_.get());
}

bool WebBrowser::IsLoading() const {
  return webkit_web_view_is_loading(view_.get());
}

bool WebBrowser::HasDocument() const {
  return !process_gone_ && !load_failed_ &&
         webkit_web_view_get_main_resource(view_.get()) != nullptr &&
         webkit_web_view_get_uri(view_.get()) != nullptr;
}

std::string WebBrowser::DocumentUrl() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri != nullptr ? uri : "";
}

WebBrowser::Response WebBrowser::DocumentResponse() const {
  WebKitURIResponse* response =
      document_resource_ ? webkit_web_resource_get_response(document_resource_.get()) : nullptr;
  if (response == nullptr) return {};
  const char* mime = webkit_uri_response_get_mime_type(response);
  Response answer{
      webkit_uri_response_get_status_code(response), mime != nullptr ? mime : "", {}, {}, {}};
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (const char* phrase = soup_status_get_phrase(answer.status)) answer.reason = phrase;
  if (headers != nullptr) {
    SoupMessageHeadersIter each;
    soup_message_headers_iter_init(&each, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&each, &name, &value)) {
      answer.headers.emplace_back(name, value);
    }
  }
  const char* retry = headers ? soup_message_headers_get_one(headers, "Retry-After") : nullptr;
  if (retry == nullptr) return answer;
  const std::string text = retry;
  if (!text.empty() && text.size() < 10 &&
      std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    answer.retry_after_seconds = static_cast<unsigned int>(std::stoul(text));
  } else {
    using Time = std::unique_ptr<GDateTime, decltype(&g_date_time_unref)>;
    const Time when(soup_date_time_new_from_http_string(retry), &g_date_time_unref);
    const Time now(g_date_time_new_now_utc(), &g_date_time_unref);
    if (when) {
      const GTimeSpan wait = g_date_time_difference(when.get(), now.get()) / G_TIME_SPAN_SECOND;
      answer.retry_after_seconds = static_cast<unsigned int>(std::max<GTimeSpan>(0, wait));
    }
  }
  return answer;
}

void WebBrowser::SetJavaScript(bool enabled) {
  // Off for the page's markup only: the program's reads are scripts too. The
  // engine then drops the page's script elements and handlers as it parses.
  webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(view_.get()), enabled);
}

void WebBrowser::KeepTimersAsShown() {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::string_view(webkit_feature_get_identifier(feature)) ==
        "HiddenPageDOMTimerThrottling") {
      webkit_settings_set_feature_enabled(webkit_web_view_get_settings(view_.get()), feature,
                                          FALSE);
    }
  }
  webkit_feature_list_unref(features);
}

void WebBrowser::SetUserAgent(const std::string& agent) {
  webkit_settings_set_user_agent(webkit_web_view_get_settings(view_.get()),
                                 (agent + " " + kUserAgentToken).c_str());
}

bool WebBrowser::DocumentIsHtml() const {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_.get());
  WebKitURIResponse* response =
      resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  const char* mime = response != nullptr ? webkit_uri_response_get_mime_type(response) : nullptr;
  if (mime == nullptr) return true;
  const std::string type = mime;
  const bool xml = type == "text/xml" || type == "application/xml" ||
                   (type.size() > 4 && type.ends_with("+xml"));
  return !xml;
}

std::string WebBrowser::Title() const {
  const char* title = webkit_web_view_get_title(view_.get());
  return title != nullptr ? title : "";
}

}  // namespace velliper::browser
