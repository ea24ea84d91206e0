#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/page_record.h"
#include "core/cookie.h"
#include "core/views.h"

namespace velliper {

// The messages between a run and the processes that read its pages for it:
// each a kind, the job it is for, and its fields, as bytes. Both ends are
// this program, so the form is its own and has no version.
struct WireMessage {
  enum class Kind : std::uint8_t {
    // To a reading process.
    kRead,     // read `record` in `views`
    kCheck,    // does the engine take the selector of --wait-for?
    kCookies,  // which cookies does the session hold?
    // From it.
    kRecord,       // `record`, read
    kChecked,      // `fault`, or none
    kHeldCookies,  // `cookies`
  };
  WireMessage() = default;
  WireMessage(Kind kind, std::uint32_t job) : kind(kind), job(job) {}

  Kind kind = Kind::kRead;
  std::uint32_t job = 0;  // of the reader's jobs
  PageRecord record;
  std::vector<TExtractionView> views;
  std::optional<std::string> fault;
  std::vector<Cookie> cookies;
};

// The message as a frame: eight bytes of its length (least significant
// first), then its bytes.
constexpr std::size_t kWireLengthBytes = 8;
std::string WireFrame(const WireMessage& message);

// The message of a frame's bytes (after the length); nothing where they are
// no message.
std::optional<WireMessage> ParseWire(std::string_view bytes);

}  // namespace velliper
