/*
 * Finds places for palettes by trying positions in a fixed order against the frames the caller
 * passes in. `canonical_origin` turns a slot group into column or row starts and takes the first
 * place where `slot_collides` finds nothing. `tile_grid_origin` instead lays a grid over the
 * screen and scores its cells with `max_overlap_ratio`, so it can settle for a place that still
 * covers something. No state is kept between calls: a caller placing several palettes has to add
 * each placed frame to `occupied` itself.
 */
#include "Brenlow/models/placement/canonical_slots.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/placement/window_placement.h"

namespace brenlow {

namespace {

constexpr double kSlack = 0.5;
// Separates neighbouring columns and rows; palettes stacked by `search_column` touch instead.
constexpr double kGap = 12;

// Centre first, then one step left, one right, two left, …
double centred_offset(int k, double step) {
  // With a step of 200, k = 0 … 4 gives 0, -200, 200, -400, 400.
  if (k == 0) return 0;
  const double n = std::ceil(k / 2.0);
  return (k % 2 == 1 ? -1 : 1) * step * n;
}

bool collides_with_any(const WexoRect& candidate, std::span<const WexoRect> occupied) {
  return std::any_of(occupied.begin(), occupied.end(), [&](const WexoRect& o) { return slot_collides(candidate, o); });
}

// One column from `top` down: free at once, else flush under the lowest
// collider while that still fits.
std::optional<skiabridge::WexoPoint> search_column(double x, double column_top, WexoSize s, const WexoRect& u,
                                                   std::span<const WexoRect> occupied) {
  if (x < u.minX() - kSlack || x + s.width > u.maxX() + kSlack) return std::nullopt;
  double top = std::min(u.maxY(), column_top);
  double y = top - s.height;
  if (y < u.minY() - kSlack) return std::nullopt;
  // With the area's top at 1000, a height of 200 and a palette filling 700 … 1000, the first try
  // at y = 800 collides and the next, at y = 500, ends flush at 700, which `slot_collides`
  // accepts.
  for (;;) {
    const WexoRect candidate{x, y, s.width, s.height};
    std::optional<double> lowest;
    for (const WexoRect& o : occupied) {
      if (slot_collides(candidate, o)) lowest = lowest ? std::min(*lowest, o.minY()) : o.minY();
    }
    if (!lowest) return skiabridge::WexoPoint{x, y};
    // Each move has to lower the top by more than half a point, which is what ends the loop.
    if (top - kSlack > *lowest && *lowest - s.height >= u.minY() - kSlack) {
      top = *lowest;
      y = *lowest - s.height;
      continue;
    }
    return std::nullopt;
  }
}

}  // namespace

// The inset lets palettes overlap by up to 4 points: beside one spanning x = 0 … 100, a candidate
// starting at 96 is free and one at 95 collides. Flush stacking in `search_column` relies on this.
bool slot_collides(const WexoRect& candidate, const WexoRect& occupied) {
  const WexoRect common = occupied.inset(4, 4).intersection(candidate);
  return common.width > 0 && common.height > 0;
}

std::optional<skiabridge::WexoPoint> canonical_origin(const WexoPaletteSlot& slot, const std::optional<WexoRect>& tools,
                                                      const std::optional<WexoRect>& control,
                                                      std::span<const WexoRect> occupied, WexoSize s,
                                                      const WexoRect& visible) {
  const WexoRect u = visible.inset(16, 16);
  if (s.width <= 0 || s.height <= 0 || s.width > u.width || s.height > u.height) return std::nullopt;
  const double step = s.width + kGap;
  auto columns = [&](auto x_of, double column_top) -> std::optional<skiabridge::WexoPoint> {
    for (int i = 0; i < 4; ++i) {
      // A later column is tried only when the one before it has no place from top to bottom.
      if (auto found = search_column(x_of(i), column_top, s, u, occupied)) return found;
    }
    return std::nullopt;
  };
  switch (slot.group) {
    case WexoPaletteSlotGroup::anchored:
      return std::nullopt;
    case WexoPaletteSlotGroup::rightColumn:
      return columns([&](int i) { return u.maxX() - s.width - step * i; }, u.maxY());
    // The search starts at the top of the area, not below `tools`, so the palette lands under
    // Tools only if that frame is also in `occupied`.
    case WexoPaletteSlotGroup::underTools: {
      const double left = tools ? tools->minX() : u.minX();
      return columns([&](int i) { return left + step * i; }, u.maxY());
    }
    case WexoPaletteSlotGroup::besideTools:
      if (tools) return columns([&](int i) { return tools->maxX() + kGap + step * i; }, tools->maxY());
      return columns([&](int i) { return u.minX() + 67 + kGap + step * i; }, u.maxY());
    case WexoPaletteSlotGroup::bottomRow: {
      const double base = control ? control->maxY() + kGap : u.minY();
      for (int r = 0; r < 3; ++r) {
        const double y = base + (s.height + kGap) * r;
        if (y + s.height > u.maxY() + kSlack) return std::nullopt;
        // Nine places per row, the centre and four to each side; the next row up is tried only
        // when all of them are off the area or taken.
        for (int k = 0; k <= 8; ++k) {
          const double x = u.midX() - s.width / 2 + centred_offset(k, step);
          if (x < u.minX() - kSlack || x + s.width > u.maxX() + kSlack) continue;
          if (!collides_with_any({x, y, s.width, s.height}, occupied)) return skiabridge::WexoPoint{x, y};
        }
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<skiabridge::WexoPoint> tile_grid_origin(WexoPaletteEdge edge, const WexoRect& frame,
                                                      std::span<const WexoRect> others, const WexoRect& visible) {
  const WexoRect t = visible.inset(8, 8);
  const double w = frame.width, h = frame.height;
  // Written as a negated test so that a NaN size is refused too.
  if (!(w > 0 && h > 0 && w <= t.width && h <= t.height)) return std::nullopt;
  const double sx = w + kGap, sy = h + kGap;
  // An area 1000 wide and a palette 188 wide give floor(812 / 200) + 1 = 5 columns, which take 988
  // points. The lower bound of 1 keeps at least one cell.
  const int nc = std::clamp(static_cast<int>(std::floor((t.width - w) / sx)) + 1, 1, 8);
  const int nr = std::clamp(static_cast<int>(std::floor((t.height - h) / sy)) + 1, 1, 8);
  std::vector<skiabridge::WexoPoint> candidates;
  switch (edge) {
    case WexoPaletteEdge::topRight:
    case WexoPaletteEdge::topLeft:
      for (int k = 0; k < nc; ++k) {
        const double x = edge == WexoPaletteEdge::topRight ? t.maxX() - w - sx * k : t.minX() + sx * k;
        for (int j = 0; j < nr; ++j) candidates.push_back({x, t.maxY() - h - sy * j});
      }
      break;
    case WexoPaletteEdge::bottomCentre:
    case WexoPaletteEdge::topCentre:
      for (int j = 0; j < nr; ++j) {
        const double y = edge == WexoPaletteEdge::bottomCentre ? t.minY() + sy * j : t.maxY() - h - sy * j;
        // An even count puts the last cell further out on the left than on the right, so it can
        // leave the area; the bounds test below drops it.
        for (int k = 0; k < nc; ++k) candidates.push_back({t.midX() - w / 2 + centred_offset(k, sx), y});
      }
      break;
  }
  const WexoRect room = t.inset(-1, -1);
  // `others` must not contain the palette's own frame, or this score would be 1.
  double best_score = max_overlap_ratio(frame, others);
  std::optional<skiabridge::WexoPoint> best;
  for (const skiabridge::WexoPoint& p : candidates) {
    const WexoRect at{p.x, p.y, w, h};
    if (at.minX() < room.minX() || at.maxX() > room.maxX() || at.minY() < room.minY() || at.maxY() > room.maxY()) {
      continue;
    }
    const double score = max_overlap_ratio(at, others);
    if (score < kTileOverlapLimit) return p;
    // Measured against the best so far, not only the current place: from 0.9, a cell at 0.75 is
    // taken, and a later one at 0.68 is not, since it would need less than 0.65.
    if (score < best_score - 0.1) {
      best_score = score;
      best = p;
    }
  }
  return best;
}

std::vector<bool> palettes_sent_home(std::span<const WexoRect> frames, std::span<const WexoRect> visible_frames) {
  std::vector<bool> home;
  std::vector<WexoRect> kept;
  for (const WexoRect& frame : frames) {
    const bool off = !frame_is_mostly_on_screen(frame, visible_frames);
    const bool heaped = max_overlap_ratio(frame, kept) >= 0.6;
    home.push_back(off || heaped);
    // Frames sent home are not compared against, so of three identical frames on screen the first
    // stays and the other two go.
    if (!off && !heaped) kept.push_back(frame);
  }
  return home;
}

}  // namespace brenlow
