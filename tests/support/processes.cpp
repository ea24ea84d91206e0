/*
 * Scans /proc once and keeps the processes whose command line matches and whose chain of parents
 * reaches the root.
 */
#include "support/processes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velliper::test {

std::vector<pid_t> DescendantsNamed(const std::string& name, pid_t root) {
  if (root == 0) root = getpid();
  auto parent_of = [](pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // last one counts: "42 (a) b) S 7" leaves "S 7" and the parent 7.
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
    std::ifstream cmdline(entry.path() / "cmdline");
    // Arguments are separated by NUL bytes here, so a name with a space doesn't match across two
    // arguments.
    std::string command((std::istreambuf_iterator<char>(cmdline)), {});
    if (command.find(name) == std::string::npos) continue;
    // The climb starts at the parent, so the root itself is not listed. An unreadable stat gives 0
    // and ends it.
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
