/*
 * Draws a smart object layer's stored source under its placement matrix and hands the pixels out
 * as separate planes or interleaved RGBA. Both public converters call render, which picks the
 * raster or the vector route; each route measures its source in points, turns that into a clipped
 * pixel box, and paints through Cairo into a buffer that the result owns. The vector route first
 * needs SVG text, which for PDF-based sources may come from a small process-wide page cache
 * guarded by a mutex. An empty box counts as success with no surface, so callers test the bounds
 * before they ask for pixels.
 */
#include "raster-formats/smart-object/smart_object_render.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <cmath>
#include <list>
#include <mutex>

#include "raster-formats/smart-object/pdf_to_svg.h"
#include "raster-formats/smart-object/smart_object_sources.h"
#include "vector-engine/export/css_flattening.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

namespace photodoc {

namespace smart_object {

namespace {

// The hash only rules out mismatches quickly. The full source bytes are kept and compared as well,
// so two files with the same hash can't be given each other's page.
struct PdfPageEntry {
  std::uint64_t hash = 0;
  std::int32_t page = 0;
  std::vector<std::uint8_t> bytes;  // what the page was converted from
  std::string svg;
};

// The mutex must be held for any access to the list. A list lets a hit move to the front by
// relinking its node, without copying the bytes or the SVG.
struct PdfPageCache {
  std::mutex mutex;
  std::list<PdfPageEntry> entries;  // most recently used first
};

PdfPageCache& pdf_cache() {
  static PdfPageCache cache;
  return cache;
}

// The stored bytes count as well as the recorded kind: a layer recorded as a vector kind whose
// bytes look like a TIFF or another known raster format still takes the raster route.
bool raster_road(const SmartObjectLayer& layer) {
  return layer.source_kind == TIFF || layer.source_kind == Image || looks_like_tiff(layer.source_bytes) ||
         sniff_raster_magic(layer.source_bytes);
}

std::string name_or(const SmartObjectLayer& layer, const char* fallback) {
  return layer.source_name.empty() ? std::string(fallback) : layer.source_name;
}

// The layer's box at `dpi` within `clip`; false with a sentence when it is
// wider than a plane.
bool placed_box(const SmartObjectLayer& layer, double w, double h, double dpi, const IRect& clip, IRect& box,
                std::string* error) {
  box = {};
  double rect[4];
  // When the rectangle can't be computed the box stays empty, and the function then reports
  // success with nothing to draw.
  if (placed_size_px(layer.placement_matrix.data(), w, h, dpi, rect)) box = pixel_box(rect);
  if (!clip.empty()) box = intersect(box, clip);
  if (box.empty()) return true;
  // The width is tested after clipping, so an object 40000 px wide passes when the clip cuts it to
  // 1000 px, and fails when the clip is empty.
  if (box.width() > kMaxPlaneWidth) {
    if (error != nullptr)
      *error = "placed object is wider than a plane can be (" + std::to_string(box.width()) + " > " +
               std::to_string(kMaxPlaneWidth) + " px)";
    return false;
  }
  return true;
}

// A transparent surface over `pixels`, which it draws into.
svgscene::ImageRef make_surface(const IRect& box, std::vector<std::uint8_t>& pixels, std::string* error) {
  svgscene::ImageRef surface;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, box.width());
  try {
    // Cairo returns -1 for a width it can't handle. The buffer then stays empty, as it does when
    // memory runs out, and both cases end in the one error below.
    if (stride == box.width() * 4) pixels.assign(static_cast<std::size_t>(stride) * box.height(), 0);
  } catch (const std::bad_alloc&) {
    pixels.clear();
  }
  // The surface borrows this memory. The vector must not be resized or freed while the surface is
  // still drawn to; moving it is fine, because a move keeps the same buffer.
  if (!pixels.empty())
    surface = svgscene::adopt_surface(
        cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, box.width(), box.height(), stride));
  if (!surface) {
    pixels.clear();
    if (error != nullptr) *error = "SkSurfaces::Raster failed";
  }
  return surface;
}

// Cairo's native-endian premultiplied ARGB words as R, G, B, A bytes,
// premultiplied or straight; `out` may be `in` itself.
void argb_to_rgba(const std::uint8_t* in, std::uint8_t* out, std::size_t count, bool premultiplied) {
  for (std::size_t i = 0; i < count; ++i, in += 4, out += 4) {
    std::uint32_t px;
    // The whole word is read before any byte is written, which is what makes converting in place
    // possible.
    std::memcpy(&px, in, 4);
    const std::uint32_t a = px >> 24;
    std::uint32_t r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
    // Straight colour is the stored value × 255 / alpha, rounded to nearest: red 64 at alpha 128
    // gives (16320 + 64) / 128 = 128. A channel larger than its alpha would pass 255, hence the
    // cap.
    if (!premultiplied && a != 255) {
      if (a == 0) {
        r = g = b = 0;
      } else {
        r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
      }
    }
    out[0] = static_cast<std::uint8_t>(r);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(b);
    out[3] = static_cast<std::uint8_t>(a);
  }
}

// Translate to the box, scale to the resolution, apply the placement.
void place_on(cairo_t* cr, const SmartObjectLayer& layer, const IRect& box, double dpi) {
  // Cairo applies the transform added last to a point first, so these calls read backwards:
  // placement, then scale, then shift. At 144 dpi k is 2; with an identity matrix but tx = 5, and
  // box.left = 20, source x = 10 becomes 15, then 30, then pixel 10.
  const auto k = static_cast<double>(static_cast<float>(dpi / 72));
  cairo_translate(cr, -box.left, -box.top);
  cairo_scale(cr, k, k);
  const auto& m = layer.placement_matrix;
  cairo_matrix_t placement;
  cairo_matrix_init(&placement, m[0], m[1], m[2], m[3], m[4], m[5]);
  cairo_transform(cr, &placement);
}

bool render_vector(const SmartObjectLayer& layer, std::int32_t page, const IRect& clip, Rendered& out,
                   std::string* error, double dpi) {
  std::string svg;
  if (!vector_source(layer, page, svg, nullptr, error)) return false;
  SvgSource source;
  if (!load_svg_source(svgexport::flatten_css(svg).text, source, error)) return false;
  IRect box;
  if (!placed_box(layer, source.width_pt, source.height_pt, dpi, clip, box, error)) return false;
  // render has already reset the result, so returning here leaves it without a surface and with
  // empty bounds.
  if (box.empty()) return true;
  std::vector<std::uint8_t> pixels;
  svgscene::ImageRef surface = make_surface(box, pixels, error);
  if (!surface) return false;
  {
    // The inner block destroys the context, and with it the context's reference to the surface,
    // before the surface is flushed and handed on.
    svgscene::cairo::Context context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    place_on(cr, layer, box, dpi);
    // Maps viewBox units to points: subtract the viewBox origin, scale, then add the offset. With
    // origin 10, scale 2 and offset 5, x = 20 lands at 25.
    if (source.has_viewbox) {
      cairo_translate(cr, source.offset_x, source.offset_y);
      cairo_scale(cr, source.scale, source.scale);
      cairo_translate(cr, -source.viewbox_x, -source.viewbox_y);
    }
    const svgscene::Rect& b = source.bounds;
    // The clip is set after the viewBox transform, so the bounds are taken in the same units as
    // the drawing itself.
    cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    cairo_clip(cr);
    svgscene::Scene scene(std::move(source.document));
    svgscene::SceneRenderer renderer(scene);
    // Relative references stay inside the linked file's folder; a source
    // without a file (pasted, embedded) or whose path an opened file named
    // resolves none, and no source reads an absolute reference.
    renderer.base_dir =
        layer.source_path.empty() || layer.source_path_from_file ? std::string() : dir_name(layer.source_path);
    renderer.reference_bound = renderer.base_dir;
    renderer.render(cr, svgscene::Rect{});
  }
  cairo_surface_flush(surface.get());
  out.surface = std::move(surface);
  out.pixels = std::move(pixels);
  out.bounds = box;
  return true;
}

bool render_raster(const SmartObjectLayer& layer, const IRect& clip, Rendered& out, std::string* error, double dpi) {
  const std::string name = name_or(layer, "Smart Object");
  DecodedImage decoded;
  if (!decode_raster(layer.source_bytes, name, decoded, error)) return false;
  // Pixels become points through the recorded resolution, with 72 standing in when there is none:
  // 600 px at 300 dpi is 144 pt.
  const double w = decoded.pixel_width * 72.0 / (decoded.dpi_x > 0 ? decoded.dpi_x : 72);
  const double h = decoded.pixel_height * 72.0 / (decoded.dpi_y > 0 ? decoded.dpi_y : 72);
  // Written as a negated comparison so that NaN is refused too.
  if (!(w > 0) || !(h > 0)) {
    set_decode_error(error, name, "degenerate image size");
    return false;
  }
  IRect box;
  if (!placed_box(layer, w, h, dpi, clip, box, error)) return false;
  if (box.empty()) return true;
  std::vector<std::uint8_t> pixels;
  svgscene::ImageRef surface = make_surface(box, pixels, error);
  if (!surface) return false;
  double rect[4] = {0, 0, 0, 0};
  placed_size_px(layer.placement_matrix.data(), w, h, dpi, rect);
  // Document pixels per image pixel, taking the smaller of the two axes: a 4000 px wide image
  // placed across 1000 px gives 0.25, which selects the reducing filter below.
  const double drawn = std::min((rect[3] - rect[1]) / decoded.pixel_height, (rect[2] - rect[0]) / decoded.pixel_width);
  {
    svgscene::cairo::Context context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    place_on(cr, layer, box, dpi);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    // From here on one unit is one image pixel. This must precede setting the source, since Cairo
    // fixes a pattern to the transform in force at that moment.
    cairo_scale(cr, w / decoded.pixel_width, h / decoded.pixel_height);
    cairo_set_source_surface(cr, decoded.image.get(), 0, 0);
    // Well below the image's own size a box filter over the covered pixels
    // (what mipmaps approximate); otherwise Cairo's cubic-class resampler.
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, drawn < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BEST);
    // Repeats the edge pixels outward, so that filtering at the border doesn't blend in
    // transparency and leave a faint rim.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, decoded.pixel_width, decoded.pixel_height);
    cairo_fill(cr);
  }
  cairo_surface_flush(surface.get());
  out.surface = std::move(surface);
  out.pixels = std::move(pixels);
  out.bounds = box;
  return true;
}

}  // namespace

