// Reads of the document's root element, in pieces where it is long, and the
// saving of the page source. Every answer is checked for staleness first.
#include <fcntl.h>
#include <glibmm/main.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "browser/frame_parts.h"
#include "browser/page_scripts.h"
#include "browser/web_browser.h"
#include "core/file_io.h"
#include "core/file_replacement.h"

namespace velliper::browser {

using platform::GBytesPtr;
using platform::GErrorPtr;
using platform::GMallocPtr;
using platform::GObjectPtr;

namespace {

// The arguments of a read's function; a floating reference, which the call takes.
GVariant* ReadArguments(std::uint64_t id, const char* property = nullptr) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "id", g_variant_new_uint64(id));
  g_variant_builder_add(&builder, "{sv}", "units",
                        g_variant_new_int32(WebBrowser::kReadPieceUnits));
  // Only the first call of a read names a property. ReadNextPiece leaves it out and relies on the
  // same id to go on with the text that the first call chose.
  if (property != nullptr) {
    g_variant_builder_add(&builder, "{sv}", "property", g_variant_new_string(property));
  }
  return g_variant_builder_end(&builder);
}

// A null error counts as not cancelled, so the callbacks can pass on whatever the finish call left
// them.
bool IsCancelled(const GError* error) {
  return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// What a script returned, or the engine's error.
struct ScriptAnswer {
  // Null when the call failed, so each callback has to look at the error before it asks this value
  // for its type.
  GObjectPtr<JSCValue> value;
  GErrorPtr error;
};

// Pairs with webkit_web_view_evaluate_javascript only; a call made with arguments has to end in
// FinishCall instead. The raw error goes straight into an owner, so an early return in a callback
// frees both parts.
ScriptAnswer FinishScript(GObject* view, GAsyncResult* result) {
  GError* error = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
  return {std::move(value), GErrorPtr(error)};
}

// The counterpart of FinishScript for webkit_web_view_call_async_javascript_function, the form
// that takes named arguments. Mixing the two finish functions would hand the engine a result of
// the wrong kind.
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
    // Capacity at least doubles, so a long text built from many pieces is not copied again for
    // each of them. With 90 bytes held in a capacity of 100, a piece of 20 needs 112 and reserves
    // 200; a piece of 500 needs 592 and reserves just that.
    text.reserve(std::max(text.size() + length + 2, 2 * text.capacity()));
  }
  text.append(data, length);
}

// A new file, mode 0600, that replaces whatever was at the path; 0, or the
// system's error code.
int WritePrivateFile(int folder, const std::string& name, const guchar* data, gsize length) {
  // Both early returns leave before Commit, which is the step that puts the new file in place. The
  // value of errno is taken right after WriteAll, before the destructor of the replacement runs
  // and could change it.
  FileReplacement file(folder, name);
  if (file.fd() < 0) return file.error();
  if (!WriteAll(SystemFileCalls(), file.fd(), data, length)) return errno;
  return file.Commit() ? 0 : file.error();
}

// The engine hands back one NUL byte for a page of no bytes (seen with
// WebKitGTK 2.50.6); a page that is one NUL byte says so by its length, or,
// sent without one, by the size the page's own timing gives its body.
enum class LoneNul { kNone, kNothing, kItself, kAsk };
// Sorts a one-byte answer by the response's content length, where 0 means that none was given. One
// NUL with a length of 1 is the page itself, with a length of 5 it stands for nothing, and with 0
// the caller has to ask further. Any other data, a single letter included, is kNone and is taken
// as it is.
LoneNul LoneNulOf(WebKitWebResource* resource, const guchar* bytes, gsize length) {
  if (length != 1 || bytes == nullptr || bytes[0] != 0) return LoneNul::kNone;
  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  if (response == nullptr) return LoneNul::kNothing;
  switch (webkit_uri_response_get_content_length(response)) {
    case 0:
      return LoneNul::kAsk;  // no length was given
    case 1:
      return LoneNul::kItself;
    default:
      return LoneNul::kNothing;
  }
}

