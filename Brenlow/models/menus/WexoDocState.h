#pragma once

// The snapshot of a window's raster document that menu rows are enabled
// against. A value; built by the window controller, memoised for one input
// event. Main thread only.

#include <cstdint>
#include <string>

#include "raster-engine/document/mode.h"

namespace brenlow {

// The active layer's kind: 0 none, 1 pixel, 2 group, 3 smart object, 4 adjustment.
using WexoDivuzLayerKind = int;

struct WexoDocState {
  photodoc::Mode mode = photodoc::Mode::RGB;
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  double dpi = 72;
  bool hasSelection = false;
  bool isWholeImageSelection = false;
  bool canReselect = false;
  bool isRectSelection = false;
  WexoDivuzLayerKind layerKind = 0;
  std::int64_t layerCount = 0;
  std::int64_t visibleLayerCount = 0;
  std::int64_t channelCount = 0;
  std::int64_t alphaChannelCount = 0;
  bool hasLayerMask = false;
  bool hasPaths = false;
  bool hasVectorMask = false;
  bool vectorMaskEnabled = true;
  bool hasWorkPath = false;
  bool canUndo = false;
  bool canRedo = false;
  bool isProcessing = false;
  bool isDivuz = false;
  bool isBackgroundLayer = false;
  bool layerBelowIsPixel = false;
  bool activeLayerHasTransparency = false;
  bool hasLayerBelow = false;
  bool activeLayerClipped = false;
  std::uint64_t activeLayerId = 0;
  std::int64_t selectedLayerCount = 0;
  bool hasClipboardImage = false;
  bool hasLastFilter = false;
  bool isAlphaChannelActive = false;
  bool isChannelTarget = false;
  std::int64_t sameSizeGrayDocumentCount = 0;
  bool activeLayerHasEffects = false;
  bool hasLayerStyleClipboard = false;
  bool hasDeletableHiddenLayers = false;
  int bitDepth = 8;

  bool operator==(const WexoDocState&) const = default;

  // The snapshot of a window without a raster document.
  static const WexoDocState& empty();

  // "800 px × 600 px (72 ppi)"; empty without a raster document.
  std::string dimensions_text() const;
};

// The Layers palette's selection count as the snapshot reports it: at least
// one in a document that has layers.
std::int64_t snapshot_selected_layer_count(std::int64_t palette_selected_rows, std::int64_t layer_count);

// "999.0K", "1.0M", "1.50G" (1 K = 1024 bytes), as the status bar shows a
// memory size.
std::string memory_size_text(std::uint64_t bytes);

// The identity of the input event being handled, for memos that live for
// one event; none outside event handling. The application bumps it on every
// user input event.
struct WexoInputEvent {
  static std::uint64_t current();
  static void begin_next();
  static void end();
};

}  // namespace brenlow
