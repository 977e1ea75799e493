// The retouch route of the paint session: dodge, burn and sponge, the
// healing brush and spot healing. These change 8-bit planes only; the
// step's commit brings the 16-bit twins in line where bytes changed.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/painting/paint_session_impl.h"

namespace photodoc {

namespace {

// Rounds halves away from zero before clamping, so 177.5 becomes 178, and results pushed past
// either end stop at 0 or 255 instead of wrapping in the cast.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }
std::int32_t round_half_away(double v) { return static_cast<std::int32_t>(std::round(v)); }

// Box means over `rect` of a value function, from a summed-area table;
// windows are clipped to the rect.
class BoxMeans {
 public:
  // Builds the table with one extra row and column of zeros at the top and left, so mean() can
  // subtract without special cases at the edges. The value function is read only here. Later
  // writes to the pixels do not change the means, and heal_dab relies on that while it overwrites
  // the plane it averaged. The table is reassigned on each call, so one object can serve plane
  // after plane.
  template <typename Value>
  void build(const IRect& rect, std::int32_t radius, Value value) {
    rect_ = rect;
    radius_ = radius;
    const std::size_t w = static_cast<std::size_t>(rect.width()) + 1;
    sat_.assign(w * (static_cast<std::size_t>(rect.height()) + 1), 0.0);
    for (std::int32_t y = 0; y < rect.height(); ++y) {
      double run = 0;
      for (std::int32_t x = 0; x < rect.width(); ++x) {
        run += value(rect.top + y, rect.left + x);
        sat_[(y + 1) * w + x + 1] = sat_[y * w + x + 1] + run;
      }
    }
  }
  bool contains(std::int32_t r, std::int32_t c) const {
    return r >= rect_.top && r < rect_.bottom && c >= rect_.left && c < rect_.right;
  }
  // Four corner lookups give the window's sum, whatever the radius. The divisor is the clipped
  // area, not the full window: with radius 2 at the rect's first row, y0 is 0 and y1 is 3, so
  // three rows count. The position must lie inside the rect passed to build(); further out the
  // clipped window can have no area.
  double mean(std::int32_t r, std::int32_t c) const {
    const std::int32_t y0 = std::max(r - radius_, rect_.top) - rect_.top;
    const std::int32_t y1 = std::min(r + radius_ + 1, rect_.bottom) - rect_.top;
    const std::int32_t x0 = std::max(c - radius_, rect_.left) - rect_.left;
    const std::int32_t x1 = std::min(c + radius_ + 1, rect_.right) - rect_.left;
    const std::size_t w = static_cast<std::size_t>(rect_.width()) + 1;
    const double sum = sat_[y1 * w + x1] - sat_[y0 * w + x1] - sat_[y1 * w + x0] + sat_[y0 * w + x0];
    return sum / (static_cast<double>(y1 - y0) * (x1 - x0));
  }

