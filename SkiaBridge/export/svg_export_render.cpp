/*
 * Renders SVG text to RGBA pixels, PNG, TIFF or PDF. prepare() parses the text and works out the
 * page size and how the viewBox sits on it, and draw_page() applies that mapping to a cairo
 * context for the pixel and PDF paths alike. The pixel formats go through draw_window(), which
 * picks the scale, checks the size and can crop to the drawing, and then have their colours
 * unpremultiplied. PDF output streams into a byte vector and may then pass through the CMYK
 * rewrite. Functions report failure by returning false with a sentence in `error`.
 */
#include "SkiaBridge/export/svg_export_render.h"

#include "SkiaBridge/export/pdf_cmyk_rewrite.h"
#include "SkiaBridge/master/text_measure.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "platform/numbers.h"
#include "platform/worker_pool.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "vector-engine/export/css_flattening.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/svg_reader.h"

namespace svgexport {

namespace {

void say(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Halves away from zero, at least 1.
double whole_side(double v) { return std::max(1.0, std::round(v)); }

// The page model of one document: its parsed scene and how it sits on the page.
struct ExportPage {
  svgscene::Scene scene;
  bool has_viewbox = false;
  double vb_x = 0, vb_y = 0, vb_w = 0, vb_h = 0;
  double width = 1, height = 1;  // page in user units (points), whole numbers
  // The viewBox onto the page, by the root's preserveAspectRatio.
  double fit_sx = 1, fit_sy = 1, fit_dx = 0, fit_dy = 0;
  // The part of user space that is shown: the viewBox when there is one, else the page.
  // draw_page() clips to it.
  svgscene::Rect bounds;

  explicit ExportPage(svgscene::Document document) : scene(std::move(document)) {}
};

// A length in CSS pixels (the user units of a document without a viewBox).
double css_pixels(std::string_view value) {
  // parse_dimension gives points for absolute units but passes px and bare numbers through
  // unchanged, so just the former are scaled by 96/72. "1in" is 72 points and gives 96, "72pt"
  // gives 96 too, and "100px" or "100" stays 100.
  const double points = parse_dimension(value);
  if (points < 0) return -1;
  std::string_view unit = value;
  while (!unit.empty() && is_space(unit.back())) unit.remove_suffix(1);
  const bool absolute = unit.size() >= 2 && std::isalpha(static_cast<unsigned char>(unit.back())) &&
                        unit.substr(unit.size() - 2) != "px";
  return absolute ? points * 96 / 72 : points;
}

std::unique_ptr<ExportPage> prepare(const std::string& text, std::string* error) {
  // The drawing's window holds its texts, as the canvas measures them.
  skiabridge::wexo_install_text_measure();
  svgscene::Document document = svgscene::parse_svg(text);
  auto page = std::make_unique<ExportPage>(std::move(document));
  // Looked up after the document has moved into the page, so the pointer refers to the tree the
  // page owns.
  const svgscene::Node* root = svgscene::find_svg_root(page->scene.root);
  if (root == nullptr) {
    say(error, "no <svg> root");
    return nullptr;
  }
  std::string viewbox = root->attr("viewBox");
  if (viewbox.empty()) viewbox = root->attr("viewbox");
  const std::vector<double> vb = svgscene::parse_number_list(viewbox);
  // A viewBox needs four finite numbers and a positive size; otherwise the document is treated as
  // having none.
  if (vb.size() == 4 && vb[2] > 0 && vb[3] > 0 && std::isfinite(vb[0]) && std::isfinite(vb[1]) &&
      std::isfinite(vb[2]) && std::isfinite(vb[3])) {
    page->has_viewbox = true;
    page->vb_x = vb[0];
    page->vb_y = vb[1];
    page->vb_w = vb[2];
    page->vb_h = vb[3];
  }
  const std::string width_text = root->attr("width"), height_text = root->attr("height");
  const double w = parse_dimension(width_text), h = parse_dimension(height_text);
  // Both sides must be usable. A percentage makes parse_dimension return -1, so "100%" falls
  // through to the viewBox size, or to 612 × 792 points without one.
  if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) {
    page->width = whole_side(w);
    page->height = whole_side(h);
    // Without a viewBox the user units are CSS pixels: a page given in
    // millimetres or inches shows its pixel extent, as browsers draw it.
    const double uw = css_pixels(width_text), uh = css_pixels(height_text);
    // The page is in points but the drawing in pixels, so a viewBox is made up to join them. A
    // square of 1in by 1in gives a page of 72 × 72 and a viewBox of 96 × 96, which the fit scales
    // by 0.75.
    if (!page->has_viewbox && (uw != w || uh != h)) {
      page->has_viewbox = true;
      page->vb_x = page->vb_y = 0;
      page->vb_w = uw;
      page->vb_h = uh;
    }
  } else if (page->has_viewbox) {
    page->width = whole_side(page->vb_w);
    page->height = whole_side(page->vb_h);
  } else {
    page->width = 612;
    page->height = 792;
  }
  if (page->has_viewbox) {
    const svgscene::AspectRatio ar = svgscene::renderer::parseAspectRatio(root->attr("preserveAspectRatio"));
    svgscene::renderer::fit_scale(page->width, page->height, page->vb_w, page->vb_h, ar, &page->fit_sx,
                                  &page->fit_sy);
    // The room left over after scaling is shared out by the alignment. A 100 × 100 viewBox at
    // scale 1 on a 200 × 100 page leaves 100 across, so an alignX of 0.5 moves it by 50. If the
    // scaled viewBox is larger than the page, the offset is zero or negative.
    page->fit_dx = (page->width - page->vb_w * page->fit_sx) * ar.alignX;
    page->fit_dy = (page->height - page->vb_h * page->fit_sy) * ar.alignY;
    page->bounds.add_point(page->vb_x, page->vb_y);
    page->bounds.add_point(page->vb_x + page->vb_w, page->vb_y + page->vb_h);
  } else {
    page->bounds.add_point(0, 0);
    page->bounds.add_point(page->width, page->height);
  }
  return page;
}

// `sx` and `sy`: pixels a user unit across and down the page.
void draw_page(ExportPage& page, cairo_t* cr, double sx, double sy, const std::string& base_dir, bool vector,
               svgscene::RenderResult* result, bool read_files = true, bool antialias = true) {
  // Cairo applies the last transform to a point first: the viewBox origin is taken off, the fit
  // scale and offset follow, and sx and sy come last. drawing_window() computes the same mapping
  // by hand, so the two must change together.
  cairo_scale(cr, sx, sy);
  if (page.has_viewbox) {
    cairo_translate(cr, page.fit_dx, page.fit_dy);
    cairo_scale(cr, page.fit_sx, page.fit_sy);
    cairo_translate(cr, -page.vb_x, -page.vb_y);
  }
  const svgscene::Rect& b = page.bounds;
  // The clip is set in user units, after the transforms, so content outside the viewBox does not
  // spill into the space the alignment left free.
  cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  cairo_clip(cr);
  svgscene::SceneRenderer renderer(page.scene);
  renderer.base_dir = base_dir;
  if (!read_files) renderer.reference_bound = std::string();
  renderer.vector_output = vector;
  if (!antialias) renderer.quality = 0;
  // One PDF unit is a point, so this is the number of pixels in a point at the PDF's raster
  // resolution.
  if (vector) renderer.vector_pixel_scale = kPdfPixelDpi / 72;
  const svgscene::RenderResult drawn = renderer.render(cr, page.bounds);
  if (result != nullptr) *result = drawn;
}

// Cairo calls this from C code, through which an exception must not pass. A failed allocation is
// returned as a status instead, and render_pdf sees it on the surface after finishing.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}


bool mentions(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// What draws beyond the elements' own boxes, or that the boxes do not
// measure (text measures only where the host installed its text engine).
bool reaches_past_its_box(const svgscene::Node& document, const svgscene::Node& node) {
  // One such node anywhere in the tree is enough to give up cropping, because its ink could lie
  // outside the measured box and be cut off. Definitions count as well, even when nothing refers
  // to them.
  if (node.type == svgscene::NodeType::element) {
    const std::string_view tag = node.tag;
    svgscene::Rect ink;
    if ((tag == "text" && !svgscene::text_ink_bounds(document, node, &ink)) || tag == "flowRoot") return true;
    if (tag == "use" || tag == "image" || tag == "foreignObject" || tag == "filter" || tag == "marker" ||
        tag == "switch")
      return true;
    if (node.find_attr("filter") != nullptr || node.find_attr("marker") != nullptr ||
        node.find_attr("marker-start") != nullptr || node.find_attr("marker-mid") != nullptr ||
        node.find_attr("marker-end") != nullptr)
      return true;
    const std::string style = node.attr("style");
    // A plain substring search may also hit a style that draws nothing extra. That costs a larger
    // picture, while a miss would cut the drawing.
    if (mentions(style, "filter") || mentions(style, "marker")) return true;
  }
  for (const svgscene::Node& child : node.children)
    if (reaches_past_its_box(document, child)) return true;
  return false;
}

// The pixels the drawing covers on a w × h picture at s pixels a point; the
// whole picture when the box cannot be trusted.
PixelBox drawing_window(ExportPage& page, const svgscene::Node& root, double sx, double sy, int w, int h) {
  const PixelBox whole{0, 0, w, h};
  if (reaches_past_its_box(page.scene.root, root)) return whole;
  const svgscene::Rect box = svgscene::visual_bounds(page.scene, root);
  // An empty box means there is no ink, which the callers must tell apart from the whole picture.
  if (box.empty()) return PixelBox{};
  if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
    return whole;
  // Maps user units to picture pixels just as draw_page() does, without the crop offset.
  const auto to_x = [&](double u) {
    return sx * (page.has_viewbox ? page.fit_dx + page.fit_sx * (u - page.vb_x) : u);
  };
  const auto to_y = [&](double u) {
    return sy * (page.has_viewbox ? page.fit_dy + page.fit_sy * (u - page.vb_y) : u);
  };
  // Two pixels for antialiasing and the stroke's joins past its half width.
  constexpr double kMargin = 2;
  // Rounding goes outwards and stays on the picture. At scale 1 on a picture 100 wide, a box from
  // 10.4 to 20.2 becomes 8 to 23, so x is 8 and the width 15.
  const double x0 = std::max(0.0, std::floor(to_x(box.x0) - kMargin));
  const double y0 = std::max(0.0, std::floor(to_y(box.y0) - kMargin));
  const double x1 = std::min(static_cast<double>(w), std::ceil(to_x(box.x1) + kMargin));
  const double y1 = std::min(static_cast<double>(h), std::ceil(to_y(box.y1) + kMargin));
  // The drawing has ink, but it lies entirely off the page.
  if (!(x1 > x0) || !(y1 > y0)) return PixelBox{};
  return PixelBox{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
                  static_cast<std::int32_t>(y1 - y0)};
}

}  // namespace

// Gives a length in points, or -1 for text that is no usable length. "2.54cm" and "1 in" both give
// 72. A bare number, px and pt are returned as they stand, so one pixel counts as one point here;
// css_pixels() builds on that. Units that depend on context, such as % and em, give -1, and so
// does a leading sign.
double parse_dimension(std::string_view value) {
  while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_space(value.back())) value.remove_suffix(1);
  if (value.empty() || value.front() == '-' || value.front() == '+') return -1;
  double number = 0;
  const char* first = value.data();
  const char* last = first + value.size();
  const char* end = platform::parse_double_prefix(first, last, &number);
  if (end == nullptr || end == first || !std::isfinite(number) || number < 0) return -1;
  std::string_view unit(end, static_cast<std::size_t>(last - end));
  while (!unit.empty() && is_space(unit.front())) unit.remove_prefix(1);
  std::string lower;
  for (char c : unit) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower.empty() || lower == "px" || lower == "pt") return number;
  if (lower == "pc") return number * 12;
  if (lower == "in") return number * 72;
  if (lower == "cm") return number * 72 / 2.54;
  if (lower == "mm") return number * 72 / 25.4;
  return -1;
}

