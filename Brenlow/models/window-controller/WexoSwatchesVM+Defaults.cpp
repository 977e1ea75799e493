// The default swatch set of new documents: saving the library as it, and
// resetting a document's library to it.
#include <algorithm>

#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "Brenlow/models/swatch-library/swatch_library_upkeep.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"

namespace brenlow {

WexoDefaultSwatchesStore& WexoSwatchesVM::defaultStore() const {
  return default_store_ ? *default_store_ : WexoDefaultSwatchesStore::shared();
}

bool WexoSwatchesVM::saveAsDefaultSwatches(std::string* why) {
  // Stays noLibrary when the load has not completed or the list is empty, so `why` still gets a
  // sentence.
  WexoDefaultSwatchesStore::StoreError error = WexoDefaultSwatchesStore::StoreError::noLibrary;
  std::string detail;
  if (load_completed_ && !swatches().empty()) {
    // Tint colours and the group order are brought up to date first, since the store is handed the
    // list as it stands.
    refreshTints();
    storeGroupOrder();
    if (defaultStore().save(swatches(), tombs_, &error, &detail)) return true;
  }
  if (why) *why = detail.empty() ? WexoDefaultSwatchesStore::sentence(error) : detail;
  return false;
}

void WexoSwatchesVM::resetSwatches() {
  if (!load_completed_ || swatches().empty() || !js_.lock()) return;
  const std::optional<WexoDefaultSwatchesFile>& saved = defaultStore().saved();
  const bool useSaved = saved && !saved->swatches.empty();
  std::vector<WexoSwatch> set = useSaved ? saved->swatches : builtInSwatches();
  std::set<std::string> keep;
  for (const WexoSwatch& swatch : set) keep.insert(swatch.id);
  // The ids the new set lacks, which the step unlinks: with a and b now, and b and c in the set,
  // only a is listed.
  std::vector<std::string> dropped;
  for (const WexoSwatch& swatch : swatches()) {
    if (!keep.contains(swatch.id)) dropped.push_back(swatch.id);
  }
  swatches.set(std::move(set));
  // Must come before commitStep, which writes the group order from the declared groups and would
  // otherwise carry the old names into the new set.
  rebuildDeclaredGroups();
  tombs_ = useSaved ? std::set<std::string>(saved->tombs.begin(), saved->tombs.end()) : std::set<std::string>();
  commitStep({"Reset Swatches", true, {}, std::move(dropped)});
  load(true);
}

}  // namespace brenlow
