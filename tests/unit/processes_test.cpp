/*
 * Checks the process queries against real processes: the test's own mapping count, and children
 * made with fork. The children are reaped before the verdicts, so a failed check leaves none
 * behind.
 */
#include "platform/processes.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>

namespace velliper::platform {
namespace {

// Every other page of one mapping made unreadable splits it into as many
// mappings as pages.
TEST(MappingCount, CountsEachMappingOfTheProcess) {
  // Odd, so the first and last pages stay readable: 1000 pages change, one mapping becomes 2001,
  // and the count grows by 2000.
  constexpr std::size_t kPages = 2001;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* area = mmap(nullptr, kPages * page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  const std::optional<std::size_t> before = MappingCount(getpid());
  ASSERT_TRUE(before.has_value());
  for (std::size_t i = 1; i < kPages; i += 2) {
    ASSERT_EQ(mprotect(static_cast<char*>(area) + i * page, page, PROT_NONE), 0);
  }
  const std::optional<std::size_t> after = MappingCount(getpid());
  munmap(area, kPages * page);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after - *before, kPages - 1);
}

TEST(MappingCount, HasNoneForAProcessThatEnded) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  // The wait above must come first, since an ended child keeps its pid as a zombie until it is
  // reaped.
  EXPECT_FALSE(MappingCount(child).has_value());
}

TEST(DescendantsNamed, FindsAChildByItsCommandLineAndNotAnother) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execlp("sleep", "sleep", "30", nullptr);
    _exit(127);
  }
  // The child holds its new command line once exec is through.
  std::vector<pid_t> found;
  // At most 200 tries with 10 ms between them, so about two seconds.
  for (int i = 0; i < 200 && found.empty(); ++i) {
    found = DescendantsNamed("sleep");
    if (found.empty()) usleep(10 * 1000);
  }
  // Asked while the child still runs, so only its name can keep it out.
  const std::vector<pid_t> others = DescendantsNamed("no-such-program");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_NE(std::find(found.begin(), found.end(), child), found.end());
  EXPECT_EQ(std::find(others.begin(), others.end(), child), others.end());
}

}  // namespace
}  // namespace velliper::platform
