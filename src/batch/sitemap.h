#pragma once

#include <glib.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// The addresses of a sitemap (<urlset>), or the sitemaps of a sitemap index
// (<sitemapindex>), as the protocol of sitemaps.org has them, read in pieces
// as they come: the text of each <loc>, its entities decoded, blanks trimmed.
class SitemapReader {
 public:
  SitemapReader();
  ~SitemapReader();
  SitemapReader(const SitemapReader&) = delete;
  SitemapReader& operator=(const SitemapReader&) = delete;

  // False, with error(), once the input is no well-formed XML.
  bool Feed(std::string_view piece);
  bool End();
  const std::string& error() const { return error_; }

  bool is_index() const { return index_; }
  // What was read so far, taken out.
  std::vector<std::string> TakeLocations() { return std::move(locations_); }

 private:
  static void OnStart(GMarkupParseContext*, const char* name, const char**, const char**,
                      gpointer self, GError**);
  static void OnEnd(GMarkupParseContext*, const char* name, gpointer self, GError**);
  static void OnText(GMarkupParseContext*, const char* text, gsize length, gpointer self, GError**);
  bool Failed(GError* error);

  struct FreeContext {
    void operator()(GMarkupParseContext* context) const { g_markup_parse_context_free(context); }
  };
  std::unique_ptr<GMarkupParseContext, FreeContext> context_;
  bool index_ = false;
  bool in_loc_ = false;
  std::string loc_;
  std::vector<std::string> locations_;
  std::string error_;
};

}  // namespace velliper
