#include "platform/processes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <sstream>

#include "core/file_io.h"

namespace velliper::platform {
namespace {

// A file of /proc, empty when its process ended meanwhile: the read then
// fails with ESRCH, which the stream throws.
std::string ReadProcFile(const std::filesystem::path& path) {
  try {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

pid_t ParentOf(pid_t pid) {
  const std::string line = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may hold spaces and parentheses of its own.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 1));
  char state = 0;
  pid_t ppid = 0;
  rest >> state >> ppid;
  return ppid;
}

}  // namespace

std::vector<pid_t> DescendantsNamed(const std::string& name, pid_t root) {
  if (root == 0) root = getpid();
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid_text = entry.path().filename();
    if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const auto pid = static_cast<pid_t>(std::stoi(pid_text));
    const std::string command = ReadProcFile(entry.path() / "cmdline");
    if (command.find(name) == std::string::npos) continue;
    for (pid_t up = ParentOf(pid); up > 1; up = ParentOf(up)) {
      if (up == root) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

std::optional<std::size_t> MappingCount(pid_t pid) {
  // One line a mapping; read in pieces, as a process at the bound has
  // tens of thousands of them.
  UniqueFd maps(::open(("/proc/" + std::to_string(pid) + "/maps").c_str(), O_RDONLY | O_CLOEXEC));
  if (maps.get() < 0) return std::nullopt;
  std::array<char, 64 * 1024> piece;
  std::size_t lines = 0;
  for (;;) {
    const ssize_t got = ::read(maps.get(), piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return lines;
    lines += static_cast<std::size_t>(std::count(piece.data(), piece.data() + got, '\n'));
  }
}

std::size_t MappingLimit() {
  // The kernel's own default where the setting cannot be read.
  constexpr std::size_t kDefault = 65530;
  std::ifstream setting("/proc/sys/vm/max_map_count");
  std::size_t limit = 0;
  return setting >> limit && limit > 0 ? limit : kDefault;
}

}  // namespace velliper::platform
