#pragma once

// The layer records of the private document block: one JSON object per
// layer with what the file's layer records cannot hold (the 64-bit id, the
// kind with a smart object's source or an adjustment's parameters, the
// style, frame delay, mask link, vector mask, shape fill, label colour,
// fill opacity, Blend If and the state of groups), written depth-first in
// stack order, and applied back onto the layers that the layer block built.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/bytes/json_value.h"

namespace phototiff {

// How to take back what an apply changed: steps run last to first, and the
// layers that a conversion replaced, kept alive until then.
struct BlockUndo {
  std::vector<std::function<void()>> steps;
  std::vector<std::unique_ptr<photodoc::Layer>> replaced;

  void run();
};

// The state of one apply. `record_ids` names the layer of each record of
// the file's layer block (0 for a group's divider).
struct BlockApplyContext {
  photodoc::DivuzDocument& document;
  const std::vector<std::uint64_t>& record_ids;
  const std::vector<Bytes>& blobs;
  BlockUndo& undo;
  std::set<std::uint64_t> reached;  // ids of the layers a record reached
  std::string error;                // the first failure's sentence
};

// The record of one layer (a group's with its children's); smart-object
// sources and adjustment parameters are appended to `blobs`.
JsonValue layer_record_json(const photodoc::Layer& layer, const std::vector<std::uint64_t>& record_ids,
                            std::vector<Bytes>& blobs);

// [top, left, bottom, right].
JsonValue rect_json(const photodoc::IRect& rect);

// Position of the first element equal to `id`; -1 for id 0 or no match.
std::int64_t layer_index_in(const std::vector<std::uint64_t>& list, std::uint64_t id);

// Applies one record (and, for groups and records whose layer is missing,
// its children). False with `context.error` set when a layer could not be
// replaced by the record's kind.
bool apply_layer_record(BlockApplyContext& context, const JsonValue& record);

// The keys every kind shares, "fx" among them. Never fails.
void apply_layer_properties(BlockApplyContext& context, const JsonValue& record, photodoc::Layer& layer);

// The file names of smart-object source kinds 0 to 4.
const char* smart_source_kind_key(std::int32_t kind);

}  // namespace phototiff
