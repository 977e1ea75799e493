/*
 * Builds a tip's bitmap from its coverage mask, carries a request to the brush service and back,
 * and reads whole numbers out of the JSON involved. Unusable input gives no image, an empty object
 * or the caller's fallback.
 */
#include "Brenlow/models/brushes/brush_requests.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/notification_center.h"

namespace brenlow {

std::optional<WexoTipImage> makeTipMaskImage(std::int64_t rows, std::int64_t cols, std::span<const std::uint8_t> mask) {
  // Both sides are bounded before they are multiplied, so rows * cols on the next line cannot
  // overflow.
  if (rows < 1 || cols < 1 || rows > kMaxBrushTipSide || cols > kMaxBrushTipSide) return std::nullopt;
  if (static_cast<std::int64_t>(mask.size()) != rows * cols) return std::nullopt;
  WexoTipImage image;
  image.width = cols;
  image.height = rows;
  image.rgba.assign(mask.size() * 4, 0);
  for (std::size_t i = 0; i < mask.size(); ++i) image.rgba[i * 4 + 3] = mask[i];
  return image;
}

nlohmann::json brushRPC(const std::string& op, nlohmann::json args) {
  // Erasing and assigning by key need an object; arguments of another kind are dropped.
  if (!args.is_object()) args = nlohmann::json::object();
  // The answer comes back in the request's own box, never from the arguments.
  args.erase("out");
  args["op"] = op;
  nlohmann::json answer = platform::NotificationCenter::shared().request_now(kBrushRPCNotification, std::move(args));
  return answer.is_object() ? answer : nlohmann::json::object();
}

std::int64_t brush_request_int(const nlohmann::json& entry, const char* key, std::int64_t fallback) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_number()) return fallback;
  const double value = it->get<double>();
  if (!std::isfinite(value)) return fallback;
  // The bounds are symmetric: -3000000000 becomes -2147483647, and -12.9 becomes -12.
  const double limit = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>(std::trunc(std::clamp(value, -limit, limit)));
}

}  // namespace brenlow
