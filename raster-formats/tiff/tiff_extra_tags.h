#pragma once

// The extra tags of a layered TIFF file, on both sides: 34675 the ICC
// profile, 37724 the layers (a Photoshop document data block), 34377 the
// Photoshop image resources and 65001 the private document block. Problems
// on open only leave notes.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-decode/tiff_file.h"
#include "raster-formats/tiff/tiff_writer.h"

namespace phototiff {

// The payloads of the extra tags as the file stores them (and 65001, the
// private block); a tag the file lacks stays empty.
struct TiffExtraPayloads {
  std::optional<Bytes> icc_profile;
  // The layer block, in place in the file's bytes or in `layers_copy`.
  std::optional<std::span<const std::uint8_t>> photoshop_layers;
  Bytes layers_copy;
  std::optional<Bytes> image_resources;
  std::optional<Bytes> private_block;
  bool big_endian = false;  // the byte order of the layer block
  // When set, hears which bytes of the layer block are read and no longer
  // needed, for a source that can give them back.
  std::function<void(const std::uint8_t*, std::uint64_t)> release;
};

// `in_place_layers`, when not empty, is the layer block found in the file's
// bytes (libtiff then does not hold it).
TiffExtraPayloads read_extra_payloads(const photodoc::TiffFile& file,
                                      std::span<const std::uint8_t> in_place_layers = {});

// Applies the tags to a document decoded from the composite: the file's
// layers replace its single layer when they can be read. Never fails; the
// notes (joined by "; ") replace `notes` when there are any.
void apply_extra_tags(const TiffExtraPayloads& payloads, photodoc::DivuzDocument& document, std::string* notes);

// The values of the extra tags a write gives the file. The layer block is
// measured now and streamed when the file is finished (`layer_block_size`
// bytes that `write_layer_block` writes), channel by channel from the
// layers' planes, so the document must stay unchanged until then.
struct TiffExtraValues {
  Bytes icc_profile;
  Bytes image_resources;
  Bytes private_block;  // always written
  std::uint64_t layer_block_size = 0;
  std::function<bool(ByteSink&)> write_layer_block;  // empty without layers
};

// The values for `document`; `depth` is the layers' depth (8 or 16). False
// only when the layer block is refused: "layer info: " + the reason.
bool make_extra_values(const photodoc::DivuzDocument& document, const TiffWriteOptions& options, int depth,
                       TiffExtraValues& values, std::string* error = nullptr);

}  // namespace phototiff
