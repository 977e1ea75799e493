/*
 * Paints linear or radial gradients on layers and on single channels, either between two colours
 * or through a list of stops. A ramp gives each pixel a position, which is then turned into plane
 * values. Layers take one of two roads: 8-bit ones look values up in tables while the painter asks
 * for rows, and deep ones get region-sized 16-bit planes made before the step opens. Channels
 * share one template that grows the target, builds a ramp plane and blends each pixel itself.
 * Reversal is done either by swapping the two end colours or by flipping the ramp, never both, or
 * the two would cancel out.
 */
#include "raster-engine/edits/gradient_fill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-colour/dither_matrices.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/channel_edits.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/fill_and_stroke.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/edits/paint_mask16.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/kernels/gradient_ramp.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc {

namespace {

// The 8 × 8 Bayer index at a document pixel.
std::uint32_t bayer_at(std::int32_t row, std::int32_t col) {
  // The unsigned cast before the mask keeps negative coordinates in step with the pattern: row -1
  // becomes 7, the row before 0.
  static const std::uint8_t* const matrix = color::dither_matrix(8);
  return matrix[(static_cast<std::uint32_t>(row) & 7u) * 8u + (static_cast<std::uint32_t>(col) & 7u)];
}

// For indices 0 to 63 the offset runs from 0.5/64 to 63.5/64, so it stays inside 0 and 1 and a
// whole value comes out of the floor unchanged.
double dither_offset(std::int32_t row, std::int32_t col) { return (bayer_at(row, col) + 0.5) / 64.0; }

// The cast drops the fraction, so callers round or floor first.
std::uint8_t clamp_byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Half away from zero, clamped.
std::uint8_t round_byte(double v) { return clamp_byte(std::round(v)); }

// The two-colour value at ramp byte t from s to e, floored over the dither
// offset or truncated toward zero.
std::uint8_t two_colour_value(std::int32_t s, std::int32_t e, std::uint32_t t, bool dither, std::int32_t row,
                              std::int32_t col) {
  // Take s 10, e 20 and t 100, whose exact value is 13.92. Without dither the integer division
  // gives 13. With it, cells whose index is 5 or more reach 14 and the other five stay at 13, so
  // the average over the matrix comes close to the exact value. When e is below s, truncation
  // leans toward s instead: from 20 to 10 the same t gives 17.
  const std::int32_t d = e - s;
  if (dither) return clamp_byte(std::floor(s + d * static_cast<double>(t) / 255.0 + dither_offset(row, col)));
  return static_cast<std::uint8_t>(std::clamp(s + d * static_cast<std::int32_t>(t) / 255, 0, 255));
}

// Stops sorted (stable) with clamped offsets, sampled into tables at
// `size` evenly spaced positions from 0 to 1.
template <class Stop, class Value>
std::vector<double> stop_table(std::vector<Stop> const& stops, int size, Value value) {
  // Needs a size of at least 2, because the step divides by size - 1, and at least one stop.
  std::vector<double> table(static_cast<std::size_t>(size));
  for (int j = 0; j < size; ++j) {
    const double p = static_cast<double>(j) / (size - 1);
    // Finds the first stop at or after p. Positions before the first stop take its value and those
    // after the last take the last one's.
    std::size_t k = 0;
    while (k < stops.size() && stops[k].offset < p) ++k;
    double v;
    if (k == 0) {
      v = value(stops[0]);
    } else if (k == stops.size()) {
      v = value(stops.back());
    } else {
      // Here o0 is below p and o1 is not, so the divisor cannot be zero even when stops share an
      // offset. Two stops at 0.5 make a hard edge: p 0.5 takes the earlier one's value, and the
      // next position starts from the later one.
      const double o0 = stops[k - 1].offset;
      const double o1 = stops[k].offset;
      const double v0 = value(stops[k - 1]);
      v = v0 + (value(stops[k]) - v0) * (p - o0) / (o1 - o0);
    }
    table[static_cast<std::size_t>(j)] = v;
  }
  return table;
}

// Clamping comes first so that the order is that of the offsets really used. The stable sort keeps
// stops with equal offsets in the caller's order, which decides the two sides of a hard edge.
template <class Stop>
std::vector<Stop> prepared(const Stop* stops, int count) {
  std::vector<Stop> out(stops, stops + count);
  for (Stop& s : out) s.offset = std::clamp(s.offset, 0.0, 1.0);
  std::stable_sort(out.begin(), out.end(), [](const Stop& a, const Stop& b) { return a.offset < b.offset; });
  return out;
}

// The limit matches round_byte: 254.5 and above round to 255 and count as opaque, so no coverage
// is built for them.
bool transparent_table(const std::vector<double>& alpha) {
  return std::any_of(alpha.begin(), alpha.end(), [](double a) { return a < 254.5; });
}

// The area of a layer gradient: the layer's fill area clipped to the selection bounds.
IRect layer_gradient_region(const DivuzDocument& doc, const PixelLayer& layer) {
  IRect region = fill_rect_for(doc, layer);
  if (!doc.selection.bounds.empty()) region = intersect(region, doc.selection.bounds);
  return region;
}

// Without a selection this succeeds with `has` false and leaves `coverage` untouched, so callers
// must test `has` before using the plane.
bool selection_coverage(const DivuzDocument& doc, const IRect& region, Plane8& coverage, bool& has, std::string* error) {
  has = !doc.selection.bounds.empty();
  if (has && !selection_mask_for_rect(doc.selection, region, coverage, nullptr))
    return refuse(error, "Gradient: coverage allocation failed");
  return true;
}

// Both buffers are packed with no row padding, so pixel (r, i) sits at r times the region width
// plus i. Only `radial` equal to 1 selects the radial form, and the midpoint is held to 13 to 87,
// the same limits the 8-bit roads use.
bool ramp16(const IRect& region, int x0, int y0, int x1, int y1, int radial, int midpoint, std::vector<std::uint16_t>& t16,
            std::vector<std::uint8_t>* t8) {
  const std::size_t size = static_cast<std::size_t>(region.height()) * static_cast<std::size_t>(region.width());
  t16.assign(size, 0);
  if (t8 != nullptr) t8->assign(size, 0);
  const fast::RampSpec spec{x0, y0, x1, y1, static_cast<std::uint8_t>(radial == 1), std::clamp(midpoint, 13, 87)};
  fast::gradient_ramp(spec, region, t8 != nullptr ? t8->data() : nullptr, region.width(), t16.data(), region.width());
  return true;
}

// The 16-bit layer road: opens the step, grows the layer, paints the
// region-sized `planes16` and commits.
bool paint_layer_gradient16(DivuzDocument& doc, History& history, PixelLayer& layer, const IRect& region,
                            const Plane8* coverage, const std::vector<std::vector<std::uint16_t>>& planes16,
                            std::uint8_t opacity, std::uint8_t mode, std::string* error) {
  // The region was measured as if the layer already covered the canvas, so growth has to happen
  // before the painter runs.
  PixelTx tx(history, doc, "Gradient", error);
  if (!tx.is_open()) return false;
  if (!grow_layer_to_canvas(doc, tx, layer)) {
    tx.rollback();
    return refuse(error, "Gradient: the layer could not be grown to the canvas");
  }
  PaintSource16 source;
  source.planes = &planes16;
  if (paint_mask_impl16(doc, tx, layer, region, coverage, source, opacity, mode).empty()) {
    tx.rollback();
    return refuse(error, "Gradient: nothing written");
  }
  tx.commit();
  return true;
}

// Per plane, the byte of every ramp value in each cell of the 8 × 8 Bayer
// matrix: index ((row & 7) · 8 + (col & 7)) · 256 + t. `alpha` (256 bytes,
// empty when opaque) is the paint's coverage by ramp value.
struct RampTables {
  std::vector<std::vector<std::uint8_t>> planes;
  std::vector<std::uint8_t> alpha;
};

// The value function runs 64 times 256, or 16384, times a plane whatever the size of the area, and
// each pixel then costs one lookup. Row 9, column 3 with t 100 falls in cell 11 and reads entry 11
// · 256 + 100 = 2916.
template <class Value>
std::vector<std::uint8_t> ramp_table(Value value) {
  std::vector<std::uint8_t> table(64 * 256);
  for (std::int32_t cell = 0; cell < 64; ++cell)
    for (std::uint32_t t = 0; t < 256; ++t) table[static_cast<std::size_t>(cell) * 256 + t] = value(t, cell / 8, cell % 8);
  return table;
}

// The 8-bit layer road: the ramp is made a block of rows at a time inside
// the painter's bands and looked up there, so no canvas-sized ramp, colour
// or coverage plane is held.
bool paint_layer_ramp(DivuzDocument& doc, History& history, PixelLayer& layer, const IRect& region,
                      const fast::RampSpec& spec, bool flip, const RampTables& tables, std::uint8_t opacity,
                      std::uint8_t mode, std::string* error) {
  // Built before the step opens, so a failed allocation needs no rollback.
  Plane8 selection;
  bool has_selection = false;
  if (!selection_coverage(doc, region, selection, has_selection, error)) return false;
  const bool cover = !tables.alpha.empty();
  // Each call writes only its own ramp buffer and the buffers it is handed, and merely reads what
  // it captures, so blocks do not depend on one another or on their order.
  const PaintRowsFill fill = [&](const IRect& block, std::uint8_t* const* planes, std::ptrdiff_t stride,
                                 std::uint8_t* coverage) {
    const std::int32_t width = block.width();
    std::vector<std::uint8_t> ramp(static_cast<std::size_t>(block.height()) * static_cast<std::size_t>(width));
    fast::gradient_ramp(spec, block, ramp.data(), width, nullptr, 0);
    // Flipping the ramp value itself turns the colour tables and the alpha table round together.
    if (flip)
      for (std::uint8_t& t : ramp) t = static_cast<std::uint8_t>(255 - t);
    for (std::int32_t r = 0; r < block.height(); ++r) {
      // The matrix cell comes from document coordinates, not from the row inside the block;
      // otherwise the dither pattern would jump at block edges.
      const std::int32_t y = block.top + r;
      const std::uint8_t* t = ramp.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
      for (std::size_t k = 0; k < tables.planes.size(); ++k) {
        const std::uint8_t* cells = tables.planes[k].data() + (static_cast<std::uint32_t>(y) & 7u) * 8u * 256u;
        std::uint8_t* out = planes[k] + r * stride;
        for (std::int32_t i = 0; i < width; ++i)
          out[i] = cells[(static_cast<std::uint32_t>(block.left + i) & 7u) * 256u + t[i]];
      }
      // The alpha table is read below, so a coverage buffer may only come when that table is
      // filled. `rows_cover` is set on just that condition.
      if (coverage == nullptr) continue;
      std::uint8_t* out = coverage + r * stride;
      const std::uint8_t* selected = has_selection ? selection.row(y - region.top) + (block.left - region.left) : nullptr;
      for (std::int32_t i = 0; i < width; ++i) {
        const std::uint32_t a = tables.alpha[t[i]];
        // Selection and paint alpha are multiplied and rounded to nearest: 128 with 128 gives
        // (16384 + 127) / 255 = 64.
        out[i] = selected ? static_cast<std::uint8_t>((selected[i] * a + 127u) / 255u) : static_cast<std::uint8_t>(a);
      }
    }
  };
  PixelTx tx(history, doc, "Gradient", error);
  if (!tx.is_open()) return false;
  if (!grow_layer_to_canvas(doc, tx, layer)) {
    tx.rollback();
    return refuse(error, "Gradient: the layer could not be grown to the canvas");
  }
  PaintSource source;
  source.rows = &fill;
  source.rows_cover = cover;
  source.planes_rect = region;
  // With an alpha table the rows above already carry the selection, so it is not passed again;
  // that would thin soft edges twice. Without one the painter applies the selection itself.
  const Plane8* outside = cover || !has_selection ? nullptr : &selection;
  if (paint_mask_impl(doc, tx, layer, region, outside, source, opacity, mode, false).empty()) {
    tx.rollback();
    return refuse(error, "Gradient: nothing written");
  }
  tx.commit();
  return true;
}

// The channel roads' frame: open, grow a mask, clip to the selection,
// ramp, coverage and touch; then `blend(t8, row, col, n)` gives the value
// and weight of each pixel.
template <class Value>
bool paint_channel_gradient(DivuzDocument& doc, History& history, std::uint64_t layer_id, EditTarget target,
                            const Plane8* plane, const IRect& plane_rect, int x0, int y0, int x1, int y1, int radial,
                            int midpoint, bool reverse, std::uint8_t opacity, std::string* error, Value value) {
  if (!layer_ops::require_no_open_step(history, error)) return false;
  PixelTx tx(history, doc, "Gradient", error);
  if (!tx.is_open()) return false;
  // Growing can change both the plane and its frame, so the region is taken from the frame after
  // the call, not from `plane_rect`.
  IRect frame = plane_rect;
  if (!grow_target_and_resolve(doc, tx, layer_id, target, plane, frame)) {
    tx.rollback();
    return refuse(error, "Gradient: the target could not be grown to the canvas");
  }
  IRect region = frame;
  if (!doc.selection.bounds.empty()) region = intersect(region, doc.selection.bounds);
  if (region.empty()) {
    tx.rollback();
    return refuse(error, "Gradient: the selection does not touch the channel");
  }
  Plane8 ramp;
  if (!gradient_ramp_plane(region, x0, y0, x1, y1, radial, midpoint, ramp, error)) {
    tx.rollback();
    return false;
  }
  Plane8 coverage;
  bool has_coverage = false;
  if (!selection_coverage(doc, region, coverage, has_coverage, error)) {
    tx.rollback();
    return false;
  }
  // The touch must precede the writes. The target is resolved again after it to get the plane to
  // write and its frame; when that finds none, the plane known from the growth step is used with
  // its own frame.
  tx.touch_plane_rect(layer_id, target, region);
  const EditPlane live = resolve_edit_target(doc, layer_id, target);
  Plane8* out = live.plane != nullptr ? live.plane : const_cast<Plane8*>(plane);
  const IRect out_frame = live.plane != nullptr ? live.frame : frame;
  bool wrote = false;
  for (std::int32_t r = region.top; r < region.bottom; ++r) {
    const std::uint8_t* t_row = ramp.row(r - region.top);
    const std::uint8_t* m_row = has_coverage ? coverage.row(r - region.top) : nullptr;
    std::uint8_t* d_row = out->row(r - out_frame.top) + (region.left - out_frame.left);
    for (std::int32_t i = 0; i < region.width(); ++i) {
      // Turns the ramp round for callers that have not swapped their colours.
      const std::uint32_t t = reverse ? 255u - t_row[i] : t_row[i];
      // The weight is coverage times opacity, from 0 to 65025, which is 255 · 255.
      std::uint32_t n = (m_row ? m_row[i] : 255u) * opacity;
      std::uint8_t v = 0;
      // The callback may lower n as well as set v. A pixel left with no weight is skipped and does
      // not count as written.
      if (!value(t, r, region.left + i, n, v) || n == 0) continue;
      // Rounded blend over 65025. Full coverage at opacity 128 gives n 32640, so v 255 over 0
      // becomes 128. The largest sum is about 16.6 million, well within 32 bits.
      d_row[i] = static_cast<std::uint8_t>((n * v + (65025u - n) * d_row[i] + 32512u) / 65025u);
      wrote = true;
    }
  }
  // Reached when each pixel had zero weight, for instance at opacity 0.
  if (!wrote) {
    tx.rollback();
    return refuse(error, "Gradient: nothing written");
  }
  tx.mark_dirty(layer_id, region);
  tx.commit();
  return true;
}

}  // namespace

