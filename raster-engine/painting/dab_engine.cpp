/*
 * Turns the pointer samples of one stroke into spaced dabs and passes each to the compositor for
 * its tool. begin checks the target and sets up the stroke; first_point and stroke_to then only
 * queue dab centres, which flush handles as one batch: place the tips, snapshot the cells they
 * touch, report the united rectangle, composite. Coverage and snapshots of the painting tools sit
 * in a grid of cells made on first contact and addressed through cell_spot. Once an allocation
 * fails, the stroke's remaining dabs are dropped, though still counted.
 */
#include "raster-engine/painting/dab_engine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

namespace {

constexpr const char* kOutOfMemory = "brush: not enough memory for this stroke";

std::int32_t round_half_away(double v) { return static_cast<std::int32_t>(std::round(v)); }

bool view_ok(const std::uint8_t* data, std::int32_t rows, std::int32_t cols, std::int32_t stride) {
  return data != nullptr && rows >= 1 && cols >= 1 && stride >= cols;
}

// The twin must match the plane's size exactly, because both are addressed with the same row and
// column; only its stride may be wider.
bool twin_ok(const PaintPlane& p, std::int32_t rows, std::int32_t cols) {
  return p.data16 != nullptr && p.rows16 >= 1 && p.cols16 >= 1 && p.stride16 >= p.cols16 && p.rows16 == rows &&
         p.cols16 == cols;
}

}  // namespace

// The constructor is private, so std::make_unique could not call it.
std::unique_ptr<DabEngine> DabEngine::create() { return std::unique_ptr<DabEngine>(new DabEngine()); }

DabEngine::DabEngine() = default;

DabEngine::~DabEngine() { end(); }

bool DabEngine::painting_tool() const {
  return params_.tool != PaintTool::blur && params_.tool != PaintTool::sharpen && params_.tool != PaintTool::smudge;
}

// The argument checks all come before end(), so a refused call leaves a running stroke as it was.
// Only running out of memory for the cell table refuses later, and that leaves the engine
// inactive. Pixels and mask are kept as views, not copied.
bool DabEngine::begin(const BrushParams& params, const std::vector<PaintPlane>& planes, const PaintPlane& alpha,
                      const std::uint8_t* mask, std::int32_t mask_stride, const IRect& mask_rect, const IRect& clip,
                      DirtyFn dirty, std::string* error) {
  // The upper limit matches DabParams::colour, which dab_params fills by plane index.
  if (planes.empty() || planes.size() > static_cast<std::size_t>(kMaxPaintPlanes)) {
    return refuse(error, "brush: 1 … 8 planes");
  }
  if (!params.tip.valid()) return refuse(error, "brush: no tip");
  // With a spacing of 0 the loop in stroke_to would never advance.
  if (params.spacing < 1) return refuse(error, "brush: spacing must be >= 1 px");

  const std::int32_t rows = planes[0].rows;
  const std::int32_t cols = planes[0].cols;
  // One plane without a matching twin, transparency included, makes the whole stroke 8-bit rather
  // than refusing it.
  bool deep = true;
  for (const PaintPlane& p : planes) {
    if (!view_ok(p.data, p.rows, p.cols, p.stride) || p.rows != rows || p.cols != cols) {
      return refuse(error, "brush: planes differ in size");
    }
    if (!twin_ok(p, rows, cols)) deep = false;
  }
  // An unusable transparency view counts as none; only a usable one of another size is an error.
  const bool has_alpha = view_ok(alpha.data, alpha.rows, alpha.cols, alpha.stride);
  if (has_alpha) {
    if (alpha.rows != rows || alpha.cols != cols) return refuse(error, "brush: alpha differs in size");
    if (!twin_ok(alpha, rows, cols)) deep = false;
  }

  end();
  params_ = params;
  planes_ = planes;
  alpha_ = has_alpha ? alpha : PaintPlane{};
  has_alpha_ = has_alpha;
  deep_ = deep;
  rows_ = rows;
  cols_ = cols;
  mask_ = mask;
  mask_stride_ = mask_stride;
  mask_rect_ = mask_rect;
  IRect c = clip_to(clip, rows, cols);
  if (c.empty()) c = IRect{};
  // Cut to the mask's rectangle, so that each pixel left in the clip has a mask byte to read.
  if (mask != nullptr) c = intersect(c, mask_rect);
  clip_ = c;
  dirty_ = std::move(dirty);

  // Buffers: only the band table now; each band's block comes with its first dab.
  out_of_memory_ = false;
  failure_.clear();
  stroke_buffers_ = painting_tool();
  if (stroke_buffers_) {
    // Rounds up so that a partial last band gets cells: 100 rows give 131 / 32 = 4 bands, the last
    // of 4 rows.
    const std::size_t band_count = static_cast<std::size_t>((rows + kSnapshotBandRows - 1) / kSnapshotBandRows);
    cell_cols_ = (cols + kSnapshotCellCols - 1) / kSnapshotCellCols;
    cells_.clear();
    try {
      cells_.resize(band_count * static_cast<std::size_t>(cell_cols_));
    } catch (const std::bad_alloc&) {
      cells_.clear();
      return refuse(error, kOutOfMemory);
    }
  }
  pickup_.clear();
  // The rescaled tips belong to the previous stroke's tip and recipe.
  tip_cache_.clear();
  queue_.clear();
  solid_tip_ = std::all_of(params_.tip.bytes.begin(), params_.tip.bytes.end(), [](std::uint8_t b) { return b == 255; });
  colour_key_ = -1;
  const std::size_t row_len = static_cast<std::size_t>(cols) + 16;
  row_a_.assign(row_len, 0);
  row_w_.assign(row_len, 0);
  row_c_.assign(row_len, 0);
  blend_src_.assign(4 * static_cast<std::size_t>(kSnapshotCellCols), 0.0F);
  blend_dst_.assign(4 * static_cast<std::size_t>(kSnapshotCellCols), 0.0F);
  targets_.assign(static_cast<std::size_t>(kMaxPaintPlanes) * kSnapshotCellCols, 0);

  carried_ = 0;
  countdown_ = 0;
  dab_counter_ = 0;
  last_flush_ = 0;
  // Set last, so that a return further up never leaves a half-prepared stroke active.
  active_ = true;
  return true;
}

