// The raster members of "__scene": the pixels behind an image element and
// the mapping between its pixels and document coordinates. References are
// read only from data: URLs, the document's folder and the files the user
// linked.

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/reference_scope.h"
#include "script-engine/script_context.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/render/image_loading.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

using json = nlohmann::json;

// Decoded pixels that scripts read through the raster members. image_node turns a handle into a
// placed image element, raster_of checks the reference and finds or decodes its pixels, and
// pixel_to_document with invert ties those pixels to document coordinates. Once in the cache a
// raster is const and shared, so a member can go on reading it after its entry was pushed out.
struct ScriptRaster {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows from the top
};

// The three fields before the raster form the key. The folder is one of them because the same
// relative href leads to different files from different folders.
struct CachedRaster {
  std::uint64_t id = 0;
  std::string href;
  std::string base_dir;
  std::shared_ptr<const ScriptRaster> raster;
};

// Guards the list below, which outlives a single run. It is held for lookups and inserts, not
// while an image is decoded.
std::mutex cache_lock;
std::list<CachedRaster> cache;  // most recently used first
// Bounds memory by entry count, not by bytes: a raster takes width * height * 4 bytes, so one of
// 4000 x 3000 holds 48 million.
constexpr std::size_t kRasterCacheSize = 6;

std::shared_ptr<const ScriptRaster> decode_raster(const RunCtx& run, const std::string& href) {
  std::string bytes;
  // Bytes that look like SVG are turned away before the decoder sees them; the members then answer
  // null as for an unreadable file.
  if (!renderer::load_image_bytes(href, run_scope(run), &bytes) || renderer::looks_like_svg(bytes)) return nullptr;
  ImageRef surface = decode_image(bytes);
  if (!surface) return nullptr;
  // Cairo asks for a flush before the surface memory is read directly, so that pending drawing has
  // reached it.
  cairo_surface_flush(surface.get());
  auto raster = std::make_shared<ScriptRaster>();
  raster->width = cairo_image_surface_get_width(surface.get());
  raster->height = cairo_image_surface_get_height(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  // Must come before the resize: a negative size cast to size_t would ask for an enormous buffer.
  if (!data || raster->width <= 0 || raster->height <= 0) return nullptr;
  // Widened before multiplying, as 30000 x 30000 x 4 is 3.6 billion and would overflow 32 bits.
  raster->rgba.resize(std::size_t(raster->width) * std::size_t(raster->height) * 4);
  for (int y = 0; y < raster->height; ++y) {
    // Rows are found by the stride, which may be larger than width * 4; the output rows are packed
    // without padding.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
    std::uint8_t* out = raster->rgba.data() + std::size_t(y) * std::size_t(raster->width) * 4;
    for (int x = 0; x < raster->width; ++x) {
      const std::uint32_t p = row[x];
      // The pixel is read as one native 32-bit word with alpha in the top byte, so the shifts hold
      // for either byte order.
      const std::uint32_t a = p >> 24;
      // Undoes the premultiplied alpha, rounding to nearest: c = 64 with a = 128 gives (16320 +
      // 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by zero; the cap
      // handles a channel larger than its alpha.
      auto un = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      out[x * 4 + 0] = std::uint8_t(un((p >> 16) & 0xFF));
      out[x * 4 + 1] = std::uint8_t(un((p >> 8) & 0xFF));
      out[x * 4 + 2] = std::uint8_t(un(p & 0xFF));
      out[x * 4 + 3] = std::uint8_t(a);
    }
  }
  return raster;
}

// Pending nodes give null even when their tag is "image", since the raster members need a node
// that stands in the scene.
const Node* image_node(RunCtx& run, std::uint64_t handle) {
  ResolvedNode r = resolve_handle(run, handle);
  if (!r.node || local_name(r.node->tag) != "image") return nullptr;
  return r.node;
}

// Gives the pixels of an image element or null. The order is permission, cache, decode: a cached
// raster must not answer for a file this run may not read.
std::shared_ptr<const ScriptRaster> raster_of(RunCtx& run, const Node& node) {
  const std::string href = node.href();
  if (href.empty()) return nullptr;
  // Asked before the cache, which other runs and documents filled.
  const std::string ref = trim(href);
  // A data: reference carries its own bytes and needs no file permission; its prefix is matched in
  // any letter case.
  if (ascii_lower(ref.substr(0, 5)) != "data:" && !platform::reference_file(ref, run_scope(run))) return nullptr;
  {
    // This lock ends with its block, so a slow decode does not hold up other threads. Two threads
    // may then decode the same image, which costs time but leaves both with valid pixels.
    std::lock_guard<std::mutex> hold(cache_lock);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->id == node.id && it->href == href && it->base_dir == run.base_dir) {
        // Moves the found entry to the front without copying it, which keeps the list in order of
        // use for the eviction below.
        cache.splice(cache.begin(), cache, it);
        return cache.front().raster;
      }
    }
  }
  std::shared_ptr<const ScriptRaster> raster = decode_raster(run, href);
  // Failures are not cached, so the next call tries the reference again.
  if (!raster) return nullptr;
  std::lock_guard<std::mutex> hold(cache_lock);
  cache.push_front({node.id, href, run.base_dir, raster});
  // Drops the least recently used entry. Callers that still hold its raster keep it alive through
  // their shared pointer.
  if (cache.size() > kRasterCacheSize) cache.pop_back();
  return raster;
}

