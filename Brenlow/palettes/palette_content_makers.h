#pragma once

// The root view of each registered palette, made by its catalogue name: the
// one place beside the palettes' view classes where a palette's view is
// named. The registry wraps what it makes in the palette frame. Main thread
// only.

#include <string_view>

class QWidget;

namespace brenlow {

class WexoPaletteManager;

// The palette's own root view, owned by the caller; null for a name without
// one.
QWidget* make_palette_root(WexoPaletteManager& manager, std::string_view name);
bool has_palette_root(std::string_view name);

}  // namespace brenlow
