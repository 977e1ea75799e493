/*
 * Edits a shared image effects model through three check boxes and four slider rows. Each control
 * is bound to one field of the model by pointer and writes it at once, so the callbacks find the
 * current values there. Cancel puts no old values back here; it only runs its callback.
 */
#include "Brenlow/dialogs/vector/WexoImageEffectsDialogView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/dialogs/vector/WexoVectorEffectDialogViews.h"
#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

WexoImageEffectsDialogView::WexoImageEffectsDialogView(std::shared_ptr<WexoImageEffectsModel> model,
                                                       std::function<void()> onCancel, std::function<void()> onRemove,
                                                       std::function<void()> onOK, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setObjectName("wexo.imageEffects");
  auto* switch_row = new QWidget();
  auto* switches = new QHBoxLayout(switch_row);
  switches->setContentsMargins(0, 0, 0, 0);
  switches->setSpacing(16);
  // The handlers below keep pointers to fields of this object, so it must stay the same object
  // while the view lives; model_ holds it.
  WexoImageEffectsModel* m = model_.get();
  // The order is the one switches() promises to its callers.
  for (auto [title, field] : {std::pair{"Grayscale", &m->grayscale}, std::pair{"Sepia", &m->sepia},
                              std::pair{"Invert", &m->invert}}) {
    auto* box = new QCheckBox(QString::fromStdString(utilities::localized(title)));
    box->setChecked(*field);
    bool* target = field;
    connect(box, &QCheckBox::toggled, this, [target](bool on) { *target = on; });
    switches->addWidget(box);
    switches_.push_back(box);
  }
  switches->addStretch(1);

  WexoVectorDialogParts parts;
  parts.heading = utilities::localized("Image Effects");
  parts.width = 380;
  parts.rows.push_back(switch_row);
  // One slider row: the caption, the model field it edits, the unit shown and the two ends of its
  // range.
  struct Amount {
    const char* label;
    double* field;
    const char* unit;
    double low, high;
  };
  // Also the order of rows(). The percentages run from -100 to 100 and blur from 0 to 50 points.
  for (const Amount& a : {Amount{"Brightness", &m->brightness, "%", -100, 100},
                          Amount{"Contrast", &m->contrast, "%", -100, 100},
                          Amount{"Saturation", &m->saturation, "%", -100, 100}, Amount{"Blur", &m->blur, "pt", 0, 50}}) {
    // Copied out because the list this loop walks is gone after it, while the row's handler needs
    // the pointer for as long as the row lives.
    double* target = a.field;
    auto* row = new WexoDialogSliderRow(a.label, *a.field, a.unit, a.low, a.high, [target](double v) { *target = v; });
    parts.rows.push_back(row);
    rows_.push_back(row);
  }
  parts.texts = {utilities::localized("Applied as a non-destructive SVG filter to every selected object.")};
  parts.onCancel = std::move(onCancel);
  parts.onOK = std::move(onOK);
  // Keeps the footer buttons out of the focus order; Remove is made here and so gets the same
  // policy by hand below.
  parts.footerFocusable = false;
  remove_ = new QPushButton(QString::fromStdString(utilities::localized("Remove Effects")));
  remove_->setObjectName("wexo.imageEffects.remove");
  remove_->setFocusPolicy(Qt::NoFocus);
  // In a QDialog an auto-default button can be pressed by Return, which must not remove the
  // effects.
  remove_->setAutoDefault(false);
  remove_->setMinimumWidth(68);
  // Destructive: it takes the effect off whatever the switches show.
  remove_->setStyleSheet("QPushButton { color: #c0392b; }");
  connect(remove_, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] {
    if (onRemove) onRemove();
  });
  parts.footerLeading = remove_;
  fillWithVectorDialogFrame(this, parts);
}

}  // namespace brenlow