// Lays a dab at the start point at once and resets both spacing counters, so the next dab comes a
// full spacing further on in either stepping mode.
void DabEngine::first_point(std::int32_t row, std::int32_t col, std::uint64_t time, float pressure) {
  if (!active_) return;
  last_row_ = row;
  last_col_ = col;
  queue(row, col, pressure);
  flush(time);
  carried_ = 0;
  countdown_ = params_.spacing;
}

// Lays the dabs between the last point and this one, leaving out the start, which an earlier call
// dealt with. The new pressure holds for the whole segment; it is not interpolated.
void DabEngine::stroke_to(std::int32_t row, std::int32_t col, std::uint64_t time, float pressure) {
  if (!active_) return;
  // A repeated point has no length and must leave here, before the divisions by n and d below.
  // Only a resting airbrush adds paint.
  if (row == last_row_ && col == last_col_) {
    if (params_.tool != PaintTool::airbrush || params_.airbrush_rate < 1) return;
    // Rate 10 gives 100 ms. Above 1000 the division yields 0, hence the lower limit. However long
    // the pause, one call adds at most one dab.
    const std::uint64_t interval = static_cast<std::uint64_t>(std::max(1, 1000 / params_.airbrush_rate));
    if (time >= last_flush_ + interval) {
      queue(row, col, pressure);
      flush(time);
    }
    return;
  }
  const std::int32_t dr = row - last_row_;
  const std::int32_t dc = col - last_col_;
  if (params_.pixel_stepping) {
    // Counts steps along the longer axis, so a diagonal step costs as much as a straight one. The
    // countdown runs on across calls: with spacing 3 the first dab after the start falls on the
    // third step, even if that lies in a later segment.
    const std::int32_t n = std::max(std::abs(dr), std::abs(dc));
    for (std::int32_t k = 1; k <= n; ++k) {
      --countdown_;
      if (countdown_ <= 0) {
        queue(last_row_ + round_half_away(static_cast<double>(dr) * k / n),
              last_col_ + round_half_away(static_cast<double>(dc) * k / n), pressure);
        countdown_ = params_.spacing;
      }
    }
  } else {
    const double d = std::hypot(static_cast<double>(dr), static_cast<double>(dc));
    const double s = params_.spacing;
    // carried_ is the path length since the last dab and t the distance of the next dab into this
    // segment. With spacing 10 and d = 25, dabs fall at 10 and 20 and t stops at 30, so 25 - (30 -
    // 10) = 5 is carried and the next segment's first dab comes at 5.
    double t = s - carried_;
    // The small tolerance keeps a dab that falls exactly on the end point from being lost to
    // rounding.
    while (t <= d + 1e-9) {
      queue(round_half_away(t * dr / d + last_row_), round_half_away(t * dc / d + last_col_), pressure);
      t += s;
    }
    carried_ = d - (t - s);
  }
  last_row_ = row;
  last_col_ = col;
  flush(time);
}

