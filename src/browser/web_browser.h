#pragma once

#include <gtkmm/widget.h>
#include <sigc++/signal.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/downloads.h"
#include "browser/page_dialogs.h"
#include "browser/page_process.h"
#include "browser/parsed_document.h"
#include "browser/session.h"
#include "core/cookie.h"
#include "core/ready_state.h"
#include "core/root_read.h"
#include "platform/glib_ptr.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebResource WebKitWebResource;
typedef struct _WebKitWebInspector WebKitWebInspector;
typedef struct _WebKitPrintOperation WebKitPrintOperation;
typedef struct _WebKitScriptDialog WebKitScriptDialog;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitURIRequest WebKitURIRequest;
typedef struct _GCancellable GCancellable;
typedef struct _GtkWidget GtkWidget;

namespace velliper::browser {

// The answer to the saving of the page source.
struct SourceSave {
  // kNotSaved: the engine gave no source; kNotWritten: the file could not be.
  enum class Status { kSaved, kNoDocument, kNotHtml, kNotSaved, kNotWritten };
  Status status = Status::kSaved;
  int error = 0;              // of kNotWritten: the system's error code
  std::string character_set;  // as the engine determined it; may be empty
  std::string bytes;          // of ReadSource: the page as received
};

// Whether the document has an element that a selector matches.
enum class ElementQuery { kFound, kMissing, kInvalid, kNoDocument };

// The web engine host: owns the web view, its settings and every signal the
// program listens to. Answers that arrive after a newer load began, or after
// this object is gone, are dropped.
class WebBrowser {
 public:
  static constexpr const char* kUserAgentToken = "Brantover Velliper";
  // A read of a longer text, in UTF-16 units, crosses from the page's
  // process in pieces of this length: whole, it would be held several times
  // over on the way, in both processes. The engine gives back what a piece
  // cost only a while later, so larger pieces raise the window's peak.
  static constexpr int kReadPieceUnits = 1 << 17;

  explicit WebBrowser(Session session);
  explicit WebBrowser(SharedSession& session);
  // A browser for a window that a page of `opener` asks for: it shares the
  // opener's session and process, so that the page reaches it as its opener.
  explicit WebBrowser(WebBrowser& opener);
  ~WebBrowser();
  WebBrowser(const WebBrowser&) = delete;
  WebBrowser& operator=(const WebBrowser&) = delete;

  Gtk::Widget& widget() { return *widget_; }
  WebKitWebView* view() const { return view_.get(); }

  // Whether the pages' own scripts run (the program's reads run all the
  // same; without them a page's document holds none of its scripts), and the
  // user agent in place of the engine's, the program's token added.
  void SetJavaScript(bool enabled);
  void SetUserAgent(const std::string& agent);
  // The requests of the page, once CountRequests was called: those started
  // and not ended, those of them still waiting for their answer (a stream
  // whose answer has begun waits no more), and when either last changed, in
  // g_get_monotonic_time's microseconds. Each Navigate counts anew.
  struct RequestCount {
    int open = 0;
    int waiting = 0;
    std::int64_t last_change = 0;
    std::uint64_t generation = 0;
  };
  void CountRequests();
  // A view that is never shown keeps the timers of a page that is: the
  // engine otherwise slows a hidden page's timers to one a second, and a
  // page that polls looks idle.
  void KeepTimersAsShown();
  RequestCount Requests() const;

  // Headers the page's own request carries, beside the engine's, for the
  // loads of Navigate (not the page's images, scripts and frames).
  void SetRequestHeaders(std::vector<std::pair<std::string, std::string>> headers) {
    request_headers_ = std::move(headers);
  }

  // The page's process (page_process.h), for tests: the size from which it
  // is renewed, and the bound on its mappings in place of the kernel's.
  void SetProcessRenewalBytes(std::size_t bytes) { process_->SetRenewalBytes(bytes); }
  void SetMappingLimit(std::size_t limit) { process_->SetMappingLimit(limit); }

  void Navigate(const std::string& address);
  // False, going nowhere, when there is no earlier, or later, page.
  bool GoBack();
  bool GoForward();
  void Refresh();
  // Stops the load under way. The engine keeps nothing of a stopped page's
  // source, so what came of it is asked for first, and the source view and
  // a save give that; `signal_stopped` tells, once it is there, that a page
  // of the stopped load is shown (not where the load had shown nothing yet).
  void Stop();
  sigc::signal<void()>& signal_stopped() { return stopped_; }

  int ReadyState() const { return ready_state_.value(); }
  bool IsLoading() const;
  // Focuses the page as Tab enters it: at its start, or its end going back.
  void FocusPage(bool from_end);
  bool HasDocument() const;
  // The top-level document's address; empty without a document.
  std::string DocumentUrl() const;
  // Whether the document is one of the engine's HTML documents (which takes
  // in plain text, images and media) rather than an XML one (a feed, SVG).
  bool DocumentIsHtml() const;

