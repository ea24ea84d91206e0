/*
 * Builds WARC records as strings of compressed bytes, ready to be written one after another.
 * WarcInfoRecord describes the file itself. WarcPageRecords gives a page's response, then a
 * conversion for each view, then metadata, the later ones pointing to the response by its id.
 * Record lays out each of them and compresses it on its own.
 */
#include "batch/warc.h"

#include <gio/gio.h>

#include <memory>

#include "batch/command_line.h"
#include "core/identity.h"
#include "platform/glib_ptr.h"
#include "text/ascii.h"

namespace velliper {
namespace {

std::string NewRecordId() {
  std::unique_ptr<char, decltype(&g_free)> uuid(g_uuid_string_random(), &g_free);
  return std::string("<urn:uuid:") + uuid.get() + ">";
}

std::string Now() {
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> now(g_date_time_new_now_utc(),
                                                               &g_date_time_unref);
  std::unique_ptr<char, decltype(&g_free)> text(g_date_time_format(now.get(), "%Y-%m-%dT%H:%M:%SZ"),
                                                &g_free);
  return text.get();
}

// Makes a complete gzip member of one record. Members set end to end are still valid gzip, so a
// reader can start at any record's offset without unpacking those before it.
std::string Gzipped(const std::string& bytes) {
  platform::GObjectPtr<GZlibCompressor> gzip(
      g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1));
  std::string out;
  char buffer[64 * 1024];
  std::size_t at = 0;
  for (;;) {
    gsize read = 0, written = 0;
    // One call may take part of the input or fill the buffer, so `at` moves on by what was read
    // and the loop repeats until the converter is finished. INPUT_AT_END is given each time
    // because all the bytes are already there.
    const GConverterResult result =
        g_converter_convert(G_CONVERTER(gzip.get()), bytes.data() + at, bytes.size() - at, buffer,
                            sizeof buffer, G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
    at += read;
    out.append(buffer, written);
    if (result == G_CONVERTER_FINISHED || result == G_CONVERTER_ERROR) break;
  }
  return out;
}

// One record: its named fields, then its block.
std::string Record(const std::string& type, const std::string& id,
                   const std::vector<std::pair<std::string, std::string>>& fields,
                   const std::string& content_type, const std::string& block) {
  std::string head = "WARC/1.1\r\nWARC-Type: " + type + "\r\nWARC-Record-ID: " + id +
                     "\r\nWARC-Date: " + Now() + "\r\n";
  for (const auto& [name, value] : fields) head += name + ": " + value + "\r\n";
  // The length counts the block alone, in bytes; the two line ends that close the record come
  // after it and aren't included.
  head += "Content-Type: " + content_type + "\r\nContent-Length: " + std::to_string(block.size()) +
          "\r\n\r\n";
  return Gzipped(head + block + "\r\n\r\n");
}

}  // namespace

std::string WarcInfoRecord(const std::string& file_name) {
  const std::string block = std::string("software: ") + kProgramName + " " + VELLIPER_VERSION +
                            "\r\nformat: WARC File Format 1.1\r\n";
  return Record("warcinfo", NewRecordId(), {{"WARC-Filename", file_name}},
                "application/warc-fields", block);
}

std::string WarcPageRecords(const PageRecord& record) {
  // A page that never reached a final address is filed under the one asked for.
  const std::string uri = record.final_url.empty() ? record.url : record.final_url;
  std::string records;
  std::string response_id;
  // Without a response, response_id stays empty, and the code below takes that to mean there is
  // nothing to refer to.
  if (record.received && record.status != 0) {
    response_id = NewRecordId();
    std::string http =
        "HTTP/1.1 " + std::to_string(record.status) + " " + record.received->reason + "\r\n";
    for (const auto& [name, value] : record.received->headers) {
      // The body is as the engine decoded it: whole, its coding undone.
      const std::string lower = AsciiLower(name);
      // Compared in lower case, since header names may come in any case. Kept, these would
      // describe a body other than the one stored, so a length is written anew from the decoded
      // body below.
      if (lower == "content-encoding" || lower == "transfer-encoding" ||
          lower == "content-length") {
        continue;
      }
      http += name + ": " + value + "\r\n";
    }
    http += "Content-Length: " + std::to_string(record.received->body.size()) + "\r\n\r\n";
    records += Record("response", response_id, {{"WARC-Target-URI", uri}},
                      "application/http;msgtype=response", http + record.received->body);
  }
  // Shared by the conversions and the metadata, so both carry the same address and point to the
  // same response.
  std::vector<std::pair<std::string, std::string>> refer = {{"WARC-Target-URI", uri}};
  if (!response_id.empty()) refer.emplace_back("WARC-Refers-To", response_id);
  // A conversion is derived from a response, so the views are left out where none was recorded.
  if (!response_id.empty()) {
    for (const ViewOutput& view : record.views) {
      const std::string type = view.view == evText    ? "text/plain"
                               : view.view == evLinks ? "application/json"
                                                      : "text/html";
      // A copy for each view, so that one view's profile isn't carried into the next record.
      std::vector<std::pair<std::string, std::string>> fields = refer;
      fields.emplace_back("WARC-Profile", std::string("velliper-view:") + ViewName(view.view));
      records += Record("conversion", NewRecordId(), fields, type + ";charset=utf-8", view.text);
    }
  }
  // Written whether or not there was a response, so a page that failed to load still leaves a
  // record.
  records += Record("metadata", NewRecordId(), refer, "application/json",
                    RecordLine(record, RecordViews::kFiles));
  return records;
}

}  // namespace velliper