 private:
  IRect rect_;
  std::int32_t radius_ = 0;
  std::vector<double> sat_;
};

}  // namespace

// Chooses which planes the tool may change, and sets the luma flag and alpha pointer that the dab
// functions read. False means there is nothing to paint on. Alpha is kept apart from the plane
// list, and alpha_stride only has meaning while alpha_data is not null.
bool PaintSession::Impl::build_plane_list() {
  planes.clear();
  luma = false;
  alpha_data = nullptr;
  // A channel target is a single plane with no alpha, so the dab functions skip their transparency
  // tests for it.
  if (channel) {
    IRect rect;
    Plane8* p = channel_plane(&rect);
    if (p != nullptr) planes.push_back({p->data, p->stride});
    return !planes.empty();
  }
  PixelLayer* layer = pixel_layer();
  if (layer == nullptr || layer->planes.empty()) return false;
  if (layer->alpha && layer->alpha->has_data()) {
    alpha_data = layer->alpha->data;
    alpha_stride = layer->alpha->stride;
  }
  const std::size_t n = layer->planes.size();
  auto add = [&](std::size_t i) { planes.push_back({layer->planes[i].data, layer->planes[i].stride}); };
  const PaintTool tool = options.tool;
  const bool lab3 = document.mode == Mode::Lab && n == 3;
  if (tool == PaintTool::dodge || tool == PaintTool::burn) {
    // In three-plane Lab only plane 0, the lightness, is dodged or burned, which leaves the colour
    // of the pixel alone.
    if (lab3) {
      add(0);
    } else {
      for (std::size_t i = 0; i < n; ++i) add(i);
    }
  } else if (tool == PaintTool::sponge) {
    const bool rgbish = document.mode == Mode::RGB || (document.mode == Mode::CMYK && n > 2);
    // The sponge works on the first three planes around a shared luma value. A fourth CMYK plane
    // stays out of the list and is not changed.
    if (rgbish && n >= 3) {
      for (std::size_t i = 0; i < 3; ++i) add(i);
      luma = true;
    } else if (lab3) {
      add(1);
      add(2);
    } else {
      for (std::size_t i = 0; i < n; ++i) add(i);
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) add(i);
  }
  return !planes.empty();
}

// Needs height, width, the plane list and alpha_data to be set already, so retouch_route calls it
// after build_plane_list().
void PaintSession::Impl::setup_heal_source(std::int32_t x, std::int32_t y) {
  // Half the tip's longer side, at least 1: a 21 by 15 tip gives 10. Both healing tools average
  // over windows of this radius.
  heal_radius = std::max(1, std::max(retouch_tip.rows, retouch_tip.cols) / 2);
  source_copies.clear();
  source_alpha = false;
  if (options.tool == PaintTool::healing_brush) {
    // One copy per plane in the same order, with alpha last when there is one. heal_dab indexes
    // the copies by plane number and takes the alpha copy from the back.
    source_copies.resize(planes.size() + (alpha_data != nullptr ? 1 : 0));
    for (std::size_t i = 0; i < planes.size(); ++i) source_copies[i].reset(height, width, planes[i].data, planes[i].stride);
    if (alpha_data != nullptr) {
      source_copies.back().reset(height, width, alpha_data, alpha_stride);
      source_alpha = true;
    }
    CloneSource& src = options.clone_source;
    // An aligned source that is already anchored keeps its offset from an earlier stroke.
    // Otherwise the offset is source minus click: a source at x 140 and a click at x 100 give 40,
    // so painting at x 103 reads x 143. Since it is a difference, it holds in document and target
    // coordinates alike. In aligned mode it is stored back into the options for later strokes.
    if (options.aligned && src.anchored) {
      heal_row_offset = src.dy;
      heal_col_offset = src.dx;
    } else {
      heal_row_offset = src.y - y;
      heal_col_offset = src.x - x;
      if (options.aligned) {
        src.dy = heal_row_offset;
        src.dx = heal_col_offset;
        src.anchored = true;
      }
    }
  }
  // Spot healing starts each stroke with no coverage. spot_dab adds to the plane and its
  // rectangle, and spot_fill turns them into pixels.
  if (spot) {
    spot_plane.reset(height, width);
    spot_rect = IRect{};
  }
}

// Starts a stroke: finds the target, sets up planes and sources, opens the step and places the
// first dab. The order matters, because the dabs need the clip, the plane list and an open step.
bool PaintSession::Impl::retouch_route(std::int32_t x, std::int32_t y, bool shift) {
  IRect rect;
  if (!channel) {
    PixelLayer* layer = pixel_layer();
    if (layer == nullptr) return fail("layer not found");
    rect = layer->bounds;
  } else if (channel_plane(&rect) == nullptr) {
    return fail("the target channel no longer exists");
  }
  const IRect sel = document.selection.bounds;
  target = rect;
  height = rect.height();
  width = rect.width();
  // A stroke that cannot touch the target still succeeds and becomes active, but marked empty and
  // without opening a step, so the caller sees no error.
  if ((!sel.empty() && intersect(sel, rect).empty()) || !make_clip(rect)) {
    empty_stroke = true;
    active = true;
    return true;
  }
  if (!build_plane_list()) return fail("the layer has no colour planes");
  colour_planes = static_cast<std::int32_t>(planes.size());
  has_alpha = alpha_data != nullptr;
  if (healing) setup_heal_source(x, y);
  if (!open_step()) return false;
  active = true;
  engine_route = false;
  // From here on positions are relative to the target's top left corner, matching the plane rows
  // and columns.
  anchor_row = last_row = y - target.top;
  anchor_col = last_col = x - target.left;
  const std::int32_t lr = options.last_y - target.top;
  const std::int32_t lc = options.last_x - target.left;
  bool ok = true;
  // With shift held, a line is drawn from the previous point, but only if that point lies inside
  // the target; otherwise this is a plain single dab. The start is stamped first, because
  // retouch_segment begins one pixel further on.
  if (shift && options.last_x >= 0 && options.last_y >= 0 && lr >= 0 && lc >= 0 && lr < height && lc < width) {
    ok = retouch_dab(lr, lc);
    countdown = std::max(1, retouch_spacing);
    ok = ok && retouch_segment(lr, lc, last_row, last_col);
  } else {
    ok = retouch_dab(last_row, last_col);
    countdown = std::max(1, retouch_spacing);
  }
  // Dabs fail only when a row capture fails. The step is then dropped and the rectangles are
  // cleared, so the failed stroke leaves no area marked as changed.
  if (!ok) {
    drop_step();
    active = false;
    dirty = stroke = IRect{};
    return fail("brush: not enough memory for this stroke");
  }
  return true;
}

// Places the tip so that its centre cell falls on the given position, then cuts it to the clip. A
// 5 by 5 tip centred at 2 and placed on row 1 spans rows -1 to 4, end excluded.
IRect PaintSession::Impl::dab_rect(std::int32_t row, std::int32_t col) const {
  const IRect r{row - retouch_tip.centre_row, col - retouch_tip.centre_col,
                row - retouch_tip.centre_row + retouch_tip.rows, col - retouch_tip.centre_col + retouch_tip.cols};
  return intersect(r, clip);
}

// Walks one pixel at a time along the longer axis and stamps when the countdown runs out. With
// spacing 3 after a dab, stamps fall on steps 3, 6 and 9. The countdown is a member and carries
// over into the next segment, so spacing stays even across joints. When both ends are equal, the
// loop does not run and nothing is divided by zero.
bool PaintSession::Impl::retouch_segment(std::int32_t r0, std::int32_t c0, std::int32_t r1, std::int32_t c1) {
  const std::int32_t dr = r1 - r0;
  const std::int32_t dc = c1 - c0;
  const std::int32_t steps = std::max(std::abs(dr), std::abs(dc));
  for (std::int32_t g = 1; g <= steps; ++g) {
    const bool due = countdown <= 1;
    --countdown;
    if (!due) continue;
    // The product is taken in double, so a slope of 2 rows over 4 columns gives row 0.5 at step 1,
    // which rounds to 1. Rounding away from zero treats both directions of a stroke alike.
    if (!retouch_dab(r0 + round_half_away(static_cast<double>(g) * dr / steps),
                     c0 + round_half_away(static_cast<double>(g) * dc / steps))) {
      return false;
    }
    countdown = std::max(1, retouch_spacing);
  }
  return true;
}

bool PaintSession::Impl::retouch_dab(std::int32_t row, std::int32_t col) {
  const IRect rect = dab_rect(row, col);
  if (rect.empty()) return true;
  // The origin of the uncut tip, which may lie outside the clip. Tip cells are looked up relative
  // to it, so a dab cut at an edge still uses the right part of the tip.
  const std::int32_t row0 = row - retouch_tip.centre_row;
  const std::int32_t col0 = col - retouch_tip.centre_col;
  if (spot) return spot_dab(rect, row0, col0);
  if (options.tool == PaintTool::healing_brush) return heal_dab(rect, row0, col0);
  return tone_dab(rect, row0, col0);
}

bool PaintSession::Impl::tone_dab(const IRect& rect, std::int32_t row0, std::int32_t col0) {
  // A dab over fully transparent pixels ends before record(), so it adds nothing to the step.
  if (alpha_data != nullptr) {
    bool any = false;
    for (std::int32_t y = rect.top; y < rect.bottom && !any; ++y) {
      const std::uint8_t* a = alpha_data + static_cast<std::ptrdiff_t>(y) * alpha_stride;
      for (std::int32_t x = rect.left; x < rect.right && !any; ++x) any = a[x] != 0;
    }
    if (!any) return true;
  }
  // Recording comes before the first write, as in heal_dab and spot_fill.
  record(rect);
  const float s = options.strength / 255.0f;
  if (s <= 0 || planes.empty()) return true;
  const PaintTool tool = options.tool;
  const ToneRange range = options.tone_range;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    const std::uint8_t* a = alpha_data != nullptr ? alpha_data + static_cast<std::ptrdiff_t>(y) * alpha_stride : nullptr;
    for (std::int32_t x = rect.left; x < rect.right; ++x) {
      const std::uint8_t t = retouch_tip.at(y - row0, x - col0);
      if (t == 0 || (a != nullptr && a[x] == 0)) continue;
      const std::uint8_t w = selection_weight(y, x);
      if (w == 0) continue;
      // Strength, tip and selection weight multiply into one fraction: strength 128 with full tip
      // and selection gives about 0.5. Bytes are changed in place, so overlapping dabs build up.
      const float k = s * (t / 255.0f) * (w / 255.0f);
      auto px = [&](std::size_t i) -> std::uint8_t& {
        return planes[i].data[static_cast<std::ptrdiff_t>(y) * planes[i].stride + x];
      };
      if (tool == PaintTool::dodge || tool == PaintTool::burn) {
        for (std::size_t i = 0; i < planes.size(); ++i) {
          const float v = px(i);
          const float u = v / 255.0f;
          // Weight of the tonal range, from the plane's own value. A byte of 64 gets about 0.75
          // for shadows, 0.5 for midtones and 0.25 for highlights; midtones peak at the middle and
          // reach 0 at both ends.
          float r = 1;
          if (range == ToneRange::shadows) r = 1 - u;
          if (range == ToneRange::midtones) r = 1 - std::fabs(2 * u - 1);
          if (range == ToneRange::highlights) r = u;
          // Dodge moves the byte towards 255 and burn towards 0, by the same fraction. With k * r
          // at 0.5, a byte of 100 becomes 178 or 50.
          px(i) = to_byte(tool == PaintTool::dodge ? v + (255 - v) * k * r : v * (1 - k * r));
        }
      } else if (!luma) {
        for (std::size_t i = 0; i < planes.size(); ++i) {
          const float v = px(i);
          px(i) = to_byte(options.saturate ? v + (v - 128) * k : v + (128 - v) * k);
        }
      } else {
        // Luma is taken once, before the loop overwrites the pixel, so the three planes share one
        // pivot. The weights add up to 256 and the 128 rounds the division: 200, 100, 50 gives
        // 125. At k 0.5, saturating then spreads them to 238, 88, 13, while full desaturation sets
        // all three to 125.
        const float Y = static_cast<float>((77 * px(0) + 151 * px(1) + 28 * px(2) + 128) / 256);
        for (std::size_t i = 0; i < 3; ++i) {
          const float v = px(i);
          px(i) = to_byte(options.saturate ? v + (v - Y) * k : v + (Y - v) * k);
        }
      }
    }
  }
  return true;
}

