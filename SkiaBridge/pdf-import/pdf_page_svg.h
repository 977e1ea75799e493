#pragma once

// One PDF page drawn as SVG text by poppler onto a Cairo SVG surface, the
// way poppler's own SVG converter draws it: text arrives as glyph outlines
// (symbols drawn with "use"), images as embedded PNG data. Parsing a PDF
// runs a lot of code over outside bytes, so the application does this in a
// child process of its own (the "--pdf-to-svg" mode) under time and memory
// limits; the process mode below is that child.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/pdf-import/WexoPDFColorVote.h"

namespace skiabridge {

// Element counts of a converted page.
struct PdfPageSvgStats {
  std::int64_t paths = 0;
  std::int64_t texts = 0;
  std::int64_t images = 0;
  std::int64_t uses = 0;
  std::int64_t gradients = 0;
  std::int64_t patterns = 0;
  std::int64_t clips = 0;
  // "blob:" references left in the text, which nothing can resolve.
  std::int64_t blob_refs = 0;
};

struct PdfPageSvg {
  std::string svg;
  // Page size in points, after the page's own rotation.
  double width = 0;
  double height = 0;
  // The page converted (from 1) and the page count.
  std::int64_t page = 1;
  std::int64_t pages = 1;
  PdfPageSvgStats stats;
};

// `page` counts from 1; below 1 converts page 1, past the end the last page.
// False with a sentence for bytes poppler cannot open or a page it cannot draw.
bool pdf_page_to_svg(std::string_view pdf, std::int64_t page, PdfPageSvg* out, std::string* error);

// Counts the elements of SVG text by their start tags.
PdfPageSvgStats count_svg_elements(std::string_view svg);

// The child mode: reads the whole PDF from standard input, converts the
// page given after "--pdf-to-svg" and writes the answer to standard output:
// one line of JSON ({"ok", "width", "height", "page", "pages", "stats",
// "colorMode"} or {"ok": false, "error"}), then the SVG text to the end. The
// page's colour vote runs beside the drawing and its verdict is "colorMode". With "--as-image"
// the SVG shows the page as one embedded picture instead (buildImportedPDFSVG).
// Returns the exit status.
int run_pdf_to_svg_process(const std::vector<std::string>& args);

// The verdict as the answer names it ("cmyk", "rgb", "undecided") and back;
// any other name is undecided.
const char* color_mode_name(WexoPDFColorVerdict verdict);
WexoPDFColorVerdict color_mode_verdict(std::string_view name);

}  // namespace skiabridge
