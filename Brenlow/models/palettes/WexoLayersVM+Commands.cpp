// The Layers palette's commands: each changes the footer target and the
// rows it can show at once, sends its engine calls in order (a refusal ends
// them) and reads the document again whatever the outcome.

#include <algorithm>
#include <cstdlib>

#include "Brenlow/models/palettes/WexoLayersVM.h"

namespace brenlow {

namespace {

// The ids sent to the engine for a row's own change. Children are left out, unlike in allIds().
std::vector<std::string> own_ids(const WexoLayerObject& row) {
  std::vector<std::string> ids{row.id};
  if (row.pair_id) ids.push_back(*row.pair_id);
  return ids;
}

// Looks through the whole subtree, so a group counts as selected when only a nested child is.
bool shares_id(const WexoLayerObject& row, const std::set<std::string>& selected) {
  const std::vector<std::string> ids = row.allIds();
  return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return selected.count(id) > 0; });
}

// Writes only parent_hidden and leaves each row's own visible flag alone, so showing a group again
// brings back the children that were visible before.
void propagate_parent_hidden(std::vector<WexoLayerObject>& rows, bool hidden) {
  for (WexoLayerObject& row : rows) {
    row.parent_hidden = hidden;
    propagate_parent_hidden(row.children, hidden || !row.visible);
  }
}

// Searches for the id and recomputes parent_hidden on the rows it passes. Under a hidden group, a
// row set visible keeps visible true and parent_hidden true, and its children are marked as hidden
// by a parent too.
bool walk_visibility(std::vector<WexoLayerObject>& rows, const std::string& id, bool visible, bool parent_hidden) {
  bool found = false;
  for (WexoLayerObject& row : rows) {
    if (row.id == id) {
      row.visible = visible;
      row.parent_hidden = parent_hidden;
      propagate_parent_hidden(row.children, !visible || parent_hidden);
      found = true;
    } else {
      row.parent_hidden = parent_hidden;
      if (walk_visibility(row.children, id, visible, parent_hidden || !row.visible)) found = true;
    }
  }
  return found;
}

}  // namespace

// The locked pointer keeps the engine alive until the commands return. The refresh runs even when
// the engine is already gone.
void WexoLayersVM::performThenRefresh(const std::function<void(WexoLayersEngine&)>& commands) {
  if (std::shared_ptr<WexoLayersEngine> engine = js.lock()) commands(*engine);
  refreshNow();
}

bool WexoLayersVM::applyObjectVisibility(const std::string& id, bool visible) {
  bool found = false;
  layers.modify([&](std::vector<WexoLayer>& list) {
    for (WexoLayer& layer : list) {
      // A hidden layer acts as a hidden parent for its top-level rows. The search ends at the
      // first layer that holds the id.
      if (walk_visibility(layer.objects, id, visible, !layer.visible)) {
        found = true;
        return;
      }
    }
  });
  return found;
}

void WexoLayersVM::selectObject(const std::string& id, bool toggle) {
  footerTarget.set(FooterTarget::object);
  performThenRefresh([&](WexoLayersEngine& e) { e.js_select_element_ids_a({id}, toggle); });
}

void WexoLayersVM::selectLayer(const std::string& name) {
  footerTarget.set(FooterTarget::layer);
  performThenRefresh([&](WexoLayersEngine& e) { e.js_layer_select_a(name); });
}

void WexoLayersVM::selectLayerContents(const std::string& name, bool toggle) {
  footerTarget.set(FooterTarget::layer);
  if (!toggle) {
    performThenRefresh([&](WexoLayersEngine& e) { e.js_layer_select_all_a(name); });
    return;
  }
  std::vector<std::string> ids;
  for (const WexoLayer& layer : layers()) {
    if (layer.name != name) continue;
    // Top-level rows are enough for the toggle. The engine flips each id by itself, so with one of
    // two rows selected, the other one ends up selected.
    for (const WexoLayerObject& row : layer.objects) ids.push_back(row.id);
    break;
  }
  // An empty layer sends no command and starts no refresh, though the footer target has already
  // moved.
  if (ids.empty()) return;
  performThenRefresh([&](WexoLayersEngine& e) { e.js_select_element_ids_a(ids, true); });
}

void WexoLayersVM::setLayerVisible(const std::string& name, bool visible) {
  // Sets the flag on the row before the engine is asked, so the palette shows the change at once.
  // An unknown name changes no row here but is still sent.
  layers.modify([&](std::vector<WexoLayer>& list) {
    auto it = std::find_if(list.begin(), list.end(), [&](const WexoLayer& l) { return l.name == name; });
    if (it != list.end()) it->visible = visible;
  });
  performThenRefresh([&](WexoLayersEngine& e) { e.js_layer_set_visible_a(name, visible); });
}

void WexoLayersVM::setLayerLocked(const std::string& name, bool locked) {
  performThenRefresh([&](WexoLayersEngine& e) { e.js_layer_set_locked_a(name, locked); });
}

void WexoLayersVM::setObjectVisible(const WexoLayerObject& row, bool visible) {
  // Copied because row may be a reference into layers, which the next steps modify.
  const WexoLayerObject target = row;
  // Worked out before any change, while the selection is still the one the user sees. Showing a
  // row never deselects.
  const bool deselect = !visible && shares_id(target, selected_ids());
  applyObjectVisibility(target.id, visible);
  performThenRefresh([&](WexoLayersEngine& e) {
    // If the engine refuses to deselect, the element is not hidden, and the refresh then reads the
    // document as it stands.
    if (deselect && !e.js_deselect_all_a()) return;
    e.js_element_set_visible_a(own_ids(target), visible);
  });
}

