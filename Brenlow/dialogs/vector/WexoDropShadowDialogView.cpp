/*
 * Shows a drop shadow's four numbers and its colour, and keeps them in step with a shared model.
 * Slider moves and finished field edits go to the model, whose observer queues refresh(), and
 * refresh() copies the model back into the widgets. While that copy runs, filling_ and the blocked
 * slider signals keep it from being written to the model again. The buttons and keys only run the
 * callbacks handed in, so closing the dialog is left to them. The observer holds a bare pointer to
 * the view and has to be removed before the view goes.
 */
#include "Brenlow/dialogs/vector/WexoDropShadowDialogView.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brenlow/controls/control_size.h"
#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow {

namespace {

using Field = WexoDropShadowModel::Field;

// The swatch: the colour in a rounded rectangle, outlined faintly.
class ShadowSwatch : public QPushButton {
 public:
  // Without a focus policy a click on the swatch leaves the focus where it was, so a number field
  // being typed in is not committed by it.
  explicit ShadowSwatch(QWidget* parent) : QPushButton(parent) {
    setFixedSize(44, 20);
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
  }
  // Fill used by the next paint. Setting it repaints nothing, so the caller follows it with
  // update().
  QColor colour;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.35);
    painter.setPen(QPen(outline, 0.5));
    painter.setBrush(colour);
    // The inset is half the 0.5 pen width, so the stroke stays inside the widget: 44 by 20 becomes
    // a path of 43.5 by 19.5 whose outer edge meets the widget's.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 3, 3);
  }
};

}  // namespace

// The model must not be null: it is read and observed from here on. Empty callbacks are allowed,
// as each is tested before it is called.
WexoDropShadowDialogView::WexoDropShadowDialogView(std::shared_ptr<WexoDropShadowModel> model,
                                                   std::function<void()> onPickColor, std::function<void()> onCancel,
                                                   std::function<void()> onRemove, std::function<void()> onOK,
                                                   QWidget* parent)
    : QWidget(parent), model_(std::move(model)), on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)) {
  setObjectName("wexo.dropshadow");
  setFixedWidth(340);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  auto* title = new QLabel("Drop Shadow", this);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  column->addWidget(title);

  // The row handlers capture this bare pointer. It stays valid because model_ shares ownership for
  // as long as the view lives.
  WexoDropShadowModel* m = model_.get();
  for (std::size_t i = 0; i < 4; ++i) {
    const WexoDropShadowModel::Row& row = WexoDropShadowModel::rows()[i];
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    auto* label = new QLabel(QString::fromUtf8(row.label), this);
    label->setFixedWidth(70);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(label);
    auto* slider = new QSlider(Qt::Horizontal, this);
    // QSlider holds whole positions, so a value is stored times kSliderScale: 2.5 sits at position
    // 250. The range is set before valueChanged is connected, since setting it can move the
    // position and would otherwise write to the model.
    slider->setRange(static_cast<int>(row.lower * kSliderScale), static_cast<int>(row.upper * kSliderScale));
    slider->setFocusPolicy(Qt::NoFocus);
    line->addWidget(slider, 1);
    auto* field = new QLineEdit(this);
    field->setFixedWidth(44);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setAccessibleName(QString::fromUtf8(row.label));
    line->addWidget(field);
    auto* unit = new QLabel(QString::fromUtf8(row.unit), this);
    set_design_font_size(unit, 11);
    unit->setForegroundRole(QPalette::PlaceholderText);
    unit->setFixedWidth(18);
    line->addWidget(unit);
    column->addLayout(line);
    sliders_[i] = slider;
    fields_[i] = field;
    const Field which = row.field;
    QObject::connect(slider, &QSlider::valueChanged, this, [this, m, which](int position) {
      if (!filling_) m->setValue(which, static_cast<double>(position) / kSliderScale);
    });
    // Runs on Return and when the field loses the focus. The direct refresh() brings the slider
    // and the other widgets in line at once, without waiting for the queued one.
    QObject::connect(field, &QLineEdit::editingFinished, this, [this, m, which, field] {
      m->commitFieldText(which, field->text().toStdString());
      refresh();
    });
  }

  auto* colour_row = new QHBoxLayout();
  colour_row->setSpacing(8);
  auto* colour_label = new QLabel("Color:", this);
  colour_label->setFixedWidth(70);
  colour_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  colour_row->addWidget(colour_label);
  swatch_ = new ShadowSwatch(this);
  swatch_->setToolTip("Edit shadow color");
  // This callback lives only in the closure. Cancel and OK are kept as members instead, because
  // keyPressEvent() runs them too.
  QObject::connect(swatch_, &QPushButton::clicked, this, [pick = std::move(onPickColor)] {
    if (pick) pick();
  });
  colour_row->addWidget(swatch_);
  hex_ = new QLabel(this);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(11);
  hex_->setFont(mono);
  hex_->setForegroundRole(QPalette::PlaceholderText);
  colour_row->addWidget(hex_);
  colour_row->addStretch(1);
  column->addLayout(colour_row);

  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  column->addWidget(rule);

  auto* buttons = new QHBoxLayout();
  remove_ = new QPushButton("Remove Shadow", this);
  cancel_ = new QPushButton("Cancel", this);
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  column->addLayout(buttons);
  QObject::connect(remove_, &QPushButton::clicked, this, [remove = std::move(onRemove)] {
    if (remove) remove();
  });
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] {
    if (on_cancel_) on_cancel_();
  });
  QObject::connect(ok_, &QPushButton::clicked, this, [this] {
    if (on_ok_) on_ok_();
  });

  // Registered last, when the widgets that refresh() touches exist. The queued call lets the model
  // finish its change before the view reads it, and Qt drops a call still pending when the view is
  // destroyed.
  observer_ = model_->add_observer([this] { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); });
  refresh();
}

