/*
 * Turns SVG text into PNG, TIFF, PDF or raw RGBA bytes by passing it to the svgexport renderers.
 * The raster methods start from raster_options() and change at most one setting. Most results are
 * checked once more here, so that a renderer's success without usable bytes still comes back as
 * nullopt. Error texts come from the renderers alone, so a result refused by these checks may have
 * none.
 */
#include "SkiaBridge/WexoSkiaExport.h"

#include <cstddef>
#include <utility>

#include "SkiaBridge/export/svg_export_render.h"

namespace skiabridge {

namespace {

// Returned by value, so a method can switch on a white background or cropping for its own call
// without affecting the others.
svgexport::RenderOptions raster_options(double dpi) {
  svgexport::RenderOptions options;
  options.dpi = dpi;
  options.scale = 0;
  options.width_px = 0;
  options.white_background = false;
  options.flatten_css = true;
  return options;
}

// Empties the caller's buffer on success. The explicit move matters because bytes is a reference
// here, and returning it plainly would copy the whole image.
std::optional<WexoSkiaExport::Bytes> non_empty(bool ok, WexoSkiaExport::Bytes& bytes) {
  if (!ok || bytes.empty()) return std::nullopt;
  return std::move(bytes);
}

}  // namespace

std::optional<WexoSkiaExport::Bytes> WexoSkiaExport::pngDataForSVG(const std::string& svg, double dpi,
                                                                   const std::string& base_dir, std::string* error) {
  Bytes bytes;
  const bool ok = svgexport::render_png(svg, base_dir, raster_options(dpi), &bytes, nullptr, nullptr, nullptr, error);
  return non_empty(ok, bytes);
}

std::optional<WexoSkiaExport::Bytes> WexoSkiaExport::pngDataForSVGOnWhite(const std::string& svg, double dpi,
                                                                          const std::string& base_dir,
                                                                          std::string* error) {
  svgexport::RenderOptions options = raster_options(dpi);
  options.white_background = true;
  Bytes bytes;
  const bool ok = svgexport::render_png(svg, base_dir, options, &bytes, nullptr, nullptr, nullptr, error);
  return non_empty(ok, bytes);
}

std::optional<WexoSkiaExport::Bytes> WexoSkiaExport::rgbaForSVG(const std::string& svg, double dpi,
                                                                std::int32_t* width, std::int32_t* height,
                                                                const std::string& base_dir, std::string* error) {
  Bytes bytes;
  std::int32_t w = 0;
  std::int32_t h = 0;
  const bool ok = svgexport::render_rgba(svg, base_dir, raster_options(dpi), &bytes, &w, &h, nullptr, nullptr, error);
  // Four bytes per pixel are required: 100 × 50 needs at least 20,000. The sides are tested first,
  // since a negative one would turn into a huge number in the cast, and the product is formed in
  // std::size_t to avoid 32-bit overflow. The caller's width and height are written only after
  // this check, and must not be null.
  if (!ok || w < 1 || h < 1 || bytes.size() < std::size_t{4} * static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
    return std::nullopt;
  *width = w;
  *height = h;
  return std::move(bytes);
}

std::optional<WexoSkiaExport::Bytes> WexoSkiaExport::drawnRGBAForSVG(const std::string& svg, double dpi,
                                                                     svgexport::PixelBox* box, std::int32_t* width,
                                                                     std::int32_t* height, const std::string& base_dir,
                                                                     std::string* error) {
  svgexport::RenderOptions options = raster_options(dpi);
  options.crop_to_drawing = true;
  Bytes bytes;
  // Unlike rgbaForSVG(), this passes box, width and height straight to the renderer and trusts its
  // return flag alone. Empty bytes with a true result come back as an engaged optional, so callers
  // should check the size too.
  if (!svgexport::render_rgba_window(svg, base_dir, options, &bytes, box, width, height, error)) return std::nullopt;
  return bytes;
}

std::optional<WexoSkiaExport::Bytes> WexoSkiaExport::tiffDataForSVG(const std::string& svg, double dpi,
                                                                    const std::string& base_dir, std::string* error) {
  Bytes bytes;
  const bool ok = svgexport::render_tiff(svg, base_dir, raster_options(dpi), &bytes, nullptr, nullptr, nullptr, error);
  return non_empty(ok, bytes);
}

std::optional<WexoSkiaExport::Bytes> WexoSkiaExport::pdfDataForSVG(const std::string& svg, bool cmyk,
                                                                   const std::string& base_dir, std::string* error) {
  Bytes bytes;
  // PDF output takes no dpi and does not use raster_options(); the colour choice goes directly to
  // the renderer.
  const bool ok = svgexport::render_pdf(svg, base_dir, cmyk, true, &bytes, nullptr, nullptr, nullptr, nullptr, error);
  return non_empty(ok, bytes);
}

}  // namespace skiabridge
