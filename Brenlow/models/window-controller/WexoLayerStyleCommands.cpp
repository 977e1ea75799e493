/*
 * Applies layer styles to the window's current raster document and shows them live while the
 * dialog is open. The layer commands look the session up again through a hook and do nothing
 * without an open document; permanent changes go through setLayerEffects inside the command frame.
 * The dialog works on a temporary preview instead, which must be reverted before the final effects
 * are written. The style clipboard is one process-wide slot outside any instance, and stroke edits
 * send just the keys that change, since the model merges them into the layer.
 */
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"

#include <algorithm>

#include "Brenlow/models/controls/paint_hex.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

constexpr double kStrokeOff = 0.0001;
constexpr double kUnboundedCornerRadius = 250;

// The function-local static is built on the first call and then shared by all instances. There is
// no lock around it, which is why access has to stay on the main thread.
std::optional<WexoLayerStyleDialogView::Effects>& clipboard_slot() {
  static std::optional<WexoLayerStyleDialogView::Effects> slot;
  return slot;
}

std::string style_trace_tail(skiabridge::RasterSession& model) {
  return model.activeLayerName() + " (" + std::to_string(model.layerCount()) + " layers)";
}

}  // namespace

// The frame copies its hooks from the member, because the parameter has been moved from by then.
// This depends on hooks_ being declared before frame_ in the class.
WexoLayerStyleCommands::WexoLayerStyleCommands(Hooks hooks) : hooks_(std::move(hooks)), frame_(hooks_.frame) {}

bool WexoLayerStyleCommands::hasLayerStyleClipboard() { return clipboard_slot().has_value(); }

const std::optional<WexoLayerStyleCommands::Effects>& WexoLayerStyleCommands::layerStyleClipboard() {
  return clipboard_slot();
}

void WexoLayerStyleCommands::setLayerStyleClipboard(Effects effects) { clipboard_slot() = std::move(effects); }

const WexoLayerStyleCommands::Effects& WexoLayerStyleCommands::clearedLayerStyle() {
  static const Effects cleared = [] {
    Effects fx;
    for (const char* key : {"ds.on", "og.on", "st.on", "is.on", "ig.on", "be.on", "sa.on", "co.on", "go.on", "cr.on"})
      fx[key] = false;
    fx["ord.n"] = std::int32_t{0};
    fx["flt.n"] = std::int32_t{0};
    return fx;
  }();
  return cleared;
}

// Gives null for a missing hook, a missing session and a session without a document alike, so
// callers need a single test.
std::shared_ptr<skiabridge::RasterSession> WexoLayerStyleCommands::model() const {
  std::shared_ptr<skiabridge::RasterSession> m = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return m && m->hasDocument() ? m : nullptr;
}

bool WexoLayerStyleCommands::setEffects(const std::string& operation, const std::string& label,
                                        std::uint64_t layerId, const Effects& effects) {
  WexoRasterCommand::Command command;
  command.name = operation;
  command.area = "layer";
  command.describe = style_trace_tail;
  // The lambda captures the arguments by reference, so it is valid just while this method runs and
  // must not be kept by the frame.
  command.operation = [&](skiabridge::RasterSession& m, std::string* e) {
    return m.layers().setLayerEffects(layerId, effects, &label, e);
  };
  return frame_.run(command) == WexoRasterCommand::Outcome::applied;
}