bool vector_source(const SmartObjectLayer& layer, std::int32_t page, std::string& svg, SourceInfo* info,
                   std::string* error) {
  svg.clear();
  SourceInfo facts;
  if (!place_layer(layer, facts, error)) return false;
  // The facts are handed over before the text is obtained, so a caller may receive them even when
  // the function goes on to fail.
  if (info != nullptr) *info = facts;
  if (facts.kind == TIFF || facts.kind == Image) {
    if (error != nullptr)
      *error = name_or(layer, "Smart Object") + ": a " + smart_object_kind_name(facts.kind) +
               " smart object has no vector source";
    return false;
  }
  if (facts.kind == PDF || facts.kind == AI) {
    std::string embedded;
    // A source SVG carried in the file wins over conversion, and the page number then plays no
    // part. If it can't be extracted, the page is converted as for an ordinary PDF.
    if (facts.has_embedded_source && embedded_source_svg(layer.source_bytes, embedded)) {
      svg = strip_guides_layer(embedded);
      return true;
    }
    const std::uint64_t hash = content_hash(layer.source_bytes);
    // In a three-page file page 7 becomes 2 and page -1 becomes 0; a page count of 0 still yields
    // page 0. Clamping before the lookup lets out-of-range requests share the cached entry.
    const std::int32_t clamped = std::clamp(page, 0, std::max(0, facts.page_count - 1));
    PdfPageCache& cache = pdf_cache();
    {
      std::lock_guard<std::mutex> lock(cache.mutex);
      for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
        if (it->hash != hash || it->page != clamped || it->bytes != layer.source_bytes) continue;
        svg = it->svg;
        cache.entries.splice(cache.entries.begin(), cache.entries, it);
        return true;
      }
    }
    // Runs without the lock, so a long conversion doesn't hold up other threads. Two threads may
    // convert the same page at once; remember_pdf_svg then keeps a single entry. The converter
    // counts pages from 1, hence the + 1.
    PdfToSvgResult converted = pdf_to_svg(layer.source_bytes.data(), layer.source_bytes.size(), clamped + 1);
    if (converted.ok && !converted.svg.empty()) {
      remember_pdf_svg(layer.source_bytes, clamped, converted.svg);
      svg = std::move(converted.svg);
      return true;
    }
    if (error != nullptr)
      *error = name_or(layer, "PDF") + ": " +
               (converted.message.empty() ? std::string("PDF \u2192 SVG conversion failed") : converted.message);
    return false;
  }
  svg.assign(layer.source_bytes.begin(), layer.source_bytes.end());
  return true;
}