// The pixel-to-document matrix; false when it cannot be formed.
bool pixel_to_document(RunCtx& run, const Node& node, const ScriptRaster& raster, Mat3* out) {
  const double w = node.num_attr("width", 0), h = node.num_attr("height", 0);
  // Written as negated comparisons so that NaN is refused too.
  if (!(w > 0) || !(h > 0) || raster.width <= 0 || raster.height <= 0) return false;
  renderer::ViewBox box{0, 0, double(raster.width), double(raster.height)};
  const AspectRatio ar = renderer::parseAspectRatio(node.attr("preserveAspectRatio"));
  // The rightmost matrix applies first: pixels are fitted into the width x height box, then moved
  // to x, y. A 100 x 50 raster in a 200 x 100 element at x = 10, y = 0 is scaled by 2, so pixel
  // (5, 5) lands at (20, 10).
  const Mat3 place = Mat3::translate(node.num_attr("x", 0), node.num_attr("y", 0)) *
                     renderer::view_box_matrix(w, h, box, ar);
  *out = world_transform(run.scene, node.id) * place;
  return true;
}

bool invert(const Mat3& m, Mat3* out) {
  const double det = m.a * m.d - m.b * m.c;
  // Refuses a matrix that flattens the plane, and one whose determinant is NaN. `out` stays
  // untouched then.
  if (!(std::fabs(det) > 1e-12)) return false;
  out->a = m.d / det;
  out->b = -m.b / det;
  out->c = -m.c / det;
  out->d = m.a / det;
  // The inverse offset undoes the translation after scaling: for a = d = 2, e = 10 and the rest 0,
  // det is 4 and this gives -20 / 4 = -5, so x = 10 maps back to 0.
  out->e = (m.c * m.f - m.d * m.e) / det;
  out->f = (m.b * m.e - m.a * m.f) / det;
  return true;
}

// Floors instead of truncating, so -0.5 becomes -1 and falls outside the raster rather than on
// pixel 0. The limits are tested first because converting an out-of-range double to an integer is
// undefined.
std::int32_t saturated_floor(double v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  if (f <= -2147483648.0) return INT32_MIN;
  if (f >= 2147483647.0) return INT32_MAX;
  return std::int32_t(f);
}

// Colour channels are given as 0 to 255 but alpha as 0 to 1. Coordinates outside the raster give
// null, which includes the saturated extremes.
JSValueRef pixel_value(JSContextRef ctx, const ScriptRaster& raster, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= raster.width || y >= raster.height) return JSValueMakeNull(ctx);
  const std::uint8_t* p = raster.rgba.data() + (std::size_t(y) * std::size_t(raster.width) + std::size_t(x)) * 4;
  return js_number_array(ctx, {double(p[0]), double(p[1]), double(p[2]), p[3] / 255.0});
}

}  // namespace

platform::ReferenceScope run_scope(const RunCtx& run) {
  platform::ReferenceScope scope = platform::ReferenceScope::document(run.base_dir);
  scope.bound = run.base_dir;
  // The scope keeps a pointer into the run, so it must not outlive it.
  scope.placed = &run.linked_files;
  return scope;
}

