/*
 * Follows each download of a session from its start until its destination is asked for or it
 * fails. OnStarted holds the download and connects to it; OnDecideDestination lets go of it and
 * either cancels it or passes a cleaned name to the handler, whose answer sets the path.
 */
#include "browser/downloads.h"

#include <webkit/webkit.h>

#include "browser/download_name.h"

namespace velliper::browser {

using platform::GObjectPtr;

Downloads::Downloads(WebKitNetworkSession* network,
                     std::shared_ptr<const std::uint64_t> user_actions)
    : network_(network), user_actions_(std::move(user_actions)) {
  g_signal_connect(network_, "download-started", G_CALLBACK(OnStarted), this);
}

Downloads::~Downloads() {
  g_signal_handlers_disconnect_by_data(network_, this);
  // Undecided downloads may outlive this object, and their handlers carry a bare pointer to it.
  for (auto& download : deciding_) g_signal_handlers_disconnect_by_data(download.get(), this);
}

void Downloads::OnStarted(GObject*, GObject* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  self->deciding_.emplace_back(G_OBJECT(g_object_ref(download)));
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), self);
  g_signal_connect(download, "failed", G_CALLBACK(OnFailed), self);
}

gboolean Downloads::OnDecideDestination(GObject* object, char* suggested, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  auto* download = WEBKIT_DOWNLOAD(object);
  // The answer may come after this object is gone: it holds the download itself.
  auto answer =
      std::make_shared<GObjectPtr<WebKitDownload>>(WEBKIT_DOWNLOAD(g_object_ref(download)));
  // Done before any cancel, so that the failure a cancel raises no longer reaches OnFailed.
  self->Forget(object);
  // Equal counts mean that this action has had its dialog: at 3 one is shown, and the next needs
  // 4.
  if (!self->handler_ || *self->user_actions_ == self->answered_action_) {
    webkit_download_cancel(download);
    return TRUE;
  }
  self->answered_action_ = *self->user_actions_;
  self->handler_(DownloadFileName(suggested != nullptr ? suggested : ""),
                 [answer](const std::string& path) {
                   // A second call of the answer finds the pointer emptied and does nothing.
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

void Downloads::OnFailed(GObject* download, GError*, gpointer data) {
  static_cast<Downloads*>(data)->Forget(download);
}

void Downloads::Forget(GObject* download) {
  g_signal_handlers_disconnect_by_data(download, this);
  std::erase_if(deciding_, [download](const auto& held) { return held.get() == download; });
}

}  // namespace velliper::browser
