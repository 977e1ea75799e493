#pragma once

// The raster save formats: one fixed table that every save and export road
// reads (type identifier, extension, writer, what the format holds of a
// layered document). `available` is the table less the rows whose writer
// this system lacks; every lookup and list works from it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/mode.h"

namespace skiabridge {

class RasterSession;

enum class WexoDivuzWriterKind {
  nativeTIFF,
  nativePSD,
  nativePSB,
  nativePNG,
  imageIO,
  nativeWebP,
  nativeJXL,
  nativePDF,
  nativeORA,
  nativeQOI,
  nativePFM,
  nativeDPX,
  historical,
  nativeRetro,
};

struct WexoDivuzWriter {
  WexoDivuzWriterKind kind = WexoDivuzWriterKind::nativeTIFF;
  bool cineon = false;  // nativeDPX: the Cineon form
  int format = 0;       // historical / nativeRetro: the model's format number
};

struct WexoDivuzSaveFormat {
  std::string uti;
  std::string ext;
  std::vector<std::string> altExts;
  std::string title;
  WexoDivuzWriter writer;
  bool holdsLayers = false;
  bool holdsAlpha = false;
  bool holdsExtras = false;
  bool holdsGray = false;
  bool holds16Bit = false;
  bool lossyPixels = false;
  bool paletted = false;
  bool needsQuality = false;
  bool supportsLossless = false;
  bool deepNeedsLossless = false;
  std::vector<int> bitDepthChoices;
  int defaultBitDepth = 10;
  bool supportsLogTransfer = false;
  bool supportsGainMap = false;
  std::vector<photodoc::Mode> keepsModes;
  bool inPlace = true;

  // Every row, in table order (35 rows).
  static const std::vector<WexoDivuzSaveFormat>& all();
  // The rows this system can write, in table order.
  static const std::vector<WexoDivuzSaveFormat>& available();
  // The rows of `available` offered for saves other than Save As.
  static const std::vector<WexoDivuzSaveFormat>& inPlaceFormats();
  // The row of a type identifier (case ignored); none for an empty or
  // unknown one.
  static const WexoDivuzSaveFormat* lookup(const std::string& uti);
  static std::optional<std::string> title_for(const std::string& uti);
  // The first available row whose extension or further extensions hold
  // `extension` (case ignored, no dot); none for an empty one.
  static const WexoDivuzSaveFormat* for_extension(const std::string& extension);
  // Whether a row's writer exists in this build.
  static bool writer_available(const WexoDivuzSaveFormat& row);
};

// The PSB row in place of PSD for documents too large for PSD; any other
// choice unchanged.
const WexoDivuzSaveFormat& psd_or_psb(const WexoDivuzSaveFormat& format, const RasterSession* model);

// The type a save writes: the file name's extension decides when it names
// another format than `type`.
std::string effective_save_type(const std::string& path_extension, const std::string& type);

}  // namespace skiabridge
