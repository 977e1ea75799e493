#pragma once

// One Blend If bar of the Blending Options dialog: a slider view on a
// binding of four values. Values come in through sync() without calling the
// view's change block, and every pointer change goes out as one value
// record. WexoBlendIfBarWidget shows it. Main thread only.

#include <memory>

#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoBlendIfSliderView.h"
#include "Brenlow/models/controls/WexoBlendIfValues.h"

namespace brenlow {

class WexoBlendIfSkiaBar {
 public:
  explicit WexoBlendIfSkiaBar(WexoBinding<WexoBlendIfValues> values);

  // Sets each handle of the view that differs, in the order lowA, lowB,
  // highA, highB, so that values already shown cause no redraw.
  static void sync(const WexoBlendIfValues& values, WexoBlendIfSliderView& into);

  WexoBlendIfSliderView& view() { return *view_; }
  const std::shared_ptr<WexoBlendIfSliderView>& sharedView() const { return view_; }
  // The owner's refresh: a new binding, its values pushed into the view.
  void update(WexoBinding<WexoBlendIfValues> values);

 private:
  std::shared_ptr<WexoBlendIfSliderView> view_ = std::make_shared<WexoBlendIfSliderView>();
  // The binding of the latest update; the view's change block writes it.
  std::shared_ptr<WexoBinding<WexoBlendIfValues>> values_;
};

}  // namespace brenlow
