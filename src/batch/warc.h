#pragma once

#include <string>

#include "batch/page_record.h"

namespace velliper {

// WARC 1.1 records, each gzip'd as a member of its own so that a reader can
// start at any of them and a file cut after one is whole.

// The file's first record: what wrote it.
std::string WarcInfoRecord(const std::string& file_name);
// A page's records: its response as received (its HTTP head and its body,
// which the engine hands over with its content coding undone, so that the
// head names none), a conversion record for each view that refers to it,
// and the page's record of --dump as metadata. A page that got no response
// has its metadata only.
std::string WarcPageRecords(const PageRecord& record);

}  // namespace velliper
