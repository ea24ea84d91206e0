#pragma once

#include <cairomm/context.h>
#include <pangomm/layout.h>

#include "output/print_layout.h"

namespace velliper {

// The metrics of the layout's font in the device units of its context.
PrintMetrics MeasurePrintFont(const Glib::RefPtr<Pango::Layout>& layout);

// Draws the pieces of one page, from the origin of the context, which is the
// top left corner of the printable area.
void DrawPrintPage(const Cairo::RefPtr<Cairo::Context>& cr,
                   const Glib::RefPtr<Pango::Layout>& layout, const PrintPage& page);

}  // namespace velliper
