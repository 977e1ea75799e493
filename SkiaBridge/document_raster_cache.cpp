#include "SkiaBridge/document_raster_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skiabridge {

namespace {

bool whole_pixels(double v, int* out) {
  const double r = std::round(v);
  if (std::fabs(v - r) > 1e-6 || std::fabs(r) > 1e9) return false;
  *out = static_cast<int>(r);
  return true;
}

}  // namespace

DocumentRasterCache::~DocumentRasterCache() { drop(); }

void DocumentRasterCache::drop() {
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  width_ = height_ = 0;
}

cairo_surface_t* DocumentRasterCache::ensure(std::uint64_t epoch, const cairo_matrix_t& camera, int width, int height,
                                             const DrawFn& draw) {
  drawnPixels_ = 0;
  if (width < 1 || height < 1) {
    last_ = LastUse::none;
    return nullptr;
  }
  const bool same_frame = surface_ && epoch == epoch_ && width == width_ && height == height_ &&
                          camera.xx == camera_.xx && camera.yx == camera_.yx && camera.xy == camera_.xy &&
                          camera.yy == camera_.yy;
  int dx = 0, dy = 0;
  if (same_frame && camera.x0 == camera_.x0 && camera.y0 == camera_.y0) {
    last_ = LastUse::reused;
    return surface_;
  }
  if (same_frame && whole_pixels(camera.x0 - camera_.x0, &dx) && whole_pixels(camera.y0 - camera_.y0, &dy) &&
      std::abs(dx) < width && std::abs(dy) < height) {
    shiftPixels(dx, dy);
    camera_ = camera;
    // The uncovered columns, then the uncovered rows between them.
    const int cx = dx > 0 ? 0 : width + dx;
    if (dx != 0) drawRect(camera, cx, 0, std::abs(dx), height, draw);
    const int ry = dy > 0 ? 0 : height + dy;
    const int rx = dx > 0 ? dx : 0;
    if (dy != 0) drawRect(camera, rx, ry, width - std::abs(dx), std::abs(dy), draw);
    cairo_surface_mark_dirty(surface_);
    last_ = LastUse::shifted;
    return surface_;
  }
  if (!surface_ || width != width_ || height != height_) {
    drop();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      last_ = LastUse::none;
      return nullptr;
    }
    surface_ = surface;
    width_ = width;
    height_ = height;
  } else {
    cairo_surface_flush(surface_);
    std::memset(cairo_image_surface_get_data(surface_), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * static_cast<std::size_t>(height));
    cairo_surface_mark_dirty(surface_);
  }
  epoch_ = epoch;
  camera_ = camera;
  drawRect(camera, 0, 0, width, height, draw);
  last_ = LastUse::drawn;
  return surface_;
}

void DocumentRasterCache::shiftPixels(int dx, int dy) {
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_));
  const int keep = width_ - std::abs(dx);
  const int dst_x = std::max(dx, 0);
  const int src_x = std::max(-dx, 0);
  const std::size_t bytes = static_cast<std::size_t>(keep) * 4;
  // Rows move towards dy: walk from the far end so no source row is
  // overwritten before it is read.
  auto move_row = [&](int y) {
    const int sy = y - dy;
    if (sy < 0 || sy >= height_) return;
    std::memmove(data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(dst_x) * 4,
                 data + static_cast<std::size_t>(sy) * stride + static_cast<std::size_t>(src_x) * 4, bytes);
  };
  if (dy > 0) {
    for (int y = height_ - 1; y >= dy; --y) move_row(y);
  } else {
    for (int y = 0; y < height_ + dy; ++y) move_row(y);
  }
  // Uncovered pixels become transparent before they are drawn.
  const int clear_x = dx > 0 ? 0 : width_ + dx;
  for (int y = 0; y < height_; ++y) {
    unsigned char* row = data + static_cast<std::size_t>(y) * stride;
    const bool whole = (dy > 0 && y < dy) || (dy < 0 && y >= height_ + dy);
    if (whole) {
      std::memset(row, 0, static_cast<std::size_t>(width_) * 4);
    } else if (dx != 0) {
      std::memset(row + static_cast<std::size_t>(clear_x) * 4, 0, static_cast<std::size_t>(std::abs(dx)) * 4);
    }
  }
  cairo_surface_mark_dirty(surface_);
}

void DocumentRasterCache::drawRect(const cairo_matrix_t& camera, int x, int y, int w, int h, const DrawFn& draw) {
  if (w <= 0 || h <= 0 || !draw) return;
  cairo_matrix_t inverse = camera;
  svgscene::Rect world;
  if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
    const double xs[2] = {static_cast<double>(x), static_cast<double>(x + w)};
    const double ys[2] = {static_cast<double>(y), static_cast<double>(y + h)};
    for (double px : xs) {
      for (double py : ys) {
        double wx = px, wy = py;
        cairo_matrix_transform_point(&inverse, &wx, &wy);
        world.add_point(wx, wy);
      }
    }
  }
  cairo_t* cr = cairo_create(surface_);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_transform(cr, &camera);
  draw(cr, world);
  cairo_destroy(cr);
  drawnPixels_ += static_cast<std::int64_t>(w) * h;
}

}  // namespace skiabridge
