#include "raster-engine/compositor/zoom_levels.h"

#include <algorithm>
#include <utility>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/rect_intersect.h"

namespace photodoc {

namespace {

// The rounded mean of four pixels, channel by channel: two channels at a time
// in the 16-bit halves of a word (four bytes sum to at most 1020).
inline Argb32 average4(Argb32 a, Argb32 b, Argb32 c, Argb32 d) {
  constexpr std::uint32_t kPairs = 0x00FF00FFu;
  const std::uint32_t even = (a & kPairs) + (b & kPairs) + (c & kPairs) + (d & kPairs);
  const std::uint32_t odd =
      ((a >> 8) & kPairs) + ((b >> 8) & kPairs) + ((c >> 8) & kPairs) + ((d >> 8) & kPairs);
  return (((even + 0x00020002u) >> 2) & kPairs) | ((((odd + 0x00020002u) >> 2) & kPairs) << 8);
}

// Pixels [x_begin, x_end) of a halved row from the two source rows r0 and r1
// (element 0 is source column `origin`; the source is `width` wide), into
// `out` (element 0 is column `out_origin`).
void halve_row(const Argb32* r0, const Argb32* r1, std::int32_t origin, std::int32_t width,
               std::int32_t x_begin, std::int32_t x_end, Argb32* out, std::int32_t out_origin) {
  // Both pixels of a pair exist up to `inner`; past it the last column repeats.
  const std::int32_t inner = std::clamp(width / 2, x_begin, x_end);
  for (std::int32_t x = x_begin; x < inner; ++x) {
    const std::int32_t i = 2 * x - origin;
    out[x - out_origin] = average4(r0[i], r0[i + 1], r1[i], r1[i + 1]);
  }
  for (std::int32_t x = inner; x < x_end; ++x) {
    const std::int32_t i0 = std::min(2 * x, width - 1) - origin, i1 = std::min(2 * x + 1, width - 1) - origin;
    out[x - out_origin] = average4(r0[i0], r0[i1], r1[i0], r1[i1]);
  }
}

// Size of an image halved `level` times.
std::int32_t halved(std::int32_t size, int level) { return std::max(1, (size + (1 << level) - 1) >> level); }

}  // namespace

void ZoomLevels::reset(std::int32_t width, std::int32_t height) {
  levels_.clear();
  composited_ = 0;
  width_ = width;
  height_ = height;
}

cairo_surface_t* ZoomLevels::surface(int level) const {
  if (level < 1 || level > static_cast<int>(levels_.size())) return nullptr;
  return levels_[static_cast<std::size_t>(level - 1)].surface.get();
}

bool ZoomLevels::ensure(int level, bool from_full) {
  if (level < 1) return true;
  if (static_cast<int>(levels_.size()) < level) levels_.resize(static_cast<std::size_t>(level));
  const auto make = [&](int k) {
    Level& l = levels_[static_cast<std::size_t>(k - 1)];
    if (!l.surface) l.surface = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, halved(width_, k), halved(height_, k));
    return l.surface != nullptr;
  };
  if (!from_full) {
    // Only zooming further in moves the composited level.
    const int base = std::min(level, kDeepestComposited);
    if (composited_ == 0 || base < composited_) {
      if (!make(base)) return false;
      composited_ = base;
      levels_[static_cast<std::size_t>(base - 1)].pending.clear();
    }
  }
  for (int k = from_full ? 1 : composited_ + 1; k <= level; ++k) {
    Level& l = levels_[static_cast<std::size_t>(k - 1)];
    if (l.surface) continue;
    if (!make(k)) return false;
    l.pending.add_all(width_, height_);
  }
  return true;
}

void ZoomLevels::add_damage(const TileDamage& damage) {
  for (Level& l : levels_) l.pending.add(damage);
}

