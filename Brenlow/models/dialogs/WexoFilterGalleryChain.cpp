/*
 * Edits an ordered list of effects and keeps the selection as an effect id rather than an index,
 * so reordering leaves it on the same effect. An index past the end changes nothing. Nothing is
 * notified here; a caller finds out what changed by comparing before and after.
 */
#include "Brenlow/models/dialogs/WexoFilterGalleryChain.h"

#include <algorithm>
#include <utility>

namespace brenlow {

WexoFilterGalleryChain::WexoFilterGalleryChain(std::vector<WexoFilterGalleryEffect> initial)
    : effects_(std::move(initial)) {
  if (!effects_.empty()) selection_ = effects_.back().id;
}

std::optional<std::size_t> WexoFilterGalleryChain::selectedIndex() const {
  if (!selection_) return std::nullopt;
  for (std::size_t i = 0; i < effects_.size(); ++i)
    if (effects_[i].id == *selection_) return i;
  return std::nullopt;
}

std::size_t WexoFilterGalleryChain::enabledCount() const {
  return static_cast<std::size_t>(
      std::count_if(effects_.begin(), effects_.end(), [](const WexoFilterGalleryEffect& e) { return e.enabled; }));
}

std::string WexoFilterGalleryChain::countText() const {
  return std::to_string(enabledCount()) + " of " + std::to_string(effects_.size()) + " on";
}

void WexoFilterGalleryChain::addEffect(const photodoc::filters::FilterSpec& spec,
                                       const platform::UserDefaults& defaults) {
  effects_.push_back(WexoFilterGalleryEffect::withStoredValues(spec, defaults));
  selection_ = effects_.back().id;
}

// The id is stored unchecked; when no effect has it, selectedIndex() returns none.
void WexoFilterGalleryChain::select(const std::string& effectId) { selection_ = effectId; }

void WexoFilterGalleryChain::toggleEffect(std::size_t index) {
  if (index < effects_.size()) effects_[index].enabled = !effects_[index].enabled;
}

void WexoFilterGalleryChain::moveEffect(std::size_t index, int step) {
  if (step != -1 && step != 1) return;
  if (index >= effects_.size()) return;
  // With three effects, index 0 step -1 and index 2 step +1 (2 + 1 >= 3) stop here, while index 1
  // step +1 swaps places 1 and 2.
  if (step < 0 ? index == 0 : index + 1 >= effects_.size()) return;
  std::swap(effects_[index], effects_[step < 0 ? index - 1 : index + 1]);
}

void WexoFilterGalleryChain::deleteEffect(std::size_t index) {
  if (index >= effects_.size()) return;
  // Must be read before the erase, after which `index` means the following effect or lies past the
  // end.
  const bool wasSelected = selection_ && *selection_ == effects_[index].id;
  effects_.erase(effects_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!wasSelected) return;
  if (effects_.empty()) selection_.reset();
  else selection_ = effects_.back().id;
}

bool WexoFilterGalleryChain::setValue(std::size_t index, const std::string& key, double value) {
  if (index >= effects_.size()) return false;
  // Inserts the key when the effect lacks it and does no range check; clamping or refusing is up
  // to the caller.
  effects_[index].values[key] = value;
  return true;
}

void WexoFilterGalleryChain::reset() {
  effects_.clear();
  selection_.reset();
}

}  // namespace brenlow
