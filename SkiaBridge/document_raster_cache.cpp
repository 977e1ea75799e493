/*
 * Keeps one drawing as a pixel raster and finds the cheapest way to bring it up to date for a
 * frame. ensure() compares the wanted camera, size and epoch with those stored beside the surface.
 * It then returns the raster at a new offset, has shiftPixels() move the contents and drawRects()
 * fill the gap, or clears the raster and redraws it whole. The stored values describe the pixels
 * now in the surface and must change together with it, because the next call chooses its path from
 * them.
 */
#include "SkiaBridge/document_raster_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skiabridge {

namespace {

// Pixels can be moved without resampling only by whole steps: 3.0000004 gives 3, while 3.25 is
// refused and leads ensure() to a full redraw. The 1e9 bound keeps the cast within int.
bool whole_pixels(double v, int* out) {
  const double r = std::round(v);
  if (std::fabs(v - r) > 1e-6 || std::fabs(r) > 1e9) return false;
  *out = static_cast<int>(r);
  return true;
}

}  // namespace

void DocumentRasterCache::drop() {
  surface_.reset();
  width_ = height_ = 0;
}

cairo_surface_t* DocumentRasterCache::ensure(std::uint64_t epoch, const cairo_matrix_t& camera, int width, int height,
                                             const DrawFn& draw, int* x, int* y) {
  drawnPixels_ = 0;
  if (width < 1 || height < 1) {
    last_ = LastUse::none;
    return nullptr;
  }
  // The camera of the raster's own pixels for this frame.
  cairo_matrix_t wanted = camera;
  wanted.x0 += margin_;
  wanted.y0 += margin_;
  const int rw = width + 2 * margin_;
  const int rh = height + 2 * margin_;
  const bool same_scale = surface_ && epoch == epoch_ && width == width_ && height == height_ &&
                          camera.xx == camera_.xx && camera.yx == camera_.yx && camera.xy == camera_.xy &&
                          camera.yy == camera_.yy;
  int dx = 0, dy = 0;
  if (same_scale && whole_pixels(wanted.x0 - camera_.x0, &dx) && whole_pixels(wanted.y0 - camera_.y0, &dy)) {
    // camera_ is left alone here, so small pans in a row are measured from the drawn position and
    // add up until they pass the margin. With a margin of 256 and dx 100, *x becomes -156.
    if (std::abs(dx) <= margin_ && std::abs(dy) <= margin_) {
      // Still inside the raster: show it moved.
      *x = dx - margin_;
      *y = dy - margin_;
      last_ = LastUse::reused;
      return surface_.get();
    }
    if (std::abs(dx) < rw && std::abs(dy) < rh) {
      shiftPixels(dx, dy);
      camera_ = wanted;
      // The uncovered columns and the uncovered rows beside them, drawn in
      // one go: the renderer's set-up is paid once.
      std::vector<cairo_rectangle_int_t> strips;
      // With rw 1000, rh 800, dx 300 and dy -260 the strips are {0, 0, 300, 800} and {300, 540,
      // 700, 260}. They do not overlap, so the pixel count stays exact.
      if (dx != 0) strips.push_back({dx > 0 ? 0 : rw + dx, 0, std::abs(dx), rh});
      if (dy != 0) strips.push_back({dx > 0 ? dx : 0, dy > 0 ? 0 : rh + dy, rw - std::abs(dx), std::abs(dy)});
      drawRects(camera_, strips, draw);
      cairo_surface_mark_dirty(surface_.get());
      *x = -margin_;
      *y = -margin_;
      last_ = LastUse::shifted;
      return surface_.get();
    }
  }
  if (!surface_ || width != width_ || height != height_) {
    // The old surface goes before the new one is made, so the two are not held together, and a
    // failed allocation leaves an empty cache.
    drop();
    surface_ = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, rw, rh);
    if (!surface_) {
      last_ = LastUse::none;
      return nullptr;
    }
    width_ = width;
    height_ = height;
  } else {
    cairo_surface_flush(surface_.get());
    // Without this clearing the old ink would show through wherever the new drawing is
    // transparent.
    std::memset(cairo_image_surface_get_data(surface_.get()), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get())) * static_cast<std::size_t>(rh));
    cairo_surface_mark_dirty(surface_.get());
  }
  epoch_ = epoch;
  camera_ = wanted;
  drawRects(camera_, {{0, 0, rw, rh}}, draw);
  *x = -margin_;
  *y = -margin_;
  last_ = LastUse::drawn;
  return surface_.get();
}

