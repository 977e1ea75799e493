#pragma once

// The raster facade's layer and style commands: the layer tree as the
// interface reads it, the active layer, new layers and groups, properties
// and Blending Options, layer styles, order, groups, merging, flattening,
// the Background and whole-pixel moves, and the live previews of the
// Blending Options and Layer Style dialogs. Each command is one labelled
// undo step; failures give the engine's sentence or the command's own.
// Reaches the document only through its session. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoDivuzLayerInfo.h"
#include "SkiaBridge/raster-facade/layer_effects_dictionary.h"
#include "raster-engine/document/layer.h"

namespace skiabridge {

class RasterSession;

class LayerCommands {
 public:
  explicit LayerCommands(RasterSession& session);
  LayerCommands(const LayerCommands&) = delete;
  LayerCommands& operator=(const LayerCommands&) = delete;

  // The layer tree, top of the Layers panel first, groups expanded; the
  // active layer and its neighbours; new layers and groups.
  std::vector<WexoDivuzLayerInfo> layerTree() const;
  std::optional<WexoDivuzLayerInfo> layerInfo(std::uint64_t layerId) const;
  std::uint64_t activeLayerId() const;
  bool activeLayerHasTransparency() const;
  bool activeLayerBelowIsPixel() const;
  std::uint64_t layerBelow(std::uint64_t layerId) const;
  std::uint64_t layerAbove(std::uint64_t layerId) const;
  // "base n" with the first free n from 1; the base alone without a document.
  std::string uniqueLayerName(const std::string& base) const;
  // The 28 blend keys in menu order, "pass-through" last.
  static const std::vector<std::string>& blendKeys();
  // Not a history step; false for an id no layer has.
  bool setActiveLayer(std::uint64_t layerId);
  // One step "New Layer" holding its blend mode and opacity (0 to 254;
  // anything else is full opacity); 0 with a sentence on failure.
  std::uint64_t newLayer(const std::string& name, const std::string& blendKey, std::int64_t opacity,
                         std::string* error);
  // One step "New Group": open, passing through, above the active layer.
  std::uint64_t newGroup(const std::string& name, std::string* error);

  bool renameLayer(std::uint64_t layerId, const std::string& name, std::string* error);
  bool setLayerVisible(std::uint64_t layerId, bool visible, std::string* error);
  bool setLayerLocked(std::uint64_t layerId, bool locked, std::string* error);
  // Clamped to 0 to 255.
  bool setLayerOpacity(std::uint64_t layerId, std::int64_t opacity, std::string* error);
  bool setLayerBlendKey(std::uint64_t layerId, const std::string* blendKey, std::string* error);
  bool setLayerClipToBelow(std::uint64_t layerId, bool clip, std::string* error);
  // Null or empty name, null or unknown key and a negative opacity leave
  // that property; opacity above 255 is 255.
  bool setLayerProperties(std::uint64_t layerId, const std::string* name, const std::string* blendKey,
                          std::int64_t opacity, std::string* error);
  // Blend If: channel, this layer's four stops, the underlying four stops;
  // null or fewer than nine numbers leave Blend If alone. A negative fill
  // opacity leaves the layer's fill.
  bool setBlendingOptions(std::uint64_t layerId, const std::string* blendKey, std::int64_t opacity,
                          const std::vector<double>* blendIfValues, std::string* error,
                          std::int64_t fillOpacity = -1);
  std::optional<std::vector<std::int64_t>> blendIfValues(std::uint64_t layerId) const;
  bool hasActiveBlendingOptions(std::uint64_t layerId) const;
  // The layer's fill opacity (0 to 255: its pixels, not its effects); -1
  // for an id no layer has.
  std::int64_t fillOpacity(std::uint64_t layerId) const;
  // The layer's label colour (0xRRGGBB); none when it has none or no layer
  // has the id. Setting it is no history step: the label marks a row of the
  // Layers panel and travels with the layer into PSD files.
  std::optional<std::uint32_t> labelColor(std::uint64_t layerId) const;
  bool setLabelColor(std::uint64_t layerId, std::optional<std::uint32_t> rgb);

  // Blending Options edit the layer in place while the dialog is open; the
  // remembered settings are what saves and snapshots write meanwhile.
  bool beginBlendingOptionsPreview(std::uint64_t layerId);
  bool updateBlendingOptionsPreview(std::uint64_t layerId, const std::string* blendKey, std::int64_t opacity,
                                    const std::vector<double>* blendIfValues, std::int64_t fillOpacity = -1);
  void revertBlendingOptionsPreview();

