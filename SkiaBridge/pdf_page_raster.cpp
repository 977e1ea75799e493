/*
 * Draws the first page of a PDF with poppler and lends the pixels to a callback. The page size in
 * points goes to `scale_for`, whose answer sets the resolution and must keep the image within the
 * given limits. Failures, including standard exceptions thrown by the callbacks, come back as
 * false.
 */
#include "SkiaBridge/pdf_page_raster.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace skiabridge {

bool render_first_pdf_page(std::string_view bytes, const std::function<double(double, double)>& scale_for,
                           std::int32_t max_width, std::int32_t max_height,
                           const std::function<bool(const PdfPageRaster&)>& consume) {
  if (bytes.empty() || !scale_for || !consume) return false;
  try {
    std::vector<char> data(bytes.begin(), bytes.end());
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_data(&data));
    if (!pdf || pdf->is_locked() || pdf->pages() < 1) return false;
    std::unique_ptr<poppler::page> page(pdf->create_page(0));
    if (!page) return false;
    const poppler::rectf box = page->page_rect(poppler::media_box);
    if (!(box.width() >= 0.01 && box.height() >= 0.01)) return false;
    const double scale = scale_for(box.width(), box.height());
    if (!(scale > 0) || !std::isfinite(scale)) return false;
    // Partial pixels round up: 612 by 792 points at scale 1.5 gives 918 by 1188, drawn at 108 dpi.
    const double width = std::ceil(box.width() * scale), height = std::ceil(box.height() * scale);
    if (!(width >= 1 && height >= 1 && width <= max_width && height <= max_height)) return false;
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    // Zero alpha leaves unpainted areas transparent.
    renderer.set_paper_color(0x00FFFFFF);
    poppler::image image = renderer.render_page(page.get(), 72 * scale, 72 * scale);
    if (!image.is_valid() || image.format() != poppler::image::format_argb32) return false;
    PdfPageRaster raster;
    // Points into `image`, which dies on return, so `consume` must copy what it wants to keep.
    raster.data = reinterpret_cast<const std::uint8_t*>(image.const_data());
    raster.width = image.width();
    raster.height = image.height();
    raster.row_bytes = image.bytes_per_row();
    return consume(raster);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace skiabridge