// Captures the rows about to be written, not the offset rows that are read as the source. It stops
// at the first failure, and heal_dab then returns before changing a byte.
bool PaintSession::Impl::capture_sources(const IRect& rect) {
  for (BandedPlane& copy : source_copies) {
    if (!copy.capture(rect.top, rect.bottom)) return false;
  }
  return true;
}

// Replaces the local detail under the tip with the source's detail while keeping the local average
// of the destination.
bool PaintSession::Impl::heal_dab(const IRect& rect, std::int32_t row0, std::int32_t col0) {
  const double s = options.strength / 255.0;
  if (planes.empty() || s <= 0) return true;
  // Source positions beyond the target's edge repeat the edge pixel.
  auto src_row = [&](std::int32_t r) { return std::clamp(r + heal_row_offset, 0, height - 1); };
  auto src_col = [&](std::int32_t c) { return std::clamp(c + heal_col_offset, 0, width - 1); };
  const BandedPlane* src_alpha = source_alpha ? &source_copies.back() : nullptr;
  // A pixel is healed only where the tip covers it and neither it nor its source pixel is fully
  // transparent. Selection weight is tested separately in the loops.
  auto takes_part = [&](std::int32_t y, std::int32_t x) {
    if (retouch_tip.at(y - row0, x - col0) == 0) return false;
    if (alpha_data != nullptr && alpha_data[static_cast<std::ptrdiff_t>(y) * alpha_stride + x] == 0) return false;
    if (src_alpha != nullptr && src_alpha->at(src_row(y), src_col(x)) == 0) return false;
    return true;
  };
  bool any = false;
  for (std::int32_t y = rect.top; y < rect.bottom && !any; ++y) {
    for (std::int32_t x = rect.left; x < rect.right && !any; ++x) any = takes_part(y, x);
  }
  if (!any) return true;
  if (!capture_sources(rect)) return false;
  record(rect);
  // Grown by the radius so that windows at the dab's border are cut only at the target's own
  // edges. The source table covers the same positions, shifted by the offset.
  const IRect expanded = intersect({rect.top - heal_radius, rect.left - heal_radius, rect.bottom + heal_radius,
                                    rect.right + heal_radius},
                                   IRect{0, 0, height, width});
  BoxMeans D, S;
  for (std::size_t i = 0; i < planes.size(); ++i) {
    const RetouchPlane p = planes[i];
    const BandedPlane& snap = source_copies[i];
    D.build(expanded, heal_radius,
            [&](std::int32_t r, std::int32_t c) { return static_cast<double>(p.data[static_cast<std::ptrdiff_t>(r) * p.stride + c]); });
    S.build(expanded, heal_radius, [&](std::int32_t r, std::int32_t c) {
      return static_cast<double>(snap.at(src_row(r), src_col(c)));
    });
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
      for (std::int32_t x = rect.left; x < rect.right; ++x) {
        if (!takes_part(y, x)) continue;
        const std::uint8_t w = selection_weight(y, x);
        if (w == 0) continue;
        const double t = retouch_tip.at(y - row0, x - col0);
        std::uint8_t& v = p.data[static_cast<std::ptrdiff_t>(y) * p.stride + x];
        // The source's deviation from its own mean is put on top of the destination's mean. A
        // source pixel of 130 in an area averaging 120, over a destination averaging 180, aims for
        // 190; a byte of 150 at half weight becomes 170.
        const double target = D.mean(y, x) + snap.at(src_row(y), src_col(x)) - S.mean(y, x);
        v = to_byte(v + (target - v) * s * (t / 255.0) * (w / 255.0));
      }
    }
  }
  // Alpha is blended after the colour planes, because takes_part() reads it and must give the same
  // answer for every plane.
  if (src_alpha != nullptr) {
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
      std::uint8_t* a = alpha_data + static_cast<std::ptrdiff_t>(y) * alpha_stride;
      for (std::int32_t x = rect.left; x < rect.right; ++x) {
        const double t = retouch_tip.at(y - row0, x - col0);
        const double c = src_alpha->at(src_row(y), src_col(x));
        const std::uint8_t w = selection_weight(y, x);
        if (t <= 0 || a[x] == 0 || c <= 0 || w == 0) continue;
        a[x] = to_byte(a[x] + (c - a[x]) * s * (t / 255.0) * (w / 255.0));
      }
    }
  }
  return true;
}

