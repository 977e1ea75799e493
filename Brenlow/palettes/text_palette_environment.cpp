/*
 * Supplies the text palettes with a set of callbacks instead of direct access to documents. Each
 * callback looks up the active document when called, so one environment stays valid as the user
 * switches windows. Character changes are the exception in timing: the engine is chosen at once,
 * but the command runs on a later main-queue turn.
 */
#include "Brenlow/palettes/text_palette_environment.h"

#include <memory>
#include <optional>

#include "Brenlow/doc-manager/WexoTypeTextRoad.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include <nlohmann/json.hpp>
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

std::shared_ptr<WexoSkiaEngine> active_engine(const WexoPaletteManager& manager) {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager.activeDoc());
  return doc ? doc->vector().skia_engine() : nullptr;
}

}  // namespace

void applyCharacterAttributes(const nlohmann::json& options) {
  WexoPaletteManager* manager = WexoPaletteManager::existing();
  if (!manager) return;
  std::shared_ptr<WexoSkiaEngine> engine = active_engine(*manager);
  if (!engine) return;
  // The target is fixed now: if the user switches documents before the block runs, the options
  // still go to this engine. The weak pointer lets the engine close meanwhile, in which case they
  // are dropped. The options are captured by copy, as the caller's object may be gone.
  std::weak_ptr<WexoSkiaEngine> weak = engine;
  platform::main_queue_post([weak, options] {
    if (std::shared_ptr<WexoSkiaEngine> engine = weak.lock()) sendTextCharOptions(options, *engine);
  });
}

WexoTextPaletteEnvironment textPaletteEnvironment(WexoPaletteManager& manager) {
  WexoTextPaletteEnvironment env;
  // Most callbacks keep this plain pointer, so the environment must not be used after the manager
  // is destroyed.
  WexoPaletteManager* m = &manager;
  // The fallback pointer has no control block: it is not null, yet its use count is 0. A weak_ptr
  // made from it counts as expired at once, so callers should not hold it that way.
  env.panel = [m]() -> std::shared_ptr<SVGInfoPanelVM> {
    if (std::shared_ptr<WexoWindowSession> doc = window_session(m->activeDoc()))
      return doc->palettes().svg_info_panel_sui_vm();
    // The placeholder lives as long as the manager: held without ownership.
    return std::shared_ptr<SVGInfoPanelVM>(std::shared_ptr<void>(), &m->infoPanelVM());
  };
  env.engine = [m]() -> std::shared_ptr<WexoEditorEngine> { return active_engine(*m); };
  // Only a raster document gives a target. The target holds the session weakly, so a palette that
  // keeps it does not keep a closed window's session alive.
  env.typeText = [m]() -> std::shared_ptr<WexoTypeTextTarget> {
    std::shared_ptr<WexoWindowSession> doc = window_session(m->activeDoc());
    if (!doc || !doc->has_raster_document()) return nullptr;
    std::weak_ptr<WexoWindowSession> weak = doc;
    return std::make_shared<WexoTypeTextRoad>([weak] { return weak.lock(); });
  };
  env.sendCharacter = [](const nlohmann::json& options) { applyCharacterAttributes(options); };
  // Three answers: no value without an active document, false for a document without an engine or
  // text selection, true for selected text.
  env.selectionHasText = [m]() -> std::optional<bool> {
    std::shared_ptr<WexoWindowSession> doc = window_session(m->activeDoc());
    if (!doc) return std::nullopt;
    return doc->vector().skia_engine() && doc->vector().skia_engine()->selectionIsText();
  };
  env.handKeyboardToDocument = [m] { m->handKeyboardToDocument(); };
  return env;
}

}  // namespace brenlow
