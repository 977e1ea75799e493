#pragma once

// The document session of the raster facade: the one document, its undo
// history and spill folder, the canvas it is bound to, the epochs that tell
// caches what changed, and the jobs that do the work, each reached through
// its accessor (`model.selection().selectAll(…)`). The jobs hold the session
// by reference and reach the document only through it. After every history
// step it refreshes the bound canvas with the cheapest sufficient message
// and tells the window controller. Failures come back as a sentence in the
// trailing text out-parameter. Main thread only; WexoDivuzModel::create()
// makes one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "SkiaBridge/values/WexoDivuzSizeInfo.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/history/raster_change.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {
class RasterCompositor;
}  // namespace photodoc

namespace skiabridge {

class AdjustmentsJob;
class CameraRawDocuments;
class CameraRawFilterJob;
class ChannelsAndMasks;
class ColourSampling;
class DepthMapJob;
class FileRoad;
class FillStrokeJob;
class FiltersJob;
class ImageGeometry;
class IsolateMasksJob;
class LayerCommands;
class LayerThumbnails;
class LayerTransformsJob;
class LiquifyJob;
class ModesAndProfiles;
class OFXJob;
class OpticsJob;
class PaintJob;
class PathsJob;
class PrintComposites;
class SelectionJob;
class SmartObjects;
class TonalPreviews;
class TypeLayersJob;
class WexoDivuzCanvas;

class RasterSession : public std::enable_shared_from_this<RasterSession> {
 public:
  RasterSession(const RasterSession&) = delete;
  RasterSession& operator=(const RasterSession&) = delete;

  // ---- the jobs ----
  // Opening and saving files.
  FileRoad& files() { return *files_; }
  const FileRoad& files() const { return *files_; }
  // Camera-raw files: the develop stash, their XMP and their open.
  CameraRawDocuments& cameraRaw() { return *cameraRaw_; }
  const CameraRawDocuments& cameraRaw() const { return *cameraRaw_; }
  // Filter ▸ Camera Raw…: the layer's source file and the develop written back.
  CameraRawFilterJob& cameraRawFilter() { return *cameraRawFilter_; }
  // Image Size, Canvas Size, Crop, Flip and Rotate.
  ImageGeometry& geometry() { return *geometry_; }
  const ImageGeometry& geometry() const { return *geometry_; }
  // Selections, the clipboard, pastes and patterns.
  SelectionJob& selection() { return *selection_; }
  const SelectionJob& selection() const { return *selection_; }
  // Tonal commands, histograms and their live previews.
  TonalPreviews& tonal() { return *tonal_; }
  const TonalPreviews& tonal() const { return *tonal_; }
  // Image ▸ Adjustments: the tonal and colour adjustments and their previews.
  AdjustmentsJob& adjustments() { return *adjustments_; }
  const AdjustmentsJob& adjustments() const { return *adjustments_; }
  // Layer properties, styles, order, groups, merging and the Background.
  LayerCommands& layers() { return *layers_; }
  const LayerCommands& layers() const { return *layers_; }
  LayerThumbnails& thumbnails() { return *thumbnails_; }
  const LayerThumbnails& thumbnails() const { return *thumbnails_; }
  // Modes, depths, colour tables and profiles.
  ModesAndProfiles& modes() { return *modes_; }
  const ModesAndProfiles& modes() const { return *modes_; }
  // The composites for printing: RGB, CMYK separated, one plate.
  const PrintComposites& printing() const { return *printing_; }
  // Channels, layer masks, paint targets, the mask view and Quick Mask.
  ChannelsAndMasks& channelsAndMasks() { return *channels_; }
  const ChannelsAndMasks& channelsAndMasks() const { return *channels_; }
  // Filters, Last Filter and its preview, the Filter Gallery.
  FiltersJob& filters() { return *filters_; }
  const FiltersJob& filters() const { return *filters_; }
  OFXJob& ofx() { return *ofx_; }
  const OFXJob& ofx() const { return *ofx_; }
  PaintJob& painting() { return *painting_; }
  // Clear, Fill, Stroke, Defringe and pattern fill layers.
  FillStrokeJob& fillStroke() { return *fillStroke_; }
  const ColourSampling& sampling() const { return *sampling_; }
  // Placing files and camera-raw develops, smart objects and their sources.
  SmartObjects& smartObjects() { return *smartObjects_; }
  const SmartObjects& smartObjects() const { return *smartObjects_; }
  // Moving, scaling and transforming layers and their masks, the corner
  // effects and the floating selection.
  LayerTransformsJob& transforms() { return *transforms_; }
  const LayerTransformsJob& transforms() const { return *transforms_; }
  // The paths scene and its undo bridge, path and vector-mask commands,
  // shape layers and path rendering.
  PathsJob& pathsJob() { return *pathsJob_; }
  const PathsJob& pathsJob() const { return *pathsJob_; }
  // Type layers: live text in the paths scene frozen into layers, reopened,
  // reflowed, and made or edited in one call.
  TypeLayersJob& typeLayers() { return *typeLayers_; }
  const TypeLayersJob& typeLayers() const { return *typeLayers_; }
  // Straighten, Auto-Align Layers and Focus Stacking.
  OpticsJob& optics() { return *optics_; }
  // The AI subject masks: prompt points, Isolate Background and Remove Object.
  IsolateMasksJob& isolateMasks() { return *isolateMasks_; }
  const IsolateMasksJob& isolateMasks() const { return *isolateMasks_; }
  // Liquify's picture, backdrop and mesh commit.
  LiquifyJob& liquify() { return *liquify_; }
  // Depth maps into channels, masks, the selection or a layer.
  DepthMapJob& depth() { return *depth_; }
  const DepthMapJob& depth() const { return *depth_; }

