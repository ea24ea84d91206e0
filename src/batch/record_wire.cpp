/*
 * Turns a WireMessage into a length-prefixed frame and a frame's bytes back into a message. Kind
 * and job come first, then just the fields that kind carries, so the kind decides how the rest is
 * read. Nothing in the bytes names a field: WriteRecord and ReadRecord, and the two switches, must
 * list the same fields in the same order and change together. Reading doesn't stop at the first
 * fault; the Reader remembers it, and ParseWire asks once at the end.
 */
#include "batch/record_wire.h"

#include <cstring>

namespace velliper {
namespace {

// Collects a message from two shapes: a number is eight bytes, least significant first (258 gives
// 02 01 and six zeros), and a text is its size as such a number, then its bytes. No padding or
// terminator follows, so a text may hold NUL bytes.
class Writer {
 public:
  Writer() { bytes_.resize(8); }  // the length, once known
  void Number(std::uint64_t value) {
    char bytes[8];
    for (char& byte : bytes) {
      byte = static_cast<char>(value & 0xff);
      value >>= 8;
    }
    bytes_.append(bytes, 8);
  }
  // The cast keeps the bit pattern: -1 goes out as eight ff bytes, and Reader::Signed turns them
  // back into -1.
  void Signed(std::int64_t value) { Number(static_cast<std::uint64_t>(value)); }
  void Text(std::string_view text) {
    Number(text.size());
    bytes_ += text;
  }
  // The flag keeps an absent text apart from an empty one: absent takes eight bytes, empty
  // sixteen.
  void MaybeText(const std::optional<std::string>& text) {
    Number(text ? 1 : 0);
    if (text) Text(*text);
  }
  // Callable on an rvalue alone, since it moves the bytes out and leaves the writer spent. The
  // length leaves out its own eight bytes: a message of just kind and job has length 16 in a frame
  // of 24.
  std::string Frame() && {
    std::uint64_t length = bytes_.size() - 8;
    for (int i = 0; i < 8; ++i, length >>= 8) bytes_[i] = static_cast<char>(length & 0xff);
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
};

// Each read fails once past the end, and every later one with it.
class Reader {
 public:
  // Holds a view, not a copy: the bytes must outlive the reader.
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return bytes_.empty(); }
  std::uint64_t Number() {
    if (bytes_.size() < 8) return Fail();
    std::uint64_t value = 0;
    // Goes from the last byte down, so that the most significant is shifted furthest. Without the
    // unsigned cast a byte such as ff could be widened to a negative number and set all the bits
    // above it.
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes_[i]);
    bytes_.remove_prefix(8);
    return value;
  }
  std::int64_t Signed() { return static_cast<std::int64_t>(Number()); }
  // At most `most`, or the message is none.
  std::uint64_t Count(std::uint64_t most) {
    // A number that could not be read comes back as 0 and passes the test, but ok_ is already
    // false by then.
    const std::uint64_t count = Number();
    return count <= most ? count : Fail();
  }
  std::string Text() {
    const std::uint64_t length = Number();
    // The length is compared with what is left before anything is allocated, so a huge one fails
    // instead of asking for that much memory.
    if (!ok_ || length > bytes_.size()) return Fail(), std::string();
    std::string text(bytes_.substr(0, length));
    bytes_.remove_prefix(length);
    return text;
  }
  std::optional<std::string> MaybeText() {
    // Any flag other than 0 or 1 is a failure, which also yields no text; ok() tells the two
    // apart.
    if (Count(1) == 0) return std::nullopt;
    return Text();
  }