void WexoLayerStyleCommands::showLayerStyle(std::uint64_t layerId, WexoLayerStyleDialogView::Section section,
                                            bool switchOn) {
  auto m = model();
  if (!m || !hooks_.present) return;
  std::optional<skiabridge::WexoDivuzLayerInfo> info = m->layers().layerInfo(layerId);
  if (!info) return;
  Effects fx = m->layers().layerEffects(layerId).value_or(Effects{});
  // This test has to stay ahead of beginLayerStylePreview: with a dialog already up, the request
  // ends here and the running preview is left alone.
  if (hooks_.frontDialog && hooks_.frontDialog()) return;
  m->layers().beginLayerStylePreview(layerId);
  const std::string key = WexoLayerStyleDialogView::facts(section).enableKey;
  // The switch is set in the preview and in the effects handed to the dialog, not in the document.
  // An effect that is already on needs no update.
  if (switchOn && !WexoLayerStyleDialogView::boolOf(fx, key)) {
    fx[key] = true;
    m->layers().updateLayerStylePreview(layerId, fx);
  }
  // Half the shorter side limits the corner radius: a 400 by 100 layer gives 50. A layer with a
  // zero side gives half 0 and falls back to 250.
  const double half = std::min(info->width, info->height) / 2;
  const double limit = half > 0 ? half : kUnboundedCornerRadius;

  // The dialog keeps these closures, so they hold weak pointers and do not prolong the life of the
  // window's commands or the session.
  std::weak_ptr<WexoLayerStyleCommands> weak = weak_from_this();
  std::weak_ptr<skiabridge::RasterSession> weakModel = m;
  auto onOK = [weak, layerId](const Effects& effects) {
    auto self = weak.lock();
    if (!self) return;
    if (auto model = self->hooks_.frame.model ? self->hooks_.frame.model() : nullptr) {
      // The preview goes first so that the write starts from the layer's own style and not from
      // the previewed one. It is reverted even when the document has closed meanwhile.
      model->layers().revertLayerStylePreview();
      if (model->hasDocument()) self->setEffects("Layer Style", "Layer Style", layerId, effects);
    }
    if (self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
  // Cancel does not revert by itself; closing the dialog runs the closed callback passed to
  // present below, which does.
  auto onCancel = [weak] {
    if (auto self = weak.lock(); self && self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
  auto onPreview = [weakModel, layerId](const Effects& effects) {
    if (auto model = weakModel.lock()) model->layers().updateLayerStylePreview(layerId, effects);
  };
  // Switching the preview off ends it, so switching it on again must begin a new one before the
  // current effects can be sent.
  auto onToggle = [weakModel, layerId](bool on, const Effects& effects) {
    auto model = weakModel.lock();
    if (!model) return;
    if (on) {
      model->layers().beginLayerStylePreview(layerId);
      model->layers().updateLayerStylePreview(layerId, effects);
    } else {
      model->layers().revertLayerStylePreview();
    }
  };
  auto dialog = std::make_shared<WexoLayerStyleDialogView>(info->name, fx, section, std::move(onOK),
                                                           std::move(onCancel), limit, std::move(onPreview),
                                                           std::move(onToggle));
  hooks_.present(std::move(dialog), [weakModel] {
    if (auto model = weakModel.lock()) model->layers().revertLayerStylePreview();
  });
}

void WexoLayerStyleCommands::copyLayerStyle() {
  if (auto m = model()) copyLayerStyleOf(m->layers().activeLayerId());
}

void WexoLayerStyleCommands::pasteLayerStyle() {
  if (auto m = model()) pasteLayerStyleOf(m->layers().activeLayerId());
}

void WexoLayerStyleCommands::clearLayerStyle() {
  if (auto m = model()) clearLayerStyleOf(m->layers().activeLayerId());
}

void WexoLayerStyleCommands::copyLayerStyleOf(std::uint64_t id) {
  auto m = model();
  if (!m || id == 0) return;
  std::optional<Effects> fx = m->layers().layerEffects(id);
  // A layer whose effects cannot be read leaves the earlier clipboard content in place.
  if (!fx) return;
  clipboard_slot() = std::move(*fx);
  std::optional<skiabridge::WexoDivuzLayerInfo> info = m->layers().layerInfo(id);
  utilities::WexoDebugLog::log("layer", "Copy Layer Style \u2014 " + (info ? info->name : std::string("?")));
}

void WexoLayerStyleCommands::pasteLayerStyleOf(std::uint64_t id) {
  auto m = model();
  if (!m || id == 0 || !clipboard_slot()) return;
  setEffects("Paste Layer Style", "Paste Layer Style", id, *clipboard_slot());
}

void WexoLayerStyleCommands::clearLayerStyleOf(std::uint64_t id) {
  auto m = model();
  if (!m || id == 0) return;
  setEffects("Clear Layer Style", "Clear Layer Style", id, clearedLayerStyle());
}

// No document, no active layer and unreadable effects all give nullopt. A style without a position
// key reads as 1, inside.
std::optional<WexoDivuzStrokeFx> WexoLayerStyleCommands::strokeEffectState() const {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0) return std::nullopt;
  std::optional<Effects> fx = m->layers().layerEffects(m->layers().activeLayerId());
  if (!fx) return std::nullopt;
  WexoDivuzStrokeFx state;
  state.layerId = m->layers().activeLayerId();
  state.layerName = m->activeLayerName();
  state.enabled = WexoLayerStyleDialogView::boolOf(*fx, "st.on");
  state.sizePx = WexoLayerStyleDialogView::doubleOf(*fx, "st.size");
  state.position = WexoLayerStyleDialogView::intOf(*fx, "st.position", 1);
  return state;
}

bool WexoLayerStyleCommands::applyStrokeEffect(std::optional<double> sizePx, std::optional<std::string> position) {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0) return false;
  const std::uint64_t id = m->layers().activeLayerId();
  const Effects current = m->layers().layerEffects(id).value_or(Effects{});
  Effects change;
  if (sizePx) {
    // A weight of 3 sends st.on true and st.size 3. A weight of 0 sends st.on false and no size,
    // so the layer keeps its former weight for the next time.
    change["st.on"] = *sizePx > kStrokeOff;
    if (*sizePx > kStrokeOff) change["st.size"] = *sizePx;
  }
  if (position) change["st.position"] = std::int32_t{*position == "outside" ? 0 : *position == "center" ? 2 : 1};
  if (change.empty()) return false;
  const auto on = change.find("st.on");
  // The foreground colour is taken just when the stroke goes from off to on; changing the weight
  // of a visible stroke keeps its colour. A packed 0xFF8000 splits into 255, 128 and 0.
  if (on != change.end() && std::get<bool>(on->second) && !WexoLayerStyleDialogView::boolOf(current, "st.on")) {
    const std::uint32_t rgb = hex_to_rgb_default_black(hooks_.foregroundHex ? hooks_.foregroundHex() : std::string());
    change["st.r"] = static_cast<std::int32_t>((rgb >> 16) & 0xFF);
    change["st.g"] = static_cast<std::int32_t>((rgb >> 8) & 0xFF);
    change["st.b"] = static_cast<std::int32_t>(rgb & 0xFF);
    // An opacity of 0 would leave the stroke invisible although switched on, so it is raised to
    // 255; other values are kept.
    if (WexoLayerStyleDialogView::intOf(current, "st.opacity") == 0) change["st.opacity"] = std::int32_t{255};
  }
  WexoRasterCommand::Command command;
  command.name = "Layer Style";
  command.area = "layer";
  command.describe = style_trace_tail;
  command.operation = [&](skiabridge::RasterSession& model, std::string* e) {
    const std::string label = "Stroke";
    return model.layers().setLayerEffects(id, change, &label, e);
  };
  return frame_.run(command) == WexoRasterCommand::Outcome::applied;
}

}  // namespace brenlow
