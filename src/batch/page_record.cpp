#include "batch/page_record.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/command_line.h"
#include "batch/json_string.h"

namespace velliper {
namespace {

using Json = nlohmann::ordered_json;

Json OrNull(const std::string& text) {
  return text.empty() ? Json() : Json(text);
}

}  // namespace

const char* PageErrorKind(PageError error) {
  // In the order of PageError.
  static constexpr const char* kKinds[] = {
      "",           "invalid-address", "network",     "timeout",
      "http-error", "not-html",        "no-document", "page-crashed",
      "wait-for",   "duplicate",       "robots"};
  static_assert(std::size(kKinds) == static_cast<std::size_t>(PageError::kRobots) + 1);
  return kKinds[static_cast<std::size_t>(error)];
}

std::string RecordLine(const PageRecord& record, RecordViews views) {
  // The fields in their order, each as the library writes it, but for the
  // views' texts, which are most of the line.
  std::string line = "{";
  auto key = [&](const std::string& name) {
    if (line.size() > 1 && line.back() != '{') line += ',';
    AppendJsonString(line, name);
    line += ':';
  };
  auto field = [&](const std::string& name, const Json& value) {
    key(name);
    // A text that is no UTF-8 cannot reach here from the engine; a URL typed
    // with odd bytes can, and is written with U+FFFD for them.
    line += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  field("id", record.id ? Json(*record.id) : Json());
  field("url", record.url);
  field("final_url", OrNull(record.final_url));
  field("status", record.status != 0 ? Json(record.status) : Json());
  field("mime_type", OrNull(record.mime_type));
  field("charset", OrNull(record.charset));
  // A view named twice is written once, where it came first, as its last.
  std::vector<std::pair<std::string, std::string_view>> texts;
  for (const ViewOutput& view : record.views) {
    const std::string name = ViewName(view.view);
    const std::string_view text =
        views == RecordViews::kTexts ? std::string_view(view.text) : ViewFileFor(view.view).name;
    auto same =
        std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.first == name; });
    if (same != texts.end()) {
      same->second = text;
    } else {
      texts.emplace_back(name, text);
    }
  }
  key("views");
  line += '{';
  for (const auto& [name, text] : texts) {
    key(name);
    AppendJsonString(line, text);
  }
  line += '}';
  field("error", record.error == PageError::kNone
                     ? Json()
                     : Json{{"kind", PageErrorKind(record.error)}, {"message", record.message}});
  field("load_ms", record.load_ms);
  field("total_ms", record.total_ms);
  field("attempts", record.attempts);
  field("settled", OrNull(record.settled));
  field("requests_open", record.settled.empty() ? Json() : Json(record.requests_open));
  if (views == RecordViews::kFiles) field("folder", record.folder);
  line += "}\n";
  return line;
}

bool IsRecordLine(const std::string& line) {
  // The LF is written last, so a line without it was not written whole.
  if (line.empty() || line.back() != '\n') return false;
  // With exceptions off, broken JSON comes back as a discarded value, which the next test turns
  // into false.
  const Json json = Json::parse(line, nullptr, false);
  return !json.is_discarded() && json.is_object() && json.contains("url") &&
         json.contains("total_ms");
}

}  // namespace velliper
