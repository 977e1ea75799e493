#include "vector-engine/text/glyph_masks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/text/colour_glyphs.h"
#include "vector-engine/text/span_layout.h"

namespace svgscene::text_runs {

namespace {

// Masks and keys kept at most; a mask larger than this is never made.
constexpr std::size_t kMaxBytes = 48u << 20;
constexpr std::size_t kMaxMasks = 4096;
constexpr long kMaxMaskPixels = 1L << 22;
constexpr std::size_t kMaxMaskGlyphs = 4096;

std::atomic<bool> g_enabled{true};
std::atomic<std::uint64_t> g_made{0};
std::atomic<std::uint64_t> g_painted{0};

// Where a run is filled: the matrix and the flattening tolerance.
struct Place {
  cairo_matrix_t matrix{};
  double tolerance = 0;
};

bool same_place(const Place& a, const Place& b) {
  return a.matrix.xx == b.matrix.xx && a.matrix.yx == b.matrix.yx && a.matrix.xy == b.matrix.xy &&
         a.matrix.yy == b.matrix.yy && a.matrix.x0 == b.matrix.x0 && a.matrix.y0 == b.matrix.y0 &&
         a.tolerance == b.tolerance;
}

// Everything the run's device coverage depends on: its glyphs where the fill
// would put them, and its place. The typeface is held, so its address is
// never another face's.
struct Key {
  TypefaceRef typeface;
  double size = 0;
  std::vector<std::uint16_t> glyphs;
  std::vector<Point> at;
  double rotate = 0;
  Place place;
};

Point glyph_at(const GlyphRun& run, std::size_t i, Point origin) {
  return {origin.x + run.positions[i].x, origin.y + run.positions[i].y};
}

std::size_t mix(std::size_t h, double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return (h ^ bits) * 1099511628211ull;
}

std::size_t run_hash(const GlyphRun& run, Point origin, double rotate, const Place& place) {
  const cairo_matrix_t& m = place.matrix;
  std::size_t h = 14695981039346656037ull;
  h = mix(h, static_cast<double>(reinterpret_cast<std::uintptr_t>(run.font.typeface().get())));
  h = mix(h, run.font.size());
  for (double v : {rotate, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, place.tolerance}) h = mix(h, v);
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    const Point at = glyph_at(run, i, origin);
    h = mix(mix(mix(h, run.glyphs[i]), at.x), at.y);
  }
  return h;
}

bool matches(const Key& key, const GlyphRun& run, Point origin, double rotate, const Place& place) {
  if (key.typeface != run.font.typeface() || key.size != run.font.size() || key.rotate != rotate ||
      !same_place(key.place, place) || key.glyphs != run.glyphs) {
    return false;
  }
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    const Point at = glyph_at(run, i, origin);
    if (key.at[i].x != at.x || key.at[i].y != at.y) return false;
  }
  return true;
}

struct Mask {
  Key key;
  std::size_t hash = 0;
  std::once_flag made;
  // Set once `made` has run: the coverage over device pixels [x, x + w) ×
  // [y, y + h); null when the run cannot take a mask.
  cairo_surface_t* coverage = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::size_t> bare;  // glyphs without an outline or colour layers
  std::uint64_t last_use = 0;
  std::size_t bytes = 0;

  ~Mask() {
    if (coverage != nullptr) cairo_surface_destroy(coverage);
  }

  // `uncut_left`, `uncut_right`: the columns of the first fill, which the
  // run must stay within.
  void make(int uncut_left, int uncut_right) {
    PathData outline;
    const Font font(key.typeface, key.size, Edging::antialias);
    for (std::size_t i = 0; i < key.glyphs.size(); ++i) {
      if (append_turned_glyph(font, key.glyphs[i], key.at[i], key.rotate, &outline)) continue;
      // Colour glyphs draw their layers on the plain road.
      if (!colour_glyph_layers(key.typeface, key.glyphs[i]).empty()) return;
      bare.push_back(i);
    }
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    const auto reach = [&](Point p) {
      double dx = p.x, dy = p.y;
      cairo_matrix_transform_point(&key.place.matrix, &dx, &dy);
      x0 = std::min(x0, dx);
      y0 = std::min(y0, dy);
      x1 = std::max(x1, dx);
      y1 = std::max(y1, dy);
    };
    for (const PathSegment& s : outline.segments) {
      switch (s.kind) {
        case SegmentKind::move:
        case SegmentKind::line: reach(s.p0); break;
        case SegmentKind::quad: reach(s.p0), reach(s.p1); break;
        case SegmentKind::cubic: reach(s.p0), reach(s.p1), reach(s.p2); break;
        case SegmentKind::close: break;
        case SegmentKind::arc: return;
      }
    }
    // Control points bound the curves; a pixel more on each side.
    if (!(x0 <= x1 && y0 <= y1) || x1 - x0 > 1e6 || y1 - y0 > 1e6 || std::abs(x0) > 1e7 || std::abs(y0) > 1e7) return;
    x = static_cast<int>(std::floor(x0)) - 1;
    y = static_cast<int>(std::floor(y0)) - 1;
    const int x_end = static_cast<int>(std::ceil(x1)) + 1;
    if (x < uncut_left || x_end > uncut_right) return;  // the clip would cut it
    w = x_end - x;
    h = static_cast<int>(std::ceil(y1)) + 1 - y;
    if (w <= 0 || h <= 0 || static_cast<long>(w) * h > kMaxMaskPixels) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return;
    }
    cairo_surface_set_device_offset(surface, -x, -y);
    cairo_t* cr = cairo_create(surface);
    cairo_set_matrix(cr, &key.place.matrix);
    cairo_set_tolerance(cr, key.place.tolerance);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    append_cairo_path(cr, outline);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    coverage = surface;
    g_made.fetch_add(1, std::memory_order_relaxed);
  }
};

