#include "browser/web_browser.h"

#include <fcntl.h>
#include <glibmm/main.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "browser/app_scheme.h"
#include "core/download_name.h"
#include "core/file_io.h"
#include "core/file_replacement.h"

namespace velliper::browser {

using platform::GBytesPtr;
using platform::GErrorPtr;
using platform::GMallocPtr;
using platform::GObjectPtr;

namespace {

// Document reads run in a script world of their own, so that a page that
// redefines outerHTML or outerText cannot change what they return.
constexpr const char* kScriptWorld = "velliper";

// Starts read `id` of the root element's `property`: false for a document
// that is not HTML, null without a root element, the text itself when it is
// at most `units` long, else its length, with the text kept for the pieces.
constexpr const char* kReadRootBody = R"(
  if (!(document instanceof HTMLDocument)) return false;
  const root = document.documentElement;
  if (!root) return null;
  // A root that is no HTML element (an SVG or MathML one) has no outerText:
  // its text is what it has.
  let text = root[property];
  if (typeof text !== 'string') text = root.textContent || '';
  if (text.length <= units) return text;
  globalThis.velliperReads = globalThis.velliperReads || new Map();
  velliperReads.set(id, {text, at: 0});
  return text.length;)";

// The next piece of at most `units` of read `id`, or null once every piece is out.
constexpr const char* kReadPieceBody = R"(
  const reads = globalThis.velliperReads;
  const read = reads.get(id);
  const text = read.text;
  if (read.at >= text.length) {
    reads.delete(id);
    return null;
  }
  let end = Math.min(read.at + units, text.length);
  // A surrogate pair stays in one piece, or each half would be lost.
  const last = text.charCodeAt(end - 1);
  if (end < text.length && last >= 0xD800 && last <= 0xDBFF) --end;
  const piece = text.slice(read.at, end);
  read.at = end;
  return piece;)";

// The arguments of a read's function; a floating reference, which the call takes.
GVariant* ReadArguments(std::uint64_t id, const char* property = nullptr) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "id", g_variant_new_uint64(id));
  g_variant_builder_add(&builder, "{sv}", "units",
                        g_variant_new_int32(WebBrowser::kReadPieceUnits));
  if (property != nullptr) {
    g_variant_builder_add(&builder, "{sv}", "property", g_variant_new_string(property));
  }
  return g_variant_builder_end(&builder);
}

constexpr const char* kForgetReads = "globalThis.velliperReads?.clear(); null";

constexpr const char* kReadCharacterSet =
    "document instanceof HTMLDocument ? document.characterSet : null";

bool IsCancelled(const GError* error) {
  return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// What a script returned, or the engine's error.
struct ScriptAnswer {
  GObjectPtr<JSCValue> value;
  GErrorPtr error;
};

ScriptAnswer FinishScript(GObject* view, GAsyncResult* result) {
  GError* error = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
  return {std::move(value), GErrorPtr(error)};
}

ScriptAnswer FinishCall(GObject* view, GAsyncResult* result) {
  GError* error = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error));
  return {std::move(value), GErrorPtr(error)};
}

// Appends the UTF-8 of a string value to `text`, and lets the value go. The
// length comes with the bytes: a NUL that a page put in its text does not
// end it.
void AppendString(std::string& text, GObjectPtr<JSCValue> value) {
  GBytesPtr utf8(jsc_value_to_string_as_bytes(value.get()));
  value.reset();  // the engine's copy is not needed while the pane fills
  gsize length = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(utf8.get(), &length));
  // Room for the line break the pane adds, so that it is added in place.
  if (text.capacity() < text.size() + length + 2) {
    text.reserve(std::max(text.size() + length + 2, 2 * text.capacity()));
  }
  text.append(data, length);
}

// A new file, mode 0600, that replaces whatever was at the path.
bool WritePrivateFile(const std::string& path, const guchar* data, gsize length) {
  FileReplacement file(path);
  return file.fd() >= 0 && WriteAll(SystemFileCalls(), file.fd(), data, length) && file.Commit();
}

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

// What every call to the engine keeps until its answer.
struct WebBrowser::Pending {
  WebBrowser* self;
  std::uint64_t load_id;
  GObjectPtr<GCancellable> cancellable;  // the browser's when the call began

  explicit Pending(WebBrowser* browser)
      : self(browser),
        load_id(browser->load_id_),
        cancellable(G_CANCELLABLE(g_object_ref(browser->cancellable_.get()))) {}

