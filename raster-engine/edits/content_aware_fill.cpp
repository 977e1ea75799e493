/*
 * Fills a hole in one or more 8-bit planes from the pixels around it, and applies that to the
 * selected part of an edit target as one undoable step. The synthesis first samples the
 * surroundings, then picks the shift whose pixels agree best with those samples, and builds local
 * means around that source. Each hole pixel becomes a distance-weighted average of the samples
 * plus the source pixel's deviation from its local mean. The document is changed after synthesis
 * has succeeded, apart from an optional mask growth that a failure rolls back.
 */
#include "raster-engine/edits/content_aware_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/channel_edits.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc {

namespace {

// How far the band around the hole reaches, in pixels. The band grid is the hole rect plus this
// margin on each side.
constexpr std::int32_t kBandReach = 3;

IRect grown(const IRect& r, std::int32_t by) { return {r.top - by, r.left - by, r.bottom + by, r.right + by}; }

IRect shifted(const IRect& r, std::int32_t dr, std::int32_t dc) {
  return {r.top + dr, r.left + dc, r.bottom + dr, r.right + dc};
}

bool inside(const IRect& r, std::int32_t row, std::int32_t col) {
  return row >= r.top && row < r.bottom && col >= r.left && col < r.right;
}

// What one synthesis reads: the planes at their bounds and which pixels may
// serve as sources.
struct SynthesisInput {
  // The planes and the hole are held by reference, so this view must not outlive the arguments of
  // the synthesis that builds it.
  const std::vector<const Plane8*>& planes;
  const Plane8* alpha;
  IRect bounds;
  IRect hole_rect;
  const Plane8& hole;

  // The rect test comes first because the mask is indexed relative to hole_rect. Any nonzero byte
  // counts, so a partly selected pixel is hole as well.
  bool in_hole(std::int32_t row, std::int32_t col) const {
    return inside(hole_rect, row, col) && hole.row(row - hole_rect.top)[col - hole_rect.left] != 0;
  }
  // A source pixel must lie in the planes, have nonzero alpha where alpha is given, and be outside
  // the hole. The bounds test guards the indexing that follows it.
  bool usable(std::int32_t row, std::int32_t col) const {
    if (!inside(bounds, row, col)) return false;
    if (alpha != nullptr && alpha->row(row - bounds.top)[col - bounds.left] == 0) return false;
    return !in_hole(row, col);
  }
  // Does no range check; callers first establish that the pixel lies inside bounds, mostly through
  // usable.
  std::uint8_t value(std::size_t k, std::int32_t row, std::int32_t col) const {
    return planes[k]->row(row - bounds.top)[col - bounds.left];
  }
};

// Sampled pixels as parallel arrays: entry j of rows, cols and each plane's values describes one
// pixel. The values must be sized to the plane count before the first add, or no colours are
// stored.
struct Samples {
  std::vector<std::int32_t> rows;
  std::vector<std::int32_t> cols;
  std::vector<std::vector<double>> values;  // per plane

