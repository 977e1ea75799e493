#pragma once

// SVG text rendered to PNG, TIFF or one-page PDF bytes. Works on its own copy
// of the text (never on an open scene) and keeps no state between calls, so
// it runs on any thread. User units count as PDF points: a page is as many
// points as the document is user units, a raster image has dpi / 72 pixels a
// user unit. The page comes from the root's width and height, else its
// viewBox, else US Letter; a viewBox is fitted by the root's
// preserveAspectRatio, and drawing is clipped to it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/render/render_result.h"

namespace svgexport {

struct RenderOptions {
  double dpi = 72;         // pixels per inch; 72 gives one pixel a user unit
  double scale = 0;        // pixels per user unit; wins when above 0
  double scale_y = 0;      // with `scale`: pixels per user unit down the page, when above 0
  double width_px = 0;     // wanted pixel width when above 0 and `scale` is not
  bool white_background = false;
  bool flatten_css = true;  // apply the style sheets as attributes first
  // Render only the box the drawing covers (see render_rgba_window); a PNG
  // of nothing drawn is the whole page.
  bool crop_to_drawing = false;
  bool antialias = true;  // off: every pixel in or out of a shape
  // Off: image references read no file at all, whatever `base_dir` says.
  bool read_files = true;
};

// A window onto the full picture, in its pixels.
struct PixelBox {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width < 1 || height < 1; }
};

// A side of the root in points: the number it starts with, converted from
// mm, cm, in, pc or pt (px and no unit count one point a user unit); -1 when
// it is absent, negative, a percentage or a unit relative to fonts or the
// viewport.
double parse_dimension(std::string_view value);

// A larger picture is refused before anything is allocated.
inline constexpr std::int64_t kMaxExportPixels = std::int64_t(1) << 28;
inline constexpr std::int32_t kMaxExportSide = 32767;

// `base_dir` is the document's folder, against which relative image
// references resolve (none resolve when it is empty). On failure the output
// is left as it was and `error` gets a sentence.
bool render_png(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                std::vector<std::uint8_t>* out, svgscene::RenderResult* result = nullptr,
                std::int32_t* width = nullptr, std::int32_t* height = nullptr, std::string* error = nullptr);
// 8-bit RGBA, LZW, unassociated alpha, the resolution in its tags.
bool render_tiff(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                 std::vector<std::uint8_t>* out, svgscene::RenderResult* result = nullptr,
                 std::int32_t* width = nullptr, std::int32_t* height = nullptr, std::string* error = nullptr);
// Straight (unpremultiplied) RGBA rows of the picture, width × 4 bytes apart.
bool render_rgba(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                 std::vector<std::uint8_t>* rgba, std::int32_t* width, std::int32_t* height,
                 double* pixels_per_unit = nullptr, svgscene::RenderResult* result = nullptr,
                 std::string* error = nullptr);
// The same rows over a window of the picture: with `crop_to_drawing`, the
// scene's box of what is drawn, in pixels, widened for antialiasing and cut
// to the page (drawings whose reach that box cannot tell, such as filters,
// markers, references and images, take the whole page); else the whole
// picture. `box` gets where the rows sit on the full picture (empty, with no
// rows, when nothing is drawn); `width` and `height` the full picture's sides.
bool render_rgba_window(const std::string& svg, const std::string& base_dir, const RenderOptions& options,
                        std::vector<std::uint8_t>* rgba, PixelBox* box, std::int32_t* width, std::int32_t* height,
                        std::string* error = nullptr);
// What a PDF page can only hold as pixels (filter results, luminance masks,
// anything Cairo falls back on) is drawn at this resolution, a print's.
inline constexpr double kPdfPixelDpi = 300;

// One vector page: shapes, gradients and pattern tiles as vectors, text as
// text in its embedded fonts. `cmyk` asks for the rewrite of swatch colours
// into CMYK operators; `changed` gets how many operators it replaced (0 when
// none). A rewrite that cannot be made leaves the page as drawn, true, with
// the reason in `error`. `version` is the PDF's minor version: 4 (PDF 1.4)
// or 5 (1.5), the newest Cairo writes.
bool render_pdf(const std::string& svg, const std::string& base_dir, bool cmyk, bool flatten_css,
                std::vector<std::uint8_t>* out, svgscene::RenderResult* result = nullptr,
                double* page_width = nullptr, double* page_height = nullptr, std::int32_t* changed = nullptr,
                std::string* error = nullptr, std::int32_t version = 5);

}  // namespace svgexport