namespace {

// RGBA rows, not premultiplied, from the surface's premultiplied native
// ARGB; `out` may be the surface's own rows (each pixel is read whole first).
void unpremultiply_rows(const unsigned char* data, std::size_t stride, int w, int h, std::uint8_t* out,
                        std::size_t out_stride) {
  // A row is written by one worker alone, so the rows need no locking. When `out` is the surface
  // itself, out_stride must equal stride, or a row would overwrite another before it is read.
  platform::parallel_for(
      0, h,
      [&](int first, int last) {
        for (int y = first; y < last; ++y) {
          const auto* src = reinterpret_cast<const std::uint32_t*>(data + stride * static_cast<std::size_t>(y));
          std::uint8_t* dst = out + static_cast<std::size_t>(y) * out_stride;
          for (int x = 0; x < w; ++x) {
            // Channels are taken by shifting the whole native word, so the result is RGBA on
            // either byte order.
            const std::uint32_t p = src[x];
            const std::uint32_t a = p >> 24;
            std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Opaque pixels need no division, and alpha 0 must not be divided by. Adding a / 2
            // rounds to nearest: red 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            if (a != 0 && a != 255) {
              r = (r * 255 + a / 2) / a;
              g = (g * 255 + a / 2) / a;
              b = (b * 255 + a / 2) / a;
            }
            // A channel larger than its alpha would come out above 255 and wrap in the cast, so it
            // is capped.
            dst[4 * x] = static_cast<std::uint8_t>(std::min(r, 255u));
            dst[4 * x + 1] = static_cast<std::uint8_t>(std::min(g, 255u));
            dst[4 * x + 2] = static_cast<std::uint8_t>(std::min(b, 255u));
            dst[4 * x + 3] = static_cast<std::uint8_t>(a);
          }
        }
      },
      16);
}