// For a caller that cannot put the further question to the page: kAsk is settled here as no bytes,
// where OnSourceData would run kBodySizeScript first.
bool StandsForNoBytes(WebKitWebResource* resource, const guchar* bytes, gsize length) {
  const LoneNul nul = LoneNulOf(resource, bytes, length);
  return nul == LoneNul::kNothing || nul == LoneNul::kAsk;
}

// Answers a number in either case, -1 when the page has no navigation entry, so that a missing
// entry cannot be mistaken for a body of size 0.
constexpr const char* kBodySizeScript =
    "(() => { const entry = performance.getEntriesByType('navigation')[0];"
    " return entry ? entry.decodedBodySize : -1; })()";

// The size kBodySizeScript answered; -1 where it gave none.
double BodySizeOf(const ScriptAnswer& answer) {
  // The error comes first because the value is null when there is one.
  if (answer.error || !jsc_value_is_number(answer.value.get())) return -1;
  return jsc_value_to_double(answer.value.get());
}

// For outcomes that carry nothing but a status; the bytes, the character set and the error code
// keep their defaults.
SourceSave SaveOutcome(SourceSave::Status status) {
  SourceSave save;
  save.status = status;
  return save;
}

}  // namespace

// What every call to the engine keeps until its answer.
struct WebBrowser::Pending {
  // Not owned, and it may be gone by the time an answer comes. Callbacks therefore go through
  // Stale before they use it.
  WebBrowser* self;
  std::uint64_t load_id;
  // A reference of its own, because CancelReads puts a new cancellable in the browser. Looking at
  // the browser's current one would make a cancelled call seem live again.
  GObjectPtr<GCancellable> cancellable;  // the browser's when the call began

  explicit Pending(WebBrowser* browser)
      : self(browser),
        load_id(browser->load_id_),
        cancellable(G_CANCELLABLE(g_object_ref(browser->cancellable_.get()))) {}

  // The answer is for nobody: the call was cancelled (a newer run, or the
  // browser is gone), or a newer load began.
  bool Stale(const GError* error = nullptr) const {
    // The order matters: self is read last, so that a call cancelled when the browser went away
    // does not reach through a dangling pointer. The cancellable is asked as well as the error,
    // since a call may have finished with a good answer just before it was cancelled. A stale call
    // ends without its done being called, so callers must not count on an answer.
    return IsCancelled(error) || g_cancellable_is_cancelled(cancellable.get()) ||
           load_id != self->load_id_;
  }
};

struct WebBrowser::PendingRead : Pending {
  PendingRead(WebBrowser* browser, std::function<void(RootRead)> on_done)
      : Pending(browser), id(++browser->read_id_), done(std::move(on_done)) {}

  // Names this read to the page's scripts and in the frames' messages. It must not be 0, which
  // frames_read_ uses for no read that takes frame answers.
  std::uint64_t id;
  bool built = false;  // of the document as it is built
  std::string text;    // the pieces so far
  std::function<void(RootRead)> done;
};

struct WebBrowser::PendingSave : Pending {
  PendingSave(WebBrowser* browser, int in_folder, std::string file,
              WebKitWebResource* main_resource, std::function<void(SourceSave)> on_done)
      : Pending(browser),
        folder(in_folder >= 0 ? ::fcntl(in_folder, F_DUPFD_CLOEXEC, 0) : -1),
        name(std::move(file)),
        resource(WEBKIT_WEB_RESOURCE(g_object_ref(main_resource))),
        done(std::move(on_done)) {}

  // Duplicated with close-on-exec, so the caller may close its own descriptor while the engine is
  // still answering. A negative value makes FinishSave return the bytes instead of writing a file.
  UniqueFd folder;  // a copy of the caller's, for as long as the save takes; -1 for a read
  std::string name;
  std::string character_set;
  // Holds a reference, so that the resource outlives a change of document_resource_ while the
  // character set is being asked for.
  GObjectPtr<WebKitWebResource> resource;
  std::function<void(SourceSave)> done;
};

struct WebBrowser::PendingQuery : Pending {
  PendingQuery(WebBrowser* browser, std::function<void(ElementQuery, std::string)> on_done)
      : Pending(browser), done(std::move(on_done)) {}
  std::function<void(ElementQuery, std::string)> done;
};

