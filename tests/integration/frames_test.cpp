// The views of the page as it is built: its shadow roots, closed ones too,
// and its frames, of its own origin and another, nested, in the window by
// the switch's key and in --dump --frames alike; without the switch the
// views are the root element's, as ever.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "integration/fixtures.h"
#include "support/dump_process.h"
#include "support/loopback_server.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "window/main_private.h"

namespace velliper {
namespace {

using test::WaitUntil;

// Builds one page out of shadow roots, open, closed, declared and nested, and of frames from two
// origins, then checks that the composed views hold them. The constructor serves that page and
// what its frames load, and Parts() gives the fragment expected of each piece, as HTML and as
// text. Both tests go through that same list: one in a window, with views read before the switch,
// with it on and after it is off again, the other on the record a dump process writes.
class FramesTest : public PageWindowTest {
 protected:
  FramesTest() {
    // The raw string is broken twice to put in addresses of other_, whose port is known only at
    // run time; "/same" and "/deep" are relative and so stay on server_. The script stands last in
    // the body because it looks up an element above it, and defining my-el then upgrades the one
    // already parsed.
    server_.Serve("/built", Html(R"(<!DOCTYPE html><html><head><title>built</title></head><body>
<p>top text</p>
<div id="host"></div>
<div id="declared"><template shadowrootmode="open"><p>declared text</p></template></div>
<my-el><span slot="s">slotted text</span></my-el>
<iframe src="/same"></iframe>
<iframe srcdoc="<p>srcdoc text</p>"></iframe>
<iframe src=")" + other_.Url("/cross") +
                                 R"("></iframe>
<iframe sandbox src="/deep"></iframe>
<iframe src=")" + other_.Url("/walled") +
                                 R"("></iframe>
<script>
document.getElementById('host').attachShadow({mode: 'open'}).innerHTML = '<b>open text</b>';
customElements.define('my-el', class extends HTMLElement {
  constructor() {
    super();
    const root = this.attachShadow({mode: 'closed'});
    root.innerHTML = '<i>closed text</i> <slot name="s"></slot><div id="in"></div>';
    root.getElementById('in').attachShadow({mode: 'open'}).innerHTML = '<u>nested text</u>';
  }
});
</script></body></html>)"));
    // A closed root is hidden from page script, as the host's shadowRoot is null, so finding this
    // text shows that the views do not depend on that property.
    server_.Serve("/same", Html("<html><body><div id=\"h\"></div><script>document.getElementById("
                                "'h').attachShadow({mode: 'closed'}).innerHTML = '<em>closed in "
                                "frame</em>';</script></body></html>"));
    // Framed twice: in the sandboxed frame, where no script runs and "no answer" is expected, and
    // inside "/cross", the only place its text can come from.
    server_.Serve("/deep", Html("<html><body><p>deep text</p></body></html>"));
    // Sandboxed by its own header: the frame answers nothing, and nothing
    // in the page says so beforehand.
    other_.Serve("/walled", {200,
                             "text/html",
                             "<p>walled text</p>",
                             "",
                             false,
                             false,
                             {{"Content-Security-Policy", "sandbox"}}});
    // The nesting goes from server_ to other_ and back to server_, so the innermost frame shares
    // the top page's origin but not its parent's.
    other_.Serve("/cross", Html("<html><body><p>cross text</p><iframe src=\"" +
                                server_.Url("/deep") + "\"></iframe></body></html>"));
  }

  // What the composed views hold: each part of the page in the HTML views,
  // and in the text.
  struct Part {
    // Names the part in failure messages only; nothing is compared with it.
    const char* what;
    // Looked for as a substring, so a fragment may stop before its element ends, as the my-el one
    // does.
    std::string html;
    std::string text;
  };
  // Built at each call because the frame addresses contain the servers' ports. HTML and text
  // differ where a slot is concerned: the HTML keeps the empty slot element, while the text puts
  // the slotted words in its place, giving "closed text slotted text". A frame without an answer
  // leaves a comment in the HTML and a bracketed note in the text.
  std::vector<Part> Parts() const {
    return {
        {"an open root",
         R"(<div id="host"><template shadowrootmode="open"><b>open text</b></template></div>)",
         "open text"},
        {"a root the parser made",
         R"(<div id="declared"><template shadowrootmode="open"><p>declared text</p></template></div>)",
         "declared text"},
        {"a closed root, its slot as it is",
         R"(<my-el><template shadowrootmode="closed"><i>closed text</i> <slot name="s"></slot>)",
         "closed text slotted text"},
        {"a root in a closed one",
         R"(<div id="in"><template shadowrootmode="open"><u>nested text</u></template></div>)",
         "nested text"},
        {"a frame of this origin, its closed root",
         "<iframe src=\"/same\"><!--frame " + server_.Url("/same") +
             "--><html><head></head><body><div id=\"h\"><template shadowrootmode=\"closed\"><em>"
             "closed in frame</em></template></div>",
         "closed in frame"},
        {"a srcdoc frame",
         "<!--frame about:srcdoc--><html><head></head><body><p>srcdoc "
         "text</p></body></html></iframe>",
         "srcdoc text"},
        {"a frame of another origin",
         "<!--frame " + other_.Url("/cross") + "--><html><head></head><body><p>cross text</p>",
         "cross text"},
        {"a frame in it, of the first origin again",
         "<!--frame " + server_.Url("/deep") + "--><html><head></head><body><p>deep text</p>",
         "deep text"},
        {"a frame that runs no script", "<!--frame " + server_.Url("/deep") + ": no answer-->",
         "[frame " + server_.Url("/deep") + ": no answer]"},
        {"a frame that does not answer in time",
         "<!--frame " + other_.Url("/walled") + ": no answer-->",
         "[frame " + other_.Url("/walled") + ": no answer]"},
    };
  }

  bool SwitchOn() {
    bool on = false;
    window_->lookup_action("frames-and-roots")->get_state(on);
    return on;
  }

  test::LoopbackServer other_;  // another origin: another port
};

TEST_F(FramesTest, TheSwitchTakesInShadowRootsAndFramesInTheWindow) {
  // An ASSERT inside a helper returns from the helper only; this wrapper ends the test as well,
  // before it uses a window that did not load.
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Go(server_.Url("/built")));
  // Kept to the end, where the view with the switch off again must equal it exactly.
  const std::string plain = View(evHTML);
  EXPECT_NE(plain.find("<div id=\"host\"></div>"), std::string::npos) << plain;
  // Also leaves the text tab selected, which the read of the pane after the key press relies on.
  EXPECT_EQ(View(evText).find("open text"), std::string::npos);

