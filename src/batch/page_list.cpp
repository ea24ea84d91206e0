/*
 * Turns arguments, or a list fed in pieces, into page requests, picks a shard's share of them and
 * names their folders. Feed gathers a line in partial_ across pieces and EndLine makes a page of
 * it; End must follow the last piece, or a last line without a line end is lost. A bad line
 * becomes a page with its error set, while a NUL byte stops the whole reading.
 */
#include "batch/page_list.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>

#include "batch/out_folder.h"
#include "text/ascii.h"

namespace velliper {
namespace {

// A JSON line into the page, or the reason it gives none.
void ReadJsonLine(std::string_view line, PageRequest& page) {
  // The line itself stands for the page until it gives an address.
  page.address = line;
  // Exceptions are off here: text that does not parse comes back as a discarded value.
  const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
  if (object.is_discarded() || !object.is_object()) {
    page.error = "line " + std::to_string(page.line) + " is no JSON object";
    return;
  }
  // Both members are read before either is judged, so that a record keeps
  // an id whose line gives no address.
  auto url = object.find("url");
  const bool has_url = url != object.end() && url->is_string() && !url->get<std::string>().empty();
  if (has_url) page.address = url->get<std::string>();
  auto id = object.find("id");
  if (id != object.end() && !id->is_null()) {
    if (id->is_string()) {
      page.id = id->get<std::string>();
    } else if (id->is_number_integer()) {
      // A whole number becomes its digits, so that 7 and "7" give the same folder name.
      page.id = id->dump();
    } else {
      page.error =
          "line " + std::to_string(page.line) + " has an \"id\" that is no string or number";
      return;
    }
  }
  if (!has_url) page.error = "line " + std::to_string(page.line) + " has no \"url\" string";
}

bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

std::vector<PageRequest> PagesOfArguments(const std::vector<std::string>& addresses) {
  std::vector<PageRequest> pages;
  for (const std::string& address : addresses) {
    PageRequest page;
    page.number = pages.size();
    page.address = address;
    pages.push_back(std::move(page));
  }
  return pages;
}

bool PageListReader::Feed(std::string_view piece) {
  if (!error_.empty()) return false;
  while (!piece.empty()) {
    const std::size_t end = piece.find('\n');
    const std::string_view part = piece.substr(0, end);
    piece.remove_prefix(end == std::string_view::npos ? piece.size() : end + 1);
    if (part.find('\0') != std::string_view::npos) {
      error_ =
          "line " + std::to_string(line_number_ + 1) + " holds a NUL byte: no list of addresses";
      return false;
    }
    // A line past the bound is kept only as far as it names itself.
    if (!overlong_) {
      // One byte past the bound marks the line: 65536 bytes still pass, 65537 do not. While
      // overlong_ is false, partial_ holds at most 65536, so the subtraction leaves at least 1.
      partial_.append(part.substr(0, kMostLineBytes + 1 - partial_.size()));
      overlong_ = partial_.size() > kMostLineBytes;
    }
    if (end != std::string_view::npos) EndLine();
  }
  return true;
}

void PageListReader::End() {
  if (error_.empty() && (!partial_.empty() || overlong_)) EndLine();
}

void PageListReader::EndLine() {
  ++line_number_;
  const bool overlong = overlong_;
  std::string text = std::move(partial_);
  partial_.clear();
  overlong_ = false;
  PageRequest page;
  page.number = pages_.size();
  page.line = line_number_;
  if (overlong) {
    text.resize(kShownBytes);
    page.address = std::move(text);
    page.error = "line " + std::to_string(line_number_) + " is longer than " +
                 std::to_string(kMostLineBytes) + " bytes";
    pages_.push_back(std::move(page));
    return;
  }
  const std::string_view line = TrimmedBlanks(text);
  if (line.empty() || line[0] == '#') return;
  if (line[0] == '{') {
    ReadJsonLine(line, page);
  } else {
    page.address = line;
  }
  pages_.push_back(std::move(page));
}

std::vector<PageRequest> PagesOfShard(std::vector<PageRequest> pages, int index, int count) {
  std::vector<PageRequest> shard;
  for (PageRequest& page : pages) {
    // By number, not by place in the vector, so that runs given the same list split it without
    // overlap: of 3 shards, index 1 takes pages 1, 4, 7. The count must be above 0 and the index
    // from 0 to count - 1.
    if (page.number % static_cast<std::size_t>(count) == static_cast<std::size_t>(index)) {
      shard.push_back(std::move(page));
    }
  }
  return shard;
}

std::string FolderName(const PageRequest& page) {
  // An id such as "a/b" or "index.jsonl" is hashed instead.
  if (page.id && PlainName(*page.id) && !OutFolder::Keeps(*page.id)) return *page.id;
  // FNV-1a: short, stable across runs and machines.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Unsigned, since a negative char would be sign-extended into the high bits and give another
  // hash.
  for (unsigned char c : page.id ? *page.id : page.address) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  char name[18];
  std::snprintf(name, sizeof name, "h%016llx", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace velliper