struct WebBrowser::PendingAddress : Pending {
  PendingAddress(WebBrowser* browser, std::function<void(std::string)> on_done)
      : Pending(browser), done(std::move(on_done)) {}
  std::function<void(std::string)> done;
};

struct WebBrowser::PendingBox : Pending {
  PendingBox(WebBrowser* browser, std::function<void(std::optional<Box>)> on_done)
      : Pending(browser), done(std::move(on_done)) {}
  std::function<void(std::optional<Box>)> done;
};

struct WebBrowser::PendingScroll : Pending {
  PendingScroll(WebBrowser* browser, std::function<void(bool)> on_done)
      : Pending(browser), done(std::move(on_done)) {}
  std::function<void(bool)> done;
};

void WebBrowser::CancelReads() {
  // Dropping the waiting read and its timer here means that its done is not called. With
  // frames_read_ at 0, messages that frames still send for it are ignored.
  parsed_.reset();
  frames_read_ = 0;
  frame_answers_.clear();
  frames_wait_.reset();
  frame_timeout_.disconnect();
  // Cancel first, then replace: calls under way keep the old cancellable through their Pending and
  // become stale, while calls begun after this get a fresh one. Without the replacement every
  // later read would be cancelled from the start.
  g_cancellable_cancel(cancellable_.get());
  cancellable_.reset(g_cancellable_new());
  // The texts the page keeps for reads in pieces go too.
  webkit_web_view_evaluate_javascript(view_.get(), ScriptText(PageScript::kForgetReads), -1,
                                      kScriptWorld, nullptr, nullptr, nullptr, nullptr);
}

void WebBrowser::ReadRootElement(RootProperty property, std::function<void(RootRead)> done) {
  // Links are always taken from the root element itself, even when frames and shadow content are
  // otherwise wanted, as ReadRoot has no built form for them.
  ReadRoot(property, frames_and_roots_ && property != RootProperty::kLinks, std::move(done));
}

// Runs three steps one after the other: the source is fetched, then parsed into a document of its
// own, and only then is the live root read. The callback gets the parsed result first and the live
// one second, and both carry the same failure when the source cannot be had.
void WebBrowser::ReadParsedAndLive(std::function<void(RootRead, RootRead)> done) {
  ReadSource([this, done = std::move(done)](const SourceSave& source) mutable {
    using Status = SourceSave::Status;
    if (source.status != Status::kSaved) {
      RootRead failed{source.status == Status::kNotHtml      ? RootRead::Status::kNotHtml
                      : source.status == Status::kNoDocument ? RootRead::Status::kNoDocument
                                                             : RootRead::Status::kFailed,
                      {},
                      "the page's source could not be read"};
      return done(failed, failed);
    }
    // Made at the first use and kept for later calls until CancelReads drops it.
    if (!parsed_) {
      parsed_ = std::make_unique<ParsedDocument>(webkit_web_view_get_network_session(view_.get()));
    }
    // Parse has no Pending of its own, so the load is remembered by hand. If another load begins
    // during the parse, the result is dropped; otherwise the old page's source would be set beside
    // the new page's live document.
    const std::uint64_t load = load_id_;
    parsed_->Parse(
        source.bytes, source.character_set, DocumentUrl(),
        [this, load, done = std::move(done)](RootRead parsed) mutable {
          if (load != load_id_) return;
          // The live document serialized the same way: its root
          // element's own markup, whatever the views take in.
          ReadRoot(RootProperty::kOuterHtml, false,
                   [parsed = std::move(parsed), done = std::move(done)](RootRead live) mutable {
                     done(std::move(parsed), std::move(live));
                   });
        });
  });
}