// The reference stays valid until the next begin: std::map does not move its elements, and flush
// holds pointers to several tips of one batch.
const BrushTip& DabEngine::tip_for_pressure(float pressure) {
  const bool sized = params_.pressure && !params_.pixel_stepping &&
                     (params_.tool == PaintTool::paintbrush || params_.tool == PaintTool::eraser);
  if (!sized) return params_.tip;
  const std::int32_t m = std::max(params_.tip.rows, params_.tip.cols);
  const double p = std::clamp(static_cast<double>(pressure), 0.0, 1.0);
  // The size follows the tip's longer side: 40 px at pressure 0.25 gives 10, and pressure 0 still
  // gives 1. At full size the original tip is used, not a rescaled copy.
  const std::int32_t c = std::max(1, round_half_away(p * m));
  if (c >= m) return params_.tip;
  auto it = tip_cache_.find(c);
  if (it == tip_cache_.end()) it = tip_cache_.emplace(c, rescale_tip(params_.tip, params_.recipe, c)).first;
  return it->second;
}

// flush counts a dab before asking for its values, so the first one sees k = 1: with fade 4 the
// factor runs 0.75, 0.5, 0.25, 0 and then stays at 0.
DabParams DabEngine::dab_params(float pressure) const {
  const std::int32_t k = dab_counter_;
  const double f = params_.fade >= 1 ? std::max(0.0, 1.0 - static_cast<double>(k) / params_.fade) : 1.0;
  const double p = std::clamp(static_cast<double>(pressure), 0.0, 1.0);
  DabParams out;
  // The airbrush puts its strength into each dab's alpha and leaves opacity full; the other tools
  // put it into the opacity. Fading to the background moves the colour instead of lowering the
  // alpha.
  if (params_.tool == PaintTool::airbrush) {
    out.dab_alpha =
        round_half_away(params_.strength * (params_.pressure ? p : 1.0) * (params_.fade_to_background ? 1.0 : f));
    out.opacity = 255;
  } else {
    out.dab_alpha = params_.fade_to_background ? 255 : round_half_away(255 * f);
    out.opacity = params_.strength;
  }
  out.dab_alpha = std::clamp(out.dab_alpha, 0, 255);
  for (std::size_t i = 0; i < planes_.size(); ++i) {
    const std::int32_t fg = planes_[i].foreground;
    const std::int32_t bg = planes_[i].background;
    std::int32_t colour = fg;
    // For example, foreground 0, background 200 and f = 0.75 give 50.
    if (params_.fade_to_background && params_.fade >= 1) colour = round_half_away(fg + (bg - fg) * (1 - f));
    out.colour[i] = static_cast<std::uint8_t>(std::clamp(colour, 0, 255));
  }
  out.threshold = 1;
  // Light pressure raises the threshold: 0.2 gives 204, full pressure the minimum of 1.
  if (params_.hard_edge && params_.pressure) {
    out.threshold = static_cast<std::uint8_t>(std::clamp(std::max(1, round_half_away((1 - p) * 255)), 1, 255));
  }
  return out;
}

