#pragma once

#include <gdkmm/contentprovider.h>

#include <string>

namespace velliper {

// Plain UTF-8 text for the clipboard and the primary selection, held in one
// buffer and written out to the program that pastes it in pieces, without
// waiting: a text of any size, or a reader that stops or dies half-way,
// never holds up the main loop. (The toolkit's text value is written in one
// piece, and on X11 a piece above the server's request size never arrives.)
Glib::RefPtr<Gdk::ContentProvider> TextContent(std::string text);

}  // namespace velliper
