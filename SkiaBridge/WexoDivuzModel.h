#pragma once

// The facade of one raster document: it owns the document and its undo
// history, opens documents, binds the document to one canvas and, after every
// history step, refreshes that canvas with the cheapest sufficient message and
// tells the window controller. Failures come back as a sentence in the
// trailing text out-parameter. Main thread only; made through create().

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/filter_effect.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_change.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/adjustments/histogram.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/filters/subject_masks.h"
#include "SkiaBridge/WexoDivuzChannelInfo.h"
#include "SkiaBridge/WexoDivuzConvertOptions.h"
#include "SkiaBridge/WexoDivuzLayerInfo.h"
#include "SkiaBridge/WexoDivuzRect.h"
#include "SkiaBridge/WexoPoint.h"
#include "vector-engine/geometry/path_data.h"
#include "SkiaBridge/WexoDivuzPathInfo.h"
#include "SkiaBridge/WexoDivuzPathThumbnail.h"
#include "SkiaBridge/WexoDivuzSizeInfo.h"
#include "SkiaBridge/WexoFilterArgs.h"
#include "SkiaBridge/layer_effects_dictionary.h"

namespace photodoc {
struct LevelsBand;
struct Pattern;
class RasterCompositor;
struct FlatMetadata;
struct PaintSource;
}  // namespace photodoc

namespace phototiff {
struct TiffReadExtras;
}  // namespace phototiff

namespace photodoc::pixel_ops {
struct LevelsParams;
struct SurrogatePreviewJob;
}  // namespace photodoc::pixel_ops

namespace svgscene {
class Scene;
class Transaction;
}  // namespace svgscene

namespace skiabridge {

class CameraRawDocuments;
class CameraRawFilterJob;
class FileRoad;
class ImageGeometry;
class LayerCommands;
class LayerThumbnails;
class TonalPreviews;
class PathsJob;
class SelectionJob;
class ChannelsAndMasks;
class ModesAndProfiles;
class PrintComposites;
class FiltersJob;
class OFXJob;
class PaintJob;
class FillStrokeJob;
class ColourSampling;
class AdjustmentsJob;
class SmartObjects;
class LayerTransformsJob;
class OpticsJob;
class IsolateMasksJob;
class LiquifyJob;
class WexoDivuzCanvas;
struct WexoDivuzFillOptions;
class WexoPasteboard;
class WexoFilterGalleryProxy;
struct WexoOFXMessage;
struct WexoOFXParam;
struct WexoOFXPlugin;
struct WexoOFXScanFailure;
struct WexoLiquifySource;

// What a save can lose of a document, counted once per question.
struct WexoDivuzDocumentFeatures {
  std::int64_t layerCount = 0;
  std::int64_t layerMaskCount = 0;   // layers with a pixel mask
  std::int64_t vectorMaskCount = 0;  // layers with a vector mask
  std::int64_t styledLayerCount = 0; // layers with an effect or filter effect on
  std::int64_t alphaChannelCount = 0;
  std::int64_t pathCount = 0;
  // Unless the bottom root layer is a pixel Background.
  bool hasTransparency = false;
  int mode = 3;
};

class WexoDivuzModel : public std::enable_shared_from_this<WexoDivuzModel> {
 public:
  // A model with a history and no document.
  static std::shared_ptr<WexoDivuzModel> create();
  // Installs the process-wide file hooks (the TIFF reader's foreign
  // decoder); create() runs it once before the first model exists.
  static void initializeClass();
  ~WexoDivuzModel();
  WexoDivuzModel(const WexoDivuzModel&) = delete;
  WexoDivuzModel& operator=(const WexoDivuzModel&) = delete;

  static int maxColumns() { return photodoc::kMaxDocumentWidth; }
  static bool fastFiltersEnabled() { return true; }
  static void setFastFiltersEnabled(bool enabled);
  // Removes the spill folders of processes that no longer run.
  static void sweepStaleSpillDirectories();
  static double perfNowMs();
  static void perfLog(const std::string& line);
  // Display title of a blend key; "Normal" for an unknown one.
  static std::string blendName(const std::string& key);

  // Runs on the main thread after every change of the document.
  std::function<void()> documentDidChange;

  // The document guard of every editing method.
  bool requireDocument(std::string* error) const;

