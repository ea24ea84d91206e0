/*
 * Keeps the results of pages on disk so that a later run can tell which are complete. The calls go
 * in the order Open, Resume, WritePage: Resume lists the folder descriptor that Open sets, and
 * WritePage also appends to the index that Resume opens. A page counts as complete when its record
 * can be read back and passes IsRecordLine. Failures come back as false with a message that names
 * the path.
 */
#include "batch/out_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "core/file_replacement.h"

namespace velliper {
namespace {

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// A new file `name` in `folder` with `bytes`, in the place of what was there.
bool WriteFileIn(int folder, const std::string& name, const std::string& bytes, int& error) {
  FileReplacement file(folder, name);
  if (file.fd() < 0) {
    error = file.error();
    return false;
  }
  if (!WriteAll(SystemFileCalls(), file.fd(), bytes.data(), bytes.size())) {
    // Copied before the return, as the destructor of `file` may make calls that change errno.
    error = errno;
    return false;
  }
  if (!file.Commit()) {
    error = file.error();
    return false;
  }
  return true;
}

// The record of a page's folder, when the page is complete.
bool ReadRecord(int folder, const std::string& name, std::string& record) {
  // Resume passes in plain files too, such as the index itself; O_DIRECTORY turns them away, and
  // O_NOFOLLOW does the same for symbolic links.
  UniqueFd page(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (page.get() < 0) return false;
  UniqueFd file(::openat(page.get(), OutFolder::kRecordName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  record.clear();
  return file.get() >= 0 && ReadToEnd(SystemFileCalls(), file.get(), record) &&
         IsRecordLine(record);
}

}  // namespace

bool OutFolder::Open(const std::string& path, std::string& error) {
  path_ = path;
  // Made with the folders it is in, as a shard's folder in a new tree is.
  std::error_code made;
  std::filesystem::create_directories(path, made);
  // The code is tested, not the returned bool, which is also false when the folder was there
  // already.
  if (made) {
    error = "cannot make " + path + ": " + made.message();
    return false;
  }
  folder_ = UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_.get() < 0) {
    error = SystemError("cannot open " + path, errno);
    return false;
  }
  // Tested now, with the effective user's rights, so that a read-only folder ends the run before a
  // page is read.
  if (::faccessat(folder_.get(), ".", W_OK, AT_EACCESS) != 0) {
    error = SystemError("cannot write in " + path, errno);
    return false;
  }
  return true;
}

bool OutFolder::Resume(std::set<std::string>& complete, std::string& error) {
  complete.clear();
  struct CloseDir {
    void operator()(DIR* listing) const { ::closedir(listing); }
  };
  // closedir closes the descriptor it was given, so the listing gets a duplicate and folder_ stays
  // open. The two share one read position, hence the rewind below.
  std::unique_ptr<DIR, CloseDir> listing(::fdopendir(::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0)));
  if (!listing) {
    error = SystemError("cannot list " + path_, errno);
    return false;
  }
  ::rewinddir(listing.get());
  // In the folders' order, which is the same from run to run.
  std::map<std::string, std::string> records;
  std::string record;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.' || !ReadRecord(folder_.get(), name, record)) continue;
    complete.insert(name);
    records.emplace(name, std::move(record));
  }
  std::string index;
  for (const auto& [name, line] : records) index += line;
  int failure = 0;
  // Written even when no page is complete: the open below has no O_CREAT and needs the file to
  // exist.
  if (!WriteFileIn(folder_.get(), kIndexName, index, failure)) {
    error = SystemError("cannot write " + path_ + "/" + kIndexName, failure);
    return false;
  }
  index_ =
      UniqueFd(::openat(folder_.get(), kIndexName, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  if (index_.get() < 0) {
    error = SystemError("cannot open " + path_ + "/" + kIndexName, errno);
    return false;
  }
  return true;
}

bool OutFolder::WritePage(const PageRecord& record, std::string& error) {
  const std::string where = path_ + "/" + record.folder;
  // A folder left by a run cut short is used again. Should the name belong to a file or a link
  // instead, the open below refuses it.
  if (::mkdirat(folder_.get(), record.folder.c_str(), 0777) != 0 && errno != EEXIST) {
    error = SystemError("cannot make " + where, errno);
    return false;
  }
  UniqueFd page(::openat(folder_.get(), record.folder.c_str(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (page.get() < 0) {
    error = SystemError("cannot open " + where, errno);
    return false;
  }
  int failure = 0;
  for (const ViewOutput& view : record.views) {
    const std::string name = ViewFileFor(view.view).name;
    if (!WriteFileIn(page.get(), name, view.FileBytes(), failure)) {
      error = SystemError("cannot write " + where + "/" + name, failure);
      return false;
    }
  }
  // The same bytes go to the record and to the index, which is why Resume can rebuild the index by
  // joining records.
  const std::string line = RecordLine(record, RecordViews::kFiles);
  if (!WriteFileIn(page.get(), kRecordName, line, failure)) {
    error = SystemError("cannot write " + where + "/" + kRecordName, failure);
    return false;
  }
  // One write of the whole line, at the end of the index.
  if (!WriteAll(SystemFileCalls(), index_.get(), line.data(), line.size())) {
    error = SystemError("cannot write " + path_ + "/" + kIndexName, errno);
    return false;
  }
  return true;
}

}  // namespace velliper
