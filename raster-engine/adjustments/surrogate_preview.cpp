/*
 * Computes previews of an adjustment on copies of a layer's pixels, leaving the document
 * unchanged. One road has two stages: a job is extracted once, shrunk to a pixel budget, with its
 * planes, selection mask and alpha on the same sample grid, and is then run with a row function or
 * with tables. The other road works at full resolution straight from the document. Both limit the
 * area to the layer, the selection and the requested rectangle, compute the new values, then blend
 * the old ones back by the mask. An empty area counts as success with no planes.
 */
#include "raster-engine/adjustments/surrogate_preview.h"

#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/mask_blend.h"
#include "raster-engine/adjustments/table_rows.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc::pixel_ops {

namespace {

// The previewed rectangle (empty: nothing to preview) and whether the
// preview must be cut or blended by the selection.
struct PreviewScope {
  IRect rect;
  bool masked = false;
};

// Intersects the layer with the selection and then with the request. Empty selection bounds mean
// that nothing is selected and the whole layer counts; an empty request likewise sets no limit.
PreviewScope preview_scope(const DivuzDocument& document, const PixelLayer& layer, const IRect& requested) {
  PreviewScope scope{layer.bounds, false};
  const Selection& selection = document.selection;
  if (!selection.bounds.empty()) {
    scope.rect = intersect(layer.bounds, selection.bounds);
    // A selection that misses the layer leaves nothing to preview, which callers treat as success.
    if (scope.rect.empty()) return {};
    const IRect& b = layer.bounds;
    const IRect& s = selection.bounds;
    // Also set when the layer merely sticks out beyond the selection. In that case cutting the
    // rectangle is enough, so users of this flag check for a mask as well.
    scope.masked =
        selection_has_mask(selection) || b.top < s.top || b.left < s.left || b.bottom > s.bottom || b.right > s.right;
  }
  if (!requested.empty()) scope.rect = intersect(scope.rect, requested);
  return scope;
}

// The layer of a three-plane preview, or null with the sentence.
const PixelLayer* rgb_layer(const DivuzDocument& document, std::uint64_t layer_id, std::string* err) {
  if (document.mode != Mode::RGB) {
    set_error(err, "the surrogate preview is RGB-only");
    return nullptr;
  }
  const PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  // A null layer skips this test and is returned as it is, for the caller to turn into a failure.
  if (layer != nullptr && layer->planes.size() < 3) {
    set_error(err, "the surrogate preview needs the three colour planes of an RGB layer");
    return nullptr;
  }
  return layer;
}

// Minimum rows per band, for about 262144 pixels of work: 512 columns give 512 rows. The inner max
// prevents division by zero, the outer one keeps very wide rows at 1.
int blend_grain(std::int32_t cols) { return std::max(1, 262144 / std::max(1, cols)); }

// out = blend(old, out) by the mask, row by row; `old_row(y)` and
// `mask_row(y)` give rows as wide as `out`.
template <class OldRow, class MaskRow>
void blend_with_old(Plane8& out, const OldRow& old_row, const MaskRow& mask_row) {
  platform::parallel_bands(out.rows, blend_grain(out.cols), 0, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      blend_over_row_u8(out.row(y), old_row(y), mask_row(y), static_cast<std::size_t>(out.cols));
  });
}

void run_rows(const fast::ByteRowFn& fn, std::vector<Plane8>& planes) {
  // The planes serve as both input and output, so the old values must be held elsewhere if a blend
  // is to follow.
  fast::map_rows_bytes(
      fn, planes[0].rows, planes[0].cols,
      [&](int y) {
        return fast::RowPtrs8{planes[0].row(y), planes[1].row(y), planes[2].row(y)};
      },
      0);
}

// Clones of the first `count` job planes, or false.
bool clone_planes(const SurrogatePreviewJob& job, std::size_t count, std::vector<Plane8>* out, std::string* err) {
  for (std::size_t c = 0; c < count; ++c) {
    out->push_back(job.planes[c].clone());
    // One failed clone empties the list, so callers do not see a partial set of planes.
    if (!out->back().has_data()) {
      out->clear();
      set_error(err, "could not clone the preview planes");
      return false;
    }
  }
  return true;
}

// Plane c of the preview blended with the job's own plane c by the job's mask.
void blend_with_job(const SurrogatePreviewJob& job, Plane8& plane, std::size_t c) {
  // Without a mask the new values stand everywhere in the rectangle.
  if (!job.mask.has_value() || !job.mask->has_data()) return;
  blend_with_old(
      plane, [&](int y) { return job.planes[c].row(y); }, [&](int y) { return job.mask->row(y); });
}

}  // namespace

