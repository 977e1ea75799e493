/*
 * Builds a form with one field per script parameter and shows it in a floating dialog. values_ is
 * the shared state: it starts with the defaults, each field writes its text into its own slot, and
 * accept() hands the whole list to the run callback. present() ties this to a window: its
 * callbacks close the dialog and then run the script, while a static set keeps the dialog alive
 * until a turn after it closes. The texts are not validated on the way out.
 */
#include "Brenlow/dialogs/WexoScriptParamsDialog.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <set>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/models/scripts/WexoScriptParamsForm.h"

namespace brenlow {

namespace {

// Wrapping is on for all these labels, so a long script name or parameter label grows downwards
// and not past the fixed width.
QLabel* small_label(const QString& text, int points, QWidget* parent, bool secondary = false) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSize(points);
  label->setFont(font);
  label->setWordWrap(true);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Dialogs being shown; each lets go of itself when its window closes.
std::set<std::shared_ptr<WexoFloatingDialog>>& shown_param_dialogs() {
  // present() returns no handle to its caller, so this set holds the reference that keeps a shown
  // dialog alive.
  static std::set<std::shared_ptr<WexoFloatingDialog>> dialogs;
  return dialogs;
}

}  // namespace

WexoScriptParamsDialog::WexoScriptParamsDialog(const std::string& scriptName, const std::vector<WexoScriptParam>& params,
                                               std::function<void()> onCancel,
                                               std::function<void(std::vector<std::string>)> onRun, QWidget* parent)
    : QWidget(parent), params_(params), on_cancel_(std::move(onCancel)), on_run_(std::move(onRun)) {
  // Must be filled before the fields are built, since field_for reads its starting text from
  // values_. The order is that of params_.
  for (const WexoScriptParam& p : params_) values_.push_back(p.defaultValue);
  setObjectName("WexoScriptParamsDialog");
  setFixedWidth(380);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  QLabel* name = small_label(QString::fromStdString(scriptName), 13, this);
  QFont bold = name->font();
  bold.setWeight(QFont::DemiBold);
  name->setFont(bold);
  column->addWidget(name);
  column->addWidget(small_label(QString::fromStdString(script_params_count_line(params_.size())), 10, this, true));
  column->addWidget(dialogDivider(this));

  // Created without a parent because the scroll area takes ownership in setWidget. The fields are
  // added first, so that the size hint used for the height below counts them. A hint of 120 gives
  // a height of 120, and one of 400 gives 260.
  auto* fields = new QWidget;
  auto* list = new QVBoxLayout(fields);
  list->setContentsMargins(0, 0, 2, 0);
  list->setSpacing(8);
  for (const WexoScriptParam& p : params_) list->addWidget(field_for(p));
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(fields);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A short list takes its own height, a long one scrolls inside 260 points.
  scroll->setFixedHeight(std::clamp(fields->sizeHint().height(), 1, 260));
  column->addWidget(scroll);
  column->addWidget(dialogDivider(this));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel_button = new QPushButton("Cancel", this);
  auto* ok_button = new QPushButton("OK", this);
  ok_button->setDefault(true);
  // Without focus on the buttons, clicking them or pressing Tab leaves the keyboard with the
  // parameter fields.
  cancel_button->setFocusPolicy(Qt::NoFocus);
  ok_button->setFocusPolicy(Qt::NoFocus);
  connect(cancel_button, &QPushButton::clicked, this, [this] { cancel(); });
  connect(ok_button, &QPushButton::clicked, this, [this] { accept(); });
  buttons->addWidget(cancel_button);
  buttons->addWidget(ok_button);
  column->addLayout(buttons);
}

// Picks the control by kind: a check box for a boolean, a menu for a choice with options, and a
// text field for the rest, with step buttons for numbers. A choice without options therefore
// becomes a plain text field. p.index must be the parameter's position in params_, because values_
// is filled in that order and read by that index.
QWidget* WexoScriptParamsDialog::field_for(const WexoScriptParam& p) {
  const std::size_t index = std::size_t(p.index);
  auto set_value = [this, index](std::string text) {
    if (index < values_.size()) values_[index] = std::move(text);
  };
  const QString label = QString::fromStdString(p.label);
  if (p.kind == WexoScriptParamKind::boolean) {
    auto* box = new QCheckBox(label);
    // Text that does not parse as a boolean shows as unchecked. Showing it writes nothing: values_
    // keeps the original text until the box is toggled, and then holds "true" or "false".
    box->setChecked(parseScriptBool(values_[index]).value_or(false));
    connect(box, &QCheckBox::toggled, box, [set_value](bool on) { set_value(on ? "true" : "false"); });
    return box;
  }
  auto* cell = new QWidget;
  auto* rows = new QVBoxLayout(cell);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  rows->addWidget(small_label(label, 11, cell));
  if (p.kind == WexoScriptParamKind::choice && !p.options.empty()) {
    auto* menu = new QComboBox(cell);
    for (const std::string& option : p.options) menu->addItem(QString::fromStdString(option));
    menu->setCurrentIndex(int(script_param_choice_index(values_[index], p)));
    const std::vector<std::string> options = p.options;
    // activated comes only from the user's choice, not from setCurrentIndex, so building the menu
    // leaves the default in values_ untouched.
    connect(menu, &QComboBox::activated, menu, [set_value, options](int i) {
      if (i >= 0 && std::size_t(i) < options.size()) set_value(options[std::size_t(i)]);
    });
    rows->addWidget(menu);
    return cell;
  }
  auto* edit = new QLineEdit(QString::fromStdString(values_[index]), cell);
  // textEdited reports typing but not setText, so the step buttons below must store their result
  // themselves.
  connect(edit, &QLineEdit::textEdited, edit, [set_value](const QString& t) { set_value(t.toStdString()); });
  if (p.kind == WexoScriptParamKind::number || p.kind == WexoScriptParamKind::integer) {
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    edit->setFixedWidth(96);
    line->addWidget(edit);
    const WexoScriptParam param = p;
    // Makes the up button, then the down button. A step starts from the text in values_, which
    // includes whatever was typed last, and writes the result to both values_ and the field so
    // that the two stay equal.
    for (int delta : {1, -1}) {
      auto* step = new QToolButton(cell);
      step->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
      step->setAccessibleName(delta > 0 ? "Increment" : "Decrement");
      connect(step, &QToolButton::clicked, step, [this, edit, param, index, delta] {
        const std::string next = script_param_step(values_[index], param, delta);
        values_[index] = next;
        edit->setText(QString::fromStdString(next));
      });
      line->addWidget(step);
    }
    const std::string hint = script_param_range_hint(p);
    if (!hint.empty()) line->addWidget(small_label(QString::fromStdString(hint), 10, cell, true));
    line->addStretch(1);
    rows->addLayout(line);
  } else {
    rows->addWidget(edit);
  }
  return cell;
}

// Reached from the OK button and from the dialog's confirm key alike. The callback gets a copy of
// the texts, so they stay intact when it closes the dialog.
void WexoScriptParamsDialog::accept() {
  if (on_run_) on_run_(values_);
}

void WexoScriptParamsDialog::cancel() {
  if (on_cancel_) on_cancel_();
}

void WexoScriptParamsDialog::present(QWidget* window, const std::string& scriptName,
                                     const std::vector<WexoScriptParam>& params,
                                     std::function<void(std::vector<std::string>)> onRun) {
  // With no window nothing is shown: the script runs at once, before present() returns, with the
  // defaults as its values.
  if (!window) {
    std::vector<std::string> defaults;
    for (const WexoScriptParam& p : params) defaults.push_back(p.defaultValue);
    onRun(defaults);
    return;
  }
  // The callbacks are made before the dialog exists, so they share this slot, which is filled
  // after make(). It is weak because the dialog's own callbacks hold it; a strong reference would
  // let the dialog keep itself alive.
  auto holder = std::make_shared<std::weak_ptr<WexoFloatingDialog>>();
  auto* content = new WexoScriptParamsDialog(
      scriptName, params,
      [holder] {
        if (auto d = holder->lock()) d->close();
      },
      [holder, onRun](std::vector<std::string> values) {
        // Closes before running, so the dialog is already closing when the script starts. The
        // dialog object itself survives this call, because its release waits for a later turn of
        // the event loop.
        if (auto d = holder->lock()) d->close();
        onRun(std::move(values));
      });
  WexoFloatingDialog::Options options;
  options.title = "Script Parameters";
  options.onClose = [holder] {
    // Let go on a later turn: the dialog is still closing now.
    QTimer::singleShot(0, [holder] {
      // `d` still holds a reference during the erase, so the dialog is not destroyed while the set
      // is being changed.
      if (auto d = holder->lock()) shown_param_dialogs().erase(d);
    });
  };
  std::shared_ptr<WexoFloatingDialog> dialog = WexoFloatingDialog::make(content, options);
  *holder = dialog;
  // Return is OK, Escape is Cancel.
  dialog->window()->set_on_confirm([content] { content->accept(); });
  // Goes through the content's cancel(), as the Cancel button does. `content` is a raw pointer, so
  // it must live as long as these handlers can be called.
  dialog->window()->set_on_cancel([content] { content->cancel(); });
  // Stored before showing; the local `dialog` reference ends when present() returns.
  shown_param_dialogs().insert(dialog);
  dialog->show();
}

}  // namespace brenlow
