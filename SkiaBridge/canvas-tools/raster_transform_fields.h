#pragma once

// What the Transform palette asks of the raster canvas: the box that can
// be transformed now (the open Free Transform, a pending placement, or the
// active layer's frame) seen from one of nine reference points, and one
// typed field applied to it. A field typed for a pixel layer runs a whole
// Free Transform as one step. Also the flips and quarter turns of the
// active layer. Holds no state of its own; main thread only.

#include <cstdint>

#include "SkiaBridge/canvas-tools/raster_free_transform.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"

namespace skiabridge {

class RasterToolDispatch;

enum WexoDivuzTransformTarget : std::int64_t {
  WexoDivuzTransformTargetNone = 0,
  WexoDivuzTransformTargetLayer = 1,
  WexoDivuzTransformTargetCage = 2,
  WexoDivuzTransformTargetPlace = 3,
};

enum WexoDivuzTransformField : std::int64_t {
  WexoDivuzTransformFieldX = 0,
  WexoDivuzTransformFieldY = 1,
  WexoDivuzTransformFieldWidth = 2,
  WexoDivuzTransformFieldHeight = 3,
  WexoDivuzTransformFieldAngle = 4,
};

// All zero when nothing can be transformed.
struct WexoDivuzTransformState {
  std::int64_t target = WexoDivuzTransformTargetNone;
  std::uint64_t layerId = 0;
  double x = 0, y = 0;
  double width = 0, height = 0;
  double degrees = 0;
  bool canRotate = false;
  bool canFlip = false;
  bool operator==(const WexoDivuzTransformState&) const = default;
};

// The box target of the moment.
struct RasterTransformTarget {
  RasterTransformBox box;
  std::int64_t target = WexoDivuzTransformTargetNone;
  std::uint64_t layer = 0;
  bool canRotate = false;
  bool canFlip = false;
};

// Names of the flips and turns by kind (0 to 4); null for any other kind.
const char* raster_layer_transform_name(std::int64_t kind);

class RasterTransformFields {
 public:
  RasterTransformFields(RasterToolCanvas& canvas, RasterToolDispatch& tools) : canvas_(canvas), tools_(tools) {}

  // False (target none) when nothing can be transformed.
  bool currentBox(RasterTransformTarget* out) const;
  WexoDivuzTransformState stateForReferencePoint(std::int64_t reference) const;
  // One typed value; false when refused (the document is then unchanged).
  bool setField(std::int64_t field, double value, std::int64_t reference, bool constrain);
  bool applyBox(const RasterTransformBox& box, std::int64_t target, std::uint64_t layer);
  // Ends an open Free Transform, else a pending placement.
  bool commit();
  bool cancel();
  // Free Transform would open now (or is open): Edit ▸ Free Transform's gate.
  bool canBeginFreeTransform() const;
  // Free Transform and flips work on the active layer's mask.
  bool targetsMask() const;
  // A flip or quarter turn of the active layer, or of its mask when that
  // is the target; false when refused.
  bool transformActiveLayer(std::int64_t kind);

 private:
  RasterToolCanvas& canvas_;
  RasterToolDispatch& tools_;
};

}  // namespace skiabridge