void WebBrowser::ReadRoot(RootProperty property, bool built, std::function<void(RootRead)> done) {
  if (!HasDocument()) {
    // Answered at once, before ReadRoot returns, unlike the reads that go to the engine. Callers
    // have to be ready for done to run inside their own call.
    done({RootRead::Status::kNoDocument, {}, {}});
    return;
  }
  auto pending = std::make_unique<PendingRead>(this, std::move(done));
  const char* name = property == RootProperty::kOuterHtml   ? "outerHTML"
                     : property == RootProperty::kOuterText ? "outerText"
                     : property == RootProperty::kLinks     ? "links"
                                                            : "document";
  if (built) {
    // There is no case for links here: they would fall through to "built-document".
    // ReadRootElement keeps that pairing from arising.
    name = property == RootProperty::kOuterHtml   ? "html"
           : property == RootProperty::kOuterText ? "text"
                                                  : "built-document";
    pending->built = true;
    // Set before the script starts, so that a frame's message that overtakes the root's answer is
    // still taken. A newer built read replaces the id, and the answers gathered for the one before
    // are cleared with it.
    frames_read_ = pending->id;
    frame_answers_.clear();
  }
  g_debug("read %" G_GUINT64_FORMAT ": the root element's %s", pending->id, name);
  GVariant* arguments = ReadArguments(pending->id, name);
  // Ownership of the pending read passes through the engine as a raw pointer, and OnRootRead takes
  // it back into a unique_ptr as its first step. The same handover is used by the other calls that
  // carry a Pending.
  webkit_web_view_call_async_javascript_function(view_.get(), ScriptText(PageScript::kReadRoot), -1,
                                                 arguments, kScriptWorld, nullptr,
                                                 cancellable_.get(), OnRootRead, pending.release());
}

// Asks for one piece only. OnPieceRead appends it and comes back here, so the pieces arrive in
// order and no two are under way for the same read.
void WebBrowser::ReadNextPiece(std::unique_ptr<PendingRead> pending) {
  GVariant* arguments = ReadArguments(pending->id);
  webkit_web_view_call_async_javascript_function(
      view_.get(), ScriptText(PageScript::kReadPiece), -1, arguments, kScriptWorld, nullptr,
      cancellable_.get(), OnPieceRead, pending.release());
}

// The type of the answer tells the case: a boolean means the document is not HTML, a number
// announces a text to be fetched in pieces, a string is the whole text, and anything else means
// there is no root element.
void WebBrowser::OnRootRead(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
  ScriptAnswer answer = FinishCall(view, result);
  if (pending->Stale(answer.error.get())) return;
  JSCValue* value = answer.value.get();
  if (answer.error) return FailLater(std::move(pending), answer.error->message);
  if (jsc_value_is_boolean(value)) return pending->done({RootRead::Status::kNotHtml, {}, {}});
  if (jsc_value_is_number(value)) {  // the size of the text's UTF-8
    const auto size = static_cast<std::size_t>(jsc_value_to_double(value));
    g_debug("read %" G_GUINT64_FORMAT ": %zu bytes, in pieces", pending->id, size);
    // Sized once for all the pieces, with the two spare bytes that AppendString looks for. For
    // 1,000,000 bytes this reserves 1,000,002, so even the last piece fits without the text being
    // moved.
    pending->text.reserve(size + 2);
    // Taken out before the pending read is moved away, after which it can no longer be reached
    // through it.
    WebBrowser* self = pending->self;
    self->NoteDocumentBytes(size);
    return self->ReadNextPiece(std::move(pending));
  }
  if (!jsc_value_is_string(value)) return pending->done({RootRead::Status::kNullRoot, {}, {}});
  AppendString(pending->text, std::move(answer.value));
  WebBrowser* self = pending->self;
  self->NoteDocumentBytes(pending->text.size());
  self->FinishRead(std::move(pending));
}

void WebBrowser::FailLater(std::unique_ptr<PendingRead> pending, std::string message) {
  g_debug("read %" G_GUINT64_FORMAT " failed: %s", pending->id, message.c_str());
  // An error may be the first sign that the page's process has gone, which
  // the engine reports next: the read then ends with the stopped page, not
  // with an error of its own.
  struct Failure {
    std::unique_ptr<PendingRead> pending;
    std::string message;
  };
  // Shared, because the slot of the idle signal has to be copyable and a lambda that held the
  // unique_ptr itself would not be. The message was copied on the way in, as the GError is freed
  // when the callback returns.
  auto failure = std::make_shared<Failure>(Failure{std::move(pending), std::move(message)});
  Glib::signal_idle().connect_once([failure] {
    // Checked a second time, since a cancel or a new load may have come between the error and this
    // idle turn.
    if (failure->pending->Stale()) return;
    failure->pending->done({RootRead::Status::kFailed, {}, std::move(failure->message)});
  });
}

