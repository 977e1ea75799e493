/*
 * Joins a two-arrow stepper, a text field, a unit label and a preset menu into one box over a
 * model that this widget owns. Arrow clicks, typing, keys, focus changes and preset picks all go
 * to the model, while text, unit and visibility come back through showModel. Observer
 * notifications reach showModel one event loop turn later, so code that needs the new text at once
 * copies it into the field itself. Keys and focus arrive through an event filter on the line edit,
 * which must be removed before the model dies.
 */
#include "Brenlow/controls/WexoStepperComboFieldWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"
#include "Brenlow/controls/WexoNumericFieldMarkerView.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/controls/numeric_field_parts.h"

namespace brenlow {

namespace {

QToolButton* arrow_button(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  button->setFixedSize(12, 9);
  // Clicking an arrow must not take the focus from the text field, as that would count as leaving
  // it.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QFrame* separator(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  if (orientation == Qt::Vertical) {
    line->setFixedWidth(1);
  } else {
    line->setFixedHeight(1);
  }
  return line;
}

// The order is shift, then option, as the model's step modifiers expect it; other modifier keys
// are dropped.
WexoStepModifiers modifiers_of(Qt::KeyboardModifiers mods) {
  return {mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::AltModifier)};
}

}  // namespace

WexoStepperComboFieldWidget::WexoStepperComboFieldWidget(WexoStepperComboField::Config config,
                                                         utilities::CRPrefUIObj& pref, QWidget* parent)
    : QFrame(parent), model_(std::make_unique<WexoStepperComboField>(std::move(config), pref)) {
  setFixedHeight(20);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* stepper = new QVBoxLayout();
  stepper->setContentsMargins(0, 0, 0, 0);
  stepper->setSpacing(0);
  up_ = arrow_button(Qt::UpArrow, this);
  down_ = arrow_button(Qt::DownArrow, this);
  stepper->addWidget(up_);
  stepper->addWidget(separator(Qt::Horizontal, this));
  stepper->addWidget(down_);
  row->addLayout(stepper);
  row->addWidget(separator(Qt::Vertical, this));

  auto* text_area = new QHBoxLayout();
  text_area->setContentsMargins(4, 0, 4, 0);
  text_area->setSpacing(2);
  // The marker is in no layout, so showModel and paintEvent place it over the field's rectangle by
  // hand.
  marker_ = new WexoNumericFieldMarkerView(this);
  field_ = new QLineEdit(this);
  field_->setFrame(false);
  // Installs this widget as the field's event filter, which is how eventFilter sees its keys and
  // focus changes.
  style_numeric_text_field(field_, this);
  text_area->addWidget(field_, 1);
  unit_ = new QLabel(this);
  set_design_font_size(unit_, 9);
  unit_->setForegroundRole(QPalette::PlaceholderText);
  text_area->addWidget(unit_);
  row->addLayout(text_area);

  preset_line_ = separator(Qt::Vertical, this);
  row->addWidget(preset_line_);
  presets_ = new QToolButton(this);
  presets_->setArrowType(Qt::DownArrow);
  presets_->setAutoRaise(true);
  presets_->setFixedWidth(14);
  presets_->setFocusPolicy(Qt::NoFocus);
  presets_->setPopupMode(QToolButton::InstantPopup);
  // The button already shows a down arrow, so the style's own menu indicator is removed.
  presets_->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
  presets_->setMenu(new QMenu(presets_));
  row->addWidget(presets_);

  // The clicked signal carries no modifiers, so the current keyboard state is read instead.
  QObject::connect(up_, &QToolButton::clicked, this,
                   [this] { model_->step(+1, modifiers_of(QApplication::keyboardModifiers())); });
  QObject::connect(down_, &QToolButton::clicked, this,
                   [this] { model_->step(-1, modifiers_of(QApplication::keyboardModifiers())); });
  // Unlike textChanged, textEdited stays silent when code calls setText, so showing the model's
  // text does not feed back into the model.
  QObject::connect(field_, &QLineEdit::textEdited, this,
                   [this](const QString& text) { model_->setText(text.toStdString()); });
  // The titles follow the document unit: built as the menu opens.
  QObject::connect(presets_->menu(), &QMenu::aboutToShow, this, [this] { rebuild_menu(); });
  // The deferral lets the model finish its change before the widgets are touched. With this as the
  // timer's context, a pending call is dropped if the widget is destroyed first.
  observer_ = model_->add_observer([this] {
    QTimer::singleShot(0, this, [this] { showModel(); });
  });
  showModel();
}

WexoStepperComboFieldWidget::~WexoStepperComboFieldWidget() {
  model_->remove_observer(observer_);
  // The field is a child and is deleted only after this body and the members are gone, so it must
  // stop sending events to a filter that uses the model.
  field_->removeEventFilter(this);
}

void WexoStepperComboFieldWidget::showModel() {
  const WexoStepperComboField::Config& config = model_->config();
  const QString text = QString::fromStdString(model_->text());
  // Setting the same text again would move the caret to the end while the user is typing.
  if (field_->text() != text) field_->setText(text);
  const QString unit = QString::fromStdString(model_->displayUnit());
  if (unit_->text() != unit) unit_->setText(unit);
  unit_->setVisible(!unit.isEmpty());
  const bool presets = !config.presets.empty();
  preset_line_->setVisible(presets);
  // The button and its menu exist either way; without presets they are just hidden.
  presets_->setVisible(presets);
  field_->setFixedWidth(static_cast<int>(config.fieldWidth));
  marker_->setGeometry(field_->geometry());
  // Puts the marker behind its siblings, where the field's transparent background lets it show
  // through.
  marker_->lower();
}

void WexoStepperComboFieldWidget::rebuild_menu() {
  QMenu* menu = presets_->menu();
  menu->clear();
  const std::vector<std::string> titles = model_->presetTitles();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // Each entry carries its index into the titles just read, so the menu has to be rebuilt when
    // the presets change.
    menu->addAction(QString::fromStdString(titles[i]), this, [this, i] { model_->choosePreset(i); });
  }
}

void WexoStepperComboFieldWidget::paintEvent(QPaintEvent*) {
  // The layout can move or resize the field after showModel ran, so the marker is lined up again
  // at each paint.
  marker_->setGeometry(field_->geometry());
  paint_numeric_field_box(this);
}

bool WexoStepperComboFieldWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_) return QFrame::eventFilter(watched, event);
  return numeric_field_event(
      event, {.step = [this](int direction,
                             Qt::KeyboardModifiers modifiers) { model_->step(direction, modifiers_of(modifiers)); },
              .revert =
                  [this] {
                    // The order matters: clearFocus sends a focus-out that calls focusLost, and by
                    // then the model and field must already be back at the old text.
                    model_->revert();
                    field_->setText(QString::fromStdString(model_->text()));
                    field_->clearFocus();
                  },
              .submit =
                  [this] {
                    model_->submit();
                    // Copied directly, as the observer's update only comes on a later event loop
                    // turn.
                    field_->setText(QString::fromStdString(model_->text()));
                    // The next value can be typed at once.
                    QPointer<QLineEdit> field = field_;
                    // Waits until the current key event is done before taking the focus back; the
                    // guarded pointer covers a field deleted in the meantime.
                    QTimer::singleShot(0, this, [field] {
                      if (!field) return;
                      if (!field->hasFocus()) field->setFocus(Qt::OtherFocusReason);
                      WexoNumericFieldEditing::deferToRunLoop(nullptr);
                    });
                  },
              .focus_in = [this] { model_->focusGained(); },
              .focus_out = [this] { model_->focusLost(); }});
}

}  // namespace brenlow
