#pragma once

// A vector document's artwork rendered into the inputs of the layered
// writers: the whole picture once (its size and a composite flattened on
// white), then one bitmap per object or per document layer, each cropped to
// the pixels it draws. Used by the window's PSD and TIFF exports and saves.
// No state; any thread (the callers run it off the main thread's way).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-formats/psd/artwork_psd_writer.h"
#include "raster-formats/tiff/artwork_tiff_writer.h"

namespace skiabridge {

// How artwork becomes layers, in the integers the export dialogs answer.
enum class WexoTIFFLayerMode : int { flatten = 0, perObject = 1, perLayer = 2 };

struct WexoArtworkLayers {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // None when the artwork could not be rendered at all.
  std::optional<std::vector<phototiff::WexoPSDLayerBitmap>> layers;
  std::vector<std::uint8_t> composite;  // RGB on white
  // Set when the layers would pass the memory budget and the artwork went
  // flat instead: the sentence to tell the user.
  std::string notice;
};

struct WexoArtworkLayerRenderer {
  WexoArtworkLayerRenderer() = delete;

  // What the layers of one export may hold in memory besides the composite;
  // past it the export goes flat with a notice.
  static constexpr std::uint64_t kDefaultBudget = std::uint64_t{3} << 30;

  // Each colour c of a pixel with alpha a becomes (c·a + 255·(255 − a)) / 255.
  static std::vector<std::uint8_t> flattenOnWhite(const std::vector<std::uint8_t>& rgba, std::int32_t width,
                                                  std::int32_t height);
  // The one "Background" layer of a flattened export.
  static std::vector<phototiff::WexoPSDLayerBitmap> flattenedLayerBitmaps(std::int32_t width, std::int32_t height,
                                                                          const std::vector<std::uint8_t>& rgb);
  // `base_dir` resolves relative image references. Pieces that fail to
  // render, or render at another size, become empty (transparent) layers.
  static WexoArtworkLayers renderArtworkLayers(const std::string& svg, WexoTIFFLayerMode mode, double dpi,
                                               const std::string& base_dir = {},
                                               std::uint64_t budget = kDefaultBudget);

  // The PSD of the artwork at `dpi` (72: one pixel a user unit), or none
  // with the sentence in `error`; `notice` gets the budget's sentence when
  // the layers were flattened.
  static std::optional<std::vector<std::uint8_t>> buildArtworkPSD(const std::string& svg, WexoTIFFLayerMode mode,
                                                                  double dpi, const std::string& base_dir,
                                                                  std::string* error, std::string* notice = nullptr,
                                                                  std::uint64_t budget = kDefaultBudget);
  // One TIFF page with the layers in tag 37724; none when the artwork
  // renders to nothing or the file cannot be assembled.
  static std::optional<std::vector<std::uint8_t>> assembleLayeredTIFF(const std::string& svg, WexoTIFFLayerMode mode,
                                                                      double dpi, const std::string& base_dir,
                                                                      std::string* notice = nullptr,
                                                                      std::uint64_t budget = kDefaultBudget);

  // The render texts of a multi-page export: objects (else visible layers)
  // for perObject; more than one visible layer, else more than one object,
  // else the visible layers, for perLayer; nothing for flatten.
  static std::vector<std::string> piecesForMode(const std::string& svg, WexoTIFFLayerMode mode);
  // One LZW page per piece (the whole artwork when there are none); a piece
  // that renders to nothing adds no page. None with the sentence when a page
  // fails to render or nothing is left to write.
  static std::optional<std::vector<std::uint8_t>> assembleMultipageTIFF(const std::string& svg,
                                                                        WexoTIFFLayerMode mode, double dpi,
                                                                        const std::string& base_dir,
                                                                        std::string* error,
                                                                        std::int32_t* pages = nullptr);
};

}  // namespace skiabridge