  // ---- the document ----
  // Each query answers without a document as well.
  bool hasDocument() const { return doc_ != nullptr; }
  // The document (null without one); the same pointer under three names.
  photodoc::DivuzDocument* divuzDocument() const { return doc_.get(); }
  photodoc::DivuzDocument* divuzDocumentPtr() const { return doc_.get(); }
  photodoc::DivuzDocument* document() const { return doc_.get(); }
  // The document guard of every editing method.
  bool requireDocument(std::string* error) const;
  std::int64_t rows() const;
  std::int64_t cols() const;
  double dpi() const;
  int mode() const;
  std::string modeName() const;
  std::string modeDepthLabel() const;
  // The embedded profile's name ("" when untagged), read from the profile's
  // description once and kept with the document.
  std::string iccProfileName() const;
  // The profile as the window title names it: the embedded profile when it
  // fits the mode, else "Untagged RGB" and the like; "" without a document.
  std::string titleProfileName() const;
  // A copy of the embedded profile; empty when untagged or without a document.
  std::vector<std::uint8_t> iccProfileData() const;
  bool quickMaskActive() const;
  std::int64_t layerCount() const;
  std::int64_t visibleLayerCount() const;
  photodoc::Layer* activeLayer() const;
  std::string activeLayerName() const;
  int activeLayerKind() const;
  bool activeLayerIsBackground() const;
  bool activeLayerHasMask() const;
  // The active layer's id when it is a pixel layer; else 0 with a sentence.
  std::uint64_t activePixelLayerIdOrError(std::string* error) const;
  std::int64_t channelCount() const;
  std::int64_t alphaChannelCount() const;
  // The document's alpha channels by name, in document order.
  std::vector<std::string> alphaChannelNames() const;
  std::uint64_t flatBytes() const;
  std::uint64_t layeredBytes() const;
  std::string summary() const;
  WexoDivuzSizeInfo sizeInfo() const;
  WexoDivuzSizeInfo sizeInfoForRows(std::int64_t rows, std::int64_t cols, double dpi) const;
  // A 16-bit Grayscale or RGB document whose embedded profile uses the
  // BT.2100 transfer (PQ or HLG); false without a document.
  bool hasHDRHeadroom() const;
  // The Color Proof the document was saved with: the preset's stored form
  // ("" for none), the look file and the switch. Document state without
  // history; "" and false without a document.
  std::string colorProofPreset() const;
  std::string colorProofPath() const;
  bool colorProofEnabled() const;
  // True when any of the three changed; the canvas is not refreshed.
  bool setColorProofPreset(const std::string& preset, const std::string& path, bool enabled);

  // Opening: every road ends in the file road's finishOpen, which validates
  // the document and adopts it here; a failed open keeps the previous one.
  void adoptDocument(std::unique_ptr<photodoc::DivuzDocument>& document);

  // ---- the canvas ----
  std::shared_ptr<WexoDivuzCanvas> boundView() const { return boundView_.lock(); }
  bool canvasShowsDocument(const std::shared_ptr<WexoDivuzCanvas>& view) const;
  // Told of every planes preview handed to the canvas: its rect and planes
  // (colour planes, then the alpha plane when there is one).
  std::function<void(const photodoc::IRect&, const std::vector<const photodoc::Plane8*>&)> filterPreviewInstalled;

  // Swaps the Blending Options settings and the profile being previewed
  // with the remembered ones; made around saves and snapshots so that they
  // write what the document holds.
  class BlendingOptionsPreviewPause {
   public:
    explicit BlendingOptionsPreviewPause(const RasterSession& session);
    ~BlendingOptionsPreviewPause();
    BlendingOptionsPreviewPause(const BlendingOptionsPreviewPause&) = delete;
    BlendingOptionsPreviewPause& operator=(const BlendingOptionsPreviewPause&) = delete;

