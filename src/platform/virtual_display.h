#pragma once

#include <sys/types.h>
#include <string>

namespace velliper::platform {

// A virtual X server (Xvfb) of the program's own, for a run that has no
// display. It ends with the program: when this object goes, and, since it
// is told to end with its parent, also when the program is killed.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Starts the server on a free display and sets DISPLAY to it; false with
  // `error` saying why when it cannot.
  bool Start(std::string& error);

 private:
  pid_t pid_ = -1;
};

}  // namespace velliper::platform
