/*
 * Builds the small Qt widgets that the vector dialogs stack into rows, and moves numbers between
 * line edits and variables in the default locale. The makers return widgets without a parent, so
 * the caller owns them until a layout or parent takes them. Callbacks are copied into connections
 * that end with the row they belong to. A number read from a field leaves the target untouched on
 * failure, and a number written to a field replaces its text only when that differs.
 */
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"

namespace brenlow {

QWidget* makeVectorChoiceRow(const std::string& label, const std::vector<std::string>& titles, int chosen,
                             const std::function<void(int)>& onChoose, std::vector<QRadioButton*>* buttons) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new QLabel(QString::fromStdString(utilities::localized(label))), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout();
  column->setSpacing(4);
  auto* group = new QButtonGroup(row);
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
    auto* button = new QRadioButton(QString::fromStdString(utilities::localized(titles[static_cast<std::size_t>(i)])));
    // Set before the connection below, so the initial choice is not reported. An index outside the
    // titles, such as -1, leaves all buttons off.
    button->setChecked(i == chosen);
    group->addButton(button, i);
    // A switch from button 0 to button 2 toggles both, and the test on `on` lets only the 2
    // through.
    QObject::connect(button, &QRadioButton::toggled, row, [onChoose, i](bool on) {
      if (on && onChoose) onChoose(i);
    });
    column->addWidget(button);
    if (buttons) buttons->push_back(button);
  }
  layout->addLayout(column);
  layout->addStretch(1);
  return row;
}

// The text is shown as passed in; unlike the heading below, it is not localized here.
QLabel* makeVectorNote(const std::string& text, int pixelSize) {
  auto* label = new QLabel(QString::fromStdString(text));
  QFont small = label->font();
  small.setPixelSize(pixelSize);
  label->setFont(small);
  label->setWordWrap(true);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QLabel* makeVectorSectionHeading(const std::string& text) {
  auto* label = new QLabel(QString::fromStdString(utilities::localized(text)));
  QFont font = label->font();
  font.setPixelSize(11);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

QWidget* makeVectorDivider() {
  auto* divider = new QFrame();
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  return divider;
}

QWidget* makeVectorIndent(int width) {
  auto* box = new QWidget();
  box->setFixedWidth(width);
  return box;
}

QWidget* makeVectorSwatch() {
  auto* swatch = new QFrame();
  // The style sheet in setVectorSwatchColour selects the swatch by this name, so the two must
  // change together.
  swatch->setObjectName("wexo.vector.swatch");
  swatch->setFixedSize(26, 18);
  return swatch;
}

void setVectorSwatchColour(QWidget* swatch, const WexoDisplayColor& colour) {
  // Values outside 0 to 1 are clamped first; 0.5 becomes 127.5 and rounds to 128.
  const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  const QString style = QString("QFrame#wexo\\.vector\\.swatch { background: rgba(%1, %2, %3, %4); "
                                "border: 1px solid palette(mid); border-radius: 3px; }")
                            .arg(channel(colour.r))
                            .arg(channel(colour.g))
                            .arg(channel(colour.b))
                            .arg(channel(colour.a));
  // Setting a style sheet makes Qt style the widget again, so an unchanged colour is skipped.
  if (swatch->styleSheet() != style) swatch->setStyleSheet(style);
}

QWidget* makeVectorStepper(const std::function<void(int)>& onStep) {
  auto* stepper = new QWidget();
  auto* column = new QVBoxLayout(stepper);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (auto [arrow, delta] : {std::pair{Qt::UpArrow, 1}, {Qt::DownArrow, -1}}) {
    auto* button = new QToolButton();
    button->setArrowType(arrow);
    button->setFixedSize(16, 11);
    button->setAutoRepeat(true);
    // A click leaves the focus in the field being edited, so no focus loss ends the editing; a
    // caller that needs the typed text must read it itself.
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(delta > 0 ? "wexo.vector.step-up" : "wexo.vector.step-down");
    // The init-capture copies `delta`, since a plain capture of a structured binding is not
    // allowed before C++20.
    QObject::connect(button, &QToolButton::clicked, stepper, [onStep, delta = delta] {
      if (onStep) onStep(delta);
    });
    column->addWidget(button);
  }
  return stepper;
}

bool readLocaleNumber(const QLineEdit* field, double* value) {
  bool ok = false;
  const double typed = QLocale().toDouble(field->text().trimmed(), &ok);
  if (ok) *value = typed;
  return ok;
}

bool readLocaleInteger(const QLineEdit* field, long long* value) {
  double typed = 0;
  // The range is tested before rounding, because llround has no defined result for NaN or for
  // values too large. 2.5 gives 3 and -2.5 gives -3.
  if (!readLocaleNumber(field, &typed) || !std::isfinite(typed) || std::abs(typed) > 1e9) return false;
  *value = std::llround(typed);
  return true;
}

void showLocaleNumber(QLineEdit* field, double value, int minDigits, int maxDigits) {
  std::string text = minDigits == maxDigits ? platform::format_fixed(value, maxDigits)
                                            : platform::format_trimmed(value, maxDigits);
  // With minDigits 1, a trimmed text of "2" is written again as "2.0".
  if (minDigits > 0 && text.find('.') == std::string::npos) text = platform::format_fixed(value, minDigits);
  QString shown = QString::fromStdString(text);
  shown.replace('.', QLocale().decimalPoint());
  // setText would move the cursor and drop the selection, so a field already showing this text is
  // left alone.
  if (field->text() != shown) field->setText(shown);
}

}  // namespace brenlow
