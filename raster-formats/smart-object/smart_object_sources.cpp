/*
 * Turns the bytes behind a placed object into something that can be drawn: raster files become
 * cairo surfaces, SVG text becomes a parsed tree with a size in points. decode_raster searches a
 * process-wide list under a mutex, decodes with the lock released on a miss, and then puts the
 * result at the front; decode_placed_image makes the same checks but bypasses the list.
 * load_svg_source takes the size from width and height, else from the viewBox, else from the
 * extent that content_bounds gathers, else from a fixed page.
 */
#include "raster-formats/smart-object/smart_object_sources.h"

#include <cmath>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "platform/numbers.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/image_source.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/export/source_svg_markers.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/stroke_extent.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/render/surface_row_sink.h"
#include "vector-engine/scene/svg_writer.h"

namespace photodoc::smart_object {

namespace {

// Keeps the source bytes beside the pixels because a hit is decided on the bytes, so an entry
// costs the file size as well as the surface.
struct CachedImage {
  DecodedImage image;
  std::vector<std::uint8_t> bytes;  // what it was decoded from
};

struct DecodedCache {
  std::mutex mutex;
  std::list<CachedImage> entries;  // most recently used first
};

// Built on the first call, which C++ makes thread-safe for a local static. The mutex inside must
// be held for each access to the list.
DecodedCache& decoded_cache() {
  static DecodedCache cache;
  return cache;
}

// A resolution the file records that the document may take.
bool recorded_dpi(const std::optional<double>& dpi) { return dpi && usable_resolution(*dpi); }

// Formats that keep pixels per metre (PNG, WebP) give 143.9926 for 144 dpi;
// a whole number that close is what the file meant, and it keeps a placed
// image exactly as many pixels wide as it has.
double snapped_dpi(double dpi) {
  const double whole = std::round(dpi);
  // 143.9926 lies 0.0074 from 144 and becomes 144; 72.5 is too far from a whole number and stays.
  return std::fabs(dpi - whole) < 0.01 ? whole : dpi;
}

}  // namespace

std::uint64_t content_hash(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length == 0) return 0;
  std::uint64_t h = 0xcbf29ce484222325ull;
  // The xor comes before the multiply, which is the FNV-1a order; swapping the two would change
  // the keys.
  for (std::size_t i = 0; i < length; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ull;
  }
  return h <= 1 ? 1 : h;
}

void set_decode_error(std::string* error, std::string_view name, std::string_view message) {
  if (error == nullptr) return;
  error->assign(name);
  error->append(": ");
  error->append(message);
}

// Two threads that miss on the same bytes may both decode them, since the lock is not held while
// decoding. The second insertion then replaces the first, so the list holds no duplicates.
bool decode_raster(const std::vector<std::uint8_t>& bytes, std::string_view name, DecodedImage& out,
                   std::string* error) {
  const std::uint64_t key = content_hash(bytes);
  DecodedCache& cache = decoded_cache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
      // The hash is compared first, so the full byte comparison runs only for an entry that very
      // probably matches.
      if (it->image.key != key || it->bytes != bytes) continue;
      out = it->image;
      // splice relinks the node at the front without copying the image or the bytes, which keeps
      // the list in order of use for the eviction below.
      cache.entries.splice(cache.entries.begin(), cache.entries, it);
      return true;
    }
  }
  if (bytes.empty()) {
    set_decode_error(error, name, "empty file");
    return false;
  }
  ImportScope scope;
  const std::unique_ptr<ImageSource> source = ImageSource::from_bytes(std::span(bytes.data(), bytes.size()), name);
  ImageProperties properties;
  if (!source || source->image_count() < 1 || !source->properties(0, &properties)) {
    set_decode_error(error, name, "not a readable image");
    return false;
  }
  // The declared size is checked before any rows are decoded, so an oversized image is refused
  // before its pixels are produced.
  if (properties.pixel_width < 1 || properties.pixel_width > kMaxSourceWidth || properties.pixel_height < 1 ||
      properties.pixel_height > kMaxSourceHeight) {
    set_decode_error(error, name, "the image size is out of range");
    return false;
  }
  DecodedImage decoded;
  decoded.key = key;
  if (recorded_dpi(properties.dpi_width)) decoded.dpi_x = snapped_dpi(*properties.dpi_width);
  if (recorded_dpi(properties.dpi_height)) decoded.dpi_y = snapped_dpi(*properties.dpi_height);
  svgscene::SurfaceRowSink sink;
  std::string why;
  const bool ok = source->decode_rows(0, sink, &why);
  // Tested before the general failure, so that running out of memory gets its own message.
  if (sink.out_of_memory) {
    set_decode_error(error, name, "could not allocate the decode buffer");
    return false;
  }
  if (!ok || !sink.surface) {
    set_decode_error(error, name, "the image could not be decoded");
    return false;
  }
  // Tells cairo that the pixels changed outside its own drawing calls; this has to come before the
  // surface is drawn from.
  cairo_surface_mark_dirty(sink.surface.get());
  decoded.image = sink.surface;
  // The recorded size is that of the finished surface, not the one the properties declared, hence
  // the second range check.
  decoded.pixel_width = cairo_image_surface_get_width(sink.surface.get());
  decoded.pixel_height = cairo_image_surface_get_height(sink.surface.get());
  if (decoded.pixel_width > kMaxSourceWidth || decoded.pixel_height > kMaxSourceHeight) {
    set_decode_error(error, name, "the image size is out of range");
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Another thread may have stored the same bytes since the lookup; its entry goes first so that
    // one copy remains.
    cache.entries.remove_if([&](const CachedImage& e) { return e.image.key == key && e.bytes == bytes; });
    // A copy goes into the list because `decoded` is still to be handed to the caller. With four
    // entries present, this fifth one pushes out the last, the least recently used.
    cache.entries.push_front({decoded, bytes});
    while (cache.entries.size() > kDecodedImageCacheSize) cache.entries.pop_back();
  }
  out = std::move(decoded);
  return true;
}