  // The answer is for nobody: the call was cancelled (a newer run, or the
  // browser is gone), or a newer load began.
  bool Stale(const GError* error = nullptr) const {
    return IsCancelled(error) || g_cancellable_is_cancelled(cancellable.get()) ||
           load_id != self->load_id_;
  }
};

struct WebBrowser::PendingRead : Pending {
  PendingRead(WebBrowser* browser, std::function<void(RootRead)> on_done)
      : Pending(browser), id(++browser->read_id_), done(std::move(on_done)) {}

  std::uint64_t id;
  std::string text;  // the pieces so far
  std::function<void(RootRead)> done;
};

struct WebBrowser::PendingSave : Pending {
  PendingSave(WebBrowser* browser, std::string file, WebKitWebResource* main_resource,
              std::function<void(SourceSave)> on_done)
      : Pending(browser),
        path(std::move(file)),
        resource(WEBKIT_WEB_RESOURCE(g_object_ref(main_resource))),
        done(std::move(on_done)) {}

  std::string path;
  std::string character_set;
  GObjectPtr<WebKitWebResource> resource;
  std::function<void(SourceSave)> done;
};

namespace {

GObjectPtr<WebKitSettings> BrowserSettings() {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_auto_load_images(settings.get(), TRUE);
  webkit_settings_set_enable_media(settings.get(), TRUE);
  std::string agent = webkit_settings_get_user_agent(settings.get());
  webkit_settings_set_user_agent(settings.get(),
                                 (agent + " " + WebBrowser::kUserAgentToken).c_str());
  return settings;
}

// Tab at the page's edge: the engine would wrap round inside the page, so the
// script hands the focus back to the window instead. Its list of focusable
// elements is the sequential navigation order of the page's own document.
constexpr const char* kFocusHandler = "velliperFocus";
constexpr const char* kFocusScript = R"(
window.velliperFocusStops = () => {
  const selector = 'a[href], area[href], button, input, select, textarea, iframe, summary, ' +
                   '[tabindex], [contenteditable=""], [contenteditable="true"]';
  const stops = Array.from(document.querySelectorAll(selector)).filter((element) =>
      !element.disabled && element.tabIndex >= 0 && element.getClientRects().length > 0 &&
      getComputedStyle(element).visibility !== 'hidden' &&
      !(element instanceof HTMLInputElement && element.type === 'hidden'));
  const order = (element) => element.tabIndex > 0 ? element.tabIndex : Infinity;
  return stops.sort((a, b) => order(a) - order(b));
};
addEventListener('keydown', (event) => {
  if ((event.key !== 'Tab' && event.keyCode !== 9) || event.altKey || event.ctrlKey ||
      event.metaKey) {
    return;
  }
  const stops = velliperFocusStops();
  const at = stops.indexOf(document.activeElement);
  // With nothing focused, Tab goes to the first element and Shift+Tab leaves.
  const leaving = event.shiftKey ? at <= 0 : at === stops.length - 1;
  if (!leaving) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  if (document.activeElement) document.activeElement.blur();
  window.webkit.messageHandlers.velliperFocus.postMessage(event.shiftKey ? 'back' : 'forward');
}, true);
)";

// Where the focus lands when Tab enters the page: nowhere yet going forward,
// so that the next Tab takes the first element; the last element going back.
constexpr const char* kEnterForward = "if (document.activeElement) document.activeElement.blur();";
constexpr const char* kEnterBackward =
    "if (window.velliperFocusStops) { const s = velliperFocusStops();"
    " if (s.length) s[s.length - 1].focus(); }";

GObjectPtr<WebKitUserContentManager> FocusHandingContent() {
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler(content.get(), kFocusHandler,
                                                              kScriptWorld);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kFocusScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);
  return content;
}

}  // namespace

WebBrowser::WebBrowser(Session session) : cancellable_(g_cancellable_new()) {
  RegisterAppScheme(webkit_web_context_get_default());

  GObjectPtr<WebKitNetworkSession> ephemeral;
  WebKitNetworkSession* network = webkit_network_session_get_default();
  if (session == Session::kEphemeral) {
    ephemeral.reset(webkit_network_session_new_ephemeral());
    network = ephemeral.get();
  }
  GObjectPtr<WebKitUserContentManager> content = FocusHandingContent();
  Connect(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", network, "settings",
                                       BrowserSettings().get(), "user-content-manager",
                                       content.get(), nullptr)));
  g_signal_connect(content.get(), "script-message-received::velliperFocus",
                   G_CALLBACK(OnFocusMessage), this);
  // Downloads of this window and of the windows its pages open.
  network_.reset(WEBKIT_NETWORK_SESSION(g_object_ref(network)));
  g_signal_connect(network, "download-started", G_CALLBACK(OnDownloadStarted), this);
}

