#pragma once

// The layer and mask information of Photoshop files as Korvi writes it:
// the layer count, one record per layer and per group boundary (bottom of
// the stack first), then the PackBits-coded pixels of every channel. The
// same content fills the layer section of PSD and PSB files and the layer
// block of layered TIFF files; the container adds its lengths around it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/psd/layer_channels.h"
#include "raster-formats/psd/layer_raster.h"

namespace phototiff {

// One channel of a record: its id (-1 transparency, 0.. colour, -2 mask)
// and its bytes, starting with the 2-byte compression field: made already
// (`encoded`), or `rows` to write from planes that outlive the write.
struct ChannelData {
  std::int16_t id = 0;
  Bytes encoded;
  std::optional<ChannelRows> rows;

  std::uint64_t stored_size(bool psb) const { return rows ? rows->stored_size(psb) : encoded.size(); }
};

// The layer information measured but not yet written: the layer count and
// the records, then every channel's data in record order, then a pad byte
// to an even length.
struct LayerInfoPlan {
  Bytes records;
  std::vector<ChannelData> channels;
  bool psb = false;

  std::uint64_t size() const;
};

// Section types of "lsct" blocks.
enum SectionType : std::uint32_t {
  kSectionLayer = 0,
  kSectionOpenGroup = 1,
  kSectionClosedGroup = 2,
  kSectionDivider = 3,
};

// Record flag bits.
inline constexpr std::uint8_t kFlagHidden = 2;
inline constexpr std::uint8_t kFlagAlwaysSet = 8;
inline constexpr std::uint8_t kFlagNoPixels = 16;

// The name of the record that closes a group in the stack.
inline constexpr const char* kDividerName = "</Layer group>";

// How the layer information is stored beyond depth and PSB: a
// little-endian TIFF file's layer block has every number and key reversed,
// and its channels may be deflated (ZIP with prediction) instead of packed.
struct LayerInfoCoding {
  bool little_endian = false;
  bool zip = false;
};

// Measures the content. `depth` 8 or 16; `psb` selects 8-byte channel
// lengths and 4-byte row counts; with `raw_channels` a channel that packing
// would not make smaller is stored raw. Channels of a layer's own planes are
// written later from those planes, so the document must stay unchanged
// until the plan is written; those a raster provider rendered are made now.
// Deflated channels are all made now, on the worker pool.
// `ids` (when given) receives one id per record in record order: the
// layer's id, 0 for a group's divider. On failure `error` holds the reason;
// `ids` is left untouched.
bool plan_layer_info(const photodoc::DivuzDocument& document, const RasterProvider* provider, LayerInfoPlan& plan,
                     std::vector<std::uint64_t>* ids, std::string* error, int depth, bool psb, bool raw_channels,
                     const LayerInfoCoding& coding = {});
// Writes what the plan measured: exactly plan.size() bytes.
bool write_layer_info(const LayerInfoPlan& plan, ByteSink& sink);

// Plans and writes the content into `out`, every channel packed. On failure
// `out` is empty and `error` holds the reason; `ids` is left untouched.
bool write_layer_info(const photodoc::DivuzDocument& document, const RasterProvider* provider, Bytes& out,
                      std::vector<std::uint64_t>* ids, std::string* error, int depth, bool psb);

// One additional layer information block: "8BIM", key, length rounded up to
// even, data, pad byte; with `little` the signature, key and length reversed.
void put_info_block(Bytes& out, const char* key, const Bytes& data, bool little = false);

// The Photoshop label colour index (1 red ... 7 grey) nearest a 0xRRGGBB
// colour, and the colour of an index (none for 0 and unknown indexes).
std::uint16_t psd_label_index(std::uint32_t rgb);
std::optional<std::uint32_t> psd_label_colour(std::uint16_t index);

}  // namespace phototiff
