#include "SkiaBridge/pdf-import/imported_pdf_svg.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/pdf-import/WexoPDFColorVote.h"
#include "platform/numbers.h"
#include "raster-formats/import/pdf_page_raster.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

std::string pdf_svg_length(double value) {
  const double rounded = std::round(value * 100) / 100;
  if (std::isfinite(rounded) && rounded == std::trunc(rounded) && std::fabs(rounded) < 1e9) {
    return std::to_string(static_cast<long long>(rounded));
  }
  return platform::format_fixed(rounded, 2);
}

std::optional<std::string> buildImportedPDFSVG(std::string_view pdf, std::int64_t page) {
  const auto asked = static_cast<std::int32_t>(std::clamp<std::int64_t>(page, INT32_MIN, INT32_MAX));
  const std::optional<photodoc::RenderedPDFPage> rendered = photodoc::renderPDFPageImage(pdf, asked);
  if (!rendered) return std::nullopt;
  const std::string w = pdf_svg_length(rendered->width), h = pdf_svg_length(rendered->height);
  const char* mode = WexoPDFColorVote::vote(pdf, page) == WexoPDFColorVerdict::rgb ? "rgb" : "cmyk";
  std::string svg = "<svg width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                    "\" data-wexo-color-mode=\"" + mode + "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"" +
                    std::string(svgscene::kEditorNamespaceUri) + "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
  svg += " <g class=\"layer\">\n";
  svg += "  <se:title>Layer 1</se:title>\n";
  svg += "  <image x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" xlink:href=\"" + rendered->href + "\"/>\n";
  svg += " </g>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace skiabridge
