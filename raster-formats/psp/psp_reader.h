#pragma once

// Paint Shop Pro images (.psp, .pspimage): the raster layers with their
// names, positions, opacity, visibility, blend modes, transparency and masks,
// in an 8-bit document whose mode follows the file's depth and palette.
// Vector, adjustment and group layers and every other block are passed over;
// the document's open note tells of layers left out.
// All sentences begin "PSP: ".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// Where a Paint Shop Pro file keeps a composite image its reader can point at.
struct CompositeRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// True when the bytes are at least 36 long and begin with the signature.
bool is_psp(const std::uint8_t* bytes, std::uint64_t length);

// The whole file in memory. Null with one sentence in `error` on failure.
// `composite`, when given, is zeroed and, when no layer can be read but the
// file holds a JPEG composite, set to that stream for the caller to decode.
std::unique_ptr<DivuzDocument> decode_psp(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                          CompositeRange* composite = nullptr);

// A layer blend value of the file as a document blend mode; normal for 0 and
// every value the format does not define.
std::uint8_t psp_blend_mode(std::uint8_t value);

// Stores "PSP: " and the sentence.
void set_psp_error(std::string* error, const std::string& sentence);

// One layer as the file holds it, before the document is built. Buffers are
// width × height bytes, row by row, over `bounds`.
struct PspLayerRecord {
  std::string name;
  IRect bounds;
  std::uint8_t opacity = 255;
  bool visible = true;
  std::uint8_t blend = 0;
  std::vector<std::vector<std::uint8_t>> colour;  // three for 24-bit files, else one
  std::vector<std::uint8_t> transparency;         // empty: none
  std::vector<std::uint8_t> mask;                 // empty: none
  IRect mask_bounds;
  bool mask_enabled = true;
  bool mask_linked = true;
};

// What the channel reader needs of the file.
struct PspFile {
  const std::uint8_t* bytes = nullptr;
  std::uint64_t length = 0;
  std::uint16_t major = 0;
  std::uint16_t compression = 0;  // 0 none, 1 RLE, 2 zlib
  std::uint16_t depth = 0;        // 1, 4, 8 or 24
};

// Reads the consecutive channel blocks from `cursor` up to `limit` into the
// record's buffers: colour and transparency channels, or with `mask_mode`
// the user mask channel into `record->mask`. False on a damaged block.
bool read_psp_channels(const PspFile& file, std::uint64_t cursor, std::uint64_t limit, std::int64_t width,
                       std::int64_t height, PspLayerRecord* record, bool mask_mode, std::string* error = nullptr);

}  // namespace photodoc
