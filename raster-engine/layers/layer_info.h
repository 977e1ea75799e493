#pragma once

// One row of the layers panel: what the raster facade shows of a layer.

#include <cstdint>
#include <string>

#include "raster-engine/document/irect.h"

namespace photodoc {

struct LayerInfo {
  std::uint64_t id = 0;
  std::uint64_t parent_id = 0;  // 0: a root layer
  std::int32_t index = 0;       // among its siblings, 0 = bottom
  std::string name;
  std::int32_t kind = 0;  // LayerKind
  bool visible = true;
  bool effectively_visible = true;  // visible, and every enclosing group too
  bool locked = false;
  std::uint8_t opacity = 255;
  std::uint8_t blend = 0;  // 27 for a group that passes through
  bool clip_to_below = false;
  bool has_mask = false;
  bool mask_enabled = true;  // true without a mask
  bool mask_linked = true;   // true without a mask
  bool has_vector_mask = false;
  bool vector_mask_enabled = true;
  std::string vector_mask_path_id;
  bool is_background = false;
  bool group_open = true;    // true for layers that are no group
  bool pass_through = true;  // true for layers that are no group
  std::int32_t depth = 0;    // nesting depth, 0 at the root
  bool is_active = false;
  // Pixel bounds; a smart object's placement bounds; a group's union of its
  // content (hidden layers included); empty for an adjustment layer.
  IRect bounds;
  std::string source_name;  // smart objects only, like the three below
  std::string smart_kind;   // "svg", "pdf", "ai", "tiff" or "image"
  std::string linked_temp_path;
  std::string source_path;
};

}  // namespace photodoc
