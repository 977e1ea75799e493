/*
 * Supplies the surfaces, boxes, buttons, captions and closing row that kit dialogs are put
 * together from. dialogBody wraps content in a new widget, while dialogSurface applies the same
 * margins, minimum width and background to an existing dialog. Both button styles share
 * button_look, and both the box and the body adopt their content through a layout. The functions
 * keep no state between calls.
 */
#include "Brenlow/dialogs/kit/dialog_styles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/dialog_bridges.h"
#include "Brenlow/models/dialogs/dialog_layout.h"
#include "Brenlow/windowing/app_style.h"
#include "packages/utilities/logging/QiroLogger.h"

namespace brenlow {

namespace {

// Reads its colours from the palette at each paint, so a changed palette shows at the next
// repaint.
class SectionBoxFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-wide outline on whole pixels and inside the widget: at a
    // width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, palette().color(QPalette::Base));
    QPen pen(palette().color(QPalette::Mid), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(shape, pen);
  }
};

void button_look(QPushButton* button, double minWidth, bool prominent) {
  // Must come before the cast below, because converting NaN to int is undefined in C++.
  if (std::isnan(minWidth)) {
    utilities::QiroLogger::shared().fault("Contradictory frame constraints specified.");
    minWidth = 0;
  }
  button->setMinimumWidth(static_cast<int>(std::ceil(minWidth)));
  button->setFocusPolicy(Qt::NoFocus);
  // Push buttons in a QDialog are auto-default unless told otherwise, and could then take Return
  // from the default button.
  button->setAutoDefault(false);
  if (prominent) {
    button->setDefault(true);
    // The application style fills it with the highlight while it can be
    // pressed, in the colours of the theme it is drawn in.
    button->setProperty(kProminentButtonProperty, true);
  }
}

}  // namespace

QWidget* dialogBody(QWidget* content, std::optional<double> width, double padding) {
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  int margin = static_cast<int>(std::lround(padding));
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(0);
  // The margins are added back to the strut: a strut of 260 with margins of 20 gives a minimum of
  // 300. Without a strut no minimum is set.
  if (auto strut = dialogBodyStrutWidth(width, padding))
    body->setMinimumWidth(static_cast<int>(std::ceil(*strut)) + 2 * margin);
  column->addWidget(content);
  setDialogWindowSurface(body, body->palette().color(QPalette::Window), false);
  return body;
}

// The caller fills root itself; it must be a valid layout, as its margins are set here.
void dialogSurface(QWidget* dialog, QLayout* root, std::optional<double> width, double inset) {
  const int margin = static_cast<int>(std::lround(inset));
  root->setContentsMargins(margin, margin, margin, margin);
  if (auto strut = dialogBodyStrutWidth(width, inset))
    dialog->setMinimumWidth(static_cast<int>(std::ceil(*strut)) + 2 * margin);
  setDialogWindowSurface(dialog, dialog->palette().color(QPalette::Window), false);
}

// The box is returned without a parent, and content becomes its child when the layout takes it.
QWidget* sectionBox(QWidget* content, double padding) {
  auto* box = new SectionBoxFrame();
  auto* layout = new QVBoxLayout(box);
  int inset = static_cast<int>(std::lround(padding));
  layout->setContentsMargins(inset, inset, inset, inset);
  layout->addWidget(content);
  return box;
}

void dialogDefaultButtonStyle(QPushButton* button, double minWidth) { button_look(button, minWidth, true); }

void dialogButtonStyle(QPushButton* button, double minWidth) { button_look(button, minWidth, false); }

QLabel* secondaryLabel(const QString& text, int pointSize, bool semibold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  // Must be above 0; Qt refuses other point sizes and leaves the font's size as it was.
  font.setPointSize(pointSize);
  if (semibold) font.setWeight(QFont::DemiBold);
  label->setFont(font);
  setSecondaryColour(label);
  return label;
}

void setSecondaryColour(QLabel* label) {
  QPalette colours = label->palette();
  // Reads the disabled colour and writes it for every colour group, so an enabled label looks
  // secondary too. It is a fixed copy, so a later change of theme needs another call.
  colours.setColor(QPalette::WindowText, colours.color(QPalette::Disabled, QPalette::WindowText));
  label->setPalette(colours);
}

QFrame* dialogDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QPushButton* cancelOkRow(QWidget* owner, QVBoxLayout* stack, const std::function<void()>& cancel,
                         const std::function<void()>& ok, QPushButton* leading, QPushButton** cancelButton) {
  auto* row = new QHBoxLayout();
  if (leading) row->addWidget(leading);
  row->addStretch(1);
  auto* cancel_button = new QPushButton(QObject::tr("Cancel"));
  auto* ok_button = new QPushButton(QObject::tr("OK"));
  ok_button->setDefault(true);
  row->addWidget(cancel_button);
  row->addWidget(ok_button);
  stack->addLayout(row);
  // Each connection holds its own copy of the function and ends with owner. Neither function may
  // be empty, since calling an empty std::function throws.
  QObject::connect(cancel_button, &QPushButton::clicked, owner, cancel);
  QObject::connect(ok_button, &QPushButton::clicked, owner, ok);
  // Works while owner's window is active. A focused field that accepts the Escape override, as
  // WexoStdNumberFieldWidget does, gets the key first and the dialog is not cancelled.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), owner);
  QObject::connect(escape, &QShortcut::activated, owner, cancel);
  if (cancelButton) *cancelButton = cancel_button;
  return ok_button;
}

}  // namespace brenlow