void WebBrowser::OnDownloadStarted(GObject*, GObject* object, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // The destination is asked for, never the engine's default folder.
  auto decide = +[](WebKitDownload* download, char* suggested, WebBrowser* browser) -> gboolean {
    if (!browser->download_) {
      webkit_download_cancel(download);
      return TRUE;
    }
    GObjectPtr<WebKitDownload> held(WEBKIT_DOWNLOAD(g_object_ref(download)));
    auto answer = std::make_shared<GObjectPtr<WebKitDownload>>(std::move(held));
    browser->download_(DownloadFileName(suggested != nullptr ? suggested : ""),
                       [answer](const std::string& path) {
                         if (!*answer) return;
                         if (path.empty()) {
                           webkit_download_cancel(answer->get());
                         } else {
                           webkit_download_set_destination(answer->get(), path.c_str());
                         }
                         answer->reset();
                       });
    return TRUE;
  };
  g_signal_connect(object, "decide-destination", G_CALLBACK(decide), self);
}

void WebBrowser::OnFocusMessage(GObject*, gpointer value, gpointer self) {
  GMallocPtr<> direction(jsc_value_to_string(JSC_VALUE(value)));
  static_cast<WebBrowser*>(self)->focus_leaving_.emit(std::string_view(direction.get()) ==
                                                      "forward");
}

WebBrowser::WebBrowser(WebBrowser& opener) : cancellable_(g_cancellable_new()) {
  Connect(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener.view(), "settings",
                                   webkit_web_view_get_settings(opener.view()), nullptr)));
}

void WebBrowser::Connect(WebKitWebView* view) {
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  widget_ = Glib::wrap(GTK_WIDGET(view_.get()));

  // Every signal of the engine that the program listens to, in one place.
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_.get(), "notify::estimated-load-progress", G_CALLBACK(OnProgressNotify),
                   this);
  g_signal_connect(view_.get(), "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_.get(), "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(view_.get(), "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char*, GError* error,
                                  WebBrowser* self) -> gboolean {
                     // Stopped by the user, not replaced by another load: it
                     // ends, but not as a document.
                     if (self->stop_asked_ && g_error_matches(error, WEBKIT_NETWORK_ERROR,
                                                              WEBKIT_NETWORK_ERROR_CANCELLED)) {
                       self->load_stopped_ = true;
                     }
                     self->stop_asked_ = false;
                     return FALSE;
                   }),
                   this);
  // Presses of keys and buttons, seen before the page: a page opens at most
  // one window for each.
  GtkEventController* presses = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(presses, GTK_PHASE_CAPTURE);
  g_signal_connect_swapped(
      presses, "event", G_CALLBACK(+[](WebBrowser* self, GdkEvent* event) {
        GdkEventType type = gdk_event_get_event_type(event);
        if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS || type == GDK_TOUCH_BEGIN) {
          ++self->user_actions_;
        }
        return FALSE;
      }),
      this);
  gtk_widget_add_controller(GTK_WIDGET(view_.get()), presses);
  g_signal_connect_swapped(view_.get(), "ready-to-show",
                           G_CALLBACK(+[](WebBrowser* self) { self->ready_to_show_.emit(); }),
                           this);
  g_signal_connect_swapped(view_.get(), "close",
                           G_CALLBACK(+[](WebBrowser* self) { self->close_.emit(); }), this);
  g_signal_connect_swapped(view_.get(), "notify::title",
                           G_CALLBACK(+[](WebBrowser* self) { self->title_changed_.emit(); }),
                           this);
}

GtkWidget* WebBrowser::OnCreate(WebKitWebView*, gpointer action, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  // Only in answer to the user, and once per action: more are refused
  // without a word, as browsers do.
  if (!webkit_navigation_action_is_user_gesture(static_cast<WebKitNavigationAction*>(action)) ||
      self->user_actions_ == self->popup_action_) {
    return nullptr;
  }
  self->popup_action_ = self->user_actions_;
  WebBrowser* created = self->new_window_ ? self->new_window_() : nullptr;
  // The engine takes a reference of its own to the view it is given.
  return created != nullptr ? GTK_WIDGET(g_object_ref(created->view())) : nullptr;
}

