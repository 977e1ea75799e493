#pragma once

// Merge Down, Merge Layers, Merge Visible and Flatten Image: each composites
// the layers it consumes into fresh planes, puts the result into a surviving
// pixel layer or a new one and removes the consumed layers, all in one step.
// Also the routines the Background and mask commands share with them.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::layer_ops {

// Draws `ids` (bottom first) over what the rect-sized planes hold; the alpha
// plane, when present, is the backdrop's coverage. A refusal may explain
// itself in `error`. Empty: composite_into.
using CompositeFn = std::function<bool(const DivuzDocument& document, const std::vector<std::uint64_t>& ids,
                                       const IRect& rect, std::vector<Plane8>& planes,
                                       std::optional<Plane8>& alpha, std::string* error)>;

// In 16-bit documents every command first composites the twins at 16 bits;
// when a consumed layer cannot be drawn that way the 8-bit road runs and
// `notice` (when given) names the layer and why, so callers can say so.

bool merge_down(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error,
                const CompositeFn& composite = {}, std::string* notice = nullptr);
bool merge_layers(DivuzDocument& document, History& history, const std::vector<std::uint64_t>& ids,
                  std::string* error, const CompositeFn& composite = {}, std::string* notice = nullptr);
bool merge_visible(DivuzDocument& document, History& history, std::string* error, const CompositeFn& composite = {},
                   std::string* notice = nullptr);
bool flatten(DivuzDocument& document, History& history, std::string* error, const CompositeFn& composite = {},
             std::string* notice = nullptr);

// The widest layer a merge may make.
inline constexpr std::int32_t kMaxMergeWidth = 30720;

// The pixel layer `id`: null with "layer not found" or "'<name>' is not a
// pixel layer".
PixelLayer* find_pixel_layer(DivuzDocument& document, std::uint64_t id, std::string* error);
// `count` zero-filled rect-sized planes; false with `planes` empty when one
// allocation fails.
bool allocate_merge_planes(const IRect& rect, std::int32_t count, std::vector<Plane8>& planes);
// Runs `composite` (composite_into when empty) and checks the plane count
// and sizes it leaves behind.
bool run_composite(const CompositeFn& composite, const DivuzDocument& document, const std::vector<std::uint64_t>& ids,
                   const IRect& rect, std::vector<Plane8>& planes, std::optional<Plane8>& alpha, std::string* error);
// Rect-sized 16-bit twins of a merge result.
struct DeepPlanes {
  std::vector<Plane16> planes;
  std::optional<Plane16> alpha;
};
// What one merge composites into: 8-bit planes and, in a 16-bit document
// whose consumed layers can be drawn from their twins, those twins too.
struct MergeBuffers {
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  DeepPlanes deep;
  bool has_deep = false;
};
// Composites `ids` over the backdrop the caller put into `buffers.planes`
// and `buffers.alpha`: in a 16-bit document from the twins at 16 bits when
// every layer allows it (`source`, the layer the result replaces, lends its
// own twins to the backdrop), else at 8 bits through run_composite, with
// `notice` naming the layer that kept the merge at 8 bits.
bool composite_buffers(const CompositeFn& composite, const DivuzDocument& document,
                       const std::vector<std::uint64_t>& ids, const IRect& rect, MergeBuffers& buffers,
                       const PixelLayer* source, std::string* notice, std::string* error);
// Makes `layer` hold the result over `rect`, recorded in `tx`: in place when
// the shape is unchanged, else through a bounds record. In a 16-bit document
// the twins take `deep` when given, else follow the 8-bit result. False when
// the undo state could not be captured.
bool install_merged_planes(PixelTx& tx, PixelLayer& layer, const IRect& rect, std::vector<Plane8>& planes,
                           std::optional<Plane8>& alpha, DeepPlanes* deep = nullptr);

// Like photodoc::layer_extent but empty for hidden layers and hidden content, smart
// objects and adjustments.
IRect visible_extent(const Layer& layer);
// False for an unknown id or when the layer or any enclosing group is hidden.
bool effectively_visible(const DivuzDocument& document, std::uint64_t id);

}  // namespace photodoc::layer_ops
