/*
 * Does one blocking GET and hands the body out in pieces of up to 64 KiB. Fetch sets the agent,
 * timeout and proxy on a session of its own and the headers on the message, then sends it and
 * reads until the body ends or the callback stops it, both of which count as success.
 */
#include "browser/fetch.h"

#include <webkit/webkit.h>

#include "browser/web_browser.h"
#include "platform/glib_ptr.h"

namespace velliper::browser {

using platform::GErrorPtr;
using platform::GObjectPtr;

bool Fetch(const std::string& address, const FetchSettings& settings,
           const std::function<bool(std::string_view)>& piece, std::string& error) {
  GObjectPtr<SoupSession> session(soup_session_new());
  std::string agent = settings.user_agent.value_or("");
  // An agent set to an empty string counts as unset.
  if (agent.empty()) {
    GObjectPtr<WebKitSettings> engine(webkit_settings_new());
    agent = webkit_settings_get_user_agent(engine.get());
  }
  soup_session_set_user_agent(session.get(), (agent + " " + WebBrowser::kUserAgentToken).c_str());
  soup_session_set_timeout(session.get(), settings.timeout_seconds);
  if (settings.proxy) {
    GObjectPtr<GProxyResolver> resolver(
        g_simple_proxy_resolver_new(settings.proxy->c_str(), nullptr));
    soup_session_set_proxy_resolver(session.get(), resolver.get());
  }
  GObjectPtr<SoupMessage> message(soup_message_new("GET", address.c_str()));
  if (!message) {
    error = "'" + address + "' is no address";
    return false;
  }
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : settings.headers) {
    // Replacing means that a name listed twice goes out once, with its later value.
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  GError* failure = nullptr;
  GObjectPtr<GInputStream> body(soup_session_send(session.get(), message.get(), nullptr, &failure));
  GErrorPtr failed(failure);
  if (!body) {
    error = address + ": " + failed->message;
    return false;
  }
  const unsigned int status = soup_message_get_status(message.get());
  if (status >= 400) {
    error = address + ": HTTP status " + std::to_string(status);
    return false;
  }
  char buffer[64 * 1024];
  for (;;) {
    const gssize got = g_input_stream_read(body.get(), buffer, sizeof buffer, nullptr, &failure);
    // Pieces may already have been handed over when a read fails, so the caller can hold part of a
    // body after a false return.
    if (got < 0) {
      failed.reset(failure);
      error = address + ": " + failed->message;
      return false;
    }
    // The end is tested first, so the callback gets no empty piece.
    if (got == 0 || !piece(std::string_view(buffer, static_cast<std::size_t>(got)))) return true;
  }
}

}  // namespace velliper::browser
