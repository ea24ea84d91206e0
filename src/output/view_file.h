#pragma once

#include <string>

namespace velliper {

// The default file of a view for Save and Preview, and the filter Save
// selects for it (counted from 1: HTML, text, all files).
struct ViewFile {
  const char* name;
  int filter_index;
};

ViewFile ViewFileFor(int view);

}  // namespace velliper
