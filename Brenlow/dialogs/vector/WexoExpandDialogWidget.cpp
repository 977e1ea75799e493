/*
 * Builds the Expand dialog around one check box. The box writes its state to model_, and the
 * shared dialog frame's Cancel and OK go to the same model, which was given the caller's two
 * callbacks.
 */
#include "Brenlow/dialogs/vector/WexoExpandDialogWidget.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

WexoExpandDialogWidget::WexoExpandDialogWidget(std::function<void()> onCancel, std::function<void(bool)> onOK,
                                               QWidget* parent)
    : QWidget(parent), model_(std::move(onCancel), std::move(onOK)) {
  outline_ = new QCheckBox(QString::fromStdString(utilities::localized("Convert strokes to filled outlines")));
  outline_->setObjectName("wexo.expand.outline");
  // The box takes its first state from the model before toggled is connected, so showing it does
  // not count as an edit.
  outline_->setChecked(model_.outlineStroke());
  connect(outline_, &QCheckBox::toggled, this, [this](bool on) { model_.setOutlineStroke(on); });
  WexoVectorDialogParts parts;
  parts.heading = "Expand";
  parts.width = 340;
  QWidget* intro =
      makeVectorNote(utilities::localized("Groups are flattened to their shapes and every shape becomes a path."), 11);
  parts.rows = {intro, outline_};
  parts.texts = {"Off, the expanded paths keep their live stroke. On, every stroke — straight or curved, including "
                 "circles and ellipses — becomes a filled outline band."};
  // Both closures use model_ through this, so they may run only while the widget lives.
  parts.onCancel = [this] { model_.cancel(); };
  parts.onOK = [this] { model_.ok(); };
  fillWithVectorDialogFrame(this, parts);
}

}  // namespace brenlow