  // The style as the flat dictionary of the Layer Style dialog.
  std::optional<WexoLayerEffectsDictionary> layerEffects(std::uint64_t layerId) const;
  bool hasLayerEffects(std::uint64_t layerId) const;
  // Null label: "Layer Style".
  bool setLayerEffects(std::uint64_t layerId, const WexoLayerEffectsDictionary& effects, const std::string* label,
                       std::string* error);
  static const std::vector<WexoFilterEffectEntry>& filterEffectCatalog();
  // The dialog's live preview: the style changes without a step; saves
  // write the style the layer had when the preview began.
  bool beginLayerStylePreview(std::uint64_t layerId);
  bool updateLayerStylePreview(std::uint64_t layerId, const WexoLayerEffectsDictionary& effects);
  void revertLayerStylePreview();

  // Puts the remembered Blending Options and layer style back on their
  // layers (and the previewed ones aside) for a save or snapshot; true when
  // it did, and then resumePreviews() must follow. A nested pause does
  // nothing.
  bool pausePreviews();
  void resumePreviews();

  bool moveLayer(std::uint64_t layerId, std::uint64_t parentId, std::int64_t index, std::string* error);
  bool bringForward(std::uint64_t layerId, std::string* error);
  bool sendBackward(std::uint64_t layerId, std::string* error);
  bool bringToFront(std::uint64_t layerId, std::string* error);
  bool sendToBack(std::uint64_t layerId, std::string* error);
  // The new group's id; 0 on failure.
  std::uint64_t groupLayers(const std::vector<std::uint64_t>& layerIds, const std::string& name, std::string* error);
  bool ungroup(std::uint64_t groupId, std::string* error);
  // Merges draw through the canvas's compositor in Grayscale and RGB.
  bool mergeDown(std::uint64_t layerId, std::string* error);
  bool mergeLayers(const std::vector<std::uint64_t>& layerIds, std::string* error);
  bool mergeVisible(std::string* error);
  bool flatten(std::string* error);
  bool layerFromBackground(std::uint64_t layerId, std::string* error);
  // Layer Via Copy and Layer Via Cut of the active pixel layer's selection,
  // the new layer moved by (dx, dy); `backgroundRGB` (0xRRGGBB) is what a cut
  // leaves on a layer without transparency. The new layer's id, 0 on failure.
  std::uint64_t layerViaCopyMovedByDx(std::int64_t dx, std::int64_t dy, bool cut, std::uint32_t backgroundRGB,
                                      std::string* error);
  bool backgroundFromLayer(std::uint64_t layerId, std::string* error);
  // Whole-pixel moves of a layer, or of its unlinked mask; one step "Move".
  bool moveLayerBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error);
  bool moveMaskBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error);

  // Copies and deletions, one step each, taking the layers' own vector-mask
  // paths along. A null or empty name lets the engine name the copy. The
  // copy's id (the last copy's), 0 on failure.
  std::uint64_t duplicateLayer(std::uint64_t layerId, const std::string* name, std::string* error);
  std::uint64_t duplicateAllLayers(std::string* error);
  bool deleteLayer(std::uint64_t layerId, std::string* error);
  // "Delete Layer" when the ids hold one top-level layer, else "Delete Layers".
  bool deleteLayers(const std::vector<std::uint64_t>& layerIds, std::string* error);
  bool deleteHiddenLayers(std::string* error);
  bool canDeleteHiddenLayers() const;
  // Why the last merge of a 16-bit document was made at 8 bits; empty when
  // it was not. The first time a reason comes up in this process it is also
  // posted as "WexoDivuzMergeNotice" with {"message": ...}.
  const std::string& lastMergeNotice() const { return mergeNotice_; }

  // Another document was adopted: both live previews end without touching
  // the layers of the document that went.
  void documentAdopted();

 private:
  // The layer's own settings while the Blending Options preview runs.
  struct BlendSettings {
    std::uint8_t blend = 0;
    std::uint8_t opacity = 255;
    photodoc::BlendIf blendIf;
    bool passThrough = true;
    std::uint8_t fill = 255;
  };

  bool setBlendingOptionsStep(std::uint64_t layerId, const std::string* name, const std::string* blendKey,
                              std::int64_t opacity, const std::vector<double>* blendIfValues, const char* label,
                              const char* fallback, std::string* error, std::int64_t fillOpacity = -1);
  // The session's layer-command rule; the command's notice about 16-bit
  // merges is taken after it succeeds.
  bool runMergeCommand(const char* fallback, std::string* error,
                       const std::function<bool(std::string*, std::string*)>& command);
  void takeMergeNotice(std::string notice);
  void swapBlendingOptions();
  void swapLayerStylePreview();

  RasterSession& session_;

  bool boPreviewArmed_ = false;
  std::uint64_t boPreviewLayer_ = 0;
  BlendSettings boRemembered_;
  bool boPaused_ = false;
  // The layer's style as it was when the Layer Style preview began.
  bool fxPreviewArmed_ = false;
  std::uint64_t fxPreviewLayer_ = 0;
  LayerStyleRecord fxEffects0_;
  std::string mergeNotice_;
};

}  // namespace skiabridge
