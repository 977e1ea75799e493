/*
 * Formats SVG lengths, and has a page built as an embedded picture in the colour mode its vote
 * gives.
 */
#include "SkiaBridge/pdf-import/imported_pdf_svg.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/pdf-import/WexoPDFColorVote.h"
#include "platform/numbers.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace skiabridge {

std::string pdf_svg_length(double value) {
  const double rounded = std::round(value * 100) / 100;
  // The bound keeps the cast within range; 595.276 fails the whole-number test and becomes
  // "595.28".
  if (std::isfinite(rounded) && rounded == std::trunc(rounded) && std::fabs(rounded) < 1e9) {
    return std::to_string(static_cast<long long>(rounded));
  }
  return platform::format_fixed(rounded, 2);
}

std::optional<std::string> buildImportedPDFSVG(std::string_view pdf, std::int64_t page) {
  // Clamping before narrowing keeps a huge page number from wrapping round to a small one.
  const auto asked = static_cast<std::int32_t>(std::clamp<std::int64_t>(page, INT32_MIN, INT32_MAX));
  const char* mode = WexoPDFColorVote::vote(pdf, page) == WexoPDFColorVerdict::rgb ? "rgb" : "cmyk";
  return photodoc::buildImportedPDFSVG(pdf, asked, mode);
}

}  // namespace skiabridge