// The picture drawn into a new surface of `window`'s size; an empty window
// (and no surface) when cropping finds nothing drawn.
bool draw_window(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                 svgscene::cairo::Surface* drawn, PixelBox* window, std::int32_t* width, std::int32_t* height,
                 double* pixels_per_unit, svgscene::RenderResult* result, std::string* error) {
  const std::unique_ptr<ExportPage> page =
      prepare(options.flatten_css ? flatten_css(svg).text : svg, error);
  if (!page) return false;
  // An explicit scale comes before a wanted width, and that before the dpi. On a page 612 wide, a
  // dpi of 144, a width of 1224 and a scale of 2 all give 2.
  double s = options.dpi / 72;
  if (options.scale > 0)
    s = options.scale;
  else if (options.width_px > 0)
    s = options.width_px / page->width;
  // Down the page the scale of its own, when one is asked for.
  const double sy = options.scale > 0 && options.scale_y > 0 ? options.scale_y : s;
  // Written as a negated test so that NaN is refused as well.
  if (!(s > 0) || !std::isfinite(s) || !(sy > 0) || !std::isfinite(sy)) {
    say(error, "the resolution must be above 0");
    return false;
  }
  // The size is worked out and checked as double, so a huge scale is refused before the casts to
  // int below could overflow.
  const double wd = whole_side(s * page->width), hd = whole_side(sy * page->height);
  if (wd > kMaxExportSide || hd > kMaxExportSide || wd * hd > static_cast<double>(kMaxExportPixels)) {
    say(error, "the picture would be too large (" + std::to_string(static_cast<long long>(wd)) + " × " +
                   std::to_string(static_cast<long long>(hd)) + " pixels)");
    return false;
  }
  // These sizes describe the whole picture even when the window is cropped, so a caller can place
  // the window within it.
  const int full_w = static_cast<int>(wd), full_h = static_cast<int>(hd);
  *width = full_w;
  *height = full_h;
  if (pixels_per_unit != nullptr) *pixels_per_unit = s;
  PixelBox box{0, 0, full_w, full_h};
  if (options.crop_to_drawing) {
    // prepare() has already refused a document without a root, so the pointer is not null.
    const svgscene::Node* root = svgscene::find_svg_root(page->scene.root);
    box = drawing_window(*page, *root, s, sy, full_w, full_h);
    // Success without a surface: *drawn and *result are not written, so callers must test the
    // window before they touch the surface.
    if (box.empty()) {
      *window = PixelBox{};
      return true;
    }
  }
  svgscene::cairo::Surface surface = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, box.width, box.height);
  if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    say(error, "no memory for the picture");
    return false;
  }
  {
    const svgscene::cairo::Context context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    cairo_save(cr);
    // SOURCE replaces the pixels instead of blending over them, so the background comes out
    // exactly as set. The restore brings back the normal operator for the drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (options.white_background)
      cairo_set_source_rgba(cr, 1, 1, 1, 1);
    else
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // Set before the page transforms, so it shifts by whole picture pixels and the window's corner
    // lands at 0, 0. The crop thus keeps the pixel grid of the full picture.
    cairo_translate(cr, -box.x, -box.y);
    draw_page(*page, cr, s, sy, base_dir, false, result, options.read_files, options.antialias);
  }
  // The pixels are read straight from memory after this, so pending drawing has to reach them
  // first.
  cairo_surface_flush(surface.get());
  *drawn = std::move(surface);
  *window = box;
  return true;
}