// Only collects coverage; no colour plane changes during the stroke. Taking the maximum stops
// overlapping dabs from building up: 90 and 200 give 200.
bool PaintSession::Impl::spot_dab(const IRect& rect, std::int32_t row0, std::int32_t col0) {
  if (!spot_plane.capture(rect.top, rect.bottom)) return false;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* row = spot_plane.row(y);
    for (std::int32_t x = rect.left; x < rect.right; ++x) row[x] = std::max(row[x], retouch_tip.at(y - row0, x - col0));
  }
  spot_rect = unite(spot_rect, rect);
  // spot_rect stays relative to the target, while dirty is kept in document coordinates, hence the
  // shift.
  dirty = unite(dirty, IRect{rect.top + target.top, rect.left + target.left, rect.bottom + target.top,
                             rect.right + target.left});
  return true;
}

// Fills the stroke's coverage in two parts: a smooth base interpolated from uncovered pixels
// around it, plus fine detail from a neighbouring patch. With no coverage, no samples or no pixel
// it may change, it returns true without recording.
bool PaintSession::Impl::spot_fill() {
  const double s = options.strength / 255.0;
  if (spot_rect.empty() || planes.empty() || s <= 0) return true;
  const IRect cov = spot_rect;
  // The margin is at least as large as heal_radius for the same tip. It is also the gap between
  // the coverage and a candidate patch, so the patch's averaging windows stay clear of the pixels
  // being filled.
  const std::int32_t m = std::max(2, std::max(retouch_tip.rows, retouch_tip.cols) / 2);
  const IRect ring = intersect({cov.top - m, cov.left - m, cov.bottom + m, cov.right + m}, IRect{0, 0, height, width});
  auto opaque = [&](std::int32_t y, std::int32_t x) {
    return alpha_data == nullptr || alpha_data[static_cast<std::ptrdiff_t>(y) * alpha_stride + x] != 0;
  };
  auto byte = [&](std::size_t i, std::int32_t y, std::int32_t x) {
    return planes[i].data[static_cast<std::ptrdiff_t>(y) * planes[i].stride + x];
  };
  std::int64_t n = 0;
  for (std::int32_t y = ring.top; y < ring.bottom; ++y) {
    for (std::int32_t x = ring.left; x < ring.right; ++x) n += spot_plane.at(y, x) == 0 && opaque(y, x) ? 1 : 0;
  }
  if (n == 0) return true;
  // Limits the work per filled pixel. Below 1024 candidates each one is used; above that, every
  // step-th one, leaving 512 to 768. For example, 2000 candidates give a step of 3 and 667
  // samples.
  const std::int64_t step = n >= 1024 ? n / 512 : 1;
  const std::size_t np = planes.size();
  std::vector<std::int32_t> sample_rows, sample_cols;
  std::vector<double> sample_values;  // np a sample
  std::int64_t index = 0;
  for (std::int32_t y = ring.top; y < ring.bottom; ++y) {
    for (std::int32_t x = ring.left; x < ring.right; ++x) {
      // Uncovered pixels inside the coverage rectangle, such as the corners around a round tip,
      // serve as samples too.
      if (spot_plane.at(y, x) != 0 || !opaque(y, x)) continue;
      if (index++ % step != 0) continue;
      sample_rows.push_back(y);
      sample_cols.push_back(x);
      for (std::size_t i = 0; i < np; ++i) sample_values.push_back(byte(i, y, x));
    }
  }
  bool anything = false;
  for (std::int32_t y = cov.top; y < cov.bottom && !anything; ++y) {
    for (std::int32_t x = cov.left; x < cov.right && !anything; ++x) {
      anything = spot_plane.at(y, x) != 0 && opaque(y, x) && selection_weight(y, x) != 0;
    }
  }
  if (!anything) return true;

  // The best-matching neighbouring patch, by the ring's bytes.
  static constexpr std::int32_t kCandidates[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  bool found = false;
  std::int32_t off_r = 0, off_c = 0;
  double best = std::numeric_limits<double>::infinity();
  const std::size_t count = sample_rows.size();
  for (const auto& cand : kCandidates) {
    // Shifts the whole coverage rectangle by its own size plus the margin: a height of 20 and a
    // margin of 5 move it 25 rows. Patches that do not fit inside the target are skipped, and if
    // none fits, only the smooth base is used.
    const std::int32_t dr = cand[0] * (cov.height() + m);
    const std::int32_t dc = cand[1] * (cov.width() + m);
    const IRect mv{cov.top + dr, cov.left + dc, cov.bottom + dr, cov.right + dc};
    if (!IRect{0, 0, height, width}.contains(mv)) continue;
    double cost = 0;
    for (std::size_t j = 0; j < count; ++j) {
      const std::int32_t y = std::clamp(sample_rows[j] + dr, 0, height - 1);
      const std::int32_t x = std::clamp(sample_cols[j] + dc, 0, width - 1);
      for (std::size_t i = 0; i < np; ++i) cost += std::fabs(byte(i, y, x) - sample_values[j * np + i]);
    }
    // The cost is the sum of absolute differences between the samples and the same positions
    // shifted. On a tie the earlier candidate stays.
    if (cost < best) {
      best = cost;
      off_r = dr;
      off_c = dc;
      found = true;
    }
  }
  record(cov);
  std::vector<BoxMeans> means(found ? np : 0);
  if (found) {
    const IRect src = intersect({cov.top + off_r - heal_radius, cov.left + off_c - heal_radius,
                                 cov.bottom + off_r + heal_radius, cov.right + off_c + heal_radius},
                                IRect{0, 0, height, width});
    for (std::size_t i = 0; i < np; ++i) {
      means[i].build(src, heal_radius, [&](std::int32_t r, std::int32_t c) { return static_cast<double>(byte(i, r, c)); });
    }
  }
  // The mean computed directly, for positions outside the prepared table.
  auto window_mean = [&](std::size_t i, std::int32_t r, std::int32_t c) {
    double sum = 0;
    std::int64_t k = 0;
    for (std::int32_t y = std::max(0, r - heal_radius); y <= std::min(height - 1, r + heal_radius); ++y) {
      for (std::int32_t x = std::max(0, c - heal_radius); x <= std::min(width - 1, c + heal_radius); ++x) {
        sum += byte(i, y, x);
        ++k;
      }
    }
    return sum / static_cast<double>(k);
  };
  // Every row reads the ring, the patch and its means (all outside the
  // coverage rectangle) and writes only itself.
  auto fill_rows = [&](int first, int last) {
    std::vector<double> f(np);
    for (int y = first; y < last; ++y) {
      const std::uint8_t* covrow = spot_plane.row(y);
      if (covrow == nullptr) continue;
      for (std::int32_t x = cov.left; x < cov.right; ++x) {
        const std::uint8_t c = covrow[x];
        if (c == 0) continue;
        std::fill(f.begin(), f.end(), 0.0);
        double wsum = 0;
        for (std::size_t j = 0; j < count; ++j) {
          const double dy = y - sample_rows[j];
          const double dx = x - sample_cols[j];
          // Weights fall with the squared distance: samples of 100 at distance 1 and 200 at
          // distance 2 give 120. The distance cannot be zero, since samples have no coverage and
          // this pixel has some.
          const double w = 1.0 / (dy * dy + dx * dx);
          wsum += w;
          for (std::size_t i = 0; i < np; ++i) f[i] += w * sample_values[j * np + i];
        }
        for (std::size_t i = 0; i < np; ++i) f[i] /= wsum;
        if (found) {
          const std::int32_t sy = std::clamp(y + off_r, 0, height - 1);
          const std::int32_t sx = std::clamp(x + off_c, 0, width - 1);
          for (std::size_t i = 0; i < np; ++i) {
            const double mean = means[i].contains(sy, sx) ? means[i].mean(sy, sx) : window_mean(i, sy, sx);
            // Adds only the patch pixel's difference from its local mean, so the patch brings
            // texture but not its overall tone.
            f[i] += byte(i, sy, sx) - mean;
          }
        }
        if (!opaque(y, x)) continue;
        const std::uint8_t w = selection_weight(y, x);
        if (w == 0) continue;
        for (std::size_t i = 0; i < np; ++i) {
          std::uint8_t& v = planes[i].data[static_cast<std::ptrdiff_t>(y) * planes[i].stride + x];
          v = to_byte(v + (f[i] - v) * s * (c / 255.0) * (w / 255.0));
        }
      }
    }
  };
  // Small areas run on the calling thread. Rows do not depend on one another and f is local to
  // each call, so both ways give the same bytes.
  if (cov.height() >= 32) {
    platform::parallel_for(cov.top, cov.bottom, fill_rows, 1);
  } else {
    fill_rows(cov.top, cov.bottom);
  }
  return true;
}

}  // namespace photodoc