// `image` and `dpi` are assigned only after the last check, so a failure leaves both as the caller
// had them.
bool decode_placed_image(const std::vector<std::uint8_t>& bytes, std::string_view name, svgscene::ImageRef& image,
                         double& dpi, std::string* error) {
  const auto fail = [error](const char* message) {
    if (error != nullptr) *error = message;
    return false;
  };
  if (bytes.empty()) return fail("empty file");
  ImportScope scope;
  const std::unique_ptr<ImageSource> source = ImageSource::from_bytes(std::span(bytes.data(), bytes.size()), name);
  ImageProperties properties;
  if (!source || source->image_count() < 1 || !source->properties(0, &properties))
    return fail("the image could not be read");
  if (properties.pixel_width < 1 || properties.pixel_height < 1 || properties.pixel_width > kMaxSourceWidth ||
      properties.pixel_height > kMaxSourceHeight)
    return fail("the image size is out of range");
  svgscene::SurfaceRowSink sink;
  const bool decoded = source->decode_rows(0, sink, nullptr);
  if (sink.out_of_memory) return fail("could not allocate the RGBA buffer");
  if (!decoded || !sink.surface) return fail("the image could not be decoded");
  cairo_surface_mark_dirty(sink.surface.get());
  image = std::move(sink.surface);
  dpi = recorded_dpi(properties.dpi_width)
            ? snapped_dpi(*properties.dpi_width)
            : 72;
  return true;
}

// Matches on the key alone, so entries whose different bytes share a hash would go together.
// Surfaces still held elsewhere stay alive.
void forget_decoded(std::uint64_t key) {
  DecodedCache& cache = decoded_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.entries.remove_if([&](const CachedImage& e) { return e.image.key == key; });
}

std::size_t decoded_cache_count() {
  DecodedCache& cache = decoded_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.entries.size();
}

