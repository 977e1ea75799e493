#pragma once

// One page of a PDF as SVG text made only of filled and stroked paths, so a
// placed PDF draws at any resolution. Path construction and painting,
// colours, transforms and the graphics-state stack are converted; text,
// images, shadings, external objects, named graphics states, colour spaces
// and clipping are left out and counted. Reentrant.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace photodoc {

struct PdfToSvgResult {
  bool ok = false;  // a page was scanned, perhaps only in part
  std::string svg;
  double page_x = 0, page_y = 0, page_width = 0, page_height = 0;  // the media box
  std::int32_t paths = 0;
  std::int32_t filled = 0;
  std::int32_t stroked = 0;
  std::int32_t clips_ignored = 0;  // W and W* met and not applied
  // Operators left out, by kind, in the order each kind was first met.
  std::vector<std::string> skipped_kinds;
  std::vector<std::int32_t> skipped_counts;
  std::string message;  // why it failed, or that the scan stopped early
};

// `page_number` is 1-based and clamped to the pages there are.
PdfToSvgResult pdf_to_svg(const std::uint8_t* data, std::size_t length, std::int32_t page_number);

// At most four decimals, trailing zeros and point removed; "0" for zero.
std::string pdf_number(double value);
// "#rrggbb" of components 0 to 1.
std::string pdf_hex_color(double r, double g, double b);

}  // namespace photodoc