// `out` is replaced only on success, so a failed call leaves the caller's plane as it was.
bool gradient_ramp_plane(const IRect& rect, int x0, int y0, int x1, int y1, int radial, int midpoint, Plane8& out,
                         std::string* error) {
  if (rect.empty()) return refuse(error, "Gradient: empty rect");
  Plane8 plane = Plane8::allocate(rect.height(), rect.width(), 0);
  if (!plane.has_data()) return refuse(error, "Gradient: ramp allocation failed");
  const fast::RampSpec spec{x0, y0, x1, y1, static_cast<std::uint8_t>(radial == 1), std::clamp(midpoint, 13, 87)};
  fast::gradient_ramp(spec, rect, plane.data, plane.stride, nullptr, 0);
  out = std::move(plane);
  return true;
}

bool gradient_tool(DivuzDocument& doc, History& history, std::uint64_t layer_id, int x0, int y0, int x1, int y1,
                   int radial, const std::uint8_t* from, const std::uint8_t* to, std::uint8_t opacity,
                   std::uint8_t mode, bool dither, bool reverse, int midpoint, std::string* error) {
  PixelLayer* layer = pixel_layer_for_edit(doc, layer_id, error, true);
  if (layer == nullptr) return false;
  if (from == nullptr || to == nullptr) return refuse(error, "Gradient: no colours");
  if (!layer_ops::require_no_open_step(history, error)) return false;
  // Uses the bounds the layer will have after growing, although the growth itself waits until the
  // step is open.
  const IRect region = layer_gradient_region(doc, *layer);
  if (region.empty()) return refuse(error, "Gradient: the selection does not touch '" + layer->name + "'");
  const std::size_t n = layer->planes.size();
  std::vector<std::int32_t> s(n), e(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Planes past the fourth take the fourth colour byte.
    s[k] = from[std::min<std::size_t>(k, 3)];
    e[k] = to[std::min<std::size_t>(k, 3)];
  }
  // Swapping the ends does the whole reversal here, which is why the ramp is later built with no
  // flip.
  if (reverse) std::swap(s, e);
  Plane8 coverage;
  bool has_coverage = false;

  // The deep road interpolates in 16 bits and does not use `dither`.
  if (paints_deep(doc, *layer)) {
    std::vector<std::uint16_t> t16;
    ramp16(region, x0, y0, x1, y1, radial, midpoint, t16, nullptr);
    std::vector<std::vector<std::uint16_t>> planes(n, std::vector<std::uint16_t>(t16.size()));
    for (std::size_t k = 0; k < n; ++k) {
      // A factor of 257 maps byte 255 to exactly 65535. The span is 64-bit because span times ramp
      // can reach 65535 · 65535, too large for a signed 32-bit value. From 0 to 255, ramp 32768
      // gives 32768.
      const std::int64_t base = 257 * s[k];
      const std::int64_t span = 257 * static_cast<std::int64_t>(e[k] - s[k]);
      for (std::size_t i = 0; i < t16.size(); ++i)
        planes[k][i] = static_cast<std::uint16_t>(base + span * t16[i] / 65535);
    }
    if (!selection_coverage(doc, region, coverage, has_coverage, error)) return false;
    return paint_layer_gradient16(doc, history, *layer, region, has_coverage ? &coverage : nullptr, planes, opacity,
                                  mode, error);
  }

  RampTables tables;
  // The lambda holds k, s and e by reference, which is fine because ramp_table calls it at once
  // and keeps only the finished bytes.
  for (std::size_t k = 0; k < n; ++k)
    tables.planes.push_back(ramp_table([&](std::uint32_t t, std::int32_t row, std::int32_t col) {
      return two_colour_value(s[k], e[k], t, dither, row, col);
    }));
  const fast::RampSpec spec{x0, y0, x1, y1, static_cast<std::uint8_t>(radial == 1), std::clamp(midpoint, 13, 87)};
  return paint_layer_ramp(doc, history, *layer, region, spec, false, tables, opacity, mode, error);
}

