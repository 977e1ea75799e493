/*
 * Builds three small form dialogs and keeps the open one in a single shared slot. Each present
 * function lays out a content widget, wires its buttons and hands it to present(), which closes
 * the previous dialog before showing the new one. The OK handlers read the fields, pass the values
 * to the caller's callback and then close the dialog; Cancel closes it without calling back. The
 * contents share one object name, by which currentActionsDialogContent() finds them again.
 */
#include "Brenlow/palettes/actions_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/models/actions/WexoActionsOnce.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"

namespace brenlow {

namespace {

// The slot holds the owning reference that outlives present(). It is a function-local static
// returned by reference, so it is created on first use and callers can assign, move from or reset
// it in place.
std::shared_ptr<WexoFloatingDialog>& current_dialog() {
  static std::shared_ptr<WexoFloatingDialog> dialog;
  return dialog;
}

constexpr const char* kColourTitles[] = {"None", "Red", "Orange", "Yellow", "Green", "Blue", "Violet", "Gray"};

// The footer row: Cancel (Escape) and the default button (Return).
QPushButton* add_buttons(QVBoxLayout* column, QWidget* parent, const QString& okTitle,
                         const std::function<void()>& cancel) {
  // The stretch takes the spare width, which pushes both buttons to the right edge. Only Cancel is
  // connected here; each caller connects the returned OK button, since what it must read and check
  // differs from dialog to dialog.
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* cancelButton = new QPushButton("Cancel", parent);
  cancelButton->setMinimumWidth(68);
  auto* ok = new QPushButton(okTitle, parent);
  ok->setMinimumWidth(68);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  ok->setObjectName("wexo.actions.dialog.ok");
  QObject::connect(cancelButton, &QPushButton::clicked, parent, cancel);
  row->addWidget(cancelButton);
  row->addWidget(ok);
  column->addLayout(row);
  return ok;
}

void present(QWidget* content, const std::string& title) {
  // The old dialog has to go before the new one is stored: closing it may run its onClose, which
  // empties the slot whatever it holds, and would then drop the new dialog instead. The same
  // onClose clears the slot when the user closes the window directly.
  closeActionsDialog();
  WexoFloatingDialog::Options options;
  options.title = title;
  options.onClose = [] { current_dialog().reset(); };
  std::shared_ptr<WexoFloatingDialog> dialog = WexoFloatingDialog::make(content, std::move(options));
  current_dialog() = dialog;
  dialog->show();
}

// The wrappers every dialog's buttons go through: one outcome at most.
struct Outcome {
  std::shared_ptr<WexoActionsOnce> once = std::make_shared<WexoActionsOnce>([](bool) {});
  void cancel() {
    once->fire(false);
    closeActionsDialog();
  }
};

}  // namespace

// Works on UTF-16 units of a QString so that Unicode space separators, such as the no-break space,
// are trimmed as well as ASCII ones. Trimming stops at the first other character from each end: "
// \tBlur\n " becomes "Blur\n", because the line break shields nothing but itself. Text of spaces
// alone gives an empty string.
std::string trimHorizontalSpace(const std::string& text) {
  const QString q = QString::fromStdString(text);
  qsizetype begin = 0;
  qsizetype end = q.size();
  const auto horizontal = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
  while (begin < end && horizontal(q[begin])) ++begin;
  while (end > begin && horizontal(q[end - 1])) --end;
  return q.mid(begin, end - begin).toStdString();
}

void closeActionsDialog() {
  // The slot is emptied before close() runs, so an onClose that resets it, or a nested call to
  // this function, finds nothing left to close. The local reference keeps the dialog alive until
  // close() has returned. With no dialog open this does nothing.
  std::shared_ptr<WexoFloatingDialog> dialog = std::move(current_dialog());
  current_dialog().reset();
  if (dialog && !dialog->didClose()) dialog->close();
}

QWidget* currentActionsDialogContent() {
  const std::shared_ptr<WexoFloatingDialog>& dialog = current_dialog();
  // A dialog that has closed but still sits in the slot counts as not open.
  if (!dialog || dialog->didClose()) return nullptr;
  return dialog->window() ? dialog->window()->findChild<QWidget*>("wexo.actions.dialog") : nullptr;
}

// Asks for one non-blank name. The caller gets it trimmed, through `ok`, before the dialog closes;
// this function itself returns as soon as the dialog is shown.
void presentActionsNameDialog(const std::string& title, const std::string& initial,
                              std::function<void(std::string)> ok) {
  auto* content = new QWidget();
  content->setObjectName("wexo.actions.dialog");
  content->setFixedWidth(330);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  auto* row = new QHBoxLayout();
  auto* label = new QLabel("Name:", content);
  label->setFixedWidth(60);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* field = new QLineEdit(QString::fromStdString(initial), content);
  field->setFixedWidth(220);
  field->setObjectName("wexo.actions.dialog.name");
  row->addWidget(label);
  row->addWidget(field);
  column->addLayout(row);
  auto outcome = std::make_shared<Outcome>();
  QPushButton* okButton = add_buttons(column, content, "OK", [outcome] { outcome->cancel(); });
  const auto submit = [field, outcome, ok] {
    const std::string name = trimHorizontalSpace(field->text().toStdString());
    // Return in the field reaches this without passing through the OK button, so the disabled
    // button alone would not stop a blank name. The dialog then simply stays open.
    if (name.empty()) return;
    outcome->once->fire(true);
    ok(name);
    closeActionsDialog();
  };
  const auto refresh = [field, okButton] {
    okButton->setEnabled(!trimHorizontalSpace(field->text().toStdString()).empty());
  };
  QObject::connect(field, &QLineEdit::textChanged, content, refresh);
  QObject::connect(field, &QLineEdit::returnPressed, content, submit);
  QObject::connect(okButton, &QPushButton::clicked, content, submit);
  // textChanged has not fired for the initial text, so the button's first state is set by hand: a
  // blank initial name starts with OK disabled.
  refresh();
  present(content, title);
}

// Edits an action's name, set, function key with modifiers, and colour, starting from
// `request.initial`. The combo boxes list their entries in value order, so an index can serve
// directly as the stored value.
void presentActionsOptionsDialog(const WexoActionOptionsRequest& request, std::function<void(WexoActionOptions)> ok) {
  auto* content = new QWidget();
  content->setObjectName("wexo.actions.dialog");
  content->setFixedWidth(380);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  const auto addLabel = [&](const char* text, int row) {
    auto* label = new QLabel(text, content);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
  };
  addLabel("Name:", 0);
  auto* name = new QLineEdit(QString::fromStdString(request.initial.name), content);
  name->setFixedWidth(220);
  name->setObjectName("wexo.actions.dialog.name");
  grid->addWidget(name, 0, 1, Qt::AlignLeft);
  addLabel("Set:", 1);
  auto* set = new QComboBox(content);
  set->setFixedWidth(220);
  set->setObjectName("wexo.actions.dialog.set");
  for (std::size_t i = 0; i < request.setNames.size(); ++i)
    set->addItem(QString::fromStdString(request.setNames[i]), static_cast<int>(i));
  set->setCurrentIndex(static_cast<int>(request.initial.setIndex));
  grid->addWidget(set, 1, 1, Qt::AlignLeft);
  addLabel("Function Key:", 2);
  auto* keyRow = new QHBoxLayout();
  keyRow->setSpacing(10);
  auto* fkey = new QComboBox(content);
  fkey->setFixedWidth(80);
  fkey->setObjectName("wexo.actions.dialog.fkey");
  fkey->addItem("None", 0);
  for (int i = 1; i <= 12; ++i) fkey->addItem(QString("F%1").arg(i), i);
  // Index 0 is "None" and index n is Fn, so the key number is the index. A stored key outside the
  // list is pulled to its nearest end: 15 shows as F12, -1 as None.
  fkey->setCurrentIndex(static_cast<int>(std::clamp<std::int64_t>(request.initial.fkey, 0, 12)));
  auto* shift = new QCheckBox("Shift", content);
  shift->setChecked(request.initial.shift);
  // Command is Ctrl here.
  auto* command = new QCheckBox("Ctrl", content);
  command->setChecked(request.initial.command);
  keyRow->addWidget(fkey);
  keyRow->addWidget(shift);
  keyRow->addWidget(command);
  keyRow->addStretch(1);
  grid->addLayout(keyRow, 2, 1);
  addLabel("Color:", 3);
  auto* colour = new QComboBox(content);
  colour->setFixedWidth(120);
  for (const char* title : kColourTitles) colour->addItem(title);
  // Eight titles give indexes 0 to 7; a new title in kColourTitles needs this upper bound raised
  // with it.
  colour->setCurrentIndex(static_cast<int>(std::clamp<std::int64_t>(request.initial.color, 0, 7)));
  grid->addWidget(colour, 3, 1, Qt::AlignLeft);
  column->addLayout(grid);
  auto* warning = new QLabel(
      QString::fromUtf8(
          "This key is used by a menu command \u2014 the menu keeps it, and the action will not run from the keyboard."),
      content);
  warning->setWordWrap(true);
  warning->setMaximumWidth(340);
  warning->setStyleSheet("color: #e07800; font-size: 11px;");
  warning->setObjectName("wexo.actions.dialog.warning");
  column->addWidget(warning);
  auto outcome = std::make_shared<Outcome>();
  QPushButton* okButton = add_buttons(column, content, QString::fromStdString(request.okTitle),
                                      [outcome] { outcome->cancel(); });
  // Without a set there is nowhere to put the action, so OK stays disabled and the click handler
  // refuses as well.
  const bool haveSets = !request.setNames.empty();
  // Runs on each change of the name, key or modifiers. The modifier boxes are only disabled for
  // "None", not unchecked, so the user's ticks return when a key is picked again. The warning
  // depends on the exact combination: F5 alone and Shift+F5 are looked up separately. It informs
  // and does not block OK.
  const auto refresh = [=] {
    const int key = fkey->currentIndex();
    shift->setEnabled(key > 0);
    command->setEnabled(key > 0);
    const unsigned mask =
        (command->isChecked() ? unsigned(kModifierCommand) : 0u) | (shift->isChecked() ? unsigned(kModifierShift) : 0u);
    warning->setVisible(key > 0 && mainMenuUsesFunctionKey(key, mask));
    okButton->setEnabled(haveSets && !trimHorizontalSpace(name->text().toStdString()).empty());
  };
  QObject::connect(name, &QLineEdit::textChanged, content, refresh);
  QObject::connect(fkey, &QComboBox::currentIndexChanged, content, refresh);
  QObject::connect(shift, &QCheckBox::toggled, content, refresh);
  QObject::connect(command, &QCheckBox::toggled, content, refresh);
  QObject::connect(okButton, &QPushButton::clicked, content, [=] {
    WexoActionOptions result;
    result.name = trimHorizontalSpace(name->text().toStdString());
    if (result.name.empty() || !haveSets) return;
    // An empty combo box reports index -1, which must not reach the result as a set index.
    result.setIndex = std::max(0, set->currentIndex());
    result.fkey = fkey->currentIndex();
    // Ticks left in the disabled boxes are dropped here, so a result without a key carries no
    // modifiers.
    result.shift = result.fkey != 0 && shift->isChecked();
    result.command = result.fkey != 0 && command->isChecked();
    result.color = colour->currentIndex();
    outcome->once->fire(true);
    ok(result);
    closeActionsDialog();
  });
  refresh();
  present(content, request.title);
}

// Asks for a stop step's message and whether playing may go on after it. The message is handed
// over exactly as typed, with line breaks and outer spaces, and an empty one is accepted.
void presentActionsInsertStopDialog(const std::string& title, std::function<void(std::string, bool)> ok) {
  auto* content = new QWidget();
  content->setObjectName("wexo.actions.dialog");
  content->setFixedWidth(352);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  column->addWidget(new QLabel("Message:", content));
  auto* message = new QPlainTextEdit(content);
  message->setFixedSize(320, 84);
  message->setObjectName("wexo.actions.dialog.message");
  column->addWidget(message);
  auto* allow = new QCheckBox("Allow Continue", content);
  allow->setObjectName("wexo.actions.dialog.continue");
  column->addWidget(allow);
  auto outcome = std::make_shared<Outcome>();
  QPushButton* okButton = add_buttons(column, content, "OK", [outcome] { outcome->cancel(); });
  QObject::connect(okButton, &QPushButton::clicked, content, [=] {
    outcome->once->fire(true);
    ok(message->toPlainText().toStdString(), allow->isChecked());
    closeActionsDialog();
  });
  present(content, title);
}

}  // namespace brenlow
