/*
 * Turns the picture behind an image element into straight-alpha pixels and answers questions about
 * their size, single values and mean colour. A reference is loaded, decoded through cairo and
 * copied into an immutable bitmap, which a small mutex-guarded list keeps per node for later
 * calls. A separate mapping, built from the element's placement and transforms, carries points
 * between document and pixel coordinates. Averaging needs both: the outline's box is taken into
 * pixel space to choose a grid of pixels, and those inside the outline are weighted by alpha.
 */
#include "vector-engine/effects/image_sampling.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/reference_scope.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/render/image_loading.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// One decoded picture per node id. The bitmap may be null: a failed decode is remembered too, so
// the same reference is not loaded again on every call.
struct CacheEntry {
  std::uint64_t node = 0;
  std::string href;
  std::string base_folder;
  BitmapRef bitmap;
  // Rank of the last use, not a time; the entry with the lowest stamp is evicted first.
  std::uint64_t stamp = 0;
};

// Guards both the list and the stamp counter; hold it for any access to either.
std::mutex cache_lock;
std::list<CacheEntry> cache;
std::uint64_t next_stamp = 0;

// Compares the local name, so a prefixed tag such as "svg:image" also matches.
bool is_image(const Node& element) {
  return element.type == NodeType::element && local_name(element.tag) == "image";
}

// Copies the pixels, so the caller may release the surface afterwards. Reading whole 32-bit words
// keeps the channel shifts independent of byte order; the result is always R, G, B, A in memory.
BitmapRef bitmap_from_surface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = cairo_image_surface_get_width(surface);
  bitmap->height = cairo_image_surface_get_height(surface);
  // Surface rows may be padded, while the bitmap's rows are packed, so the two offsets are
  // computed separately.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (data == nullptr || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
  bitmap->pixels.resize(std::size_t(bitmap->width) * std::size_t(bitmap->height) * 4);
  for (std::int32_t y = 0; y < bitmap->height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
    std::uint8_t* out = bitmap->pixels.data() + std::size_t(y) * std::size_t(bitmap->width) * 4;
    for (std::int32_t x = 0; x < bitmap->width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      // Undoes cairo's premultiplied alpha with rounding: alpha 128 and stored 64 give (64 * 255 +
      // 64) / 128 = 128. Zero alpha gives 0 instead of dividing by zero, and the cap holds a
      // channel larger than its alpha at 255.
      auto straight = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      out[x * 4 + 0] = std::uint8_t(straight((p >> 16) & 0xFF));
      out[x * 4 + 1] = std::uint8_t(straight((p >> 8) & 0xFF));
      out[x * 4 + 2] = std::uint8_t(straight(p & 0xFF));
      out[x * 4 + 3] = std::uint8_t(a);
    }
  }
  return bitmap;
}

// Leaves `out` untouched and returns false when the matrix is close to flattening the plane; the
// negated comparison also rejects a NaN determinant.
bool inverse(const Mat3& m, Mat3* out) {
  const double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-12)) return false;
  *out = {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
  return true;
}

std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  std::string token;
  for (char c : text) {
    if (is_ascii_space(c)) {
      if (!token.empty()) out.push_back(std::move(token));
      // A moved-from string has unspecified content, so it is cleared before being reused.
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) out.push_back(std::move(token));
  return out;
}

// Share of the spare room placed before the picture: 0 for Min, 1 for Max, and one half for Mid or
// anything unrecognised.
double align_factor(std::string_view text) { return text == "Min" ? 0 : text == "Max" ? 1 : 0.5; }

}  // namespace

