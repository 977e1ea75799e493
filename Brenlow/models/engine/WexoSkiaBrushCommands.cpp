/*
 * Carries out brush commands on the master scene of a window's engine, which is held weakly so
 * that a closed window turns each command into a no-op. The selection commands first make sure a
 * master exists, read its selection, let the model's brush job do the work and then mirror the
 * nids it answered to the page. Defining a brush goes the other way: the selection becomes JSON
 * text, which is parsed and given to a brush store.
 */
#include "Brenlow/models/engine/WexoSkiaBrushCommands.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/brushes.h"

namespace brenlow {

namespace {

using Nids = std::vector<std::string>;

// None for a brush without art: no brush at all.
std::optional<std::string> brush_json(const WexoBrushDef& brush) {
  if (brush.markup.empty()) return std::nullopt;
  return brush.toJSONText();
}

bool ready(WexoSkiaEngine& engine) {
  // Recovery may fail, so the master is asked for again afterwards instead of being assumed.
  if (!engine.native_model->hasMaster()) engine.recoverMasterIfMissing();
  return engine.native_model->hasMaster();
}

}  // namespace

void WexoSkiaBrushCommands::js_set_active_brush_a(const std::optional<WexoBrushDef>& brush) {
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return;
  const std::optional<std::string> json = brush ? brush_json(*brush) : std::nullopt;
  // No brush and a brush with empty markup both arrive as empty text. The view points into `json`,
  // which outlives the call.
  engine->native_model->brushes().setActiveBrushJSON(json ? std::string_view(*json) : std::string_view());
}

bool WexoSkiaBrushCommands::stamp(const WexoBrushDef& brush, bool update) {
  const std::optional<std::string> json = brush_json(brush);
  if (!json) return false;
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine || !ready(*engine)) return false;
  const Nids selection = engine->native_model->masterSelectionNids();
  if (selection.empty()) return false;
  skiabridge::VectorBrushes& brushes = engine->native_model->brushes();
  // Applying and updating differ only in this call; no answer and an empty answer both count as
  // nothing done, and then nothing is mirrored.
  const std::optional<Nids> made =
      update ? brushes.updateBrushOnSelection(selection, *json) : brushes.applyBrushToSelection(selection, *json);
  if (!made || made->empty()) return false;
  engine->mirrorMasterToPage(*made);
  return true;
}

bool WexoSkiaBrushCommands::js_apply_brush_to_selection_a(const WexoBrushDef& brush) { return stamp(brush, false); }

bool WexoSkiaBrushCommands::js_update_brush_on_selection_a(const WexoBrushDef& brush) { return stamp(brush, true); }

bool WexoSkiaBrushCommands::js_remove_brush_from_selection_a() {
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine || !ready(*engine)) return false;
  const Nids selection = engine->native_model->masterSelectionNids();
  if (selection.empty()) return false;
  const std::optional<Nids> made = engine->native_model->brushes().removeBrushFromSelection(selection);
  if (!made || made->empty()) return false;
  engine->mirrorMasterToPage(*made);
  // Unlike stamp(), removal also makes the answered nids the window's selection.
  if (engine->onApplySelectionNids) engine->onApplySelectionNids(*made);
  return true;
}

bool WexoSkiaBrushCommands::js_define_brush_a() {
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine || !ready(*engine)) return false;
  Nids ids = engine->native_model->masterSelectionNids();
  // With nothing selected the model is asked to seed nids and the selection is read again. It may
  // still be empty, and is then passed on as it is.
  if (ids.empty()) {
    engine->native_model->masterSeedUnmarkedNids();
    ids = engine->native_model->masterSelectionNids();
  }
  const std::optional<std::string> text = engine->native_model->brushes().defineBrushJSON(ids);
  if (!text) return false;
  // Parsing without exceptions gives a discarded value for malformed text, which the object check
  // then refuses.
  const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (!parsed.is_object()) return false;
  return (store_ ? *store_ : WexoBrushesStore::shared()).makeBrushDef(parsed);
}

}  // namespace brenlow
