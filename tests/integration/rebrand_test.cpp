// The window that takes the activation from the main window, a window of
// another process under Xvfb, gets the program's icon and a rebranded title.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/x11_windows.h"
#include "support/loopback_server.h"
#include "support/wait.h"
#include "support/window.h"
#include "support/x_title.h"
#include "window/main.h"

// X11 last: its macros clash with the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>

namespace velliper {
namespace {

using test::WaitUntil;

// A window of another process, opened by the xwin helper.
class ForeignWindow {
 public:
  explicit ForeignWindow(const std::string& title) {
    const char* argv[] = {VELLIPER_XWIN, "open", title.c_str(), nullptr};
    int out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT,
                                  nullptr, nullptr, &pid_, &in_, &out, nullptr, &error)) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    char line[64] = {};
    std::size_t used = 0;
    while (used + 1 < sizeof line && read(out, line + used, 1) == 1 && line[used] != '\n') ++used;
    close(out);
    id_ = std::strtoul(line, nullptr, 10);
  }
  ~ForeignWindow() {
    if (in_ >= 0) close(in_);  // the helper ends when its input closes
    if (pid_ > 0) g_spawn_close_pid(pid_);
  }
  Window id() const { return id_; }

 private:
  GPid pid_ = 0;
  int in_ = -1;
  Window id_ = 0;
};

class RebrandTest : public testing::Test {
 protected:
  RebrandTest() {
    window_ = test::OpenOnHangingPage(server_);
    x_ = gdk_x11_display_get_xdisplay(window_->get_display()->gobj());
    main_ = gdk_x11_surface_get_xid(window_->get_surface()->gobj());
  }
  ~RebrandTest() override {
    XDeleteProperty(x_, DefaultRootWindow(x_), XInternAtom(x_, "_NET_ACTIVE_WINDOW", False));
    XSync(x_, False);
  }

  std::string Title(Window window) { return test::NetWmName(x_, window); }

  // The whole of _NET_WM_NAME, however long.
  std::string WholeTitle(Window window) { return test::NetWmName(x_, window, 1 << 24); }

