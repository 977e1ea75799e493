// The window's Filter menu road: catalogue filters and Last Filter, with the
// parameter dialog as the window's floating dialog.

#include <QGuiApplication>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFilterParamDialogWidget.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "platform/user_defaults.h"

namespace brenlow {

// Built once and kept in filter_run_. The hooks look the window up again at each call through a
// weak pointer, so they see its present model and colours, and they fall back to empty or default
// values once it has closed.
WexoFilterRun& WexoDocManager::filter_run() {
  if (filter_run_) return *filter_run_;
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  WexoFilterRun::Hooks hooks;
  hooks.model = [weak]() -> std::shared_ptr<skiabridge::WexoDivuzModel> {
    auto self = weak.lock();
    return self ? self->divuz_model : nullptr;
  };
  hooks.docState = [weak] {
    auto self = weak.lock();
    return self ? self->filter_doc_state() : WexoFilterRun::DocState{};
  };
  hooks.defaults = []() -> platform::UserDefaults& { return platform::UserDefaults::shared(); };
  // The panel's fill colour serves as foreground and its stroke colour as background. The two
  // hooks use different fallback helpers, so they are not interchangeable.
  hooks.foregroundRGB = [weak] {
    auto self = weak.lock();
    return hex_to_rgb_default_black(self ? std::string(self->svg_info_panel_sui_vm->fillHex.get()) : std::string());
  };
  hooks.backgroundRGB = [weak] {
    auto self = weak.lock();
    return hex_to_rgb_default_white(self ? std::string(self->svg_info_panel_sui_vm->strokeHex.get()) : std::string());
  };
  // An empty result stands for a closed window, no canvas, or a canvas that cannot give its
  // rectangle. Callers can thus tell a missing rectangle from one made of zeros.
  hooks.visibleImageRect = [weak]() -> std::optional<std::array<double, 4>> {
    auto self = weak.lock();
    skiabridge::WexoSkiaView* view = self ? self->canvas() : nullptr;
    std::array<double, 4> rect{};
    if (!view || !view->divuzVisibleDocumentRect(rect.data())) return std::nullopt;
    return rect;
  };
  // The check for an open dialog comes before the widget is built, so a refusal has nothing to
  // clean up. Passing null content only brings the open dialog forward. After false, the closed
  // callback is never run.
  hooks.presentDialog = [weak](std::shared_ptr<WexoFilterParamDialog> dialog, const std::string& title,
                               std::function<void()> closed) {
    auto self = weak.lock();
    if (!self) return false;
    if (self->aux_dialog && !self->aux_dialog->didClose()) {
      self->present_aux_dialog(nullptr, title);
      return false;
    }
    self->present_aux_dialog(new WexoFilterParamDialogWidget(std::move(dialog)), title, std::move(closed));
    return true;
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->close_aux_dialog();
  };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  hooks.refreshUndoTitles = [weak] {
    if (auto self = weak.lock()) self->refresh_undo_titles();
  };
  hooks.isRecording = [] { return WexoActionsStore::shared().isRecording(); };
  hooks.isPlaying = [] { return false; };
  hooks.recordStep = [](const std::string& tool, const nlohmann::json& args, const std::string& label,
                        bool dialogCapable) { WexoActionsStore::shared().recordStepTool(tool, args, label, dialogCapable); };
  // The keyboard is read when the hook is called, not when the hooks are built, so the answer is
  // the key state at that moment.
  hooks.altHeld = [] { return (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0; };
  // The remembered document state is dropped at both the start and the end of processing, since a
  // copy taken on one side would be stale on the other.
  hooks.processingChanged = [weak](bool processing) {
    auto self = weak.lock();
    if (!self) return;
    self->divuz_is_processing = processing;
    self->doc_state_memo_.reset();
  };
  filter_run_ = WexoFilterRun::create(std::move(hooks));
  return *filter_run_;
}

// Narrows the window's state to the four fields the filter run takes. The layer kind crosses as a
// plain integer, so renumbering that enum changes what the filter run sees.
WexoFilterRun::DocState WexoDocManager::filter_doc_state() {
  WexoDocState state = doc_state();
  WexoFilterRun::DocState out;
  out.isDivuz = state.isDivuz;
  out.layerKind = static_cast<int>(state.layerKind);
  out.isChannelTarget = state.isChannelTarget;
  out.mode = state.mode;
  return out;
}

void WexoDocManager::run_filter(const std::string& id) { filter_run().runFilter(id); }

void WexoDocManager::apply_last_filter() { filter_run().applyLastFilter(); }

}  // namespace brenlow
