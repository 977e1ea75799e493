#include "Brenlow/controls/WexoStepperComboFieldWidget.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"
#include "Brenlow/controls/WexoNumericFieldMarkerView.h"
#include "Brenlow/controls/control_size.h"

namespace brenlow {

namespace {

QToolButton* arrow_button(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  button->setFixedSize(12, 9);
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
  marker_ = new WexoNumericFieldMarkerView(this);
  field_ = new QLineEdit(this);
  field_->setFrame(false);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(11);
  field_->setFont(mono);
  QPalette clear = field_->palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  field_->setPalette(clear);
  field_->installEventFilter(this);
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
  presets_->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
  presets_->setMenu(new QMenu(presets_));
  row->addWidget(presets_);

  QObject::connect(up_, &QToolButton::clicked, this,
                   [this] { model_->step(+1, modifiers_of(QApplication::keyboardModifiers())); });
  QObject::connect(down_, &QToolButton::clicked, this,
                   [this] { model_->step(-1, modifiers_of(QApplication::keyboardModifiers())); });
  QObject::connect(field_, &QLineEdit::textEdited, this,
                   [this](const QString& text) { model_->setText(text.toStdString()); });
  // The titles follow the document unit: built as the menu opens.
  QObject::connect(presets_->menu(), &QMenu::aboutToShow, this, [this] { rebuild_menu(); });
  observer_ = model_->add_observer([this] {
    QTimer::singleShot(0, this, [this] { showModel(); });
  });
  showModel();
}

WexoStepperComboFieldWidget::~WexoStepperComboFieldWidget() {
  model_->remove_observer(observer_);
  field_->removeEventFilter(this);
}

void WexoStepperComboFieldWidget::showModel() {
  const WexoStepperComboField::Config& config = model_->config();
  const QString text = QString::fromStdString(model_->text());
  if (field_->text() != text) field_->setText(text);
  const QString unit = QString::fromStdString(model_->displayUnit());
  if (unit_->text() != unit) unit_->setText(unit);
  unit_->setVisible(!unit.isEmpty());
  const bool presets = !config.presets.empty();
  preset_line_->setVisible(presets);
  presets_->setVisible(presets);
  field_->setFixedWidth(static_cast<int>(config.fieldWidth));
  marker_->setGeometry(field_->geometry());
  marker_->lower();
}

void WexoStepperComboFieldWidget::rebuild_menu() {
  QMenu* menu = presets_->menu();
  menu->clear();
  const std::vector<std::string> titles = model_->presetTitles();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    menu->addAction(QString::fromStdString(titles[i]), this, [this, i] { model_->choosePreset(i); });
  }
}

void WexoStepperComboFieldWidget::paintEvent(QPaintEvent*) {
  marker_->setGeometry(field_->geometry());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRoundedRect(box, 3, 3);
}

bool WexoStepperComboFieldWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_) return QFrame::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
          model_->step(key->key() == Qt::Key_Up ? +1 : -1, modifiers_of(key->modifiers()));
          return true;
        case Qt::Key_Escape:
          model_->revert();
          field_->setText(QString::fromStdString(model_->text()));
          field_->clearFocus();
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
          model_->submit();
          field_->setText(QString::fromStdString(model_->text()));
          // The next value can be typed at once.
          QPointer<QLineEdit> field = field_;
          QTimer::singleShot(0, this, [field] {
            if (!field) return;
            if (!field->hasFocus()) field->setFocus(Qt::OtherFocusReason);
            WexoNumericFieldEditing::deferToRunLoop(nullptr);
          });
          return true;
        }
        default: return false;
      }
    }
    case QEvent::FocusIn: model_->focusGained(); return false;
    case QEvent::FocusOut: model_->focusLost(); return false;
    default: return false;
  }
}

}  // namespace brenlow
