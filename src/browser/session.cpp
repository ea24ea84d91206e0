// What the browsers of a shared session have in common: the proxy they go
// through and the cookies they hold.
#include <webkit/webkit.h>

#include <memory>

#include "browser/session.h"

namespace velliper::browser {

namespace {

// Frees the list's nodes and the cookies they point to, so a CookieList must own both.
struct FreeCookies {
  void operator()(GList* cookies) const {
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  }
};
using CookieList = std::unique_ptr<GList, FreeCookies>;

// The caller owns the cookie returned. With subdomains set, example.org becomes .example.org;
// without, the domain goes in as it stands.
SoupCookie* SoupCookieOf(const Cookie& cookie) {
  // A cookie for subdomains too is named by its domain with a dot before it.
  const std::string domain = (cookie.subdomains ? "." : "") + cookie.domain;
  SoupCookie* made = soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), domain.c_str(),
                                     cookie.path.c_str(), -1);
  // The age of -1 given above makes a session cookie, and an expiry of zero or less leaves it one.
  // Only a positive time, in Unix seconds, gives it an end.
  if (cookie.expires > 0) {
    GDateTime* expires = g_date_time_new_from_unix_utc(cookie.expires);
    soup_cookie_set_expires(made, expires);
    g_date_time_unref(expires);
  }
  soup_cookie_set_secure(made, cookie.secure);
  soup_cookie_set_http_only(made, cookie.http_only);
  return made;
}

// The reverse of SoupCookieOf: .example.org is read as example.org with subdomains set, so a
// cookie read and put back keeps its reach. The strings are copied, and the SoupCookie stays its
// list's.
Cookie CookieOf(SoupCookie* cookie) {
  Cookie read;
  std::string domain = soup_cookie_get_domain(cookie);
  read.subdomains = !domain.empty() && domain[0] == '.';
  read.domain = read.subdomains ? domain.substr(1) : domain;
  read.path = soup_cookie_get_path(cookie);
  read.secure = soup_cookie_get_secure(cookie);
  read.http_only = soup_cookie_get_http_only(cookie);
  // A session cookie has no expiry here, and the field then keeps the value Cookie starts with.
  if (GDateTime* expires = soup_cookie_get_expires(cookie)) {
    read.expires = g_date_time_to_unix(expires);
  }
  read.name = soup_cookie_get_name(cookie);
  read.value = soup_cookie_get_value(cookie);
  return read;
}

// The manager belongs to the session: callers must not unref it.
WebKitCookieManager* CookiesOf(WebKitNetworkSession* session) {
  return webkit_network_session_get_cookie_manager(session);
}

}  // namespace

void SharedSession::SetProxy(const std::string& address) {
  // The null list names no hosts to leave out, so none bypasses the proxy.
  WebKitNetworkProxySettings* settings =
      webkit_network_proxy_settings_new(address.c_str(), nullptr);
  webkit_network_session_set_proxy_settings(network_.get(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                            settings);
  // The session keeps its own copy of the settings, so ours is freed here.
  webkit_network_proxy_settings_free(settings);
}

void SharedSession::ReplaceCookies(const std::vector<Cookie>& cookies,
                                   std::function<void(bool)> done) {
  CookieList list;
  // Walked from the back because each cookie is put in front: a, b, c goes in as c, b, a and the
  // list reads a, b, c, with no walk to its end for each.
  for (auto cookie = cookies.rbegin(); cookie != cookies.rend(); ++cookie) {
    // The old head is released before the reset, which would otherwise free nodes the new list
    // still links to.
    list.reset(g_list_prepend(list.release(), SoupCookieOf(*cookie)));
  }
  // The answer comes after this method has returned, so the callback lives on the heap until then.
  // It is handed over as a bare pointer and owned again inside the lambda, which frees it once
  // called.
  auto answer = std::make_unique<std::function<void(bool)>>(std::move(done));
  webkit_cookie_manager_replace_cookies(
      CookiesOf(network_.get()), list.get(), nullptr,
      [](GObject* manager, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> done(
            static_cast<std::function<void(bool)>*>(data));
        GError* error = nullptr;
        const bool ok = webkit_cookie_manager_replace_cookies_finish(WEBKIT_COOKIE_MANAGER(manager),
                                                                     result, &error);
        if (error != nullptr) g_error_free(error);
        (*done)(ok);
      },
      answer.release());
}

// A failed read gives an empty vector, which the caller cannot tell from a session without
// cookies.
void SharedSession::ReadCookies(std::function<void(std::vector<Cookie>)> done) {
  auto answer = std::make_unique<std::function<void(std::vector<Cookie>)>>(std::move(done));
  webkit_cookie_manager_get_all_cookies(
      CookiesOf(network_.get()), nullptr,
      [](GObject* manager, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(std::vector<Cookie>)>> done(
            static_cast<std::function<void(std::vector<Cookie>)>*>(data));
        GError* error = nullptr;
        // The list and its cookies are ours once the call finishes, and are freed after being
        // copied out.
        CookieList list(webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(manager),
                                                                     result, &error));
        if (error != nullptr) g_error_free(error);
        std::vector<Cookie> cookies;
        for (GList* each = list.get(); each != nullptr; each = each->next) {
          cookies.push_back(CookieOf(static_cast<SoupCookie*>(each->data)));
        }
        (*done)(std::move(cookies));
      },
      answer.release());
}

}  // namespace velliper::browser
