#pragma once

// A placed smart object: an embedded source file drawn through a placement
// matrix. The compositor renders it through the smart-object rasteriser.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/layer.h"

namespace photodoc {

// {a, b, c, d, e, f}: x' = a·x + c·y + e, y' = b·x + d·y + f, from the
// source's points to the document's points.
using PlacementMatrix = std::array<double, 6>;
inline constexpr PlacementMatrix kIdentityPlacement{1, 0, 0, 1, 0, 0};

class SmartObjectLayer : public Layer {
 public:
  SmartObjectLayer() = default;
  LayerKind kind() const override { return kSmartObjectLayer; }

  std::vector<std::uint8_t> source_bytes;  // the embedded source file
  std::string source_name;                 // name of the placed file; may be empty
  std::string source_path;                 // the file when linked; empty when embedded only
  // The path came from an opened file: shown, but nothing is read from its
  // folder.
  bool source_path_from_file = false;
  std::int32_t source_kind = 0;            // 0 svg, 1 pdf, 2 ai, 3 tiff, 4 image
  PlacementMatrix placement_matrix = kIdentityPlacement;
  IRect placement_bounds;  // the canvas pixels the placed object covers
  // The working file of a linked source being edited elsewhere; empty when
  // none. Not part of the document's history or files.
  std::string linked_temp_path;
};

}  // namespace photodoc
