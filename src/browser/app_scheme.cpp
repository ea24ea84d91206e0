#include "browser/app_scheme.h"

#include <gio/gio.h>
#include <webkit/webkit.h>

#include <string>
#include <string_view>

#include "core/identity.h"
#include "platform/glib_ptr.h"

namespace velliper::browser {

using platform::GErrorPtr;
using platform::GObjectPtr;

namespace {

// The help address keeps the vendor's path; its query names what to show.
std::string PageOf(const char* path) {
  std::string page = path != nullptr ? path : "";
  return page == "/link.asp" ? "/help.html" : page;
}

// Whether a request comes from a page of another origin than the built-in
// pages' own: a script, a frame or a link of a web page sends its origin or
// its address; the program's own loads send neither.
bool FromAnotherOrigin(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) return false;
  const std::string own = std::string(kAppScheme) + "://app";
  const char* origin = soup_message_headers_get_one(headers, "Origin");
  if (origin != nullptr && own != origin) return true;
  const char* referrer = soup_message_headers_get_one(headers, "Referer");
  return referrer != nullptr && !std::string_view(referrer).starts_with(own + "/");
}

void ServeRequest(WebKitURISchemeRequest* request, gpointer) {
  // The engine lets some requests of other origins read what the scheme
  // answers (a synchronous XMLHttpRequest did, with WebKitGTK 2.50.6); they get
  // nothing.
  if (FromAnotherOrigin(request)) {
    GErrorPtr refused(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                                          "The built-in pages are the program's own"));
    webkit_uri_scheme_request_finish_error(request, refused.get());
    return;
  }
  std::string resource = kPagesResourcePath + PageOf(webkit_uri_scheme_request_get_path(request));
  GError* error = nullptr;
  GObjectPtr<GInputStream> stream(
      g_resources_open_stream(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error));
  GErrorPtr failure(error);
  if (!stream) {
    webkit_uri_scheme_request_finish_error(request, failure.get());
    return;
  }
  gsize size = 0;
  g_resources_get_info(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &size, nullptr, nullptr);
  webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(size), "text/html");
}

}  // namespace

void RegisterAppScheme(WebKitWebContext* context) {
  // The engine refuses a second registration of a scheme on one context.
  constexpr const char* kRegisteredKey = "velliper-app-scheme";
  if (g_object_get_data(G_OBJECT(context), kRegisteredKey) != nullptr) return;
  g_object_set_data(G_OBJECT(context), kRegisteredKey, GINT_TO_POINTER(1));
  webkit_web_context_register_uri_scheme(context, kAppScheme, ServeRequest, nullptr, nullptr);
}

}  // namespace velliper::browser
