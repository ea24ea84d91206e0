/*
 * Cuts a suggested name to what follows its last slash or backslash, then trims it: "/tmp/.. .rc "
 * gives "rc".
 */
#include "browser/download_name.h"

namespace velliper {

std::string DownloadFileName(std::string_view suggested) {
  const std::size_t slash = suggested.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
  while (!name.empty() && (name.front() == ' ' || name.front() == '.')) name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Dots alone, as in "..", are gone by now.
  if (name.empty() || name.find('\0') != std::string_view::npos) return "download";
  return std::string(name);
}

}  // namespace velliper
