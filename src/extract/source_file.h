#pragma once

#include <string>

#include "core/file_io.h"

namespace velliper {

struct SourceFile {
  enum class Status { kOk, kMissing, kFailed };
  Status status = Status::kOk;
  std::string bytes;
  std::string error;  // the message of a failure
};

// Reads the whole file at `path`. A path that holds no regular file is
// missing; a file that cannot be opened fails with "Cannot open file " and the
// path; a read that fails fails with the system's message.
SourceFile ReadSourceFile(const std::string& path, const FileCalls& calls = SystemFileCalls());

// The same for the file `name` in the folder that `folder` holds open, whose
// path `path` is (for the message).
SourceFile ReadSourceFileIn(int folder, const std::string& name, const std::string& path,
                            const FileCalls& calls = SystemFileCalls());

}  // namespace velliper
