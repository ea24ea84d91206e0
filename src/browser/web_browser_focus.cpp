// Tab into and out of the page: the page's script hands the focus back at
// its edges, and the window places it as Tab enters.
#include <webkit/webkit.h>

#include <string_view>

#include "browser/page_scripts.h"
#include "browser/web_browser.h"

namespace velliper::browser {

void WebBrowser::FocusPage(bool from_end) {
  widget_->grab_focus();
  const PageScript script = from_end ? PageScript::kEnterBackward : PageScript::kEnterForward;
  webkit_web_view_evaluate_javascript(view_.get(), ScriptText(script), -1, kScriptWorld, nullptr,
                                      nullptr, nullptr, nullptr);
}

void WebBrowser::OnFocusMessage(GObject*, gpointer value, gpointer self) {
  platform::GMallocPtr<> direction(jsc_value_to_string(JSC_VALUE(value)));
  static_cast<WebBrowser*>(self)->focus_leaving_.emit(std::string_view(direction.get()) ==
                                                      "forward");
}

}  // namespace velliper::browser
