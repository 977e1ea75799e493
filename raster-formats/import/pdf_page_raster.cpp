#include "raster-formats/import/pdf_page_raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/glib/poppler.h>

#include <cairo.h>

#include "platform/base64.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/set_error.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/import/pdf_page_budget.h"
#include "raster-formats/tiff/flat_tiff_encoder.h"
#include "vector-engine/scene/scene.h"

namespace photodoc {

namespace {

// Poppler prints damaged-file chatter on stderr; the callers report refusals.
void quiet_poppler(const std::string&, void*) {}

std::int32_t orientation_degrees(poppler::page::orientation_enum orientation) {
  switch (orientation) {
    case poppler::page::landscape:
      return 90;
    case poppler::page::upside_down:
      return 180;
    case poppler::page::seascape:
      return 270;
    case poppler::page::portrait:
      break;
  }
  return 0;
}

bool has_area(const poppler::rectf& r) { return r.width() > 0 && r.height() > 0; }

std::int32_t nearest(double v) {
  const double r = std::round(v);  // halves away from zero
  if (!(r > 0)) return 0;
  return r >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<std::int32_t>(r);
}

}  // namespace

// Boxes and turns come from poppler's C++ front, pixels from its Cairo
// front, which draws over a transparent surface of our own allocation.
struct PdfPages::Poppler {
  std::unique_ptr<poppler::document> document;
  GBytes* bytes = nullptr;
  mutable PopplerDocument* drawn = nullptr;
  mutable std::unique_ptr<PdfContentBudget> budget;
  ~Poppler() {
    if (drawn) g_object_unref(drawn);
    if (bytes) g_bytes_unref(bytes);
  }
};

PdfPages::PdfPages(std::shared_ptr<const std::string> data, std::unique_ptr<Poppler> poppler)
    : data_(std::move(data)), poppler_(std::move(poppler)) {}

PdfPages::~PdfPages() = default;

std::unique_ptr<PdfPages> PdfPages::open(std::shared_ptr<const std::string> data, std::string* error) {
  if (!data || data->empty() || data->size() > static_cast<std::size_t>(INT_MAX)) {
    platform::set_error(error, "The file is not a PDF document.");
    return nullptr;
  }
  try {
    poppler::set_debug_error_function(quiet_poppler, nullptr);
    auto poppler = std::make_unique<Poppler>();
    poppler->document.reset(
        poppler::document::load_from_raw_data(data->data(), static_cast<int>(data->size())));
    if (!poppler->document) {
      platform::set_error(error, "The PDF document could not be read.");
      return nullptr;
    }
    if (poppler->document->is_locked()) {
      platform::set_error(error, "The PDF document is protected by a password.");
      return nullptr;
    }
    if (poppler->document->pages() < 1) {
      platform::set_error(error, "The PDF document has no pages.");
      return nullptr;
    }
    poppler->bytes = g_bytes_new_static(data->data(), data->size());
    return std::unique_ptr<PdfPages>(new PdfPages(std::move(data), std::move(poppler)));
  } catch (const std::exception&) {
    platform::set_error(error, "The PDF document could not be read.");
    return nullptr;
  }
}

std::int32_t PdfPages::page_count() const { return poppler_->document->pages(); }

std::int32_t PdfPages::clamp_page(std::int32_t page) const {
  const std::int32_t p = std::min(page, page_count());
  return p < 2 ? 1 : p;
}

std::optional<PdfPageBox> PdfPages::box(std::int32_t page) const {
  try {
    std::unique_ptr<poppler::page> p(poppler_->document->create_page(clamp_page(page) - 1));
    if (!p) return std::nullopt;
    poppler::rectf r = p->page_rect(poppler::crop_box);
    if (!has_area(r)) r = p->page_rect(poppler::media_box);
    if (!has_area(r)) return std::nullopt;
    PdfPageBox box;
    box.box_width = r.width();
    box.box_height = r.height();
    box.rotation = orientation_degrees(p->orientation());
    const bool turned = box.rotation == 90 || box.rotation == 270;
    box.width = turned ? box.box_height : box.box_width;
    box.height = turned ? box.box_width : box.box_height;
    return box;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<PdfPageBitmap> PdfPages::render(std::int32_t page, double scale, std::int32_t width,
                                              std::int32_t height, std::int32_t max_width,
                                              std::int32_t max_height) const {
  if (width < 1 || height < 1 || width > max_width || height > max_height || !(scale > 0)) return std::nullopt;
  if (!box(page) || !content_within_budget(page)) return std::nullopt;
  if (!poppler_->drawn) {
    poppler_->drawn = poppler_document_new_from_bytes(poppler_->bytes, nullptr, nullptr);
    if (!poppler_->drawn) return std::nullopt;
  }
  PopplerPage* p = poppler_document_get_page(poppler_->drawn, clamp_page(page) - 1);
  if (!p) return std::nullopt;
  PdfPageBitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  try {
    bitmap.argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    g_object_unref(p);
    return std::nullopt;
  }
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(bitmap.argb.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = cairo_create(surface);
  // Unhinted outlines at their true positions, as a page is printed.
  cairo_font_options_t* fonts = cairo_font_options_create();
  cairo_font_options_set_hint_style(fonts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fonts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fonts, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, fonts);
  cairo_font_options_destroy(fonts);
  cairo_scale(cr, scale, scale);
  // Poppler turns the page by its own rotation into the displayed rectangle.
  poppler_page_render(p, cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  g_object_unref(p);
  if (!ok) return std::nullopt;
  return bitmap;
}

bool PdfPages::content_within_budget(std::int32_t page) const {
  if (!poppler_->budget) poppler_->budget = std::make_unique<PdfContentBudget>(data_);
  return poppler_->budget->page_within(clamp_page(page) - 1);
}

std::optional<PdfPageBitmap> PdfPages::thumbnail(std::int32_t page, std::int32_t max_width,
                                                 std::int32_t max_height) const {
  const std::optional<PdfPageBox> b = box(page);
  if (!b || max_width < 1 || max_height < 1) return std::nullopt;
  const double scale = std::min(max_width / b->width, max_height / b->height);
  const std::int32_t w = std::clamp(nearest(b->width * scale), 1, max_width);
  const std::int32_t h = std::clamp(nearest(b->height * scale), 1, max_height);
  std::optional<PdfPageBitmap> bitmap = render(page, scale, w, h, max_width, max_height);
  if (!bitmap) return bitmap;
  // Over white, as a page is seen.
  for (std::uint32_t& px : bitmap->argb) {
    const std::uint32_t a = px >> 24, rest = 255 - a;
    const auto over = [&](int shift) { return ((px >> shift) & 0xFF) + rest; };
    px = 0xFF000000u | (over(16) << 16) | (over(8) << 8) | over(0);
  }
  return bitmap;
}

bool looks_like_pdf(std::string_view data) {
  if (data.size() < 5) return false;
  return data.substr(0, 4096).find("%PDF-") != std::string_view::npos;
}

std::optional<PdfPixelSize> pdf_page_pixel_size(const PdfPageBox& box, double dpi) {
  PdfPixelSize size;
  size.scale = dpi > 0 ? dpi / 72 : 1;
  size.width = nearest(size.scale * box.width);
  size.height = nearest(size.scale * box.height);
  if (size.width < 1 || size.height < 1) return std::nullopt;
  return size;
}

std::optional<PdfPageBitmap> render_pdf_page(const PdfPages& pdf, std::int32_t page, double dpi) {
  const std::optional<PdfPageBox> box = pdf.box(page);
  if (!box) return std::nullopt;
  const std::optional<PdfPixelSize> size = pdf_page_pixel_size(*box, dpi);
  if (!size) return std::nullopt;
  return pdf.render(page, size->scale, size->width, size->height, kPdfRasterMaxWidth, kPdfRasterHeightLimit - 1);
}

std::optional<PdfPageBitmap> render_pdf_page(std::string_view data, std::int32_t page, double dpi) {
  std::unique_ptr<PdfPages> pdf = PdfPages::open(std::make_shared<const std::string>(data));
  if (!pdf) return std::nullopt;
  return render_pdf_page(*pdf, page, dpi);
}

std::vector<std::uint8_t> straight_rgba(const PdfPageBitmap& bitmap) {
  std::vector<std::uint8_t> out(bitmap.argb.size() * 4);
  std::uint8_t* o = out.data();
  for (const std::uint32_t px : bitmap.argb) {
    const std::uint32_t a = px >> 24;
    const std::uint32_t c[3] = {(px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF};
    for (int k = 0; k < 3; ++k)
      o[k] = a == 255 ? static_cast<std::uint8_t>(c[k])
             : a == 0 ? 0
                      : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c[k] * 255 + a / 2) / a));
    o[3] = static_cast<std::uint8_t>(a);
    o += 4;
  }
  return out;
}

namespace {

// The encoders' view of a bitmap's straight samples.
FlatImage flat_rgba(const PdfPageBitmap& bitmap, const std::vector<std::uint8_t>& rgba, double dpi) {
  FlatImage image;
  image.width = bitmap.width;
  image.height = bitmap.height;
  image.channels = 4;
  image.bits = 8;
  image.samples = rgba.data();
  image.resolution = dpi;
  return image;
}

}  // namespace

std::optional<PdfPageHandoff> pdf_page_handoff(std::string_view data, std::int32_t page, double dpi) {
  const std::optional<PdfPageBitmap> bitmap = render_pdf_page(data, page, dpi);
  if (!bitmap) return std::nullopt;
  const std::vector<std::uint8_t> rgba = straight_rgba(*bitmap);
  const FlatImage image = flat_rgba(*bitmap, rgba, dpi > 0 ? dpi : 72);
  PdfPageHandoff handoff;
  phototiff::Bytes tiff;
  if (phototiff::encode_flat_tiff(image, tiff) && !tiff.empty()) {
    handoff.bytes.assign(tiff.begin(), tiff.end());
    handoff.ext = "tiff";
    return handoff;
  }
  platform::log(platform::LogLevel::Warn, "",
                "NE-3836: the uncompressed TIFF hand-off could not be encoded \u2014 falling back to PNG");
  if (!encode_png_image(image, 1, &handoff.bytes, nullptr) || handoff.bytes.empty()) return std::nullopt;
  handoff.ext = "png";
  return handoff;
}

double pdf_page_image_scale(double width, double height) {
  const double m = std::min({std::sqrt(40'000'000.0 / (width * height)), 8192.0 / std::max(width, height), 300.0 / 72});
  return std::max(m, 1.0);
}

std::optional<RenderedPDFPage> renderPDFPageImage(std::string_view data, std::int32_t page) {
  std::unique_ptr<PdfPages> pdf = PdfPages::open(std::make_shared<const std::string>(data));
  if (!pdf) return std::nullopt;
  const std::optional<PdfPageBox> box = pdf->box(page);
  if (!box) return std::nullopt;
  const double m = pdf_page_image_scale(box->width, box->height);
  const std::int32_t w = nearest(box->width * m), h = nearest(box->height * m);
  // A page at least 8192 points long keeps 72 pixels per inch, so its side
  // may pass 8192 pixels; the raster document's limits still hold.
  const std::optional<PdfPageBitmap> bitmap =
      pdf->render(page, m, w, h, kPdfRasterMaxWidth, kPdfRasterHeightLimit - 1);
  if (!bitmap) return std::nullopt;
  const std::vector<std::uint8_t> rgba = straight_rgba(*bitmap);
  const FlatImage image = flat_rgba(*bitmap, rgba, 72 * m);
  std::vector<std::uint8_t> png;
  if (!encode_png_image(image, 1, &png, nullptr) || png.empty()) return std::nullopt;
  RenderedPDFPage out;
  out.href = "data:image/png;base64," +
             platform::base64_encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  out.width = box->width;
  out.height = box->height;
  return out;
}

std::optional<std::string> buildImportedPDFSVG(std::string_view data, std::int32_t page, std::string_view colour_mode) {
  const std::optional<RenderedPDFPage> r = renderPDFPageImage(data, page);
  if (!r) return std::nullopt;
  const std::string w = platform::format_trimmed(r->width, 2), h = platform::format_trimmed(r->height, 2);
  std::string svg;
  svg.reserve(r->href.size() + 512);
  svg += "<svg width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
         "\" data-wexo-color-mode=\"" + std::string(colour_mode) +
         "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"" + std::string(svgscene::kEditorNamespaceUri) +
         "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
  svg += " <g class=\"layer\">\n";
  svg += "  <se:title>Layer 1</se:title>\n";
  svg += "  <image x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" xlink:href=\"" + r->href + "\"/>\n";
  svg += " </g>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace photodoc
