#pragma once

// The raster facade's layer transforms: moving layers (with their vector
// masks), moved copies, moving selected pixels, scaling layers and smart
// objects to a box, free and fixed transforms of layers and of their masks,
// the corner effects, and the floating selection the canvas drags before a
// move is committed. A float changes no pixel while it is open: the canvas
// draws floatPreview, and only the commit changes the layer, as one step.
// Each command is one History step and reports the engine's sentence, else
// its own. Colours are 0xRRGGBB; rectangles are document pixels. Main
// thread only; the job reaches the document only through the session.

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoDivuzRect.h"
#include "raster-engine/document/irect.h"

namespace skiabridge {

class RasterSession;

class LayerTransformsJob {
 public:
  // `session` outlives the job.
  explicit LayerTransformsJob(RasterSession& session);
  LayerTransformsJob(const LayerTransformsJob&) = delete;
  LayerTransformsJob& operator=(const LayerTransformsJob&) = delete;

  // Another document came: a float of the old one is dropped.
  void documentAdopted();

  // "Move"; a pixel layer with a vector mask moves its path in the same step.
  bool moveLayer(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error);
  bool layerMovesWithVectorMask(std::uint64_t layerId) const;
  // Moves with its vector mask and has no opaque pixel.
  bool layerIsVectorShapeOnly(std::uint64_t layerId) const;
  bool moveVectorMaskLayer(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error);
  // "Duplicate Layer" at an offset; the copy's id, 0 on failure.
  std::uint64_t duplicateLayer(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error);
  bool moveSelectionPixels(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::uint32_t backgroundRGB,
                           std::string* error);

  // A smart object is rescaled by its placement, any other layer resampled
  // bicubically.
  bool scaleLayer(std::uint64_t layerId, std::int64_t top, std::int64_t left, std::int64_t bottom,
                  std::int64_t right, std::string* error);
  // The layer's opaque bounds; zero when none.
  WexoDivuzRect transformFrameForLayer(std::uint64_t layerId) const;
  // Source box as integers, target box as doubles (top, left, bottom,
  // right), the angle in degrees clockwise.
  bool freeTransformLayer(std::uint64_t layerId, const photodoc::IRect& from, double toTop, double toLeft,
                          double toBottom, double toRight, double degrees, std::uint32_t backgroundRGB,
                          std::string* error);
  // Kinds 0 Flip Horizontal, 1 Flip Vertical, 2 Rotate 180°, 3 Rotate 90°
  // CW, 4 Rotate 90° CCW; any other kind acts as 0.
  bool transformLayer(std::uint64_t layerId, std::int64_t kind, std::uint32_t backgroundRGB, std::string* error);
  bool freeTransformLayerMask(std::uint64_t layerId, const photodoc::IRect& from, double toTop, double toLeft,
                              double toBottom, double toRight, double degrees, std::uint32_t backgroundRGB,
                              std::string* error);
  bool transformLayerMask(std::uint64_t layerId, std::int64_t kind, std::uint32_t backgroundRGB,
                          std::string* error);

  // Stretch (0), Skew (1), Perspective (2) or Distort (3; other kinds act as
  // 0) of the active pixel layer onto eight corner numbers: each corner's
  // row then column, top-left first, clockwise. Interpolation outside 0 to 4
  // acts as 2.
  bool effect(std::int64_t kind, const std::vector<double>& corners, std::int64_t interp,
              std::uint32_t backgroundRGB, std::string* error);
  // Trap of the active pixel layer of a CMYK document, `width` pixels
  // (1…10), as the step "Trap".
  bool trapWithWidth(std::int64_t width, std::string* error);

  bool hasFloatSelection() const { return floatOpen_; }
  // Lifts the selected pixels of the active layer: `rect` gets where they
  // lie, `rgba` (when given) their premultiplied RGBA, rows packed. No
  // pixel changes and no step is recorded.
  bool beginFloatSelection(bool duplicate, std::uint32_t backgroundRGB, WexoDivuzRect* rect, std::string* rgba,
                           std::string* error);
  void cancelFloatSelection();
  // "Move Selection" or "Duplicate Selection"; a zero offset records nothing.
  bool commitFloatSelection(std::int64_t dx, std::int64_t dy, std::string* error);
  // How the float's layer looks dragged by the offset: premultiplied RGBA
  // over `rect`. False without an open float.
  bool floatPreview(std::int64_t dx, std::int64_t dy, WexoDivuzRect* rect, std::string* rgba,
                    std::string* error) const;

 private:
  std::vector<std::uint8_t> planeColour(std::uint32_t rgb) const;
  // The canvas and the thumbnails learn that the float's area changed.
  void floatInvalidate(const photodoc::IRect& rect);

  RasterSession& session_;
  bool floatOpen_ = false;
  bool floatDuplicate_ = false;
  std::uint64_t floatLayer_ = 0;
  photodoc::IRect floatRect_;
  std::uint32_t floatBackground_ = 0xFFFFFF;
};

}  // namespace skiabridge