void WebBrowser::OnPieceRead(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
  ScriptAnswer answer = FinishCall(view, result);
  if (pending->Stale(answer.error.get())) return;
  if (answer.error) return FailLater(std::move(pending), answer.error->message);
  WebBrowser* self = pending->self;
  // An answer that is not a string marks the end of the pieces, so the text gathered so far is
  // complete.
  if (!jsc_value_is_string(answer.value.get())) return self->FinishRead(std::move(pending));
  AppendString(pending->text, std::move(answer.value));
  self->ReadNextPiece(std::move(pending));
}

// A plain read ends here. A built one is parked in frames_wait_ until its frames have answered or
// kFrameAnswerMs has passed.
void WebBrowser::FinishRead(std::unique_ptr<PendingRead> pending) {
  if (!pending->built) {
    pending->done({RootRead::Status::kOk, std::move(pending->text), {}});
    return;
  }
  frames_wait_ = std::move(pending);
  // The timer is set before the first try below, because FillFramesIn disconnects it when the read
  // can end at once. Set afterwards, it would outlive that read and could cut short the wait of a
  // later one. Returning false makes it fire once.
  frame_timeout_ = Glib::signal_timeout().connect(
      [this] {
        FillFramesIn(true);
        return false;
      },
      kFrameAnswerMs);
  FillFramesIn(false);
}

// Reached from FinishRead, from each accepted frame message and from the timer; whichever finds
// the read ready first ends it, and the others then find frames_wait_ empty. Messages that come
// before the root's text is complete are only stored.
void WebBrowser::FillFramesIn(bool time_up) {
  if (!frames_wait_) return;
  // Before the time is up, one unanswered frame is enough to go on waiting. After it, the text is
  // filled with the answers there are.
  if (!time_up && !UnansweredFrames(frames_wait_->text, token_, frame_answers_).empty()) return;
  // Moved out first, which empties frames_wait_, so that nothing done from here on can end the
  // same read twice.
  const std::shared_ptr<PendingRead> pending = std::move(frames_wait_);
  frame_timeout_.disconnect();
  if (pending->Stale()) return;
  std::string text = FillFrames(std::move(pending->text), token_, frame_answers_);
  // The state is cleared before done is called, since done may start another built read that sets
  // frames_read_ and gathers answers of its own. Clearing afterwards would wipe them.
  frame_answers_.clear();
  frames_read_ = 0;
  pending->done({RootRead::Status::kOk, std::move(text), {}});
}

void WebBrowser::OnFrameMessage(GObject*, gpointer value, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  auto* message = JSC_VALUE(value);
  if (self->frames_read_ == 0 || !jsc_value_is_object(message)) return;
  // A field that is missing or not a string reads as empty text, so a message without a usable
  // "read" cannot match an id below.
  auto field = [message](const char* name) {
    GObjectPtr<JSCValue> property(jsc_value_object_get_property(message, name));
    std::string text;
    if (property && jsc_value_is_string(property.get())) AppendString(text, std::move(property));
    return text;
  };
  // The id travels as text: while read 7 is waiting, "7" is taken and a late "6" from the read
  // before is dropped.
  if (field("read") != std::to_string(self->frames_read_)) return;
  // The first answer of a frame stands.
  self->frame_answers_.emplace(field("path"), field("text"));
  self->FillFramesIn(false);
}

void WebBrowser::ReadSource(std::function<void(SourceSave)> done) {
  // A folder of -1 asks for the bytes in the answer, with no file written.
  SaveSource(-1, {}, std::move(done));
}

