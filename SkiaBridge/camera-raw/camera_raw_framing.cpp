/*
 * Brings a picture to the state the develop starts from: decoded, turned upright, lens corrected,
 * straightened and cropped, in that order. The raw decoder is tried first, and the system decoder
 * gets only files not known as camera raws; both roads end in the same orientation step. The lens
 * correction is looked up separately and arrives through a shared future, so framing can block
 * until it is ready. Beside this chain stand the caption text and the loading of a colour table.
 */
#include "SkiaBridge/camera-raw/camera_raw_framing.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "platform/numbers.h"
#include "platform/serial_queue.h"

namespace skiabridge {

namespace raw = korvi::raw;

CameraRawLensAnswer camera_raw_look_up_lens(const std::string& path, const raw::HeskLensSettings& settings) {
  CameraRawLensAnswer answer;
  std::string used;
  const raw::HeskLensCorrection corr = raw::HeskLensCorrectionForFile(path, settings, &used, &answer.display);
  if (used.empty()) answer.display.clear();
  // With none of the three corrections present `lens` stays null, which framing takes as nothing
  // to apply.
  if (corr.hasDistortion || corr.hasTCA || corr.hasVignetting)
    answer.lens = std::make_shared<const raw::HeskLensCorrection>(corr);
  return answer;
}

platform::SerialQueue& camera_raw_lens_queue() {
  // Built on the first call and shared by every caller after it; the language makes that first
  // construction thread-safe.
  static platform::SerialQueue queue("camera-raw lens lookups");
  return queue;
}

void install_camera_raw_orientation_hook() {
  static std::once_flag once;
  std::call_once(once, [] {
    raw::HeskSetOrientationResidualProvider([](const char* path, std::size_t length) -> int {
      // The path comes as pointer and length, so the string is built from both and needs no
      // terminator.
      if (!path || length == 0) return 1;
      return CameraRawDocuments::xmpOrientationResidualForURL(std::filesystem::path(std::string(path, length)));
    });
  });
}

raw::HeskImageRef camera_raw_prepared_source(const raw::HeskImageRef& image, const std::filesystem::path& url) {
  if (!image) return image;
  const std::string path = url.string();
  return raw::HeskApplyOrientation(image, raw::HeskOrientationResidual(path.c_str(), path.size()));
}

raw::HeskImageRef camera_raw_decode_full(const std::filesystem::path& url, std::string* caption, bool denoise) {
  // A denoised decode that gives nothing falls through to the plain one, so asking for noise
  // reduction cannot by itself lose the picture.
  KorviRawImage* decoded = denoise ? korvi_raw_decode_denoised(url.c_str(), false) : nullptr;
  if (!decoded) decoded = korvi_raw_decode(url.c_str(), 0);
  if (decoded) {
    raw::HeskImageRef image = raw::HeskRawImageToSkImage(decoded);
    // Make and model are copied out before the free below, as they belong to `decoded`.
    if (caption) *caption = std::string(decoded->make) + " " + decoded->model;
    korvi_raw_free_image(decoded);
    if (image) return camera_raw_prepared_source(image, url);
  }
  // A camera file the raw decoder refused stays refused: a TIFF reader
  // would make a picture of a cut DNG's thumbnail.
  CameraRawSystemPicture picture;
  if (CameraRawDocuments::isCameraRawURL(url) || !CameraRawDocuments::decodeForDevelop(url, &picture)) return nullptr;
  return camera_raw_prepared_source(raw::HeskImage::make(picture.width, picture.height, std::move(picture.halves)),
                                    url);
}

std::string camera_raw_caption(const KorviRawImage& raw) {
  std::string line = std::string(raw.make) + " " + raw.model;
  if (raw.fNumber > 0) line += " · ƒ/" + platform::format_fixed(raw.fNumber, 1);
  // From half a second up the time is shown in seconds, below that as a fraction: 2 gives 2.0s,
  // 0.005 gives 1/200s.
  if (raw.exposureTime > 0)
    line += raw.exposureTime >= 0.5f ? " · " + platform::format_fixed(raw.exposureTime, 1) + "s"
                                     : " · 1/" + platform::format_fixed(1.0 / raw.exposureTime, 0) + "s";
  if (raw.iso > 0) line += " · ISO " + platform::format_fixed(raw.iso, 0);
  // Red and blue are shown relative to green, so green must be above zero. Gains of 2, 1 and 1.5
  // read 2.00/1.50.
  if (raw.wbGreen > 0 && !(raw.wbRed == 1 && raw.wbBlue == 1))
    line += " · WB " + platform::format_fixed(raw.wbRed / raw.wbGreen, 2) + "/" +
            platform::format_fixed(raw.wbBlue / raw.wbGreen, 2);
  return line;
}

void camera_raw_attach_lut(raw::HeskAdjustValues& v, const std::string& resolvedPath, int domain) {
  // An empty path leaves whatever table `v` already holds.
  if (resolvedPath.empty()) return;
  // The loader keeps the table until its file changes.
  int n = 0;
  v.lutImage = raw::HeskLoadCubeLUT(resolvedPath, &n);
  // A failed load sets the size to 0, so image and size agree.
  v.lutSize = v.lutImage ? n : 0;
  v.lutDomain = std::clamp(domain, 0, 3);
}

raw::HeskImageRef camera_raw_framed_full(raw::HeskImageRef full, const std::filesystem::path& url,
                                         const CameraRawFraming& framing) {
  raw::HeskImageRef image = full ? std::move(full) : camera_raw_decode_full(url, nullptr, framing.denoise);
  // A lens lookup still running is waited for here, not on the main thread.
  const std::shared_ptr<const raw::HeskLensCorrection> lens =
      framing.lensAnswer.valid() ? framing.lensAnswer.get().lens : nullptr;
  if (image && lens) image = raw::HeskApplyLensCorrection(image, *lens);
  // The preview's straighten cache uses the same 0.05 threshold, so both skip the same small
  // angles.
  if (image && std::abs(framing.straighten) >= 0.05f) image = raw::HeskApplyStraighten(image, framing.straighten);
  const std::array<float, 4>& crop = framing.crop;
  if (image) image = raw::HeskApplyCrop(image, crop[0], crop[1], crop[2], crop[3]);
  return image;
}

}  // namespace skiabridge
