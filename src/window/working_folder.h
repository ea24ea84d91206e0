#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/file_io.h"

namespace velliper {

inline constexpr std::string_view kWorkingFolderName = "/VelliperFiles";

struct WorkingFolder {
  // The folder the program keeps its files in: the working folder, or the
  // cache folder itself when the working folder could not be created.
  std::string path;
  // That folder, held open from the check on, so that the files made in it
  // stay there whatever its path comes to lead to; -1 when it cannot be opened.
  UniqueFd folder{-1};
  // The message to report when the working folder could not be created.
  std::optional<std::string> error;
};

// Finds or creates the working folder under `cache_folder`. The cache folder
// is created (mode 0700, with its parents) when missing; the working folder is
// created one level. It must be a folder of the user's own, not a link; its
// mode is made 0700. The name is appended as text, so a cache folder ending
// in "/" gives two separators in a row.
WorkingFolder SetUpWorkingFolder(const std::string& cache_folder);

}  // namespace velliper
