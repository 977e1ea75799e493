/*
 * Draws pattern tiles to RGBA through the SVG renderer. Whole SVG texts go straight to
 * render_tile_svg; a single picture is first test-decoded, then wrapped in a small SVG and sent
 * the same way. Each failure comes back as none.
 */
#include "Brenlow/models/patterns/pattern_tile_render.h"

#include "Brenlow/models/patterns/WexoPatternFills.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "platform/atomic_file.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/render/image_loading.h"

namespace brenlow {

namespace {

// The renderer draws a picture it cannot decode as nothing at all, so a
// tile comes only of a picture that decodes.
bool picture_decodes(const std::string& reference, bool read_files) {
  std::string bytes;
  // With `read_files` the reference is a path and the read is capped; otherwise it has to be a
  // data: URI.
  const bool read = read_files ? platform::read_file(reference, &bytes, nullptr, svgscene::kMaxImageBytes)
                               : svgscene::renderer::decode_data_uri(reference, &bytes);
  return read && svgscene::decode_image(bytes) != nullptr;
}

}  // namespace

std::optional<WexoPatternImage> render_tile_svg(const std::string& svg, bool read_files, std::size_t max_text) {
  if (svg.size() > max_text) return std::nullopt;
  svgexport::RenderOptions options;
  options.read_files = read_files;
  WexoPatternImage image;
  if (!svgexport::render_rgba(svg, "", options, &image.rgba, &image.width, &image.height) || image.width < 1 ||
      image.height < 1)
    return std::nullopt;
  return image;
}

std::optional<WexoPatternImage> render_image_tile(const std::string& reference, std::int64_t width,
                                                  std::int64_t height, bool read_files, std::size_t max_text) {
  // Cheap checks come first, so an oversized reference is never decoded.
  if (width < 1 || height < 1 || reference.size() > max_text || !picture_decodes(reference, read_files))
    return std::nullopt;
  const std::string w = std::to_string(width), h = std::to_string(height);
  // The reference is escaped because a bare & or quote would break the attribute. "none" stretches
  // the picture: 100 × 50 drawn at 64 × 64 fills the square.
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                          "\" viewBox=\"0 0 " + w + " " + h + "\"><image href=\"" + xmlEscaped(reference) +
                          "\" width=\"" + w + "\" height=\"" + h + "\" preserveAspectRatio=\"none\"/></svg>";
  // `max_text` now covers the wrapper too, so a reference just under the limit can still be
  // refused here.
  std::optional<WexoPatternImage> image = render_tile_svg(svg, read_files, max_text);
  // Callers rely on the exact size asked for, so another one counts as failure.
  if (!image || image->width != width || image->height != height) return std::nullopt;
  return image;
}

}  // namespace brenlow
