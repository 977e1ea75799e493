/*
 * Works out which blend keys the menu offers and passes the user's choice to the binding. sync()
 * computes the list from the configuration and the bound key and stores it; boundIndex() searches
 * that stored list, so sync() has to run first after a change. The selection itself is read from
 * the binding each time, not kept here.
 */
#include "Brenlow/models/controls/WexoBlendModePopup.h"

#include <algorithm>

#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/compositor/layer_blend.h"

namespace brenlow {

namespace {

// Rows with menu position 0 are left out of both lists. Pointers are sorted, so the engine's table
// keeps its own order.
std::vector<std::string> menu_list(bool standard_only) {
  std::vector<const photodoc::LayerBlendEntry*> rows;
  for (const photodoc::LayerBlendEntry& row : photodoc::layer_blend_table())
    if (row.menu_position != 0 && (!standard_only || row.standard_menu)) rows.push_back(&row);
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->menu_position < b->menu_position; });
  std::vector<std::string> keys;
  for (const auto* row : rows) keys.emplace_back(row->key);
  return keys;
}

}  // namespace

const std::vector<std::string>& WexoBlendModePopup::standardKeys() {
  static const std::vector<std::string> keys = menu_list(true);
  return keys;
}

const std::vector<std::string>& WexoBlendModePopup::extendedKeys() {
  static const std::vector<std::string> keys = menu_list(false);
  return keys;
}

std::string WexoBlendModePopup::title(const std::string& key) { return skiabridge::WexoDivuzModel::blendName(key); }

bool WexoBlendModePopup::keyAvailable(const std::string& key) const {
  return std::find(config_.unavailableKeys.begin(), config_.unavailableKeys.end(), key) == config_.unavailableKeys.end();
}

std::vector<std::string> WexoBlendModePopup::menuKeys() const {
  // This is a copy, so the insert and the append below do not alter the shared static lists.
  std::vector<std::string> keys = config_.photoshopModes ? extendedKeys() : standardKeys();
  if (config_.isGroup) keys.insert(keys.begin(), std::string(photodoc::layer_blend_entry(photodoc::kBlendPassThrough).key));
  const std::string bound = config_.selection();
  if (!bound.empty() && std::find(keys.begin(), keys.end(), bound) == keys.end()) keys.push_back(bound);
  return keys;
}

bool WexoBlendModePopup::sync() {
  std::vector<std::string> keys = menuKeys();
  // Order counts too. Selecting another key that is already listed usually leaves the list equal,
  // and only boundIndex() changes.
  if (keys == current_keys_) return false;
  current_keys_ = std::move(keys);
  return true;
}

std::optional<int> WexoBlendModePopup::boundIndex() const {
  const std::string bound = config_.selection();
  auto it = std::find(current_keys_.begin(), current_keys_.end(), bound);
  // Also the result before the first sync(), while the stored list is still empty.
  if (it == current_keys_.end()) return std::nullopt;
  return static_cast<int>(it - current_keys_.begin());
}

void WexoBlendModePopup::picked(const std::string& key) {
  // Choosing the current entry again does not run the binding's setter.
  if (config_.selection() != key) config_.selection(key);
}

void WexoBlendModePopup::highlighted(const std::optional<std::string>& key) {
  if (config_.onHighlight) config_.onHighlight(key);
}

// Tells the owner that no key is under the pointer any more; a choice arrives separately through
// picked().
void WexoBlendModePopup::menuClosed() {
  if (config_.onHighlight) config_.onHighlight(std::nullopt);
}

}  // namespace brenlow
