/*
 * Decides what kind of file stands behind a smart object, measures it in points and works out
 * where it lies on the canvas. place recognises the bytes, sends them to the raster, PDF or SVG
 * branch and fills a SourceInfo; replace runs a new source through it before changing the layer.
 * smart_object_placement measures a layer's current source, and replace and smart_object_bounds
 * both build on it. Recognition goes by content first and by the name's extension when the content
 * gives no answer. Sizes in points, 72 to the inch, become pixels through the placement matrix and
 * a dpi.
 */
#include "raster-formats/smart-object/smart_object_placement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "raster-formats/import/pdf_page_raster.h"
#include "raster-formats/smart-object/pdf_reader.h"
#include "raster-formats/smart-object/smart_object_render.h"
#include "raster-formats/smart-object/smart_object_sources.h"
#include "vector-engine/scene/ascii_text.h"

namespace photodoc {

namespace {

constexpr std::size_t kSniffWindow = 4096;

bool has_at(const std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view marker) {
  return bytes.size() >= at + marker.size() && std::memcmp(bytes.data() + at, marker.data(), marker.size()) == 0;
}

// Where `marker` starts wholly inside the first `window` bytes; npos if not.
std::size_t find_within(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t window,
                        std::string_view marker) {
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), window));
  return head.find(marker, from);
}

// The bytes are tested as well as the stored kind, so a layer marked otherwise still goes to the
// raster decoder when it holds a raster.
bool raster_road(const SmartObjectLayer& layer) {
  return layer.source_kind == smart_object::TIFF || layer.source_kind == smart_object::Image ||
         looks_like_tiff(layer.source_bytes) || sniff_raster_magic(layer.source_bytes);
}

std::string layer_source_name(const SmartObjectLayer& layer) {
  return layer.source_name.empty() ? std::string("Smart Object") : layer.source_name;
}

// At 72 dpi one pixel is one point. NaN fails the comparison too and gets 72.
double usable_dpi(double dpi) { return dpi > 0 ? dpi : 72; }

bool finite_positive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

bool looks_like_pdf(const std::vector<std::uint8_t>& bytes) {
  return looks_like_pdf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool looks_like_svg(const std::vector<std::uint8_t>& bytes) {
  if (looks_like_pdf(bytes) || bytes.empty()) return false;
  const std::size_t n = std::min(bytes.size(), kSniffWindow);
  // Skips a UTF-8 byte order mark and white space; the next byte must be <. The root tag may come
  // later, after an XML declaration or a comment, as long as it lies inside the sniff window.
  std::size_t i = has_at(bytes, 0, "\xEF\xBB\xBF") ? 3 : 0;
  while (i < n && svgscene::is_ascii_space(static_cast<char>(bytes[i]))) ++i;
  if (i >= n || bytes[i] != '<' || bytes.size() < 4) return false;
  return find_within(bytes, i, n, "<svg") != std::string_view::npos;
}

bool looks_like_tiff(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 4) return false;
  // II is little-endian and MM big-endian, so the version number's two bytes swap places: 42 is
  // classic TIFF, 43 BigTIFF.
  if (bytes[0] == 'I' && bytes[1] == 'I') return (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0;
  if (bytes[0] == 'M' && bytes[1] == 'M') return bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43);
  return false;
}

