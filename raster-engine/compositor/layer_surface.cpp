#include "raster-engine/compositor/layer_surface.h"

#include <cstring>
#include <vector>

#include "platform/numbers.h"
#include "platform/worker_pool.h"
#include "raster-engine/compositor/perf_log.h"
#include "raster-engine/compositor/planes_to_rgba.h"

namespace photodoc {

LayerSurface::~LayerSurface() { release(); }

LayerSurface::LayerSurface(LayerSurface&& other) noexcept { *this = std::move(other); }

LayerSurface& LayerSurface::operator=(LayerSurface&& other) noexcept {
  if (this != &other) {
    release();
    surface = std::exchange(other.surface, nullptr);
    rect = other.rect;
    dirty = std::move(other.dirty);
    flushed_generation = other.flushed_generation;
    alpha_only = other.alpha_only;
    has_snapshot_ = std::exchange(other.has_snapshot_, false);
  }
  return *this;
}

void LayerSurface::release() {
  if (surface) cairo_surface_destroy(surface);
  surface = nullptr;
  has_snapshot_ = false;
}

bool LayerSurface::allocate(std::int32_t width, std::int32_t height, bool alpha) {
  release();
  if (width < 1 || height < 1) return false;
  cairo_surface_t* s =
      cairo_image_surface_create(alpha ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  // Cairo hands out image surfaces cleared to transparent.
  surface = s;
  alpha_only = alpha;
  return true;
}

bool LayerSurface::ensure(const IRect& r, bool alpha) {
  if (surface && alpha == alpha_only && cairo_image_surface_get_width(surface) == r.width() &&
      cairo_image_surface_get_height(surface) == r.height()) {
    rect = r;
    return true;
  }
  rect = r;
  const bool ok = allocate(r.width(), r.height(), alpha);
  mark_all_dirty();
  return ok;
}

void LayerSurface::mark_all_dirty() {
  dirty.clear();
  const std::int32_t w = rect.width(), h = rect.height();
  if (w <= 0 || h <= 0) return;
  for (std::int32_t c = 0; c < (w + kTileSize - 1) / kTileSize; ++c) {
    for (std::int32_t r = 0; r < (h + kTileSize - 1) / kTileSize; ++r) dirty.emplace(c, r);
  }
}

void LayerSurface::mark_dirty(const IRect& r) {
  if (r.empty()) {
    mark_all_dirty();
    return;
  }
  const IRect in{std::max(r.top, rect.top), std::max(r.left, rect.left),
                 std::min(r.bottom, rect.bottom), std::min(r.right, rect.right)};
  if (in.empty()) return;
  for (std::int32_t row = (in.top - rect.top) / kTileSize;
       row <= (in.bottom - 1 - rect.top) / kTileSize; ++row) {
    for (std::int32_t col = (in.left - rect.left) / kTileSize;
         col <= (in.right - 1 - rect.left) / kTileSize; ++col) {
      dirty.emplace(col, row);
    }
  }
}

const Argb32* LayerSurface::argb_row(std::int32_t y) const {
  auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const Argb32*>(data + static_cast<std::size_t>(y) * stride);
}

const std::uint8_t* LayerSurface::alpha_row(std::int32_t y) const {
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  return data + static_cast<std::size_t>(y) * stride;
}

bool LayerSurface::flush(const PixelLayer& layer, Mode mode, const ColorTable* color_table,
                         std::int32_t channel_mask, const color::CmykProfile* cmyk) {
  if (!surface || alpha_only || layer.planes.empty() || !layer.planes[0].has_data() ||
      layer.bounds.width() != rect.width() || layer.bounds.height() != rect.height()) {
    return false;
  }
  if (dirty.empty()) {
    has_snapshot_ = true;
    return true;
  }
  const double start = now_ms();
  const std::vector<std::pair<std::int32_t, std::int32_t>> tiles(dirty.begin(), dirty.end());
  cairo_surface_flush(surface);
  auto* data = cairo_image_surface_get_data(surface);
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) / 4;
  const std::int32_t width = rect.width(), height = rect.height();
  platform::parallel_for(0, static_cast<int>(tiles.size()), [&](int first, int last) {
    for (int t = first; t < last; ++t) {
      const std::int32_t x = tiles[t].first * kTileSize;
      const std::int32_t y = tiles[t].second * kTileSize;
      const std::int32_t w = std::min(kTileSize, width - x);
      const std::int32_t h = std::min(kTileSize, height - y);
      if (w <= 0 || h <= 0) continue;
      Argb32* out = reinterpret_cast<Argb32*>(data) + static_cast<std::size_t>(y) * stride + x;
      planes_to_argb32(layer, mode, color_table, x, y, w, h, out, stride, channel_mask, cmyk);
    }
  });
  cairo_surface_mark_dirty(surface);
  dirty.clear();
  has_snapshot_ = true;
  if (perf_log_enabled()) {
    perf_log("  LayerSurface::flush " + std::to_string(width) + "x" + std::to_string(height) +
             " CPU  " + std::to_string(tiles.size()) + " tile(s)  " +
             platform::format_fixed(now_ms() - start, 1) + " ms");
  }
  return true;
}

bool LayerSurface::upload_alpha(const Plane8& plane, const IRect& plane_rect) {
  if (!surface || !alpha_only || !plane.has_data() || plane.cols != rect.width() ||
      plane.rows != rect.height() || !(plane_rect == rect)) {
    return false;
  }
  if (dirty.empty()) {
    has_snapshot_ = true;
    return true;
  }
  cairo_surface_flush(surface);
  auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (const auto& [col, row] : dirty) {
    const std::int32_t x = col * kTileSize, y = row * kTileSize;
    const std::int32_t w = std::min(kTileSize, rect.width() - x);
    const std::int32_t h = std::min(kTileSize, rect.height() - y);
    for (std::int32_t r = 0; r < h; ++r) {
      std::memcpy(data + static_cast<std::size_t>(y + r) * stride + x, plane.row(y + r) + x,
                  static_cast<std::size_t>(w));
    }
  }
  cairo_surface_mark_dirty(surface);
  dirty.clear();
  has_snapshot_ = true;
  return true;
}

}  // namespace photodoc
