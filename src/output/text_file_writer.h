#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_io.h"
#include "output/text_encoding.h"

namespace velliper {

struct WriteResult {
  enum class Stage {
    kWritten,      // every line reached the file
    kNotCreated,   // the file could not be created; nothing was written
    kWriteFailed,  // a write failed; what was written before stays
    kCloseFailed,  // the last buffered data or the close failed
  };
  Stage stage = Stage::kWritten;
  int error = 0;  // the system's error number
};

// Writes each line followed by CR LF to the file at `path`, created or
// truncated, in blocks, in the encoder's character set, without waiting on a
// FIFO or device there. The file is closed on every path.
WriteResult WriteTextFile(const std::string& path, const std::vector<std::string_view>& lines,
                          LineEncoder encoder = LineEncoder(),
                          const FileCalls& calls = SystemFileCalls());

// The same into a new file that then takes the place of whatever was at
// `path`, which is never written through: for the program's own folder.
WriteResult ReplaceTextFile(const std::string& path, const std::vector<std::string_view>& lines,
                            LineEncoder encoder = LineEncoder(),
                            const FileCalls& calls = SystemFileCalls());

// The same for the file `name` in the folder that `folder` holds open, so
// that the file stays in that folder whatever its path leads to meanwhile.
WriteResult ReplaceTextFileIn(int folder, const std::string& name,
                              const std::vector<std::string_view>& lines,
                              LineEncoder encoder = LineEncoder(),
                              const FileCalls& calls = SystemFileCalls());

}  // namespace velliper
