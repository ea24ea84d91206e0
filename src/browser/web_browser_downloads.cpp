// Responses the engine saves rather than shows: the destination is asked
// for, never the engine's default folder, and at most once for each of the
// user's actions, so that a page cannot raise dialogs by the dozen.
#include <webkit/webkit.h>

#include <memory>

#include "browser/download_name.h"
#include "browser/web_browser.h"

namespace velliper::browser {

using platform::GObjectPtr;

void WebBrowser::OnDownloadStarted(GObject*, GObject* download, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  self->deciding_.emplace_back(G_OBJECT(g_object_ref(download)));
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), self);
  g_signal_connect(download, "failed", G_CALLBACK(OnDownloadFailed), self);
}

gboolean WebBrowser::OnDecideDestination(GObject* object, char* suggested, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  auto* download = WEBKIT_DOWNLOAD(object);
  // The answer may come after this browser is gone: it holds the download itself.
  auto answer =
      std::make_shared<GObjectPtr<WebKitDownload>>(WEBKIT_DOWNLOAD(g_object_ref(download)));
  self->ForgetDownload(object);
  if (!self->download_ || *self->user_actions_ == self->download_action_) {
    webkit_download_cancel(download);
    return TRUE;
  }
  self->download_action_ = *self->user_actions_;
  self->download_(DownloadFileName(suggested != nullptr ? suggested : ""),
                  [answer](const std::string& path) {
                    if (!*answer) return;
                    if (path.empty()) {
                      webkit_download_cancel(answer->get());
                    } else {
                      webkit_download_set_destination(answer->get(), path.c_str());
                    }
                    answer->reset();
                  });
  return TRUE;
}

void WebBrowser::OnDownloadFailed(GObject* download, GError*, gpointer data) {
  static_cast<WebBrowser*>(data)->ForgetDownload(download);
}

void WebBrowser::ForgetDownload(GObject* download) {
  g_signal_handlers_disconnect_by_data(download, this);
  std::erase_if(deciding_, [download](const auto& held) { return held.get() == download; });
}

}  // namespace velliper::browser
