// The window's Filter Gallery: Filter ▸ Filter Gallery…, the gallery's
// dialog hooks, and the raster tools that outside requests run by name.

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "SkiaBridge/WexoDivuzModel.h"

namespace brenlow {

// The command is built on the first call and kept in filter_gallery_, so later calls return the
// same object. Its hooks hold the window weakly: the window owns the command, and a strong capture
// would close a cycle that keeps both alive. weak_from_this() needs the manager to be held by a
// shared_ptr already; otherwise every hook behaves as if the window were gone.
WexoFilterGalleryCommand& WexoDocManager::filter_gallery() {
  if (filter_gallery_) return *filter_gallery_;
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  WexoFilterGalleryCommand::Hooks hooks;
  hooks.model = [weak]() -> std::shared_ptr<skiabridge::WexoDivuzModel> {
    auto self = weak.lock();
    return self ? self->divuz_model : nullptr;
  };
  hooks.docState = [weak] {
    auto self = weak.lock();
    return self ? self->filter_doc_state() : WexoFilterRun::DocState{};
  };
  // False means that no gallery was shown, because the window is gone or another floating dialog
  // is open. The closed callback is then dropped without being run.
  hooks.presentGallery = [weak](WexoFilterGallerySetup setup, std::function<void()> closed) {
    auto self = weak.lock();
    return self && self->present_filter_gallery(std::move(setup), std::move(closed));
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->close_aux_dialog();
  };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  hooks.refreshUndoTitles = [weak] {
    if (auto self = weak.lock()) self->refresh_undo_titles();
  };
  hooks.documentDidChange = [weak] {
    if (auto self = weak.lock()) self->divuz_document_did_change();
  };
  hooks.isRecording = [] { return WexoActionsStore::shared().isRecording(); };
  hooks.isPlaying = [] { return false; };
  hooks.recordStep = [](const std::string& tool, const nlohmann::json& args, const std::string& label,
                        bool dialogCapable) { WexoActionsStore::shared().recordStepTool(tool, args, label, dialogCapable); };
  // The flag and the remembered document state go together, so a state taken while the preview ran
  // is not served after it.
  hooks.previewEnded = [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->divuz_is_processing = false;
    self->doc_state_memo_.reset();
  };
  filter_gallery_ = WexoFilterGalleryCommand::create(std::move(hooks));
  return *filter_gallery_;
}

nlohmann::json WexoDocManager::raster_tool(const std::string& tool, const nlohmann::json& args) {
  // Checked before the tool name, so without a model even an unknown tool gets this answer.
  // Refusals come back as JSON with ok set to false.
  if (!divuz_model) return {{"ok", false}, {"error", "this window holds no raster document."}};
  if (tool == "bq_filter_gallery") return filter_gallery().runFilterGalleryTool(args);
  return {{"ok", false}, {"error", "unknown raster tool: " + tool}};
}

}  // namespace brenlow