void WebBrowser::SaveSource(int folder, const std::string& name,
                            std::function<void(SourceSave)> done) {
  if (!HasDocument() || !document_resource_) {
    done(SaveOutcome(SourceSave::Status::kNoDocument));
    return;
  }
  // The committed page's own: a download since then is the view's main
  // resource, though no document. After an interrupted load the resource may
  // still be the previous page's.
  WebKitWebResource* resource = document_resource_.get();
  const char* resource_uri = webkit_web_resource_get_uri(resource);
  // Guards against saving one page's source under another's address: unless the resource's address
  // equals the document's, the save is refused before any call is made.
  if (resource_uri == nullptr || DocumentUrl() != resource_uri) {
    done(SaveOutcome(SourceSave::Status::kNotSaved));
    return;
  }
  auto pending = std::make_unique<PendingSave>(this, folder, name, resource, std::move(done));
  webkit_web_view_evaluate_javascript(view_.get(), ScriptText(PageScript::kCharacterSet), -1,
                                      kScriptWorld, nullptr, cancellable_.get(), OnCharsetRead,
                                      pending.release());
}

void WebBrowser::OnCharsetRead(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  ScriptAnswer answer = FinishScript(view, result);
  // Stale comes before every use of self, here and in the callbacks below.
  if (pending->Stale(answer.error.get())) return;
  WebBrowser* self = pending->self;
  if (answer.error) {
    pending->done(SaveOutcome(SourceSave::Status::kNotSaved));
    return;
  }
  // The script answers with something other than a string when the document is not HTML, and the
  // save ends there without asking for data.
  if (!jsc_value_is_string(answer.value.get())) {
    pending->done(SaveOutcome(SourceSave::Status::kNotHtml));
    return;
  }
  GMallocPtr<> charset(jsc_value_to_string(answer.value.get()));
  pending->character_set = charset.get();
  // A stopped page's source is the one kept at the stop.
  if (self->kept_source_ && self->kept_source_->load_id == pending->load_id) {
    const std::string& kept = self->kept_source_->bytes;
    return FinishSave(std::move(pending), reinterpret_cast<const guchar*>(kept.data()),
                      kept.size());
  }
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
  if (error) {
    // The character set is already known at this point and goes along with the failure.
    pending->done({SourceSave::Status::kNotSaved, 0, std::move(pending->character_set), {}});
    return;
  }
  switch (LoneNulOf(WEBKIT_WEB_RESOURCE(resource), bytes.get(), length)) {
    // The fetched byte is let go here. OnBodySize makes it anew if the page's timing says that the
    // body is one byte long.
    case LoneNul::kAsk: {
      WebBrowser* self = pending->self;
      webkit_web_view_evaluate_javascript(self->view_.get(), kBodySizeScript, -1, kScriptWorld,
                                          nullptr, self->cancellable_.get(), OnBodySize,
                                          pending.release());
      return;
    }
    case LoneNul::kNothing:
      length = 0;
      break;
    case LoneNul::kNone:
    case LoneNul::kItself:
      break;
  }
  FinishSave(std::move(pending), bytes.get(), length);
}

void WebBrowser::NoteBodySize() {
  // Not cancelled with the reads, which the view that follows the load
  // begins anew; only with the browser.
  webkit_web_view_evaluate_javascript(view_.get(), kBodySizeScript, -1, kScriptWorld, nullptr,
                                      keeping_.get(), OnLoadedBodySize, this);
}

// The browser is passed bare, without a Pending. A cancelled call gives an error, which BodySizeOf
// turns into -1, so self is not touched when the browser has gone.
void WebBrowser::OnLoadedBodySize(GObject* view, GAsyncResult* result, gpointer self) {
  const double size = BodySizeOf(FinishScript(view, result));
  if (size > 0) static_cast<WebBrowser*>(self)->NoteDocumentBytes(static_cast<std::size_t>(size));
}

void WebBrowser::OnBodySize(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  ScriptAnswer answer = FinishScript(view, result);
  if (pending->Stale(answer.error.get())) return;
  // Only a size of exactly 1 makes the NUL the page's own content. A size of 0, a missing entry or
  // a failed script all leave an empty source.
  const bool one = BodySizeOf(answer) == 1;
  static const guchar kNul = 0;
  FinishSave(std::move(pending), one ? &kNul : nullptr, one ? 1 : 0);
}