void remember_pdf_svg(const std::vector<std::uint8_t>& bytes, std::int32_t page, const std::string& svg) {
  const std::uint64_t hash = content_hash(bytes);
  PdfPageCache& cache = pdf_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Dropping an equal entry first keeps each page in the list once, and makes storing it again
  // also refresh its position. Pages beyond the limit then fall off the back.
  cache.entries.remove_if([&](const PdfPageEntry& e) { return e.hash == hash && e.page == page && e.bytes == bytes; });
  cache.entries.push_front({hash, page, bytes, svg});
  while (cache.entries.size() > kPdfPageCacheSize) cache.entries.pop_back();
}

std::size_t pdf_cache_count() {
  PdfPageCache& cache = pdf_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.entries.size();
}

bool render(const SmartObjectLayer& layer, std::int32_t page, const IRect& clip, Rendered& out, std::string* error,
            double dpi) {
  // The surface goes before the buffer it points into. Resetting everything up front means a
  // failure or an empty result can't show an earlier picture.
  out.surface.reset();
  out.pixels.clear();
  out.bounds = {};
  if (!std::isfinite(dpi) || !(dpi > 0)) {
    if (error != nullptr) *error = "dpi must be > 0";
    return false;
  }
  return raster_road(layer) ? render_raster(layer, clip, out, error, dpi)
                            : render_vector(layer, page, clip, out, error, dpi);
}

