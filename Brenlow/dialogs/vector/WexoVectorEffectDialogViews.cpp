/*
 * Shows three effect dialogs over models whose ownership the views share. Pickers write their
 * choice to the model at once; number fields are read when an edit ends and again when OK is
 * pressed, before the model's ok() runs. The slider row keeps one value behind a slider and a text
 * field: a new value from either goes through set_value, which brings the controls in line and
 * then reports to the callback. Controls are given their starting values before they are
 * connected, so opening a dialog changes nothing in its model.
 */
#include "Brenlow/dialogs/vector/WexoVectorEffectDialogViews.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

// The slider moves in hundredths so a typed 12.34 lands where it says.
constexpr double kEffectSliderSteps = 100;

QString effect_text(const char* english) { return QString::fromStdString(utilities::localized(english)); }

QLabel* effect_fixed_label(const char* text, int width, Qt::Alignment alignment) {
  auto* label = new QLabel(effect_text(text));
  label->setFixedWidth(width);
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

QLabel* effect_secondary_label(const std::string& text, int width = 0) {
  auto* label = new QLabel(QString::fromStdString(text));
  label->setForegroundRole(QPalette::PlaceholderText);
  if (width > 0) label->setFixedWidth(width);
  return label;
}

// Each item carries its option's value as data, which the views read back on a change. When no
// value equals the chosen one, the box stays on its first entry, which Qt selects as soon as an
// item is added to an empty box.
QComboBox* effect_picker(const std::array<WexoDialogOption, 3>& options, std::string_view chosen, int width) {
  auto* picker = new QComboBox();
  picker->setFixedWidth(width);
  for (const WexoDialogOption& o : options) {
    picker->addItem(effect_text(std::string(o.title).c_str()), QString::fromUtf8(o.value.data(), int(o.value.size())));
    if (o.value == chosen) picker->setCurrentIndex(picker->count() - 1);
  }
  return picker;
}

QWidget* effect_picker_row(const char* label, int label_width, QComboBox* picker) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(effect_fixed_label(label, label_width, Qt::AlignRight));
  layout->addWidget(picker);
  layout->addStretch(1);
  return row;
}

}  // namespace

// The slider gets its range and value before the signals are connected, so building a row does not
// call onChange.
WexoDialogSliderRow::WexoDialogSliderRow(const std::string& label, double value, const std::string& unit,
                                         double lower, double upper, std::function<void(double)> onChange,
                                         QWidget* parent)
    : QWidget(parent), on_change_(std::move(onChange)), value_(value) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* title = new QLabel(QString::fromStdString(utilities::localized(label)));
  title->setFixedWidth(72);
  layout->addWidget(title);
  slider_ = new QSlider(Qt::Horizontal);
  slider_->setFocusPolicy(Qt::NoFocus);
  // Bounds and value are in hundredths: -180 to 180 becomes -18000 to 18000, and 12.34 becomes
  // 1234. They are rounded because a product may fall just under the whole number, which a plain
  // cast would cut.
  slider_->setRange(int(std::lround(lower * kEffectSliderSteps)), int(std::lround(upper * kEffectSliderSteps)));
  slider_->setValue(int(std::lround(value * kEffectSliderSteps)));
  layout->addWidget(slider_, 1);
  field_ = new QLineEdit();
  field_->setFixedWidth(52);
  field_->setAlignment(Qt::AlignRight);
  showLocaleNumber(field_, value, 0, 1);
  layout->addWidget(field_);
  layout->addWidget(effect_secondary_label(unit, 16));
  connect(slider_, &QSlider::valueChanged, this, [this](int steps) {
    // A slider set from the field keeps the field's exact value.
    if (std::lround(value_ * kEffectSliderSteps) == steps) return;
    // Steps turn back into the value, so 1234 gives 12.34. Passing true tells set_value that the
    // slider is already in place.
    set_value(steps / kEffectSliderSteps, true);
  });
  connect(field_, &QLineEdit::editingFinished, this, [this] { commitField(); });
}

// Stores the value first and calls on_change_ last, so a listener that asks for value() gets the
// new one.
void WexoDialogSliderRow::set_value(double value, bool from_slider) {
  value_ = value;
  if (!from_slider) {
    // The slider holds only the rounded step; with its signals blocked, moving it here cannot come
    // back as a second change.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(int(std::lround(value * kEffectSliderSteps)));
  }
  showLocaleNumber(field_, value, 0, 1);
  if (on_change_) on_change_(value);
}

// A readable, finite number that differs from the held value goes through set_value. Text that
// reads as the held value, as infinity or as no number only gets value_ shown again, and
// on_change_ is not called.
void WexoDialogSliderRow::commitField() {
  double typed = 0;
  if (readLocaleNumber(field_, &typed) && std::isfinite(typed)) {
    if (typed != value_) {
      set_value(typed, false);
      return;
    }
  }
  showLocaleNumber(field_, value_, 0, 1);
}