// The common end of a save, whether the bytes came from the engine, from the source kept at a stop
// or from OnBodySize. It uses the bytes before it calls done and does not take ownership of them.
void WebBrowser::FinishSave(std::unique_ptr<PendingSave> pending, const guchar* bytes,
                            gsize length) {
  pending->self->NoteDocumentBytes(length);
  SourceSave answer{SourceSave::Status::kSaved, 0, std::move(pending->character_set), {}};
  if (pending->folder.get() < 0) {
    answer.bytes.assign(reinterpret_cast<const char*>(bytes), length);
  } else if (const int error =
                 WritePrivateFile(pending->folder.get(), pending->name, bytes, length);
             error != 0) {
    // The status starts as kSaved and changes only when the write fails; the system's error code
    // then goes with it.
    answer.status = SourceSave::Status::kNotWritten;
    answer.error = error;
  }
  pending->done(std::move(answer));
}

void WebBrowser::KeepStoppedSource() {
  // Cleared before the checks, so that an early return does not leave the source of an earlier
  // stop behind.
  kept_source_.reset();
  // A load that has not committed a page of its own leaves the one before,
  // whose views the pane shows already.
  WebKitWebResource* resource = document_resource_.get();
  const char* uri = resource != nullptr ? webkit_web_resource_get_uri(resource) : nullptr;
  if (uri == nullptr || DocumentUrl() != uri) return;
  // Asked of the page's process before the stop, which it then handles
  // after it: the page's data is still there.
  kept_source_ = KeptSource{load_id_, {}};
  webkit_web_resource_get_data(resource, keeping_.get(), OnStoppedSource, this);
}

void WebBrowser::OnStoppedSource(GObject* resource, GAsyncResult* result, gpointer data) {
  GError* raw_error = nullptr;
  gsize length = 0;
  GMallocPtr<guchar> bytes(webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource),
                                                               result, &length, &raw_error));
  GErrorPtr error(raw_error);
  // Must come before data is used: after a cancel the pointer may no longer lead to a browser.
  if (IsCancelled(error.get())) return;  // the browser is gone
  auto* self = static_cast<WebBrowser*>(data);
  if (!self->kept_source_) return;
  if (!error && bytes) {
    // With no length given, a lone NUL is taken as an empty page here, because a stopped page is
    // not asked for its body size.
    if (StandsForNoBytes(WEBKIT_WEB_RESOURCE(resource), bytes.get(), length)) length = 0;
    self->kept_source_->bytes.assign(reinterpret_cast<const char*>(bytes.get()), length);
  }
  g_debug("the stopped page's source: %zu bytes", static_cast<std::size_t>(length));
  // Emitted even when the data could not be had, with the kept bytes left empty, so that listeners
  // waiting for the stop are not left hanging.
  self->stopped_.emit();
}

void WebBrowser::HasElement(const std::string& selector,
                            std::function<void(ElementQuery, std::string)> done) {
  if (!HasDocument()) return done(ElementQuery::kNoDocument, {});
  auto pending = std::make_unique<PendingQuery>(this, std::move(done));
  // The selector goes in as an argument: no text of it becomes script.
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "selector", g_variant_new_string(selector.c_str()));
  webkit_web_view_call_async_javascript_function(
      view_.get(), "return document.querySelector(selector) !== null;", -1,
      g_variant_builder_end(&builder), kScriptWorld, nullptr, cancellable_.get(), OnElementQuery,
      pending.release());
}

void WebBrowser::OnElementQuery(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingQuery> pending(static_cast<PendingQuery*>(data));
  ScriptAnswer answer = FinishCall(view, result);
  if (pending->Stale(answer.error.get())) return;
  // querySelector throws on a selector it cannot parse, and that arrives here as an error whose
  // message is passed to the caller.
  if (answer.error) return pending->done(ElementQuery::kInvalid, answer.error->message);
  pending->done(
      jsc_value_to_boolean(answer.value.get()) ? ElementQuery::kFound : ElementQuery::kMissing, {});
}

// Resolves against the document's base address, which a base element can change. Empty text stands
// for no document, an address that does not parse, a script address or a failed call alike.
void WebBrowser::ResolveAddress(const std::string& address, std::function<void(std::string)> done) {
  if (!HasDocument()) return done({});
  auto pending = std::make_unique<PendingAddress>(this, std::move(done));
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "address", g_variant_new_string(address.c_str()));
  webkit_web_view_call_async_javascript_function(
      view_.get(),
      "try { const url = new URL(address, document.baseURI);"
      " return url.protocol === 'javascript:' ? '' : url.href; } catch (e) { return ''; }",
      -1, g_variant_builder_end(&builder), kScriptWorld, nullptr, cancellable_.get(),
      OnAddressResolved, pending.release());
}

