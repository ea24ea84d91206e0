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

#include <nlohmann/json.hpp>

#include "batch/command_line.h"
#include "core/file_replacement.h"

namespace velliper {
namespace {

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// A write lock on the whole of a file, held while it lives. Locks of open
// files, not of processes: two holders in one process exclude each other,
// and NFS carries them between machines.
class FileLock {
 public:
  // Waits for the lock when `wait`, else fails at once; ok() tells.
  FileLock(int fd, bool wait) : fd_(fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int result;
    do {
      result = ::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR);
    error_ = result == 0 ? 0 : errno;
  }
  ~FileLock() {
    if (error_ != 0) return;
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd_, F_OFD_SETLK, &lock);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool ok() const { return error_ == 0; }
  int error() const { return error_; }

 private:
  int fd_;
  int error_;
};

// A new file `name` in `folder` with `bytes`, in the place of what was there;
// readable as the umask says, as any tool's output is.
bool WriteFileIn(int folder, const std::string& name, const std::string& bytes, int& error) {
  FileReplacement file(folder, name, 0666);
  if (file.fd() < 0) {
    error = file.error();
    return false;
  }
  if (!WriteAll(SystemFileCalls(), file.fd(), bytes.data(), bytes.size())) {
    error = errno;
    return false;
  }
  if (!file.Commit()) {
    error = file.error();
    return false;
  }
  return true;
}

// The record in a page's folder: opened without waiting on what is no
// regular file (a FIFO), and read up to a bound.
bool ReadRecord(int page, std::string& record) {
  UniqueFd file(
      ::openat(page, OutFolder::kRecordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) > OutFolder::kMostRecordBytes) {
    return false;
  }
  record.clear();
  return ReadToEnd(SystemFileCalls(), file.get(), record) &&
         record.size() <= OutFolder::kMostRecordBytes && IsRecordLine(record);
}

// Whether the record in folder `name` is complete: its own folder's, its
// view files there, and, where `key` is given, that page's.
// `error` becomes the kind of the record's error, empty for none.
bool IsComplete(int page, const std::string& name, const std::string& line,
                const OutFolder::PageKey* key, std::string& error) {
  const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
  const auto folder = record.find("folder");
  const auto views = record.find("views");
  if (folder == record.end() || *folder != name || views == record.end() || !views->is_object()) {
    return false;
  }
  for (const auto& [view_name, file] : views->items()) {
    const std::optional<TExtractionView> view = ViewNamed(view_name);
    struct stat status {};
    if (!view || file != ViewFileFor(*view).name ||
        ::fstatat(page, ViewFileFor(*view).name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
      return false;
    }
  }
  // A record written by hand may lack a member: value() reads it as null.
  if (key != nullptr) {
    const nlohmann::json id = key->id ? nlohmann::json(*key->id) : nlohmann::json();
    if (record.value("url", nlohmann::json()) != key->url ||
        record.value("id", nlohmann::json()) != id) {
      return false;
    }
  }
  const nlohmann::json failure = record.value("error", nlohmann::json());
  const nlohmann::json kind =
      failure.is_object() ? failure.value("kind", nlohmann::json()) : nullptr;
  error = kind.is_string() ? kind.get<std::string>() : failure.is_null() ? "" : "unknown";
  return true;
}

}  // namespace

bool OutFolder::Open(const std::string& path, std::string& error) {
  path_ = path;
  // Made with the folders it is in, as a shard's folder in a new tree is.
  std::error_code made;
  std::filesystem::create_directories(path, made);
  if (made) {
    error = "cannot make " + path + ": " + made.message();
    return false;
  }
  folder_ = UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_.get() < 0) {
    error = SystemError("cannot open " + path, errno);
    return false;
  }
  if (::faccessat(folder_.get(), ".", W_OK, AT_EACCESS) != 0) {
    error = SystemError("cannot write in " + path, errno);
    return false;
  }
  index_lock_ = UniqueFd(
      ::openat(folder_.get(), kIndexLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (index_lock_.get() < 0) {
    error = SystemError("cannot open " + path + "/" + kIndexLockName, errno);
    return false;
  }
  return true;
}

bool OutFolder::Claim(int shard_index, int shard_count, std::string& error) {
  const std::string name =
      ".shard-" + std::to_string(shard_index) + "-of-" + std::to_string(shard_count) + ".lock";
  shard_lock_ = UniqueFd(
      ::openat(folder_.get(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (shard_lock_.get() < 0) {
    error = SystemError("cannot open " + path_ + "/" + name, errno);
    return false;
  }
  // Held while the file is open: for the life of the run, which the system
  // ends with the process however it ends.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(shard_lock_.get(), F_OFD_SETLK, &lock) != 0) {
    const bool held = errno == EAGAIN || errno == EACCES;
    error = held ? "another run of shard " + std::to_string(shard_index) + "/" +
                       std::to_string(shard_count) + " is writing in " + path_
                 : SystemError("cannot lock " + path_ + "/" + name, errno);
    return false;
  }
  return true;
}

bool OutFolder::Resume(const std::map<std::string, PageKey>& pages, Resumed& resumed,
                       std::string& error) {
  resumed = {};
  struct CloseDir {
    void operator()(DIR* listing) const { ::closedir(listing); }
  };
  // Runs that share the folder rewrite and add to its index one at a time.
  const FileLock lock(index_lock_.get(), true);
  if (!lock.ok()) {
    error = SystemError("cannot lock " + path_ + "/" + kIndexLockName, lock.error());
    return false;
  }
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
    if (name.empty() || name[0] == '.') continue;
    UniqueFd page(
        ::openat(folder_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (page.get() < 0 || !ReadRecord(page.get(), record)) continue;
    const auto key = pages.find(name);
    std::string failure;
    if (!IsComplete(page.get(), name, record, key != pages.end() ? &key->second : nullptr,
                    failure)) {
      continue;
    }
    if (key != pages.end() && !failure.empty()) {
      // A page that failed is read again, unless its address is the fault,
      // which no second read mends. Its record goes now, under the lock, so
      // that no other run's index takes it up meanwhile.
      if (failure != PageErrorKind(PageError::kInvalidAddress)) {
        ::unlinkat(page.get(), kRecordName, 0);
        continue;
      }
      ++resumed.failed;
    }
    resumed.complete.insert(name);
    records.emplace(name, std::move(record));
  }
  std::string index;
  for (const auto& [name, line] : records) index += line;
  int failure = 0;
  if (!WriteFileIn(folder_.get(), kIndexName, index, failure)) {
    error = SystemError("cannot write " + path_ + "/" + kIndexName, failure);
    return false;
  }
  return true;
}

bool OutFolder::WritePage(const PageRecord& record, std::string& error) {
  const std::string where = path_ + "/" + record.folder;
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
  const std::string line = RecordLine(record, RecordViews::kFiles);
  // The record and its line of the index at once for the runs that share
  // the folder: a rewrite of the index has both or neither.
  const FileLock lock(index_lock_.get(), true);
  if (!lock.ok()) {
    error = SystemError("cannot lock " + path_ + "/" + kIndexLockName, lock.error());
    return false;
  }
  if (!WriteFileIn(page.get(), kRecordName, line, failure)) {
    error = SystemError("cannot write " + where + "/" + kRecordName, failure);
    return false;
  }
  // The index by its name, which another run may have replaced; one write
  // of the whole line, at its end.
  UniqueFd index(::openat(folder_.get(), kIndexName,
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (index.get() < 0 || !WriteAll(SystemFileCalls(), index.get(), line.data(), line.size())) {
    error = SystemError("cannot write " + path_ + "/" + kIndexName, errno);
    return false;
  }
  return true;
}

}  // namespace velliper
