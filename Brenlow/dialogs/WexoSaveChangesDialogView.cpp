/*
 * Lays out the save question and its three buttons, and turns clicks and keys into the caller's
 * actions. Keys take the same route as the mouse: the shortcut and keyPressEvent click the
 * matching button, and only the button's handler runs the action. The view does not close itself,
 * so an action that should end the dialog has to do that too.
 */
#include "Brenlow/dialogs/WexoSaveChangesDialogView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace brenlow {

// The name is joined in by concatenation, so nothing in it is read as a format placeholder. The
// constructor decodes the result as UTF-8, so the name must be UTF-8.
std::string WexoSaveChangesDialogView::question(const std::string& documentName) {
  return "Do you want to save the changes you made to \u201C" + documentName + "\u201D?";
}

WexoSaveChangesDialogView::WexoSaveChangesDialogView(const std::string& documentName, std::function<void()> onSave,
                                                     std::function<void()> onDontSave,
                                                     std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  // Plain text: a name with quotes or percent signs shows as it is.
  auto* ask = new QLabel(QString::fromStdString(question(documentName)), this);
  // QLabel's default format guesses, and would render a name that contains HTML tags as rich text.
  ask->setTextFormat(Qt::PlainText);
  ask->setWordWrap(true);
  QFont headline = ask->font();
  headline.setBold(true);
  ask->setFont(headline);
  column->addWidget(ask);

  auto* detail = new QLabel(QStringLiteral("Your changes will be lost if you don't save them."), this);
  detail->setTextFormat(Qt::PlainText);
  detail->setWordWrap(true);
  QFont small = detail->font();
  small.setPointSize(11);
  detail->setFont(small);
  detail->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(detail);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);

  auto* row = new QHBoxLayout();
  dont_save_ = new QPushButton(QStringLiteral("Don't Save"), this);
  // Red text on the style's own button, which a style sheet would replace:
  // a light red on a dark button, a deep one on a light button, each
  // reading at 4.5:1.
  QPalette destructive = dont_save_->palette();
  // Compares HSL lightness, from 0 to 1. A button of grey 48 has 48/255, about 0.19, and gets the
  // light red; one of grey 240 has about 0.94 and gets the deep red.
  const bool dark = destructive.color(QPalette::Button).lightnessF() < 0.5;
  destructive.setColor(QPalette::ButtonText, dark ? QColor(0xff, 0x8a, 0x80) : QColor(0xc4, 0x00, 0x14));
  dont_save_->setPalette(destructive);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setDefault(true);
  save_->setAutoDefault(true);
  // Tab reaches the buttons, but a mouse click does not move the focus to them.
  for (QPushButton* button : {dont_save_, cancel_, save_}) {
    button->setMinimumWidth(kButtonMinWidth);
    button->setFocusPolicy(Qt::TabFocus);
  }
  row->addWidget(dont_save_);
  row->addStretch(1);
  row->addWidget(cancel_);
  row->addWidget(save_);
  column->addLayout(row);

  // The handlers keep their own copies of the actions. An empty action is allowed and makes its
  // button do nothing.
  connect(save_, &QPushButton::clicked, this, [onSave] {
    if (onSave) onSave();
  });
  connect(dont_save_, &QPushButton::clicked, this, [onDontSave] {
    if (onDontSave) onDontSave();
  });
  connect(cancel_, &QPushButton::clicked, this, [onCancel] {
    if (onCancel) onCancel();
  });
  // Window context lets the shortcut work wherever the focus is in this window, without the key
  // press having to reach keyPressEvent.
  auto* dont_save_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
  dont_save_key->setContext(Qt::WindowShortcut);
  connect(dont_save_key, &QShortcut::activated, dont_save_, &QPushButton::click);
}

// Sees only keys that the focused child left unhandled. The handled keys return without calling
// the base class, so they stop here; the base class ignores other keys, which lets them go on to
// the parent.
void WexoSaveChangesDialogView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      save_->click();
      return;
    case Qt::Key_Escape:
      cancel_->click();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace brenlow
