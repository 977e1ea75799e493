#pragma once

// Reads the layer and mask information of Photoshop files into the layer
// tree of a document that already has its size and mode: records, channel
// pixels, groups rebuilt from their section dividers, the active layer. It
// takes either byte order ("MIB8" signatures in little-endian content),
// "8B64" blocks, "lsdk" dividers and PSB widths, and channels raw, in
// PackBits or ZIP with or without prediction.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/bytes/byte_writing.h"

namespace phototiff {

// The layer id each record became, by record index; 0 for dividers.
struct LayrCrossRef {
  std::vector<std::uint64_t> ids;
  // Per record, the data of its vector mask block ("vmsk" or "vsms") when it
  // has one, for the caller to attach once the document's paths are read.
  std::vector<Bytes> vector_masks;
};

// `data` starts at the layer count. On success the document's layer tree
// and active layer are replaced (and its depth raised to 16 for 16-bit
// content); the document is not validated. On failure before the tree is
// installed the document is unchanged; `error` receives the reason.
// `read_up_to`, when given, hears after each layer's channels how many bytes
// from the start of `data` are no longer needed.
bool read_layer_info(const std::uint8_t* data, std::uint64_t size, photodoc::DivuzDocument& document,
                     std::string* error, LayrCrossRef* cross_ref, bool big_endian, int depth, bool psb,
                     const std::function<void(std::uint64_t)>& read_up_to = {});

// One channel whose compression field starts at the reader's position,
// decoded into a new plane of the rectangle's size (an empty rectangle
// leaves the plane alone). `psb`: 4-byte PackBits row counts. False for
// damaged data, and before anything is allocated when the bytes up to the
// channel's `end` cannot hold its rows, which also sets `*oversized`.
bool read_channel8(ByteReader& reader, std::uint64_t end, const photodoc::IRect& rect, photodoc::Plane8& plane,
                   bool psb, bool* oversized = nullptr);
bool read_channel16(ByteReader& reader, std::uint64_t end, const photodoc::IRect& rect, photodoc::Plane16& plane,
                    bool psb, bool* oversized = nullptr);

// A new 8-bit plane of the high bytes; empty when the source is empty or
// memory runs out.
photodoc::Plane8 proxy_of_deep_plane(const photodoc::Plane16& plane);

// The topmost layer that is not a group, looking into groups from the top;
// 0 when there is none.
std::uint64_t topmost_layer_id(const photodoc::LayerList& layers);

}  // namespace phototiff