void WexoLayersVM::setObjectLocked(const WexoLayerObject& row, bool locked) {
  const WexoLayerObject target = row;
  const bool deselect = locked && shares_id(target, selected_ids());
  performThenRefresh([&](WexoLayersEngine& e) {
    // The same rule as for hiding: a selected row is locked only after the deselection has
    // succeeded. The lock flag is not changed on the row ahead of the refresh.
    if (deselect && !e.js_deselect_all_a()) return;
    e.js_element_set_locked_a(own_ids(target), locked);
  });
}

void WexoLayersVM::setAllLayersVisible(bool visible) {
  // The names are gathered first, so the engine loop does not walk layers() while commands run.
  std::vector<std::string> names;
  for (const WexoLayer& layer : layers()) names.push_back(layer.name);
  layers.modify([&](std::vector<WexoLayer>& list) {
    for (WexoLayer& layer : list) layer.visible = visible;
  });
  performThenRefresh([&](WexoLayersEngine& e) {
    for (const std::string& name : names) {
      // The first refusal ends the loop, and layers already changed stay changed.
      if (!e.js_layer_set_visible_a(name, visible)) return;
    }
  });
}

void WexoLayersVM::setAllLayersLocked(bool locked) {
  std::vector<std::string> names;
  for (const WexoLayer& layer : layers()) names.push_back(layer.name);
  performThenRefresh([&](WexoLayersEngine& e) {
    for (const std::string& name : names) {
      if (!e.js_layer_set_locked_a(name, locked)) return;
    }
  });
}

void WexoLayersVM::newLayer() {
  footerTarget.set(FooterTarget::layer);
  performThenRefresh([](WexoLayersEngine& e) { e.js_layer_create_a(""); });
}

void WexoLayersVM::deleteLayer(const std::string& name) {
  performThenRefresh([&](WexoLayersEngine& e) { e.js_layer_delete_a(name); });
}

void WexoLayersVM::moveLayer(const std::string& name, std::int64_t delta) {
  performThenRefresh([&](WexoLayersEngine& e) { e.js_layer_move_a(name, delta); });
}

void WexoLayersVM::moveSelection(bool up) {
  // With nothing selected there is nothing to move, so neither a command nor a refresh is sent.
  if (selected_ids().empty()) return;
  performThenRefresh([up](WexoLayersEngine& e) { up ? e.js_move_up_a() : e.js_move_down_a(); });
}

void WexoLayersVM::duplicateCurrentLayer() {
  const WexoLayer* current = currentLayer();
  if (!current) return;
  const std::string name = current->name;
  std::set<std::string> taken;
  for (const WexoLayer& layer : layers()) taken.insert(layer.name);
  std::string copy = name + " copy";
  // Counts up until a name is free: with "Sky" and "Sky copy" present, the result is "Sky copy 2".
  for (int n = 2; taken.count(copy); ++n) copy = name + " copy " + std::to_string(n);
  performThenRefresh([&](WexoLayersEngine& e) { e.js_layer_clone_a(name, copy); });
}

void WexoLayersVM::mergeDown(const std::string& name) {
  performThenRefresh([&](WexoLayersEngine& e) { e.js_layer_merge_down_a(name); });
}

void WexoLayersVM::mergeAllLayers() {
  performThenRefresh([](WexoLayersEngine& e) { e.js_layer_merge_all_a(); });
}

void WexoLayersVM::reverseLayerOrder() {
  performThenRefresh([](WexoLayersEngine& e) { e.js_layers_reverse_a(); });
}

void WexoLayersVM::setLayerOptions(const std::string& old_name, const std::string& name, const std::string& color,
                                   bool visible, bool locked) {
  if (std::shared_ptr<WexoLayersEngine> engine = js.lock()) {
    engine->js_layer_set_options_a(old_name, name, color, visible, locked);
  }
  // Cancels the pending refresh and reads directly instead of through performThenRefresh, because
  // the tests below need layers() as it is after the command.
  refresh_task_.cancel();
  refresh();
  if (name == old_name || !expanded_.count(old_name)) return;
  const auto has = [&](const std::string& n) {
    return std::any_of(layers().begin(), layers().end(), [&](const WexoLayer& l) { return l.name == n; });
  };
  // The new name present and the old one gone shows that the rename took effect. After a refusal
  // the expanded state stays under the old name.
  if (!has(name) || has(old_name)) return;
  will_change();
  expanded_.erase(old_name);
  expanded_.insert(name);
  storeExpanded();
}

// Turns a drop onto another row into a direction and a number of steps within the shared sibling
// list.
void WexoLayersVM::reorderObject(const std::string& dragged, const std::string& target) {
  if (dragged == target) return;
  const std::optional<std::vector<std::string>> ids = siblingIds(dragged, target);
  if (!ids) return;
  const auto d = std::find(ids->begin(), ids->end(), dragged) - ids->begin();
  const auto t = std::find(ids->begin(), ids->end(), target) - ids->begin();
  if (d == t) return;
  const std::int64_t steps = std::abs(d - t);
  // Dragging from position 3 to position 1 gives "Up" with 2 steps, and from 1 to 3 gives "Down"
  // with 2.
  const std::string direction = d > t ? "Up" : "Down";
  if (std::shared_ptr<WexoLayersEngine> engine = js.lock()) {
    if (engine->js_reorder_element_a(dragged, direction, steps)) {
      engine->js_select_element_ids_a({dragged}, false);
    } else {
      // js_reorder_a takes no element id and works on the selection, so the dragged element must
      // be the only one selected before it runs.
      engine->js_select_element_ids_a({dragged}, false);
      engine->js_reorder_a(direction, steps);
      // Selected once more after the move, so both branches end by asking for the dragged element
      // as the sole selection.
      engine->js_select_element_ids_a({dragged}, false);
    }
  }
  refreshNow();
}

}  // namespace brenlow
