#pragma once

// The rasters the camera-raw window's preview develops from, shared between
// the window (main thread), its develop queue and its full develops: the
// full raster once decoded, the best raster at most the preview's long
// edge, a small one for the scope and histograms, and the same lens
// corrected and straightened, each kept for the last picture and setting
// asked. Fields under `lock` unless said otherwise. No Qt.

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "SkiaBridge/camera-raw/camera_raw_framing.h"
#include "raw/raw_engine.h"

namespace skiabridge {

// The preview's long edge and the scope's source's, in pixels.
inline constexpr int kCameraRawPreviewLongEdge = 4096;
inline constexpr int kCameraRawScopeSourceEdge = 256;

// An image made from a source, kept for the last source and setting asked;
// a step that fails keeps the source.
struct CameraRawStraightenCache {
  korvi::raw::HeskImageRef base, turned;
  float degrees = 0;
  korvi::raw::HeskImageRef get(const korvi::raw::HeskImageRef& image, float deg);
};
// A correction is known by the counter of its computation.
struct CameraRawLensCache {
  korvi::raw::HeskImageRef base, corrected;
  std::uint64_t key = 0;
  korvi::raw::HeskImageRef get(const korvi::raw::HeskImageRef& image, const korvi::raw::HeskLensCorrection* lens,
                               std::uint64_t lensKey);
};
struct CameraRawScaleCache {
  korvi::raw::HeskImageRef base, scaled;
  int edge = 0;
  korvi::raw::HeskImageRef get(const korvi::raw::HeskImageRef& image, int longEdge);
};

struct CameraRawPreviewSources {
  std::mutex lock;
  korvi::raw::HeskImageRef full;         // the full raster, upright, once decoded
  int adoptedWidth = 0, adoptedHeight = 0;  // of the last raster adopted, quick or full
  korvi::raw::HeskImageRef source;       // the best raster at most the preview's long edge
  korvi::raw::HeskImageRef scopeSource;  // the same at a long edge of at most 256
  korvi::raw::HeskImageRef dragSource;   // the same at the shown size, while a point is dragged; made on first use
  // The long edge a drag's frames develop at; any thread.
  std::atomic<int> dragEdge{1024};
  // A decode or a render is current while its counter still holds the value
  // it started with: a newer one, or the view's end, overtakes it. Any thread.
  std::atomic<std::uint64_t> decodeGeneration{0};
  std::atomic<std::uint64_t> generation{0};
  // The host's display lattice, read by the preview develops.
  std::shared_ptr<const std::vector<float>> hostLUT;
  int hostLUTSize = 0;
  // The preview and scope rasters turned by the straighten angle; the
  // develop queue's alone.
  CameraRawStraightenCache straightenSource, straightenScope;
  // The lens correction while it is on (none when off), its counter, and
  // the preview and scope rasters corrected (the develop queue's alone).
  std::shared_ptr<const korvi::raw::HeskLensCorrection> lens;
  std::uint64_t lensKey = 0;
  CameraRawLensCache lensSource, lensScope;
  // The framed preview at the size it is shown at; the develop queue's alone.
  CameraRawScaleCache shownSource;
  // The newest lookup's answer, for the full develop to wait on.
  std::shared_future<CameraRawLensAnswer> lensAnswer;

  // A decoded raster becomes the preview's source (and, when `isFull`, the
  // full raster).
  void adopt(const korvi::raw::HeskImageRef& image, bool isFull);

  // What one preview develop starts from, taken on the develop queue.
  struct Framed {
    korvi::raw::HeskImageRef source, scope;
    std::shared_ptr<const std::vector<float>> hostLUT;
    int hostLUTSize = 0;
    // The developed picture's scale against the full raster, for the
    // sharpening radius; 0 without a full raster.
    double toFull = 0;
  };
  // The source (at the drag's edge while `interactive`) and the scope's,
  // lens corrected, straightened and, unless `uncropped`, cropped.
  Framed framed(bool interactive, float straighten, bool uncropped, const std::array<float, 4>& crop);
};

}  // namespace skiabridge
