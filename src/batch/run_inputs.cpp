/*
 * Gathers a run's pages and cookies before any page is loaded. The page list is streamed from a
 * file, standard input or the web into a ListInput, one per source, and sitemaps found there join
 * a queue that is worked through in turn. The cookies file is instead checked for kind and size
 * and then read whole before it is parsed. Each failure ends the reading and leaves its reason in
 * `error`.
 */
#include "batch/run_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string_view>

#include "batch/cookie_file.h"
#include "batch/list_input.h"
#include "browser/fetch.h"
#include "core/file_io.h"

namespace velliper {
namespace {

// The sitemaps an index may name, as the protocol of sitemaps.org allows.
constexpr std::size_t kMostSitemaps = 50000;

// The bytes of a file, "-" for standard input, or an http or https address,
// into `input` a piece at a time; false with `error`.
bool ReadSource(const std::string& source, const DumpOptions& options, ListInput& input,
                std::string& error) {
  if (source.starts_with("http://") || source.starts_with("https://")) {
    browser::FetchSettings settings;
    settings.user_agent = options.user_agent;
    settings.proxy = options.proxy;
    settings.headers = options.headers;
    settings.timeout_seconds = static_cast<unsigned int>(options.timeout_seconds);
    // The callback passes on Feed's answer, so the parser can refuse a piece while the fetch is
    // under way.
    if (!browser::Fetch(
            source, settings, [&](std::string_view piece) { return input.Feed(piece); }, error)) {
      return false;
    }
  } else {
    const bool standard_input = source == "-";
    const std::string name = standard_input ? std::string("standard input") : source;
    // Standard input is duplicated because UniqueFd closes what it holds; descriptor 0 itself
    // stays open.
    UniqueFd file(standard_input ? ::dup(STDIN_FILENO)
                                 : ::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
      error = "cannot read " + name + ": " + std::strerror(errno);
      return false;
    }
    // A piece at a time: the list's text is never held whole.
    std::string piece(64 * 1024, '\0');
    for (;;) {
      const ssize_t got = ::read(file.get(), piece.data(), piece.size());
      // A signal that interrupts the read is no failure: the same read is made again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return false;
      }
      // Both the end of the input and a refusal by the parser leave the loop; the test after it
      // tells them apart.
      if (got == 0 || !input.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)))) {
        break;
      }
    }
  }
  // An error from Feed is looked at first, and End() is called just where there is none, to find
  // input that stops too early.
  if (!input.error().empty() || !input.End()) {
    error = source + ": " + input.error();
    return false;
  }
  return true;
}

}  // namespace

bool ReadPages(const DumpOptions& options, std::vector<PageRequest>& pages, std::string& error) {
  if (!options.urls_file) {
    pages = PagesOfArguments(options.addresses);
    return true;
  }
  // First in, first out: the sitemaps of an index are read in the order it names them, after the
  // sources already waiting.
  std::deque<std::string> sources = {*options.urls_file};
  std::size_t sitemaps = 0;
  while (!sources.empty()) {
    ListInput input;
    if (!ReadSource(sources.front(), options, input, error)) return false;
    sources.pop_front();
    for (PageRequest& page : input.TakePages()) pages.push_back(std::move(page));
    for (std::string& sitemap : input.TakeSitemaps()) {
      // Counted over all sources together, not per index, so an index that names itself ends here
      // instead of going round for ever.
      if (++sitemaps > kMostSitemaps) {
        error = "more than " + std::to_string(kMostSitemaps) + " sitemaps";
        return false;
      }
      sources.push_back(std::move(sitemap));
    }
  }
  // Numbered over all of them, in the order read, for the shards.
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].number = i;
  return true;
}

bool ReadCookieFile(const std::string& path, std::vector<Cookie>& cookies, std::string& error) {
  // O_NONBLOCK keeps the open from waiting for a writer where the path is a FIFO; the test for a
  // regular file then turns it away.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  std::string text;
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // 64 << 20 is 67108864 bytes; a file of exactly that size is still taken.
  if (!S_ISREG(status.st_mode) || status.st_size > (64 << 20)) {
    error = "cannot read " + path + ": no cookies file of up to 64 MB";
    return false;
  }
  if (!ReadToEnd(SystemFileCalls(), file.get(), text)) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!ParseCookieFile(text, cookies, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace velliper
