#pragma once

#include <set>
#include <string>

#include "batch/page_record.h"
#include "core/file_io.h"

namespace velliper {

// The folder of --out: a folder per page, its record written last, and the
// index of the records of every complete page. Everything is made relative
// to the folder held open, so that it stays in the folder that was opened.
class OutFolder {
 public:
  // Opens the folder at `path`, made when missing with the folders it is
  // in; false with `error`.
  bool Open(const std::string& path, std::string& error);
  // The pages an earlier run completed, by folder; the index is written anew
  // from their records, so that a run cut short leaves no line in it twice
  // or half-written.
  bool Resume(std::set<std::string>& complete, std::string& error);
  // The page's view files, then its record, which makes it complete, then
  // its line of the index. False with `error`; the page is then incomplete.
  bool WritePage(const PageRecord& record, std::string& error);

  static constexpr const char* kIndexName = "index.jsonl";
  static constexpr const char* kRecordName = "record.json";

 private:
  UniqueFd folder_{-1};
  UniqueFd index_{-1};
  std::string path_;
};

}  // namespace velliper
