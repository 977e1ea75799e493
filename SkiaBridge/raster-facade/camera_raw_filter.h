#pragma once

// The raster facade's Camera Raw filter: the active layer's pixels (cut to
// the selection's bounds when there is one) written as a temporary TIFF for
// the camera-raw window to develop, and the developed pixels written back
// over the same region as one history step "Camera Raw". The run in
// progress is remembered between the two; a refusal keeps it, so the same
// develop can be handed back again. Main thread only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"

namespace skiabridge {

class WexoDivuzModel;

class CameraRawFilterJob {
 public:
  explicit CameraRawFilterJob(WexoDivuzModel& facade);
  CameraRawFilterJob(const CameraRawFilterJob&) = delete;
  CameraRawFilterJob& operator=(const CameraRawFilterJob&) = delete;

  // An RGB TIFF tagged sRGB, 16 bits a sample when the layer has
  // consistent 16-bit twins, else 8; the document's resolution.
  bool writeCameraRawFilterSourceToURL(const std::filesystem::path& url, std::string* error);
  // 16-bit RGBA, 8 bytes a pixel, rows `rowBytes` apart, alpha ignored; the
  // size must be the written region's.
  bool applyCameraRawFilterPixels(const std::vector<std::uint8_t>& pixels, std::int64_t width, std::int64_t height,
                                  std::int64_t rowBytes, std::string* error);

  // Whether a source could be written now; `error` says why not.
  bool canWriteSource(std::string* error) const;

  bool runInProgress() const { return layer_ != 0 && !rect_.empty(); }
  const photodoc::IRect& runRect() const { return rect_; }

 private:
  void clearRun();
  // The layer and the region a source write takes, or 0 and a sentence.
  std::uint64_t sourceRegion(photodoc::IRect* region, std::string* error) const;

  WexoDivuzModel& facade_;
  std::uint64_t layer_ = 0;
  photodoc::IRect rect_;
  bool sourceIsDocumentValues_ = false;
};

}  // namespace skiabridge