   private:
    RasterSession& session_;
    bool swapped_ = false;
    bool profileSwapped_ = false;
  };

  // ---- history ----
  // The change classification after every history event.
  void applyDirty(const photodoc::DirtyList& dirty, photodoc::HistoryEvent event);
  bool undo();
  bool redo();
  bool canUndo() const;
  bool canRedo() const;
  // Whether a step committed now could be undone (no floating selection
  // holds the history); a preview by undo needs it.
  bool canUndoNextStep() const;
  std::string undoLabel() const;
  std::string redoLabel() const;
  std::int64_t undoCursor() const;
  bool isDirty() const;
  void markClean();
  std::vector<std::string> historyLabels() const;
  bool historyJumpTo(std::int64_t index);
  photodoc::History& history() { return *history_; }
  const std::filesystem::path& spillDirectory() const { return spillDir_; }
  // Removes the spill folders of processes that no longer run.
  static void sweepStaleSpillDirectories();

  std::uint64_t selectionEpoch() const { return selectionEpoch_; }
  std::uint64_t structureEpoch() const { return structureEpoch_; }
  std::uint64_t globalContentEpoch() const { return globalContentEpoch_; }
  // Moves with every change of any layer's pixels, whole or in part.
  std::uint64_t pixelContentEpoch() const {
    std::uint64_t sum = globalContentEpoch_;
    for (const auto& entry : layerContentEpoch_) sum += entry.second;
    return sum;
  }
  std::uint64_t layerContentEpoch(std::uint64_t layer_id) const;
  // One more content epoch for the layer, as an edit of its pixels gives.
  void raiseLayerContentEpoch(std::uint64_t layerId);

  // ---- services the jobs share ----
  // Runs on the main thread after every change of the document.
  std::function<void()> documentDidChange;
  // Stored by copy; called later on the main queue after every applied change.
  void setDocumentDidChange(std::function<void()> callback) { documentDidChange = std::move(callback); }
  // Runs documentDidChange on the main thread.
  void notify();
  // requireDocument, then `command` with a sentence out; the facade's error
  // rule with `fallback`.
  bool runLayerCommand(const char* fallback, std::string* error, const std::function<bool(std::string*)>& command);

 protected:
  // A session with a history and no document; makes the jobs.
  RasterSession();
  ~RasterSession();
  void installHistoryCallback();
  void wireHistoryMemoryPolicy();

  // Called when another document is adopted.
  void resetMasksAndChannels();

  std::unique_ptr<photodoc::DivuzDocument> doc_;
  std::unique_ptr<photodoc::History> history_;
  std::filesystem::path spillDir_;
  std::weak_ptr<WexoDivuzCanvas> boundView_;

  std::uint64_t selectionEpoch_ = 0;
  std::uint64_t structureEpoch_ = 0;
  std::uint64_t globalContentEpoch_ = 0;
  std::unordered_map<std::uint64_t, std::uint64_t> layerContentEpoch_;
  std::int32_t lastAppliedCols_ = 0;
  std::int32_t lastAppliedRows_ = 0;

  // The jobs, made by the constructor; they hold this session by reference.
  std::unique_ptr<TonalPreviews> tonal_;
  std::unique_ptr<FiltersJob> filters_;
  std::unique_ptr<OFXJob> ofx_;
  std::unique_ptr<FileRoad> files_;
  std::unique_ptr<CameraRawDocuments> cameraRaw_;
  std::unique_ptr<CameraRawFilterJob> cameraRawFilter_;
  std::unique_ptr<ImageGeometry> geometry_;
  std::unique_ptr<SelectionJob> selection_;
  std::unique_ptr<ModesAndProfiles> modes_;
  std::unique_ptr<PrintComposites> printing_;
  std::unique_ptr<ChannelsAndMasks> channels_;
  std::unique_ptr<LayerCommands> layers_;
  std::unique_ptr<LayerThumbnails> thumbnails_;
  std::unique_ptr<SmartObjects> smartObjects_;
  std::unique_ptr<LayerTransformsJob> transforms_;
  // Last: the paths scene and its bridge go first when the session goes.
  std::unique_ptr<PathsJob> pathsJob_;
  std::unique_ptr<TypeLayersJob> typeLayers_;
  std::unique_ptr<PaintJob> painting_;
  std::unique_ptr<FillStrokeJob> fillStroke_;
  std::unique_ptr<ColourSampling> sampling_;
  std::unique_ptr<AdjustmentsJob> adjustments_;
  std::unique_ptr<OpticsJob> optics_;
  std::unique_ptr<DepthMapJob> depth_;
  std::unique_ptr<IsolateMasksJob> isolateMasks_;
  std::unique_ptr<LiquifyJob> liquify_;
};

}  // namespace skiabridge