bool read_pixels(const Rendered& rendered, bool premultiplied, std::vector<std::uint8_t>& out) {
  const int w = rendered.bounds.width(), h = rendered.bounds.height();
  // The copy below trusts the bounds for its row and column counts, so a surface of any other size
  // is refused.
  if (!rendered.surface || w <= 0 || h <= 0 || cairo_image_surface_get_width(rendered.surface.get()) != w ||
      cairo_image_surface_get_height(rendered.surface.get()) != h)
    return false;
  cairo_surface_flush(rendered.surface.get());
  out.resize(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h));
  const unsigned char* data = cairo_image_surface_get_data(rendered.surface.get());
  const int stride = cairo_image_surface_get_stride(rendered.surface.get());
  // Copied row by row because Cairo's stride may exceed 4 × width, while the output rows are
  // packed.
  for (int y = 0; y < h; ++y)
    argb_to_rgba(data + static_cast<std::size_t>(y) * stride, out.data() + static_cast<std::size_t>(y) * w * 4,
                 static_cast<std::size_t>(w), premultiplied);
  return true;
}

namespace {

// The rendered pixels as RGBA bytes, converted where they lie.
bool take_pixels(Rendered& rendered, bool premultiplied, std::vector<std::uint8_t>& out) {
  // Expects non-empty bounds, which both callers check first. A buffer of another size than the
  // bounds call for sends the work to read_pixels, which copies from the surface instead.
  const std::size_t count = static_cast<std::size_t>(rendered.bounds.width()) * rendered.bounds.height();
  if (rendered.pixels.size() != count * 4) return read_pixels(rendered, premultiplied, out);
  cairo_surface_flush(rendered.surface.get());
  // The surface has to go before the conversion, as the bytes stop being Cairo's ARGB words.
  // Afterwards only the bounds in the result remain usable.
  rendered.surface.reset();
  argb_to_rgba(rendered.pixels.data(), rendered.pixels.data(), count, premultiplied);
  out = std::move(rendered.pixels);
  return true;
}

}  // namespace