BitmapRef decode_image_href(std::string_view href, const std::string& base_folder) {
  const std::string ref = trim(href);
  if (ref.empty()) return nullptr;
  // Only the copy used for the comparison is lowercased; the loader gets the reference in its own
  // case, which matters for paths and Base64. The comma cannot come before position 5, because the
  // matched prefix holds none.
  if (ascii_lower(std::string_view(ref).substr(0, 5)) == "data:") {
    const std::size_t comma = ref.find(',');
    if (comma == std::string::npos || ascii_lower(std::string_view(ref).substr(5, comma - 5)).find("base64") ==
                                          std::string::npos) {
      return nullptr;
    }
  }
  std::string bytes;
  if (!renderer::load_image_bytes(ref, platform::ReferenceScope::document(base_folder), &bytes) ||
      renderer::looks_like_svg(bytes)) {
    return nullptr;
  }
  ImageRef surface = decode_image(bytes);
  return surface ? bitmap_from_surface(surface.get()) : nullptr;
}

// Does not check the tag; the callers here test is_image first. The returned reference keeps the
// pixels alive even if the entry is evicted meanwhile.
BitmapRef image_bitmap(const Node& element, const std::string& base_folder) {
  const std::string href = element.href();
  if (href.empty()) return nullptr;
  if (element.id == 0) return decode_image_href(href, base_folder);
  {
    std::lock_guard<std::mutex> hold(cache_lock);
    for (CacheEntry& entry : cache) {
      if (entry.node == element.id && entry.href == href && entry.base_folder == base_folder) {
        entry.stamp = ++next_stamp;
        return entry.bitmap;
      }
    }
  }
  // Decoding a large picture must not hold up every other caller.
  BitmapRef bitmap = decode_image_href(href, base_folder);
  // The lock was dropped while decoding, so the list must be searched again. This time the node id
  // alone decides: an entry with an older reference, or one added by another thread in between, is
  // overwritten, which keeps one entry per node.
  std::lock_guard<std::mutex> hold(cache_lock);
  for (CacheEntry& entry : cache) {
    if (entry.node == element.id) {
      entry.href = href;
      entry.base_folder = base_folder;
      entry.bitmap = bitmap;
      entry.stamp = ++next_stamp;
      return bitmap;
    }
  }
  // Evicting before the push keeps the list within its limit.
  if (cache.size() >= kImageBitmapCacheSize) {
    cache.erase(std::min_element(cache.begin(), cache.end(),
                                 [](const CacheEntry& a, const CacheEntry& b) { return a.stamp < b.stamp; }));
  }
  cache.push_back({element.id, href, base_folder, bitmap, ++next_stamp});
  return bitmap;
}

ImageSize image_pixel_size(const Node& element, const std::string& base_folder) {
  if (!is_image(element)) return {};
  const BitmapRef bitmap = image_bitmap(element, base_folder);
  if (!bitmap) return {};
  return {true, bitmap->width, bitmap->height};
}

// Outside the bitmap the result is not ok. A fully transparent pixel inside it is ok with alpha 0,
// unlike a mean over transparent pixels.
ColorSample bitmap_pixel(const Bitmap& bitmap, std::int64_t column, std::int64_t row) {
  if (column < 0 || row < 0 || column >= bitmap.width || row >= bitmap.height) return {};
  const std::uint8_t* p = bitmap.pixels.data() + (std::size_t(row) * std::size_t(bitmap.width) + std::size_t(column)) * 4;
  return {true, p[0], p[1], p[2], p[3] / 255.0, 1};
}

ColorSample image_pixel_at(const Node& element, std::int32_t column, std::int32_t row, const std::string& base_folder) {
  if (!is_image(element)) return {};
  const BitmapRef bitmap = image_bitmap(element, base_folder);
  return bitmap ? bitmap_pixel(*bitmap, column, row) : ColorSample{};
}