bool channel_gradient(DivuzDocument& doc, History& history, std::uint64_t layer_id, EditTarget target,
                      const Plane8* plane, const IRect* plane_rect, int x0, int y0, int x1, int y1, int radial,
                      std::uint8_t from, std::uint8_t to, std::uint8_t opacity, bool dither, bool reverse,
                      int midpoint, std::string* error) {
  if (plane == nullptr || !plane->has_data() || plane_rect == nullptr)
    return refuse(error, "Gradient: the targeted channel has no plane");
  // Reverse swaps the colours here, not the ramp.
  const std::int32_t s = reverse ? to : from;
  const std::int32_t e = reverse ? from : to;
  // The callback leaves the weight alone, so selection and opacity alone decide how strongly a
  // pixel changes.
  return paint_channel_gradient(doc, history, layer_id, target, plane, *plane_rect, x0, y0, x1, y1, radial, midpoint,
                                false, opacity, error,
                                [&](std::uint32_t t, std::int32_t row, std::int32_t col, std::uint32_t&, std::uint8_t& v) {
                                  v = two_colour_value(s, e, t, dither, row, col);
                                  return true;
                                });
}

bool gradient_fill(DivuzDocument& doc, History& history, std::uint64_t layer_id, int x0, int y0, int x1, int y1,
                   int radial, const GradientStop* stops, int count, std::uint8_t opacity, std::uint8_t mode,
                   bool dither, bool reverse, int midpoint, bool transparency, std::string* error) {
  PixelLayer* layer = pixel_layer_for_edit(doc, layer_id, error, true);
  if (layer == nullptr) return false;
  if (stops == nullptr || count < 2) return refuse(error, "Gradient: need at least two stops");
  if (!layer_ops::require_no_open_step(history, error)) return false;
  const IRect region = layer_gradient_region(doc, *layer);
  if (region.empty()) return refuse(error, "Gradient: the selection does not touch '" + layer->name + "'");
  // At least two stops are certain by now, which stop_table relies on when it reads the first and
  // last.
  const std::vector<GradientStop> sorted = prepared(stops, count);
  const std::size_t n = layer->planes.size();
  const std::vector<double> alpha = stop_table(sorted, 256, [](const GradientStop& s) { return double(s.alpha); });
  // When `transparency` is off the stops' alpha has no effect. When it is on but the sampled alpha
  // is opaque throughout, the plain road is taken as well.
  const bool transparent = transparency && transparent_table(alpha);
  const std::int32_t width = region.width();
  const std::size_t size = static_cast<std::size_t>(region.height()) * static_cast<std::size_t>(width);

  if (!paints_deep(doc, *layer)) {
    RampTables tables;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t ch = std::min<std::size_t>(k, 3);
      const std::vector<double> table = stop_table(sorted, 256, [ch](const GradientStop& s) { return double(s.value[ch]); });
      // A table value of 99.4 rounds to 99 everywhere without dither. With it, cells of index 38
      // and up give 100, which is 26 of 64, and the others give 99.
      tables.planes.push_back(ramp_table([&](std::uint32_t t, std::int32_t row, std::int32_t col) {
        return dither ? clamp_byte(std::floor(table[t] + dither_offset(row, col))) : round_byte(table[t]);
      }));
    }
    if (transparent) {
      // A filled alpha table is what makes paint_layer_ramp supply coverage of its own. These
      // bytes are rounded, not dithered.
      tables.alpha.resize(256);
      for (std::size_t t = 0; t < 256; ++t) tables.alpha[t] = round_byte(alpha[t]);
    }
    const fast::RampSpec spec{x0, y0, x1, y1, static_cast<std::uint8_t>(radial == 1), std::clamp(midpoint, 13, 87)};
    // `reverse` goes in as the flip, because colours and alpha both come from the stops and have
    // to turn round together.
    return paint_layer_ramp(doc, history, *layer, region, spec, reverse, tables, opacity, mode, error);
  }

  std::vector<std::uint8_t> t8;
  std::vector<std::uint16_t> t16;
  // Two ramps are needed: the 16-bit one places the colours and the 8-bit one indexes the
  // 256-entry alpha table.
  ramp16(region, x0, y0, x1, y1, radial, midpoint, t16, &t8);
  // Both ramps are flipped, or the transparency would run against the colours.
  if (reverse) {
    for (std::uint8_t& t : t8) t = static_cast<std::uint8_t>(255 - t);
    for (std::uint16_t& t : t16) t = static_cast<std::uint16_t>(65535 - t);
  }
  std::vector<std::vector<std::uint16_t>> planes16;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t ch = std::min<std::size_t>(k, 3);
    // 4097 entries make 4096 equal intervals, and the entries stay fractional so that the
    // interpolation below loses nothing to early rounding.
    const std::vector<double> table =
        stop_table(sorted, 4097, [ch](const GradientStop& s) { return 257.0 * s.value[ch]; });
    std::vector<std::uint16_t> values(size);
    for (std::size_t i = 0; i < size; ++i) {
      // The factor is 4096 / 65535, so the ramp's full range spans the table: 32768 lands at
      // 2048.03, a little past entry 2048.
      const double m = t16[i] * 0.06250095368886854;
      // The cap keeps j + 1 inside the table. Ramp 65535 gives j 4095 and f 1, which is the last
      // entry.
      const std::size_t j = std::min<std::size_t>(static_cast<std::size_t>(m), 4095);
      const double f = m - static_cast<double>(j);
      // Adding 0.5 makes the cast round to nearest, and the clamp keeps the result within 16 bits.
      values[i] = static_cast<std::uint16_t>(std::clamp(table[j] + (table[j + 1] - table[j]) * f + 0.5, 0.0, 65535.0));
    }
    planes16.push_back(std::move(values));
  }

  Plane8 coverage;
  bool has_coverage = false;
  // Coverage starts as the stops' alpha and is then narrowed by the selection. `has_coverage` is
  // set even without a selection, since the plane still carries the alpha. Nothing has been opened
  // yet, so failures simply return.
  if (transparent) {
    coverage = Plane8::allocate(region.height(), width, 0);
    if (!coverage.has_data()) return refuse(error, "Gradient: coverage allocation failed");
    for (std::int32_t r = 0; r < region.height(); ++r)
      for (std::int32_t i = 0; i < width; ++i) coverage.row(r)[i] = round_byte(alpha[t8[static_cast<std::size_t>(r) * width + i]]);
    if (!mask_by_selection(doc, region, coverage, error)) return false;
    has_coverage = true;
  } else if (!selection_coverage(doc, region, coverage, has_coverage, error)) {
    return false;
  }
  return paint_layer_gradient16(doc, history, *layer, region, has_coverage ? &coverage : nullptr, planes16, opacity,
                                mode, error);
}

