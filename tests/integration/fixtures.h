#pragma once
// The windows the integration tests start from: one on a page of a loopback
// server, loaded and shown, and one on a page that never arrives, whose pane
// the test fills itself.
#include <arpa/inet.h>
#include <gdkmm/clipboard.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/text.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "support/find.h"
#include "support/loopback_server.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/main_private.h"

namespace velliper {

// A loopback port that nothing listens on.
inline int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

inline test::LoopbackServer::Response Html(std::string body, std::string type = "text/html") {
  return {200, std::move(type), std::move(body), "", false};
}

// A program registered for HTML and text as the default program, in
// `folder`, that writes what it was given to `record`, one a line.
inline void RegisterTestViewer(const std::string& folder, const std::string& record) {
  std::string data = std::getenv("XDG_DATA_HOME");
  std::string config = std::getenv("XDG_CONFIG_HOME");
  std::string viewer = folder + "/viewer.sh";
  std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" >> '" << record << "'\n";
  chmod(viewer.c_str(), 0755);
  std::filesystem::create_directories(data + "/applications");
  std::ofstream(data + "/applications/velliper-test-viewer.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=" << viewer
      << " %f\nMimeType=text/html;text/plain;\n";
  std::filesystem::create_directories(config);
  std::ofstream(config + "/mimeapps.list")
      << "[Default Applications]\ntext/html=velliper-test-viewer.desktop\n"
         "text/plain=velliper-test-viewer.desktop\n";
  ASSERT_TRUE(test::WaitUntil([] {
    GAppInfo* app = g_app_info_get_default_for_type("text/html", FALSE);
    bool ours = app && std::string(g_app_info_get_id(app)) == "velliper-test-viewer.desktop";
    if (app) g_object_unref(app);
    return ours;
  }));
}

class PageWindowTest : public testing::Test {
 protected:
  PageWindowTest() {
    server_.Serve("/start", Html("<html><body>start</body></html>"));
    server_.Serve("/hang", {200, "text/html", "", "", true});
  }

  // A window whose start page has loaded and been shown (or, with "/hang",
  // whose start page never arrives).
  void Open(const std::string& start = "/start") {
    window_ = std::make_unique<TVelliperMain>(
        test::TestOptions(server_.Url(start), server_.Url("/help")));
    window_->ForTests().WebBrowser1.signal_document_complete().connect([this] { ++completed_; });
    window_->signal_extraction_done().connect([this] { ++shown_; });
    window_->present();
    if (start != "/hang") {
      ASSERT_TRUE(test::WaitUntil([&] { return completed_ > 0 && shown_ > 0; }));
    }
  }

  // Types an address into the box and clicks Go; waits until the page's view is shown.
  void Go(const std::string& address) {
    int completed = completed_;
    window_->ForTests().txtAddress.set_text(address);
    test::Click(window_->ForTests().ToolButtonGo);
    ASSERT_TRUE(test::WaitUntil([&] { return completed_ > completed; })) << address;
    ASSERT_TRUE(test::WaitUntil([&] { return window_->ForTests().WebBrowser1.ReadyState() == 4; }));
    WaitShown();
  }

  // Selects a tab and waits until its view is shown.
  std::string View(int tab) {
    int shown = shown_;
    window_->ForTests().Tab(static_cast<std::size_t>(tab)).set_active(true);
    if (window_->ForTests().TabIndex() == tab && shown_ == shown)
      window_->ForTests().TabControl1Change();
    EXPECT_TRUE(test::WaitUntil([&] { return shown_ > shown; })) << "view " << tab;
    return window_->ForTests().memSource.Text();
  }

  void WaitShown() {
    // The view of the latest run; a run that started later counts anew.
    int shown = shown_;
    test::WaitUntil([&] { return shown_ > shown; }, std::chrono::milliseconds(300));
  }

  test::LoopbackServer server_;
  std::unique_ptr<TVelliperMain> window_;
  int completed_ = 0;
  int shown_ = 0;
};

class HangingWindowTest : public testing::Test {
 protected:
  HangingWindowTest() {
    window_ = test::OpenOnHangingPage(server_);
    root_ = std::string(std::getenv("HOME")) + "/tools";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }

  std::string Clipboard() {
    std::optional<std::string> text;
    auto clipboard = window_->get_clipboard();
    clipboard->read_text_async([&](const Glib::RefPtr<Gio::AsyncResult>& result) {
      try {
        text = clipboard->read_text_finish(result);
      } catch (const Glib::Error&) {
        text = "";
      }
    });
    EXPECT_TRUE(test::WaitUntil([&] { return text.has_value(); }));
    return text.value_or("");
  }

  // Types `path` as the file name into a save dialog (the window's own when
  // none is given) and activates Save.
  void AnswerSaveDialog(const std::string& path, Gtk::FileChooserDialog* dialog = nullptr) {
    if (dialog == nullptr) dialog = &window_->ForTests().SaveDialog1.dialog();
    ASSERT_TRUE(test::WaitUntil([&] { return dialog->get_visible(); }));
    std::string proposed = dialog->get_current_name();
    auto* name = test::FindWidget<Gtk::Text>(
        *dialog, [&](Gtk::Text& text) { return std::string(text.get_text()) == proposed; });
    ASSERT_NE(name, nullptr) << "no file name box holding " << proposed;
    name->set_text(path);
    auto* save = test::FindWidget<Gtk::Button>(
        *dialog, [](Gtk::Button& b) { return std::string(b.get_label()) == "_Save"; });
    ASSERT_NE(save, nullptr);
    test::Click(*save);
  }

  // Answers the dialog's own question whether to replace a file.
  void ConfirmReplace() {
    Gtk::MessageDialog* question = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
      for (Gtk::MessageDialog* box : test::VisibleMessageBoxes()) {
        if (box->get_transient_for() == &window_->ForTests().SaveDialog1.dialog()) question = box;
      }
      return question != nullptr;
    }));
    question->response(Gtk::ResponseType::ACCEPT);
  }

  ~HangingWindowTest() override {
    for (Gtk::MessageDialog* box : test::VisibleMessageBoxes()) box->destroy();
    test::DrainEvents();
  }

  test::LoopbackServer server_;
  std::unique_ptr<TVelliperMain> window_;
  std::string root_;
};

}  // namespace velliper