// Answers the decoded pixel size, whatever the element's width and height attributes say. Like the
// other members it dereferences the current run unchecked and so must be called within one.
JSValueRef scene_raster_size(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                             JSValueRef*) {
  RunCtx& run = *current_run();
  const Node* node = image_node(run, count > 0 ? js_handle(ctx, args[0]) : 0);
  std::shared_ptr<const ScriptRaster> raster = node ? raster_of(run, *node) : nullptr;
  if (!raster) return JSValueMakeNull(ctx);
  return js_number_array(ctx, {double(raster->width), double(raster->height)});
}

JSValueRef scene_raster_pixel(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                              JSValueRef*) {
  RunCtx& run = *current_run();
  const Node* node = image_node(run, count > 0 ? js_handle(ctx, args[0]) : 0);
  std::shared_ptr<const ScriptRaster> raster = node ? raster_of(run, *node) : nullptr;
  if (!raster) return JSValueMakeNull(ctx);
  // Coordinates are pixels of the raster, not document units; one that was not passed counts as 0.
  const std::int32_t x = saturated_floor(count > 1 ? js_number(ctx, args[1]) : 0);
  const std::int32_t y = saturated_floor(count > 2 ? js_number(ctx, args[2]) : 0);
  return pixel_value(ctx, *raster, x, y);
}

JSValueRef scene_raster_matrix(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                               JSValueRef*) {
  RunCtx& run = *current_run();
  const Node* node = image_node(run, count > 0 ? js_handle(ctx, args[0]) : 0);
  std::shared_ptr<const ScriptRaster> raster = node ? raster_of(run, *node) : nullptr;
  Mat3 forward, inverse;
  if (!raster || !pixel_to_document(run, *node, *raster, &forward) || !invert(forward, &inverse)) {
    return JSValueMakeNull(ctx);
  }
  // Twelve numbers, document to pixel first and pixel to document after it. For a forward matrix
  // of scale 2 and offset (10, 0) they are 0.5, 0, 0, 0.5, -5, 0, then 2, 0, 0, 2, 10, 0.
  return js_number_array(ctx, {inverse.a, inverse.b, inverse.c, inverse.d, inverse.e, inverse.f, forward.a, forward.b,
                               forward.c, forward.d, forward.e, forward.f});
}

