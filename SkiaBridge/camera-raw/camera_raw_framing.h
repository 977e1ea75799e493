#pragma once

// How the camera-raw window frames what it develops: the file decoded
// upright, then lens, straighten and crop, alike for the preview's sources,
// every full develop and every save. No Qt; the window runs these on its
// queues and threads.

#include <array>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "raw/raw_engine.h"

namespace platform {
class SerialQueue;
}

namespace skiabridge {

// The correction one lens setting asks for and the profile row's text.
struct CameraRawLensAnswer {
  std::shared_ptr<const korvi::raw::HeskLensCorrection> lens;
  std::string display;
};

// The lookup for the file at `path`; the display is empty when no profile
// was used. Reads the lens database on first use: off the main thread.
CameraRawLensAnswer camera_raw_look_up_lens(const std::string& path, const korvi::raw::HeskLensSettings& settings);

// Lens lookups of every window, in order, off the main thread: the first one
// reads the whole lens database. Process-wide, so a closing view waits for none.
platform::SerialQueue& camera_raw_lens_queue();

// The develop's orientation hook reads a file's XMP residual; set once.
void install_camera_raw_orientation_hook();

// The source the develop starts from: upright by the XMP's orientation
// residual. The XMP's crop is the crop control's, not the source's.
korvi::raw::HeskImageRef camera_raw_prepared_source(const korvi::raw::HeskImageRef& image,
                                                    const std::filesystem::path& url);

// The whole file decoded for the develop: the raw decoder (its noise
// reduction when `denoise`), else (a TIFF, a file it does not know) the
// system decoder. A camera file the raw decoder refused stays refused.
korvi::raw::HeskImageRef camera_raw_decode_full(const std::filesystem::path& url, std::string* caption,
                                                bool denoise);

// Make and model, then the shot's aperture, exposure, ISO and white balance.
std::string camera_raw_caption(const KorviRawImage& raw);

// The table at `resolvedPath` into the record; it reads and parses the
// file when the loader has not kept it yet, so the preview calls it off the
// main thread. Nothing for an empty path.
void camera_raw_attach_lut(korvi::raw::HeskAdjustValues& v, const std::string& resolvedPath, int domain);

// What a full develop frames by, taken on the main thread when it is asked
// for; later edits do not reframe it. The lens answer may still be coming.
struct CameraRawFraming {
  bool denoise = false;
  float straighten = 0.0f;
  std::array<float, 4> crop{};
  std::shared_future<CameraRawLensAnswer> lensAnswer;
};

// The window's full raster when it has one, else the file decoded afresh
// (upright), then lens, straighten and crop by `framing`. A lens lookup
// still running is waited for here: call it off the main thread.
korvi::raw::HeskImageRef camera_raw_framed_full(korvi::raw::HeskImageRef full, const std::filesystem::path& url,
                                                const CameraRawFraming& framing);

}  // namespace skiabridge
