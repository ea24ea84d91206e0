/*
 * Finds out what a stream of bytes is from its start and passes it on, in pieces of any size, to
 * the list or sitemap reader. Feed looks for gzip's magic and decompresses if it is there; Take
 * then chooses the reader from the plain bytes. Both hold undecided bytes in head_, one after the
 * other. End must follow the last Feed, as it settles inputs too short to decide and tells a
 * cut-off gzip from a whole one.
 */
#include "batch/list_input.h"

namespace velliper {

// The result is false so that a caller can record the error and return in one step.
bool ListInput::Fail(std::string error) {
  error_ = std::move(error);
  return false;
}

bool ListInput::Feed(std::string_view piece) {
  if (!error_.empty()) return false;
  if (!started_) {
    head_.append(piece);
    // The magic is two bytes long, so a single first byte waits for the next piece.
    if (head_.size() < 2) return true;
    started_ = true;
    if (static_cast<unsigned char>(head_[0]) == 0x1f &&
        static_cast<unsigned char>(head_[1]) == 0x8b) {
      gunzip_.reset(G_CONVERTER(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP)));
    }
    const std::string first = std::move(head_);
    // Take gathers its own undecided bytes in head_, so it must be empty before they reach it;
    // otherwise these bytes would be counted twice.
    head_.clear();
    return Feed(first);
  }
  if (!gunzip_) return Take(piece);
  char out[64 * 1024];
  while (!piece.empty()) {
    gsize read = 0, written = 0;
    GError* error = nullptr;
    const GConverterResult result =
        g_converter_convert(gunzip_.get(), piece.data(), piece.size(), out, sizeof out,
                            G_CONVERTER_NO_FLAGS, &read, &written, &error);
    if (result == G_CONVERTER_ERROR) {
      const std::string message = error->message;
      g_error_free(error);
      return Fail("no gzip: " + message);
    }
    // The converter may stop partway through the piece when out is full; the loop goes on with the
    // rest.
    piece.remove_prefix(read);
    if (!Take(std::string_view(out, written))) return false;
    if (result == G_CONVERTER_FINISHED) {
      gunzipped_ = true;
      break;
    }
  }
  return true;
}

bool ListInput::Take(std::string_view bytes) {
  if (kind_ == Kind::kUnknown) {
    head_.append(bytes);
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::string_view look = head_;
    // A byte-order mark may still be coming.
    if (look.size() < kMark.size() && kMark.starts_with(look)) return true;
    const bool marked = look.starts_with(kMark);
    if (marked) look.remove_prefix(kMark.size());
    const std::size_t first = look.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return true;
    // After a mark and "\n<urlset", first is 1 and the "<" there makes it a sitemap; another
    // character makes it a list.
    kind_ = look[first] == '<' ? Kind::kSitemap : Kind::kList;
    // The XML parser takes no mark.
    if (kind_ == Kind::kSitemap) {
      sitemap_.emplace();
      if (marked) head_.erase(0, kMark.size());
    }
    // The kept bytes go through Take again, now that kind_ is set, so the chosen reader gets the
    // input from its start.
    const std::string kept = std::move(head_);
    head_.clear();
    return Take(kept);
  }
  if (kind_ == Kind::kList) return list_.Feed(bytes) || Fail(list_.error());
  return sitemap_->Feed(bytes) || Fail("no sitemap: " + sitemap_->error());
}

bool ListInput::End() {
  if (!error_.empty()) return false;
  if (gunzip_ && !gunzipped_) return Fail("no gzip: it ends before its end");
  // An input of one byte never got past Feed's wait for two, so it is passed to Take here.
  if (!started_ && !head_.empty()) {
    started_ = true;
    const std::string first = std::move(head_);
    head_.clear();
    if (!Take(first)) return false;
  }
  if (kind_ == Kind::kUnknown) {
    // Blanks, or a mark alone: no pages; else the few bytes of a list.
    if (head_.find_first_not_of(" \t\r\n\xEF\xBB\xBF") == std::string::npos) return true;
    kind_ = Kind::kList;
    const std::string kept = std::move(head_);
    head_.clear();
    if (!Take(kept)) return false;
  }
  if (kind_ == Kind::kList) {
    list_.End();
    return true;
  }
  return sitemap_->End() || Fail("no sitemap: " + sitemap_->error());
}

std::vector<PageRequest> ListInput::TakePages() {
  if (kind_ == Kind::kList) return std::move(list_.pages());
  std::vector<PageRequest> pages;
  // An index's locations are sitemaps, not pages, so they stay in the reader for TakeSitemaps.
  if (kind_ != Kind::kSitemap || sitemap_->is_index()) return pages;
  for (std::string& location : sitemap_->TakeLocations()) {
    PageRequest page;
    page.address = std::move(location);
    pages.push_back(std::move(page));
  }
  return pages;
}

std::vector<std::string> ListInput::TakeSitemaps() {
  if (kind_ != Kind::kSitemap || !sitemap_->is_index()) return {};
  return sitemap_->TakeLocations();
}

}  // namespace velliper
