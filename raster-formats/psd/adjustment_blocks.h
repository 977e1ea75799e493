#pragma once

// Adjustment layers in Photoshop layer records. A record of an adjustment
// layer carries no pixels; its blocks say what it does: the block Photoshop
// names for the kind when there is one ("hue2", "levl", "curv", "blnc",
// "selc", "nvrt", "brit" with its "CgEd" descriptor, "clrL"), so other
// programs see the adjustment, and a private block holding the kind and its
// parameters exactly as Korvi keeps them, which the reader prefers.

#include <cstdint>
#include <optional>
#include <string>

#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/bytes/byte_writing.h"

namespace phototiff {

// The private block's key.
inline constexpr char kKorviAdjustmentKey[] = "Krvi";

// Appends the blocks of `layer` in a document of `mode` to a record's
// additional information; with `little` in the reversed order of
// little-endian TIFF layer blocks.
void put_adjustment_blocks(Bytes& out, const photodoc::AdjustmentLayer& layer, photodoc::Mode mode, bool little);

// An adjustment as read from a record's blocks; `exact` when it came from
// the private block.
struct ReadAdjustment {
  std::string kind;
  Bytes params;
  bool exact = false;
};

// Reads the block of `key` whose `length` bytes start at the reader's
// position when it is an adjustment's; a private block replaces what a
// standard one gave, a standard one never replaces a private one. Standard
// blocks become parameters in `mode`. False when the key is none of them or
// the block is too short.
bool read_adjustment_block(std::uint32_t key, ByteReader& r, std::uint64_t length, photodoc::Mode mode,
                           std::optional<ReadAdjustment>& out);

}  // namespace phototiff