bool render_rgba_window_impl(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                             std::vector<std::uint8_t>* rgba, PixelBox* window, std::int32_t* width,
                             std::int32_t* height, double* pixels_per_unit, svgscene::RenderResult* result,
                             std::string* error) {
  svgscene::cairo::Surface surface;
  PixelBox box;
  if (!draw_window(svg, base_dir, options, &surface, &box, width, height, pixels_per_unit, result, error)) return false;
  // There is no surface to read here; the caller gets success with no pixels and an empty window.
  if (box.empty()) {
    rgba->clear();
    *window = PixelBox{};
    return true;
  }
  const int w = box.width, h = box.height;
  std::vector<std::uint8_t> pixels;
  try {
    pixels.resize(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h));
  } catch (const std::bad_alloc&) {
    say(error, "no memory for the picture");
    return false;
  }
  // The result is packed at 4 bytes a pixel without row padding, whatever stride the surface uses.
  unpremultiply_rows(cairo_image_surface_get_data(surface.get()),
                     static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get())), w, h, pixels.data(),
                     static_cast<std::size_t>(w) * 4);
  *rgba = std::move(pixels);
  *window = box;
  return true;
}

}  // namespace

bool render_rgba(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                 std::vector<std::uint8_t>* rgba, std::int32_t* width, std::int32_t* height,
                 double* pixels_per_unit, svgscene::RenderResult* result, std::string* error) {
  // Cropping is switched off on a copy of the options, so the pixels match *width and *height
  // exactly. render_tiff() relies on that, since it passes on no window.
  RenderOptions whole = options;
  whole.crop_to_drawing = false;
  PixelBox box;
  return render_rgba_window_impl(svg, base_dir, whole, rgba, &box, width, height, pixels_per_unit, result, error);
}

