// The messages between a run and its reading processes: their bytes, their
// frames over a real socket, and the cookie jars of several sessions as one.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "batch/cookie_merge.h"
#include "batch/frame_channel.h"
#include "batch/record_wire.h"

namespace velliper {
namespace {

// Fills the fields with values that a careless encoding would lose: bytes outside ASCII, a NUL
// inside a text, a negative time and one too large for 32 bits.
PageRecord FullRecord() {
  PageRecord record;
  record.id = "id \xE2\x80\x94 1";
  record.url = "http://a.test/page";
  record.final_url = "http://a.test/final";
  record.status = 404;
  record.mime_type = "text/html";
  record.charset = "windows-1252";
  // The explicit length keeps the NUL and what follows it; a plain literal would end at "a". The
  // second view also carries file bytes that differ from its text and are not valid UTF-8.
  record.views = {{evText, std::string("a\0b\n", 4), std::nullopt},
                  {evSource, "<p>\r\n", std::string("<p>\r\n\xE9")}};
  record.error = PageError::kRobots;
  record.message = "refused";
  record.load_ms = -1;
  record.total_ms = 1ll << 40;
  record.attempts = 3;
  record.settled = "idle";
  record.requests_open = 2;
  record.folder = "f/g";
  record.received = PageRecord::Received{
      "Not Found",
      {{"A", "1"}, {"B", ""}},
      "body\0",
  };
  return record;
}

// Compares the records through their output line, then folder, files and received response field
// by field, so that a loss there shows whatever the line contains. A failed ASSERT leaves only
// this helper, and the caller goes on.
void ExpectSameRecord(const PageRecord& a, const PageRecord& b) {
  EXPECT_EQ(RecordLine(a, RecordViews::kTexts), RecordLine(b, RecordViews::kTexts));
  EXPECT_EQ(a.folder, b.folder);
  ASSERT_EQ(a.views.size(), b.views.size());
  for (std::size_t i = 0; i < a.views.size(); ++i) EXPECT_EQ(a.views[i].file, b.views[i].file);
  ASSERT_EQ(a.received.has_value(), b.received.has_value());
  if (a.received) {
    EXPECT_EQ(a.received->reason, b.received->reason);
    EXPECT_EQ(a.received->headers, b.received->headers);
    EXPECT_EQ(a.received->body, b.received->body);
  }
}

// The result points into the frame, which must outlive it. A temporary frame is enough when the
// view is used up within the same full expression, as in the calls to ParseWire below.
std::string_view Body(const std::string& frame) {
  return std::string_view(frame).substr(kWireLengthBytes);
}

TEST(RecordWire, EveryKindComesBackAsItWent) {
  WireMessage read(WireMessage::Kind::kRead, 3);
  read.record = FullRecord();
  read.views = {evText, evChanges};
  WireMessage record(WireMessage::Kind::kRecord, 7);
  record.record = FullRecord();
  // Absent optional values must come back absent, not as empty ones; the read message above covers
  // the case where they are present.
  record.record.id.reset();
  record.record.received.reset();
  WireMessage checked(WireMessage::Kind::kChecked, 1);
  checked.fault = "not a valid selector";
  // The same kind with its fault left unset, the counterpart to the message above.
  WireMessage unchecked(WireMessage::Kind::kChecked, 1);
  WireMessage cookies(WireMessage::Kind::kHeldCookies, 0);
  // The two cookies have opposite flags, and the large number does not fit a signed 32-bit
  // integer. The second also has an empty value.
  cookies.cookies = {{"a.test", true, "/p", true, true, 4102444800, "n", "v"},
                     {"b.test", false, "/", false, false, 0, "m", ""}};
  for (const WireMessage* message : {&read, &record, &checked, &unchecked, &cookies}) {
    const std::string frame = WireFrame(*message);
    std::optional<WireMessage> back = ParseWire(Body(frame));
    ASSERT_TRUE(back) << static_cast<int>(message->kind);
    EXPECT_EQ(back->kind, message->kind);
    EXPECT_EQ(back->job, message->job);
    ExpectSameRecord(back->record, message->record);
    EXPECT_EQ(back->views, message->views);
    EXPECT_EQ(back->fault, message->fault);
    EXPECT_EQ(back->cookies, message->cookies);
  }
}

TEST(RecordWire, WhatIsNoMessageIsRefused) {
  WireMessage read(WireMessage::Kind::kRead, 3);
  read.record = FullRecord();
  const std::string frame = WireFrame(read);
  const std::string_view body = Body(frame);
  // Cut anywhere, or with a byte more.
  for (std::size_t length = 0; length < body.size(); ++length) {
    // Each proper prefix is tried, from the empty body to one byte short, so a cut inside a number
    // or a text is covered as well as one between fields.
    EXPECT_FALSE(ParseWire(body.substr(0, length))) << length;
  }
  EXPECT_FALSE(ParseWire(std::string(body) + '\0'));
  // A kind, a view or an error past the last; a count past what follows.
  std::string kind(body);
  kind[0] = 6;
  EXPECT_FALSE(ParseWire(kind));
  WireMessage view(WireMessage::Kind::kRead, 0);
  // The cast takes the value one past evChanges through WireFrame, so the refusal has to come from
  // ParseWire.
  view.views = {static_cast<TExtractionView>(evChanges + 1)};
  EXPECT_FALSE(ParseWire(Body(WireFrame(view))));
  WireMessage error(WireMessage::Kind::kRecord, 0);
  error.record.error = static_cast<PageError>(static_cast<int>(PageError::kRobots) + 1);
  EXPECT_FALSE(ParseWire(Body(WireFrame(error))));
  std::string count(Body(WireFrame(WireMessage(WireMessage::Kind::kHeldCookies, 0))));
  // The message holds no cookies, so raising this byte from zero claims one that does not follow.
  // The index relies on the layout WireFrame writes and must move with it.
  count[16] = 1;
  EXPECT_FALSE(ParseWire(count));
}

// Frames of every size cross a socket whole and in order, however the
// system splits them; the other end's close ends the channel.
TEST(FrameChannel, FramesCrossASocketWholeAndInOrder) {
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  std::vector<std::string> sent;
  // An empty frame, tiny ones and one of 5 MiB; the 3 bytes at the end show that the reader finds
  // the next frame's start after a large one.
  for (std::size_t size : {0ul, 1ul, 7ul, 8ul, 300000ul, 5ul << 20, 3ul}) {
    std::string frame(kWireLengthBytes, '\0');
    // Letters depend on both position and size, so shifted or swapped bytes show up: size 7 starts
    // "ho", size 8 starts "ip".
    for (std::size_t i = 0; i < size; ++i) frame += static_cast<char>('a' + (i * 7 + size) % 26);
    // The prefix holds the size of the payload without itself, lowest byte first: 300000 is
    // 0x493E0 and starts E0 93 04.
    for (std::size_t i = 0; i < kWireLengthBytes; ++i)
      frame[i] = static_cast<char>(size >> (8 * i));
    sent.push_back(frame);
  }
  std::vector<std::string> received;
  bool ended = false;
  // Held by pointer so that the test can destroy this end, and with it close the socket, while the
  // reader lives on.
  auto writer = std::make_unique<FrameChannel>(
      UniqueFd(sockets[0]), [](std::string_view) {}, [] {});
  // The callbacks write to locals by reference, so those are declared before the reader and
  // outlive it.
  FrameChannel reader(
      UniqueFd(sockets[1]), [&](std::string_view bytes) { received.emplace_back(bytes); },
      [&] { ended = true; });
  // Both ends share this thread, so Send has to return even when the socket cannot take everything
  // yet; the remainder crosses while the loop below runs.
  for (const std::string& frame : sent) writer->Send(frame);
  const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  while (received.size() < sent.size() && g_get_monotonic_time() < deadline) {
    // TRUE makes a turn wait for an event instead of spinning; the deadline is looked at between
    // turns.
    g_main_context_iteration(nullptr, TRUE);
  }
  ASSERT_EQ(received.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(received[i], sent[i].substr(kWireLengthBytes)) << i;
  }
  // Still open after the last frame, so the end seen below comes from the writer's close.
  EXPECT_FALSE(ended);
  writer.reset();
  while (!ended && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(reader.Ended());
}

TEST(MergedCookies, ChangesWinAndWhatEverySessionKeepsStays) {
  const Cookie given{"a.test", false, "/", false, false, 0, "given", "1"};
  const Cookie dropped{"a.test", false, "/", false, false, 0, "dropped", "1"};
  // Same domain, path and name as the cookie above but another value, so it counts as that cookie
  // changed, not as a further one.
  const Cookie changed{"a.test", false, "/", false, false, 0, "dropped", "2"};
  const Cookie set_one{"b.test", true, "/", false, false, 0, "s", "one"};
  const Cookie set_two{"b.test", true, "/", false, false, 0, "s", "two"};
  const Cookie other_path{"b.test", true, "/x", false, false, 0, "s", "one"};
  struct Case {
    const char* name;
    // One jar for each session, in the order that decides which of two changes is the later.
    std::vector<std::vector<Cookie>> held;
    std::vector<Cookie> merged;  // in the jar's order: by domain, path, name
  } cases[] = {
      {"no session", {}, {dropped, given}},
      {"untouched", {{given, dropped}, {dropped, given}}, {dropped, given}},
      {"removed in one", {{given, dropped}, {given}}, {given}},
      {"changed in one", {{given, changed}, {given, dropped}}, {changed, given}},
      {"set in each, the later wins",
       {{given, dropped, set_one}, {given, dropped, set_two}},
       {dropped, given, set_two}},
      {"another path is another cookie",
       {{given, dropped, set_one, other_path}},
       {dropped, given, set_one, other_path}},
  };
  // Each case starts from the same two cookies. In "changed in one" the second session still holds
  // "dropped" with its starting value 1; that is no change, so it does not undo the first
  // session's 2. In "removed in one" a single session without the cookie is enough to drop it,
  // though the other still has it.
  for (const Case& c : cases) {
    EXPECT_EQ(MergedCookies({given, dropped}, c.held), c.merged) << c.name;
  }
}

}  // namespace
}  // namespace velliper
