#pragma once

// The raster facade's Camera Raw filter: the active layer's pixels (cut to
// the selection's bounds when there is one) written as a temporary TIFF for
// the camera-raw window to develop, and the developed pixels written back
// over the same region as one history step "Camera Raw" (the filter road);
// or the whole layer developed into the process-wide develop cache and the
// settings stored on the layer as the "host:camera-raw" filter effect, one
// step "Camera Raw Filter" (the effect road). The run in progress is
// remembered between the two; a refusal keeps it, so the same develop can
// be handed back again. While the job lives, the develop cache keeps the
// develops of its document's layers. Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/raster-facade/camera_raw_develop_cache.h"
#include "raster-engine/document/irect.h"

namespace skiabridge {

class RasterSession;

class CameraRawFilterJob final : public CameraRawDevelopHolder {
 public:
  explicit CameraRawFilterJob(RasterSession& session);
  ~CameraRawFilterJob() override;
  CameraRawFilterJob(const CameraRawFilterJob&) = delete;
  CameraRawFilterJob& operator=(const CameraRawFilterJob&) = delete;

  // An RGB TIFF tagged sRGB, 16 bits a sample when the layer has
  // consistent 16-bit twins, else 8; the document's resolution. The whole
  // layer for the effect road, whatever the selection.
  bool writeCameraRawSourceToURL(const std::filesystem::path& url, bool wholeLayer, std::string* error);
  bool writeCameraRawFilterSourceToURL(const std::filesystem::path& url, std::string* error);
  bool writeCameraRawEffectSourceToURL(const std::filesystem::path& url, std::string* error);
  // 16-bit RGBA, 8 bytes a pixel, rows `rowBytes` apart, alpha ignored; the
  // size must be the written region's.
  bool applyCameraRawFilterPixels(const std::vector<std::uint8_t>& pixels, std::int64_t width, std::int64_t height,
                                  std::int64_t rowBytes, std::string* error);
  // The effect road's develop (the same pixel layout) cached for the layer
  // and `settings`, which the layer's "host:camera-raw" effect then holds
  // (an empty or unusable dictionary holds "cr.v" = 1).
  bool commitCameraRawEffectPixels(const std::vector<std::uint8_t>& pixels, std::int64_t width, std::int64_t height,
                                   std::int64_t rowBytes, const std::map<std::string, double>& settings,
                                   std::string* error);
  // The parameters of the active layer's first "host:camera-raw" effect.
  std::optional<std::map<std::string, double>> activeLayerCameraRawEffectSettings() const;

  // Whether a source could be written now; `error` says why not.
  bool canWriteSource(std::string* error) const;

  bool runInProgress() const { return layer_ != 0 && !rect_.empty(); }
  const photodoc::IRect& runRect() const { return rect_; }

  // What the develop cache asks of the document.
  std::uint64_t developDocumentSerial() const override;
  bool holdsLayer(std::uint64_t layerId) const override;
  std::uint64_t layerContentEpoch(std::uint64_t layerId) const override;

 private:
  void clearRun();
  // The layer and the region a source write takes, or 0 and a sentence.
  std::uint64_t sourceRegion(bool wholeLayer, photodoc::IRect* region, std::string* error) const;
  // The checks both roads make of a develop before anything changes.
  bool checkDevelop(const std::vector<std::uint8_t>& pixels, std::int64_t width, std::int64_t height,
                    std::int64_t rowBytes, std::string* error) const;

  RasterSession& session_;
  std::uint64_t layer_ = 0;
  photodoc::IRect rect_;
  bool sourceIsDocumentValues_ = false;
  bool targetIsEffect_ = false;
};

}  // namespace skiabridge
