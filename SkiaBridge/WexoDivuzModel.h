#pragma once

// The facade of one raster document: it owns the document and its undo
// history, opens documents, binds the document to one canvas and, after every
// history step, refreshes that canvas with the cheapest sufficient message and
// tells the window controller. Failures come back as a sentence in the
// trailing text out-parameter. Main thread only; made through create().

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_change.h"
#include "raster-engine/history/raster_history.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "SkiaBridge/WexoOFXMessage.h"
#include "SkiaBridge/WexoOFXParam.h"
#include "SkiaBridge/WexoOFXPlugin.h"
#include "SkiaBridge/WexoOFXScanFailure.h"

namespace skiabridge {

class WexoDivuzCanvas;

// What a save can lose of a document, counted once per question.
struct WexoDivuzDocumentFeatures {
  std::int64_t layerCount = 0;
  std::int64_t layerMaskCount = 0;   // layers with a pixel mask
  std::int64_t vectorMaskCount = 0;  // layers with a vector mask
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
  bool lastTiffUsedForeignDecoder() const { return lastTiffExtras_.used_foreign_decoder; }
  bool lastTiffHasPhotoshopLayers() const { return !lastTiffExtras_.photoshop_layers.empty(); }
  bool lastTiffHasBQPR() const { return !lastTiffExtras_.private_block.empty(); }
  bool lastTiffHasImageResources() const { return !lastTiffExtras_.image_resources.empty(); }
  std::string lastTiffSoftware() const;
  const phototiff::TiffReadExtras* lastTiffExtras() const { return &lastTiffExtras_; }
  bool openPSDData(const std::string& data, std::string* error);
  // The reader's note of the last successful PSD open; empty when none.
  const std::string& lastPSDNote() const { return lastPSDNote_; }
  bool writePSDToURL(const std::filesystem::path& url, bool large, std::string* error);
  bool writePSBToURL(const std::filesystem::path& url, std::string* error) { return writePSDToURL(url, true, error); }
  bool writeORAToURL(const std::filesystem::path& url, std::string* error);
  std::uint64_t estimatedPSDBytes() const;
  bool requiresLargeDocumentFormat() const;
  // What the open of the current document left out ("; " between parts),
  // kept until another document is adopted; empty when nothing was dropped.
  const std::string& openNote() const { return openNote_; }

  // Flat files through the system encoder (the table of flat writers). The
  // composite goes out baked when the export bake is on; the document is
  // never changed. Every write replaces the file atomically.
  static bool canWriteFlatImageType(const std::string& uti);
  static bool imageIOCanWriteType(const std::string& uti);
  // `quality` 0 to 1; `matteWhite` flattens transparency onto white.
  bool writeImageToURL(const std::filesystem::path& url, const std::string& uti, double quality, bool matteWhite,
                       bool gainMap, std::string* error);
  bool writeFlatImageToURL(const std::filesystem::path& url, const std::string& uti, std::string* error);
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

 private:
  WexoDivuzModel();
  void installHistoryCallback();
  void wireHistoryMemoryPolicy();
  // Runs documentDidChange on the main thread.
  void notify();
  bool canvasShowsDocument(const std::shared_ptr<WexoDivuzCanvas>& view) const;
  phototiff::TiffWriteOptions tiffWriteOptions() const;

  std::unique_ptr<photodoc::DivuzDocument> doc_;
  std::unique_ptr<photodoc::History> history_;
  std::filesystem::path spillDir_;
  std::weak_ptr<WexoDivuzCanvas> boundView_;

  // Live previews and the mask view; adopting a document ends them.
  bool previewArmed_ = false;
  bool blendPreviewArmed_ = false;
  bool boPreviewArmed_ = false;
  std::uint64_t boPreviewLayer_ = 0;
  std::uint64_t wexoMaskViewLayer_ = 0;
  bool floatOpen_ = false;

  std::uint64_t selectionEpoch_ = 0;
  std::uint64_t structureEpoch_ = 0;
  std::uint64_t globalContentEpoch_ = 0;
  std::unordered_map<std::uint64_t, std::uint64_t> layerContentEpoch_;
  std::int32_t lastAppliedCols_ = 0;
  std::int32_t lastAppliedRows_ = 0;

  std::int64_t tiffCompression_ = 1;
  bool tiffSaveTransparency_ = true;
  bool tiffDiscardLayers_ = false;
  phototiff::TiffReadExtras lastTiffExtras_;
  std::string lastPSDNote_;
  std::string openNote_;
};

}  // namespace skiabridge
