#pragma once

// Where dialogs and palettes go: the placement rules in the design's screen
// space (bottom-left origin, y up, points). Screens are given by their
// visible frames (without panels and docks), in the window system's order.

#include <cstddef>
#include <optional>
#include <span>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"

namespace brenlow {

// Centres `frame` in `visible`, whole points, halves away from zero; a window
// larger than the area starts at its left edge and keeps its top on screen.
skiabridge::WexoPoint centered_origin(const WexoRect& frame, const WexoRect& visible);

// The n-th standalone window opened without a saved frame: 26 points right
// and down per step from the centred `frame`, kept inside `visible`.
skiabridge::WexoPoint cascaded_origin(const WexoRect& frame, const WexoRect& visible, int n);

// The screen whose visible frame shares the largest positive area with
// `frame` (the first on ties); none when no screen does.
std::optional<std::size_t> screen_index_for_frame(const WexoRect& frame, std::span<const WexoRect> visible_frames);

// A usable palette frame: wider and higher than 10 points and at least 60 %
// of its area on the screens together.
bool frame_is_mostly_on_screen(const WexoRect& frame, std::span<const WexoRect> visible_frames);

// Pulls a palette 8 points inside `visible`. A window larger than the area
// is pinned to its left or top edge, and a pinned place is not to be saved.
struct WexoKeptOnScreen {
  skiabridge::WexoPoint origin;
  bool moved = false;
  bool pinned = false;
};
WexoKeptOnScreen keep_on_screen(const WexoRect& frame, const WexoRect& visible);

// After a drag: a palette may hang 16 points past the left, right and bottom
// edges, never past the top. None when it need not move (0.5 point slack).
std::optional<skiabridge::WexoPoint> kept_dragged_panel_origin(const WexoRect& frame, const WexoRect& visible);

// The largest share of `frame` covered by any of `others`, each measured
// against the smaller of the two areas; 0 for none.
double max_overlap_ratio(const WexoRect& frame, std::span<const WexoRect> others);

// Keeps a window of `size` at `origin` inside `area`; a window taller than
// the area keeps its top at the area's top, a wider one starts at its left.
skiabridge::WexoPoint fit_into(skiabridge::WexoPoint origin, WexoSize size, const WexoRect& area);

// A document window's outer frame and the height below which its drawing
// area begins: the window manager's title row, the window's menu bar and its
// tab strip lie between the two.
struct WexoWindowChrome {
  WexoRect frame;
  double content_top = 0;
};

// The part of `visible` that default palette places are measured in. Menus
// sit inside each window here, not at the top of the screen, so the area ends
// under the chrome of a document window whose top lies in the upper half of
// the screen; the whole visible frame when the chrome is elsewhere or would
// leave less than 280 points.
WexoRect palette_area_below_chrome(const WexoRect& visible, const std::optional<WexoWindowChrome>& chrome);
// The palette shares a part of positive width and height with the window's
// title row, menu bar or tab strip.
bool covers_window_chrome(const WexoRect& palette, const WexoWindowChrome& chrome);

// The area a new palette is placed in: the screen's visible frame, or the
// document window's part of it when that part is larger than 360 × 280,
// per direction where the palette fits.
WexoRect palette_edge_area(const WexoRect& visible, const std::optional<WexoRect>& document_frame, WexoSize size);
// The default place of a palette of `size` at `edge` of `area`, 16 points in.
skiabridge::WexoPoint palette_edge_origin(WexoPaletteEdge edge, WexoSize size, const WexoRect& area);

// Up to 12 steps of 26 points left and down until the palette no longer
// covers any other by more than 30 × 30 points, then kept inside `visible`.
skiabridge::WexoPoint cascade_from_others(const WexoRect& frame, std::span<const WexoRect> others, const WexoRect& visible);

// A place for a window of `size` inside `area` that covers none of `others`:
// of the places 8 points apart and 16 points in, the one nearest `near`
// (where the window would be centred); the least covered one when every
// place covers some.
skiabridge::WexoPoint free_place_origin(WexoSize size, const WexoRect& area, skiabridge::WexoPoint near,
                                        std::span<const WexoRect> others);

// The frame a palette's corner grip gives for the mouse at `mouse`. The
// anchors are taken at the mouse-down; the top edge and the left edge stay.
struct WexoGripDrag {
  double fixed_top = 0;
  double grab_offset_to_bottom = 0;
  double fixed_left = 0;
  double grab_offset_to_right = 0;
};
WexoGripDrag grip_drag_start(const WexoRect& window, skiabridge::WexoPoint mouse);
// None when the frame would change by 0.5 points or less.
std::optional<WexoRect> grip_drag_frame(const WexoPaletteGripSpec& grip, const WexoGripDrag& drag, const WexoRect& window,
                                        skiabridge::WexoPoint mouse, const std::optional<WexoRect>& visible,
                                        double window_min_width);

}  // namespace brenlow