  test::UserInput input(*window_);
  // Taken before the key press, so that a view shown quickly is still counted as new.
  const int shown = shown_;
  input.Tap(XK_f, {XK_Control_L, XK_Shift_L});
  ASSERT_TRUE(WaitUntil([&] { return shown_ > shown; }));
  EXPECT_TRUE(SwitchOn());
  // Read before View() picks another tab: the pane still holds the text view that the switch has
  // just renewed.
  const std::string text = window_->ForTests().memSource.Text();
  const std::string html = View(evHTML);
  const std::string without_scripts = View(evHTMLNoScripts);
  for (const Part& part : Parts()) {
    EXPECT_NE(html.find(part.html), std::string::npos) << part.what << "\n" << html;
    EXPECT_NE(text.find(part.text), std::string::npos) << part.what << "\n" << text;
  }
  // The same words stand in the script that builds the root, so they count as the root's content
  // only together with the next check, that no script is left.
  EXPECT_NE(without_scripts.find("<em>closed in frame</em>"), std::string::npos);
  EXPECT_EQ(without_scripts.find("<script"), std::string::npos) << without_scripts;
  // The source is the page as received, whatever the switch.
  EXPECT_EQ(View(evSource).find("shadowrootmode=\"closed\""), std::string::npos);

  // Off again, the described views.
  input.Tap(XK_f, {XK_Control_L, XK_Shift_L});
  // Waiting for the state is enough here: the source tab is selected, so the View() below changes
  // tabs and waits for a view of its own.
  ASSERT_TRUE(WaitUntil([&] { return !SwitchOn(); }));
  EXPECT_EQ(View(evHTML), plain);
}

TEST_F(FramesTest, DumpFramesGivesTheSameViews) {
  // The dump loads the page itself, in its own process, while this test's servers answer it.
  test::DumpProcess dump({"--frames", "--views=html,text,dom", server_.Url("/built")});
  ASSERT_EQ(dump.Wait(), 0) << dump.Err();
  const std::vector<nlohmann::json> records = dump.Records();
  ASSERT_EQ(records.size(), 1u) << dump.Out();
  const std::string html = records[0]["views"]["html"];
  const std::string text = records[0]["views"]["text"];
  for (const Part& part : Parts()) {
    EXPECT_NE(html.find(part.html), std::string::npos) << part.what << "\n" << html;
    EXPECT_NE(text.find(part.text), std::string::npos) << part.what << "\n" << text;
  }
  // The document: its doctype, then the same HTML.
  EXPECT_EQ(records[0]["views"]["dom"], "<!DOCTYPE html>\n" + html);
}

}  // namespace
}  // namespace velliper
