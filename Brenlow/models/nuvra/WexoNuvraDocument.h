#pragma once

// The open raster picture as the AI image server sees it: the upload PNG
// built in memory, the selection as a grey mask PNG, the judgement of a
// finished job, and a result placed back as one new layer (one undoable
// step), optionally with feathered edges.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/nuvra/nuvra_records.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow::nuvra {

// 8-bit pixels, rows width × channels bytes apart: 1 grey, or 4 RGBA with
// colour premultiplied by alpha.
struct WexoNvrImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t channels = 4;
  std::vector<std::uint8_t> pixels;
};

struct WexoNuvraDocument {
  struct Upload {
    std::string data;
    std::string filename;
    std::string mime = "image/png";
  };
  // Pictures above this many pixels are refused before anything is encoded.
  static constexpr std::uint64_t kMaxUploadPixels = 100'000'000;

  // The application tells the document side which document owns a facade
  // (its file name without extension, empty when unsaved) and how its window
  // is refreshed after a placement; without them uploads are "Untitled".
  static void setOwnerHooks(std::function<std::optional<std::string>(const skiabridge::RasterSession&)> nameOf,
                            std::function<void(skiabridge::RasterSession&)> refresh);

  static Upload prepareUpload(skiabridge::RasterSession& model, const std::optional<std::string>& suggestedName);
  static std::optional<std::vector<std::uint8_t>> pngData(const WexoNvrImage& image, double resolution);
  static std::optional<std::vector<std::uint8_t>> selectionMaskPNG(skiabridge::RasterSession& model);
  static std::optional<WexoNvrImage> featheredPatch(const WexoNvrImage& image, std::int32_t width,
                                                    std::int32_t height, int radius, const WexoNvrRect& rect);
  // The alpha of an RGBA image faded over `radius` pixels of its distance
  // to the nearest transparent pixel; false with a sentence.
  static bool featherPatchRGBA(WexoNvrImage& image, int radius, std::string* error);
  static WexoNvrJob checkFinishedNuvraJob(const WexoNvrJob& job);
  static std::uint64_t applyNuvraResultToDocument(const std::string& bytes, const std::optional<WexoNvrRect>& rect,
                                                  const std::string& layerName, skiabridge::RasterSession& model,
                                                  int featherRadius);
  // The most bytes a download for this picture may take: 16 per pixel and
  // 1 MiB besides.
  static std::size_t downloadLimit(const skiabridge::RasterSession& model);
};

}  // namespace brenlow::nuvra
