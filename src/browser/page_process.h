#pragma once

#include <sigc++/connection.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitURIRequest WebKitURIRequest;

namespace velliper::browser {

// The life of a web view's page process, where the engine's own keeping of
// it falls short: a process that stops answering, or that nears the kernel's
// bound on its mappings, is ended as if it had crashed; one that held a large
// document is renewed, quietly, before the window's next load.
class PageProcess {
 public:
  // How long a page's process may go without answering before it is ended.
  static constexpr unsigned int kUnresponsiveSeconds = 5;
  // A page's process that held a document of this many bytes is not given
  // the next page the window loads: the engine's allocator splits the
  // memory such a document leaves into so many mappings that the kernel
  // refuses more, and the process then spins without end in its next load
  // (seen with WebKitGTK 2.50.6). A new one costs a fraction of a second.
  static constexpr std::size_t kRenewalBytes = std::size_t{16} << 20;
  // A process that spins so, which the engine does not see, is ended: while
  // a load is under way, the page's processes are looked at this often, and
  // one this few mappings short of the kernel's bound counts as at it (the
  // split of a mapping makes two more).
  static constexpr unsigned int kMappingWatchSeconds = 2;
  static constexpr std::size_t kSpareMappings = 8;
  // Smaller documents can leave as many mappings over several loads and
  // reads: after one of this many bytes, a process with this share of the
  // bound's mappings is renewed too, long before the watch would end it.
  static constexpr std::size_t kMappingsLookBytes = std::size_t{1} << 20;
  static constexpr std::size_t kRenewalShareOfMappings = 4;  // a quarter

  // The process of `view`, which outlives this. A window that a page opened
  // shares its opener's process and never `renews` it.
  PageProcess(WebKitWebView* view, bool renews);
  ~PageProcess();
  PageProcess(const PageProcess&) = delete;
  PageProcess& operator=(const PageProcess&) = delete;

  // For tests, which cannot wait for the engine to hold so much, nor bring a
  // process to the kernel's bound: the bytes of a renewal, the bound.
  void SetRenewalBytes(std::size_t bytes) { renewal_bytes_ = bytes; }
  void SetMappingLimit(std::size_t limit) { mapping_limit_ = limit; }

  // A document of `bytes` was received or read.
  void NoteDocumentBytes(std::size_t bytes);
  // Before a load the window asks for: a process due for renewal is ended
  // first. The engine reports the end before this returns, while Renewing().
  void RenewIfDue();
  bool Renewing() const { return renewing_; }
  // The process ended, however: nothing of it is due any more.
  void Ended() { renewal_due_ = held_large_ = false; }
  // A load started (and is watched until it ends) or finished.
  void LoadStarted();
  void LoadFinished();
  // The engine says whether the process answers.
  void ResponsivenessChanged();
  // The engine asks whether a load may go on. A page's own move to another
  // page, in a process due for renewal, is held once its response came and
  // asked again in a new one by `load_again` (false where the load it was
  // part of is over); moves in the history, reloads and posts stay, as
  // their requests cannot be asked again. True when the decision is held.
  bool DecidePolicy(WebKitPolicyDecision* decision, int type,
                    std::function<bool(WebKitURIRequest*)> load_again);

 private:
  WebKitWebView* view_;
  const bool renews_;
  std::size_t renewal_bytes_ = kRenewalBytes;
  bool renewal_due_ = false;  // the process held a document of renewal_bytes_
  bool renewing_ = false;     // the process is being ended, in RenewIfDue
  bool held_large_ = false;   // a document of kMappingsLookBytes, since the process began
  // While renewal is due: the addresses of the moves in the history and
  // reloads the engine asked about since the last page loaded.
  std::vector<std::string> history_moves_;
  sigc::connection renewal_idle_;   // a page's own load, still to be asked again
  std::size_t mapping_limit_ = 0;   // 0 for the kernel's, read at the first look
  sigc::connection mapping_watch_;  // while a load is under way
  sigc::connection unresponsive_;   // the time left to a process that does not answer

  std::size_t MappingLimit();
  // Marks renewal due where a process of ours holds the share of the
  // bound's mappings; looked at only after a large document.
  void LookAtMappings();
};

}  // namespace velliper::browser