bool render_rgba_window(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                        std::vector<std::uint8_t>* rgba, PixelBox* box, std::int32_t* width, std::int32_t* height,
                        std::string* error) {
  return render_rgba_window_impl(svg, base_dir, options, rgba, box, width, height, nullptr, nullptr, error);
}

// Unlike render_rgba_window, this reports the size of the encoded picture, which is the cropped
// window when cropping is on. *out is replaced after the encoder has succeeded.
bool render_png(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                std::vector<std::uint8_t>* out, svgscene::RenderResult* result, std::int32_t* width,
                std::int32_t* height, std::string* error) {
  svgscene::cairo::Surface surface;
  PixelBox box;
  std::int32_t w = 0, h = 0;
  if (!draw_window(svg, base_dir, options, &surface, &box, &w, &h, nullptr, result, error)) return false;
  if (box.empty()) {
    // Nothing drawn to crop to: the whole page.
    RenderOptions whole = options;
    whole.crop_to_drawing = false;
    if (!draw_window(svg, base_dir, whole, &surface, &box, &w, &h, nullptr, result, error)) return false;
  }
  // From here on the sizes are those of the window, not of the whole page.
  w = box.width;
  h = box.height;
  // The picture is made straight in the surface's rows and encoded from there.
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
  // Converted in place, which saves a second buffer the size of the picture. The surface then no
  // longer holds premultiplied pixels, so cairo must not draw with it again.
  unpremultiply_rows(data, stride, w, h, data, stride);
  std::vector<std::uint8_t> png;
  std::string why;
  if (!photodoc::encode_png(data, h, w, 4, stride, photodoc::PngOptions{}, &png, &why)) {
    say(error, "PNG encode failed: " + why);
    return false;
  }
  *out = std::move(png);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return true;
}