std::string dir_name(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  // Without this case the text before the slash would be empty, which render_vector uses to mean
  // that there is no folder.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace smart_object

bool rasterize_smart_object(const SmartObjectLayer& layer, std::int32_t page, const IRect& clip,
                            std::vector<Plane8>& colour, Plane8& alpha, IRect& out_bounds, std::string* error,
                            double dpi) {
  // The outputs are emptied here and filled only once everything has succeeded, so a failure part
  // way leaves no partial planes behind.
  colour.clear();
  alpha = Plane8{};
  out_bounds = {};
  smart_object::Rendered rendered;
  if (!smart_object::render(layer, page, clip, rendered, error, dpi)) return false;
  if (rendered.bounds.empty()) return true;
  std::vector<std::uint8_t> rgba;
  if (!smart_object::take_pixels(rendered, false, rgba)) {
    if (error != nullptr) *error = "readPixels failed";
    return false;
  }
  const std::int32_t rows = rendered.bounds.height(), cols = rendered.bounds.width();
  std::vector<Plane8> planes;
  for (int k = 0; k < 4; ++k) {
    // The planes start with undefined contents; the loop below writes each sample of all four.
    planes.push_back(Plane8::allocate_unwritten(rows, cols));
    if (!planes.back().has_data()) {
      if (error != nullptr) *error = "plane allocation failed";
      return false;
    }
  }
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* in = rgba.data() + static_cast<std::size_t>(y) * cols * 4;
    std::uint8_t* out[4];
    for (int k = 0; k < 4; ++k) out[k] = planes[k].row_to_write(y);
    for (std::int32_t x = 0; x < cols; ++x, in += 4)
      for (int k = 0; k < 4; ++k) out[k][x] = in[k];
  }
  // Channel 3 is alpha. Once it is moved out and its slot popped, red, green and blue remain in
  // that order.
  alpha = std::move(planes[3]);
  planes.pop_back();
  colour = std::move(planes);
  out_bounds = rendered.bounds;
  return true;
}

bool smart_object_thumbnail(const SmartObjectLayer& layer, std::int32_t page, const IRect& clip,
                            std::vector<std::uint8_t>& rgba, IRect& out_bounds, std::string* error, bool premultiplied,
                            double dpi) {
  rgba.clear();
  out_bounds = {};
  smart_object::Rendered rendered;
  if (!smart_object::render(layer, page, clip, rendered, error, dpi)) return false;
  if (rendered.bounds.empty()) return true;
  if (!smart_object::take_pixels(rendered, premultiplied, rgba)) {
    rgba.clear();
    if (error != nullptr) *error = "readPixels failed";
    return false;
  }
  out_bounds = rendered.bounds;
  return true;
}

}  // namespace photodoc