// Copies a rows x cols grid of samples, taking the source pixel at (top + step * i, left + step *
// j) with no averaging. With step 3 and left 10 the columns read are 10, 13, 16 and so on. The
// result reports allocation failure alone.
bool extract_plane_rect(const Plane8& source, std::int32_t rows, std::int32_t cols, std::int32_t step, std::int32_t top,
                        std::int32_t left, Plane8* out) {
  *out = Plane8::allocate(rows, cols);
  if (!out->has_data()) return false;
  if (step <= 1) {
    out->copy_rect(source, {top, left, top + rows, left + cols}, 0, 0);
    return true;
  }
  // Column positions are the same for all rows, so they are worked out once and then only read by
  // the bands. Clamping repeats the edge pixel where a position falls outside the source.
  std::vector<std::int32_t> columns(static_cast<std::size_t>(cols));
  for (std::int32_t j = 0; j < cols; ++j)
    columns[static_cast<std::size_t>(j)] = std::clamp(left + step * j, 0, source.cols - 1);
  platform::parallel_bands(rows, blend_grain(cols), 0, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      const std::uint8_t* in = source.row(std::clamp(top + step * i, 0, source.rows - 1));
      std::uint8_t* row = out->row(i);
      for (std::int32_t j = 0; j < cols; ++j) row[j] = in[columns[static_cast<std::size_t>(j)]];
    }
  });
  return true;
}

// Prepares a job that can be run repeatedly without the document. all_planes takes whatever planes
// the layer has, in any mode but Indexed; otherwise the layer must be RGB and its first three
// planes are taken. A failure after extraction has begun resets the job.
bool make_surrogate_job(const DivuzDocument& document, std::uint64_t layer_id, const IRect& rect,
                        std::int64_t max_pixels, bool all_planes, SurrogatePreviewJob* out, std::string* err) {
  *out = SurrogatePreviewJob{};
  const PixelLayer* layer = nullptr;
  if (all_planes) {
    if (document.mode == Mode::Indexed) {
      set_error(err, "Indexed previews through its colour table");
      return false;
    }
    layer = resolve_pixel_layer(document, layer_id, err);
  } else {
    layer = rgb_layer(document, layer_id, err);
  }
  if (layer == nullptr) return false;
  const PreviewScope scope = preview_scope(document, *layer, rect);
  const IRect& r = scope.rect;
  // The job keeps its empty rectangle, which the run functions recognise and answer with no
  // planes.
  if (r.empty()) return true;

  std::int32_t step = 1;
  // Multiplied as doubles, since the product of two 32-bit sides can overflow an int.
  const double pixels = static_cast<double>(r.height()) * static_cast<double>(r.width());
  // The step is the square root of the excess, rounded up, as it shrinks both sides: 4000 x 3000
  // with a budget of 1000000 gives sqrt(12) = 3.46, so step 4 and 1000 x 750 samples. A budget
  // below 1 means no shrinking.
  if (max_pixels >= 1 && pixels > static_cast<double>(max_pixels))
    step = std::max(1, static_cast<std::int32_t>(std::ceil(std::sqrt(pixels / static_cast<double>(max_pixels)))));
  // Rounded up so the remainder gets a sample: 10 rows at step 4 are read at 0, 4 and 8.
  const std::int32_t rows = (r.height() + step - 1) / step;
  const std::int32_t cols = (r.width() + step - 1) / step;

  const std::size_t count = all_planes ? layer->planes.size() : 3;
  out->planes.resize(count);
  for (std::size_t c = 0; c < count; ++c) {
    // The rectangle is in document coordinates, while planes start at the layer's corner, hence
    // the subtraction. The mask below starts at the selection's corner instead.
    if (!extract_plane_rect(layer->planes[c], rows, cols, step, r.top - layer->bounds.top, r.left - layer->bounds.left,
                            &out->planes[c])) {
      *out = SurrogatePreviewJob{};
      set_error(err, "could not allocate the preview planes");
      return false;
    }
  }
  const Selection& selection = document.selection;
  // The same size and step keep mask samples aligned with plane samples, which the row-by-row
  // blend depends on.
  if (scope.masked && selection_has_mask(selection)) {
    out->mask.emplace();
    if (!extract_plane_rect(*selection.mask, rows, cols, step, r.top - selection.bounds.top,
                            r.left - selection.bounds.left, &*out->mask)) {
      *out = SurrogatePreviewJob{};
      set_error(err, "could not allocate the preview mask");
      return false;
    }
  }
  if (layer->alpha.has_value() && layer->alpha->has_data()) {
    out->alpha.emplace();
    if (!extract_plane_rect(*layer->alpha, rows, cols, step, r.top - layer->bounds.top, r.left - layer->bounds.left,
                            &*out->alpha)) {
      *out = SurrogatePreviewJob{};
      set_error(err, "could not allocate the preview alpha");
      return false;
    }
  }
  // Filled in last, so a job with a non-empty rectangle has all its planes.
  out->rect = r;
  out->layer_bounds = layer->bounds;
  out->step = step;
  return true;
}

bool arm_surrogate_job(const DivuzDocument& document, std::uint64_t layer_id, const IRect& rect,
                       std::int64_t max_pixels, SurrogatePreviewJob* out, std::string* err) {
  return make_surrogate_job(document, layer_id, rect, max_pixels, true, out, err);
}

