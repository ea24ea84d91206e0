#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/glib_ptr.h"

typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace velliper::browser {

// The responses a network session saves rather than shows: the destination
// is asked for, never the engine's default folder, and at most once for each
// of the user's actions, so that a page cannot raise dialogs by the dozen.
class Downloads {
 public:
  // The path to save to, or empty to refuse the download.
  using Answer = std::function<void(const std::string& path)>;
  using Handler = std::function<void(const std::string& name, Answer)>;

  // The downloads of `network`, which must outlive this; `user_actions`
  // counts the user's presses of keys and buttons.
  Downloads(WebKitNetworkSession* network, std::shared_ptr<const std::uint64_t> user_actions);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // Without a handler every download is refused.
  void SetHandler(Handler handler) { handler_ = std::move(handler); }

 private:
  static void OnStarted(GObject* session, GObject* download, gpointer self);
  static gboolean OnDecideDestination(GObject* download, char* suggested, gpointer self);
  static void OnFailed(GObject* download, GError* error, gpointer self);
  // Our handlers leave a download once its destination is decided or it failed.
  void Forget(GObject* download);

  WebKitNetworkSession* network_;
  std::shared_ptr<const std::uint64_t> user_actions_;
  std::uint64_t answered_action_ = 0;                    // that the last dialog answered
  std::vector<platform::GObjectPtr<GObject>> deciding_;  // whose destination is still asked for
  Handler handler_;
};

}  // namespace velliper::browser
