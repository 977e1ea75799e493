#pragma once

// The fixed places palettes placed by default move to, in the design's screen
// space (bottom-left origin, y up, points): columns in the right of the
// screen, under and beside the Tools palette, and rows above the Control
// Palette; the grid search that moves a palette off others it covers; and
// the pass that sends palettes home after a display change.

#include <optional>
#include <span>
#include <vector>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"

namespace brenlow {

// Two palettes collide when `occupied` inset by 4 points shares a part of
// positive width and height with `candidate`.
bool slot_collides(const WexoRect& candidate, const WexoRect& occupied);

// The first free place of a palette of `size` in its slot group, inside
// `visible` less 16 points; none for anchored palettes or when none fits.
std::optional<skiabridge::WexoPoint> canonical_origin(const WexoPaletteSlot& slot, const std::optional<WexoRect>& tools,
                                                      const std::optional<WexoRect>& control,
                                                      std::span<const WexoRect> occupied, WexoSize size,
                                                      const WexoRect& visible);

// Palettes covering others by this share are moved away.
inline constexpr double kTileOverlapLimit = 0.35;

// The grid cell a palette covering others moves to: scanned from `edge`,
// the first cell covering less than the limit, else the best that improves
// on the current overlap by more than 0.1; none when nothing is better or
// the palette is too large.
std::optional<skiabridge::WexoPoint> tile_grid_origin(WexoPaletteEdge edge, const WexoRect& frame,
                                                      std::span<const WexoRect> others, const WexoRect& visible);

// After a display change, for frames given in slot order: true for each one
// that is less than 60 % on the screens or covers one kept before it by 60 %
// or more, which goes back to its default place.
std::vector<bool> palettes_sent_home(std::span<const WexoRect> frames, std::span<const WexoRect> visible_frames);

}  // namespace brenlow
