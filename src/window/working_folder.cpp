#include "window/working_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_io.h"

namespace velliper {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700 for every level it makes.
void MakeFolders(const std::string& path) {
  for (std::size_t pos = path.find('/', 1); pos != std::string::npos;
       pos = path.find('/', pos + 1)) {
    ::mkdir(path.substr(0, pos).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
}

}  // namespace

WorkingFolder SetUpWorkingFolder(const std::string& cache_folder) {
  if (!cache_folder.empty() && !IsDirectory(cache_folder)) MakeFolders(cache_folder);

  std::string path = cache_folder + std::string(kWorkingFolderName);
  ::mkdir(path.c_str(), 0700);
  // Only a folder of the user's own, never a link to one, and closed to others.
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (folder.get() >= 0 && ::fstat(folder.get(), &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == ::geteuid() && ::fchmod(folder.get(), 0700) == 0) {
    return {path, std::move(folder), std::nullopt};
  }
  // The cache folder itself serves, as far as it can be reached.
  UniqueFd cache(
      cache_folder.empty() ? -1 : ::open(cache_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return {cache_folder, std::move(cache), "Cannot create temporary folder " + path};
}

}  // namespace velliper