  // Ends every read and save under way without an answer: what the engine
  // still has to send is not asked for, and what arrived is let go.
  void CancelReads();

  void ReadRootElement(RootProperty property, std::function<void(RootRead)> done);
  // The document as the parser built it from the received bytes, before any
  // script ran (parsed_document.h), and the live one, each as its root
  // element's outerHTML, for what the scripts changed.
  void ReadParsedAndLive(std::function<void(RootRead parsed, RootRead live)> done);
  // Whether reads of the root element take in the document as it is built:
  // every shadow root, closed ones too, as a declarative template at the
  // start of its host, and every frame's document inside its frame element
  // (after a comment "frame ADDRESS"), or in the text its text in its place.
  // A frame of another origin answers on its own; one that has not within
  // kFrameAnswerMs of the read is said to have given no answer.
  void SetFramesAndShadowRoots(bool on) { frames_and_roots_ = on; }
  static constexpr unsigned int kFrameAnswerMs = 3000;
  // Writes the main resource's bytes (the page as received) to the file
  // `name` in the folder that `folder` holds open, mode 0600.
  void SaveSource(int folder, const std::string& name, std::function<void(SourceSave)> done);
  // The same bytes in the answer.
  void ReadSource(std::function<void(SourceSave)> done);
  // Whether an element matches `selector`; for kInvalid, the engine's message.
  void HasElement(const std::string& selector, std::function<void(ElementQuery, std::string)> done);
  // `address` resolved against the document's base address, as the page's
  // own links are; empty where it is no address, or one that would run
  // script (javascript:). Without a document, empty.
  void ResolveAddress(const std::string& address, std::function<void(std::string)> done);
  // Scrolls the page to its end, a step at a time, until its height stops
  // growing or `most_ms` are up; `done` with whether the page took it.
  void ScrollToEnd(unsigned int most_ms, std::function<void(bool)> done);
  // Where the page's focused element is, in the view's own pixels, cut to
  // the view; nothing where no element but the page itself has the focus,
  // or it is scrolled out of sight.
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
  };
  void ReadFocusedBox(std::function<void(std::optional<Box>)> done);

  // The response that brought the document: its HTTP status (0 where there
  // was none, as for a file) and its MIME type.
  struct Response {
    unsigned int status = 0;
    std::string mime_type;
    // Its Retry-After, in seconds from now, as a number or an HTTP date.
    std::optional<unsigned int> retry_after_seconds;
    std::string reason;  // the status's phrase
    std::vector<std::pair<std::string, std::string>> headers;
  };
  Response DocumentResponse() const;

  // The title of the page shown.
  std::string Title() const;

  // What the page's scripts ask the window to open (page_dialogs.h). A new
  // window: the handler returns the browser that shows it (made from this
  // one), or nullptr to refuse.
  void SetScriptDialogHandler(
      std::function<void(const ScriptDialog&, ScriptDialogAnswer)> handler) {
    dialogs_->SetScriptDialogHandler(std::move(handler));
  }
  void RefusePagePrints() { dialogs_->RefusePrints(); }
  void SetNewWindowHandler(std::function<WebBrowser*()> handler);
  // The new window's page is ready to be shown.
  sigc::signal<void()>& signal_ready_to_show() { return ready_to_show_; }
  // The size, in pixels, that the page that opened this window asked for
  // (window.open's width and height); 0 where it asked none.
  struct Size {
    int width = 0;
    int height = 0;
  };
  Size RequestedSize() const;
  // The page closed its window.
  sigc::signal<void()>& signal_close() { return close_; }
  sigc::signal<void()>& signal_title_changed() { return title_changed_; }

  // Tab left the page's last focusable element (Shift+Tab its first): the
  // focus goes on to the window's next control. The page keeps Tab otherwise.
  sigc::signal<void(bool forward)>& signal_focus_leaving() { return focus_leaving_; }

  // A response the engine saves rather than shows: the file name to propose
  // (without any folder part), and the answer: the path to save it at, or
  // empty to refuse it. Without a handler every download is refused. A
  // browser with a session of its own has one (downloads.h), for its own
  // pages and the windows they open.
  void SetDownloadHandler(Downloads::Handler handler) {
    if (downloads_) downloads_->SetHandler(std::move(handler));
  }

  // The page's process ended (it crashed, ran out of memory, stopped
  // answering for PageProcess::kUnresponsiveSeconds after the engine
  // noticed, or reached the bound on its mappings during a load): every read and save under way
  // has ended without an answer, and until the next load there is no
  // document. Refresh loads the page again.
  sigc::signal<void()>& signal_page_stopped() { return page_stopped_; }

