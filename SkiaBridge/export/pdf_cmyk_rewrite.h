#pragma once

// CMYK for the colours a document took from its CMYK swatches. The renderer
// paints every colour as RGB; a CMYK export rewrites the RGB and gray colour
// operators of the PDF's page content and form streams whose colour is a
// used swatch's into that swatch's CMYK. The PDF is read and written again
// by qpdf (pdf_cmyk_document.cpp), so any PDF qpdf reads can be rewritten;
// one it cannot read is refused with a sentence. Pure; any thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace svgexport {

struct SwatchCmyk {
  double c = 0, m = 0, y = 0, k = 0;  // fractions, 0 to 1
};
// By RGB key R × 65536 + G × 256 + B.
using SwatchMap = std::map<std::int32_t, SwatchCmyk>;

// A swatch of the document's "se:swatches" list that the drawing uses (named
// by a "se:fill-swatch" or "se:stroke-swatch", or its "#rrggbb" anywhere in
// the text), in list order. `complete` tells whether every entry of the list
// had a name, a hex and an id.
struct UsedSwatch {
  std::int32_t key = 0;
  SwatchCmyk cmyk;
};
std::vector<UsedSwatch> used_cmyk_swatches(const std::string& svg, bool* complete = nullptr);

// For the PDF rewrite: empty unless every entry is complete; the first
// swatch of a colour wins.
SwatchMap pdf_swatch_metadata(const std::string& svg);
// For the document's colour mode: the last swatch of a colour wins.
SwatchMap cmyk_plates(const std::string& svg);

std::string pdf_number(double value);
std::string pdf_cmyk_text(const SwatchCmyk& cmyk);

// One decoded content stream; true with the new stream in `out` and the
// number of operators replaced (at least 1) in `count`, false when nothing
// changes (no colour of a swatch, or an inline image whose data has no end).
// Inline images keep their samples, as image objects do.
bool pdf_rgb_to_cmyk(const std::vector<std::uint8_t>& stream, const SwatchMap& swatches, std::vector<std::uint8_t>& out,
                     std::int32_t& count);

// The PDF with the colours of the swatches it draws as CMYK operators in
// `out`, `replaced` getting how many operators changed; a copy of `pdf` (and
// 0) when no swatch colour is drawn. False with a sentence in `error` when
// the PDF cannot be read or written again.
bool postprocess_pdf(const std::string& pdf, const std::string& svg, std::string* out, std::int32_t* replaced = nullptr,
                     std::string* error = nullptr);

}  // namespace svgexport
