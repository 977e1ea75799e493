/*
 * Scales one widget's default font with a text-size preference. Construction records the widget's
 * font, subscribes to the preference and applies the current size once; later changes arrive
 * through the observer. Each size is computed from the recorded font, so repeated changes do not
 * compound.
 */
#include "Brenlow/palettes/WexoUITextSizeScope.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brenlow {

WexoUITextSizeScope::WexoUITextSizeScope(WexoUITextSizePref& pref, QWidget* content)
    : QObject(content),
      pref_(pref),
      base_(content->font()),
      base_was_set_(content->testAttribute(Qt::WA_SetFont)) {
  QPointer<WexoUITextSizeScope> weak(this);
  observer_ = pref_.add_observer([weak](WexoUITextSize size) {
    if (weak) weak->apply(size);
  });
  apply(pref_.size());
}

WexoUITextSizeScope::~WexoUITextSizeScope() { pref_.remove_observer(observer_); }

QWidget* WexoUITextSizeScope::content() const { return static_cast<QWidget*>(parent()); }

WexoUITextSizeScope* WexoUITextSizeScope::wrap(QWidget* content, WexoUITextSizePref& pref) {
  if (!content) return nullptr;
  // A second scope would record the already scaled font as its base, so an existing one is
  // returned as it is and `pref` is then ignored.
  for (QObject* child : content->children()) {
    if (auto* scope = dynamic_cast<WexoUITextSizeScope*>(child)) return scope;
  }
  return new WexoUITextSizeScope(pref, content);
}

void WexoUITextSizeScope::apply(WexoUITextSize size) {
  QWidget* widget = content();
  const double scale = wexo_ui_text_scale(size);
  if (scale == 1.0) {
    // Back to the palette's own font, inherited again when it had none.
    widget->setFont(base_was_set_ ? base_ : QFont());
    return;
  }
  QFont scaled = base_;
  // A font sized in pixels reports a point size of -1 and takes the second branch: 11 px at a
  // scale of 1.2 gives 13.2, rounded to 13.
  if (base_.pointSizeF() > 0) {
    scaled.setPointSizeF(base_.pointSizeF() * scale);
  } else if (base_.pixelSize() > 0) {
    scaled.setPixelSize(std::max(1, static_cast<int>(std::lround(base_.pixelSize() * scale))));
  }
  widget->setFont(scaled);
}

}  // namespace brenlow