// Takes its pixels from render_rgba, so crop_to_drawing has no effect on a TIFF.
bool render_tiff(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                 std::vector<std::uint8_t>* out, svgscene::RenderResult* result, std::int32_t* width,
                 std::int32_t* height, std::string* error) {
  std::vector<std::uint8_t> rgba;
  std::int32_t w = 0, h = 0;
  double s = 1;
  if (!render_rgba(svg, base_dir, options, &rgba, &w, &h, &s, result, error)) return false;
  photodoc::FlatImage image;
  image.width = w;
  image.height = h;
  image.channels = 4;
  image.samples = rgba.data();
  // The scale is in pixels a point, so times 72 it is pixels an inch: 2 is stored as 144. With a
  // separate scale_y, the one across the page is used.
  image.resolution = s * 72;
  phototiff::FlatTiffOptions tiff_options;
  tiff_options.lzw = true;
  phototiff::Bytes tiff;
  std::string why;
  if (!phototiff::write_flat_tiff(image, tiff_options, tiff, &why)) {
    say(error, "TIFF encode failed: " + why);
    return false;
  }
  *out = std::move(tiff);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return true;
}

// Draws the page as vectors into a PDF in memory, then optionally replaces swatch colours. A true
// return can come with text in `error`, when the CMYK step did not take effect and the RGB file
// was kept.
bool render_pdf(const std::string& svg, const std::string& base_dir, bool cmyk, bool flatten,
                std::vector<std::uint8_t>* out, svgscene::RenderResult* result, double* page_width,
                double* page_height, std::int32_t* changed, std::string* error, std::int32_t version) {
  const std::unique_ptr<ExportPage> page = prepare(flatten ? flatten_css(svg).text : svg, error);
  if (!page) return false;
  std::vector<std::uint8_t> pdf;
  {
    // Cairo keeps the address of `pdf` and appends to it until the surface is finished, which is
    // why the vector is declared outside this block.
    const svgscene::cairo::Surface surface(cairo_pdf_surface_create_for_stream(
        append_bytes, &pdf, page->width, page->height));
    if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
      say(error, "the PDF document could not be made");
      return false;
    }
    // A version of 4 restricts the file to PDF 1.4; other values give 1.5.
    cairo_pdf_surface_restrict_to_version(surface.get(), version == 4 ? CAIRO_PDF_VERSION_1_4 : CAIRO_PDF_VERSION_1_5);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Korvi");
    // Anything the PDF cannot hold as vectors is rasterised at print resolution.
    cairo_surface_set_fallback_resolution(surface.get(), kPdfPixelDpi, kPdfPixelDpi);
    {
      const svgscene::cairo::Context context(cairo_create(surface.get()));
      cairo_t* cr = context.get();
      // The page is measured in points, as PDF pages are, so the scale is 1.
      draw_page(*page, cr, 1, 1, base_dir, true, result);
      cairo_show_page(cr);
    }
    // Finishing writes the rest of the file through append_bytes, so errors from that show up in
    // the status only after this call.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
      say(error, std::string("the PDF could not be written: ") + cairo_status_to_string(cairo_surface_status(surface.get())));
      return false;
    }
  }
  std::int32_t replaced = 0;
  if (cmyk) {
    // The rewrite reads the swatches from the text as the document holds it.
    // One that fails keeps the PDF as drawn, with its RGB colours, and says
    // why: the export is still good.
    std::string rewritten;
    if (!postprocess_pdf(std::string(pdf.begin(), pdf.end()), svg, &rewritten, &replaced, error)) {
      replaced = 0;
    } else if (replaced > 0) {
      pdf.assign(rewritten.begin(), rewritten.end());
    } else if (!pdf_swatch_metadata(svg).empty()) {
      say(error, "the colours of the CMYK swatches stay RGB: the PDF could not be rewritten");
    }
  }
  *out = std::move(pdf);
  if (page_width != nullptr) *page_width = page->width;
  if (page_height != nullptr) *page_height = page->height;
  if (changed != nullptr) *changed = replaced;
  return true;
}

}  // namespace svgexport
