/*
 * Finds the processes below a root by walking /proc: each numeric entry whose command line
 * contains the wanted text is climbed from parent to parent, until the root or the top of the tree
 * is met.
 */
#include "support/processes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <sstream>

namespace velliper::test {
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

}  // namespace

std::vector<pid_t> DescendantsNamed(const std::string& name, pid_t root) {
  if (root == 0) root = getpid();
  auto parent_of = [](pid_t pid) {
    const std::string line = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name in parentheses may itself hold spaces or ')', so the fields are taken after
    // the last one: "7 (a) b) S 3" gives state S and parent 3.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) return pid_t{0};
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    return ppid;
  };
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid_text = entry.path().filename();
    if (pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stoi(pid_text));
    const std::string command = ReadProcFile(entry.path() / "cmdline");
    if (command.find(name) == std::string::npos) continue;
    // Starts at the parent, so the root itself is not listed; parent 0, as read for an ended
    // process, stops the climb.
    for (pid_t up = parent_of(pid); up > 1; up = parent_of(up)) {
      if (up == root) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

}  // namespace velliper::test
