#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/page_list.h"
#include "batch/sitemap.h"
#include "platform/glib_ptr.h"

namespace velliper {

// The bytes of --urls as they come: a list of addresses (PageListReader), or
// a sitemap or sitemap index (SitemapReader), either of them gzip'd or not.
// What it is shows in its first bytes: gzip's magic, then "<" (after blanks
// and a byte-order mark) for XML.
class ListInput {
 public:
  // False, with error(), once the input can be none of these.
  bool Feed(std::string_view piece);
  bool End();
  const std::string& error() const { return error_; }

  // The pages read so far, taken out: a list's, or a sitemap's addresses.
  std::vector<PageRequest> TakePages();
  // The sitemaps an index names, taken out.
  std::vector<std::string> TakeSitemaps();

 private:
  bool Take(std::string_view bytes);  // after gzip
  bool Fail(std::string error);

  enum class Kind { kUnknown, kList, kSitemap };
  Kind kind_ = Kind::kUnknown;
  bool started_ = false;  // the first bytes were looked at for gzip's magic
  std::string head_;      // bytes kept until what the input is shows
  platform::GObjectPtr<GConverter> gunzip_;
  bool gunzipped_ = false;  // to the end of the gzip'd input
  PageListReader list_;
  std::optional<SitemapReader> sitemap_;
  std::string error_;
};

}  // namespace velliper
