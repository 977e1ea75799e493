/*
 * Computes origins and frames from rectangles alone; nothing is moved here and no state is kept,
 * so callers apply the results themselves. Since y grows upward, a window's top is its `maxY`, and
 * keeping the top in place while the height changes means recomputing y. The searches for default
 * and free places finish through `fit_into` or start from it. A grip drag is the one sequence:
 * `grip_drag_start` records anchors at the mouse-down, and `grip_drag_frame` needs those same
 * anchors for each later mouse position.
 */
#include "Brenlow/models/placement/window_placement.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

skiabridge::WexoPoint centered_origin(const WexoRect& f, const WexoRect& v) {
  double x = v.minX();
  if (f.width < v.width) {
    x = round_half_away(v.midX() - f.width / 2);
    // Rounding can step over an edge when the margin is small: in an area from 0.4 to 100.6, a
    // window 100 wide centres at 0.5, rounds to 1 and is brought back to 0.6.
    x = std::min(std::max(x, v.minX()), v.maxX() - f.width);
  }
  double y = v.maxY() - f.height;
  if (f.height < v.height) {
    y = round_half_away(v.midY() - f.height / 2);
    y = std::min(std::max(y, v.minY()), v.maxY() - f.height);
  }
  return {x, y};
}

skiabridge::WexoPoint cascaded_origin(const WexoRect& f, const WexoRect& v, int n) {
  const double x = f.x + 26.0 * n;
  const double y = f.y - 26.0 * n;
  // Each axis stops at its own edge: with an area 1000 wide, a width of 600 and a start at 200,
  // step 8 would give 408 and is held at 400, while y may go on moving.
  return {std::min(std::max(v.minX(), v.maxX() - f.width), std::max(v.minX(), x)),
          std::min(std::max(v.minY(), v.maxY() - f.height), std::max(v.minY(), y))};
}

std::optional<std::size_t> screen_index_for_frame(const WexoRect& frame, std::span<const WexoRect> visible_frames) {
  std::optional<std::size_t> best;
  double best_area = 0;
  for (std::size_t i = 0; i < visible_frames.size(); ++i) {
    const WexoRect common = visible_frames[i].intersection(frame);
    if (!(common.width > 0 && common.height > 0)) continue;
    if (!best || common.area() > best_area) {
      best = i;
      best_area = common.area();
    }
  }
  return best;
}

bool frame_is_mostly_on_screen(const WexoRect& frame, std::span<const WexoRect> visible_frames) {
  if (frame.width <= 10 || frame.height <= 10) return false;
  double covered = 0;
  for (const WexoRect& visible : visible_frames) {
    const WexoRect common = visible.intersection(frame);
    // Shares on several screens add up, so a palette split evenly across two counts as fully
    // visible. This relies on visible frames that do not overlap, as a common part would be
    // counted twice.
    if (common.width > 0 && common.height > 0) covered += common.area();
  }
  return covered >= 0.6 * frame.area();
}

WexoKeptOnScreen keep_on_screen(const WexoRect& frame, const WexoRect& visible) {
  const WexoRect allowed = visible.inset(8, 8);
  WexoKeptOnScreen result;
  double x = 0;
  if (allowed.maxX() - frame.width < allowed.minX()) {
    x = allowed.minX();
    result.pinned = true;
  } else {
    x = std::min(std::max(frame.x, allowed.minX()), allowed.maxX() - frame.width);
  }
  double y = 0;
  if (allowed.maxY() - frame.height < allowed.minY()) {
    // The top stays 8 points inside and the excess hangs out at the bottom.
    y = allowed.maxY() - frame.height;
    result.pinned = true;
  } else {
    y = std::min(std::max(frame.y, allowed.minY()), allowed.maxY() - frame.height);
  }
  result.origin = {x, y};
  // `origin` is filled in either way; a shift of half a point or less is just not reported as a
  // move.
  result.moved = std::fabs(x - frame.x) > 0.5 || std::fabs(y - frame.y) > 0.5;
  return result;
}

std::optional<skiabridge::WexoPoint> kept_dragged_panel_origin(const WexoRect& f, const WexoRect& v) {
  const double low_x = v.minX() - 16;
  const double high_x = v.maxX() - f.width + 16;
  // The limits cross when the panel is more than 32 points wider than the area, and `std::clamp`
  // is undefined for crossed limits, so that case is settled first. For an area 0 … 1000 and a
  // width of 200, x may run from -16 to 816.
  const double x = high_x < low_x ? low_x : std::clamp(f.x, low_x, high_x);
  const double low_y = v.minY() - 16;
  const double high_y = v.maxY() - f.height;
  const double y = high_y < low_y ? high_y : std::clamp(f.y, low_y, high_y);
  if (std::fabs(x - f.x) > 0.5 || std::fabs(y - f.y) > 0.5) return skiabridge::WexoPoint{x, y};
  return std::nullopt;
}