JSValueRef scene_raster_average(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                                JSValueRef*) {
  RunCtx& run = *current_run();
  const Node* node = image_node(run, count > 0 ? js_handle(ctx, args[0]) : 0);
  if (!node) return JSValueMakeNull(ctx);
  // Parsing without exceptions: malformed text yields a discarded value, which the object test
  // turns into null, and nothing is thrown into the script engine that called.
  const json region = json::parse(count > 1 ? js_text(ctx, args[1]) : std::string(), nullptr, false);
  if (!region.is_object()) return JSValueMakeNull(ctx);
  PathData area;
  auto rect = region.find("rect");
  auto of = region.find("node");
  // "rect" is x, y, width, height in document coordinates and wins over "node" when both are
  // usable. Entries that are no numbers count as 0.
  if (rect != region.end() && rect->is_array() && rect->size() >= 4) {
    double v[4];
    for (int i = 0; i < 4; ++i) v[i] = (*rect)[std::size_t(i)].is_number() ? (*rect)[std::size_t(i)].get<double>() : 0;
    area.move_to({v[0], v[1]});
    area.line_to({v[0] + v[2], v[1]});
    area.line_to({v[0] + v[2], v[1] + v[3]});
    area.line_to({v[0], v[1] + v[3]});
    area.close();
  } else if (of != region.end() && of->is_number()) {
    const double h = of->get<double>();
    // The upper bound lies just below 2 to the 64th, which keeps the conversion to an integer
    // defined.
    const std::uint64_t handle = std::isfinite(h) && h > 0 && h < 1.8e19 ? std::uint64_t(h) : 0;
    ResolvedNode target = resolve_handle(run, handle);
    if (!target.node) return JSValueMakeNull(ctx);
    area = shape_path(*target.node);
    if (!area.segments.empty()) {
      // Samples are tested in document coordinates, so the outline has to be brought there first.
      area.transform(world_transform(run.scene, target.node->id));
    } else {
      Rect box;
      accumulate_script_box(run, handle, box);
      if (box.empty()) return JSValueMakeNull(ctx);
      area.move_to({box.x0, box.y0});
      area.line_to({box.x1, box.y0});
      area.line_to({box.x1, box.y1});
      area.line_to({box.x0, box.y1});
      area.close();
    }
  } else {
    return JSValueMakeNull(ctx);
  }
  bool even_odd = false;
  if (auto e = region.find("evenOdd"); e != region.end()) {
    even_odd = e->is_boolean() ? e->get<bool>() : e->is_number() ? e->get<double>() != 0 : false;
  }
  long samples = 32;
  if (auto s = region.find("samples"); s != region.end() && s->is_number()) {
    const double n = s->get<double>();
    // Fractions are cut, so 2.7 samples become 2. Values outside 1 to 4095 fall back to 32, which
    // bounds the work of the nested loops.
    samples = std::isfinite(n) && n >= 1 && n < 4096 ? long(n) : 32;
  }
  // Fetched after the region has been read, so a malformed region costs no decoding.
  std::shared_ptr<const ScriptRaster> raster = raster_of(run, *node);
  Mat3 forward, inverse;
  if (!raster || !pixel_to_document(run, *node, *raster, &forward) || !invert(forward, &inverse)) {
    return JSValueMakeNull(ctx);
  }
  const Rect bounds = path_bounds(area);
  if (bounds.empty()) return JSValueMakeNull(ctx);
  // The part of the raster the region's box covers, in pixels.
  Rect pixels;
  // All four corners are mapped because under rotation or skew any of them may become an extreme
  // in pixel space.
  for (Point corner : {Point{bounds.x0, bounds.y0}, Point{bounds.x1, bounds.y0}, Point{bounds.x0, bounds.y1},
                       Point{bounds.x1, bounds.y1}}) {
    pixels.add(inverse.apply(corner));
  }
  const double px0 = std::max(0.0, std::floor(pixels.x0)), py0 = std::max(0.0, std::floor(pixels.y0));
  const double px1 = std::min(double(raster->width), std::ceil(pixels.x1));
  const double py1 = std::min(double(raster->height), std::ceil(pixels.y1));
  // Also true when the region lies wholly beside the raster: clamping leaves the range empty.
  if (!(px1 > px0) || !(py1 > py0)) return JSValueMakeNull(ctx);
  // Never below one pixel, so small regions are read pixel by pixel. With 32 samples, 320 pixels
  // give a step of 10 and 20 pixels a step of 1.
  const double step_x = std::max(1.0, (px1 - px0) / double(samples));
  const double step_y = std::max(1.0, (py1 - py0) / double(samples));
  double sum_r = 0, sum_g = 0, sum_b = 0, sum_a = 0;
  long counted = 0;
  for (double sy = py0; sy < py1; sy += step_y) {
    for (double sx = px0; sx < px1; sx += step_x) {
      const std::int32_t x = std::int32_t(sx), y = std::int32_t(sy);
      // The pixel's centre decides whether it belongs to the region, tested against the true
      // outline and not just its box.
      if (!path_contains(area, forward.apply({x + 0.5, y + 0.5}), even_odd)) continue;
      const std::uint8_t* p = raster->rgba.data() + (std::size_t(y) * std::size_t(raster->width) + std::size_t(x)) * 4;
      const double a = p[3] / 255.0;
      // Colours are weighted by alpha so that transparent pixels do not tint the result: one
      // opaque red and one fully transparent pixel average to red 255 with alpha 0.5.
      sum_r += p[0] * a;
      sum_g += p[1] * a;
      sum_b += p[2] * a;
      sum_a += a;
      ++counted;
    }
  }
  // A region can slip between the sampled centres. One spanning 3.0 to 3.2 pixels misses the
  // centre at 3.5, so the pixel under the middle of its box, here 3, answers instead.
  if (counted == 0) {
    const Point centre = inverse.apply({(bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2});
    return pixel_value(ctx, *raster, saturated_floor(centre.x), saturated_floor(centre.y));
  }
  // Every sample was fully transparent: there is no colour to average and the division below would
  // be by zero.
  if (sum_a <= 0) return JSValueMakeNull(ctx);
  auto channel = [&](double sum) { return std::clamp(std::round(sum / sum_a), 0.0, 255.0); };
  return js_number_array(ctx, {channel(sum_r), channel(sum_g), channel(sum_b), sum_a / double(counted)});
}

}  // namespace svgscene
