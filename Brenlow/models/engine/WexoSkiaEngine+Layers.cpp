// The engine's layer commands and the layer list of the Layers palette.
// Layers are named by their names; each edit is one undo step the master
// labels itself, and a refusal (no such layer, nothing to change) ends the
// command quietly.

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;

// An empty name becomes nullopt, which leaves the choice of layer to the master. A real name is
// passed on as a view, so the caller's text must outlive the call.
std::optional<std::string_view> layer_or_current(std::string_view name) {
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace

// The lambda fills the local list by reference, so the command has to run before it returns. Its
// own answer is dropped: a missing report or one that can't be read shows up as an empty list.
std::vector<WexoLayer> WexoSkiaEngine::js_get_layers_a() {
  std::vector<WexoLayer> layers;
  runDocumentCommand(
      [&](WexoSkiaModel& master) {
        // With no current layer the master is asked with an empty name.
        const std::string current = master.masterCurrentLayerName().value_or("");
        std::optional<std::string> json = master.masterLayersJSONWithCurrentLayer(current);
        if (!json) return false;
        // Exceptions are switched off in the parse, so malformed text gives a discarded value to
        // test instead of a throw.
        nlohmann::json list = nlohmann::json::parse(*json, nullptr, false);
        if (list.is_discarded() || !list.is_array()) return false;
        // The entries are checked in a pass of their own before the first is converted. A report
        // such as [{}, 3] therefore gives an empty list and not one layer of two.
        for (const nlohmann::json& entry : list) {
          if (!entry.is_object()) return false;
        }
        for (const nlohmann::json& entry : list) layers.push_back(WexoLayer::from_dict(entry));
        return true;
      },
      nullptr);
  return layers;
}

// The second callback mirrors the master to the page, as in the other commands that edit layers.
// Commands that read or just select pass nullptr there.
bool WexoSkiaEngine::js_layer_set_options_a(std::string_view name, std::string_view new_name, std::string_view color,
                                            bool visible, bool locked) {
  return runDocumentCommand(
      [&](WexoSkiaModel& master) { return master.masterLayerSetOptions(name, new_name, color, visible, locked); },
      [this] { mirrorMasterToPageAsync(); });
}

// Changing the current layer hands over no mirror callback, unlike the edits around it.
bool WexoSkiaEngine::js_layer_select_a(std::string_view name) {
  return runDocumentCommand([&](WexoSkiaModel& master) { return master.masterSetCurrentLayer(name); }, nullptr);
}

bool WexoSkiaEngine::js_layer_set_locked_a(std::string_view name, bool locked) {
  return runDocumentCommand([&](WexoSkiaModel& master) { return master.masterLayerSetLocked(name, locked); },
                     [this] { mirrorMasterToPageAsync(); });
}

bool WexoSkiaEngine::js_layer_set_visible_a(std::string_view name, bool visible) {
  return runDocumentCommand([&](WexoSkiaModel& master) { return master.masterLayerSetVisible(name, visible); },
                     [this] { mirrorMasterToPageAsync(); });
}

bool WexoSkiaEngine::js_layer_create_a(std::string_view name) {
  return runDocumentCommand([&](WexoSkiaModel& master) { return master.masterLayerCreate(name); },
                     [this] { mirrorMasterToPageAsync(); });
}

bool WexoSkiaEngine::js_layer_delete_a(std::string_view name) {
  return runDocumentCommand([&](WexoSkiaModel& master) { return master.masterLayerDelete(name); },
                     [this] { mirrorMasterToPageAsync(); });
}

// The signed delta goes to the master as it is: zero and steps beyond either end of the list are
// not filtered here.
bool WexoSkiaEngine::js_layer_move_a(std::string_view name, std::int64_t delta) {
  return runDocumentCommand([&](WexoSkiaModel& master) { return master.masterLayerMove(name, delta); },
                     [this] { mirrorMasterToPageAsync(); });
}

// The ids are gathered inside the command and applied after it, through the canvas's own callback.
// The command's answer is ignored, so success means that a master exists and the callback is set,
// even when no ids were found.
bool WexoSkiaEngine::js_layer_select_all_a(std::string_view name) {
  std::vector<std::string> nids;
  runDocumentCommand(
      [&](WexoSkiaModel& master) {
        nids = master.masterSelectAllNids(layer_or_current(name));
        // True is returned for an empty layer too, since finding nothing is a valid result here.
        return true;
      },
      nullptr);
  // An empty layer clears the canvas's selection.
  if (!native_model->hasMaster() || !onApplySelectionNids) return false;
  onApplySelectionNids(nids);
  return true;
}

bool WexoSkiaEngine::js_layer_clone_a(std::string_view name, std::string_view new_name) {
  return runDocumentCommand([&](WexoSkiaModel& master) { return master.masterLayerClone(name, new_name); },
                     [this] { mirrorMasterToPageAsync(); });
}

bool WexoSkiaEngine::js_layer_merge_down_a(std::string_view name) {
  return runDocumentCommand([&](WexoSkiaModel& master) { return master.masterLayerMergeDown(name); },
                     [this] { mirrorMasterToPageAsync(); });
}

bool WexoSkiaEngine::js_layer_merge_all_a() {
  return runDocumentCommand([](WexoSkiaModel& master) { return master.masterLayerMergeAll(); },
                     [this] { mirrorMasterToPageAsync(); });
}

bool WexoSkiaEngine::js_layers_reverse_a() {
  return runDocumentCommand([](WexoSkiaModel& master) { return master.masterLayersReverse(); },
                     [this] { mirrorMasterToPageAsync(); });
}

}  // namespace brenlow