struct Store {
  std::mutex lock;
  std::unordered_multimap<std::size_t, std::shared_ptr<Mask>> masks;
  std::size_t bytes = 0;
  std::uint64_t clock = 0;

  // The oldest go first; a mask being made or painted stays alive in its user.
  void trim() {
    while (!masks.empty() && (bytes > kMaxBytes || masks.size() > kMaxMasks)) {
      auto oldest = masks.begin();
      for (auto it = masks.begin(); it != masks.end(); ++it) {
        if (it->second->last_use < oldest->second->last_use) oldest = it;
      }
      bytes -= oldest->second->bytes;
      masks.erase(oldest);
    }
  }
};

Store& store() {
  static Store* s = new Store;  // lives past the threads that draw
  return *s;
}

std::size_t key_bytes(const Key& key) {
  return sizeof(Mask) + key.glyphs.size() * sizeof(std::uint16_t) + key.at.size() * sizeof(Point);
}

std::shared_ptr<Mask> find_or_add(const GlyphRun& run, Point origin, double rotate, const Place& place) {
  const std::size_t hash = run_hash(run, origin, rotate, place);
  Store& s = store();
  std::lock_guard<std::mutex> hold(s.lock);
  auto [first, last] = s.masks.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (matches(it->second->key, run, origin, rotate, place)) {
      it->second->last_use = ++s.clock;
      return it->second;
    }
  }
  auto mask = std::make_shared<Mask>();
  mask->hash = hash;
  mask->key = {run.font.typeface(), run.font.size(), run.glyphs, {}, rotate, place};
  mask->key.at.reserve(run.glyphs.size());
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) mask->key.at.push_back(glyph_at(run, i, origin));
  mask->last_use = ++s.clock;
  mask->bytes = key_bytes(mask->key);
  s.bytes += mask->bytes;
  s.masks.emplace(hash, mask);
  s.trim();
  return mask;
}

void count_pixels(const std::shared_ptr<Mask>& mask) {
  if (mask->coverage == nullptr) return;
  const std::size_t pixels = static_cast<std::size_t>(cairo_image_surface_get_stride(mask->coverage)) * mask->h;
  Store& s = store();
  std::lock_guard<std::mutex> hold(s.lock);
  // Still kept: its pixels count against the bound.
  auto [first, last] = s.masks.equal_range(mask->hash);
  for (auto it = first; it != last; ++it) {
    if (it->second != mask) continue;
    mask->bytes += pixels;
    s.bytes += pixels;
    s.trim();
    return;
  }
}

bool whole(double v) { return v == std::floor(v); }

// Cairo's own blend for an opaque colour over a pixel at partial coverage
// (its fill of opaque spans), so a painted mask gives the fill's very bytes.
std::uint32_t mul8x2(std::uint32_t a, std::uint8_t b) {
  const std::uint32_t t = (a & 0x00ff00ffu) * b + 0x007f007fu;
  return ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}
std::uint32_t add8x2(std::uint32_t a, std::uint32_t b) {
  std::uint32_t t = a + b;
  t |= 0x01000100u - ((t >> 8) & 0x00ff00ffu);
  return t & 0x00ff00ffu;
}
std::uint32_t lerp(std::uint32_t src, std::uint8_t a, std::uint32_t dst) {
  const auto ia = static_cast<std::uint8_t>(~a);
  return add8x2(mul8x2(src, a), mul8x2(dst, ia)) | add8x2(mul8x2(src >> 8, a), mul8x2(dst >> 8, ia)) << 8;
}

// The ARGB32 pixel Cairo fills an opaque colour with.
std::uint32_t opaque_pixel(double r, double g, double b) {
  thread_local double last[3] = {-1, -1, -1};
  thread_local std::uint32_t pixel = 0;
  if (last[0] == r && last[1] == g && last[2] == b) return pixel;
  std::uint32_t out = 0;
  cairo_surface_t* one = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&out),
                                                             CAIRO_FORMAT_ARGB32, 1, 1, 4);
  cairo_t* cr = cairo_create(one);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(one);
  cairo_surface_destroy(one);
  last[0] = r, last[1] = g, last[2] = b;
  pixel = out;
  return pixel;
}

}  // namespace