ImageMapping image_pixel_mapping(const Node& root, const Node& element, const std::string& base_folder) {
  ImageMapping out;
  if (!is_image(element)) return out;
  const BitmapRef bitmap = image_bitmap(element, base_folder);
  const double width = element.num_attr("width", 0), height = element.num_attr("height", 0);
  if (!bitmap || !(width > 0) || !(height > 0)) return out;
  const double x = element.num_attr("x", 0), y = element.num_attr("y", 0);
  double fx = 0.5, fy = 0.5;
  bool none = false, slice = false;
  if (const std::optional<std::string> par = element.attr_opt("preserveAspectRatio")) {
    const std::vector<std::string> parts = tokens(*par);
    std::size_t i = 0;
    // A leading "defer" is skipped so that the alignment is read from the next token.
    if (i < parts.size() && ascii_lower(parts[i]) == "defer") ++i;
    if (i < parts.size()) {
      const std::string& align = parts[i];
      if (ascii_lower(align) == "none") {
        none = true;
      } else if (align.size() > 3 && align.find('Y') != std::string::npos) {
        // The text between the first letter and 'Y' aligns horizontally, the rest vertically:
        // "xMidYMax" splits into "Mid" and "Max", giving 0.5 and 1.
        const std::size_t at = align.find('Y');
        fx = align_factor(std::string_view(align).substr(1, at - 1));
        fy = align_factor(std::string_view(align).substr(at + 1));
      }
      ++i;
    }
    slice = i < parts.size() && ascii_lower(parts[i]) == "slice";
  }
  double sx = width / bitmap->width, sy = height / bitmap->height;
  // The smaller scale fits the whole picture, the larger covers the box. A 200 × 100 bitmap in a
  // 100 × 100 box has scales 0.5 and 1: fitted and centred it is 50 high and moves down 25; with
  // "slice" it is 200 wide and moves left 50.
  if (!none) sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
  const double tx = x + (width - bitmap->width * sx) * fx;
  const double ty = y + (height - bitmap->height * sy) * fy;
  const Mat3 world = element.id != 0 ? world_transform(root, element.id) : Mat3{};
  // The placement applies first, then the element's transforms; a node without an id gets no
  // transforms.
  out.to_document = world * Mat3{sx, 0, 0, sy, tx, ty};
  out.ok = inverse(out.to_document, &out.to_pixel);
  return out;
}

ColorSample average_image_color(const Node& root, const Node& element, const PathData& path, bool even_odd,
                                std::int32_t samples, const std::string& base_folder) {
  if (path.segments.empty() || !is_image(element)) return {};
  const BitmapRef bitmap = image_bitmap(element, base_folder);
  if (!bitmap) return {};
  return average_bitmap_color(*bitmap, image_pixel_mapping(root, element, base_folder), path, even_odd, samples);
}

namespace {

// A one-contour quadrilateral of lines whose corners all land on the
// corners of their upright box in pixel space: a pixel centre lies inside
// exactly when it lies in that box, so no point-in-path test is needed.
bool is_upright_in_pixels(const PathData& path, const Mat3& to_pixel, const Rect& pixels) {
  std::vector<Point> corners;
  for (const PathSegment& s : path.segments) {
    if (s.kind == SegmentKind::close) continue;
    if ((s.kind != SegmentKind::move || !corners.empty()) && s.kind != SegmentKind::line) return false;
    corners.push_back(to_pixel.apply(s.p0));
    if (corners.size() > 5) return false;
  }
  // An outline may draw its last edge back to the start as well as closing, so a repeated fifth
  // corner is dropped.
  if (corners.size() == 5 && near_point(corners.front(), corners.back(), 1e-9)) corners.pop_back();
  if (corners.size() != 4) return false;
  const auto on = [](double v, double a, double b) { return std::abs(v - a) < 1e-9 || std::abs(v - b) < 1e-9; };
  for (const Point& c : corners)
    if (!on(c.x, pixels.x0, pixels.x1) || !on(c.y, pixels.y0, pixels.y1)) return false;
  // Each edge runs along one axis.
  for (std::size_t i = 0; i < 4; ++i) {
    const Point a = corners[i], b = corners[(i + 1) % 4];
    // Corners visited in bow-tie order also lie on the box, but have diagonal edges and are
    // rejected here.
    if (std::abs(a.x - b.x) > 1e-9 && std::abs(a.y - b.y) > 1e-9) return false;
  }
  return true;
}

}  // namespace