// The model may outlive the view, so the observer goes first. The child widgets are deleted later,
// by the QWidget destructor, when model_ and the arrays no longer exist.
WexoDropShadowDialogView::~WexoDropShadowDialogView() {
  model_->remove_observer(observer_);
  // A focused field losing its focus as the children go must not reach back.
  for (QLineEdit* field : fields_) QObject::disconnect(field, nullptr, this, nullptr);
}

// Copies the model into the widgets but leaves alone what the user is holding: a slider being
// dragged keeps its position and a focused field keeps its text.
void WexoDropShadowDialogView::refresh() {
  filling_ = true;
  for (std::size_t i = 0; i < 4; ++i) {
    const Field field = WexoDropShadowModel::rows()[i].field;
    const double value = model_->value(field);
    if (!sliders_[i]->isSliderDown()) {
      QSignalBlocker quiet(sliders_[i]);
      // Past the range the knob rests at its end.
      sliders_[i]->setValue(static_cast<int>(std::lround(
          std::clamp(value, WexoDropShadowModel::rows()[i].lower, WexoDropShadowModel::rows()[i].upper) *
          kSliderScale)));
    }
    const QString text = QString::fromStdString(model_->fieldText(field));
    if (!fields_[i]->hasFocus() && fields_[i]->text() != text) fields_[i]->setText(text);
  }
  const WexoDisplayColor colour = colorFromHex(model_->colorHex());
  // The cast holds because the constructor makes swatch_ a ShadowSwatch. The header knows it only
  // as a QPushButton, the class being local here.
  static_cast<ShadowSwatch*>(swatch_)->colour = QColor::fromRgbF(colour.r, colour.g, colour.b, colour.a);
  swatch_->update();
  hex_->setText(QString::fromStdString(model_->colorHex()));
  filling_ = false;
}

// Return in a number field commits the text first, through editingFinished, and the line edit then
// passes the key on, so OK finds the number already in the model.
void WexoDropShadowDialogView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (on_cancel_) on_cancel_();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (on_ok_) on_ok_();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace brenlow
