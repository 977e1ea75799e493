#pragma once

// The rows of each menu of the raster menu table, each list built once on
// first use and constant afterwards. Read through `WexoMenuGate::menus()`.

#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/menus/WexoMenuEntry.h"

namespace photodoc::filters {
struct FilterSpec;
}

namespace brenlow {

const std::vector<WexoMenuEntry>& raster_file_rows();
const std::vector<WexoMenuEntry>& raster_edit_rows();
const std::vector<WexoMenuEntry>& raster_mode_rows();
const std::vector<WexoMenuEntry>& raster_image_rows();
const std::vector<WexoMenuEntry>& raster_layer_rows();
const std::vector<WexoMenuEntry>& raster_select_rows();
const std::vector<WexoMenuEntry>& raster_filter_rows();
const std::vector<WexoMenuEntry>& raster_view_rows();
const std::vector<WexoMenuEntry>& raster_window_rows();

// Whether the camera-raw develop window can run; asked once, when the Filter
// rows are first built. Set by the application before the menus are made.
void set_camera_raw_available(bool available);

// A Filter menu row's dialog prose with each range written from the
// catalogue: "{key}" gives "min–max", "{key…}" gives "min…max" and "{key±}"
// gives "±max" of that parameter of spec; a key ending in ".N" ("{radius.1}")
// writes both ends with N decimals. A key spec lacks stays as written.
std::string filter_range_prose(const photodoc::filters::FilterSpec& spec, std::string_view text);

namespace rows {
// Shorthands the row lists are written with.
using K = WexoMenuGate::Kind;
using L = WexoLayerGate;
using M = photodoc::Mode;
inline constexpr unsigned cmd = kModifierCommand;
inline constexpr unsigned shift = kModifierShift;
inline constexpr unsigned opt = kModifierOption;
inline constexpr unsigned ctrl = kModifierControl;
inline WexoMenuGate g(K kind) { return gate::simple(kind); }
inline WexoMenuGate lg(L layer_gate) { return gate::layer(layer_gate); }
}  // namespace rows

}  // namespace brenlow
