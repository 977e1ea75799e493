#pragma once

// The program's private per-document block of TIFF tag 65001: "BQPR", a
// version, a JSON header (the document record with the layer records, the
// alpha channels, paths, guides, Color Proof and selection) and a table of
// blobs (smart-object sources, adjustment parameters, the selection mask).
// All integers are big-endian 32-bit.
//
// Applying refines the document the TIFF reader built. It is all or
// nothing: a block that is refused part-way, or leaves the document
// inconsistent, is taken back and the document is as it was before.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/bytes/json_value.h"

namespace phototiff {

inline constexpr std::uint32_t kPrivateBlockVersion = 2;
inline constexpr std::uint32_t kPrivateBlockMaxBlobs = 100000;

// The block for `document`. `record_ids` is the layer block's record list
// (empty without one); `depth` the sample depth written (8 or 16).
Bytes encode_private_block(const photodoc::DivuzDocument& document, const std::vector<std::uint64_t>& record_ids,
                           int depth);

// Checks the container and parses the header; fills `blobs` when given.
bool parse_private_block(const std::uint8_t* data, std::uint64_t size, JsonValue& header, std::vector<Bytes>* blobs,
                         std::string* error = nullptr);

// Applies the block with the record list of the document's own tree. True
// when it was applied and the document validated; otherwise the document
// is unchanged and `error` says why.
bool apply_private_block(const std::uint8_t* data, std::uint64_t size, photodoc::DivuzDocument& document,
                         std::string* error = nullptr);
bool apply_private_block_in_order(const std::uint8_t* data, std::uint64_t size, photodoc::DivuzDocument& document,
                                  const std::vector<std::uint64_t>& record_ids, std::string* error = nullptr);

// Depth first in stored order: a group gives 0, its children's entries,
// then its own id; any other layer its id.
std::vector<std::uint64_t> layer_record_order(const photodoc::LayerList& layers);

}  // namespace phototiff
