#pragma once

#include <gtkmm/searchbar.h>

namespace velliper {

// What the bars under the pane share: shown at once, since while a bar
// slides in its entry is not mapped yet and what the user types straight
// after the key that opened it would be lost; and a close button named
// "Close", since it shows only an image, whose class name would be all a
// screen reader could say of it.
void SetUpBar(Gtk::SearchBar& bar);

}  // namespace velliper
