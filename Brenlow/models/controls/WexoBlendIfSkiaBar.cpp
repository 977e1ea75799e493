/*
 * Ties a slider view to a binding of four levels. The binding sits in a shared box that the view's
 * callback also holds, so update() can replace its contents and later drags write to the new
 * binding without a new callback.
 */
#include "Brenlow/models/controls/WexoBlendIfSkiaBar.h"

namespace brenlow {

WexoBlendIfSkiaBar::WexoBlendIfSkiaBar(WexoBinding<WexoBlendIfValues> values)
    : values_(std::make_shared<WexoBinding<WexoBlendIfValues>>(std::move(values))) {
  sync((*values_)(), *view_);
  // The view owns this callback; a strong pointer to the view inside it would keep the view alive
  // forever.
  std::weak_ptr<WexoBlendIfSliderView> weak = view_;
  std::shared_ptr<WexoBinding<WexoBlendIfValues>> binding = values_;
  view_->onChange = [weak, binding] {
    if (auto view = weak.lock()) (*binding)(WexoBlendIfValues{view->lowA(), view->lowB(), view->highA(), view->highB()});
  };
}

void WexoBlendIfSkiaBar::sync(const WexoBlendIfValues& values, WexoBlendIfSliderView& into) {
  if (into.lowA() != values.lowA) into.setLowA(values.lowA);
  if (into.lowB() != values.lowB) into.setLowB(values.lowB);
  if (into.highA() != values.highA) into.setHighA(values.highA);
  if (into.highB() != values.highB) into.setHighB(values.highB);
}

void WexoBlendIfSkiaBar::update(WexoBinding<WexoBlendIfValues> values) {
  *values_ = std::move(values);
  sync((*values_)(), *view_);
}

}  // namespace brenlow
