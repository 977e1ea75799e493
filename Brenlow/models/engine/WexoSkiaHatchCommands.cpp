/*
 * Runs hatch and bounding-box operations on the native model behind a weak engine pointer, locked
 * afresh on each call. Apply, remove and reset follow one path: check for a master, read its
 * selection, call the model, then hand the returned nids to the page mirror and the selection
 * callback. Defining a motif ends in a hatch store instead and leaves the page alone. The two
 * queries don't attempt recovery, so asking for state never triggers it.
 */
#include "Brenlow/models/engine/WexoSkiaHatchCommands.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/hatches.h"
#include "SkiaBridge/vector-facade/structure.h"

namespace brenlow {

namespace {

using Nids = std::vector<std::string>;

// Asks for the master a second time because recovery may still leave none.
bool ready(WexoSkiaEngine& engine) {
  if (!engine.native_model->hasMaster()) engine.recoverMasterIfMissing();
  return engine.native_model->hasMaster();
}

// A non-empty answer is mirrored and becomes the window's selection.
bool took(WexoSkiaEngine& engine, const std::optional<Nids>& made) {
  // No answer and an empty list both mean failure here, and neither touches the page or the
  // selection.
  if (!made || made->empty()) return false;
  // The mirror comes first so that the page has received the new content before the callback
  // selects nids in it.
  engine.mirrorMasterToPage(*made);
  if (engine.onApplySelectionNids) engine.onApplySelectionNids(*made);
  return true;
}

}  // namespace

bool WexoSkiaHatchCommands::js_define_hatch_a() {
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine || !ready(*engine)) return false;
  const Nids selection = engine->native_model->masterSelectionNids();
  if (selection.empty()) return false;
  const std::optional<std::string> text = engine->native_model->brushes().defineHatchJSON(selection);
  if (!text) return false;
  // With exceptions turned off, malformed text parses to a discarded value, which fails the object
  // check below instead of throwing.
  const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (!parsed.is_object()) return false;
  (store_ ? *store_ : WexoHatchStore::shared()).setDefinitionFromEngine(parsed);
  return true;
}

// The model call alone is given `refusal`; the earlier false returns leave it unwritten, so a
// caller can't count on finding a reason there.
bool WexoSkiaHatchCommands::js_apply_hatch_to_selection_a(const WexoHatchDef& hatch, std::string* refusal) {
  if (hatch.markup.empty()) return false;
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine || !ready(*engine)) return false;
  const Nids selection = engine->native_model->masterSelectionNids();
  if (selection.empty()) return false;
  const std::string json = hatch.toJSONText();
  if (json.empty()) return false;
  return took(*engine, engine->native_model->hatches().applyHatchToSelection(selection, json, refusal));
}

bool WexoSkiaHatchCommands::js_remove_hatch_from_selection_a() {
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine || !ready(*engine)) return false;
  const Nids selection = engine->native_model->masterSelectionNids();
  if (selection.empty()) return false;
  return took(*engine, engine->native_model->hatches().removeHatchFromSelection(selection));
}

// False means there is no engine or master to ask. True with an empty `out` means the question was
// answered, but nothing is selected or the model gave no hatch.
bool WexoSkiaHatchCommands::js_hatch_def_for_selection_a(std::optional<WexoHatchDef>* out) {
  out->reset();
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine || !engine->native_model->hasMaster()) return false;
  const Nids selection = engine->native_model->masterSelectionNids();
  if (selection.empty()) return true;
  const std::optional<std::string> text = engine->native_model->hatches().hatchDefForSelection(selection);
  if (!text) return true;
  *out = WexoHatchDef::fromEngineDictionary(nlohmann::json::parse(*text, nullptr, false));
  return true;
}

bool WexoSkiaHatchCommands::js_reset_bounding_box_a() {
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine || !ready(*engine)) return false;
  const Nids selection = engine->native_model->masterSelectionNids();
  if (selection.empty()) return false;
  // A plain list comes back here, not an optional, so an empty one is what makes the command
  // return false.
  const Nids after = engine->native_model->structure().resetBoundingBox(selection);
  return took(*engine, after);
}

bool WexoSkiaHatchCommands::js_can_reset_bounding_box_a() {
  const std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine || !engine->native_model->hasMaster()) return false;
  return engine->native_model->structure().canResetBoundingBox(engine->native_model->masterSelectionNids());
}

}  // namespace brenlow