bool run_surrogate_job(const fast::ByteRowFn& fn, const SurrogatePreviewJob& job, std::vector<Plane8>* out,
                       std::string* err) {
  out->clear();
  if (job.rect.empty() || job.planes.size() < 3) return true;
  if (!clone_planes(job, 3, out, err)) return false;
  // Runs on clones, so the job keeps the old values for the blend and can be run again with
  // another function.
  run_rows(fn, *out);
  for (std::size_t c = 0; c < 3; ++c) blend_with_job(job, (*out)[c], c);
  return true;
}

bool run_plane_tables_preview(const std::vector<std::vector<std::uint8_t>>& tables, const SurrogatePreviewJob& job,
                              std::vector<Plane8>* out, std::string* err) {
  out->clear();
  if (job.rect.empty() || job.planes.empty()) return true;
  if (!clone_planes(job, job.planes.size(), out, err)) return false;
  for (std::size_t c = 0; c < out->size(); ++c) {
    // Planes without a full table stay plain clones. That includes the empty tables
    // levels_mode_plane_tables leaves for unchanged planes.
    if (c >= tables.size() || tables[c].size() != 256) continue;
    Plane8& plane = (*out)[c];
    fast::apply_table_plane(plane.data, plane.stride, plane.rows, plane.cols, tables[c].data(), 0);
    blend_with_job(job, plane, c);
  }
  return true;
}

// Full-resolution preview read directly from the layer, with no job in between. The outputs are
// reset first, and the rectangle is set only on success.
bool rgb_fn_preview(const DivuzDocument& document, std::uint64_t layer_id, const fast::ByteRowFn& fn, const IRect& rect,
                    IRect* out_rect, std::vector<Plane8>* out_planes, std::optional<Plane8>* out_alpha,
                    std::string* err) {
  *out_rect = {};
  out_planes->clear();
  out_alpha->reset();
  const PixelLayer* layer = rgb_layer(document, layer_id, err);
  if (layer == nullptr) return false;
  const PreviewScope scope = preview_scope(document, *layer, rect);
  const IRect& r = scope.rect;
  if (r.empty()) return true;
  const std::int32_t top = r.top - layer->bounds.top, left = r.left - layer->bounds.left;
  // The same area in layer coordinates, used for copying both the colour planes and the alpha.
  const IRect in_layer{top, left, top + r.height(), left + r.width()};
  for (std::size_t c = 0; c < 3; ++c) {
    out_planes->push_back(Plane8::allocate(r.height(), r.width()));
    if (!out_planes->back().has_data()) {
      out_planes->clear();
      set_error(err, "could not allocate the preview planes");
      return false;
    }
    out_planes->back().copy_rect(layer->planes[c], in_layer, 0, 0);
  }
  run_rows(fn, *out_planes);
  const Selection& selection = document.selection;
  if (scope.masked && selection_has_mask(selection)) {
    // Old rows come from the layer, offset by top and left, while the mask is looked up in
    // document coordinates.
    for (std::size_t c = 0; c < 3; ++c)
      blend_with_old((*out_planes)[c], [&](int y) { return layer->planes[c].row(top + y) + left; },
                     [&](int y) { return selection_mask_at(selection, r.top + y, r.left); });
  }
  if (layer->alpha.has_value() && layer->alpha->has_data()) {
    Plane8 alpha = Plane8::allocate(r.height(), r.width(), 255);
    if (!alpha.has_data()) {
      // The finished planes are dropped as well, so a failure returns no half-complete preview.
      out_planes->clear();
      set_error(err, "could not allocate the preview alpha");
      return false;
    }
    alpha.copy_rect(*layer->alpha, in_layer, 0, 0);
    *out_alpha = std::move(alpha);
  }
  *out_rect = r;
  return true;
}

bool rgb_lut_preview(const DivuzDocument& document, std::uint64_t layer_id, const TableSet& tables, const IRect& rect,
                     IRect* out_rect, std::vector<Plane8>* out_planes, std::optional<Plane8>* out_alpha,
                     std::string* err) {
  *out_rect = {};
  out_planes->clear();
  out_alpha->reset();
  // Tested before the mode: identity tables succeed in any mode, with an empty rectangle telling
  // the caller there is nothing to show.
  if (tables_are_identity(tables)) return true;
  if (document.mode != Mode::RGB) {
    set_error(err, "the LUT surrogate preview is RGB-only");
    return false;
  }
  // Holds its own copy of the tables and maps each channel in place.
  const fast::ByteRowFn fn = [tables](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    fast::apply_table_u8(r, r, n, tables.r);
    fast::apply_table_u8(g, g, n, tables.g);
    fast::apply_table_u8(b, b, n, tables.b);
  };
  return rgb_fn_preview(document, layer_id, fn, rect, out_rect, out_planes, out_alpha, err);
}

}  // namespace photodoc::pixel_ops

namespace photodoc {

// The RGB form of the job, with three planes; arm_surrogate_job is the one that takes them all.
bool extract_layer_rect(const DivuzDocument& document, std::uint64_t layer_id, const IRect& rect,
                        std::int64_t max_pixels, pixel_ops::SurrogatePreviewJob* out, std::string* err) {
  return pixel_ops::make_surrogate_job(document, layer_id, rect, max_pixels, false, out, err);
}

}  // namespace photodoc
