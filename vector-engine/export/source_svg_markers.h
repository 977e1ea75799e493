#pragma once

// The document's SVG source carried inside exported files so that they
// reopen as artwork: after a PDF-based Illustrator file as PDF comments with
// a repeated trailer (readers that start from the end still find the PDF's
// own cross-reference section), and after the last byte of a TIFF, which
// TIFF readers never look at. Both are Base64 of the UTF-8 text between two
// marker lines. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svgexport {

// The offset after the last "startxref" of a PDF; none when there is no
// such entry or no digits follow it (or they do not fit 64 bits).
std::optional<std::uint64_t> pdf_startxref_offset(std::string_view pdf);

// The PDF followed by the source block and a repeated trailer pointing at
// the PDF's own cross-reference section; the PDF unchanged when it has no
// "startxref".
std::string ai_file_data(std::string_view svg, std::string_view pdf);

// The source text between "%WEXO-SOURCE-SVG-BEGIN" and the first
// "%WEXO-SOURCE-SVG-END" after it. Characters outside the Base64 alphabet
// (line breaks, spaces, "%" of wrapped comment lines) are skipped; none when
// a marker is missing, what is left is not whole Base64, or it decodes to
// invalid UTF-8. The text may be empty.
std::optional<std::string> ai_embedded_source_svg(std::string_view bytes);

// The file bytes followed by a line feed, "WEXO-TIFF-SOURCE-SVG-BEGIN", the
// Base64 line and "WEXO-TIFF-SOURCE-SVG-END", each line ending in a line
// feed; unchanged when the text is empty.
std::vector<std::uint8_t> embedSourceSVGMarkers(std::string_view svg, std::vector<std::uint8_t> data);

// The text that embedSourceSVGMarkers appended, read the same lenient way
// as the Illustrator block. The last begin marker counts, so pixel bytes
// that happen to spell it earlier in the file do not matter.
std::optional<std::string> tiff_embedded_source_svg(std::string_view bytes);

}  // namespace svgexport
