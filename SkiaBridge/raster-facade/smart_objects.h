#pragma once

// The raster facade's smart objects and placing: placed files become
// smart-object layers that wait as a pending placement until confirmed (one
// step "Place") or cancelled (no trace); raster images and camera-raw
// develops become pixel layers; smart objects are rasterized, their
// sources replaced and read. Installs the compositor's smart-object
// rasterizer. Reaches the document only through its session. Main thread
// only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"

namespace skiabridge {

class RasterSession;

class SmartObjects {
 public:
  explicit SmartObjects(RasterSession& session);
  SmartObjects(const SmartObjects&) = delete;
  SmartObjects& operator=(const SmartObjects&) = delete;

  // The compositor's, thumbnails' and saves' smart-object rasterizer; once
  // per process, before any document draws (tests may install it again).
  static void installRasterizer();

  // Whether placing these bytes (may be empty) under this file name makes a
  // smart object rather than a pixel layer.
  static bool placeMakesSmartObject(const std::vector<std::uint8_t>& bytes, const std::string& name);
  // The layer name of a placed file: no folders, no extension; "Smart
  // Object" when nothing is left.
  static std::string placedLayerName(const std::string& fileName);

  // The pending smart-object layer's id, centred and shrunk to fit; 0 with
  // a sentence on failure. `path` (may be null) is the linked file.
  std::uint64_t placeSmartObjectData(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                     const std::string* path, std::string* error);
  // A pixel layer at the document's resolution, centred; one step "Place".
  std::uint64_t placeImageData(const std::vector<std::uint8_t>& bytes, const std::string& name, std::string* error);
  // Premultiplied 8-bit RGBA rows `width` × 4 bytes apart as a new pixel
  // layer at the canvas origin, unscaled; one step "Place". RGB and
  // Grayscale documents only.
  std::uint64_t placeImagePixels(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                                 const std::string& name, std::string* error);
  // The first image of `bytes` as premultiplied 8-bit RGBA rows; refused
  // from the file's header, before any pixel is decoded, when it holds more
  // than `maxPixels` pixels.
  static bool decodeImagePixels(const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels,
                                std::vector<std::uint8_t>* rgba, std::int32_t* width, std::int32_t* height,
                                std::string* error);
  // 16-bit little-endian RGBA rows `rowBytes` apart; `iccProfile` (may be
  // empty) is the develop's space, converted into the document's. One step
  // "Camera Raw".
  std::uint64_t importCameraRawPixels(const std::vector<std::uint8_t>& pixels, std::int64_t width, std::int64_t height,
                                      std::int64_t rowBytes, const std::vector<std::uint8_t>& iccProfile,
                                      const std::string* name, std::string* error);

  // The matrix and the source's natural size in points (0 × 0 when it
  // cannot be measured); false for a layer that is no smart object.
  bool smartObjectPlacement(std::uint64_t layerId, std::array<double, 6>* matrix,
                            std::array<double, 2>* sizePt) const;
  // Moves a smart object without a step (the pending placement's handles).
  bool setSmartObjectPlacement(std::uint64_t layerId, const std::array<double, 6>* matrix);
  bool commitPlacedSmartObject(std::uint64_t layerId, std::string* error);
  bool cancelPlacedSmartObject(std::uint64_t layerId, std::string* error);
  std::uint64_t pendingPlacedSmartObject() const { return pendingId_; }
  // Another document is adopted: what was pending went with the old one.
  void documentAdopted();

  // One step "Rasterize Layer": a pixel layer in the smart object's place
  // with its properties, mask, effects and Blend If.
  bool rasterizeSmartObject(std::uint64_t layerId, std::string* error);
  // Step "Replace Contents", refitted into the old frame.
  bool replaceSmartObject(std::uint64_t layerId, const std::vector<std::uint8_t>& bytes, const std::string& name,
                          std::string* error);
  // Step `label` ("Replace Image" when null or empty), refitted.
  bool replaceSmartObject(std::uint64_t layerId, const std::vector<std::uint8_t>& bytes, const std::string& name,
                          const std::string* path, const std::string* label, std::string* error);
  // Step "Edit Contents": the source edited elsewhere, under its own name
  // and path, not refitted.
  bool applyEditedSmartObjectSource(std::uint64_t layerId, const std::vector<std::uint8_t>& bytes,
                                    std::string* error);
  bool applyToSmartObject(std::uint64_t layerId, const std::vector<std::uint8_t>& bytes, const std::string& name,
                          const std::string* path, bool refit, const char* step, std::string* error);

  // Readers: empty answers when the layer is missing or no smart object.
  std::optional<std::vector<std::uint8_t>> smartObjectSource(std::uint64_t layerId) const;
  std::string smartObjectSourceName(std::uint64_t layerId) const;
  std::string smartObjectSourcePath(std::uint64_t layerId) const;
  std::string smartObjectKind(std::uint64_t layerId) const;
  std::string smartObjectTempName(std::uint64_t layerId) const;
  std::string smartObjectLinkedTempPath(std::uint64_t layerId) const;
  // Not a history step; tells the window only when the path changes.
  void setSmartObjectLinkedTempPath(std::uint64_t layerId, const std::string& path);

 private:
  // A document that takes a placed pixel layer now; false with a sentence.
  bool canPlacePixels(std::string* error);
  // Fills row y of the red, green, blue and alpha planes (straight colour).
  using RowFill = std::function<void(std::int32_t y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                                     std::uint8_t* a)>;
  // A pixel layer of width × height at `rect`, one step "Place"; rows are
  // filled in bands on the worker pool.
  std::uint64_t addPlacedLayer(std::int32_t width, std::int32_t height, const photodoc::IRect& rect,
                               const std::string& name, const RowFill& fill, std::string* error);

  RasterSession& session_;
  // The placement waiting for its confirmation; 0: none.
  std::uint64_t pendingId_ = 0;
  std::uint64_t pendingParent_ = 0;
  std::int32_t pendingIndex_ = -1;
  std::uint64_t pendingPrevActive_ = 0;
};

}  // namespace skiabridge
