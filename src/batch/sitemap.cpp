/*
 * Pulls the <loc> texts out of sitemap XML with GLib's push parser. Feed hands it pieces of any
 * size, and the parser calls back OnStart, OnText and OnEnd, which gather one location at a time
 * in loc_ and move it to locations_. End must follow the last piece, as it alone finds a document
 * that was cut short. Once error_ is set, both refuse further work.
 */
#include "batch/sitemap.h"

#include <cstring>

#include "text/ascii.h"

namespace velliper {
namespace {

// An element's name without its namespace's prefix.
std::string_view LocalName(const char* name) {
  // "sm:loc" gives "loc"; a name with no colon is returned whole.
  const char* colon = std::strrchr(name, ':');
  return colon != nullptr ? colon + 1 : name;
}

}  // namespace

SitemapReader::SitemapReader() {
  // Static because the context keeps a pointer to this table and uses it at each parse.
  static const GMarkupParser parser = {&SitemapReader::OnStart, &SitemapReader::OnEnd,
                                       &SitemapReader::OnText, nullptr, nullptr};
  // CDATA sections arrive through OnText like other text. `this` is handed to the callbacks as
  // their data, so the object must stay at one address.
  context_.reset(g_markup_parse_context_new(
      &parser, GMarkupParseFlags(G_MARKUP_PREFIX_ERROR_POSITION | G_MARKUP_TREAT_CDATA_AS_TEXT),
      this, nullptr));
}

SitemapReader::~SitemapReader() = default;

// Takes over the GError and frees it once its message is copied. The fallback text keeps error_
// from staying empty, which would read as no failure.
bool SitemapReader::Failed(GError* error) {
  error_ = error != nullptr ? error->message : "no XML";
  if (error != nullptr) g_error_free(error);
  return false;
}

bool SitemapReader::Feed(std::string_view piece) {
  if (!error_.empty()) return false;
  GError* error = nullptr;
  if (!g_markup_parse_context_parse(context_.get(), piece.data(), static_cast<gssize>(piece.size()),
                                    &error)) {
    return Failed(error);
  }
  return true;
}

bool SitemapReader::End() {
  if (!error_.empty()) return false;
  GError* error = nullptr;
  if (!g_markup_parse_context_end_parse(context_.get(), &error)) return Failed(error);
  return true;
}

void SitemapReader::OnStart(GMarkupParseContext*, const char* name, const char**, const char**,
                            gpointer data, GError**) {
  auto* self = static_cast<SitemapReader*>(data);
  const std::string_view local = LocalName(name);
  // Set by the element wherever it occurs; locations are collected alike in both forms, and the
  // flag tells the caller which they are.
  if (local == "sitemapindex") self->index_ = true;
  if (local == "loc") {
    self->in_loc_ = true;
    self->loc_.clear();
  }
}

void SitemapReader::OnEnd(GMarkupParseContext*, const char* name, gpointer data, GError**) {
  auto* self = static_cast<SitemapReader*>(data);
  if (LocalName(name) != "loc" || !self->in_loc_) return;
  self->in_loc_ = false;
  std::string location(TrimmedBlanks(self->loc_));
  if (!location.empty()) self->locations_.push_back(std::move(location));
}

void SitemapReader::OnText(GMarkupParseContext*, const char* text, gsize length, gpointer data,
                           GError**) {
  auto* self = static_cast<SitemapReader*>(data);
  // Appended, not assigned: the text of one element can come in several calls, for instance around
  // a CDATA section.
  if (self->in_loc_) self->loc_.append(text, length);
}

}  // namespace velliper
