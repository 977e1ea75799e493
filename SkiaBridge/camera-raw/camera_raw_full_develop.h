#pragma once

// The camera-raw window's full-resolution develops: the framed picture
// developed into 16-bit (or 8-bit) sRGB rows for the host document and the
// saves, and the small sRGB snapshots the presets show. No Qt; both run off
// the main thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/camera-raw/camera_raw_framing.h"
#include "raw/develop/developed_render.h"
#include "raw/raw_engine.h"

namespace skiabridge {

// A full-resolution develop: 16-bit (or 8-bit) RGBA rows in sRGB with the
// sRGB profile's bytes; pixels null when it failed.
struct CameraRawDevelopedPixels {
  std::shared_ptr<std::vector<std::uint8_t>> pixels;
  int width = 0, height = 0, rowBytes = 0;
  std::vector<std::uint8_t> icc;
};

// `full` (or the file decoded afresh) framed by `framing`, developed with
// `values` taken in the output profile `profileICC` (empty: sRGB) and
// converted to sRGB, then the plug-in pass when `ofx` is set. `eightBit`:
// each sample (v × 255 + 32767) / 65535 of the 16-bit develop. `progress`
// hears 0.02, 0.45, the render's share up to 1.
CameraRawDevelopedPixels camera_raw_develop_full(const korvi::raw::HeskImageRef& full,
                                                 const std::filesystem::path& url, const CameraRawFraming& framing,
                                                 const korvi::raw::HeskAdjustValues& values, bool preserveHighlights,
                                                 const std::vector<std::uint8_t>& profileICC, bool eightBit,
                                                 const std::function<void(float)>& progress,
                                                 const korvi::raw::HeskOFXRender& ofx);

// 8-bit sRGB RGBA rows, top first, four bytes a pixel; empty when the
// develop failed.
struct CameraRawSnapshot {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
};

// A plug-in run over float RGBA rows bottom up, in place; an error text,
// empty on success.
using CameraRawPluginRender = std::function<std::string(const std::string& identifier, float* rgba, int width,
                                                         int height, const nlohmann::json& params)>;

// `full` scaled to `longEdge` (never enlarged) and developed (on the GPU
// road when it gives a picture), then `render` with the plug-in when set;
// a plug-in that fails leaves the plain develop.
CameraRawSnapshot camera_raw_snapshot(const korvi::raw::HeskImageRef& full, int longEdge,
                                      const korvi::raw::HeskAdjustValues& values, bool preserveHighlights,
                                      const CameraRawPluginRender& render, const std::string& identifier,
                                      const nlohmann::json& params);

}  // namespace skiabridge