WexoOffsetPathDialogView::WexoOffsetPathDialogView(std::shared_ptr<WexoOffsetPathDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  field_ = new QLineEdit();
  field_->setObjectName("wexo.offsetpath.offset");
  field_->setAlignment(Qt::AlignRight);
  showLocaleNumber(field_, model_->offset, 0, 3);
  connect(field_, &QLineEdit::editingFinished, this, [this] { commit_field(); });
  join_ = effect_picker(offset_path_joins(), model_->join, 110);
  connect(join_, &QComboBox::currentIndexChanged, this,
          [this](int) { model_->join = join_->currentData().toString().toStdString(); });
  auto* offset_row = new QWidget();
  auto* layout = new QHBoxLayout(offset_row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(effect_fixed_label("Offset:", 60, Qt::AlignRight));
  field_->setFixedWidth(80);
  layout->addWidget(field_);
  layout->addWidget(effect_secondary_label(std::string(utilities::wexo_setup_unit(model_->units).abbreviation)));
  layout->addStretch(1);

  WexoVectorDialogParts parts;
  parts.heading = "Offset Path";
  parts.width = 340;
  parts.rows = {offset_row, effect_picker_row("Joins:", 60, join_)};
  parts.texts = {"Positive offsets expand closed shapes; negative offsets inset. Open paths are outlined."};
  parts.footerFocusable = false;
  parts.onCancel = [this] { model_->cancel(); };
  parts.onOK = [this] {
    // The footer takes no focus, so a click on OK can leave the typed offset uncommitted; it must
    // reach the model before ok() runs.
    commit_field();
    model_->ok();
  };
  fillWithVectorDialogFrame(this, parts);
}

void WexoOffsetPathDialogView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  field_->setFocus();
  // The window's own focus handling runs first; select after it.
  QTimer::singleShot(200, field_, [field = field_] {
    // The user may have moved to another control within the 200 ms; the text is then left alone.
    // The field is the timer's context, so the call is dropped if the field is destroyed first.
    if (field->hasFocus()) field->selectAll();
  });
}

// Writes straight to the model's offset, then shows the model's number again whether or not the
// text could be read.
void WexoOffsetPathDialogView::commit_field() {
  double typed = 0;
  if (readLocaleNumber(field_, &typed) && std::isfinite(typed)) model_->offset = typed;
  showLocaleNumber(field_, model_->offset, 0, 3);
}

// Both pickers write on every change, so OK has nothing left to commit here.
WexoArrowheadsDialogView::WexoArrowheadsDialogView(std::shared_ptr<WexoArrowheadsDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  start_ = effect_picker(WexoArrowheadsDialog::options(), model_->start, 120);
  end_ = effect_picker(WexoArrowheadsDialog::options(), model_->end, 120);
  connect(start_, &QComboBox::currentIndexChanged, this,
          [this](int) { model_->start = start_->currentData().toString().toStdString(); });
  connect(end_, &QComboBox::currentIndexChanged, this,
          [this](int) { model_->end = end_->currentData().toString().toStdString(); });
  WexoVectorDialogParts parts;
  parts.heading = "Add Arrowheads";
  parts.width = 300;
  parts.rows = {effect_picker_row("Start:", 50, start_), effect_picker_row("End:", 50, end_)};
  parts.texts = {"Markers follow the stroke color of each selected path."};
  parts.footerFocusable = false;
  parts.onCancel = [this] { model_->cancel(); };
  parts.onOK = [this] { model_->ok(); };
  fillWithVectorDialogFrame(this, parts);
}

WexoAdjustColorsDialogView::WexoAdjustColorsDialogView(std::shared_ptr<WexoAdjustColorsDialog> model,
                                                       QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoVectorDialogParts parts;
  parts.heading = model_->saturateOnly ? "Saturate" : "Adjust Colors";
  parts.width = 360;
  // The row callbacks keep this plain pointer, while model_ holds the object for them.
  WexoAdjustColorsDialog* m = model_.get();
  if (model_->saturateOnly) {
    // Intensity is the model's saturation under another label; hue and brightness get no row and
    // are not written here.
    rows_ = {new WexoDialogSliderRow("Intensity", m->saturation(), "%", -100, 100,
                                     [m](double v) { m->setSaturation(v); })};
  } else {
    rows_ = {
        new WexoDialogSliderRow("Hue", m->hue(), "\u00B0", -180, 180, [m](double v) { m->setHue(v); }),
        new WexoDialogSliderRow("Saturation", m->saturation(), "%", -100, 100,
                                [m](double v) { m->setSaturation(v); }),
        new WexoDialogSliderRow("Brightness", m->brightness(), "%", -100, 100,
                                [m](double v) { m->setBrightness(v); }),
    };
  }
  // The frame's layout takes the rows over as widgets; rows_ keeps plain pointers so that OK can
  // commit each one.
  parts.rows.assign(rows_.begin(), rows_.end());
  parts.texts = {"Live preview \u2014 the artwork is only changed when you click OK.",
                 "Applies to every solid fill and stroke in the selection."};
  parts.footerFocusable = false;
  parts.onCancel = [this] { model_->cancel(); };
  parts.onOK = [this] {
    // A field still being edited counts.
    for (WexoDialogSliderRow* row : rows_) row->commitField();
    model_->ok();
  };
  fillWithVectorDialogFrame(this, parts);
}

}  // namespace brenlow