  // A load failed (a name that does not resolve, a refused connection or
  // port, ...): the browser area shows a page of ours that names the address
  // and the reason, and until the next load there is no document.
  sigc::signal<void(const std::string& address, const std::string& reason)>& signal_load_failed() {
    return load_failed_signal_;
  }

  // The engine's developer tools for the page. When they open, the view
  // that shows them is handed over, with the page's address, for a window
  // of the program's own; without a handler the engine opens its own window.
  void ShowDeveloperTools();
  void CloseDeveloperTools();
  // Shows them, or closes them where they are shown.
  void ToggleDeveloperTools();
  sigc::signal<void(Gtk::Widget& view, const std::string& address)>&
  signal_developer_tools_opened() {
    return developer_tools_opened_;
  }
  sigc::signal<void()>& signal_developer_tools_closed() { return developer_tools_closed_; }

  // A response came that the engine does not show (it is saved, if at all):
  // the load ends there, in no new document.
  sigc::signal<void()>& signal_not_shown() { return not_shown_; }

  sigc::signal<void()>& signal_progress_change() { return progress_change_; }
  // The window asked for a load that takes the place of the page shown:
  // what that page asked for (its dialogs) goes.
  sigc::signal<void()>& signal_page_left() { return page_left_; }
  sigc::signal<void()>& signal_document_complete() { return document_complete_; }

 private:
  struct Pending;
  struct PendingRead;
  struct PendingSave;
  struct PendingQuery;
  struct PendingScroll;
  struct PendingAddress;
  struct PendingBox;

  WebBrowser(Session session, WebKitNetworkSession* shared);

  // Takes the view, and connects every signal of the engine the program
  // listens to, each to its handler below; the destructor disconnects them.
  // A view of its own window has a page process of its own to renew.
  void Connect(WebKitWebView* view, bool own_process);
  void ConnectMainWindowSignals();

  // Loads, and the page's process (web_browser_loads.cpp).
  static void OnLoadChanged(WebKitWebView* view, int event, gpointer self);
  // A page of ours in the browser area for a load that failed.
  void ShowFailure(const std::string& address, const std::string& reason);
  static gboolean OnLoadFailed(WebKitWebView* view, int event, char* uri, GError* error,
                               gpointer self);
  static void OnProgressNotify(GObject* view, GParamSpec* param, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView* view, int reason, gpointer self);
  static void OnResponsiveNotify(GObject* view, GParamSpec* param, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, int type,
                                 gpointer self);
  // A document of `bytes` was read; before a load of the window's own, a
  // process due for renewal is ended.
  void NoteDocumentBytes(std::size_t bytes);
  // The same with the size of the body as the page's own timing gives it.
  void NoteBodySize();
  void RenewProcess();
  // What every load the window asks for begins with: the user's action,
  // the page left, the process renewed where due.
  void BeginOwnLoad();

  // Windows that pages open, and the user's actions that allow them
  // (web_browser_windows.cpp).
  static gboolean OnUserEvent(GtkEventController* controller, GdkEvent* event, gpointer self);
  static void OnReadyToShow(WebKitWebView* view, gpointer self);
  static void OnClose(WebKitWebView* view, gpointer self);
  static void OnTitleNotify(GObject* view, GParamSpec* param, gpointer self);
  static gboolean OnDeveloperToolsOpenWindow(WebKitWebInspector* inspector, gpointer self);
  static void OnDeveloperToolsClosed(WebKitWebInspector* inspector, gpointer self);

  // The focus hand-off at the page's edges (web_browser_focus.cpp).
  static void OnFocusMessage(GObject* content, gpointer value, gpointer self);
  // A frame's answer to a read of the document as it is built.
  static void OnFrameMessage(GObject* content, gpointer value, gpointer self);
  // The read is whole once every frame it marks has answered, or the time
  // for their answers is up.
  void FinishRead(std::unique_ptr<PendingRead> pending);
  void FillFramesIn(bool time_up);