double max_overlap_ratio(const WexoRect& frame, std::span<const WexoRect> others) {
  double best = 0;
  for (const WexoRect& other : others) {
    const WexoRect common = frame.intersection(other);
    if (!(common.width > 0 && common.height > 0)) continue;
    // Dividing by the smaller area makes a small palette lying wholly on a large one count as 1,
    // whichever of the two is `frame`.
    const double smaller = std::min(frame.area(), other.area());
    if (smaller > 0) best = std::max(best, common.area() / smaller);
  }
  return best;
}

skiabridge::WexoPoint fit_into(skiabridge::WexoPoint o, WexoSize s, const WexoRect& r) {
  const double x = r.maxX() - s.width >= r.minX() ? std::min(std::max(o.x, r.minX()), r.maxX() - s.width) : r.minX();
  const double y = r.maxY() - s.height >= r.minY() ? std::min(std::max(o.y, r.minY()), r.maxY() - s.height)
                                                   : r.maxY() - s.height;
  return {x, y};
}

WexoRect palette_area_below_chrome(const WexoRect& visible, const std::optional<WexoWindowChrome>& chrome) {
  if (!chrome) return visible;
  const WexoRect& frame = chrome->frame;
  const bool across = frame.maxX() > visible.minX() && frame.minX() < visible.maxX();
  const bool upper_half = frame.maxY() > visible.midY();
  const double top = chrome->content_top;
  // With a visible frame from 0 to 1000 and a content top at 930, the area becomes 930 high. A
  // content top at or above the screen's upper edge leaves nothing to cut off.
  if (!across || !upper_half || top >= visible.maxY() || top - visible.minY() < 280) return visible;
  return {visible.x, visible.y, visible.width, top - visible.minY()};
}

bool covers_window_chrome(const WexoRect& palette, const WexoWindowChrome& chrome) {
  const WexoRect& frame = chrome.frame;
  const WexoRect band{frame.x, chrome.content_top, frame.width, frame.maxY() - chrome.content_top};
  // A content top at or above the frame's own top leaves no band to cover.
  if (!(band.width > 0 && band.height > 0)) return false;
  const WexoRect common = palette.intersection(band);
  return common.width > 0 && common.height > 0;
}

WexoRect palette_edge_area(const WexoRect& visible, const std::optional<WexoRect>& document_frame, WexoSize size) {
  WexoRect area = visible;
  if (!document_frame) return area;
  const WexoRect part = document_frame->intersection(visible);
  if (!(part.width > 360 && part.height > 280)) return area;
  // The directions are decided apart: for a document part of 800 × 500, a palette of 300 × 600
  // takes its horizontal range from the document and its vertical range from the screen.
  if (size.width <= part.width) {
    area.x = part.x;
    area.width = part.width;
  }
  if (size.height <= part.height) {
    area.y = part.y;
    area.height = part.height;
  }
  return area;
}

skiabridge::WexoPoint palette_edge_origin(WexoPaletteEdge edge, WexoSize s, const WexoRect& r) {
  skiabridge::WexoPoint origin;
  switch (edge) {
    case WexoPaletteEdge::topLeft:
      origin = {r.minX() + 16, r.maxY() - s.height - 16};
      break;
    case WexoPaletteEdge::topRight:
      origin = {r.maxX() - s.width - 16, r.maxY() - s.height - 16};
      break;
    case WexoPaletteEdge::bottomCentre:
      origin = {r.midX() - s.width / 2, r.minY() + 16};
      break;
    case WexoPaletteEdge::topCentre:
      origin = {r.midX() - s.width / 2, r.maxY() - s.height - 16};
      break;
  }
  // The 16-point margin gives way when room is short: a palette 590 high at the top of an area 600
  // high would start at -6 and is moved up to 0.
  return fit_into(origin, s, r);
}

skiabridge::WexoPoint cascade_from_others(const WexoRect& frame, std::span<const WexoRect> others, const WexoRect& visible) {
  WexoRect at = frame;
  for (int step = 0; step < 12; ++step) {
    const bool covers = std::any_of(others.begin(), others.end(), [&](const WexoRect& other) {
      const WexoRect common = at.intersection(other);
      // Both directions must exceed 30, so a long but narrow overlap is accepted. After twelve
      // steps, 312 points each way, the position is used whether or not it is free.
      return common.width > 30 && common.height > 30;
    });
    if (!covers) break;
    at.x -= 26;
    at.y -= 26;
  }
  return fit_into(at.origin(), at.size(), visible);
}

