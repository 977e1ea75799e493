/*
 * Answers brush requests that arrive as notifications, writing each result straight into the JSON
 * reply the sender attached. The constructor registers the observer, handle() picks the operation
 * by its "op" text, and one private method per operation fills the reply. Masks travel as rows,
 * cols and a binary value with one byte per cell. When a tip cannot be built for tip_mask, or a
 * brush cannot be defined, the reason goes under "error".
 */
#include "Brenlow/models/brushes/WexoDivuzBrushBridge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/brush_requests.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paint_job.h"
#include "raster-engine/painting/brush_spec.h"
#include "raster-engine/painting/brush_tip.h"

namespace brenlow {

WexoDivuzBrushBridge& WexoDivuzBrushBridge::shared() {
  static WexoDivuzBrushBridge* bridge = new WexoDivuzBrushBridge;
  return *bridge;
}

WexoDivuzBrushBridge::WexoDivuzBrushBridge() {
  // The observer captures this, so the object must stay at one address; the deleted copy
  // operations rule out moving it as well.
  token_ = platform::NotificationCenter::shared().add_observer(
      kBrushRPCNotification, [this](const platform::Notification& note) { handle(note); });
}

std::optional<nlohmann::json> WexoDivuzBrushBridge::dictForTip(const photodoc::BrushTip& tip) {
  // The sides are checked before the multiplication, so a negative one never reaches the unsigned
  // cast and the product is at most 999 × 999 = 998001.
  if (tip.rows < 1 || tip.cols < 1 || tip.rows > kMaxBrushTipSide || tip.cols > kMaxBrushTipSide) return std::nullopt;
  if (tip.bytes.size() != static_cast<std::size_t>(tip.rows) * static_cast<std::size_t>(tip.cols)) return std::nullopt;
  return nlohmann::json{{"rows", tip.rows}, {"cols", tip.cols}, {"data", nlohmann::json::binary(tip.bytes)}};
}

void WexoDivuzBrushBridge::handle(const platform::Notification& note) const {
  if (!note.reply || !note.reply->is_object()) return;
  const auto op = note.payload.find("op");
  if (op == note.payload.end() || !op->is_string()) return;
  // The reply belongs to the sender and is changed in place, even though handle() is const.
  nlohmann::json& out = *note.reply;
  const std::string& name = op->get_ref<const std::string&>();
  if (name == "default_brushes")
    defaultBrushes(out);
  else if (name == "tip_mask")
    tipMask(note.payload, out);
  else if (name == "define_brush")
    defineBrush(out);
}

// A built-in whose tip cannot be made, or does not pass dictForTip, is left out without an error.
// "brushes" is set in every case, possibly to an empty array.
void WexoDivuzBrushBridge::defaultBrushes(nlohmann::json& out) const {
  nlohmann::json brushes = nlohmann::json::array();
  for (const photodoc::BrushSpec& record : photodoc::builtin_brush_names()) {
    photodoc::BrushTip tip;
    if (!photodoc::builtin_brush_tip(record, tip)) continue;
    std::optional<nlohmann::json> entry = dictForTip(tip);
    if (!entry) continue;
    (*entry)["shapeId"] = record.shape_id;
    (*entry)["diameter"] = record.diameter;
    (*entry)["hardness"] = record.hardness;
    (*entry)["spacing"] = record.spacing;
    (*entry)["name"] = record.name.empty() ? std::string("Brush") : record.name;
    brushes.push_back(std::move(*entry));
  }
  out["brushes"] = std::move(brushes);
}

void WexoDivuzBrushBridge::tipMask(const nlohmann::json& request, nlohmann::json& out) const {
  photodoc::BrushSpec record;
  record.builtin = false;
  // A missing diameter and a zero one both become 13, and spacing likewise becomes 25. Hardness
  // has no such substitute, because 0 is a usable value.
  const std::int64_t diameter = brush_request_int(request, "diameter", 0);
  record.diameter = static_cast<std::int32_t>(diameter == 0 ? 13 : diameter);
  record.hardness = static_cast<std::int32_t>(brush_request_int(request, "hardness", 0));
  const std::int64_t spacing = brush_request_int(request, "spacing", 0);
  record.spacing = static_cast<std::int32_t>(spacing == 0 ? 25 : spacing);
  const auto data = request.find("data");
  const std::int64_t rows = brush_request_int(request, "rows", 0);
  const std::int64_t cols = brush_request_int(request, "cols", 0);
  // Sides 1…999 and exactly rows × cols bytes; anything else is the round tip.
  if (data != request.end() && data->is_binary() && rows >= 1 && cols >= 1 && rows <= kMaxBrushTipSide &&
      cols <= kMaxBrushTipSide && static_cast<std::int64_t>(data->get_binary().size()) == rows * cols) {
    record.tip_rows = static_cast<std::int32_t>(rows);
    record.tip_cols = static_cast<std::int32_t>(cols);
    record.tip_bytes.assign(data->get_binary().begin(), data->get_binary().end());
  }
  photodoc::BrushTip tip;
  std::string error;
  if (!photodoc::builtin_brush_tip(record, tip, &error)) {
    out["error"] = error;
    return;
  }
  if (std::optional<nlohmann::json> entry = dictForTip(tip))
    for (auto& [key, value] : entry->items()) out[key] = value;
}

void WexoDivuzBrushBridge::defineBrush(nlohmann::json& out) const {
  skiabridge::RasterSession* model = active_model_ ? active_model_() : nullptr;
  // A missing source, a missing model and a model without a document all get the same answer.
  if (!model || !model->hasDocument()) {
    out["error"] = "No document.";
    return;
  }
  photodoc::BrushSpec record;
  std::string error;
  if (!model->painting().defineBrush(record, &error)) {
    // An error text is supplied when the painter gives none, so the sender does not receive an
    // empty reason.
    out["error"] = error.empty() ? std::string("Define Brush failed.") : error;
    return;
  }
  out["rows"] = record.tip_rows;
  out["cols"] = record.tip_cols;
  out["data"] = nlohmann::json::binary(record.tip_bytes);
  out["diameter"] = record.diameter;
  out["spacing"] = record.spacing;
  out["name"] = record.name.empty() ? std::string("Custom") : record.name;
}

}  // namespace brenlow
