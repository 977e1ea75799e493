#pragma once

// What the raster side of the Brushes palette shares: the image of a tip
// mask, for thumbnails, and the one synchronous request to the raster brush
// service. Main thread only; nothing here keeps state.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

// The notification the brush service answers.
inline constexpr const char* kBrushRPCNotification = "WexoDivuzBrushRPC";

// A straight RGBA bitmap, 4 bytes a pixel, rows top first, no padding.
struct WexoTipImage {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<std::uint8_t> rgba;

  std::uint8_t alpha(std::int64_t x, std::int64_t y) const {
    return rgba[static_cast<std::size_t>((y * width + x) * 4 + 3)];
  }
};

// Black pixels whose alpha is the mask's coverage, `cols` wide and `rows`
// high; none when a side is below 1, above 999 (the largest tip any brush
// carries) or the mask is not exactly rows × cols bytes.
std::optional<WexoTipImage> makeTipMaskImage(std::int64_t rows, std::int64_t cols, std::span<const std::uint8_t> mask);

// Sends `op` with `args` to the brush service and returns its answer; an
// empty object when nobody answers. "op" replaces a key of that name in
// `args`; the answer never comes from the caller's arguments. Byte buffers
// travel as JSON binary values.
nlohmann::json brushRPC(const std::string& op, nlohmann::json args = nlohmann::json::object());

// A number of a request or an answer as a whole number held in 32 bits (the
// fraction cut off); `fallback` when it is missing, not a number or not finite.
std::int64_t brush_request_int(const nlohmann::json& entry, const char* key, std::int64_t fallback);

}  // namespace brenlow