// Positive dx moves the pixels right and positive dy moves them down. Both must be smaller than
// the raster, which ensure() checks, or keep would not be above 0.
void DocumentRasterCache::shiftPixels(int dx, int dy) {
  cairo_surface_flush(surface_.get());
  unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get()));
  const int w = cairo_image_surface_get_width(surface_.get());
  const int h = cairo_image_surface_get_height(surface_.get());
  const int keep = w - std::abs(dx);
  const int dst_x = std::max(dx, 0);
  const int src_x = std::max(-dx, 0);
  const std::size_t bytes = static_cast<std::size_t>(keep) * 4;
  // Rows move towards dy: walk from the far end so no source row is
  // overwritten before it is read.
  auto move_row = [&](int row) {
    const int from = row - dy;
    if (from < 0 || from >= h) return;
    std::memmove(data + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(dst_x) * 4,
                 data + static_cast<std::size_t>(from) * stride + static_cast<std::size_t>(src_x) * 4, bytes);
  };
  if (dy > 0) {
    for (int row = h - 1; row >= dy; --row) move_row(row);
  } else {
    for (int row = 0; row < h + dy; ++row) move_row(row);
  }
  // Uncovered pixels become transparent before they are drawn.
  const int clear_x = dx > 0 ? 0 : w + dx;
  for (int row = 0; row < h; ++row) {
    unsigned char* line = data + static_cast<std::size_t>(row) * stride;
    // Rows that received no copy are cleared across their full width; the others lose just the
    // columns that dx uncovered.
    const bool whole = (dy > 0 && row < dy) || (dy < 0 && row >= h + dy);
    if (whole) {
      std::memset(line, 0, static_cast<std::size_t>(w) * 4);
    } else if (dx != 0) {
      std::memset(line + static_cast<std::size_t>(clear_x) * 4, 0, static_cast<std::size_t>(std::abs(dx)) * 4);
    }
  }
  cairo_surface_mark_dirty(surface_.get());
}

void DocumentRasterCache::drawRects(const cairo_matrix_t& camera, const std::vector<cairo_rectangle_int_t>& rects,
                                    const DrawFn& draw) {
  if (!draw) return;
  cairo_matrix_t inverse = camera;
  const bool invertible = cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS;
  svgscene::Rect world;
  const svgscene::cairo::Context context(cairo_create(surface_.get()));
  cairo_t* cr = context.get();
  std::int64_t pixels = 0;
  for (const cairo_rectangle_int_t& r : rects) {
    if (r.width <= 0 || r.height <= 0) continue;
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    pixels += static_cast<std::int64_t>(r.width) * r.height;
    if (!invertible) continue;
    // Under a rotated camera any corner can be the extreme one, so all four go into the world box.
    // That one box spans all the rectangles, while the cairo clip stays exact.
    const double xs[2] = {static_cast<double>(r.x), static_cast<double>(r.x + r.width)};
    const double ys[2] = {static_cast<double>(r.y), static_cast<double>(r.y + r.height)};
    for (double px : xs) {
      for (double py : ys) {
        double wx = px, wy = py;
        cairo_matrix_transform_point(&inverse, &wx, &wy);
        world.add_point(wx, wy);
      }
    }
  }
  if (pixels > 0) {
    // The rectangles are in raster pixels, so the clip has to be set before the camera is applied.
    cairo_clip(cr);
    cairo_transform(cr, &camera);
    draw(cr, world);
    drawnPixels_ += pixels;
  }
}

}  // namespace skiabridge
