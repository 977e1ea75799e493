/*
 * Delays previews with a restarting timer and ends them exactly once. `update` leads through the
 * timer to `preview_step`; `commit` and `revert` share `finish`, after which further calls do
 * nothing.
 */
#include "Brenlow/models/dialogs/WexoTextValuePreview.h"

#include <utility>

namespace brenlow {

WexoTextValuePreview::WexoTextValuePreview(Operations operations, double original)
    : operations_(std::move(operations)), original_(original), last_applied_(original) {}

void WexoTextValuePreview::update(double value) {
  if (finished_) return;
  debounce_.cancel();
  // The waiting timer must not keep this object alive or reach it once destroyed.
  std::weak_ptr<WexoTextValuePreview> weak = weak_from_this();
  debounce_ = platform::Timer::once(kDelay, [weak, value] {
    if (std::shared_ptr<WexoTextValuePreview> self = weak.lock()) self->preview_step(value);
  });
}

// The operations answer synchronously on the main thread, so steps already
// run one after another in the order they were asked for.
void WexoTextValuePreview::preview_step(double value) {
  // From a start of 10, going to 12 and back within the delay shows nothing.
  if (finished_ || value == last_applied_) return;
  if (operations_.preview) operations_.preview(value);
  last_applied_ = value;
  ++steps_;
}

void WexoTextValuePreview::commit(double value) { finish(value); }

void WexoTextValuePreview::revert() { finish(std::nullopt); }

void WexoTextValuePreview::finish(std::optional<double> value) {
  if (finished_) return;
  // Set before the operations run, so a call back into this object is ignored.
  finished_ = true;
  debounce_.cancel();
  // The preview is taken back before `apply`, so the final value isn't set on top of it.
  if (steps_ > 0 && operations_.clear) operations_.clear();
  steps_ = 0;
  if (value && *value != original_ && operations_.apply) operations_.apply(*value);
}

}  // namespace brenlow
