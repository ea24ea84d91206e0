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
// The addresses of a list: one per line, blank lines and lines beginning
// with # skipped; a line beginning with { is a JSON object with a "url" and
// perhaps an "id" (a string or a whole number).
std::vector<PageRequest> PagesOfList(std::string_view list);
// The pages of shard `index` of `count`: those numbered `index` modulo `count`.
std::vector<PageRequest> PagesOfShard(std::vector<PageRequest> pages, int index, int count);

// The name of a page's folder under --out: its id where that is a plain
// name (letters, digits, '-', '_' and '.' not first, up to 100) that is
// none of the folder's own files, else a hash of its id or address ("h"
// and 16 hex digits).
std::string FolderName(const PageRequest& page);

}  // namespace velliper
