#pragma once

// The Filter Gallery's editable chain: the effects in application order
// (first applied first) and the selected effect. Effects are added from the
// filter's last-used values, shown or hidden, moved one place, deleted and
// edited; the selection follows an effect by its id. A plain value owned
// by the gallery dialog; main thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterGalleryEffect.h"

namespace brenlow {

class WexoFilterGalleryChain {
 public:
  WexoFilterGalleryChain() = default;
  // Selects the last effect of `initial`.
  explicit WexoFilterGalleryChain(std::vector<WexoFilterGalleryEffect> initial);

  const std::vector<WexoFilterGalleryEffect>& effects() const { return effects_; }
  const std::optional<std::string>& selection() const { return selection_; }
  // The index of the selected effect; none when nothing (or a gone effect)
  // is selected.
  std::optional<std::size_t> selectedIndex() const;
  std::size_t enabledCount() const;
  // "2 of 3 on".
  std::string countText() const;

  // Appends an effect of `spec` from its last-used values and selects it.
  void addEffect(const photodoc::filters::FilterSpec& spec, const platform::UserDefaults& defaults);
  void select(const std::string& effectId);
  void toggleEffect(std::size_t index);
  // `step` -1 (earlier) or +1 (later): swaps with the neighbour when both
  // places exist, else nothing.
  void moveEffect(std::size_t index, int step);
  // Deleting the selected effect selects the new last one (none when empty).
  void deleteEffect(std::size_t index);
  // Sets one number of the effect at `index`; false for a bad index.
  bool setValue(std::size_t index, const std::string& key, double value);
  // Empties the chain and the selection.
  void reset();

  // The chain entries of every effect in order.
  nlohmann::json dictionaries() const { return filterGalleryChainDictionaries(effects_); }

 private:
  std::vector<WexoFilterGalleryEffect> effects_;
  std::optional<std::string> selection_;
};

}  // namespace brenlow
