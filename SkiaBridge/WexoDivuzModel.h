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

  void setTiffSaveCompression(std::int64_t compression, bool saveTransparency, bool discardLayers);

  // TIFF and PSD files through the native layered readers and writers. The
  // facts of the last TIFF opened successfully stay until the next one.
  bool openTIFFAtPath(const std::string& path, std::string* error);
  bool openTIFFData(const std::string& data, std::string* error);
  bool writeTIFFToURL(const std::filesystem::path& url, std::string* error);
  // The TIFF file in memory, with the current TIFF options: a copy of the
  // document that later edits cannot reach.
  bool encodeTIFF(std::vector<std::uint8_t>* out, std::string* error) const;
  // The same file made later, off this thread: an exact copy of the document
  // and the TIFF options are taken now (planes copied in parallel bands),
  // and the returned function encodes that copy on whichever thread calls it
  // (once), whatever happens to the document meanwhile. Empty, with
  // `error` set, when there is no document or memory runs out.
  std::function<bool(std::vector<std::uint8_t>* out, std::string* error)> tiffEncoderOfCopy(std::string* error) const;
  bool lastTiffUsedForeignDecoder() const;
  bool lastTiffHasPhotoshopLayers() const;
  bool lastTiffHasBQPR() const;
  bool lastTiffHasImageResources() const;
  std::string lastTiffSoftware() const;
  const phototiff::TiffReadExtras* lastTiffExtras() const;
  bool openPSDData(const std::string& data, std::string* error);
  // The reader's note of the last successful PSD open; empty when none.
  const std::string& lastPSDNote() const;
  bool writePSDToURL(const std::filesystem::path& url, bool large, std::string* error);
  bool writePSBToURL(const std::filesystem::path& url, std::string* error) { return writePSDToURL(url, true, error); }
  bool writeORAToURL(const std::filesystem::path& url, std::string* error);
  bool writePNGToURL(const std::filesystem::path& url, std::string* error);
  std::uint64_t estimatedPSDBytes() const;
  bool requiresLargeDocumentFormat() const;
  // What the open of the current document left out ("; " between parts),
  // kept until another document is adopted; empty when nothing was dropped.
  const std::string& openNote() const;

  // Flat files through the system encoder (the table of flat writers). The
  // composite goes out baked when the export bake is on; the document is
  // never changed. Every write replaces the file atomically.
  static bool canWriteFlatImageType(const std::string& uti);
  static bool imageIOCanWriteType(const std::string& uti);
  // `quality` 0 to 1; `matteWhite` flattens transparency onto white.
  bool writeImageToURL(const std::filesystem::path& url, const std::string& uti, double quality, bool matteWhite,
                       bool gainMap, std::string* error);
  bool writeFlatImageToURL(const std::filesystem::path& url, const std::string& uti, std::string* error);
  // The own flat writers (see FileRoad); quality 0 to 1.
  bool writeWebPToURL(const std::filesystem::path& url, double quality, bool lossless, std::string* error);
  bool writeJXLToURL(const std::filesystem::path& url, double quality, bool lossless, std::string* error);
  bool writeQOIToURL(const std::filesystem::path& url, std::string* error);
  bool writePFMToURL(const std::filesystem::path& url, std::string* error);
  bool writeDPXToURL(const std::filesystem::path& url, bool cineon, int bits, bool log, std::string* error);
  int animationFrameCount() const;
  bool writeAnimationToURL(const std::filesystem::path& url, int format, int defaultDelayMS, int loopCount,
                           double quality, bool lossless, std::string* error);
  // The EXIF, XMP and IPTC of the file the document was opened from: the
  // JPEG and PNG files it is written as hold them again (EXIF made true of
  // the new picture). Cleared when another document is adopted.
  void setSourceMetadata(photodoc::FlatMetadata metadata);
  const photodoc::FlatMetadata& sourceMetadata() const;
  // The process-wide export bake: an output profile (ICC bytes) and/or a look
  // file; on only when one of them results. Any thread.
  static void setExportBakeEnabled(bool enabled, const std::vector<std::uint8_t>& profile,
                                   const std::string& lookPath);
  static bool exportBakeEnabled();
  // A 16-bit document with an HDR transfer; no such detection exists here.
  bool hasHDRHeadroom() const { return false; }
  WexoDivuzDocumentFeatures documentFeatures() const;
  int bitDepth() const;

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
  bool hasSelection() const;
  bool isWholeImageSelection() const;
  std::int64_t channelCount() const;
  std::int64_t alphaChannelCount() const;
  std::uint64_t flatBytes() const;
  std::uint64_t layeredBytes() const;
  std::string summary() const;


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

  // Tonal target checks and the end of every live preview.
  // The active layer's id when it is a pixel layer; else 0 with a sentence.
  std::uint64_t activePixelLayerIdOrError(std::string* error) const;
  // 0: the active layer's pixels; 1: its layer mask; 2: a channel (the
  // targeted alpha channel, or the Quick Mask channel while it is on).
  int activePaintTarget() const;
  // Ends every table, planes and filter preview and forgets pending ones.
  void clearPreview();
  bool previewArmed() const;

  // Tonal commands, histograms and their live previews.
  TonalPreviews& tonal() { return *tonal_; }
  const TonalPreviews& tonal() const { return *tonal_; }
  // "This adjustment changes colour ..." when a mask or channel is targeted.
  bool rejectColorOnlyOnChannelTarget(std::string* error) const;
  bool invertActiveLayer(std::string* error);
  bool levelsWithParams(const photodoc::pixel_ops::LevelsParams& params, std::string* error);
  // Four bands: composite, red, green, blue.
  bool levelsWithBands(const photodoc::LevelsBand* bands, std::string* error);
  std::optional<photodoc::pixel_ops::Histogram> histogramForChannel(std::int64_t channel, bool selectionOnly) const;
  std::optional<photodoc::pixel_ops::Histogram> compositeHistogramForChannel(std::int64_t channel,
                                                                           bool selectionOnly) const;
  // Channels first ... first + count - 1 of one composite; a channel that
  // cannot be counted gives a zero record.
  std::optional<std::vector<photodoc::pixel_ops::Histogram>> compositeHistogramsForChannels(std::int64_t first,
                                                                                           std::int64_t count,
                                                                                           bool selectionOnly) const;
  // The bound canvas's compositor when that canvas shows this document.
  photodoc::RasterCompositor* boundCompositor() const;
  bool previewRestrictFlag() const;
  bool previewRGBLUT(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                     bool restrictToSelection);
  bool previewLevelsWithParams(const photodoc::pixel_ops::LevelsParams& params);
  bool previewLevelsWithBands(const photodoc::LevelsBand* bands);
  // Paints tones at or beyond the thresholds red; channel 0 to 2 or the composite.
  bool previewLevelsClipping(std::int32_t blackThreshold, std::int32_t whiteThreshold, std::int32_t channel);
  bool hasPreview() const;
  bool previewLayer(std::uint64_t layerId, const std::string& blendKey);
  void clearBlendPreview();
  // Blending Options edit the layer in place while the dialog is open; the
  // remembered settings are what saves and snapshots write meanwhile.
  bool beginBlendingOptionsPreview(std::uint64_t layerId);
  bool updateBlendingOptionsPreview(std::uint64_t layerId, const std::string* blendKey, std::int64_t opacity,
                                    const std::vector<double>* blendIfValues);
  void revertBlendingOptionsPreview();

  // Shared preview routes: three tables routed by mode, per-plane tables
  // for CMYK and Lab, and surrogate jobs run on one background queue.
  bool previewLUT(const photodoc::ColorTable& tables, std::int32_t channel);
  bool usesPlaneTablePreview() const;
  bool previewPlaneLUT(const photodoc::ColorTable& tables, std::int32_t channel);
  bool previewPlaneTables(const std::vector<std::vector<std::uint8_t>>& tables);
  bool armSurrogatePreviewFor(std::uint64_t layerId, photodoc::fast::ByteRowFn map, double x, double y,
                              double width, double height, bool identity);
  using SurrogateExecute = std::function<bool(const photodoc::pixel_ops::SurrogatePreviewJob&,
                                              std::vector<photodoc::Plane8>*, std::string*)>;
  bool armSurrogateJobFor(std::uint64_t layerId, double x, double y, double width, double height, bool allPlanes,
                          bool identity, SurrogateExecute execute);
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
  // The catalogue entry as this document offers it; null when unknown.
  std::optional<photodoc::filters::FilterSpec> documentFilterSpec(const std::string& filterId) const;

  // Filters. The registry is the engine's catalogue, in its order.
  static const std::vector<photodoc::filters::FilterSpec>& filterRegistry();
  // Null for an id that is not in the catalogue.
  static const photodoc::filters::FilterSpec* filterSpec(const std::string& filterId);
  // One history step named after the filter, on the active pixel layer.
  bool applyFilter(const std::string& filterId, const WexoFilterArgsDictionary& args, std::string* error);
  // The dialog records of Frequency Separation and Seamless Clone; null
  // for any other id.
  static const photodoc::filters::FilterSpec* retouchCommandSpec(const std::string& commandId);
  // A group of Low and High over the active pixel layer, one step; its id,
  // 0 with a sentence.
  std::uint64_t frequencySeparation(double radius, std::int32_t method, std::string* error);
  // Blends the active pixel layer into the one below (mode 0 Normal, 1
  // Mixed, 2 Monochrome), one step; false with a sentence.
  bool seamlessClone(std::int32_t mode, std::string* error);
  // True when the active layer is a pixel layer over one it can blend into.
  bool canSeamlessClone() const;
  // The Displace filter's map picture, one for the process; a failed load
  // keeps the earlier map.
  static bool loadDisplacementMapFromURL(const std::string& path, std::string* error);
  // Width and height; zero without a map.
  static std::pair<double, double> displacementMapSize();
  // Empty when no filter has been applied.
  const std::string& lastFilterId() const;
  // Null when no filter has been applied.
  const WexoFilterArgsDictionary* lastFilterArgs() const;
  std::string lastFilterLabel() const;
  bool applyLastFilter(std::string* error);
  // A live preview of the filter over `x, y, width, height` (document
  // pixels, the visible area). Previews closer together than 0.08 s are
  // held back; the last one held back is rendered when the interval ends.
  bool previewFilter(const std::string& filterId, const WexoFilterArgsDictionary& args, double x, double y,
                     double width, double height);
  // Seconds on a steady clock; the filter preview throttle reads it.
  void setPreviewClock(std::function<double()> clock);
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
  bool finishOpen(std::unique_ptr<photodoc::DivuzDocument>& document, bool asBackground, std::string* error);
  bool openImageAtPath(const std::string& path, std::string* error);
  bool openImageData(const std::string& data, const std::string& hint, bool asBackground, std::string* error);
  // Open As: the file read as the format `formatUTI` names, never sniffed.
  bool openForcedFormatAtPath(const std::string& path, const std::string& formatUTI, std::string* error);
  bool newDocumentWithWidth(std::int64_t width, std::int64_t height, double dpi, int mode, int contents,
                            std::uint32_t backgroundRGB, std::string* error);

  // The OpenFX host. Any thread; each call serialises behind the host's
  // locks and blocks until done. The lists scan first when no scan started.
  // Rescans every plug-in folder from scratch; returns the report.
  static std::string scanOFXPlugins();
  // Registered plug-ins in scan order, less those a verdict hides.
  static std::vector<WexoOFXPlugin> ofxPlugins();
  static std::vector<WexoOFXScanFailure> ofxScanFailures();
  // True once a scan's folder walk has ended in this process; never scans.
  static bool ofxScanHasRun();
  // The identifiers of the unusable list and of every verdict, sorted.
  static std::vector<std::string> ofxUnusablePluginIdentifiers();
  static std::uint64_t ofxMessageSerial();
  static std::vector<WexoOFXMessage> ofxMessagesForPlugin(const std::string& identifier, std::uint64_t since);
  // The described parameters; empty for an unknown plug-in.
  static std::vector<WexoOFXParam> ofxParametersForPlugin(const std::string& identifier);
  static void setOFXTraceEnabled(bool enabled);
  static bool ofxTraceEnabled();
  static std::string ofxTraceLogDirectory();
  // Session and render lines go to `block` (empty: the console).
  static void setOFXHostLog(std::function<void(const std::string&)> block);

  // Selections: state and commands, the clipboard, paste and patterns (the
  // selection job's).
  SelectionJob& selection() { return *selection_; }
  const SelectionJob& selection() const { return *selection_; }
  // Combine codes: 0 replace, 1 add, 2 subtract, 3 intersect; any other
  // value replaces. Rectangles are document pixels {x, y, width, height};
  // commands are one History step each and report the engine's sentence,
  // else their own fallback.
  bool isRectSelection() const;
  // {x = left, y = top, width, height}; zero without a selection.
  WexoDivuzRect selectionBounds() const;
  // The marching-ants outline in document pixels, null without a
  // selection. Owned by the model and valid until the selection epoch moves.
  const svgscene::PathData* selectionOutlinePath();
  bool canReselect() const;
  bool selectionHidden() const;
  // No step; the bound canvas redraws the outline.
  void setSelectionHidden(bool hidden);
  bool selectAll(std::string* error);
  bool deselect(std::string* error);
  bool reselect(std::string* error);
  bool selectRect(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias, std::string* error);
  bool selectEllipse(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias,
                     std::string* error);
  bool selectLassoPoints(const std::vector<WexoPoint>& points, std::int64_t combine, double feather, bool antiAlias,
                         std::string* error);
  bool selectWandAt(std::int64_t x, std::int64_t y, std::int64_t tolerance, bool contiguous, std::int64_t combine,
                    bool antiAlias, std::string* error);
  bool grow(std::int64_t tolerance, bool antiAlias, std::string* error);
  bool similar(std::int64_t tolerance, bool antiAlias, std::string* error);
  bool inverse(std::string* error);
  bool feather(double radius, std::string* error);
  bool moveSelectionOutlineBy(std::int64_t dx, std::int64_t dy, std::string* error);
  bool border(std::int64_t width, std::string* error);
  bool selectionToAlphaChannel(const std::string& name, std::string* error);
  bool alphaChannelToSelection(std::int64_t index, std::int64_t combine, std::string* error);
  bool loadSelectionFromLayerTransparency(std::uint64_t layerId, std::int64_t combine, std::string* error);
  bool loadSelectionFromLayerMask(std::uint64_t layerId, std::int64_t combine, std::string* error);
  // `bytes` holds width x height coverage bytes, rows packed; longer data
  // is accepted. The mask's top-left pixel lies at (originX, originY).
  bool loadSelectionFromMaskBytes(const std::string& bytes, std::int64_t width, std::int64_t height,
                                  std::int64_t originX, std::int64_t originY, std::int64_t combine,
                                  std::string* error);

  // The process-wide clipboard image and the general pasteboard it is
  // published on (the application sets the system one; tests a fake).
  static void setGeneralPasteboard(std::shared_ptr<WexoPasteboard> pasteboard);
  static std::shared_ptr<WexoPasteboard> generalPasteboard();
  static bool hasClipboardImage();
  static bool clipboardHoldsNativePixels();
  // The SVG text on the pasteboard as UTF-8; empty when none.
  static std::string pasteboardSVGData();
  static void clearClipboardImage();
  static bool hasPattern();
  static std::string patternName();
  static void setPatternName(const std::string& name);
  // The current pattern tile; null when none is defined.
  static const photodoc::Pattern* currentPattern();
  bool copyToPasteboard(bool merged, std::string* error);
  bool selectionMissesLayer(std::uint64_t layerId, const std::string& command, std::string* error) const;
  bool cutToPasteboard(std::uint32_t backgroundRGB, std::string* error);
  // 0 paste, 1 paste into, 2 paste behind; `target` (document pixels) is
  // where foreign pixels are centred when at least 1 x 1. The new layer's
  // id (the targeted layer's for a channel paste), 0 on failure.
  std::uint64_t pasteKind(int kind, const WexoDivuzRect& target, std::string* error);
  std::uint64_t pasteFromPasteboard(const WexoDivuzRect& target, std::string* error) { return pasteKind(0, target, error); }
  std::uint64_t pasteIntoFromPasteboard(const WexoDivuzRect& target, std::string* error) {
    return pasteKind(1, target, error);
  }
  std::uint64_t pasteBehindFromPasteboard(const WexoDivuzRect& target, std::string* error) {
    return pasteKind(2, target, error);
  }
  bool definePattern(std::string* error);
  bool definePatternFromRGBA(const std::string& rgba, std::int64_t width, std::int64_t height, std::string* error);

  // Layer masks, thumbnails and epochs, sizes and modes, colour tables and channels.
  // Mask commands: one step each; init 0 reveal all, 1 hide all, 2 reveal
  // and 3 hide the selection, any other value 0. Adding a mask to the
  // active layer makes the mask the paint target.
  bool addMask(std::uint64_t layerId, std::int64_t init, std::string* error);
  bool deleteMask(std::uint64_t layerId, std::string* error);
  bool applyMask(std::uint64_t layerId, std::string* error);
  bool enableMask(std::uint64_t layerId, bool enabled, std::string* error);
  bool setLayerMaskLinked(std::uint64_t layerId, bool linked, std::string* error);

  // Thumbnails: straight sRGB RGBA, cached by (layer, mask, size) against
  // the layer's content epoch; empty on failure, and a failure is not
  // retried until the epoch moves. Sizes below 1 count as 1, fractions
  // are cut.
  photodoc::RgbaBitmap layerThumbnail(std::uint64_t layerId, double maxWidth, double maxHeight);
  photodoc::RgbaBitmap layerMaskThumbnail(std::uint64_t layerId, double maxWidth, double maxHeight);
  std::vector<std::uint8_t> layerThumbnailRGBA(std::uint64_t layerId, double maxWidth, double maxHeight,
                                               std::int32_t* outWidth, std::int32_t* outHeight);
  std::vector<std::uint8_t> layerMaskThumbnailRGBA(std::uint64_t layerId, double maxWidth, double maxHeight,
                                                   std::int32_t* outWidth, std::int32_t* outHeight);
  // The global epoch plus the layer's own, after the shape-layer check.
  std::uint64_t contentEpochForLayer(std::uint64_t layerId);
  std::size_t thumbnailCacheSize() const;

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
  // Modes 0 to 6; any other value is RGB.
  static bool modeTransitionAllowed(std::int64_t from, std::int64_t to, std::int64_t channels);
  WexoDivuzSizeInfo sizeInfo() const;
  WexoDivuzSizeInfo sizeInfoForRows(std::int64_t rows, std::int64_t cols, double dpi) const;
  std::string transitionBlockerForMode(std::int64_t mode) const;
  std::string transitionBlockerBeforeFlatten(std::int64_t mode) const;
  bool modeNeedsFlatten(std::int64_t mode) const;
  std::int64_t indexedExactColors() const;
  std::int64_t indexedDefaultExactDepth() const;

  // Colour tables: 768 bytes, R, G, B per entry.
  std::vector<std::uint8_t> colorTable() const;
  bool setColorTable(const std::vector<std::uint8_t>& table, std::string* error);
  static std::vector<std::string> presetTableNames();
  // Empty for a name that is not a built-in table (case matters).
  static std::vector<std::uint8_t> presetTable(const std::string& name);
  std::string matchingPresetTableName() const;
  // Entries from..to become a ramp; empty for a short table or an index
  // outside 0 to 255, the table unchanged when to < from.
  static std::vector<std::uint8_t> tablePickRange(const std::vector<std::uint8_t>& table, std::int64_t from,
                                                  std::int64_t to, std::uint32_t fromRGB, std::uint32_t toRGB);
  // ACT files: 768 bytes, or 772 with 4 ignored bytes; saved as 768.
  bool loadColorTable(const std::filesystem::path& path, std::string* error);
  bool saveColorTable(const std::filesystem::path& path, std::string* error) const;

  // Channels: the Channels palette rows (composite, colour channels, alpha
  // channels), which of them the canvas shows and which one is targeted.
  std::int64_t colorPlaneCount() const;
  std::vector<WexoDivuzChannelInfo> channels() const;
  bool decodeChannelRow(std::int64_t row, bool* composite, std::int64_t* colour, std::int64_t* alpha) const;
  void applyChannelView();
  void setChannelVisible(std::int64_t row, bool visible);
  std::int64_t activeChannel() const;
  void setActiveChannel(std::int64_t row);
  std::int64_t activeAlphaChannelIndex() const;
  std::int64_t activeColorPlaneIndex() const;
  std::int32_t viewChannels() const;
  std::int32_t viewAlpha() const;
  photodoc::RgbaBitmap channelThumbnail(std::int64_t row, double maxWidth, double maxHeight);
  // "New Channel", "Delete Channel", "Duplicate Channel", "Channel Options".
  bool newAlphaChannel(const std::string& name, std::string* error);
  bool deleteAlphaChannel(std::int64_t index, std::string* error);
  bool duplicateAlphaChannel(std::int64_t index, std::string* error);
  bool setAlphaChannelOptions(std::int64_t index, const std::string& name, std::uint32_t overlayRGBA,
                              std::int64_t overlayOpacity, std::string* error);
  std::uint32_t alphaChannelOverlayRGBA(std::int64_t index) const;
  std::int64_t alphaChannelOverlayOpacity(std::int64_t index) const;

  // ---- Image geometry: Image Size, Canvas Size, Crop, Flip, Rotate ----
  // The commands below forward to the geometry job.
  ImageGeometry& geometry() { return *geometry_; }
  const ImageGeometry& geometry() const { return *geometry_; }
  // Each clears a live preview, runs one geometry operation as one history
  // step and turns a refusal into a sentence ("<label> failed." when the
  // engine gave none). Interpolation 0 nearest, 1 bilinear, 2 bicubic,
  // 3 automatic, 4 Lanczos; other values act as 2.
  bool runGeometry(const std::string& label, std::string* error,
                   const std::function<bool(photodoc::DivuzDocument&, photodoc::History&, std::string&)>& block);
  bool resampleToRows(std::int64_t rows, std::int64_t cols, std::int64_t interp, double dpi, std::string* error);
  bool setResolution(double dpi, std::string* error);
  // Anchor 0…8 row by row (the engine clamps others); colours are 0xRRGGBB.
  bool resizeCanvasRows(std::int64_t rows, std::int64_t cols, std::int64_t anchor, std::uint32_t backgroundRGB,
                        std::string* error);
  bool cropToRect(double x, double y, double width, double height, std::uint32_t backgroundRGB, std::string* error);
  // 1 vertical, anything else horizontal.
  bool flip(std::int64_t axis, std::string* error);
  // 1 90° counter-clockwise, 2 180°, anything else 90° clockwise.
  bool rotate(std::int64_t kind, std::string* error);
  bool rotateArbitrary(double degrees, std::int64_t interp, std::uint32_t backgroundRGB, std::string* error);
  // The document's plane bytes for a packed RGB: 1, 3 or 4 bytes by mode;
  // empty without a document.
  std::vector<std::uint8_t> planeColorFromRGB(std::uint32_t rgb) const;
  // {x, y, width, height} the corner effects start from; zeros when none.
  std::array<double, 4> effectSourceRect() const;
  // [rows, cols] of the canvas turned by `degrees` (rounded to tenths), or
  // empty for a non-positive size, a non-finite angle or one of 360 degrees
  // or more, and past 32767 rows or 30720 columns.
  static std::vector<std::int64_t> rotatedCanvasRows(std::int64_t rows, std::int64_t cols, double degrees);
  // Whether a step committed now could be undone (no floating selection
  // holds the history); a preview by undo needs it.
  bool canUndoNextStep() const;

  // Layers: properties and Blending Options, layer styles and their live
  // preview, order, groups, merging, flattening and the Background. Each
  // command is one labelled undo step; failures give the engine's sentence or
  // the command's own.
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
  // null or fewer than nine numbers leave Blend If alone.
  bool setBlendingOptions(std::uint64_t layerId, const std::string* blendKey, std::int64_t opacity,
                          const std::vector<double>* blendIfValues, std::string* error);
  std::optional<std::vector<std::int64_t>> blendIfValues(std::uint64_t layerId) const;
  bool hasActiveBlendingOptions(std::uint64_t layerId) const;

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

  bool moveLayer(std::uint64_t layerId, std::uint64_t parentId, std::int64_t index, std::string* error);
  bool bringForward(std::uint64_t layerId, std::string* error);
  bool sendBackward(std::uint64_t layerId, std::string* error);
  bool bringToFront(std::uint64_t layerId, std::string* error);
  bool sendToBack(std::uint64_t layerId, std::string* error);
  // The new group's id; 0 on failure.
  std::uint64_t groupLayers(const std::vector<std::uint64_t>& layerIds, const std::string& name, std::string* error);
  bool ungroup(std::uint64_t groupId, std::string* error);
  bool mergeDown(std::uint64_t layerId, std::string* error);
  bool mergeLayers(const std::vector<std::uint64_t>& layerIds, std::string* error);
  bool mergeVisible(std::string* error);
  bool flatten(std::string* error);
  bool layerFromBackground(std::uint64_t layerId, std::string* error);
  bool backgroundFromLayer(std::uint64_t layerId, std::string* error);
  // Whole-pixel moves of a layer, or of its unlinked mask; one step "Move".
  bool moveLayerBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error);
  bool moveMaskBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error);
  // Why the last merge of a 16-bit document was made at 8 bits; empty when
  // it was not. The first time a reason comes up in this process it is also
  // posted as "WexoDivuzMergeNotice" with {"message": ...}.
  const std::string& lastMergeNotice() const;

  // Facade state and raw accessors.
  // The document (null without one); the same pointer under two names.
  photodoc::DivuzDocument* divuzDocumentPtr() const { return doc_.get(); }
  photodoc::DivuzDocument* document() const { return doc_.get(); }
  // Stored by copy; called later on the main queue after every applied change.
  void setDocumentDidChange(std::function<void()> callback) { documentDidChange = std::move(callback); }
  // Whether the name's extension is one of a camera-raw file (any case).
  static bool isCameraRawFilename(const std::string& filename);

  // Assign Profile and Convert to Profile, one step each (see
  // ModesAndProfiles); `intent` 0 perceptual, 1 saturation, 2 relative,
  // 3 absolute colorimetric.
  bool assignICCProfile(const std::vector<std::uint8_t>& profile, const std::string& name, std::string* error);
  bool convertToICCProfile(const std::vector<std::uint8_t>& profile, const std::string& name, std::int64_t intent,
                           std::string* error);
  // A copy of the embedded profile; empty when untagged or without a document.
  std::vector<std::uint8_t> iccProfileData() const;

  // The profile preview of Convert to Profile: the document shows itself
  // through `profile` (empty: untagged) without a history step until the
  // preview ends; the first begin keeps the real profile and name, the end
  // puts them back. Adopting a document ends it.
  void beginICCProfilePreview(const std::vector<std::uint8_t>& profile);
  void endICCProfilePreview();
  bool iccProfilePreviewArmed() const;
  // Convert to Profile's live pixel preview (see ModesAndProfiles); the end
  // also ends the profile preview.
  bool previewConvertToICCProfile(const std::vector<std::uint8_t>& profile);
  void endConvertProfilePreview();

  // The Color Proof the document was saved with: the preset's stored form
  // ("" for none), the look file and the switch. Document state without
  // history; "" and false without a document.
  std::string colorProofPreset() const;
  std::string colorProofPath() const;
  bool colorProofEnabled() const;
  // True when any of the three changed; the canvas is not refreshed.
  bool setColorProofPreset(const std::string& preset, const std::string& path, bool enabled);

  // Paint targets, layer-mask targeting, the mask view and Quick Mask.
  // False without an active layer or mask; always true for an adjustment
  // layer with a mask; else the stored switch.
  bool maskTargeted() const;
  // Switching targeting off also ends the mask view.
  void setMaskTargeted(bool targeted);
  // The layer whose mask the canvas shows alone; 0: the composite.
  std::uint64_t maskViewLayerId() const;
  // The same id again, or 0, turns the view off; a layer without a mask (or
  // gone) changes nothing.
  void toggleMaskView(std::uint64_t layerId);
  void wexo_clearMaskView();
  // Hands the mask view to the bound canvas's compositor and rebuilds it.
  void wexo_applyMaskView();
  // -1 when Quick Mask is off or without a document.
  std::int64_t quickMaskAlphaIndex() const;
  // One step "Quick Mask" entering or leaving it; "There is no raster
  // document." or the engine's sentence on failure.
  bool toggleQuickMask(std::string* error);
  // The plane targets 1 and 2 write, with its edit target word (kind 2 layer
  // mask, kind 3 alpha channel), its document rectangle and layer id (each
  // out-parameter may be null); null for target 0 or when it cannot resolve.
  photodoc::Plane8* activeChannelPlane(photodoc::EditTarget* ref, photodoc::IRect* rect,
                                       std::uint64_t* layerId) const;
  // Paths: the paths scene and its undo bridge, the path list, path and
  // vector-mask commands, shape layers and path rendering; each forwards to
  // the paths job.
  PathsJob& pathsJob() { return *pathsJob_; }
  const PathsJob& pathsJob() const { return *pathsJob_; }
  // Rebuilds the paths scene from the document's paths text (on adoption).
  void rebuildPathsScene();
  // The compositor's vector-mask hook and the TIFF/PSD path hooks; run once
  // by initializeClass().
  static void installPathHooks();
  svgscene::Scene* pathsScene() const;
  void* pathsSceneOpaquePtr() const;
  // 0 when there is no scene or no such node.
  std::uint64_t pathsRootNodeId() const;
  // Only direct `path` children of the root count.
  std::uint64_t pathsNodeIdFor(const std::string& pathId) const;
  // The write-back after every commit, undo and redo of the scene.
  void pathsSceneDidChange();
  // A tracked commit: written back and, unless a History step is open,
  // recorded as one step `label` ("Path" when empty).
  void pathsSceneDidCommit(const std::string& label);
  void pathsSceneUndo();
  void pathsSceneRedo();
  // One History step `label` that changes layers (`raster`, may be empty)
  // and the paths scene (`scene`) together; either returning false rolls
  // both back. False when no step could be opened or nothing changed.
  bool runPathsStep(const std::string& label, const std::function<bool(photodoc::PixelTx&)>& raster,
                    const std::function<bool(svgscene::Transaction&)>& scene);
  // A history step "Create Guide"; `orientation` "v" or "h".
  bool createRulerGuide(const std::string& orientation, double coord);
  // Adds (or, with `replace`, swaps in) the elements of `svg` in the paths
  // overlay as one undo step `label` ("AI" when empty); false with no change
  // when there is nothing to add or no overlay.
  bool applyAISVG(const std::string& svg, bool replace, const std::string& label);
  std::vector<WexoDivuzPathInfo> paths() const;
  const std::string& activePathId() const;
  void setActivePathId(const std::string& pathId);
  std::optional<WexoDivuzPathInfo> activePath() const;
  std::string clippingPathName() const;
  double clippingFlatness() const;
  bool hasPaths() const;
  // The paths overlay as the AI console sends it: one SVG document of the
  // canvas's size; empty without a document.
  std::string aiContextSVG() const;
  std::string pathDataFor(const std::string& pathId) const;
  // Each returns the new path's id, "" on failure.
  std::string createPathWithData(const std::string& data, const std::string& kind, const std::string& name,
                                 const std::string& label);
  std::string createShapeLayerWithPathData(const std::string& data, const std::string& label) {
    return createShapeLayerWithPathData(data, -1, label);
  }
  // `fillRGB` 0xRRGGBB, negative for none.
  std::string createShapeLayerWithPathData(const std::string& data, std::int64_t fillRGB, const std::string& label);
  bool setPathAttribute(const std::string& pathId, const std::string& key, const std::string& value,
                        const std::string& label);
  bool savePath(const std::string& pathId, const std::string& name);
  bool renamePath(const std::string& pathId, const std::string& name);
  std::string duplicatePath(const std::string& pathId);
  // With the vector masks that named the path, in one step.
  bool deletePath(const std::string& pathId);
  bool deletePaths(const std::vector<std::string>& pathIds);
  // "" clears the clipping path; the flatness (at least 0) is kept outside
  // the History.
  bool setClippingPath(const std::string& pathId, double flatness);
  // "" removes the vector mask.
  bool setVectorMask(std::uint64_t layerId, const std::string& pathId, const std::string& label, std::string* error);
  bool enableVectorMask(std::uint64_t layerId, bool enabled, std::string* error);
  // combine 0 replace, 1 add, 2 subtract, 3 intersect, anything else replace.
  bool pathToSelection(const std::string& pathId, std::int64_t combine, double feather, bool antiAlias,
                       std::string* error);
  std::string makeWorkPathFromSelectionTolerance(double tolerance, std::string* error);
  // Paints through the coverage (document-sized) onto the active pixel layer
  // as one step `label`.
  bool paintPathMask(const photodoc::Plane8& coverage, const photodoc::PaintSource& source, std::uint8_t opacity,
                     std::uint8_t mode, bool preserveTransparency, const std::string& label, std::string* error);
  bool fillPath(const std::string& pathId, const WexoDivuzFillOptions& options, bool antiAlias, std::string* error);
  bool strokePath(const std::string& pathId, double width, std::uint32_t colorRGB, std::string* error);
  // Empty when the path draws nothing.
  using PathThumbnail = WexoDivuzPathThumbnail;
  std::optional<PathThumbnail> pathThumbnail(const std::string& pathId, double width, double height) const;
  // Where a placed or new layer goes: above the active layer, on top of an
  // active group's content, on top of the roots without an active layer.
  void placeInsertParent(std::uint64_t* parent, std::int32_t* index);
  // Refreshes the bound canvas's layer structure and tells the window.
  void placeRecomposite();
  // Layer commands that copy or remove layers run their body inside one
  // step through these; vector-mask paths are copied with new layers and
  // removed with deleted ones in that same step.
  // Appends the ids of the layers it made; answers the command's layer id,
  // 0 with `error` on failure.
  using DuplicateBody = std::function<std::uint64_t(photodoc::PixelTx&, std::vector<std::uint64_t>&, std::string*)>;
  using DeleteBody = std::function<bool(photodoc::PixelTx&, std::string*)>;
  std::uint64_t wexoDuplicateInOneStep(const std::string& label, std::int64_t dx, std::int64_t dy,
                                       const DuplicateBody& body, const std::string& fallback, std::string* error);
  // `roots` are the top-level layers that disappear.
  bool wexoDeleteInOneStep(const std::string& label, const std::vector<std::uint64_t>& roots, const DeleteBody& body,
                           const std::string& fallback, std::string* error);
  // Each new layer (and everything below a new group) with a vector mask
  // gets its own copy of the path, moved by (dx, dy), inside `tx`.
  bool wexoGiveOwnVectorMaskPathsTo(const std::vector<std::uint64_t>& newIds, photodoc::PixelTx& tx,
                                    const std::string& label, std::int64_t dx, std::int64_t dy);

  // Filter Gallery: its filters, its target layer and the two commits of a
  // chain (an array of {"id", "enabled", "args"} entries).
  // The gallery's filters in catalogue order; built once, entries of the
  // catalogue itself.
  static const std::vector<const photodoc::filters::FilterSpec*>& filterGalleryRegistry();
  // A chain's entries as filter effects, in order; anything but an array
  // gives none.
  static std::vector<photodoc::FilterEffect> parseFilterChain(const nlohmann::json& chain);
  // The active pixel layer the gallery works on; null with a sentence when
  // there is no document, the mode has no filters, a mask or channel is
  // targeted, or the active layer is not a pixel layer with colour planes.
  photodoc::PixelLayer* galleryTargetLayer(std::string* error) const;
  // A reduced copy of the target layer (larger side at most `maxDim`) for
  // the gallery's previews; null when there is no target.
  std::shared_ptr<WexoFilterGalleryProxy> filterGalleryProxyWithMaxDim(std::int64_t maxDim) const;
  // The enabled entries in order as one History step `label` ("Filter
  // Gallery" when empty); no step when nothing applies. An entry naming no
  // catalogue filter refuses the chain with a sentence naming it.
  bool applyFilterChain(const nlohmann::json& chain, const std::string& label, std::string* error);
  // The enabled entries appended to the layer's filter effects as one step
  // "Filter Gallery", placed as one group ahead of the older ones in the
  // stacking order.
  bool addSmartFilterChain(const nlohmann::json& chain, std::string* error);

  // Convert Mode (modes 0 to 6; any other value is RGB): one step "Convert
  // Mode"; on success the channel view returns to the composite.
  bool convertToMode(std::int64_t mode, const WexoDivuzConvertOptions& options, std::string* error);
  // 8 or 16 bits per channel as one step; the current depth succeeds
  // without one.
  bool convertToBitDepth(std::int64_t depth, std::string* error);

  // Optics (raster-facade/optics_job.h): Straighten, the default layer list,
  // Auto-Align Layers and Focus Stacking.
  bool opticsStraighten(double maxAngle, double minConfidence, double* foundAngle, std::string* error);
  // False without a document or for a uniform picture: nothing to level.
  bool opticsCanStraighten() const;
  std::vector<std::uint64_t> opticsDefaultLayerIds() const;
  std::int64_t opticsAutoAlignLayers(const std::vector<std::uint64_t>& ids, double maxShiftPct, double minRatio,
                                     std::string* error);
  std::uint64_t opticsFocusStackLayers(const std::vector<std::uint64_t>& ids, bool align,
                                       std::int64_t sharpnessRadius, double contrast, std::string* error);
  // AI subject masks (raster-facade/isolate_masks_job.h): prompt points,
  // selection overlap, Isolate Background and Remove Object's buffers.
  std::vector<photodoc::PromptPoint> isolatePromptPoints(std::int64_t maxForeground, std::int64_t maxBackground) const;
  double selectionOverlapWithMaskBytes(const std::string& mask, std::int64_t width, std::int64_t height) const;
  bool isolateWithMaskBytes(const std::string& mask, std::int64_t width, std::int64_t height,
                            std::int64_t refineRadius, bool invert, std::int64_t output, std::int64_t combine,
                            std::string* error);
  static std::optional<std::string> removeObjectExpandMaskBytes(const std::string& mask, std::int64_t width,
                                                                std::int64_t height, std::int64_t radius,
                                                                std::string* error);
  static bool removeObjectFeatherPatchRGBA(std::string& rgba, std::int64_t width, std::int64_t height,
                                           std::int64_t bytesPerRow, std::int64_t radius, std::string* error);
  // Liquify (raster-facade/liquify_job.h): the window's picture, its
  // backdrop and the commit of its mesh text as one step.
  std::shared_ptr<const WexoLiquifySource> liquifySource(std::string* error);
  std::vector<std::uint8_t> liquifyBackdropRGBA(std::int32_t* width, std::int32_t* height);
  bool liquifyCommitMesh(const std::string& mesh, bool asSmartFilter, std::string* error);
  // Straight RGBA of the composite fitted to maxDim (print_composites.h).
  std::vector<std::uint8_t> compositeRGBAWithMaxDim(std::int64_t maxDim, std::int32_t* outWidth,
                                                    std::int32_t* outHeight) const;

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
  bool clearSelection(std::uint32_t backgroundRGB, std::string* error);
  bool fillWithOptions(const WexoDivuzFillOptions& options, std::string* error);
  bool strokeSelectionWidth(std::int64_t width, std::int64_t location, std::int64_t opacity, std::int64_t mode,
                            std::uint32_t colorRGB, std::string* error);
  bool defringe(std::int64_t width, std::string* error);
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

  // Services the job types share.
  // Runs documentDidChange on the main thread.
  void notify();
  bool canvasShowsDocument(const std::shared_ptr<WexoDivuzCanvas>& view) const;
  // requireDocument, then `command` with a sentence out; the facade's error
  // rule with `fallback`.
  bool runLayerCommand(const char* fallback, std::string* error, const std::function<bool(std::string*)>& command);
  // Tells the bound canvas that a live preview changed what it shows.
  void previewDidChange();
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
};

}  // namespace skiabridge