std::string WebBrowser::Title() const {
  const char* title = webkit_web_view_get_title(view_.get());
  return title != nullptr ? title : "";
}

WebBrowser::~WebBrowser() {
  g_cancellable_cancel(cancellable_.get());
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (network_) g_signal_handlers_disconnect_by_data(network_.get(), this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_.get()), this);
}

void WebBrowser::Navigate(const std::string& address) {
  webkit_web_view_load_uri(view_.get(), address.c_str());
}

void WebBrowser::GoBack() {
  if (!webkit_web_view_can_go_back(view_.get())) throw std::runtime_error("No earlier page");
  webkit_web_view_go_back(view_.get());
}

void WebBrowser::Refresh() {
  webkit_web_view_reload(view_.get());
}

void WebBrowser::Stop() {
  stop_asked_ = IsLoading();
  webkit_web_view_stop_loading(view_.get());
}

void WebBrowser::FocusPage(bool from_end) {
  widget_->grab_focus();
  webkit_web_view_evaluate_javascript(view_.get(), from_end ? kEnterBackward : kEnterForward, -1,
                                      kScriptWorld, nullptr, nullptr, nullptr, nullptr);
}

bool WebBrowser::IsLoading() const {
  return webkit_web_view_is_loading(view_.get());
}

bool WebBrowser::HasDocument() const {
  return !process_gone_ && webkit_web_view_get_main_resource(view_.get()) != nullptr &&
         webkit_web_view_get_uri(view_.get()) != nullptr;
}

std::string WebBrowser::DocumentUrl() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri != nullptr ? uri : "";
}

WebBrowser::Size WebBrowser::RequestedSize() const {
  GdkRectangle geometry{0, 0, 0, 0};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_.get()),
                                        &geometry);
  return {std::max(0, geometry.width), std::max(0, geometry.height)};
}

bool WebBrowser::DocumentIsHtml() const {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_.get());
  WebKitURIResponse* response =
      resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  const char* mime = response != nullptr ? webkit_uri_response_get_mime_type(response) : nullptr;
  if (mime == nullptr) return true;
  const std::string type = mime;
  const bool xml = type == "text/xml" || type == "application/xml" ||
                   (type.size() > 4 && type.compare(type.size() - 4, 4, "+xml") == 0);
  return !xml;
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

void WebBrowser::OnLoadChanged(WebKitWebView*, int event, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  auto load_event = static_cast<WebKitLoadEvent>(event);
  if (load_event == WEBKIT_LOAD_STARTED) {
    ++self->load_id_;
    self->process_gone_ = false;
    self->load_stopped_ = false;
  }
  self->ready_state_.OnLoadEvent(ToLoadEvent(load_event));
  // A stopped load tells nothing more: the status line keeps saying so.
  if (self->load_stopped_) return;
  self->progress_change_.emit();
  if (load_event == WEBKIT_LOAD_FINISHED) self->document_complete_.emit();
}

void WebBrowser::OnProgressNotify(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  if (self->process_gone_ || self->load_stopped_) return;  // the status tells of the stop
  self->progress_change_.emit();
}

void WebBrowser::CancelReads() {
  g_cancellable_cancel(cancellable_.get());
  cancellable_.reset(g_cancellable_new());
  // The texts the page keeps for reads in pieces go too.
  webkit_web_view_evaluate_javascript(view_.get(), kForgetReads, -1, kScriptWorld, nullptr, nullptr,
                                      nullptr, nullptr);
}

void WebBrowser::ReadRootElement(RootProperty property, std::function<void(RootRead)> done) {
  if (!HasDocument()) {
    done({RootRead::Status::kNoDocument, {}, {}});
    return;
  }
  auto pending = std::make_unique<PendingRead>(this, std::move(done));
  const char* name = property == RootProperty::kOuterHtml ? "outerHTML" : "outerText";
  GVariant* arguments = ReadArguments(pending->id, name);
  webkit_web_view_call_async_javascript_function(view_.get(), kReadRootBody, -1, arguments,
                                                 kScriptWorld, nullptr, cancellable_.get(),
                                                 OnRootRead, pending.release());
}

void WebBrowser::ReadNextPiece(std::unique_ptr<PendingRead> pending) {
  GVariant* arguments = ReadArguments(pending->id);
  webkit_web_view_call_async_javascript_function(view_.get(), kReadPieceBody, -1, arguments,
                                                 kScriptWorld, nullptr, cancellable_.get(),
                                                 OnPieceRead, pending.release());
}