ColorSample average_bitmap_color(const Bitmap& picture, const ImageMapping& mapping, const PathData& path,
                                 bool even_odd, std::int32_t samples) {
  const Bitmap* bitmap = &picture;
  const Rect box = path_bounds(path);
  if (path.segments.empty() || !mapping.ok || box.empty()) return {};
  Rect pixels;
  for (Point corner : {Point{box.x0, box.y0}, Point{box.x1, box.y0}, Point{box.x0, box.y1}, Point{box.x1, box.y1}}) {
    pixels.add(mapping.to_pixel.apply(corner));
  }
  // Widened to whole pixels and clipped to the bitmap, the end exclusive: 2.6 to 7.2 gives columns
  // 2 to 7. An outline wholly off the picture ends below, before the centre fallback.
  const double c0 = std::max(0.0, std::floor(pixels.x0)), c1 = std::min(double(bitmap->width), std::ceil(pixels.x1));
  const double r0 = std::max(0.0, std::floor(pixels.y0)), r1 = std::min(double(bitmap->height), std::ceil(pixels.y1));
  if (!(c0 < c1) || !(r0 < r1)) return {};
  const double per_axis = samples < 1 ? 32 : samples;
  // Rounding the step up caps the work at `per_axis` samples each way: 100 columns at 32 give a
  // step of 4, so 25 are visited.
  const auto step_x = std::int64_t(std::max(1.0, std::ceil((c1 - c0) / per_axis)));
  const auto step_y = std::int64_t(std::max(1.0, std::ceil((r1 - r0) / per_axis)));
  double sum_r = 0, sum_g = 0, sum_b = 0, sum_a = 0;
  std::int64_t count = 0;
  const bool upright = is_upright_in_pixels(path, mapping.to_pixel, pixels);
  for (auto j = std::int64_t(r0); j < std::int64_t(r1); j += step_y) {
    for (auto i = std::int64_t(c0); i < std::int64_t(c1); i += step_x) {
      if (upright) {
        const double cx = double(i) + 0.5, cy = double(j) + 0.5;
        if (cx < pixels.x0 || cx >= pixels.x1 || cy < pixels.y0 || cy >= pixels.y1) continue;
      } else if (!path_contains(path, mapping.to_document.apply({i + 0.5, j + 0.5}), even_odd)) {
        continue;
      }
      const std::uint8_t* p = bitmap->pixels.data() + (std::size_t(j) * std::size_t(bitmap->width) + std::size_t(i)) * 4;
      const double a = p[3] / 255.0;
      // Weighting by alpha keeps the hidden colour of transparent pixels out: opaque red beside a
      // clear blue pixel averages to pure red with alpha 0.5.
      sum_r += p[0] * a;
      sum_g += p[1] * a;
      sum_b += p[2] * a;
      sum_a += a;
      ++count;
    }
  }
  // An outline smaller than a pixel, or lying between sampled ones, can miss every centre.
  if (count == 0) {
    const Point centre = mapping.to_pixel.apply({(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
    return bitmap_pixel(*bitmap, std::int64_t(std::floor(centre.x)), std::int64_t(std::floor(centre.y)));
  }
  ColorSample out;
  out.samples = count;
  // With only transparent pixels there is no colour to report: the result is not ok, though
  // `samples` still tells how many were inside.
  if (!(sum_a > 0)) return out;
  auto channel = [sum_a](double sum) { return std::int32_t(std::clamp(std::lround(sum / sum_a), 0L, 255L)); };
  out.ok = true;
  out.r = channel(sum_r);
  out.g = channel(sum_g);
  out.b = channel(sum_b);
  out.alpha = sum_a / double(count);
  return out;
}

}  // namespace svgscene