bool sniff_raster_magic(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 12) return false;
  // The JPEG 2000 signature starts with zero bytes, so its length is given outright; a plain
  // literal would end at the first one. ftyp stands at byte 4, after the box size.
  return has_at(bytes, 0, "BM") || has_at(bytes, 0, "GIF8") || (has_at(bytes, 0, "RIFF") && has_at(bytes, 8, "WEBP")) ||
         has_at(bytes, 0, "\x89PNG") || has_at(bytes, 0, "\xFF\xD8\xFF") || has_at(bytes, 4, "ftyp") ||
         has_at(bytes, 0, std::string_view("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12)) ||
         has_at(bytes, 0, "\xFF\x4F\xFF\x51");
}

namespace smart_object {

// Only the part after the last slash is searched, so a dot in a folder name doesn't count:
// art.v2/logo gives an empty string and art/Logo.PDF gives .pdf.
std::string lower_extension(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = last.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  return svgscene::ascii_lower(last.substr(dot));
}

bool is_raster_extension(std::string_view ext) {
  static constexpr std::string_view kRaster[] = {".png", ".jpg",  ".jpeg", ".jpe", ".gif", ".bmp",
                                                 ".webp", ".heic", ".heif", ".avif", ".jp2", ".j2k"};
  return std::find(std::begin(kRaster), std::end(kRaster), ext) != std::end(kRaster);
}

// The order matters: signatures outrank the name, which for PDF bytes only tells AI from PDF. With
// no signature the extension decides, and SVG is the answer when that fails too, so callers must
// still check the bytes, as place does.
Kind sniff_kind(const std::vector<std::uint8_t>& bytes, std::string_view name) {
  const std::string ext = lower_extension(name);
  if (looks_like_pdf(bytes)) return ext == ".ai" ? AI : PDF;
  if (looks_like_tiff(bytes)) return TIFF;
  if (looks_like_svg(bytes)) return SVG;
  if (sniff_raster_magic(bytes)) return Image;
  if (ext == ".ai") return AI;
  if (ext == ".pdf") return PDF;
  if (ext == ".tif" || ext == ".tiff") return TIFF;
  if (is_raster_extension(ext)) return Image;
  return SVG;
}

std::string pdf_title(const std::vector<std::uint8_t>& bytes) {
  const std::unique_ptr<PdfFile> pdf = PdfFile::open(bytes.data(), bytes.size());
  if (!pdf) return {};
  std::string text = pdf->title();
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return svgscene::trim(text);
}

namespace {

void fail(std::string* error, std::string_view name, std::string_view message) { set_decode_error(error, name, message); }

bool place_pdf(const std::vector<std::uint8_t>& bytes, std::string_view name, SourceInfo& out, std::string* error) {
  std::string embedded;
  if (embedded_source_svg(bytes, embedded)) {
    SvgSource svg;
    // A null error is passed because failure here is not final: the PDF's own first page is
    // measured instead.
    if (load_svg_source(strip_guides_layer(embedded), svg, nullptr)) {
      out.has_embedded_source = true;
      out.width_pt = svg.width_pt;
      out.height_pt = svg.height_pt;
      out.page_count = 1;
      out.title = svg.title;
      if (out.title.empty()) out.title = pdf_title(bytes);
      return true;
    }
  }
  const std::unique_ptr<PdfFile> pdf = PdfFile::open(bytes.data(), bytes.size());
  const std::int64_t pages = pdf ? pdf->page_count() : -1;
  if (pages < 0) {
    fail(error, name, "not a readable PDF");
    return false;
  }
  if (pages == 0) {
    fail(error, name, "PDF has 0 pages");
    return false;
  }
  PdfBox box;
  if (!pdf->media_box(0, box)) {
    fail(error, name, "page 1 not found");
    return false;
  }
  out.page_count = static_cast<std::int32_t>(std::min<std::int64_t>(pages, INT32_MAX));
  out.width_pt = box.width;
  out.height_pt = box.height;
  out.title = pdf_title(bytes);
  if (!(box.width > 0) || !(box.height > 0)) {
    fail(error, name, "empty MediaBox");
    return false;
  }
  return true;
}

}  // namespace

bool place(const std::vector<std::uint8_t>& bytes, std::string_view name, SourceInfo& out, std::string* error) {
  out = SourceInfo{};
  if (bytes.empty()) {
    fail(error, name, "empty file");
    return false;
  }
  if (!looks_like_pdf(bytes) && has_at(bytes, 0, "%!")) {
    fail(error, name,
         "PostScript-only Illustrator/EPS file (no PDF inside) \u2014 not placeable; the app converts it with "
         "Document.postscript_to_pdf first");
    return false;
  }
  const Kind kind = sniff_kind(bytes, name);
  out.kind = kind;
  if (kind == TIFF || kind == Image) {
    DecodedImage decoded;
    if (!decode_raster(bytes, name, decoded, error)) {
      out = SourceInfo{};
      return false;
    }
    // 3000 pixels at 300 dpi make 720 points; a resolution of 0 counts as 72. out keeps the
    // resolution as decoded, without that fallback.
    const double w = decoded.pixel_width * 72.0 / usable_dpi(decoded.dpi_x);
    const double h = decoded.pixel_height * 72.0 / usable_dpi(decoded.dpi_y);
    if (!(w > 0) || !(h > 0)) {
      out = SourceInfo{};
      fail(error, name, "degenerate image size");
      return false;
    }
    out.width_pt = w;
    out.height_pt = h;
    out.page_count = 1;
    out.pixel_width = decoded.pixel_width;
    out.pixel_height = decoded.pixel_height;
    out.dpi_x = decoded.dpi_x;
    out.dpi_y = decoded.dpi_y;
    return true;
  }
  if (kind == PDF || kind == AI) {
    if (place_pdf(bytes, name, out, error)) return true;
    out = SourceInfo{};
    return false;
  }
  // SVG is also what sniff_kind returns for unknown bytes, so they are turned away here.
  if (!looks_like_svg(bytes)) {
    out = SourceInfo{};
    fail(error, name, "not an SVG, PDF or PDF-based Illustrator file");
    return false;
  }
  SvgSource svg;
  if (!load_svg_source(std::string(bytes.begin(), bytes.end()), svg, error)) {
    out = SourceInfo{};
    return false;
  }
  out.width_pt = svg.width_pt;
  out.height_pt = svg.height_pt;
  out.page_count = 1;
  out.title = svg.title;
  return true;
}

bool place_layer(const SmartObjectLayer& layer, SourceInfo& out, std::string* error) {
  if (!place(layer.source_bytes, layer_source_name(layer), out, error)) return false;
  const bool stored_pdf = layer.source_kind == PDF || layer.source_kind == AI;
  // Sniffing tells PDF and AI apart only by file name, so the layer's stored kind wins: AI content
  // named logo.pdf stays AI.
  if ((out.kind == PDF || out.kind == AI) && stored_pdf) out.kind = static_cast<Kind>(layer.source_kind);
  return true;
}

bool place_size(const SourceInfo& info, std::int64_t rows, std::int64_t cols, double m[6], double dpi) {
  if (m == nullptr || !finite_positive(info.width_pt) || !finite_positive(info.height_pt) || !finite_positive(dpi) ||
      rows <= 0 || cols <= 0)
    return false;
  const double W = static_cast<double>(cols) * 72 / dpi;
  const double H = static_cast<double>(rows) * 72 / dpi;
  // Fits the whole page inside the canvas and centres it, without enlarging. A 612 by 792 page on
  // 1500 by 1500 pixels at 300 dpi has 360 points each way: s = 360 / 792 = 0.4545, m[4] = (360 -
  // 278.2) / 2 = 40.9 and m[5] = 0.
  double s = std::min(H / info.height_pt, W / info.width_pt);
  s = std::min(s, 1.0);
  m[0] = s;
  m[1] = 0;
  m[2] = 0;
  m[3] = s;
  m[4] = (W - info.width_pt * s) / 2;
  m[5] = (H - info.height_pt * s) / 2;
  return true;
}

// The checks that can fail come before the first write to the layer, so a false return leaves it
// as it was.
bool replace(SmartObjectLayer& layer, std::vector<std::uint8_t>&& bytes, std::string_view name, std::string_view path,
             bool refit, std::string* error, double dpi) {
  if (!finite_positive(dpi)) {
    if (error != nullptr) *error = "dpi must be > 0";
    return false;
  }
  SourceInfo info;
  if (!place(bytes, name.empty() ? std::string_view("replacement") : name, info, error)) return false;
  const PlacementMatrix old = layer.placement_matrix;
  PlacementMatrix m = old;
  if (refit) {
    double w0 = 0, h0 = 0;
    const double w1 = info.width_pt, h1 = info.height_pt;
    // Must run while the layer still holds the old source, whose size it measures. If that fails,
    // the old matrix stays.
    if (smart_object_placement(layer, 0, w0, h0, nullptr) && w0 > 0 && h0 > 0 && w1 > 0 && h1 > 0) {
      // The new source is scaled to fit the old frame and centred in it: 200 by 100 replaced by
      // 100 by 100 gives s = 1, ex = 50, ey = 0.
      const double s = std::min(w0 / w1, h0 / h1);
      const double ex = (w0 - s * w1) / 2, ey = (h0 - s * h1) / 2;
      if (std::isfinite(s) && std::isfinite(ex) && std::isfinite(ey)) {
        const auto [a, b, c, d, tx, ty] = old;
        // Scale and offset apply first, then the old matrix, so the offset passes through the old
        // rotation and scale before tx and ty are added. One value that overflows brings back the
        // whole old matrix.
        m = {s * a, s * b, s * c, s * d, a * ex + c * ey + tx, b * ex + d * ey + ty};
        for (double v : m)
          if (!std::isfinite(v)) m = old;
      }
    }
  }
  IRect box;
  double rect[4];
  if (placed_size_px(m.data(), info.width_pt, info.height_pt, dpi, rect)) box = pixel_box(rect);
  if (static_cast<std::int64_t>(box.right) - box.left > kMaxPlaneWidth) {
    if (error != nullptr)
      *error = "the replacement would be wider than a plane can be (" +
               std::to_string(static_cast<std::int64_t>(box.right) - box.left) + " > " +
               std::to_string(kMaxPlaneWidth) + " px)";
    return false;
  }
  // Must precede the move below: the hash is taken from the old bytes.
  forget_decoded(content_hash(layer.source_bytes));
  layer.source_bytes = std::move(bytes);
  layer.source_name = std::string(name);
  // Edit Contents hands back the path it had; a new one was chosen here.
  if (layer.source_path != path) layer.source_path_from_file = false;
  layer.source_path = std::string(path);
  layer.source_kind = info.kind;
  layer.placement_matrix = m;
  layer.placement_bounds = box;
  return true;
}

// Joins the layer id, the cleaned base name and an extension: layer 7, an image named a/b:c.JPG,
// gives 7-b_c.jpg. The id keeps layers with the same source name apart.
std::string temp_name(const SmartObjectLayer& layer) {
  const std::size_t slash = layer.source_name.find_last_of('/');
  std::string base = slash == std::string::npos ? layer.source_name : layer.source_name.substr(slash + 1);
  std::string ext = smart_object_kind_extension(layer.source_kind);
  if (layer.source_kind == Image) {
    const std::string own = lower_extension(base);
    ext = own.size() > 1 ? own : std::string(".png");
  }
  // A dot in first place is part of the name, so .logo is not cut down to nothing.
  if (const std::size_t dot = base.find_last_of('.'); dot != std::string::npos && dot != 0) base.resize(dot);
  for (char& c : base) {
    // Goes through unsigned char, or UTF-8 bytes above 0x7F could be negative and be taken for
    // control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == ':' || c == '\\') c = '_';
  }
  base = svgscene::trim(base);
  if (base.empty()) base = "Smart Object";
  return std::to_string(layer.id) + "-" + base + ext;
}

}  // namespace smart_object

bool smart_object_placement(const SmartObjectLayer& layer, std::int32_t page, double& width_pt, double& height_pt,
                            std::string* error) {
  width_pt = 0;
  height_pt = 0;
  if (raster_road(layer)) {
    smart_object::DecodedImage decoded;
    if (!smart_object::decode_raster(layer.source_bytes, layer_source_name(layer), decoded, error)) return false;
    const double w = decoded.pixel_width * 72.0 / usable_dpi(decoded.dpi_x);
    const double h = decoded.pixel_height * 72.0 / usable_dpi(decoded.dpi_y);
    if (!(w > 0) || !(h > 0)) return false;
    width_pt = w;
    height_pt = h;
    return true;
  }
  std::string svg;
  smart_object::SourceInfo info;
  if (!smart_object::vector_source(layer, page, svg, &info, error)) return false;
  double w = info.width_pt, h = info.height_pt;
  // For a converted PDF page the size is read from the SVG itself; if that doesn't load, the size
  // in info stands.
  if ((info.kind == smart_object::PDF || info.kind == smart_object::AI) && !info.has_embedded_source) {
    smart_object::SvgSource converted;
    if (smart_object::load_svg_source(svg, converted, nullptr)) {
      w = converted.width_pt;
      h = converted.height_pt;
    }
  }
  width_pt = w;
  height_pt = h;
  return true;
}

bool smart_object_bounds(const SmartObjectLayer& layer, std::int32_t page, IRect& out, std::string* error, double dpi) {
  out = {};
  double w = 0, h = 0;
  if (!smart_object_placement(layer, page, w, h, error)) return false;
  double rect[4];
  // A placement that gives no pixel rectangle leaves out at its default yet still returns true:
  // true tells that the source could be measured.
  if (placed_size_px(layer.placement_matrix.data(), w, h, dpi, rect)) out = smart_object::pixel_box(rect);
  return true;
}

const char* smart_object_kind_name(std::int32_t kind) {
  switch (kind) {
    case smart_object::PDF: return "PDF";
    case smart_object::AI: return "AI";
    case smart_object::TIFF: return "TIFF";
    case smart_object::Image: return "Image";
    default: return "SVG";
  }
}

// Unknown kinds count as SVG. For images .png is only the fallback: temp_name prefers the
// extension in the source name.
const char* smart_object_kind_extension(std::int32_t kind) {
  switch (kind) {
    case smart_object::PDF: return ".pdf";
    case smart_object::AI: return ".ai";
    case smart_object::TIFF: return ".tif";
    case smart_object::Image: return ".png";
    default: return ".svg";
  }
}

}  // namespace photodoc