  // Tone tables and statistics for the adjustment dialogs; no document is
  // needed. Tables are 256 bytes (768 for red, green, blue; 1,024 for the
  // Arbitrary Map maps master, red, green, blue); an empty result means none.
  static std::uint8_t toneGrayRed(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  // Six numbers: black, gray, white, output black, output white, gamma x 100.
  static std::vector<std::uint8_t> toneLevelsBandTable(const std::vector<std::int64_t>& band);
  // Six numbers per band, up to four bands: master, red, green, blue.
  static std::vector<std::uint8_t> toneLevelsRGBTables(const std::vector<std::int64_t>& bands);
  // `table` unchanged unless it holds 256 bytes.
  static std::vector<std::uint8_t> toneSmoothedTable(const std::vector<std::uint8_t>& table, std::int64_t radius,
                                                     std::int64_t passes, bool wrap);
  // Control points x0, y0, x1, y1, ...; a trailing odd number is ignored.
  static std::vector<std::uint8_t> toneCurveTable(const std::vector<std::int64_t>& points);
  static std::vector<std::uint8_t> toneArbitraryMapsFromFileData(const std::vector<std::uint8_t>& data, bool isColor);
  static std::vector<std::uint8_t> toneFileDataFromArbitraryMaps(const std::vector<std::uint8_t>& maps);
  // Keys "total", and as far as they exist "mean", "median", "stdDev" (both
  // x 100), "levelCount" and "percentile" (1/10000); up to 256 counts.
  static std::map<std::string, std::uint64_t> toneHistogramStatistics(const std::vector<std::uint64_t>& counts,
                                                                      std::int64_t level);

  void bindToSkiaView(const std::shared_ptr<WexoDivuzCanvas>& view);
  void unbindFromSkiaView();
  std::shared_ptr<WexoDivuzCanvas> boundView() const { return boundView_.lock(); }

  // The open and save road; the methods below forward to it.
  FileRoad& files() { return *files_; }
  const FileRoad& files() const { return *files_; }
  // Camera-raw files: the develop stash, their XMP and their open.
  CameraRawDocuments& cameraRaw() { return *cameraRaw_; }
  const CameraRawDocuments& cameraRaw() const { return *cameraRaw_; }
  // Filter ▸ Camera Raw…: the layer's source file and the develop written back.
  CameraRawFilterJob& cameraRawFilter() { return *cameraRawFilter_; }


  // A 16-bit document with an HDR transfer; no such detection exists here.
  bool hasHDRHeadroom() const { return false; }

  // Document queries; each answers without a document as well.
  bool hasDocument() const { return doc_ != nullptr; }
  photodoc::DivuzDocument* divuzDocument() const { return doc_.get(); }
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
  bool quickMaskActive() const;
  std::int64_t layerCount() const;
  std::int64_t visibleLayerCount() const;
  photodoc::Layer* activeLayer() const;
  std::string activeLayerName() const;
  int activeLayerKind() const;
  bool activeLayerIsBackground() const;
  bool activeLayerHasMask() const;
  std::int64_t channelCount() const;
  std::int64_t alphaChannelCount() const;
  std::uint64_t flatBytes() const;
  std::uint64_t layeredBytes() const;
  std::string summary() const;

  // Tonal target checks and the end of every live preview.
  // The active layer's id when it is a pixel layer; else 0 with a sentence.
  std::uint64_t activePixelLayerIdOrError(std::string* error) const;

  // Tonal commands, histograms and their live previews.
  TonalPreviews& tonal() { return *tonal_; }
  const TonalPreviews& tonal() const { return *tonal_; }

  using SurrogateExecute = std::function<bool(const photodoc::pixel_ops::SurrogatePreviewJob&,
                                              std::vector<photodoc::Plane8>*, std::string*)>;
  // Swaps the Blending Options settings and the profile being previewed
  // with the remembered ones; called around saves and snapshots so that they
  // write what the document holds.
  class BlendingOptionsPreviewPause {
   public:
    explicit BlendingOptionsPreviewPause(const WexoDivuzModel& model);
    ~BlendingOptionsPreviewPause();
    BlendingOptionsPreviewPause(const BlendingOptionsPreviewPause&) = delete;
    BlendingOptionsPreviewPause& operator=(const BlendingOptionsPreviewPause&) = delete;

   private:
    WexoDivuzModel& model_;
    bool swapped_ = false;
    bool profileSwapped_ = false;
  };

  // The document's alpha channels by name, in document order.
  std::vector<std::string> alphaChannelNames() const;

  // The dialog records of Frequency Separation and Seamless Clone; null
  // for any other id.
  static const photodoc::filters::FilterSpec* retouchCommandSpec(const std::string& commandId);
  // Told of every planes preview handed to the canvas: its rect and planes
  // (colour planes, then the alpha plane when there is one).
  std::function<void(const photodoc::IRect&, const std::vector<const photodoc::Plane8*>&)> filterPreviewInstalled;

  // History wiring: the change classification after every history event,
  // and undo and redo.
  void applyDirty(const photodoc::DirtyList& dirty, photodoc::HistoryEvent event);
  bool undo();
  bool redo();
  bool canUndo() const;
  bool canRedo() const;
  std::string undoLabel() const;
  std::string redoLabel() const;
  std::int64_t undoCursor() const;
  bool isDirty() const;
  void markClean();
  std::vector<std::string> historyLabels() const;
  bool historyJumpTo(std::int64_t index);
  photodoc::History& history() { return *history_; }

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
  const std::filesystem::path& spillDirectory() const { return spillDir_; }

  // Opening: every road ends in finishOpen, which validates the document and
  // adopts it; a failed open keeps the previous document.
  void adoptDocument(std::unique_ptr<photodoc::DivuzDocument>& document);

  // Selections: state and commands, the clipboard, paste and patterns (the
  // selection job's).
  SelectionJob& selection() { return *selection_; }
  const SelectionJob& selection() const { return *selection_; }

  // Units: 0 pixels, 1 inches, 2 cm, 3 mm, 4 points, 5 picas; any other
  // value is pixels.
  static std::string unitName(std::int64_t unit);
  static double pxToUnit(double pixels, std::int64_t unit, double dpi);
  static double unitToPx(double value, std::int64_t unit, double dpi);
  // [rows, cols] keeping the aspect ratio; the driving side at least 1.
  static std::vector<std::int32_t> fitDimensions(std::int64_t rows, std::int64_t cols, std::int64_t newRows,
                                                 std::int64_t newCols, bool heightDrives);
  static double autoResolutionForScreenLPI(double lpi, std::int64_t quality, double printerDPI);
  // [rows, cols] of the canvas turned by `degrees` (tenths); empty for a bad
  // size or angle, or a result beyond 32767 rows or 30720 columns.
  static std::vector<std::int32_t> rotatedCanvas(std::int64_t rows, std::int64_t cols, double degrees);
  static std::int64_t maxRows() { return 32767; }
  static WexoDivuzConvertOptions defaultConvertOptions() { return {}; }
  WexoDivuzSizeInfo sizeInfo() const;
  WexoDivuzSizeInfo sizeInfoForRows(std::int64_t rows, std::int64_t cols, double dpi) const;

  // ---- Image geometry: Image Size, Canvas Size, Crop, Flip, Rotate ----
  // The commands below forward to the geometry job.
  ImageGeometry& geometry() { return *geometry_; }
  const ImageGeometry& geometry() const { return *geometry_; }
  // Whether a step committed now could be undone (no floating selection
  // holds the history); a preview by undo needs it.
  bool canUndoNextStep() const;

  // Facade state and raw accessors.
  // The document (null without one); the same pointer under two names.
  photodoc::DivuzDocument* divuzDocumentPtr() const { return doc_.get(); }
  photodoc::DivuzDocument* document() const { return doc_.get(); }
  // Stored by copy; called later on the main queue after every applied change.
  void setDocumentDidChange(std::function<void()> callback) { documentDidChange = std::move(callback); }
  // Whether the name's extension is one of a camera-raw file (any case).
  static bool isCameraRawFilename(const std::string& filename);

  // A copy of the embedded profile; empty when untagged or without a document.
  std::vector<std::uint8_t> iccProfileData() const;

  // The Color Proof the document was saved with: the preset's stored form
  // ("" for none), the look file and the switch. Document state without
  // history; "" and false without a document.
  std::string colorProofPreset() const;
  std::string colorProofPath() const;
  bool colorProofEnabled() const;
  // True when any of the three changed; the canvas is not refreshed.
  bool setColorProofPreset(const std::string& preset, const std::string& path, bool enabled);

  // Paths: the paths scene and its undo bridge, the path list, path and
  // vector-mask commands, shape layers and path rendering; each forwards to
  // the paths job.
  PathsJob& pathsJob() { return *pathsJob_; }
  const PathsJob& pathsJob() const { return *pathsJob_; }
  // The compositor's vector-mask hook and the TIFF/PSD path hooks; run once
  // by initializeClass().
  static void installPathHooks();
  // Empty when the path draws nothing.
  using PathThumbnail = WexoDivuzPathThumbnail;
  // Layer commands that copy or remove layers run their body inside one
  // step through these; vector-mask paths are copied with new layers and
  // removed with deleted ones in that same step.
  // Appends the ids of the layers it made; answers the command's layer id,
  // 0 with `error` on failure.
  using DuplicateBody = std::function<std::uint64_t(photodoc::PixelTx&, std::vector<std::uint64_t>&, std::string*)>;
  using DeleteBody = std::function<bool(photodoc::PixelTx&, std::string*)>;

  // The job types this facade forwards to.
  LayerCommands& layers() { return *layers_; }
  const LayerCommands& layers() const { return *layers_; }
  LayerThumbnails& thumbnails() { return *thumbnails_; }
  const LayerThumbnails& thumbnails() const { return *thumbnails_; }
  ModesAndProfiles& modes() { return *modes_; }
  const ModesAndProfiles& modes() const { return *modes_; }
  // The composites for printing: RGB, CMYK separated, one plate.
  const PrintComposites& printing() const { return *printing_; }
  ChannelsAndMasks& channelsAndMasks() { return *channels_; }
  const ChannelsAndMasks& channelsAndMasks() const { return *channels_; }
  FiltersJob& filters() { return *filters_; }
  const FiltersJob& filters() const { return *filters_; }
  OFXJob& ofx() { return *ofx_; }
  const OFXJob& ofx() const { return *ofx_; }
  PaintJob& painting() { return *painting_; }
  // Clear, Fill, Stroke, Defringe and pattern fill layers.
  FillStrokeJob& fillStroke() { return *fillStroke_; }
  const ColourSampling& sampling() const { return *sampling_; }
  // Image ▸ Adjustments: the tonal and colour adjustments and their previews.
  AdjustmentsJob& adjustments() { return *adjustments_; }
  const AdjustmentsJob& adjustments() const { return *adjustments_; }
  // Placing files and camera-raw develops, smart objects and their sources.
  SmartObjects& smartObjects() { return *smartObjects_; }
  const SmartObjects& smartObjects() const { return *smartObjects_; }
  // Moving, scaling and transforming layers and their masks, the corner
  // effects and the floating selection.
  LayerTransformsJob& transforms() { return *transforms_; }
  const LayerTransformsJob& transforms() const { return *transforms_; }
  // Straighten, Auto-Align Layers and Focus Stacking.
  OpticsJob& optics() { return *optics_; }
  // The AI subject masks: prompt points, Isolate Background and Remove Object.
  IsolateMasksJob& isolateMasks() { return *isolateMasks_; }
  const IsolateMasksJob& isolateMasks() const { return *isolateMasks_; }
  // Liquify's picture, backdrop and mesh commit.
  LiquifyJob& liquify() { return *liquify_; }

  // Services the job types share.
  // Runs documentDidChange on the main thread.
  void notify();
  bool canvasShowsDocument(const std::shared_ptr<WexoDivuzCanvas>& view) const;
  // requireDocument, then `command` with a sentence out; the facade's error
  // rule with `fallback`.
  bool runLayerCommand(const char* fallback, std::string* error, const std::function<bool(std::string*)>& command);
  // One more content epoch for the layer, as an edit of its pixels gives.
  void raiseLayerContentEpoch(std::uint64_t layerId);

 private:
  WexoDivuzModel();
  void installHistoryCallback();
  void wireHistoryMemoryPolicy();

  std::unique_ptr<photodoc::DivuzDocument> doc_;
  std::unique_ptr<photodoc::History> history_;
  std::filesystem::path spillDir_;
  std::weak_ptr<WexoDivuzCanvas> boundView_;
  std::unique_ptr<TonalPreviews> tonal_;

  // Filters, Last Filter and its preview, the Filter Gallery, OpenFX.
  std::unique_ptr<FiltersJob> filters_;
  std::unique_ptr<OFXJob> ofx_;

  std::uint64_t selectionEpoch_ = 0;
  std::uint64_t structureEpoch_ = 0;
  std::uint64_t globalContentEpoch_ = 0;
  std::unordered_map<std::uint64_t, std::uint64_t> layerContentEpoch_;
  std::int32_t lastAppliedCols_ = 0;
  std::int32_t lastAppliedRows_ = 0;

  std::unique_ptr<FileRoad> files_;
  std::unique_ptr<CameraRawDocuments> cameraRaw_;
  std::unique_ptr<CameraRawFilterJob> cameraRawFilter_;
  std::unique_ptr<ImageGeometry> geometry_;

  // Selections, the clipboard and patterns.
  std::unique_ptr<SelectionJob> selection_;

  // Layer masks, thumbnails and epochs, sizes and modes, colour tables and channels.
  // Called when another document is adopted.
  void resetMasksAndChannels();

  // The jobs, made by the constructor; they hold this facade by reference.
  std::unique_ptr<ModesAndProfiles> modes_;
  std::unique_ptr<PrintComposites> printing_;
  std::unique_ptr<ChannelsAndMasks> channels_;
  std::unique_ptr<LayerCommands> layers_;
  std::unique_ptr<LayerThumbnails> thumbnails_;
  std::unique_ptr<SmartObjects> smartObjects_;
  std::unique_ptr<LayerTransformsJob> transforms_;

  // Last: the paths scene and its bridge go first when the model goes.
  std::unique_ptr<PathsJob> pathsJob_;
  std::unique_ptr<PaintJob> painting_;
  std::unique_ptr<FillStrokeJob> fillStroke_;
  std::unique_ptr<ColourSampling> sampling_;
  std::unique_ptr<AdjustmentsJob> adjustments_;
  std::unique_ptr<OpticsJob> optics_;
  std::unique_ptr<IsolateMasksJob> isolateMasks_;
  std::unique_ptr<LiquifyJob> liquify_;
};

}  // namespace skiabridge
