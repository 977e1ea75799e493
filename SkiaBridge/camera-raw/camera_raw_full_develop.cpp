/*
 * Produces finished pixels from a framed or scaled picture, at two sizes. The full develop frames
 * the picture, renders it into 16-bit RGBA and may pack that down to 8 bits in the same buffer.
 * The snapshot scales first, develops to half floats and dithers them to 8 bits, with an optional
 * plug-in pass between. Failures come back as empty results, not as exceptions for the cases
 * handled here.
 */
#include "SkiaBridge/camera-raw/camera_raw_full_develop.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/log.h"
#include "raster-colour/lcms_objects.h"

namespace skiabridge {

namespace raw = korvi::raw;

CameraRawDevelopedPixels camera_raw_develop_full(const raw::HeskImageRef& full, const std::filesystem::path& url,
                                                 const CameraRawFraming& framing, const raw::HeskAdjustValues& v,
                                                 bool preserve, const std::vector<std::uint8_t>& profile,
                                                 bool eightBit, const std::function<void(float)>& report,
                                                 const raw::HeskOFXRender& ofx) {
  // `report` is called without a check, so it must hold a function.
  report(0.02f);
  raw::HeskImageRef image = camera_raw_framed_full(full, url, framing);
  report(0.45f);
  CameraRawDevelopedPixels out;
  if (image) {
    const std::size_t count = std::size_t(image->width()) * std::size_t(image->height());
    auto pixels = std::make_shared<std::vector<std::uint8_t>>();
    try {
      // Eight bytes a pixel, four 16-bit samples: 6000 by 4000 needs 192,000,000 bytes. Running
      // out of memory here ends in a result with null pixels.
      pixels->resize(count * 8);
    } catch (const std::bad_alloc&) {
      pixels.reset();
    }
    if (pixels) {
      const raw::HeskAdjustValues resolved = raw::HeskResolveDevelopAnchors(image, v, preserve);
      // The renderer writes 16-bit samples straight into the byte buffer that is later handed out.
      auto* rows = reinterpret_cast<std::uint16_t*>(pixels->data());
      const std::string failure = raw::HeskRenderDeveloped(
          image, resolved, preserve, profile, raw::kHeskDevelopedInProfile, rows,
          [&](float f) { report(0.45f + 0.55f * f); }, ofx);
      if (!failure.empty()) platform::log(platform::LogLevel::Warn, "", "[HeskZoriVedEditView] " + failure);
      if (failure.empty() && eightBit) {
        // In place: each 8-bit sample lands before the 16-bit ones still unread.
        std::uint8_t* bytes = pixels->data();
        // Adding 32767 rounds to the nearest value: 128 gives 0, 129 gives 1 and 65535 gives 255.
        // The largest sum, 16,744,192, fits 32 bits.
        for (std::size_t i = 0; i < count * 4; ++i) bytes[i] = std::uint8_t((std::uint32_t(rows[i]) * 255u + 32767u) / 65535u);
        pixels->resize(count * 4);
        // Shrinking the size alone keeps the old capacity; this asks for the unused half back.
        pixels->shrink_to_fit();
      }
      if (failure.empty()) {
        out.pixels = std::move(pixels);
        out.width = image->width();
        out.height = image->height();
        out.rowBytes = out.width * (eightBit ? 4 : 8);
        out.icc = photodoc::color::lcms::srgb_profile_bytes();
      }
    }
  }
  // Sent after a failure too, so callers must look at `pixels` to learn the outcome.
  report(1.0f);
  return out;
}

CameraRawSnapshot camera_raw_snapshot(const raw::HeskImageRef& full, int longEdge, const raw::HeskAdjustValues& v,
                                      bool preserve, const CameraRawPluginRender& render, const std::string& id,
                                      const nlohmann::json& params) {
  const raw::HeskImageRef scaled = raw::HeskScaleToLongEdge(full, longEdge);
  std::vector<std::uint16_t> halves;
  int w = 0, h = 0;
  // The CPU develop runs when the GPU one fails or reports no width. If both fail the size is
  // zeroed and the empty snapshot is returned.
  if (!raw::HeskDevelopToHalfFloatGPU(scaled, v, preserve, &halves, &w, &h) || w < 1)
    if (!raw::HeskDevelopToHalfFloat(scaled, v, preserve, &halves, &w, &h)) w = h = 0;
  CameraRawSnapshot out;
  if (w < 1 || h < 1) return out;
  const std::size_t count = std::size_t(w) * std::size_t(h);
  out.rgba.resize(count * 4);
  out.width = w;
  out.height = h;
  bool rendered = false;
  if (render) {
    // The plug-in works on a float copy, so `halves` stays intact for the plain conversion if it
    // fails.
    std::vector<float> rgba(count * 4);
    raw::HeskHalfRowsToFloatFlipped(halves.data(), w, h, rgba.data());
    const std::string error = render(id, rgba.data(), w, h, params);
    if (error.empty()) {
      raw::HeskFloatToRGBA8Dithered(rgba.data(), w, h, out.rgba.data());
      rendered = true;
    } else {
      platform::log(platform::LogLevel::Warn, "", "[OFX] preset thumbnail render '" + id + "' fallita: " + error);
    }
  }
  if (!rendered) raw::HeskHalfToRGBA8Dithered(halves.data(), count, out.rgba.data(), w);
  return out;
}

}  // namespace skiabridge