void DabEngine::flush(std::uint64_t time) {
  struct Placed {
    const BrushTip* tip;
    IRect rect;
  };
  // Runs parallel to queue_, so dabs that miss the clip get an entry too.
  std::vector<Placed> placed;
  placed.reserve(queue_.size());
  IRect batch;
  for (const Dab& dab : queue_) {
    const BrushTip& tip = params_.tool == PaintTool::smudge ? params_.tip : tip_for_pressure(dab.pressure);
    const IRect raw{dab.row - tip.centre_row, dab.col - tip.centre_col, dab.row - tip.centre_row + tip.rows,
                    dab.col - tip.centre_col + tip.cols};
    const IRect r = intersect(raw, clip_);
    placed.push_back({&tip, r});
    batch = unite(batch, r);
  }
  bool drop = out_of_memory_;
  if (!batch.empty() && !drop) {
    // Must precede compositing: a cell has to store its pixels before the stroke changes them.
    bool ok = snapshot_rows(batch);
    if (ok && params_.tool == PaintTool::clone_stamp) {
      // The source area is captured as well, so its pixels are on hand from before the stroke
      // paints over them.
      const IRect moved{batch.top + params_.clone_row_offset, batch.left + params_.clone_col_offset,
                        batch.bottom + params_.clone_row_offset, batch.right + params_.clone_col_offset};
      const IRect src = clip_to(moved, rows_, cols_);
      if (!src.empty()) ok = snapshot_rows(src);
    }
    if (!ok) {
      drop = true;
    } else if (dirty_) {
      dirty_(batch);
    }
  }
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    const Dab& dab = queue_[i];
    const std::int32_t before = dab_counter_;
    // Dabs that are clipped away or dropped count too, so fading follows the path and not the
    // visible paint.
    ++dab_counter_;
    const IRect& r = placed[i].rect;
    if (r.empty() || drop) continue;
    const BrushTip& tip = *placed[i].tip;
    // Origin of the unclipped tip; r may begin further in.
    const std::int32_t row0 = dab.row - tip.centre_row;
    const std::int32_t col0 = dab.col - tip.centre_col;
    switch (params_.tool) {
      case PaintTool::blur:
      case PaintTool::sharpen:
        dab_retouch(r, tip, row0, col0);
        break;
      case PaintTool::smudge:
        if (before == 0) smudge_pickup(dab.row, dab.col);
        dab_smudge(r, dab.row, dab.col);
        break;
      default:
        dab_paint(r, tip, row0, col0, dab_params(dab.pressure));
        break;
    }
  }
  queue_.clear();
  last_flush_ = time;
}

// Captures the cells under `rect` that have no block yet. Captured cells are skipped, since
// copying again would store the stroke's own paint as the original. Returns false only when memory
// runs out.
bool DabEngine::snapshot_rows(const IRect& rect) {
  if (!stroke_buffers_ || rect.empty()) return true;
  const std::int32_t snaps = plane_count_with_alpha();
  for (std::int32_t band = rect.top / kSnapshotBandRows; band <= (rect.bottom - 1) / kSnapshotBandRows; ++band) {
    const std::int32_t y0 = band * kSnapshotBandRows;
    const std::int32_t y1 = std::min(y0 + kSnapshotBandRows, rows_);
    const std::size_t h = static_cast<std::size_t>(y1 - y0);
    for (std::int32_t cb = rect.left / kSnapshotCellCols; cb <= (rect.right - 1) / kSnapshotCellCols; ++cb) {
      Cell& cell = cells_[static_cast<std::size_t>(band) * static_cast<std::size_t>(cell_cols_) + static_cast<std::size_t>(cb)];
      if (cell.bytes) continue;
      const std::int32_t x0 = cb * kSnapshotCellCols;
      const std::size_t w = static_cast<std::size_t>(std::min(x0 + kSnapshotCellCols, cols_) - x0);
      try {
        cell.bytes.reset(new std::uint8_t[h * w * static_cast<std::size_t>(1 + snaps)]);
        if (deep_) cell.deep.reset(new std::uint16_t[h * w * static_cast<std::size_t>(snaps)]);
      } catch (const std::bad_alloc&) {
        cell.bytes.reset();
      }
      // Keeps both blocks or neither: a cell left with `bytes` alone would pass for captured next
      // time.
      if (!cell.bytes || (deep_ && !cell.deep)) {
        cell.bytes.reset();
        cell.deep.reset();
        out_of_memory_ = true;
        failure_ = kOutOfMemory;
        return false;
      }
      // Only the coverage needs clearing; the snapshots behind it are filled next.
      std::fill_n(cell.bytes.get(), h * w, std::uint8_t{0});
      for (std::int32_t k = 0; k < snaps; ++k) {
        for (std::int32_t y = y0; y < y1; ++y) {
          std::copy_n(plane_row(k, y) + x0, w, snapshot_at(k, y, x0));
          if (deep_) std::copy_n(plane16_row(k, y) + x0, w, snapshot16_at(k, y, x0));
        }
      }
    }
  }
  return true;
}

