/*
 * Turns user actions into edits of the effect chain and decides which of them notify observers,
 * request a render or end the dialog. Chain changes go through edit(), which tries them on a copy
 * and drops those that alter nothing. A change of the effects then schedules a delayed render, and
 * a newer one replaces the one still waiting. The endings hand the chain to the callbacks in the
 * config, and a callback that is not set is skipped.
 */
#include "Brenlow/models/dialogs/WexoFilterGalleryDialog.h"

#include <algorithm>
#include <utility>

#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "SkiaBridge/raster-facade/filters_job.h"

namespace brenlow {

namespace {

using photodoc::filters::FilterParam;
using photodoc::filters::FilterSpec;

}  // namespace

// chain_ copies config_.chain, so config_ keeps the starting chain unchanged while the user edits.
// `defaults` is held by reference and must outlive the dialog.
WexoFilterGalleryDialog::WexoFilterGalleryDialog(Config config, platform::UserDefaults& defaults)
    : config_(std::move(config)), defaults_(defaults), chain_(config_.chain) {}

// Because the change runs on a copy, a toggle with a bad index or a second select of the same
// effect ends as an equal chain and stays silent.
void WexoFilterGalleryDialog::edit(const std::function<void(WexoFilterGalleryChain&)>& change) {
  WexoFilterGalleryChain next = chain_;
  change(next);
  if (next.effects() == chain_.effects() && next.selection() == chain_.selection()) return;
  // Taken before the move below, which leaves nothing in `next` to compare.
  const bool effectsChanged = next.effects() != chain_.effects();
  // Sent before the assignment, so an observer that reads the chain during the call still sees the
  // old one.
  will_change();
  chain_ = std::move(next);
  if (effectsChanged) scheduleRender(false);
}

void WexoFilterGalleryDialog::setMessage(std::optional<std::string> message) {
  if (message == validationMessage_) return;
  will_change();
  validationMessage_ = std::move(message);
}

void WexoFilterGalleryDialog::setOptionHeld(bool held) {
  if (held == optionHeld_) return;
  will_change();
  optionHeld_ = held;
}

std::string WexoFilterGalleryDialog::effectTitle(const WexoFilterGalleryEffect& effect) {
  const FilterSpec* spec = skiabridge::FiltersJob::filterSpec(effect.filterId);
  return spec ? spec->label : effect.filterId;
}

void WexoFilterGalleryDialog::addEffect(const std::string& filterId) {
  const FilterSpec* spec = skiabridge::FiltersJob::filterSpec(filterId);
  if (!spec) return;
  edit([&](WexoFilterGalleryChain& chain) { chain.addEffect(*spec, defaults_); });
}

void WexoFilterGalleryDialog::select(const std::string& effectId) {
  edit([&](WexoFilterGalleryChain& chain) { chain.select(effectId); });
}

void WexoFilterGalleryDialog::toggleEffect(std::size_t index) {
  edit([&](WexoFilterGalleryChain& chain) { chain.toggleEffect(index); });
}

void WexoFilterGalleryDialog::moveEffect(std::size_t index, int step) {
  edit([&](WexoFilterGalleryChain& chain) { chain.moveEffect(index, step); });
}

void WexoFilterGalleryDialog::deleteEffect(std::size_t index) {
  edit([&](WexoFilterGalleryChain& chain) { chain.deleteEffect(index); });
}

double WexoFilterGalleryDialog::currentValue(const FilterParam& param, std::size_t index) const {
  if (index >= chain().size()) return param.def;
  auto found = chain()[index].values.find(param.key);
  return found == chain()[index].values.end() ? param.def : found->second;
}

// For a range of 0 to 1, a value of 3 becomes min(max(3, 0), 1) = 1 and is stored without a
// message.
void WexoFilterGalleryDialog::setValue(const FilterParam& param, std::size_t index, double value) {
  if (index >= chain().size()) return;
  // max last, so a range with min above max gives max.
  const double v = std::min(std::max(value, param.min), param.max);
  auto found = chain()[index].values.find(param.key);
  // An unchanged value ends here, before setMessage(), so it leaves the message line alone too.
  if (found != chain()[index].values.end() && found->second == v) return;
  setMessage(std::nullopt);
  edit([&](WexoFilterGalleryChain& chain) { chain.setValue(index, param.key, v); });
}

void WexoFilterGalleryDialog::setCheckedValue(const FilterParam& param, std::size_t index, double value) {
  if (index >= chain().size()) return;
  // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused as
  // well.
  if (!(value >= param.min && value <= param.max)) {
    setMessage(param.label + " must be between " + WexoFilterParamDialog::valueText(param.min, param) + " and " +
               WexoFilterParamDialog::valueText(param.max, param) + ".");
    return;
  }
  setMessage(std::nullopt);
  edit([&](WexoFilterGalleryChain& chain) { chain.setValue(index, param.key, value); });
}

void WexoFilterGalleryDialog::confirm() {
  if (!canConfirm()) return;
  // Stored before the callback runs, so the last-used values are already up to date when onOK is
  // called.
  storeFilterGalleryChainValues(chain(), defaults_);
  if (config_.onOK) config_.onOK(chain());
}

void WexoFilterGalleryDialog::applyAsSmartFilters() {
  if (!canConfirm()) return;
  storeFilterGalleryChainValues(chain(), defaults_);
  if (config_.onSmart) config_.onSmart(chain());
}

void WexoFilterGalleryDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (config_.onCancel) config_.onCancel();
    return;
  }
  setMessage(std::nullopt);
  // The emptied chain passes through edit(), so a render of the empty chain follows, unless the
  // chain was empty already.
  edit([](WexoFilterGalleryChain& chain) { chain.reset(); });
}

void WexoFilterGalleryDialog::appeared() {
  if (config_.requestThumbnails) config_.requestThumbnails(config_.catalog);
  scheduleRender(true);
}

// Restarts the wait on each call: edits at 0 ms and 40 ms give one request, at about 100 ms. An
// immediate call still goes through the timer, with a delay of zero.
void WexoFilterGalleryDialog::scheduleRender(bool immediate) {
  renderTask_.cancel();
  auto submit = config_.submitChain;
  // The callback holds its own copy of the function and of the chain as it is now, and so does not
  // touch the dialog when it fires. That is why any later change of the effects must schedule
  // again.
  renderTask_ = platform::Timer::once(immediate ? std::chrono::milliseconds(0) : kEditSettleDelay,
                                      [submit, snapshot = chainDictionaries()] {
                                        if (submit) submit(snapshot);
                                      });
}

}  // namespace brenlow