bool fill_run_through_mask(cairo_t* cr, const GlyphRun& run, Point origin, double rotate,
                           std::vector<std::size_t>* bare) {
  if (!g_enabled.load(std::memory_order_relaxed) || run.glyphs.empty() || run.font.typeface() == nullptr ||
      run.positions.size() != run.glyphs.size()) {
    return false;
  }
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT) {
    return false;
  }
  cairo_pattern_t* source = cairo_get_source(cr);
  double r = 0, g = 0, b = 0, a = 0;
  if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID ||
      cairo_pattern_get_rgba(source, &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS || a != 1) {
    return false;  // a translucent fill blends its own way
  }
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  double ox = 0, oy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  if (sx != 1 || sy != 1 || !whole(ox) || !whole(oy)) return false;

  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  bool pixel_clip = clip->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; pixel_clip && i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clip->rectangles[i];
    pixel_clip = whole(c.x) && whole(c.y) && whole(c.width) && whole(c.height);
  }
  if (!pixel_clip) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }

  const int dx = static_cast<int>(ox), dy = static_cast<int>(oy);
  const int tw = cairo_image_surface_get_width(target);
  const int th = cairo_image_surface_get_height(target);
  if (clip->num_rectangles == 0 || run.glyphs.size() > kMaxMaskGlyphs) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  // Cairo cuts a filled outline at the sides of each clip rectangle, which
  // moves the coverage beside the cut; rows are cut cleanly. So the clip is
  // one column of rectangles, and the run's ink stays within it.
  int left = static_cast<int>(clip->rectangles[0].x);
  int right = static_cast<int>(clip->rectangles[0].x + clip->rectangles[0].width);
  for (int i = 1; i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clip->rectangles[i];
    if (static_cast<int>(c.x) != left || static_cast<int>(c.x + c.width) != right) {
      cairo_rectangle_list_destroy(clip);
      return false;
    }
  }
  left = std::max(left, -dx);
  right = std::min(right, tw - dx);
  // A run whose glyphs are not all placed within the clip's columns takes
  // the plain fill, which leaves out those outside (a long line scrolled
  // by); whether its ink stays within them is known once it is outlined.
  double ux0 = INFINITY, uy0 = INFINITY, ux1 = -INFINITY, uy1 = -INFINITY;
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    const Point at = glyph_at(run, i, origin);
    ux0 = std::min(ux0, at.x), uy0 = std::min(uy0, at.y), ux1 = std::max(ux1, at.x), uy1 = std::max(uy1, at.y);
  }
  double device_left = INFINITY, device_right = -INFINITY;
  for (const Point corner : {Point{ux0, uy0}, Point{ux1, uy0}, Point{ux0, uy1}, Point{ux1, uy1}}) {
    double cx = corner.x, cy = corner.y;
    cairo_matrix_transform_point(&m, &cx, &cy);
    device_left = std::min(device_left, cx);
    device_right = std::max(device_right, cx);
  }
  if (!(device_left >= left && device_right <= right)) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }

  const std::shared_ptr<Mask> mask = find_or_add(run, origin, rotate, {m, cairo_get_tolerance(cr)});
  std::call_once(mask->made, [&] {
    mask->make(left, right);
    count_pixels(mask);
  });
  if (mask->coverage == nullptr) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }

  const std::uint32_t pixel = opaque_pixel(r, g, b);
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const unsigned char* cov = cairo_image_surface_get_data(mask->coverage);
  const int cov_stride = cairo_image_surface_get_stride(mask->coverage);
  // Device rectangles do not overlap, so no pixel is blended twice.
  for (int i = 0; i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clip->rectangles[i];
    const int x0 = std::max({static_cast<int>(c.x), mask->x, -dx});
    const int y0 = std::max({static_cast<int>(c.y), mask->y, -dy});
    const int x1 = std::min({static_cast<int>(c.x + c.width), mask->x + mask->w, tw - dx});
    const int y1 = std::min({static_cast<int>(c.y + c.height), mask->y + mask->h, th - dy});
    for (int yy = y0; yy < y1; ++yy) {
      const unsigned char* in = cov + static_cast<std::ptrdiff_t>(yy - mask->y) * cov_stride;
      auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(yy + dy) * stride);
      for (int xx = x0; xx < x1; ++xx) {
        const std::uint8_t cover = in[xx - mask->x];
        if (cover == 0) continue;
        std::uint32_t& p = out[xx + dx];
        p = cover == 255 ? pixel : lerp(pixel, cover, p);
      }
    }
  }
  cairo_rectangle_list_destroy(clip);
  cairo_surface_mark_dirty(target);
  *bare = mask->bare;
  g_painted.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void set_glyph_masks_enabled(bool on) { g_enabled.store(on); }

GlyphMaskUse glyph_mask_use() {
  Store& s = store();
  std::lock_guard<std::mutex> hold(s.lock);
  return {s.masks.size(), s.bytes, g_made.load(), g_painted.load()};
}

}  // namespace svgscene::text_runs