std::int64_t DabEngine::captured_cells() const {
  std::int64_t n = 0;
  for (const Cell& cell : cells_) n += cell.bytes ? 1 : 0;
  return n;
}

// Index -1 lands on the block's first plane, since snapshot_at skips 1 + k planes.
std::uint8_t* DabEngine::coverage_at(std::int32_t y, std::int32_t x) { return snapshot_at(-1, y, x); }

// Cells at the right edge are narrower and use their own width as stride. With 600 columns and 64
// rows, sample (35, 520) lies in band 1, cell column 2, which is 88 wide, at offset 3 * 88 + 8 =
// 272.
DabEngine::CellSpot DabEngine::cell_spot(std::int32_t y, std::int32_t x) const {
  const std::int32_t band = y / kSnapshotBandRows;
  const std::int32_t cb = x / kSnapshotCellCols;
  const std::int32_t y0 = band * kSnapshotBandRows;
  const std::int32_t x0 = cb * kSnapshotCellCols;
  const std::size_t h = static_cast<std::size_t>(std::min(y0 + kSnapshotBandRows, rows_) - y0);
  const std::size_t w = static_cast<std::size_t>(std::min(x0 + kSnapshotCellCols, cols_) - x0);
  const Cell& cell = cells_[static_cast<std::size_t>(band) * static_cast<std::size_t>(cell_cols_) + static_cast<std::size_t>(cb)];
  return {&cell, h * w, static_cast<std::size_t>(y - y0) * w + static_cast<std::size_t>(x - x0)};
}

// Cell layout: the coverage, then each plane's snapshot, each h x w.
std::uint8_t* DabEngine::snapshot_at(std::int32_t k, std::int32_t y, std::int32_t x) {
  const CellSpot s = cell_spot(y, x);
  return s.cell->bytes.get() + s.plane * static_cast<std::size_t>(1 + k) + s.offset;
}

std::uint16_t* DabEngine::snapshot16_at(std::int32_t k, std::int32_t y, std::int32_t x) {
  // The 16-bit block holds no coverage, so plane k starts at k, not at 1 + k.
  const CellSpot s = cell_spot(y, x);
  return s.cell->deep.get() + s.plane * static_cast<std::size_t>(k) + s.offset;
}

std::uint8_t* DabEngine::plane_row(std::int32_t k, std::int32_t y) const {
  // An index past the colour planes means the transparency plane.
  const PaintPlane& p = k < static_cast<std::int32_t>(planes_.size()) ? planes_[static_cast<std::size_t>(k)] : alpha_;
  return p.data + static_cast<std::ptrdiff_t>(y) * p.stride;
}

std::uint16_t* DabEngine::plane16_row(std::int32_t k, std::int32_t y) const {
  const PaintPlane& p = k < static_cast<std::int32_t>(planes_.size()) ? planes_[static_cast<std::size_t>(k)] : alpha_;
  return p.data16 + static_cast<std::ptrdiff_t>(y) * p.stride16;
}

void DabEngine::free_stroke_buffers() {
  cells_.clear();
  // clear() alone would keep the table's capacity.
  cells_.shrink_to_fit();
  pickup_.clear();
}

// May be called repeatedly and without a stroke. Failure text, counters and clip stay readable
// until the next begin.
void DabEngine::end() {
  active_ = false;
  queue_.clear();
  free_stroke_buffers();
}

}  // namespace photodoc