void WebBrowser::OnAddressResolved(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingAddress> pending(static_cast<PendingAddress*>(data));
  ScriptAnswer answer = FinishCall(view, result);
  if (pending->Stale(answer.error.get())) return;
  std::string address;
  if (!answer.error && jsc_value_is_string(answer.value.get())) {
    AppendString(address, std::move(answer.value));
  }
  pending->done(std::move(address));
}

void WebBrowser::ReadFocusedBox(std::function<void(std::optional<Box>)> done) {
  // No box is given either when the focus is on nothing, the body or the root element: the script
  // then returns empty text, which the scan in OnFocusedBox rejects.
  if (!HasDocument()) return done(std::nullopt);
  auto pending = std::make_unique<PendingBox>(this, std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_.get(),
      "const e = document.activeElement;"
      "if (!e || e === document.body || e === document.documentElement) return '';"
      "const r = e.getBoundingClientRect();"
      "return [r.left, r.top, r.width, r.height].join(' ');",
      -1, nullptr, kScriptWorld, nullptr, cancellable_.get(), OnFocusedBox, pending.release());
}

void WebBrowser::OnFocusedBox(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingBox> pending(static_cast<PendingBox*>(data));
  ScriptAnswer answer = FinishCall(view, result);
  if (pending->Stale(answer.error.get())) return;
  double left = 0, top = 0, width = 0, height = 0;
  std::string numbers;
  if (!answer.error && jsc_value_is_string(answer.value.get())) {
    AppendString(numbers, std::move(answer.value));
  }
  if (std::sscanf(numbers.c_str(), "%lf %lf %lf %lf", &left, &top, &width, &height) != 4) {
    return pending->done(std::nullopt);
  }
  // The page's pixels are the view's at its zoom.
  const double zoom = webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view));
  const double view_width = gtk_widget_get_width(GTK_WIDGET(view));
  const double view_height = gtk_widget_get_height(GTK_WIDGET(view));
  // Edges are scaled and then cut to the view. At zoom 1.5, left 100 and width 50 give 150 to 225,
  // a width of 75; in a view 200 wide the right edge becomes 200 and the width 50.
  const double x0 = std::clamp(left * zoom, 0.0, view_width);
  const double y0 = std::clamp(top * zoom, 0.0, view_height);
  const double x1 = std::clamp((left + width) * zoom, 0.0, view_width);
  const double y1 = std::clamp((top + height) * zoom, 0.0, view_height);
  // A box wholly outside the view has both edges cut to the same side: from 900 to 950 in a view
  // 800 wide, both become 800 and no box is given.
  if (x1 <= x0 || y1 <= y0) return pending->done(std::nullopt);
  // The cast drops fractions, so a visible strip 0.4 wide would come out as 0; it is kept at 1.
  pending->done(Box{static_cast<int>(x0), static_cast<int>(y0),
                    std::max(1, static_cast<int>(x1 - x0)),
                    std::max(1, static_cast<int>(y1 - y0))});
}

void WebBrowser::ScrollToEnd(unsigned int most_ms, std::function<void(bool)> done) {
  if (!HasDocument()) return done(false);
  auto pending = std::make_unique<PendingScroll>(this, std::move(done));
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "most", g_variant_new_uint32(most_ms));
  webkit_web_view_call_async_javascript_function(
      view_.get(), ScriptText(PageScript::kScrollToEnd), -1, g_variant_builder_end(&builder),
      kScriptWorld, nullptr, cancellable_.get(), OnScrolled, pending.release());
}

void WebBrowser::OnScrolled(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingScroll> pending(static_cast<PendingScroll*>(data));
  ScriptAnswer answer = FinishCall(view, result);
  if (pending->Stale(answer.error.get())) return;
  // Success means only that the script ended without an error; the value it returned is not looked
  // at.
  pending->done(!answer.error);
}

}  // namespace velliper::browser