bool embedded_source_svg(const std::vector<std::uint8_t>& bytes, std::string& out) {
  out.clear();
  std::optional<std::string> source =
      svgexport::ai_embedded_source_svg(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // An empty SVG counts as none, and `out` stays empty as cleared above.
  if (!source || source->empty()) return false;
  out = std::move(*source);
  return true;
}

std::string strip_guides_layer(const std::string& svg) { return svgscene::strip_guides_layer(svg); }

namespace {

// A CSS length in points, and the same length in the SVG's user units (CSS
// pixels, 96 to the inch) when `user_units` is set.
double css_length(std::string_view value, bool user_units) {
  std::string packed;
  // Spaces inside the value go too, so "10 mm" reads as "10mm".
  for (char c : value)
    if (!svgscene::is_ascii_space(c)) packed.push_back(c);
  if (packed.empty() || packed.back() == '%') return -1;
  double number = 0;
  const char* first = packed.data();
  const char* last = first + packed.size();
  const char* end = platform::parse_double_prefix(first, last, &number);
  // Zero and negative lengths are refused with the unreadable ones, since a placed size must be
  // positive and is later divided by.
  if (end == nullptr || !std::isfinite(number) || !(number > 0)) return -1;
  const std::string_view unit(end, static_cast<std::size_t>(last - end));
  const auto ends = [&](std::string_view s) { return unit.size() >= s.size() && unit.substr(unit.size() - s.size()) == s; };
  if (ends("rem") || ends("em") || ends("ex") || ends("vw") || ends("vh")) return -1;
  const double inch = user_units ? 96 : 72;
  if (ends("px")) return number;
  if (ends("pt")) return number * inch / 72;
  if (ends("in")) return number * inch;
  if (ends("cm")) return number * inch / 2.54;
  if (ends("mm")) return number * inch / 25.4;
  if (ends("pc")) return number * inch / 6;
  // A bare number, as in a width of "200", ends here and counts like px.
  return number;
}

}  // namespace

double svg_length_pt(std::string_view value) { return css_length(value, false); }

// Walks the tree depth first, passing the accumulated matrix down. A skipped node takes its whole
// subtree with it, so shapes inside definitions, masks, symbols, markers or undisplayed groups add
// nothing.
void content_bounds(const svgscene::Node& document, const svgscene::Node& node, const svgscene::Mat3& parent,
                    svgscene::Rect& acc) {
  if (node.type != svgscene::NodeType::element) return;
  if (svgscene::is_definition_kind(node.kind)) return;
  const std::string_view local = svgscene::local_name(node.tag);
  if (local == "mask" || local == "symbol" || local == "marker") return;
  if (const std::optional<std::string> display = node.attr_opt("display"); display && *display == "none") return;
  const svgscene::Mat3 m = parent * node.transform();
  svgscene::Rect local_box;
  const svgscene::PathData shape = svgscene::shape_path(node);
  // Text is measured only when the node yields no path.
  if (!shape.segments.empty()) {
    local_box = svgscene::path_bounds(shape);
  } else {
    svgscene::Rect ink;
    if (svgscene::text_ink_bounds(document, node, &ink)) local_box = ink;
  }
  if (!local_box.empty()) {
    svgscene::Rect mapped;
    // All four corners are mapped because a rotation can make any of them the extreme: a 10 by 10
    // box turned by 45 degrees spans about 14.1 each way.
    for (const svgscene::Point p : {svgscene::Point{local_box.x0, local_box.y0}, svgscene::Point{local_box.x1, local_box.y0},
                                    svgscene::Point{local_box.x0, local_box.y1}, svgscene::Point{local_box.x1, local_box.y1}})
      mapped.add(m.apply(p));
    if (!mapped.empty()) {
      // The square root of the determinant is the mean scale of the matrix: under scale(2, 8) it
      // is 4. A collapsed matrix has determinant 0 and passes 1 instead.
      const double det = m.a * m.d - m.b * m.c;
      const double grow = svgscene::stroke_extent(node, det == 0 ? 1 : std::sqrt(std::fabs(det)));
      mapped.x0 -= grow;
      mapped.y0 -= grow;
      mapped.x1 += grow;
      mapped.y1 += grow;
      acc.unite(mapped);
    }
  }
  for (const svgscene::Node& child : node.children) content_bounds(document, child, m, acc);
}

namespace {

// Looks at a child before its descendants, and at those before the next sibling. The result points
// into the given tree and lives no longer than it.
const svgscene::Node* first_svg(const svgscene::Node& node) {
  for (const svgscene::Node& child : node.children) {
    if (child.type == svgscene::NodeType::element && child.kind == svgscene::ElementKind::svg) return &child;
    if (const svgscene::Node* found = first_svg(child)) return found;
  }
  return nullptr;
}

// A viewBox of 200 by 100 in a size of 100 by 100 points gives scale 0.5, offset_x 0 and offset_y
// 25. The viewBox sides must be above zero, which each caller ensures before the call. The offsets
// do not include the viewBox origin.
void fit(SvgSource& out) {
  out.scale = std::min(out.width_pt / out.viewbox_width, out.height_pt / out.viewbox_height);
  out.offset_x = (out.width_pt - out.scale * out.viewbox_width) / 2;
  out.offset_y = (out.height_pt - out.scale * out.viewbox_height) / 2;
  out.bounds = {out.viewbox_x, out.viewbox_y, out.viewbox_x + out.viewbox_width, out.viewbox_y + out.viewbox_height};
}

}  // namespace

bool load_svg_source(const std::string& svg, SvgSource& out, std::string* error) {
  out.document = svgscene::parse_svg(svg);
  // Points into out.document, so the document must be parsed in place first and not be replaced
  // afterwards.
  out.root = first_svg(out.document.root);
  if (out.root == nullptr) {
    if (error != nullptr) *error = "no <svg> root element";
    return false;
  }
  const svgscene::Node& root = *out.root;
  std::string viewbox = root.attr("viewBox");
  if (viewbox.empty()) viewbox = root.attr("viewbox");
  const std::vector<double> vb = svgscene::parse_number_list(viewbox);
  // A viewBox with the wrong count of numbers or a side that is not positive is ignored, and
  // sizing goes on as if it were absent.
  if (vb.size() == 4 && vb[2] > 0 && vb[3] > 0) {
    out.has_viewbox = true;
    out.viewbox_x = vb[0];
    out.viewbox_y = vb[1];
    out.viewbox_width = vb[2];
    out.viewbox_height = vb[3];
  }
  const double w = svg_length_pt(root.attr("width"));
  const double h = svg_length_pt(root.attr("height"));
  // Both lengths are needed; with just one usable, the viewBox or the drawn extent decides both
  // sides.
  if (w > 0 && h > 0) {
    out.width_pt = w;
    out.height_pt = h;
    // Without a viewBox the user units are CSS pixels: a drawing sized in
    // millimetres or inches is fitted from its pixel extent, as browsers
    // and Inkscape draw it.
    const double uw = css_length(root.attr("width"), true), uh = css_length(root.attr("height"), true);
    // A side of 25.4mm is 72 points but 96 user units, so the drawing gets a viewBox of 96 and a
    // scale of 0.75. For plain pixels the two values agree and no viewBox is made up.
    if (!out.has_viewbox && uw > 0 && uh > 0 && (uw != w || uh != h)) {
      out.has_viewbox = true;
      out.viewbox_x = out.viewbox_y = 0;
      out.viewbox_width = uw;
      out.viewbox_height = uh;
    }
    if (out.has_viewbox)
      fit(out);
    else
      out.bounds = {0, 0, w, h};
  } else if (out.has_viewbox) {
    // With no usable width and height, one viewBox unit counts as one point.
    out.width_pt = out.viewbox_width;
    out.height_pt = out.viewbox_height;
    fit(out);
  } else {
    svgscene::Rect drawn;
    // Starts from the identity at the children, so bounds come out in the user space of the root
    // element.
    for (const svgscene::Node& child : root.children) content_bounds(out.document.root, child, svgscene::Mat3{}, drawn);
    // The box is rounded outwards to whole units: a drawing from 2.3 to 7.6 gives origin 2 and
    // width 6. Extents that are not finite or round to less than one unit are unusable.
    const bool usable = !drawn.empty() && std::isfinite(drawn.x0) && std::isfinite(drawn.y0) &&
                        std::isfinite(drawn.x1) && std::isfinite(drawn.y1) &&
                        std::ceil(drawn.x1) - std::floor(drawn.x0) >= 1 && std::ceil(drawn.y1) - std::floor(drawn.y0) >= 1;
    if (!root.children.empty() && usable) {
      out.has_viewbox = true;
      out.viewbox_x = std::floor(drawn.x0);
      out.viewbox_y = std::floor(drawn.y0);
      out.viewbox_width = std::ceil(drawn.x1) - std::floor(drawn.x0);
      out.viewbox_height = std::ceil(drawn.y1) - std::floor(drawn.y0);
      out.width_pt = out.viewbox_width;
      out.height_pt = out.viewbox_height;
      fit(out);
    } else {
      out.width_pt = 612;
      out.height_pt = 792;
      out.bounds = {0, 0, 612, 792};
    }
  }
  // Only direct children count, and the first title ends the search even when its text is empty.
  for (const svgscene::Node& child : root.children) {
    if (child.type != svgscene::NodeType::element || svgscene::local_name(child.tag) != "title") continue;
    std::string text;
    for (const svgscene::Node& part : child.children) {
      if (part.type == svgscene::NodeType::text) text += svgscene::decode_xml_entities(part.text);
      // The node text still carries its CDATA opener of 9 characters and closer of 3, so a node of
      // 15 characters yields 3. Entities are not decoded here, as CDATA is literal.
      if (part.type == svgscene::NodeType::cdata && part.text.size() >= 12)
        text += part.text.substr(9, part.text.size() - 12);
    }
    out.title = svgscene::trim(text);
    break;
  }
  return true;
}

}  // namespace photodoc::smart_object
