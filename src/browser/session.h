#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/cookie.h"
#include "platform/glib_ptr.h"

typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace velliper::browser {

enum class Session {
  kPersistent,  // the engine's default session: cookies survive a restart
  kEphemeral,   // nothing is written to disk
};

// A network session that browsers share, nothing of it written to disk.
class SharedSession {
 public:
  SharedSession();

  // Every request through the proxy at `address` (http://, https://,
  // socks://, socks4://, socks5://).
  void SetProxy(const std::string& address);
  // The session's cookies become `cookies`; `done` is told whether the
  // engine took them.
  void ReplaceCookies(const std::vector<Cookie>& cookies, std::function<void(bool)> done);
  // Every cookie the session holds now.
  void ReadCookies(std::function<void(std::vector<Cookie>)> done);

 private:
  friend class WebBrowser;
  platform::GObjectPtr<WebKitNetworkSession> network_;
};

}  // namespace velliper::browser
