#pragma once

// Type layers in Photoshop layer records. A type layer's record carries its
// text drawn as pixels and two blocks: "TySh", the type tool's own, with the
// characters, the baseline's start and one style run (font, size, colour,
// justification, faux bold and italic, tracking), so that other programs see
// a type layer and its text; and a private block holding Korvi's own form of
// it (the smart object's source and placement), which the reader prefers. A
// record with only a "TySh" block stays the pixels it carries.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/bytes/byte_writing.h"

namespace phototiff {

// The private block's key.
inline constexpr char kKorviTypeLayerKey[] = "Krvt";

// What a type layer reads as: document pixels, UTF-8 characters ('\r'
// between lines), the colour 0xRRGGBB.
struct PsdTypeText {
  std::string text;
  double x = 0, y = 0;  // where the first baseline starts
  double size = 12;     // the font size, px
  std::string font;     // a family name
  std::uint32_t rgb = 0;
  enum class Justification { left, right, center } justification = Justification::left;
  bool bold = false, italic = false;
  double tracking = 0;  // thousandths of an em
};

// Appends the two blocks of the type layer `layer` (whose text is `text`)
// in a document of `dpi` to a record's additional information; `bounds` is
// the record's rectangle. With `little` in the reversed order of
// little-endian TIFF layer blocks.
void put_type_layer_blocks(Bytes& out, const PsdTypeText& text, const photodoc::SmartObjectLayer& layer,
                           const photodoc::IRect& bounds, double dpi, bool little);

// The smart object a private block describes.
struct ReadTypeLayer {
  std::vector<std::uint8_t> source;
  std::string source_name;
  photodoc::PlacementMatrix placement = photodoc::kIdentityPlacement;
  photodoc::IRect bounds;
};

// Reads the private block when `key` is its key and its `length` bytes at
// the reader's position hold one; false for any other key.
bool read_type_layer_block(std::uint32_t key, ByteReader& r, std::uint64_t length, std::optional<ReadTypeLayer>& out);

// The "EngineData" text of the type tool's block for `text` at `dpi`.
std::string type_engine_data(const PsdTypeText& text, double dpi);

}  // namespace phototiff
