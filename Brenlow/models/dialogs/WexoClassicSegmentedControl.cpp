/*
 * Keeps one on/off flag per segment and passes clicks on to the owner. A click changes the flags
 * in pick and then calls onSelect, while a new value from the owner goes through update, which
 * sets the flags again from its selection.
 */
#include "Brenlow/models/dialogs/WexoClassicSegmentedControl.h"

#include "Brenlow/models/dialogs/dialog_layout.h"

namespace brenlow {

// tracking_ and states_ read config_, not the moved-from parameter, which works because config_ is
// declared first.
WexoClassicSegmentedControl::WexoClassicSegmentedControl(Config config)
    : config_(std::move(config)), tracking_(config_.tracking), states_(config_.symbols.size(), false) {
  follow_selection();
}

double WexoClassicSegmentedControl::width() const {
  return classicSegmentedWidth(count(), config_.segmentWidth);
}

std::string WexoClassicSegmentedControl::name(int index) const {
  if (index >= 0 && static_cast<std::size_t>(index) < config_.names.size()) return config_.names[index];
  return config_.symbols.at(index);
}

std::optional<std::string> WexoClassicSegmentedControl::tooltip(int index) const {
  if (index >= 0 && static_cast<std::size_t>(index) < config_.tooltips.size()) return config_.tooltips[index];
  return std::nullopt;
}

void WexoClassicSegmentedControl::pick(int index) {
  if (index < 0 || index >= count()) return;
  if (tracking_ == Tracking::selectOne)
    for (int i = 0; i < count(); ++i) states_[i] = i == index;
  else if (tracking_ == Tracking::selectAny)
    states_[index] = !states_[index];
  if (config_.onSelect) config_.onSelect(index);
}

void WexoClassicSegmentedControl::update(Config config) {
  // Symbols, tooltips and names stay as first given, so states_ keeps one flag per symbol.
  config.symbols = config_.symbols;
  config.tooltips = config_.tooltips;
  config.names = config_.names;
  config_ = std::move(config);
  follow_selection();
}

void WexoClassicSegmentedControl::follow_selection() {
  if (tracking_ == Tracking::momentary) return;
  // An empty selection, or one past the last segment, turns all flags off.
  for (int i = 0; i < count(); ++i) states_[i] = config_.selection && *config_.selection == i;
}

}  // namespace brenlow