skiabridge::WexoPoint free_place_origin(WexoSize size, const WexoRect& area, skiabridge::WexoPoint near,
                                        std::span<const WexoRect> others) {
  constexpr double kStep = 8, kInset = 16;
  const auto covered = [&](const WexoRect& at) {
    double sum = 0;
    for (const WexoRect& other : others) {
      const WexoRect common = at.intersection(other);
      if (common.width > 0 && common.height > 0) sum += common.area();
    }
    // Area lying under two windows counts twice, which steers the search away from piles.
    return sum;
  };
  const double x0 = area.minX() + kInset, x1 = area.maxX() - kInset - size.width;
  const double y0 = area.minY() + kInset, y1 = area.maxY() - kInset - size.height;
  const skiabridge::WexoPoint wanted{near.x - size.width / 2, near.y - size.height / 2};
  // The window does not fit with the 16-point margin, so there is no grid to scan; it is only kept
  // inside the area and `others` is not consulted.
  if (x1 < x0 || y1 < y0) return fit_into(wanted, size, area);
  skiabridge::WexoPoint best = fit_into(wanted, size, area.inset(kInset, kInset));
  double best_cover = covered(WexoRect{best.x, best.y, size.width, size.height});
  // Clamping the wanted origin gives the nearest allowed place, so if that is free no grid cell
  // can be nearer. It need not lie on the 8-point grid.
  if (best_cover <= 0) return best;
  double best_distance = std::hypot(best.x - wanted.x, best.y - wanted.y);
  for (double y = y0; y <= y1; y += kStep) {
    for (double x = x0; x <= x1; x += kStep) {
      const double cover = covered(WexoRect{x, y, size.width, size.height});
      const double distance = std::hypot(x - wanted.x, y - wanted.y);
      // Less cover wins first and distance only breaks ties. Free cells tie exactly at 0, since
      // the sum then has no terms, so the nearest free one remains after the whole grid is
      // scanned.
      if (cover < best_cover || (cover == best_cover && distance < best_distance)) {
        best = {x, y};
        best_cover = cover;
        best_distance = distance;
      }
    }
  }
  return best;
}

WexoGripDrag grip_drag_start(const WexoRect& w, skiabridge::WexoPoint m) {
  // The order follows the fields of `WexoGripDrag`. Keeping the pointer's distance from the corner
  // stops the window jumping to the pointer on the first move.
  return {w.maxY(), m.y - w.minY(), w.minX(), m.x - w.maxX()};
}

std::optional<WexoRect> grip_drag_frame(const WexoPaletteGripSpec& grip, const WexoGripDrag& d, const WexoRect& w,
                                        skiabridge::WexoPoint m, const std::optional<WexoRect>& visible, double window_min_width) {
  double height = w.height;
  double y = w.minY();
  double width = w.width;
  std::optional<double> floor;
  double greatest_height = 4000;
  if (visible) {
    floor = visible->minY() + 8;
    // Never below the grip's minimum, so the minimum height wins when there is too little room
    // under the top edge.
    greatest_height = std::max(grip.min_height, d.fixed_top - *floor);
  }
  if (grip.vertical) {
    double bottom = m.y - d.grab_offset_to_bottom;
    if (floor) bottom = std::max(*floor, bottom);
    height = std::min(std::max(grip.min_height, d.fixed_top - bottom), greatest_height);
    // Taken from the limited height, not from `bottom`, so the top edge holds still when a limit
    // applies. A window from 100 to 500 grabbed at 104 and dragged to 60 gets bottom 56 and height
    // 444, limits permitting.
    y = d.fixed_top - height;
  }
  if (grip.horizontal) {
    const double least = std::max(grip.min_width, window_min_width);
    const double room = visible ? visible->maxX() - 8 - d.fixed_left : 4000;
    // Keeps the upper limit from falling below `least`, which `std::clamp` requires, so a window
    // near the right edge can still take its least width.
    const double greatest = std::max(least, room);
    width = std::clamp(m.x - d.grab_offset_to_right - d.fixed_left, least, greatest);
  }
  if (std::fabs(height - w.height) > 0.5 || std::fabs(y - w.minY()) > 0.5 || std::fabs(width - w.width) > 0.5) {
    return WexoRect{w.x, y, width, height};
  }
  return std::nullopt;
}

}  // namespace brenlow
