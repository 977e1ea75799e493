/*
 * Turns the raster selection reply into a custom brush: the reply is checked, stored as a preset
 * with its tip in base64, saved, given a thumbnail and made the current brush. The named variant
 * first asks for a name in a dialog, and its OK runs the same path with that text. Both entry
 * points need an open raster document; without one they log, beep and stop. The brush store, the
 * request and the window actions come through hooks, with the shared store and the RPC as
 * fallbacks.
 */
#include "Brenlow/models/window-controller/WexoDefineBrushCommand.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/brushes/brush_requests.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

// Reads a number and drops its fraction, so 12.9 gives 12. A missing key, another type, a
// non-finite value or a magnitude above 2e9 gives none. Zero and negatives pass, so callers check
// the sign themselves.
std::optional<std::int64_t> whole(const nlohmann::json& out, const char* key) {
  const auto it = out.find(key);
  if (it == out.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!std::isfinite(v) || std::fabs(v) > 2e9) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

}  // namespace

WexoDivuzBrushesStore& WexoDefineBrushCommand::store() const {
  return hooks_.store ? hooks_.store() : WexoDivuzBrushesStore::shared();
}

std::optional<std::string> WexoDefineBrushCommand::defineBrush(const std::optional<std::string>& name) {
  if (!hooks_.hasDocument || !hooks_.hasDocument()) {
    platform::log(platform::LogLevel::Warn, "edit", "x_define_brush: no raster document");
    if (hooks_.beep) hooks_.beep();
    return std::nullopt;
  }
  const nlohmann::json out = hooks_.request ? hooks_.request() : brushRPC("define_brush");
  // This text stands when the reply carries no error string but its tip data fails the checks
  // below.
  std::string failure = kNotATip;
  if (const auto error = out.find("error"); error != out.end() && error->is_string()) {
    failure = error->get<std::string>();
  } else {
    const auto data = out.find("data");
    const std::optional<std::int64_t> rows = whole(out, "rows");
    const std::optional<std::int64_t> cols = whole(out, "cols");
    // The tip holds one byte per pixel, so 20 rows by 30 columns need exactly 600 bytes. The 2e9
    // bound in whole() keeps this product within 64 bits.
    if (data != out.end() && data->is_binary() && rows && cols && *rows > 0 && *cols > 0 &&
        static_cast<std::uint64_t>(data->get_binary().size()) ==
            static_cast<std::uint64_t>(*rows) * static_cast<std::uint64_t>(*cols)) {
      const std::int64_t spacing = whole(out, "spacing").value_or(25);
      std::string chosen = name.value_or("");
      // Only an absent name falls back to the reply's name or "Custom". An empty one is passed on
      // and gets a number in addCustomBrush.
      if (!name) {
        const auto given = out.find("name");
        chosen = given != out.end() && given->is_string() ? given->get<std::string>() : std::string("Custom");
      }
      const std::vector<std::uint8_t>& bytes = data->get_binary();
      return addCustomBrush(*rows, *cols, bytes, chosen, spacing);
    }
  }
  platform::log(platform::LogLevel::Err, "edit", "Define Brush: " + failure);
  if (hooks_.reportFailure) hooks_.reportFailure("Define Brush", failure);
  return std::nullopt;
}

std::string WexoDefineBrushCommand::addCustomBrush(std::int64_t rows, std::int64_t cols,
                                                  std::span<const std::uint8_t> tip, const std::string& name,
                                                  std::int64_t spacing) {
  WexoDivuzBrushesStore& brushes = store();
  WexoDivuzBrush preset;
  preset.id = platform::random_uuid_text();
  // The count is taken before the new brush is added: with two customs stored, an unnamed one
  // becomes "Custom 3".
  preset.name = name.empty() ? "Custom " + std::to_string(brushes.customs.size() + 1) : name;
  preset.shapeId = 0;
  // The longer side sets the diameter, so a 20 by 30 tip gets 30.
  preset.diameter = std::max(rows, cols);
  preset.hardness = 100;
  preset.spacing = std::max<std::int64_t>(spacing, 1);
  preset.tipRows = rows;
  preset.tipCols = cols;
  preset.tipBase64 = platform::base64_encode(std::string_view(reinterpret_cast<const char*>(tip.data()), tip.size()));
  // The change is announced before the list is touched, and saving follows the append so that the
  // new brush is included.
  brushes.will_change();
  brushes.customs.push_back(preset);
  brushes.saveCustoms();
  // The thumbnail is optional; without an image the brush is still kept and applied.
  if (std::optional<WexoTipImage> thumb = makeTipMaskImage(rows, cols, tip)) brushes.thumbs[preset.id] = *thumb;
  brushes.applyRasterBrushPreset(preset);
  utilities::WexoDebugLog::log("edit", "Define Brush \u2014 " + preset.name + " " + std::to_string(cols) + "\u00D7" +
                                           std::to_string(rows) + " px");
  return preset.name;
}

void WexoDefineBrushCommand::showDefineBrushNameDialog() {
  if (!hooks_.hasDocument || !hooks_.hasDocument()) {
    platform::log(platform::LogLevel::Warn, "edit", "x_define_brush_named: no raster document");
    if (hooks_.beep) hooks_.beep();
    return;
  }
  if (!hooks_.presentName) return;
  auto dialog = std::make_shared<WexoNameDialogView>();
  dialog->label = "Name:";
  dialog->suggestion = store().nextCustomName();
  dialog->text = dialog->suggestion;
  // The callbacks hold the command weakly, so an open dialog doesn't keep it alive; once it is
  // gone, both buttons do nothing.
  std::weak_ptr<WexoDefineBrushCommand> weak = weak_from_this();
  dialog->onOK = [weak](const std::string& text) {
    if (auto self = weak.lock()) {
      if (self->hooks_.closeDialog) self->hooks_.closeDialog();
      // Checks for a document again, as it may have closed while the dialog was open.
      self->defineBrush(text);
    }
  };
  dialog->onCancel = [weak] {
    if (auto self = weak.lock())
      if (self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
  hooks_.presentName(std::move(dialog), "Brush Name");
}

}  // namespace brenlow
