#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// A page of the list --dump reads.
struct PageRequest {
  std::size_t number = 0;         // among the addresses of the list, from 0
  std::size_t line = 0;           // of the file, from 1; 0 for an argument
  std::optional<std::string> id;  // a JSON line's "id"
  std::string address;            // as given
  std::string error;              // a line that gives no address: why; empty otherwise
};

// The addresses given as arguments.
std::vector<PageRequest> PagesOfArguments(const std::vector<std::string>& addresses);
// The addresses of a list, read in pieces as they come: one per line, blank
// lines and lines beginning with # skipped; a line beginning with { is a
// JSON object with a "url" and perhaps an "id" (a string or a whole number).
// A line longer than kMostLineBytes is a page with an error, and only its
// beginning is kept; a NUL byte means the input is no list at all.
class PageListReader {
 public:
  static constexpr std::size_t kMostLineBytes = 64 * 1024;
  // What is kept of a line past the bound, to name it.
  static constexpr std::size_t kShownBytes = 200;

  // The next piece; false, with error(), once the input is no list.
  bool Feed(std::string_view piece);
  // The end of the input, whose last line may have no line end.
  void End();
  std::vector<PageRequest>& pages() { return pages_; }
  const std::string& error() const { return error_; }

 private:
  void EndLine();

  std::vector<PageRequest> pages_;
  std::string partial_;  // of the line under way, up to one byte past the bound
  bool overlong_ = false;
  std::size_t line_number_ = 0;
  std::string error_;
};
// The pages of shard `index` of `count`: those numbered `index` modulo `count`.
std::vector<PageRequest> PagesOfShard(std::vector<PageRequest> pages, int index, int count);

// The name of a page's folder under --out: its id where that is a plain
// name (letters, digits, '-', '_' and '.' not first, up to 100) that is
// none of the folder's own files, else a hash of its id or address ("h"
// and 16 hex digits).
std::string FolderName(const PageRequest& page);

}  // namespace velliper
