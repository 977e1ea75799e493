#pragma once

// The SVG text of a vector document that shows one PDF page as an embedded
// picture: what an import falls back to when the page cannot be rebuilt as
// vectors.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skiabridge {

// A length as SVG text: rounded to two decimals, halves away from zero;
// whole numbers below 1e9 without a point ("612", "595.28", "12.50").
std::string pdf_svg_length(double value);

// The six-line document of the page image (photodoc::buildImportedPDFSVG)
// in the page's voted colour mode: "rgb" for RGB, "cmyk" otherwise. None
// when the page cannot be rendered. `page` counts from 1.
std::optional<std::string> buildImportedPDFSVG(std::string_view pdf, std::int64_t page);

}  // namespace skiabridge
