#pragma once

// The raster facade's open and save road: every open ends in finishOpen,
// which validates the document and hands it to the session to adopt; TIFF,
// PSD, PSB and OpenRaster go through the native layered readers and
// writers, flat files through the system encoder with the export bake. It
// keeps what an open leaves behind (the reader's notes, the last TIFF's
// facts, the source file's metadata) and the TIFF save options.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoDivuzDocumentFeatures.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/encode/flat_metadata.h"
#include "raster-formats/historical/historical_formats.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"

namespace photodoc {
class DivuzDocument;
}

namespace skiabridge {

class RasterSession;

// What one flat save asks of its encoder beyond the pixels.
struct FlatSaveChoices {
  bool embedProfile = true;  // the document's own profile, when it has one (writeImageToURL)
  std::int32_t pngLevel = 6;  // zlib level, 0 to 9
  bool pngInterlaced = false;  // Adam7
};

class FileRoad {
 public:
  explicit FileRoad(RasterSession& session);
  FileRoad(const FileRoad&) = delete;
  FileRoad& operator=(const FileRoad&) = delete;

  // The session adopted another document: its open note and source metadata
  // go; the last TIFF's facts and PSD note stay until the next such open.
  void documentAdopted();

  // Opening; a failed open keeps the previous document.
  bool finishOpen(std::unique_ptr<photodoc::DivuzDocument>& document, bool asBackground, std::string* error);
  bool openImageAtPath(const std::string& path, std::string* error);
  bool openImageData(const std::string& data, const std::string& hint, bool asBackground, std::string* error);
  bool openForcedFormatAtPath(const std::string& path, const std::string& formatUTI, std::string* error);
  // A historical format by its code (-1: by the extension); `raw` describes
  // raw pixel data (code 9) and is ignored for every other code.
  bool openHistoricalAtPath(const std::string& path, int format, const photodoc::HistoricalRawOptions* raw,
                            std::string* error);
  bool newDocumentWithWidth(std::int64_t width, std::int64_t height, double dpi, int mode, int contents,
                            std::uint32_t backgroundRGB, std::string* error);
  const std::string& openNote() const { return openNote_; }
  // What the reader of the current document did otherwise than the file's
  // program would, nothing lost; kept like the note.
  const std::string& openRemark() const { return openRemark_; }

  // TIFF and PSD.
  // Compression 0 none, 1 LZW, 2 ZIP, 3 JPEG.
  void setTiffSaveCompression(std::int64_t compression, bool saveTransparency, bool discardLayers);
  std::int64_t tiffSaveCompression() const { return tiffCompression_; }
  bool tiffSavesTransparency() const { return tiffSaveTransparency_; }
  bool tiffDiscardsLayers() const { return tiffDiscardLayers_; }
  // Per channel (RRGGBB) strips in the next TIFF writes; interleaved until set.
  void setTiffPixelOrder(bool perChannel) { tiffPerChannel_ = perChannel; }
  // The rest of the TIFF options for the next TIFF writes: the JPEG quality
  // level (0 to 12), IBM PC byte order, the reduced-image pyramid and ZIP
  // layer data; until set, 10, Macintosh order, no pyramid and RLE layers.
  void setTiffEncoding(int jpegQuality, bool littleEndian, bool pyramid, bool zipLayers);
  // What the TIFF writer gets for the current document and options.
  phototiff::TiffWriteOptions tiffWriteOptions() const;
  // Lets the layered import draw its SVG text (once, at class set-up).
  static void installLayeredImportRenderer();
  bool openTIFFAtPath(const std::string& path, std::string* error);
  bool openTIFFData(const std::string& data, std::string* error);
  bool writeTIFFToURL(const std::filesystem::path& url, std::string* error);
  bool encodeTIFF(std::vector<std::uint8_t>* out, std::string* error) const;
  std::function<bool(std::vector<std::uint8_t>* out, std::string* error)> tiffEncoderOfCopy(std::string* error) const;
  const phototiff::TiffReadExtras& lastTiffExtras() const { return lastTiffExtras_; }
  std::string lastTiffSoftware() const;
  bool openPSDData(const std::string& data, std::string* error);
  const std::string& lastPSDNote() const { return lastPSDNote_; }
  // Without layers: the composite alone, a flattened file.
  bool writePSDToURL(const std::filesystem::path& url, bool large, std::string* error, bool withLayers = true);
  bool writeORAToURL(const std::filesystem::path& url, std::string* error);
  // The flattened composite as PNG, through the flat road: Grayscale and
  // 16-bit RGB with their own samples, the rest as 8-bit RGB(A), without
  // alpha when every pixel is opaque.
  bool writePNGToURL(const std::filesystem::path& url, std::string* error, const FlatSaveChoices& choices = {});
  std::uint64_t estimatedPSDBytes() const;
  bool requiresLargeDocumentFormat() const;