  // Reads of the document and the source save (web_browser_reads.cpp).
  void ReadRoot(RootProperty property, bool built, std::function<void(RootRead)> done);
  void ReadNextPiece(std::unique_ptr<PendingRead> pending);
  static void FailLater(std::unique_ptr<PendingRead> pending, std::string message);
  static void OnRootRead(GObject* view, GAsyncResult* result, gpointer pending);
  static void OnPieceRead(GObject* view, GAsyncResult* result, gpointer pending);
  static void OnCharsetRead(GObject* view, GAsyncResult* result, gpointer pending);
  static void OnSourceData(GObject* resource, GAsyncResult* result, gpointer pending);
  // Writes or hands over the source of a save.
  static void FinishSave(std::unique_ptr<PendingSave> pending, const guchar* bytes, gsize length);
  // The source of the page whose load is being stopped, as far as it came.
  void KeepStoppedSource();
  static void OnStoppedSource(GObject* resource, GAsyncResult* result, gpointer self);
  static void OnScrolled(GObject* view, GAsyncResult* result, gpointer pending);
  static void OnElementQuery(GObject* view, GAsyncResult* result, gpointer pending);
  static void OnAddressResolved(GObject* view, GAsyncResult* result, gpointer pending);
  static void OnFocusedBox(GObject* view, GAsyncResult* result, gpointer pending);
  static void OnBodySize(GObject* view, GAsyncResult* result, gpointer pending);
  static void OnLoadedBodySize(GObject* view, GAsyncResult* result, gpointer pending);

  // The engine's objects.
  platform::GObjectPtr<WebKitWebView> view_;
  std::unique_ptr<PageProcess> process_;       // of view_
  std::unique_ptr<PageDialogs> dialogs_;       // that view's pages ask for
  Gtk::Widget* widget_ = nullptr;              // the C++ wrapper of view_, owned by it
  GtkEventController* user_events_ = nullptr;  // owned by the view
  // Of a window of its own, for its downloads.
  platform::GObjectPtr<WebKitNetworkSession> network_;
  platform::GObjectPtr<WebKitUserContentManager> content_;

  // Loads.
  ReadyStateTracker ready_state_;
  std::uint64_t load_id_ = 0;
  std::uint64_t loads_asked_ = 0;    // loads asked of the engine: Navigate, Back, Forward, Refresh
  bool process_gone_ = false;        // the page's process ended, and no load began since
  bool stop_asked_ = false;          // Stop() was called during a load
  bool load_stopped_ = false;        // the user stopped the load, and none began since
  bool load_failed_ = false;         // the last load failed, and none began since
  bool failure_reported_ = false;    // the engine reported the failure of the load under way
  std::string failure_page_;         // the address of the page of ours about to show a failure
  std::uint64_t failure_asked_ = 0;  // loads_asked_ when that page was asked for
  std::string started_uri_;          // the address the last load started for
  sigc::connection failure_idle_;    // the page of ours about a failure, still to load
  // The main resource of the page last committed: the document's source.
  platform::GObjectPtr<WebKitWebResource> document_resource_;

  // Reads: cancelled together when a newer run or load begins.
  platform::GObjectPtr<GCancellable> cancellable_;
  // The source of a stopped page, and its load; cancelled only with the browser.
  struct KeptSource {
    std::uint64_t load_id = 0;
    std::string bytes;
  };
  std::optional<KeptSource> kept_source_;
  platform::GObjectPtr<GCancellable> keeping_{g_cancellable_new()};
  std::uint64_t read_id_ = 0;
  // The reads of the document as it is built: the marks' secret, the frames'
  // answers to the read under way, and that read while it waits for them.
  bool frames_and_roots_ = false;
  std::string token_;
  std::uint64_t frames_read_ = 0;
  std::map<std::string, std::string> frame_answers_;
  std::shared_ptr<PendingRead> frames_wait_;
  sigc::connection frame_timeout_;
  std::unique_ptr<ParsedDocument> parsed_;  // made at its first read

  // The user's actions: presses of keys and buttons in the view and in the
  // views of the windows its pages opened, which share the count, and the
  // loads the window asked for. Then the action that opened the last window,
  // and the one that the last print dialog answered.
  std::shared_ptr<std::uint64_t> user_actions_ = std::make_shared<std::uint64_t>(0);
  std::vector<std::pair<std::string, std::string>> request_headers_;
  struct RequestWatch;
  void ResetRequests();
  static void OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                    WebKitURIRequest* request, gpointer self);
  std::shared_ptr<RequestCount> requests_;  // made by CountRequests

  sigc::signal<void()> page_stopped_;
  sigc::signal<void()> stopped_;
  sigc::signal<void(Gtk::Widget&, const std::string&)> developer_tools_opened_;
  sigc::signal<void()> developer_tools_closed_;
  bool developer_tools_shown_ = false;
  sigc::signal<void(const std::string&, const std::string&)> load_failed_signal_;
  sigc::signal<void()> progress_change_;
  sigc::signal<void()> page_left_;
  sigc::signal<void()> not_shown_;
  sigc::signal<void()> document_complete_;
  sigc::signal<void()> ready_to_show_;
  sigc::signal<void()> close_;
  sigc::signal<void()> title_changed_;
  sigc::signal<void(bool)> focus_leaving_;
  // Declared last: it goes first, before the session it listens to.
  std::unique_ptr<Downloads> downloads_;
};

}  // namespace velliper::browser
