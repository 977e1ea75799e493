#include "Brenlow/models/dialogs/WexoFilterGalleryDialog.h"

#include <algorithm>
#include <utility>

#include "Brenlow/models/dialogs/WexoFilterGalleryParamEditor.h"
#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using photodoc::filters::FilterParam;
using photodoc::filters::FilterSpec;

const FilterSpec* spec_of(const WexoFilterGalleryEffect& effect) {
  return skiabridge::WexoDivuzModel::filterSpec(effect.filterId);
}

}  // namespace

WexoFilterGalleryDialog::WexoFilterGalleryDialog(Config config, platform::UserDefaults& defaults)
    : config_(std::move(config)), defaults_(defaults), chain_(config_.chain) {
  if (!chain_.empty()) selection_ = chain_.back().id;
}

void WexoFilterGalleryDialog::setOptionHeld(bool held) {
  if (held == optionHeld_) return;
  will_change();
  optionHeld_ = held;
}

std::optional<std::size_t> WexoFilterGalleryDialog::selectedIndex() const {
  if (!selection_) return std::nullopt;
  for (std::size_t i = 0; i < chain_.size(); ++i)
    if (chain_[i].id == *selection_) return i;
  return std::nullopt;
}

std::size_t WexoFilterGalleryDialog::enabledCount() const {
  return static_cast<std::size_t>(
      std::count_if(chain_.begin(), chain_.end(), [](const WexoFilterGalleryEffect& e) { return e.enabled; }));
}

std::string WexoFilterGalleryDialog::countText() const {
  return std::to_string(enabledCount()) + " of " + std::to_string(chain_.size()) + " on";
}

std::string WexoFilterGalleryDialog::effectTitle(const WexoFilterGalleryEffect& effect) {
  const FilterSpec* spec = spec_of(effect);
  return spec ? spec->label : effect.filterId;
}

nlohmann::json WexoFilterGalleryDialog::chainDictionaries() const {
  nlohmann::json entries = nlohmann::json::array();
  for (const WexoFilterGalleryEffect& effect : chain_) entries.push_back(effect.dictionary());
  return entries;
}

void WexoFilterGalleryDialog::setChain(Chain chain) {
  if (chain == chain_) return;
  will_change();
  chain_ = std::move(chain);
  scheduleRender(false);
}

void WexoFilterGalleryDialog::addEffect(const std::string& filterId) {
  const FilterSpec* spec = skiabridge::WexoDivuzModel::filterSpec(filterId);
  if (!spec) return;
  WexoFilterGalleryEffect effect;
  effect.id = platform::random_uuid_text();
  effect.filterId = filterId;
  effect.values = WexoFilterParamDialog::storedValues(*spec, defaults_).numbers;
  Chain next = chain_;
  next.push_back(effect);
  will_change();
  selection_ = effect.id;
  setChain(std::move(next));
}

void WexoFilterGalleryDialog::select(const std::string& effectId) {
  if (selection_ == effectId) return;
  will_change();
  selection_ = effectId;
}

void WexoFilterGalleryDialog::toggleEffect(std::size_t index) {
  if (index >= chain_.size()) return;
  Chain next = chain_;
  next[index].enabled = !next[index].enabled;
  setChain(std::move(next));
}

void WexoFilterGalleryDialog::moveEffect(std::size_t index, int step) {
  if (step != -1 && step != 1) return;
  if (index >= chain_.size()) return;
  if (step < 0 ? index == 0 : index + 1 >= chain_.size()) return;
  Chain next = chain_;
  std::swap(next[index], next[step < 0 ? index - 1 : index + 1]);
  setChain(std::move(next));
}

void WexoFilterGalleryDialog::deleteEffect(std::size_t index) {
  if (index >= chain_.size()) return;
  Chain next = chain_;
  const bool wasSelected = selection_ == next[index].id;
  next.erase(next.begin() + static_cast<std::ptrdiff_t>(index));
  if (wasSelected) {
    will_change();
    selection_ = next.empty() ? std::nullopt : std::optional<std::string>(next.back().id);
  }
  setChain(std::move(next));
}

double WexoFilterGalleryDialog::currentValue(const FilterParam& param, std::size_t index) const {
  if (index >= chain_.size()) return param.def;
  auto found = chain_[index].values.find(param.key);
  return found == chain_[index].values.end() ? param.def : found->second;
}

void WexoFilterGalleryDialog::setValue(const FilterParam& param, std::size_t index, double value) {
  if (index >= chain_.size()) return;
  // max last, so a range with min above max gives max.
  double v = std::min(std::max(value, param.min), param.max);
  auto found = chain_[index].values.find(param.key);
  if (found != chain_[index].values.end() && found->second == v) return;
  Chain next = chain_;
  next[index].values[param.key] = v;
  if (validationMessage_) {
    will_change();
    validationMessage_.reset();
  }
  setChain(std::move(next));
}

void WexoFilterGalleryDialog::setCheckedValue(const FilterParam& param, std::size_t index, double value) {
  if (index >= chain_.size()) return;
  if (!(value >= param.min && value <= param.max)) {
    will_change();
    validationMessage_ = param.label + " must be between " + WexoFilterParamDialog::valueText(param.min, param) +
                         " and " + WexoFilterParamDialog::valueText(param.max, param) + ".";
    return;
  }
  if (validationMessage_) {
    will_change();
    validationMessage_.reset();
  }
  auto found = chain_[index].values.find(param.key);
  if (found != chain_[index].values.end() && found->second == value) return;
  Chain next = chain_;
  next[index].values[param.key] = value;
  setChain(std::move(next));
}

void WexoFilterGalleryDialog::storeChainValues() {
  // The effect's numbers go over what the filter has stored, so a custom
  // kernel or depth mask set in the filter's own dialog survives.
  for (const WexoFilterGalleryEffect& effect : chain_) {
    const FilterSpec* spec = spec_of(effect);
    if (!spec) continue;
    WexoFilterParamValues stored = WexoFilterParamDialog::storedValues(*spec, defaults_);
    for (const auto& [key, value] : effect.values) stored.numbers[key] = value;
    WexoFilterParamDialog::storeValues(stored, *spec, defaults_);
  }
}

void WexoFilterGalleryDialog::confirm() {
  if (!canConfirm()) return;
  storeChainValues();
  if (config_.onOK) config_.onOK(chain_);
}

void WexoFilterGalleryDialog::applyAsSmartFilters() {
  if (!canConfirm()) return;
  storeChainValues();
  if (config_.onSmart) config_.onSmart(chain_);
}

void WexoFilterGalleryDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (config_.onCancel) config_.onCancel();
    return;
  }
  will_change();
  selection_.reset();
  validationMessage_.reset();
  setChain({});
}

void WexoFilterGalleryDialog::appeared() {
  if (config_.requestThumbnails) config_.requestThumbnails(config_.catalog);
  scheduleRender(true);
}

void WexoFilterGalleryDialog::scheduleRender(bool immediate) {
  renderTask_.cancel();
  nlohmann::json snapshot = chainDictionaries();
  auto submit = config_.submitChain;
  renderTask_ = platform::Timer::once(immediate ? std::chrono::milliseconds(0) : kEditSettleDelay,
                                      [submit, snapshot = std::move(snapshot)] {
                                        if (submit) submit(snapshot);
                                      });
}

}  // namespace brenlow
