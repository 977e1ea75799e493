#pragma once

// The root view of each palette, made by the view its catalogue row names
// (palette_rows.def). The registry wraps what it makes in the palette frame.
// Main thread only.

#include <string_view>

class QWidget;

namespace brenlow {

class WexoPaletteManager;

// The palette's own root view, owned by the caller; null for a name without
// a row and for the self-managed rows, whose windows make their own.
QWidget* make_palette_root(WexoPaletteManager& manager, std::string_view name);
bool has_palette_root(std::string_view name);

}  // namespace brenlow