void WebBrowser::OnRootRead(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
  ScriptAnswer answer = FinishCall(view, result);
  if (pending->Stale(answer.error.get())) return;
  JSCValue* value = answer.value.get();
  if (answer.error) return FailLater(std::move(pending), answer.error->message);
  if (jsc_value_is_boolean(value)) return pending->done({RootRead::Status::kNotHtml, {}, {}});
  if (jsc_value_is_number(value)) {
    pending->text.reserve(static_cast<std::size_t>(jsc_value_to_double(value)) + 2);
    WebBrowser* self = pending->self;
    return self->ReadNextPiece(std::move(pending));
  }
  if (!jsc_value_is_string(value)) return pending->done({RootRead::Status::kNullRoot, {}, {}});
  AppendString(pending->text, std::move(answer.value));
  pending->done({RootRead::Status::kOk, std::move(pending->text), {}});
}

void WebBrowser::FailLater(std::unique_ptr<PendingRead> pending, std::string message) {
  // An error may be the first sign that the page's process has gone, which
  // the engine reports next: the read then ends with the stopped page, not
  // with an error of its own.
  struct Failure {
    std::unique_ptr<PendingRead> pending;
    std::string message;
  };
  auto failure = std::make_shared<Failure>(Failure{std::move(pending), std::move(message)});
  Glib::signal_idle().connect_once([failure] {
    if (failure->pending->Stale()) return;
    failure->pending->done({RootRead::Status::kFailed, {}, std::move(failure->message)});
  });
}

void WebBrowser::OnPieceRead(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
  ScriptAnswer answer = FinishCall(view, result);
  if (pending->Stale(answer.error.get())) return;
  if (answer.error) return FailLater(std::move(pending), answer.error->message);
  if (!jsc_value_is_string(answer.value.get())) {
    return pending->done({RootRead::Status::kOk, std::move(pending->text), {}});
  }
  AppendString(pending->text, std::move(answer.value));
  WebBrowser* self = pending->self;
  self->ReadNextPiece(std::move(pending));
}

void WebBrowser::SaveSource(const std::string& path, std::function<void(SourceSave)> done) {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_.get());
  if (!HasDocument()) {
    done({SourceSave::Status::kNoDocument, {}});
    return;
  }
  // After an interrupted load the main resource may still be the previous page's.
  const char* resource_uri = webkit_web_resource_get_uri(resource);
  if (resource_uri == nullptr || DocumentUrl() != resource_uri) {
    done({SourceSave::Status::kNotSaved, {}});
    return;
  }
  auto pending = std::make_unique<PendingSave>(this, path, resource, std::move(done));
  webkit_web_view_evaluate_javascript(view_.get(), kReadCharacterSet, -1, kScriptWorld, nullptr,
                                      cancellable_.get(), OnCharsetRead, pending.release());
}

void WebBrowser::OnCharsetRead(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  ScriptAnswer answer = FinishScript(view, result);
  if (pending->Stale(answer.error.get())) return;
  WebBrowser* self = pending->self;
  if (answer.error) {
    pending->done({SourceSave::Status::kNotSaved, {}});
    return;
  }
  if (!jsc_value_is_string(answer.value.get())) {
    pending->done({SourceSave::Status::kNotHtml, {}});
    return;
  }
  GMallocPtr<> charset(jsc_value_to_string(answer.value.get()));
  pending->character_set = charset.get();
  WebKitWebResource* resource = pending->resource.get();
  webkit_web_resource_get_data(resource, self->cancellable_.get(), OnSourceData, pending.release());
}

void WebBrowser::OnSourceData(GObject* resource, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  GError* raw_error = nullptr;
  gsize length = 0;
  GMallocPtr<guchar> bytes(webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource),
                                                               result, &length, &raw_error));
  GErrorPtr error(raw_error);
  if (pending->Stale(error.get())) return;
  // The engine hands back one NUL byte for a page of no bytes.
  if (length == 1 && bytes && bytes.get()[0] == 0) length = 0;
  bool saved = !error && WritePrivateFile(pending->path, bytes.get(), length);
  bytes.reset();  // the page's bytes are in the file now; the reader needs the memory
  pending->done({saved ? SourceSave::Status::kSaved : SourceSave::Status::kNotSaved,
                 std::move(pending->character_set)});
}

}  // namespace velliper::browser
