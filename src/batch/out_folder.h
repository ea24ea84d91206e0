#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "batch/page_record.h"
#include "core/file_io.h"

namespace velliper {

// The folder of --out: a folder per page, its record written last, and the
// index of the records of every complete page, which runs that share the
// folder (shards, on one machine or many) keep together. Everything is made relative
// to the folder held open, so that it stays in the folder that was opened.
class OutFolder {
 public:
  // Opens the folder at `path`, made when missing with the folders it is
  // in; false with `error`.
  bool Open(const std::string& path, std::string& error);
  // Makes the folder this run's for shard `shard_index` of `shard_count`
  // (0 of 1 for a run of the whole list): false, at once, while another run
  // of that shard writes in it.
  bool Claim(int shard_index, int shard_count, std::string& error);
  // What a page's record must say to be that page's own.
  struct PageKey {
    std::string url;
    std::optional<std::string> id;
  };
  struct Resumed {
    std::set<std::string> complete;  // folders of pages an earlier run completed
    std::size_t failed = 0;          // of those among `pages`, the ones that failed
  };
  // The pages an earlier run completed, by folder; the index is written anew
  // from their records, so that a run cut short leaves no line in it twice
  // or half-written. A record counts where it is whole, names its own folder,
  // its view files are there and, for a folder of `pages`, it is that page's;
  // any other is read again, and so is a page of `pages` that failed, but
  // for an address that is none.
  bool Resume(const std::map<std::string, PageKey>& pages, Resumed& resumed, std::string& error);
  // The page's view files, then its record, which makes it complete, then
  // its line of the index. False with `error`; the page is then incomplete.
  bool WritePage(const PageRecord& record, std::string& error);

  static constexpr const char* kIndexName = "index.jsonl";
  static constexpr const char* kRecordName = "record.json";
  static constexpr const char* kIndexLockName = ".index.lock";
  // Whether `name` is one of the folder's own files, which no page's folder
  // may take.
  static bool Keeps(const std::string& name) { return name == kIndexName; }
  // A record holds names, not texts: one larger than this is none of ours.
  static constexpr std::size_t kMostRecordBytes = 1 << 20;

 private:
  UniqueFd folder_{-1};
  UniqueFd index_lock_{-1};  // held while the index is rewritten or added to
  UniqueFd shard_lock_{-1};  // locked for the life of the run
  std::string path_;
};

}  // namespace velliper