 private:
  // With the view emptied, the size test in Number fails every later read too. It also makes
  // AtEnd() true, so AtEnd() alone doesn't show success.
  std::uint64_t Fail() {
    ok_ = false;
    bytes_ = {};
    return 0;
  }
  std::string_view bytes_;
  bool ok_ = true;
};

void WriteRecord(Writer& out, const PageRecord& record) {
  out.MaybeText(record.id);
  out.Text(record.url);
  out.Text(record.final_url);
  out.Number(record.status);
  out.Text(record.mime_type);
  out.Text(record.charset);
  out.Number(record.views.size());
  for (const ViewOutput& view : record.views) {
    out.Number(view.view);
    out.Text(view.text);
    out.MaybeText(view.file);
  }
  out.Number(static_cast<std::uint64_t>(record.error));
  out.Text(record.message);
  out.Signed(record.load_ms);
  out.Signed(record.total_ms);
  out.Signed(record.attempts);
  out.Text(record.settled);
  out.Signed(record.requests_open);
  out.Text(record.folder);
  // The fields of `received` follow just where this flag is 1, and ReadRecord branches on the same
  // flag.
  out.Number(record.received ? 1 : 0);
  if (record.received) {
    out.Text(record.received->reason);
    out.Number(record.received->headers.size());
    for (const auto& [name, value] : record.received->headers) {
      out.Text(name);
      out.Text(value);
    }
    out.Text(record.received->body);
  }
}

// Returns a record even after a failed read, its remaining fields empty or zero; the caller must
// look at ok() before using it.
PageRecord ReadRecord(Reader& in) {
  PageRecord record;
  record.id = in.MaybeText();
  record.url = in.Text();
  record.final_url = in.Text();
  record.status = static_cast<unsigned int>(in.Count(UINT32_MAX));
  record.mime_type = in.Text();
  record.charset = in.Text();
  // A count past what the message holds fails at its first missing item.
  for (std::uint64_t n = in.Count(UINT32_MAX); in.ok() && n > 0; --n) {
    ViewOutput view;
    // The bound is tested before the cast, so no number past evChanges becomes a view. A view
    // numbered above evChanges would be written but refused here.
    view.view = static_cast<TExtractionView>(in.Count(evChanges));
    view.text = in.Text();
    view.file = in.MaybeText();
    record.views.push_back(std::move(view));
  }
  record.error = static_cast<PageError>(in.Count(static_cast<std::uint64_t>(PageError::kRobots)));
  record.message = in.Text();
  record.load_ms = in.Signed();
  record.total_ms = in.Signed();
  record.attempts = static_cast<int>(in.Signed());
  record.settled = in.Text();
  record.requests_open = static_cast<int>(in.Signed());
  record.folder = in.Text();
  if (in.Count(1) == 1) {
    PageRecord::Received received;
    received.reason = in.Text();
    for (std::uint64_t n = in.Count(UINT32_MAX); in.ok() && n > 0; --n) {
      // Read into a local first: the order in which arguments are evaluated isn't fixed, and two
      // reads within one call could swap name and value.
      std::string name = in.Text();
      received.headers.emplace_back(std::move(name), in.Text());
    }
    received.body = in.Text();
    record.received = std::move(received);
  }
  return record;
}

}  // namespace

std::string WireFrame(const WireMessage& message) {
  Writer out;
  out.Number(static_cast<std::uint64_t>(message.kind));
  out.Number(message.job);
  switch (message.kind) {
    case WireMessage::Kind::kRead:
      out.Number(message.views.size());
      for (TExtractionView view : message.views) out.Number(view);
      // A request to read is its views followed by a whole record, so it shares the record's code;
      // the parser falls through likewise.
      [[fallthrough]];
    case WireMessage::Kind::kRecord:
      WriteRecord(out, message.record);
      break;
    case WireMessage::Kind::kChecked:
      out.MaybeText(message.fault);
      break;
    case WireMessage::Kind::kHeldCookies:
      out.Number(message.cookies.size());
      for (const Cookie& cookie : message.cookies) {
        out.Text(cookie.domain);
        out.Number(cookie.subdomains);
        out.Text(cookie.path);
        out.Number(cookie.secure);
        out.Number(cookie.http_only);
        out.Signed(cookie.expires);
        out.Text(cookie.name);
        out.Text(cookie.value);
      }
      break;
    case WireMessage::Kind::kCheck:
    case WireMessage::Kind::kCookies:
      break;
  }
  return std::move(out).Frame();
}

std::optional<WireMessage> ParseWire(std::string_view bytes) {
  Reader in(bytes);
  WireMessage message;
  // The bound is the last enumerator of Kind, so a kind added after it must take its place here. A
  // number above it fails and leaves kRead, whose loops then end at once because ok() is false.
  message.kind = static_cast<WireMessage::Kind>(
      in.Count(static_cast<std::uint64_t>(WireMessage::Kind::kHeldCookies)));
  message.job = static_cast<std::uint32_t>(in.Count(UINT32_MAX));
  switch (message.kind) {
    case WireMessage::Kind::kRead:
      for (std::uint64_t n = in.Count(UINT32_MAX); in.ok() && n > 0; --n) {
        message.views.push_back(static_cast<TExtractionView>(in.Count(evChanges)));
      }
      [[fallthrough]];
    case WireMessage::Kind::kRecord:
      message.record = ReadRecord(in);
      break;
    case WireMessage::Kind::kChecked:
      message.fault = in.MaybeText();
      break;
    case WireMessage::Kind::kHeldCookies:
      for (std::uint64_t n = in.Count(UINT32_MAX); in.ok() && n > 0; --n) {
        Cookie cookie;
        cookie.domain = in.Text();
        cookie.subdomains = in.Count(1) == 1;
        cookie.path = in.Text();
        cookie.secure = in.Count(1) == 1;
        cookie.http_only = in.Count(1) == 1;
        cookie.expires = in.Signed();
        cookie.name = in.Text();
        cookie.value = in.Text();
        message.cookies.push_back(std::move(cookie));
      }
      break;
    case WireMessage::Kind::kCheck:
    case WireMessage::Kind::kCookies:
      break;
  }
  // Bytes left over refuse the message as much as missing ones do, which catches a writer and
  // reader that disagree on the fields.
  if (!in.ok() || !in.AtEnd()) return std::nullopt;
  return message;
}

}  // namespace velliper
