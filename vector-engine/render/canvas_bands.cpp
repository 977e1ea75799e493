/*
 * Divides the clipped rows of an ARGB32 image surface into bands and gives each band a Cairo
 * context that writes straight into its rows of the same pixel memory. plan_bands runs first and
 * copies the canvas's matrix, clip, antialiasing and tolerance into the bands, so begin reads
 * nothing from the canvas's context. Every begin is paired with an end, which flushes the pixels
 * and releases the context.
 */
#include "vector-engine/render/canvas_bands.h"

#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"
#include "vector-engine/render/cairo_objects.h"

namespace svgscene::renderer {

namespace {

constexpr int kMinBandRows = 64;
constexpr int kMinSplitRows = 256;

// The clip as device rectangles; false when it is not made of rectangles.
bool device_clip_rects(cairo_t* cr, std::vector<cairo_rectangle_t>* out) {
  cairo_save(cr);
  // Cairo returns the clip in user space, so the query runs under the identity matrix and the
  // restore brings the canvas's own back.
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  const bool ok = list->status == CAIRO_STATUS_SUCCESS;
  if (ok) out->assign(list->rectangles, list->rectangles + list->num_rectangles);
  cairo_rectangle_list_destroy(list);
  return ok;
}

}  // namespace

bool plan_bands(cairo_t* canvas, std::vector<Band>* bands) {
  cairo_surface_t* target = cairo_get_target(canvas);
  if (cairo_get_group_target(canvas) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || platform::worker_count() < 2) {
    return false;
  }
  double ox = 0, oy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  // begin turns device row y into surface row y - y0 and knows no other offset or scale, so a
  // surface with either is refused.
  if (ox != 0 || oy != 0 || sx != 1 || sy != 1) return false;
  std::vector<cairo_rectangle_t> rects;
  if (!device_clip_rects(canvas, &rects) || rects.empty()) return false;
  double top = rects.front().y;
  double bottom = rects.front().y + rects.front().height;
  for (const cairo_rectangle_t& r : rects) {
    top = std::min(top, r.y);
    bottom = std::max(bottom, r.y + r.height);
  }
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int y1 = std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(bottom)));
  const int rows = y1 - y0;
  if (rows < kMinSplitRows) return false;
  // At 256 rows or more the quotient is at least 4, so the worker count is the usual limit: 1000
  // rows and 8 workers give 15, clamped to 8.
  const int count = std::clamp(rows / kMinBandRows, 2, platform::worker_count());
  Band band;
  cairo_get_matrix(canvas, &band.matrix);
  band.clip = rects;
  band.antialias = cairo_get_antialias(canvas);
  band.tolerance = cairo_get_tolerance(canvas);
  bands->assign(static_cast<std::size_t>(count), band);
  // One band's end is the same division as the next one's start, so no row is lost or drawn twice:
  // 1000 rows in 3 bands from row 0 give 0-333, 333-666 and 666-1000.
  for (int i = 0; i < count; ++i) {
    (*bands)[static_cast<std::size_t>(i)].y0 = y0 + rows * i / count;
    (*bands)[static_cast<std::size_t>(i)].y1 = y0 + rows * (i + 1) / count;
  }
  return true;
}

cairo_t* Band::begin(cairo_surface_t* target) const {
  const int stride = cairo_image_surface_get_stride(target);
  unsigned char* rows = cairo_image_surface_get_data(target) + static_cast<std::ptrdiff_t>(y0) * stride;
  // The context keeps the band's surface alive until `end`.
  const cairo::Surface surface(cairo_image_surface_create_for_data(
      rows, CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(target), y1 - y0, stride));
  // Device row y0 lands on the first row of the band's surface, so the canvas's matrix and clip
  // apply unchanged.
  cairo_surface_set_device_offset(surface.get(), 0, -y0);
  cairo_t* cr = cairo_create(surface.get());
  cairo_new_path(cr);
  // The rectangles are in device units, so they are added before the canvas's matrix is set.
  for (const cairo_rectangle_t& r : clip) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  cairo_set_matrix(cr, &matrix);
  cairo_set_antialias(cr, antialias);
  cairo_set_tolerance(cr, tolerance);
  return cr;
}

void Band::end(cairo_t* band) const {
  const cairo::Context owned(band);  // handed out by begin
  cairo_surface_flush(cairo_get_target(band));
}

}  // namespace svgscene::renderer
