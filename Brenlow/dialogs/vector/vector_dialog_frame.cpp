/*
 * Lays out the column that vector dialogs share: a heading, the caller's rows, small notes, a
 * divider and a footer with the buttons. The caller fills a parts struct with ready widgets and
 * callbacks, and the layouts take the widgets over as children. The OK button and the confirm hook
 * run the same callback, as do Cancel and Escape. The row helpers build labelled fields that can
 * go into those parts, while the caller keeps pointers to its line edits.
 */
#include "Brenlow/dialogs/vector/vector_dialog_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/dialog_bridges.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

// The frame has no parent yet; the layout that receives it, as in fillWithVectorDialogFrame, gives
// it one. The callbacks are copied out of parts, because the lambdas can outlive the struct the
// caller passed in.
QWidget* makeVectorDialogFrame(const WexoVectorDialogParts& parts) {
  auto* frame = new QWidget();
  frame->setFixedWidth(static_cast<int>(std::lround(parts.width)));
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(parts.spacing);
  if (!parts.heading.empty()) {
    auto* heading = new QLabel(QString::fromStdString(utilities::localized(parts.heading)));
    QFont headline = heading->font();
    headline.setBold(true);
    headline.setPixelSize(13);
    heading->setFont(headline);
    column->addWidget(heading);
  }
  for (QWidget* row : parts.rows) column->addWidget(row);
  for (const auto& text : parts.texts) {
    auto* label = new QLabel(QString::fromStdString(utilities::localized(text)));
    QFont small = label->font();
    small.setPixelSize(10);
    label->setFont(small);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(label);
  }
  auto* divider = new QFrame();
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);
  auto* footer = new QHBoxLayout();
  if (parts.footerLeading) footer->addWidget(parts.footerLeading);
  footer->addStretch(1);
  if (!parts.extraButton.empty()) {
    auto* extra = new QPushButton(QString::fromStdString(utilities::localized(parts.extraButton)));
    extra->setObjectName("wexo.vector.extra");
    dialogButtonStyle(extra, 68);
    auto on_extra = parts.onExtra;
    QObject::connect(extra, &QPushButton::clicked, frame, [on_extra] {
      if (on_extra) on_extra();
    });
    footer->addWidget(extra);
  }
  auto* cancel = new QPushButton(QString::fromStdString(utilities::localized("Cancel")));
  cancel->setObjectName("wexo.vector.cancel");
  dialogButtonStyle(cancel, 68);
  auto* ok = new QPushButton(QString::fromStdString(utilities::localized("OK")));
  ok->setObjectName("wexo.vector.ok");
  dialogDefaultButtonStyle(ok, 68);
  footer->addWidget(cancel);
  footer->addWidget(ok);
  column->addLayout(footer);
  if (!parts.footerFocusable) {
    // The loop covers a leading widget and the extra button as well. The stretch has no widget, so
    // its null is skipped.
    for (int k = 0; k < footer->count(); ++k)
      if (QWidget* button = footer->itemAt(k)->widget()) button->setFocusPolicy(Qt::NoFocus);
  }
  auto on_cancel = parts.onCancel;
  auto on_ok = parts.onOK;
  QObject::connect(cancel, &QPushButton::clicked, frame, [on_cancel] {
    if (on_cancel) on_cancel();
  });
  QObject::connect(ok, &QPushButton::clicked, frame, [on_ok] {
    if (on_ok) on_ok();
  });
  // With the window as its context, Escape works wherever the focus is within the window, even
  // when the buttons take none.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), frame, nullptr, nullptr, Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, frame, [on_cancel] {
    if (on_cancel) on_cancel();
  });
  onDialogConfirm(frame, [on_ok] {
    if (on_ok) on_ok();
  });
  return frame;
}

// The host must not have a layout yet, since a widget holds only one.
void fillWithVectorDialogFrame(QWidget* host, const WexoVectorDialogParts& parts) {
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(makeVectorDialogFrame(parts));
}

QWidget* makeVectorPlainRow(std::initializer_list<QWidget*> items, int spacing) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* item : items) layout->addWidget(item);
  // The stretch takes up the spare width, so the items stay together at the leading side.
  layout->addStretch(1);
  return row;
}

QWidget* makeVectorValueRow(const std::string& label, double labelWidth, QLineEdit* field, double fieldWidth,
                            const std::string& unit) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  addVectorValue(layout, label, labelWidth, field, fieldWidth, unit);
  layout->addStretch(1);
  return row;
}

// The label is a key to localize, but the unit is shown as given. An empty unit adds no label,
// which makeVectorCountRow relies on for its insert position.
void addVectorValue(QHBoxLayout* layout, const std::string& label, double labelWidth, QLineEdit* field,
                    double fieldWidth, const std::string& unit) {
  auto* title = new QLabel(QString::fromStdString(utilities::localized(label)));
  title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  title->setFixedWidth(static_cast<int>(std::lround(labelWidth)));
  layout->addWidget(title);
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field->setFixedWidth(static_cast<int>(std::lround(fieldWidth)));
  layout->addWidget(field);
  if (!unit.empty()) {
    auto* suffix = new QLabel(QString::fromStdString(unit));
    suffix->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(suffix);
  }
}

// Hands the new line edit back through field, so the caller's commit and step can use it.
QWidget* makeVectorCountRow(QWidget* owner, const std::string& label, QLineEdit*& field, const char* name,
                            const std::function<void()>& commit, const std::function<void(int)>& step) {
  field = new QLineEdit();
  field->setObjectName(name);
  QObject::connect(field, &QLineEdit::editingFinished, owner, commit);
  QWidget* row = makeVectorValueRow(label, 76, field, 60, "");
  // The row holds the title at 0, the field at 1 and the stretch at 2, so index 2 puts the stepper
  // right after the field.
  static_cast<QHBoxLayout*>(row->layout())->insertWidget(2, makeVectorStepper([commit, step](int delta) {
    // Committing first lets the step start from the number just typed instead of the one held
    // before.
    commit();
    step(delta);
  }));
  return row;
}

}  // namespace brenlow
