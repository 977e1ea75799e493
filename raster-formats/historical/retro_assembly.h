#pragma once

// What the historical one-layer formats (PCX, Sun Raster, WBMP, XBM, XPM)
// share: on the reading side the builder that turns decoded 8-bit planes
// into a validated one-layer document, on the writing side the flattened
// image record, its check, the palette collector and the C symbol name of
// the text formats. Every sentence starts with the format's name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// A reader's palette before it chooses the mode; the three tables form the
// 768-byte colour table the builder takes. Entries at and above `count` are 0.
struct DecodedPalette {
  std::uint8_t red[256] = {};
  std::uint8_t green[256] = {};
  std::uint8_t blue[256] = {};
  std::int32_t count = 0;
};

// The flattened composite a historical writer encodes: straight RGBA, 8 bits
// a sample. `kind` is what the document was: 0 colour, 1 Grayscale,
// 2 Indexed, 3 Bitmap.
struct RetroImage {
  const std::uint8_t* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t stride = 0;
  std::int32_t kind = 0;
  double resolution = 72;
};

// The writer codes of the save table's historical one-layer rows.
enum class WexoRetroFormat : int { PCX = 0, SunRaster = 1, XBM = 2, XPM = 3, WBMP = 4 };

// The kind a writer is told for a document of `mode`.
std::int32_t retro_kind_for_mode(Mode mode);
// "RGB", "Grayscale", "Indexed Color" or "unknown": the one-bit writers' refusal.
const char* retro_kind_name(std::int32_t kind);

// A one-layer document from the planes (as many as the mode has channels,
// all alike in size), the optional alpha (kept only when some sample is not
// 255) and, for Indexed, the optional 768-byte colour table. The planes'
// blocks move into the layer on success. Null with "<format>: <sentence>".
std::unique_ptr<DivuzDocument> make_decoded_document(Mode mode, std::vector<Plane8>& planes, Plane8* alpha,
                                                     const std::uint8_t* colour_table, const char* format_name,
                                                     std::string* error, double resolution);

// Puts "<format>: <message>" into `error` when given; always null.
std::unique_ptr<DivuzDocument> fail_decode(std::string* error, const char* format_name, const std::string& message);

// True for a two-entry black and white palette; `zero_is_black` then says
// whether entry 0 is the black one.
bool is_black_white_palette(const DecodedPalette& palette, std::uint8_t* zero_is_black);

// False with the sentence when the image cannot be written.
bool check_retro_image(const RetroImage& image, const char* format_name, std::string& error);

// The distinct colours of the image composited over white, in first-seen
// order, as red + green * 256 + blue * 65536 (the top byte 0). With
// `transparent_entry` the first fully transparent pixel adds the marker
// entry 0x01000000 instead. Returns the count, which may pass `limit`;
// `entries` is filled only when it does not.
std::int32_t collect_palette(const RetroImage& image, std::int32_t limit, std::vector<std::uint32_t>* entries,
                             bool transparent_entry);

// The C identifier of the XBM and XPM variables, from a destination file name.
std::string retro_symbol_name(const std::string& file_name);

// The pixel at (row, column) composited over white into rgb.
void retro_over_white(const RetroImage& image, std::int32_t row, std::int32_t column, std::uint8_t rgb[3]);
// The writers' luminance of a composited pixel.
inline std::uint8_t retro_grey(const std::uint8_t rgb[3]) {
  return static_cast<std::uint8_t>((587u * rgb[1] + 299u * rgb[0] + 114u * rgb[2] + 500u) / 1000u);
}
inline std::uint32_t retro_colour_key(const std::uint8_t rgb[3]) {
  return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
}

// The writer of `format` (Sun Raster uncompressed); `symbol` serves XBM and XPM.
bool write_retro(WexoRetroFormat format, const RetroImage& image, const std::string& symbol,
                 std::vector<std::uint8_t>& out, std::string& error);

}  // namespace photodoc