  // Flat files and the process-wide export bake.
  static bool canWriteFlatImageType(const std::string& uti);
  static bool imageIOCanWriteType(const std::string& uti);
  static void setExportBakeEnabled(bool enabled, const std::vector<std::uint8_t>& profile,
                                   const std::string& lookPath);
  static bool exportBakeEnabled();
  bool writeImageToURL(const std::filesystem::path& url, const std::string& uti, double quality, bool matteWhite,
                       bool gainMap, std::string* error, const FlatSaveChoices& choices = {});
  bool writeFlatImageToURL(const std::filesystem::path& url, const std::string& uti, std::string* error);
  // writeImageToURL later, on any thread, of the document as it is now:
  // the document is copied here with the export colour settings and the
  // source metadata, so later edits never reach the file. The writer may
  // be called more than once; empty with `error` when the copy cannot be
  // made. Main thread only to make.
  std::function<bool(const std::filesystem::path& url, std::string* error)> flatWriterOfCopy(const std::string& uti,
                                                                                            double quality,
                                                                                            bool matteWhite,
                                                                                            std::string* error);
  // The flat PNG file that writeFlatImageToURL writes, built in memory.
  bool encodeFlatPNG(std::vector<std::uint8_t>* out, std::string* error);
  // Gray (1), gray and alpha (2), RGB (3) or RGBA (4) 8-bit rows `width` ×
  // channels bytes apart as a PNG file whose pHYs records `dpi`.
  static bool encodePNGRows(const std::uint8_t* rows, std::int32_t width, std::int32_t height,
                            std::uint32_t channels, double dpi, std::vector<std::uint8_t>* out);
  // The own flat writers: the file built whole in memory, then one atomic
  // write. Quality is 0 to 1 (clamped).
  bool writeWebPToURL(const std::filesystem::path& url, double quality, bool lossless, std::string* error);
  bool writeJXLToURL(const std::filesystem::path& url, double quality, bool lossless, std::string* error);
  bool writeQOIToURL(const std::filesystem::path& url, std::string* error);
  // The historical one-layer formats by their writer code (0 PCX, 1 Sun
  // Raster, 2 XBM, 3 XPM, 4 WBMP); the one-bit ones refuse other modes
  // before anything is flattened.
  static std::optional<std::string> retroFormatRefusal(int format, int mode);
  // The composite as a one-page PDF at the document's resolution: a JPEG
  // stream (quality 0 to 1) masked by the transparency, or lossless pixels.
  bool writePDFToURL(const std::filesystem::path& url, double quality, bool lossless, std::string* error);
  // A multi-size icon of the composite: icns (ten images) or ico (six).
  bool writeIconToURL(const std::filesystem::path& url, bool icns, std::string* error);
  bool writeRetroToURL(const std::filesystem::path& url, int format, std::string* error);
  // Targa (11) and raw pixel data (9) from the composite; every other code refuses.
  bool writeHistoricalToURL(const std::filesystem::path& url, int format, std::string* error);
  bool writePFMToURL(const std::filesystem::path& url, std::string* error);
  // Bits other than 8, 12 and 16 write 10.
  bool writeDPXToURL(const std::filesystem::path& url, bool cineon, int bits, bool log, std::string* error);
  // One frame per shown pixel layer (at least 1 with a document, 0 without).
  int animationFrameCount() const;
  // Format 0 GIF, 1 animated WebP, 2 APNG (any other GIF); loop count 0 is forever.
  bool writeAnimationToURL(const std::filesystem::path& url, int format, int defaultDelayMS, int loopCount,
                           double quality, bool lossless, std::string* error);
  // One HEIC image per shown pixel layer (the composite when none), bottom
  // layer first and primary, at `quality` (0…1); each frame is encoded as
  // it is made.
  bool writeHEIFSequenceToURL(const std::filesystem::path& url, double quality, std::string* error);
  void setSourceMetadata(photodoc::FlatMetadata metadata) { sourceMetadata_ = std::move(metadata); }
  const photodoc::FlatMetadata& sourceMetadata() const { return sourceMetadata_; }

  // What a save can lose of the document.
  WexoDivuzDocumentFeatures documentFeatures() const;
  int bitDepth() const;

 private:
  // Hands an opened or new document to the session with its top layer
  // active, keeping its open note and remark for the caller to show.
  void adoptOpened(std::unique_ptr<photodoc::DivuzDocument>& document);
  bool encodeImage(const std::string& uti, double quality, bool matteWhite, std::vector<std::uint8_t>* out,
                   std::string* error);
  // A document as the flat image a writer of `uti` takes, handed to
  // `encode` with the quality to use; what `encode` says is the answer.
  // Touches nothing but its arguments and the export colour settings.
  static bool encodeDocumentImage(const photodoc::DivuzDocument& document, const photodoc::FlatMetadata& metadata,
                                  const std::string& uti, double quality, bool matteWhite,
                                  const std::function<bool(const photodoc::FlatImage&, double, std::string*)>& encode,
                                  std::string* error, const FlatSaveChoices& choices = {});
  static bool writeDocumentImage(const photodoc::DivuzDocument& document, const photodoc::FlatMetadata& metadata,
                                 const std::filesystem::path& url, const std::string& uti, double quality,
                                 bool matteWhite, std::string* error, const FlatSaveChoices& choices = {});
  const photodoc::DivuzDocument* ownWriterStart(const std::filesystem::path& url, std::vector<std::uint8_t>* rgba,
                                                std::string* error) const;
  // ownWriterStart, then the composite as 16-bit samples matted onto white,
  // `channels` (1 for grey, else 3) a pixel; `label` names the format.
  const photodoc::DivuzDocument* deepWriterStart(const std::filesystem::path& url, const char* label, int* channels,
                                                 std::vector<std::uint16_t>* samples, std::string* error) const;

  RasterSession& session_;
  std::int64_t tiffCompression_ = 1;
  bool tiffSaveTransparency_ = true;
  bool tiffDiscardLayers_ = false;
  bool tiffPerChannel_ = false;
  int tiffJPEGQuality_ = 10;
  bool tiffLittleEndian_ = false;
  bool tiffPyramid_ = false;
  bool tiffZipLayers_ = false;
  phototiff::TiffReadExtras lastTiffExtras_;
  std::string lastPSDNote_;
  std::string openNote_;
  std::string openRemark_;
  photodoc::FlatMetadata sourceMetadata_;
};

}  // namespace skiabridge
