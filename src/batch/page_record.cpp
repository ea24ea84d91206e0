#include "batch/page_record.h"

#include <nlohmann/json.hpp>

#include <iterator>

#include "batch/command_line.h"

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
  Json json;
  json["id"] = record.id ? Json(*record.id) : Json();
  json["url"] = record.url;
  json["final_url"] = OrNull(record.final_url);
  json["status"] = record.status != 0 ? Json(record.status) : Json();
  json["mime_type"] = OrNull(record.mime_type);
  json["charset"] = OrNull(record.charset);
  Json texts = Json::object();
  for (const ViewOutput& view : record.views) {
    texts[ViewName(view.view)] =
        views == RecordViews::kTexts ? view.text : ViewFileFor(view.view).name;
  }
  json["views"] = std::move(texts);
  json["error"] = record.error == PageError::kNone
                      ? Json()
                      : Json{{"kind", PageErrorKind(record.error)}, {"message", record.message}};
  json["load_ms"] = record.load_ms;
  json["total_ms"] = record.total_ms;
  json["attempts"] = record.attempts;
  json["settled"] = OrNull(record.settled);
  json["requests_open"] = record.settled.empty() ? Json() : Json(record.requests_open);
  if (views == RecordViews::kFiles) json["folder"] = record.folder;
  // A text that is no UTF-8 cannot reach here from the engine; a URL typed
  // with odd bytes can, and is written with U+FFFD for them.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

bool IsRecordLine(const std::string& line) {
  if (line.empty() || line.back() != '\n') return false;
  const Json json = Json::parse(line, nullptr, false);
  return !json.is_discarded() && json.is_object() && json.contains("url") &&
         json.contains("total_ms");
}

}  // namespace velliper
