/*
 * Shows the options of one transform, chosen by the dialog model's kind: scale, rotate, reflect or
 * shear. The controls hold no values of their own that matter; they read from the shared model
 * when built and write back through closures. Number fields are also given a closure that sends
 * the preview. The constructor assembles the rows, then adds the preview box and footer, and the
 * first show puts the focus in the first number field, if there is one.
 */
#include "Brenlow/dialogs/vector/WexoTransformPreviewDialogView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Brenlow/dialogs/vector/transform_fields.h"
#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

QString transform_text(const char* english) { return QString::fromStdString(utilities::localized(english)); }

}  // namespace

// The member pointer lets one builder serve every number: the field reads and writes through it
// and gets sendPreview() as its third closure. The closures hold a plain pointer, which is good
// while dialog_ keeps the model alive. Fields are recorded in the order built, and showEvent()
// relies on that to find the first.
QWidget* WexoTransformPreviewDialogView::number_row(const char* label, double WexoTransformPreviewDialog::*value,
                                                    const char* unit) {
  WexoTransformPreviewDialog* d = dialog_.get();
  auto* field = new WexoTransformNumField([d, value] { return d->*value; }, [d, value](double x) { d->*value = x; },
                                          [d] { d->sendPreview(); }, 80);
  fields_.push_back(field);
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* title = new QLabel(transform_text(label));
  title->setFixedWidth(84);
  title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(title);
  layout->addWidget(field);
  auto* suffix = new QLabel(QString::fromUtf8(unit));
  suffix->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(suffix);
  layout->addStretch(1);
  return row;
}

// Each choice pairs a shown title with the axis name the model stores. The order differs by use,
// so positions carry no fixed meaning: "horizontal" is index 1 for reflect but 0 for shear.
QWidget* WexoTransformPreviewDialogView::axis_row(bool reflect) {
  WexoTransformPreviewDialog* d = dialog_.get();
  // In the order shown; reflect names what the flip does.
  const std::vector<std::pair<std::string, std::string>> choices =
      reflect ? std::vector<std::pair<std::string, std::string>>{{"Vertical axis (flip horizontally)", "vertical"},
                                                                 {"Horizontal axis (flip vertically)", "horizontal"}}
              : std::vector<std::pair<std::string, std::string>>{{"Horizontal", "horizontal"},
                                                                 {"Vertical", "vertical"}};
  std::vector<std::string> titles;
  int chosen = 0;
  for (std::size_t k = 0; k < choices.size(); ++k) {
    titles.push_back(choices[k].first);
    // Matched by stored name, not position; an axis that matches neither leaves the first choice
    // selected.
    if (choices[k].second == d->axis()) chosen = int(k);
  }
  // The callback copies the choices, since it runs after this function has returned.
  return makeVectorChoiceRow(
      "Axis:", titles, chosen,
      [d, choices](int index) {
        // An index outside the list, such as -1, leaves the axis unchanged.
        if (index >= 0 && index < int(choices.size())) d->setAxis(choices[std::size_t(index)].second);
      },
      &axes_);
}

WexoTransformPreviewDialogView::WexoTransformPreviewDialogView(std::shared_ptr<WexoTransformPreviewDialog> dialog,
                                                               QWidget* parent)
    : QWidget(parent), dialog_(std::move(dialog)) {
  WexoTransformPreviewDialog* d = dialog_.get();
  WexoVectorDialogParts parts;
  parts.heading = d->title();
  parts.width = 340;
  // Only the matching rows are built, so uniform_, strokes_ and vertical_row_ are set for scale
  // alone. A kind not listed gets just the preview box and footer.
  if (d->kind == "scale") {
    uniform_ = new QCheckBox(transform_text("Uniform"));
    uniform_->setChecked(d->uniform());
    parts.rows.push_back(uniform_);
    parts.rows.push_back(number_row("Horizontal:", &WexoTransformPreviewDialog::sx, "%"));
    vertical_row_ = number_row("Vertical:", &WexoTransformPreviewDialog::sy, "%");
    vertical_row_->setVisible(!d->uniform());
    parts.rows.push_back(vertical_row_);
    // "&" would mark a mnemonic.
    strokes_ = new QCheckBox(transform_text("Scale Strokes & Effects").replace('&', "&&"));
    strokes_->setChecked(d->scaleStrokes());
    parts.rows.push_back(strokes_);
    // Connected after setChecked, so putting the model's own state into the box does not call
    // setUniform(). Turning Uniform on hides the vertical row and turning it off brings the row
    // back.
    connect(uniform_, &QCheckBox::toggled, this, [this, d](bool on) {
      vertical_row_->setVisible(!on);
      d->setUniform(on);
    });
    connect(strokes_, &QCheckBox::toggled, this, [d](bool on) { d->setScaleStrokes(on); });
  } else if (d->kind == "rotate") {
    parts.rows.push_back(number_row("Angle:", &WexoTransformPreviewDialog::angle, "\u00B0"));
  } else if (d->kind == "reflect") {
    parts.rows.push_back(axis_row(true));
  } else if (d->kind == "shear") {
    parts.rows.push_back(number_row("Angle:", &WexoTransformPreviewDialog::angle, "\u00B0"));
    parts.rows.push_back(axis_row(false));
  }
  preview_ = new QCheckBox(transform_text("Preview"));
  preview_->setObjectName("wexo.transform.preview");
  connect(preview_, &QCheckBox::toggled, this, [d](bool on) { d->setPreview(on); });
  setPreviewCopyFooter(parts, preview_, d);
  fillWithVectorDialogFrame(this, parts);
}

void WexoTransformPreviewDialogView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows leave the focus where the user put it.
  if (appeared_) return;
  appeared_ = true;
  // Reflect has only an axis choice, so there is no field to focus or select.
  if (fields_.empty()) return;
  fields_.front()->setFocus();
  selectAllInKeyFieldSoon(this);
}

}  // namespace brenlow
