/*
 * Finds or makes the folder for working files under the cache folder, falling back to the cache
 * folder itself, with an error text, when that fails.
 */
#include "core/working_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace velliper {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700 for every level it makes.
void MakeFolders(const std::string& path) {
  // Results are ignored here: a level that exists fails with EEXIST, and the caller's own mkdir
  // shows the outcome.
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
  if (IsDirectory(path)) return {path, std::nullopt};
  // EEXIST with a folder in place means that something else made it after the check above.
  if (::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(path))) {
    return {path, std::nullopt};
  }
  return {cache_folder, "Cannot create temporary folder " + path};
}

}  // namespace velliper