  // The width of each image of the window's _NET_WM_ICON, in order.
  std::vector<unsigned long> IconSizes(Window window) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> sizes;
    if (XGetWindowProperty(x_, window, XInternAtom(x_, "_NET_WM_ICON", False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data) {
      // Format 32 comes as longs, width, height and the pixels per image.
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      for (unsigned long i = 0; i + 1 < count; i += 2 + values[i] * values[i + 1]) {
        sizes.push_back(values[i]);
      }
      XFree(data);
    }
    return sizes;
  }
  bool HasIcon(Window window) { return !IconSizes(window).empty(); }

  bool Exists(Window window) {
    GdkDisplay* display = window_->get_display()->gobj();
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes;
    bool exists = XGetWindowAttributes(x_, window, &attributes) != 0;
    gdk_x11_display_error_trap_pop_ignored(display);
    return exists;
  }

  // WM_NAME as its type's name and its bytes.
  std::pair<std::string, std::string> WmName(Window window) {
    XTextProperty property{};
    if (!XGetWMName(x_, window, &property) || property.value == nullptr) return {};
    char* type = XGetAtomName(x_, property.encoding);
    std::pair<std::string, std::string> name{
        type, std::string(reinterpret_cast<char*>(property.value), property.nitems)};
    XFree(type);
    XFree(property.value);
    return name;
  }

  void SetWmName(Window window, const char* type, const std::string& bytes) {
    XDeleteProperty(x_, window, XInternAtom(x_, "_NET_WM_NAME", False));
    XChangeProperty(x_, window, XA_WM_NAME, XInternAtom(x_, type, False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    XSync(x_, False);
  }

  void SetTitle(Window window, const std::string& title) {
    XChangeProperty(x_, window, XInternAtom(x_, "_NET_WM_NAME", False),
                    XInternAtom(x_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XSync(x_, False);
  }

  // Moves the input focus, and the window manager's record of it where the
  // test plays a window manager.
  void Activate(Window window, bool window_manager) {
    if (window_manager) {
      XChangeProperty(x_, DefaultRootWindow(x_), XInternAtom(x_, "_NET_ACTIVE_WINDOW", False),
                      XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&window), 1);
    }
    XSetInputFocus(x_, window, RevertToParent, CurrentTime);
    XSync(x_, False);
  }

  test::LoopbackServer server_;
  std::unique_ptr<TVelliperMain> window_;
  Display* x_ = nullptr;
  Window main_ = 0;
};

TEST_F(RebrandTest, TheWindowTakingTheActivationIsRebranded) {
  for (bool window_manager : {false, true}) {
    ForeignWindow other("Example Domain - Microsoft Internet Explorer");
    ASSERT_NE(other.id(), 0u);
    Activate(main_, window_manager);
    ASSERT_TRUE(WaitUntil([&] { return window_->is_active(); })) << window_manager;
    EXPECT_FALSE(HasIcon(other.id()));

    Activate(other.id(), window_manager);
    ASSERT_TRUE(WaitUntil([&] { return Title(other.id()) == "Example Domain - Velliper"; }))
        << "with a window manager: " << window_manager << ", title " << Title(other.id());
    EXPECT_TRUE(HasIcon(other.id()));

    // Taking the activation back touches nothing else.
    SetTitle(other.id(), "Microsoft Word - Document1");
    Activate(main_, window_manager);
    ASSERT_TRUE(WaitUntil([&] { return window_->is_active(); }));
    test::RunFor(std::chrono::milliseconds(200));
    EXPECT_EQ(Title(other.id()), "Microsoft Word - Document1");
  }
}

// A window manager frames a window, and names it active a while after the
// focus moved: the window in the frame is rebranded, the first time too.
TEST_F(RebrandTest, AFramedWindowIsRebrandedWhenTheWindowManagerNamesItLate) {
  for (bool names_it : {true, false}) {
    ForeignWindow other("Example Domain - Microsoft Internet Explorer");
    ASSERT_NE(other.id(), 0u);
    const Window root = DefaultRootWindow(x_);
    const Window frame = XCreateSimpleWindow(x_, root, 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(x_, frame);
    XReparentWindow(x_, other.id(), frame, 0, 20);
    const Atom state = XInternAtom(x_, "WM_STATE", False);
    const unsigned long normal[2] = {1, None};
    XChangeProperty(x_, other.id(), state, state, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(normal), 2);
    XSync(x_, False);
    Activate(main_, true);
    ASSERT_TRUE(WaitUntil([&] { return window_->is_active(); }));
    if (!names_it) XDeleteProperty(x_, root, XInternAtom(x_, "_NET_ACTIVE_WINDOW", False));
    XSetInputFocus(x_, other.id(), RevertToParent, CurrentTime);
    XSync(x_, False);
    if (names_it) {
      test::RunFor(std::chrono::milliseconds(150));
      Activate(other.id(), true);
    }
    EXPECT_TRUE(WaitUntil([&] { return Title(other.id()) == "Example Domain - Velliper"; }))
        << "named by the window manager: " << names_it << ", title " << Title(other.id());
    XDestroyWindow(x_, frame);
    XSync(x_, False);
  }
}

TEST_F(RebrandTest, TitlesAreReadInEveryX11TextEncoding) {
  // COMPOUND_TEXT switches the right half to ISO 8859-5 with ESC - L.
  const std::string cyrillic_ct = "\x1b-L\xbf\xe0\xd8\xdc\xd5\xe0 - Internet Explorer";
  const std::string cyrillic_after_ct = "\x1b-L\xbf\xe0\xd8\xdc\xd5\xe0 - Velliper";
  struct Case {
    const char* type;
    std::string title;
    std::string net_wm_name;                      // afterwards; empty: none
    std::pair<std::string, std::string> wm_name;  // afterwards
  } cases[] = {
      {"STRING",
       "Caf\xe9 - Microsoft Internet Explorer",
       "Café - Velliper",
       {"STRING", "Caf\xe9 - Velliper"}},
      {"COMPOUND_TEXT", cyrillic_ct, "Пример - Velliper", {"COMPOUND_TEXT", cyrillic_after_ct}},
      {"UTF8_STRING",
       "例 - Internet Explorer",
       "例 - Velliper",
       {"COMPOUND_TEXT", "\x1b$(B\x4e\x63\x1b(B - Velliper"}},
      // Unreadable: left alone, never blanked.
      {"COMPOUND_TEXT",
       "\x1b%G\xff - Internet Explorer",
       "",
       {"COMPOUND_TEXT", "\x1b%G\xff - Internet Explorer"}},
      {"INTEGER", "Internet Explorer", "", {"INTEGER", "Internet Explorer"}},
  };
  for (const Case& c : cases) {
    ForeignWindow other("to be renamed");
    ASSERT_NE(other.id(), 0u);
    SetWmName(other.id(), c.type, c.title);
    Activate(main_, true);
    ASSERT_TRUE(WaitUntil([&] { return window_->is_active(); }));
    Activate(other.id(), true);
    // The icon goes first, in the same pass as the title.
    ASSERT_TRUE(WaitUntil([&] { return HasIcon(other.id()); })) << c.title;
    EXPECT_EQ(Title(other.id()), c.net_wm_name) << c.title;
    EXPECT_EQ(WmName(other.id()), c.wm_name) << c.title;
  }
}

TEST_F(RebrandTest, OurOwnWindowsAreRebrandedThroughTheToolkit) {
  Activate(main_, false);
  ASSERT_TRUE(WaitUntil([&] { return window_->is_active(); }));
  Gtk::Window own;
  own.set_title("Example - Microsoft Internet Explorer");
  own.present();
  ASSERT_TRUE(WaitUntil([&] { return own.get_mapped(); }));
  Activate(gdk_x11_surface_get_xid(own.get_surface()->gobj()), false);
  ASSERT_TRUE(WaitUntil([&] { return own.get_title() == "Example - Velliper"; }))
      << own.get_title();
  EXPECT_EQ(own.get_icon_name(), "com.brantover.velliper");
}

TEST_F(RebrandTest, OurWindowsCarryTheIconInThreeSizes) {
  // The scalable image may come as one more 48-pixel image.
  auto distinct = [](std::vector<unsigned long> sizes) {
    return std::set<unsigned long>(sizes.begin(), sizes.end());
  };
  const std::set<unsigned long> expected = {16, 32, 48};
  EXPECT_EQ(distinct(IconSizes(main_)), expected);
  Gtk::Window dialog;  // sets no icon of its own, as the toolkit's dialogs do not
  dialog.set_transient_for(*window_);
  dialog.present();
  ASSERT_TRUE(WaitUntil([&] { return dialog.get_mapped(); }));
  EXPECT_EQ(distinct(IconSizes(gdk_x11_surface_get_xid(dialog.get_surface()->gobj()))), expected);
}

TEST_F(RebrandTest, AWindowThatIsGoneChangesNothing) {
  Window gone = 0;
  {
    ForeignWindow other("Internet Explorer");
    gone = other.id();
    Activate(main_, true);
    ASSERT_TRUE(WaitUntil([&] { return window_->is_active(); }));
  }
  ASSERT_TRUE(WaitUntil([&] { return !Exists(gone); }));
  // The window manager still names the window that has gone. The focus goes
  // nowhere, and the pointer off the window: with the focus on the root and
  // the pointer over the window, the toolkit would still count it active.
  XWarpPointer(x_, None, DefaultRootWindow(x_), 0, 0, 0, 0, 1200, 1000);
  XSetInputFocus(x_, None, RevertToNone, CurrentTime);
  XChangeProperty(x_, DefaultRootWindow(x_), XInternAtom(x_, "_NET_ACTIVE_WINDOW", False),
                  XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&gone), 1);
  XSync(x_, False);
  ASSERT_TRUE(WaitUntil([&] { return !window_->is_active(); }));
  test::DrainEvents();
  EXPECT_TRUE(window_->get_visible());
}

// Long titles are rewritten whole, in either property; one longer than can
// be read whole is left as it is, never cut.
TEST_F(RebrandTest, LongTitlesAreRewrittenWholeOrLeftWhole) {
  const std::string tail(300000, 'x');
  const std::string too_long(platform::kMostTitleBytes, 'y');
  struct Case {
    const char* property;  // the property the title is in
    std::string title;
    std::string expected;  // in _NET_WM_NAME afterwards
  } cases[] = {
      {"_NET_WM_NAME", "Internet Explorer " + tail, "Velliper " + tail},
      {"STRING", "Internet Explorer " + tail, "Velliper " + tail},
      {"_NET_WM_NAME", "Internet Explorer " + too_long, "Internet Explorer " + too_long},
  };
  for (const Case& c : cases) {
    ForeignWindow other("x");
    if (std::string(c.property) == "_NET_WM_NAME") {
      SetTitle(other.id(), c.title);
    } else {
      SetWmName(other.id(), c.property, c.title);
    }
    Activate(main_, false);
    ASSERT_TRUE(WaitUntil([&] { return window_->is_active(); }));
    Activate(other.id(), false);
    ASSERT_TRUE(WaitUntil([&] { return HasIcon(other.id()); })) << c.property;
    EXPECT_TRUE(WaitUntil([&] { return WholeTitle(other.id()) == c.expected; }))
        << c.property << ": " << WholeTitle(other.id()).size() << " bytes";
  }
}

}  // namespace
}  // namespace velliper