bool channel_gradient_stops(DivuzDocument& doc, History& history, std::uint64_t layer_id, EditTarget target,
                            const Plane8* plane, const IRect* plane_rect, int x0, int y0, int x1, int y1, int radial,
                            const GreyStop* stops, int count, std::uint8_t opacity, bool dither, bool reverse,
                            int midpoint, bool transparency, std::string* error) {
  if (plane == nullptr || !plane->has_data() || plane_rect == nullptr)
    return refuse(error, "Gradient: the targeted channel has no plane");
  if (stops == nullptr || count < 2) return refuse(error, "Gradient: need at least two stops");
  const std::vector<GreyStop> sorted = prepared(stops, count);
  const std::vector<double> grey = stop_table(sorted, 256, [](const GreyStop& s) { return double(s.grey); });
  const std::vector<double> alpha = stop_table(sorted, 256, [](const GreyStop& s) { return double(s.alpha); });
  const bool transparent = transparency && transparent_table(alpha);
  // `reverse` flips the ramp inside the template, so grey and alpha turn round together.
  return paint_channel_gradient(
      doc, history, layer_id, target, plane, *plane_rect, x0, y0, x1, y1, radial, midpoint, reverse, opacity, error,
      [&](std::uint32_t t, std::int32_t row, std::int32_t col, std::uint32_t& n, std::uint8_t& v) {
        // Alpha scales the weight and not the grey: full weight 65025 with alpha 128 becomes
        // 32640. If it falls to 0 the template leaves the pixel alone.
        if (transparent) n = n * round_byte(alpha[t]) / 255u;
        const double w = grey[t];
        v = dither ? clamp_byte(std::floor(w + dither_offset(row, col))) : round_byte(w);
        return true;
      });
}

}  // namespace photodoc
