/*
 * Builds the Move form from a small table of rows and keeps its four number fields in step with a
 * shared WexoMoveDialog. A committed field writes its number into the dialog's model, tells the
 * dialog whether the x/y pair or the polar pair changed, and then all four fields read the model
 * again. The view holds a share of the dialog, so the raw pointer captured by the callbacks stays
 * valid while the view exists.
 */
#include "Brenlow/dialogs/vector/WexoMoveDialogView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Brenlow/dialogs/vector/transform_fields.h"
#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

QString move_text(const char* english) { return QString::fromStdString(utilities::localized(english)); }

QGroupBox* move_titled_box(const char* title) {
  auto* box = new QGroupBox(move_text(title));
  QFont bold = box->font();
  bold.setBold(true);
  box->setFont(bold);
  return box;
}

}  // namespace

WexoMoveDialogView::WexoMoveDialogView(std::shared_ptr<WexoMoveDialog> dialog, const std::string& unit,
                                       QWidget* parent)
    : QWidget(parent), dialog_(std::move(dialog)) {
  // Taken from dialog_ because the move in the initialiser list has emptied the parameter.
  WexoMoveDialog* d = dialog_.get();
  auto* position = move_titled_box("Position");
  auto* rows = new QVBoxLayout(position);
  rows->setContentsMargins(6, 6, 6, 6);
  rows->setSpacing(8);
  // value points at the model member a row edits, and polar picks which commit call follows the
  // edit.
  struct Row {
    const char* label;
    double WexoMoveModel::*value;
    bool polar;
  };
  const Row table[] = {{"Horizontal:", &WexoMoveModel::horizontal, false},
                       {"Vertical:", &WexoMoveModel::vertical, false},
                       {"Distance:", &WexoMoveModel::distance, true},
                       {"Angle:", &WexoMoveModel::angle, true}};
  for (const Row& r : table) {
    if (r.value == &WexoMoveModel::distance) rows->addWidget(makeVectorDivider());
    const std::string field_unit = r.value == &WexoMoveModel::angle ? "\u00B0" : unit;
    // The callbacks copy r.value and r.polar because the table is gone once the constructor
    // returns. The commit has to reach the dialog before refresh_fields, which would otherwise
    // show the other pair as it was.
    auto* field = new WexoUnitTextField(
        field_unit, [d, v = r.value] { return d->model.*v; }, [d, v = r.value](double x) { d->model.*v = x; },
        [this, d, polar = r.polar] {
          if (polar) {
            d->committedPolar();
          } else {
            d->committedXY();
          }
          refresh_fields();
        },
        100);
    // The untranslated label is the lookup key, so field("Angle:") works in any language. The
    // first entry is also the one showEvent focuses.
    fields_.emplace_back(r.label, field);
    auto* line = new QWidget();
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* title = new QLabel(move_text(r.label));
    title->setFixedWidth(72);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(title);
    layout->addWidget(field);
    auto* suffix = new QLabel(QString::fromStdString(field_unit));
    suffix->setForegroundRole(QPalette::PlaceholderText);
    suffix->setFixedWidth(24);
    layout->addWidget(suffix);
    layout->addStretch(1);
    rows->addWidget(line);
  }
  // Only the box titles are bold.
  for (QWidget* child : position->findChildren<QWidget*>()) {
    // A group box passes its bold font down to its children, so this runs once all rows are in
    // place. findChildren also reaches the labels and fields nested inside each line.
    QFont plain = child->font();
    plain.setBold(false);
    child->setFont(plain);
  }

  auto* options = move_titled_box("Options");
  auto* checks = new QVBoxLayout(options);
  checks->setContentsMargins(6, 6, 6, 6);
  checks->setSpacing(4);
  for (const auto& [title, on] : {std::pair{"Objects", true}, std::pair{"Patterns", false}}) {
    auto* check = new QCheckBox(move_text(title));
    // Setting the weight explicitly makes it hold when the check box joins the bold group box
    // below.
    QFont plain = check->font();
    plain.setBold(false);
    check->setFont(plain);
    check->setChecked(on);
    check->setEnabled(false);
    check->setToolTip(move_text("Moves apply to whole objects; pattern fills move with them."));
    checks->addWidget(check);
  }

  preview_ = new QCheckBox(move_text("Preview"));
  preview_->setObjectName("wexo.move.preview");
  connect(preview_, &QCheckBox::toggled, this, [d](bool on) { d->setPreview(on); });

  WexoVectorDialogParts parts;
  parts.width = 400;
  parts.rows = {position, options};
  setPreviewCopyFooter(parts, preview_, d);
  fillWithVectorDialogFrame(this, parts);
}

WexoUnitTextField* WexoMoveDialogView::field(const std::string& label) const {
  for (const auto& [name, field] : fields_)
    if (name == label) return field;
  return nullptr;
}

void WexoMoveDialogView::refresh_fields() {
  for (const auto& entry : fields_) entry.second->refresh();
}

void WexoMoveDialogView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again whenever the view is hidden and reshown; only the first may move the
  // focus. front() relies on the constructor having filled fields_.
  if (appeared_) return;
  appeared_ = true;
  fields_.front().second->setFocus();
  selectAllInKeyFieldSoon(this);
}

}  // namespace brenlow