void ZoomLevels::composite(const TileDamage& damage, std::int32_t band_rows, const BandSource& source) {
  const int base = composited_;
  if (base < 1) return;
  const std::int32_t width = width_, height = height_;
  const std::int32_t step = 1 << base;
  // Damage grown to whole pixels of the level, so each band lands whole
  // pixels; tiles' sides are multiples of the step, so grown boxes stay
  // disjoint.
  std::vector<IRect> bands;
  for (const IRect& r : damage.rects()) {
    const IRect grown{r.top & -step, r.left & -step, std::min(height, (r.bottom + step - 1) & -step),
                      std::min(width, (r.right + step - 1) & -step)};
    for (std::int32_t y = grown.top; y < grown.bottom; y += band_rows) {
      bands.push_back({y, grown.left, std::min(grown.bottom, y + band_rows), grown.right});
    }
  }
  cairo_surface_t* shown = levels_[static_cast<std::size_t>(base - 1)].surface.get();
  cairo_surface_flush(shown);
  auto* ldata = cairo_image_surface_get_data(shown);
  const std::size_t lstride = static_cast<std::size_t>(cairo_image_surface_get_stride(shown));
  platform::parallel_for(0, static_cast<int>(bands.size()), [&](int first, int last) {
    // The band at full size, then at each level down to the composited one
    // (the last written straight into its surface).
    std::vector<Argb32> buffer, halves[2];
    for (int b = first; b < last; ++b) {
      const IRect& band = bands[static_cast<std::size_t>(b)];
      const std::int32_t w = band.width();
      buffer.resize(static_cast<std::size_t>(w) * band.height());
      source(band, buffer.data(), static_cast<std::size_t>(w));
      // The source level's rows and columns the band covers, its size, and
      // where its rows lie.
      IRect src = band;
      std::int32_t src_width = width, src_height = height;
      const Argb32* src_pixels = buffer.data();
      for (int k = 1; k <= base; ++k) {
        const IRect dst{src.top / 2, src.left / 2, (src.bottom + 1) / 2, (src.right + 1) / 2};
        const std::size_t sw = static_cast<std::size_t>(src.width()), dw = static_cast<std::size_t>(dst.width());
        std::vector<Argb32>& half = halves[k % 2];
        if (k < base) half.resize(dw * static_cast<std::size_t>(dst.height()));
        const auto row = [&](std::int32_t y) {
          return src_pixels + static_cast<std::size_t>(std::min(y, src_height - 1) - src.top) * sw;
        };
        for (std::int32_t y = dst.top; y < dst.bottom; ++y) {
          Argb32* out = k < base ? half.data() + static_cast<std::size_t>(y - dst.top) * dw
                                 : reinterpret_cast<Argb32*>(ldata + static_cast<std::size_t>(y) * lstride);
          halve_row(row(2 * y), row(2 * y + 1), src.left, src_width, dst.left, dst.right, out,
                    k < base ? dst.left : 0);
        }
        src = dst;
        src_width = halved(width, k);
        src_height = halved(height, k);
        src_pixels = half.data();
      }
    }
  });
  cairo_surface_mark_dirty(shown);
  for (std::size_t k = static_cast<std::size_t>(base); k < levels_.size(); ++k) levels_[k].pending.add(damage);
}

cairo_surface_t* ZoomLevels::shown(int level, cairo_surface_t* full) {
  if (level < 1 || level > static_cast<int>(levels_.size())) return nullptr;
  for (int k = 1; k <= level; ++k) {
    TileDamage& pending = levels_[static_cast<std::size_t>(k - 1)].pending;
    if (pending.empty()) continue;
    cairo_surface_t* src = k == 1 ? full : levels_[static_cast<std::size_t>(k - 2)].surface.get();
    cairo_surface_t* dst = levels_[static_cast<std::size_t>(k - 1)].surface.get();
    if (!src || !dst) continue;
    cairo_surface_flush(dst);
    const std::int32_t sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const std::int32_t dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const auto* sdata = cairo_image_surface_get_data(src);
    auto* ddata = cairo_image_surface_get_data(dst);
    const int sstride = cairo_image_surface_get_stride(src), dstride = cairo_image_surface_get_stride(dst);
    // Full-size damage to rows of this level.
    std::vector<IRect> areas;
    for (const IRect& full_rect : pending.rects()) {
      const IRect r = intersect({full_rect.top >> k, full_rect.left >> k, (full_rect.bottom + (1 << k) - 1) >> k,
                                 (full_rect.right + (1 << k) - 1) >> k},
                                {0, 0, dh, dw});
      if (!r.empty()) areas.push_back(r);
    }
    pending.clear();
    std::vector<std::pair<std::size_t, std::int32_t>> rows;
    for (std::size_t a = 0; a < areas.size(); ++a) {
      for (std::int32_t y = areas[a].top; y < areas[a].bottom; ++y) rows.emplace_back(a, y);
    }
    platform::parallel_for(0, static_cast<int>(rows.size()), [&](int first, int last) {
      for (int i = first; i < last; ++i) {
        const IRect& area = areas[rows[static_cast<std::size_t>(i)].first];
        const std::int32_t y = rows[static_cast<std::size_t>(i)].second;
        const auto* r0 = reinterpret_cast<const Argb32*>(sdata + static_cast<std::size_t>(std::min(2 * y, sh - 1)) * sstride);
        const auto* r1 =
            reinterpret_cast<const Argb32*>(sdata + static_cast<std::size_t>(std::min(2 * y + 1, sh - 1)) * sstride);
        auto* out = reinterpret_cast<Argb32*>(ddata + static_cast<std::size_t>(y) * dstride);
        halve_row(r0, r1, 0, sw, area.left, area.right, out, 0);
      }
    }, 8);
    cairo_surface_mark_dirty(dst);
  }
  return levels_[static_cast<std::size_t>(level - 1)].surface.get();
}

}  // namespace photodoc
