#include "Brenlow/models/brushes/brush_requests.h"

#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/notification_center.h"

namespace brenlow {

std::optional<WexoTipImage> makeTipMaskImage(std::int64_t rows, std::int64_t cols, std::span<const std::uint8_t> mask) {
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
  if (!args.is_object()) args = nlohmann::json::object();
  // The answer comes back in the request's own box, never from the arguments.
  args.erase("out");
  args["op"] = op;
  nlohmann::json answer = platform::NotificationCenter::shared().request_now(kBrushRPCNotification, std::move(args));
  return answer.is_object() ? answer : nlohmann::json::object();
}

}  // namespace brenlow