  void add(const SynthesisInput& in, std::int32_t row, std::int32_t col) {
    rows.push_back(row);
    cols.push_back(col);
    for (std::size_t k = 0; k < values.size(); ++k) values[k].push_back(in.value(k, row, col));
  }
  std::size_t size() const { return rows.size(); }
};

// The hole dilated by a 7 x 7 square over hole_rect grown by 3.
std::vector<std::uint8_t> band_mask(const SynthesisInput& in) {
  const std::int32_t h = in.hole_rect.height();
  const std::int32_t w = in.hole_rect.width();
  const std::int32_t gw = w + 2 * kBandReach;
  const std::int32_t gh = h + 2 * kBandReach;
  std::vector<std::uint8_t> across(static_cast<std::size_t>(gh) * gw, 0);
  // Horizontal half of the dilation. Hole column c sits at grid column c + 3, so seven bytes
  // written from c cover c to c + 6, three to either side. The last hole column ends exactly at
  // the grid's right edge.
  for (std::int32_t r = 0; r < h; ++r) {
    const std::uint8_t* m = in.hole.row(r);
    for (std::int32_t c = 0; c < w; ++c) {
      if (m[c] == 0) continue;
      std::uint8_t* g = across.data() + static_cast<std::size_t>(r + kBandReach) * gw + c;
      std::fill_n(g, 2 * kBandReach + 1, std::uint8_t{1});
    }
  }
  std::vector<std::uint8_t> band(across.size(), 0);
  // Vertical half: each marked byte spreads three rows up and down, clamped to the grid. The two
  // passes give the full square at less cost than stamping it per pixel. Hole pixels stay marked
  // too and are filtered out by the caller.
  for (std::int32_t r = 0; r < gh; ++r)
    for (std::int32_t c = 0; c < gw; ++c) {
      if (across[static_cast<std::size_t>(r) * gw + c] == 0) continue;
      for (std::int32_t rr = std::max(0, r - kBandReach); rr <= std::min(gh - 1, r + kBandReach); ++rr)
        band[static_cast<std::size_t>(rr) * gw + c] = 1;
    }
  return band;
}

// Keeps every step-th pixel that `take` accepts over `rect`, row by row.
template <typename Take>
void thin_scan(const IRect& rect, std::size_t budget, Take take, const std::function<void(std::int32_t, std::int32_t)>& keep) {
  // The accepted pixels are counted first to find the step, so take must answer the same in both
  // passes.
  std::size_t count = 0;
  for (std::int32_t r = rect.top; r < rect.bottom; ++r)
    for (std::int32_t c = rect.left; c < rect.right; ++c)
      if (take(r, c)) ++count;
  // The division rounds down, so the budget is a target and not a hard cap: 2048 accepted pixels
  // at a budget of 1024 give step 2 and keep 1024, while 1500 give step 1 and keep them all.
  const std::size_t step = std::max<std::size_t>(1, count / budget);
  std::size_t index = 0;
  for (std::int32_t r = rect.top; r < rect.bottom; ++r)
    for (std::int32_t c = rect.left; c < rect.right; ++c) {
      if (!take(r, c)) continue;
      if (index % step == 0) keep(r, c);
      ++index;
    }
}

// Lists shifts that move the hole rect clear of itself, by its own size plus a gap in each of
// eight directions. For h = 10, w = 20, m = 10 the gaps are 1, 5 and 10, and going up with gap 1
// yields (-11, 0), (-11, -10) and (-11, 10).
std::vector<std::pair<std::int32_t, std::int32_t>> candidate_offsets(std::int32_t h, std::int32_t w, std::int32_t m) {
  std::vector<std::int32_t> gaps = {1, m / 2};
  if (m != 1 && m != m / 2) gaps.push_back(m);
  static constexpr std::int32_t kDirections[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1},
                                                     {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (const auto& d : kDirections) {
    const std::int32_t dr = d[0];
    const std::int32_t dc = d[1];
    for (const std::int32_t g : gaps) {
      out.emplace_back(dr * (g + h), dc * (g + w));
      // Straight moves also get variants slid sideways by half the hole. At a size of 1 the half
      // is 0 and would merely repeat the plain shift.
      if (dc == 0 && w >= 2) {
        out.emplace_back(dr * (g + h), -(w / 2));
        out.emplace_back(dr * (g + h), w / 2);
      } else if (dr == 0 && h >= 2) {
        out.emplace_back(-(h / 2), dc * (g + w));
        out.emplace_back(h / 2, dc * (g + w));
      }
    }
  }
  return out;
}

// Clamps before the cast, since converting an out-of-range double to a byte is undefined. Halves
// round up, so 99.5 becomes 100.
std::uint8_t to_byte(double v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(std::floor(v + 0.5));
}

// The Shepard sums of one hole pixel over every sample, in four interleaved
// lanes added up in a fixed order: the divisions overlap and every run sums
// alike. `out[0]` is the weight sum, `out[1 + k]` plane k's weighted sum.
template <std::size_t N>
void shepard_sums(double fr, double fc, std::size_t count, const double* rows, const double* cols,
                  const double* const* values, double* out) {
  constexpr std::size_t kLanes = 4;
  double weight_sum[kLanes] = {0, 0, 0, 0};
  double sums[N][kLanes] = {};
  std::size_t j = 0;
  for (; j + kLanes <= count; j += kLanes) {
    double weight[kLanes];
    for (std::size_t l = 0; l < kLanes; ++l) {
      const double dy = fr - rows[j + l];
      const double dx = fc - cols[j + l];
      // The weight is one over the squared distance: a sample two rows away counts 1/4, one at (3,
      // 4) counts 1/25. The distance cannot be zero, because samples lie outside the hole and the
      // queried pixel lies inside it.
      weight[l] = 1.0 / (dy * dy + dx * dx);
      weight_sum[l] += weight[l];
    }
    for (std::size_t k = 0; k < N; ++k)
      for (std::size_t l = 0; l < kLanes; ++l) sums[k][l] += weight[l] * values[k][j + l];
  }
  // Samples left over after the groups of four go to lane 0; with 10 samples, the last two land
  // there.
  for (; j < count; ++j) {
    const double dy = fr - rows[j];
    const double dx = fc - cols[j];
    const double weight = 1.0 / (dy * dy + dx * dx);
    weight_sum[0] += weight;
    for (std::size_t k = 0; k < N; ++k) sums[k][0] += weight * values[k][j];
  }
  // Floating-point addition depends on its order, so regrouping these sums could change output
  // bytes.
  out[0] = (weight_sum[0] + weight_sum[1]) + (weight_sum[2] + weight_sum[3]);
  for (std::size_t k = 0; k < N; ++k) out[1 + k] = (sums[k][0] + sums[k][1]) + (sums[k][2] + sums[k][3]);
}

using ShepardFn = void (*)(double, double, std::size_t, const double*, const double*, const double* const*, double*);

}  // namespace

// Checks its input, samples the surroundings, chooses a source shift, then computes the hole pixel
// by pixel. A missing source shift is not an error: the smooth base is then used alone.
bool synthesize_fill(const std::vector<const Plane8*>& planes, const Plane8* alpha, const IRect& bounds,
                     const IRect& hole_rect, const Plane8& hole_mask, std::vector<Plane8>& out, std::string* err) {
  out.clear();
  if (planes.empty() || bounds.empty()) return refuse(err, "no planes to synthesize from");
  // The size checks here are what let the later loops index rows without testing ranges.
  for (const Plane8* p : planes)
    if (p == nullptr || !p->has_data() || p->rows != bounds.height() || p->cols != bounds.width())
      return refuse(err, "the planes do not match their bounds");
  if (alpha != nullptr && (!alpha->has_data() || alpha->rows != bounds.height() || alpha->cols != bounds.width()))
    return refuse(err, "the alpha plane does not match the bounds");
  if (hole_rect.empty() || !hole_mask.has_data() || hole_mask.rows != hole_rect.height() ||
      hole_mask.cols != hole_rect.width())
    return refuse(err, "the hole does not match its rect");
  bool any = false;
  for (std::int32_t r = 0; r < hole_mask.rows && !any; ++r) {
    const std::uint8_t* m = hole_mask.row(r);
    for (std::int32_t c = 0; c < hole_mask.cols; ++c)
      if (m[c] != 0) {
        any = true;
        break;
      }
  }
  if (!any) return refuse(err, "the selection has no pixel to fill");

  const SynthesisInput in{planes, alpha, bounds, hole_rect, hole_mask};
  const std::size_t n = planes.size();
  const std::int32_t h = hole_rect.height();
  const std::int32_t w = hole_rect.width();
  // This grid may stick out of the planes near an edge; the usable test in is_band drops those
  // positions.
  const IRect grid = grown(hole_rect, kBandReach);
  const std::int32_t gw = grid.width();
  const std::vector<std::uint8_t> band = band_mask(in);
  const auto is_band = [&](std::int32_t r, std::int32_t c) {
    return inside(grid, r, c) && band[static_cast<std::size_t>(r - grid.top) * gw + (c - grid.left)] != 0 &&
           in.usable(r, c);
  };
  // Search margin around the hole: 10 for a hole of 10 by 20, and the minimum of 4 for one of 3 by
  // 3. It also sets the largest gap of the candidate shifts.
  const std::int32_t m = std::max(4, std::max(h, w) / 2);
  const IRect search = intersect(grown(hole_rect, m), bounds);

  Samples samples;
  samples.values.resize(n);
  const auto keep = [&](std::int32_t r, std::int32_t c) { samples.add(in, r, c); };
  // The close band gets the larger budget because it steers the fill most. The second scan covers
  // the wider margin at a lower density and skips band pixels, so no pixel is sampled twice.
  thin_scan(grid, 1024, is_band, keep);
  thin_scan(search, 512, [&](std::int32_t r, std::int32_t c) { return in.usable(r, c) && !is_band(r, c); }, keep);
  // Happens when the hole covers the whole plane, or when the remaining pixels in reach all have
  // zero alpha.
  if (samples.size() == 0) return refuse(err, "nothing around the selection to sample from");

  // The shift whose surroundings match the hole's best.
  bool found = false;
  std::pair<std::int32_t, std::int32_t> best{0, 0};
  double best_score = 0;
  for (const auto& [dr, dc] : candidate_offsets(h, w, m)) {
    // The whole shifted rect must fit, which later lets the detail step read the source without a
    // range check.
    if (!bounds.contains(shifted(hole_rect, dr, dc))) continue;
    bool clean = true;
    for (std::int32_t r = 0; r < h && clean; ++r) {
      const std::uint8_t* mr = hole_mask.row(r);
      // One unusable source pixel rejects the shift, since the fill would copy from a transparent
      // pixel or from the hole itself.
      for (std::int32_t c = 0; c < w; ++c)
        if (mr[c] != 0 && !in.usable(hole_rect.top + r + dr, hole_rect.left + c + dc)) {
          clean = false;
          break;
        }
    }
    if (!clean) continue;
    std::size_t valid = 0;
    double cost = 0;
    // Compares each sample with the pixel one shift away from it. Samples whose counterpart cannot
    // be used add neither cost nor count.
    for (std::size_t j = 0; j < samples.size(); ++j) {
      const std::int32_t r = samples.rows[j] + dr;
      const std::int32_t c = samples.cols[j] + dc;
      if (!in.usable(r, c)) continue;
      ++valid;
      for (std::size_t k = 0; k < n; ++k) cost += std::abs(static_cast<double>(in.value(k, r, c)) - samples.values[k][j]);
    }
    // At least half of the samples must be comparable, or a shift could win on a handful of lucky
    // pixels: of 5 samples, 2 are too few and 3 are enough. It also keeps valid above zero for the
    // division below.
    if (2 * valid < samples.size()) continue;
    const double score = cost / static_cast<double>(valid);
    // The strict comparison lets the earlier candidate win a tie, so the order of
    // candidate_offsets affects the result.
    if (!found || score < best_score) {
      found = true;
      best = {dr, dc};
      best_score = score;
    }
  }

  // Local means around the chosen source, from summed-area tables.
  const IRect source_rect = shifted(hole_rect, best.first, best.second);
  std::vector<std::uint8_t> valid;
  std::vector<std::vector<double>> means(n);
  if (found) {
    const std::int32_t big = std::max(h, w);
    // Half of the longer side, held between 2 and 64: a side of 3 gives 2, 20 gives 10 and 300
    // gives 64.
    const std::int32_t radius = big < 128 ? std::max(2, big / 2) : 64;
    const IRect window = intersect(grown(source_rect, radius), bounds);
    const std::int32_t wr = window.height();
    const std::int32_t wc = window.width();
    // The tables have one extra row and column of zeros in front, so neither the recurrence nor
    // the box lookup needs a special case at the edges.
    const std::size_t sw = static_cast<std::size_t>(wc) + 1;
    std::vector<double> counts((static_cast<std::size_t>(wr) + 1) * sw, 0.0);
    std::vector<std::vector<double>> sums(n, std::vector<double>(counts.size(), 0.0));
    for (std::int32_t r = 0; r < wr; ++r) {
      for (std::int32_t c = 0; c < wc; ++c) {
        const std::size_t at = (static_cast<std::size_t>(r) + 1) * sw + static_cast<std::size_t>(c) + 1;
        const bool u = in.usable(window.top + r, window.left + c);
        // Own value plus the totals to the left and above, minus the corner counted twice.
        // Unusable pixels add zero to both the count and the sums, so they do not pull the means
        // down.
        counts[at] = (u ? 1.0 : 0.0) + counts[at - 1] + counts[at - sw] - counts[at - sw - 1];
        for (std::size_t k = 0; k < n; ++k) {
          std::vector<double>& s = sums[k];
          const double v = u ? in.value(k, window.top + r, window.left + c) : 0.0;
          s[at] = v + s[at - 1] + s[at - sw] - s[at - sw - 1];
        }
      }
    }
    const auto box = [&](const std::vector<double>& t, std::int32_t r0, std::int32_t c0, std::int32_t r1,
                         std::int32_t c1) {
      // Sum over rows r0 to r1 and columns c0 to c1, the ends excluded, from four table entries.
      return t[static_cast<std::size_t>(r1) * sw + c1] - t[static_cast<std::size_t>(r0) * sw + c1] -
             t[static_cast<std::size_t>(r1) * sw + c0] + t[static_cast<std::size_t>(r0) * sw + c0];
    };
    valid.assign(static_cast<std::size_t>(h) * w, 0);
    for (auto& mean : means) mean.assign(valid.size(), 0.0);
    for (std::int32_t r = 0; r < h; ++r)
      for (std::int32_t c = 0; c < w; ++c) {
        const std::int32_t pr = source_rect.top + r;
        const std::int32_t pc = source_rect.left + c;
        // The averaging square is clipped to the window and moved to its coordinates. The + 1
        // turns the inclusive last row and column into an excluded end.
        const std::int32_t r0 = std::max(pr - radius, window.top) - window.top;
        const std::int32_t c0 = std::max(pc - radius, window.left) - window.left;
        const std::int32_t r1 = std::min(pr + radius + 1, window.bottom) - window.top;
        const std::int32_t c1 = std::min(pc + radius + 1, window.right) - window.left;
        const double count = box(counts, r0, c0, r1, c1);
        // Without a usable pixel in the square there is no mean; valid stays 0 and that pixel gets
        // the smooth base without detail.
        if (count <= 0) continue;
        const std::size_t at = static_cast<std::size_t>(r) * w + c;
        valid[at] = 1;
        for (std::size_t k = 0; k < n; ++k) means[k][at] = box(sums[k], r0, c0, r1, c1) / count;
      }
  }

  std::vector<Plane8> result;
  // All result planes exist before the rows are computed, so a failed allocation returns with out
  // still empty.
  for (std::size_t k = 0; k < n; ++k) {
    Plane8 plane = Plane8::allocate(h, w, 0);
    if (!plane.has_data()) return refuse(err, "plane allocation failed");
    result.push_back(std::move(plane));
  }
  const std::size_t count = samples.size();
  std::vector<double> sample_rows(count);
  std::vector<double> sample_cols(count);
  for (std::size_t j = 0; j < count; ++j) {
    sample_rows[j] = samples.rows[j];
    sample_cols[j] = samples.cols[j];
  }
  std::vector<const double*> sample_values(n);
  for (std::size_t k = 0; k < n; ++k) sample_values[k] = samples.values[k].data();
  // Up to four planes at once; more go four by four.
  static constexpr ShepardFn kSums[] = {nullptr, shepard_sums<1>, shepard_sums<2>, shepard_sums<3>, shepard_sums<4>};
  const auto fill_rows = [&](int first, int last) {
    std::vector<double> base(n);
    double sums[5];
    for (std::int32_t r = first; r < last; ++r) {
      const std::uint8_t* mr = hole_mask.row(r);
      const std::int32_t qr = hole_rect.top + r;
      for (std::int32_t c = 0; c < w; ++c) {
        if (mr[c] == 0) continue;
        const std::int32_t qc = hole_rect.left + c;
        double total = 0;
        for (std::size_t k0 = 0; k0 < n; k0 += 4) {
          const std::size_t group = std::min<std::size_t>(4, n - k0);
          kSums[group](qr, qc, count, sample_rows.data(), sample_cols.data(), sample_values.data() + k0, sums);
          // The weights depend on positions alone, so each group returns the same total and
          // overwriting it is harmless.
          total = sums[0];
          for (std::size_t k = 0; k < group; ++k) base[k0 + k] = sums[1 + k];
        }
        const std::size_t at = static_cast<std::size_t>(r) * w + c;
        const bool detail = found && valid[at] != 0;
        for (std::size_t k = 0; k < n; ++k) {
          double v = base[k] / total;
          // With a base of 120, a source pixel of 90 and a local mean of 100 the result is 110:
          // the source lends its texture while the samples set the level.
          if (detail) v += static_cast<double>(in.value(k, qr + best.first, qc + best.second)) - means[k][at];
          result[k].row(r)[c] = to_byte(v);
        }
      }
    }
  };
  // Short holes stay on the calling thread. Both ways give the same bytes, since each pixel is
  // computed from shared read-only data and written once.
  if (h >= 32) {
    platform::parallel_for(0, h, fill_rows, 1);
  } else {
    fill_rows(0, h);
  }
  out = std::move(result);
  return true;
}

bool fill_content_aware(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                        std::int32_t opacity, const std::string& label, std::string* err, bool grow) {
  // The selection, the open-step check and the target are tested before the step opens, so these
  // refusals need no rollback.
  if (document.selection.bounds.empty()) return refuse(err, "Fill: Content-Aware needs a selection");
  if (!layer_ops::require_no_open_step(history, err)) return false;
  if (resolve_edit_target(document, layer_id, target).plane == nullptr)
    return refuse(err, "the targeted channel no longer exists");
  PixelTx tx(history, document, label, err);
  if (!tx.is_open()) return false;
  // Failures from here on go through this helper, because the step is open and the growth may
  // already have changed the mask.
  const auto fail = [&](const std::string& sentence) {
    tx.rollback();
    return refuse(err, sentence);
  };
  if (grow && !grow_target_to_canvas(document, tx, layer_id, target))
    return fail("the target could not be grown to the canvas");
  // Resolved again after the growth, which can change the plane and its frame.
  const EditPlane resolved = resolve_edit_target(document, layer_id, target);
  if (resolved.plane == nullptr || !resolved.plane->has_data() || resolved.plane->rows <= 0 ||
      resolved.plane->cols <= 0)
    return fail("the targeted channel no longer exists");
  Plane8& plane = *resolved.plane;
  const IRect plane_rect{resolved.frame.top, resolved.frame.left, resolved.frame.top + plane.rows,
                         resolved.frame.left + plane.cols};
  // The work is limited to the part of the selection that lies on the plane; coverage and the
  // synthesized plane are both indexed from this rect's corner.
  const IRect rect = intersect(plane_rect, document.selection.bounds);
  if (rect.empty()) return fail("Fill: the selection does not touch that channel");
  Plane8 coverage;
  bool any = false;
  if (!selection_mask_for_rect(document.selection, rect, coverage, &any)) return fail("Fill: coverage allocation failed");
  if (!any) return fail("Fill: the selection does not touch that channel");
  std::vector<Plane8> made;
  std::string message;
  // With no alpha passed, every plane pixel outside the hole may be a source. Partly selected
  // pixels are synthesized in full here and blended by their coverage below.
  if (!synthesize_fill({&plane}, nullptr, plane_rect, rect, coverage, made, &message))
    return fail("Fill: Content-Aware \u2014 " + message);
  // Comes after the synthesis has read the old pixels and before the first one is overwritten.
  tx.touch_plane_rect(layer_id, target, rect);
  const std::uint32_t o = static_cast<std::uint32_t>(std::clamp(opacity, 0, 255));
  for (std::int32_t r = 0; r < rect.height(); ++r) {
    const std::uint8_t* cov = coverage.row(r);
    const std::uint8_t* src = made[0].row(r);
    std::uint8_t* dst = plane.row(rect.top - plane_rect.top + r) + (rect.left - plane_rect.left);
    for (std::int32_t c = 0; c < rect.width(); ++c) {
      const std::uint32_t a = cov[c];
      // Below 128 the rounded mix would be 0, so the pixel is left alone; 128 is the first product
      // that gives 1.
      if (a == 0 || o * a < 128) continue;
      const std::uint32_t mix = (o * a + 127) / 255;
      // At opacity 128 and full coverage mix is 128, so an old 10 and a new 200 give (1270 + 25600
      // + 127) / 255 = 105.
      dst[c] = static_cast<std::uint8_t>(((255 - mix) * dst[c] + mix * src[c] + 127) / 255);
    }
  }
  tx.mark_dirty(layer_id, rect);
  tx.commit();
  return true;
}

}  // namespace photodoc
