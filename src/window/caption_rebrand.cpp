/*
 * Edits its own copy of the caption, so "Home - Microsoft Internet Explorer" becomes "Home - "
 * plus the title, and a caption with neither phrase comes back unchanged.
 */
#include "window/caption_rebrand.h"

namespace velliper {

std::string RebrandCaption(std::string caption, std::string_view title) {
  constexpr std::string_view kVendor = "Microsoft ";
  constexpr std::string_view kProduct = "Internet Explorer";
  if (std::size_t at = caption.find(kVendor); at != std::string::npos) {
    caption.erase(at, kVendor.size());
  }
  if (std::size_t at = caption.find(kProduct); at != std::string::npos) {
    caption.replace(at, kProduct.size(), title);
  }
  return caption;
}

}  // namespace velliper
