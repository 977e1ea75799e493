/*
 * Builds its widgets once and then mirrors the shared script console model. Typing writes the
 * prompt into the model and the buttons call its commands; when the model notifies its observer,
 * refresh() reads everything back and sets every part from it. A one-second timer runs only while
 * the model is busy, so the elapsed seconds move on even when the model announces nothing.
 */
#include "Brenlow/palettes/WexoAIScriptConsoleView.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/controls/WexoPromptField.h"
#include "Brenlow/controls/WexoTranscriptView.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/scripts/WexoAIScriptConsoleVM.h"
#include "Brenlow/models/scripts/ai_script_request.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

// Falls back to the glyph as text when the icon comes back null, so the button is never blank. It
// is created without a parent; the layout it is added to gives it one.
QToolButton* plain(const char* symbol, const char* glyph, const char* name) {
  auto* button = new QToolButton();
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIcon(system_symbol_icon(symbol));
  if (button->icon().isNull()) button->setText(QString::fromUtf8(glyph));
  return button;
}

}  // namespace

WexoAIScriptConsoleView::WexoAIScriptConsoleView(WexoPaletteManager&, QWidget* parent) : QWidget(parent) {
  setObjectName("WexoAIScriptConsole");
  setMinimumSize(440, 220);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  transcript_ = new WexoTranscriptView(6, 10, 260);
  column->addWidget(transcript_, 1);
  auto* divider = new QFrame();
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);

  draft_bar_ = new QWidget();
  draft_bar_->setObjectName("draftBar");
  auto* bar = new QHBoxLayout(draft_bar_);
  bar->setContentsMargins(10, 6, 10, 6);
  bar->setSpacing(8);
  auto* braces = new QLabel();
  braces->setPixmap(system_symbol_icon("curlybraces").pixmap(12, 12));
  if (braces->pixmap().isNull()) braces->setText("{ }");
  bar->addWidget(braces);
  draft_name_ = new QLabel();
  QFont name_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  name_font.setPointSize(11);
  name_font.setWeight(QFont::DemiBold);
  draft_name_->setFont(name_font);
  bar->addWidget(draft_name_);
  bar->addStretch(1);
  auto* save = new QPushButton("Save to Scripts");
  save->setObjectName("saveDraft");
  save->setToolTip("Save the script in the Scripts palette (Imported), ready to Run");
  auto* copy = new QPushButton("Copy");
  copy->setObjectName("copyDraft");
  copy->setToolTip("Copy the script source to the clipboard");
  for (QPushButton* b : {save, copy}) {
    // Keeps Return from pressing one of these buttons if the palette sits inside a dialog, where
    // push buttons are auto-default otherwise.
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setPointSize(11);
    b->setFont(f);
    bar->addWidget(b);
  }
  column->addWidget(draft_bar_);

  auto* input = new QWidget();
  auto* row = new QHBoxLayout(input);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(6);
  prompt_ = new WexoPromptField(6);
  row->addWidget(prompt_, 1);
  clear_ = plain("trash", "\u2715", "clear");
  clear_->setToolTip("Clear the session");
  send_ = plain("paperplane.fill", "\u27a4", "send");
  row->addWidget(clear_);
  row->addWidget(send_);
  column->addWidget(input);

  // The handlers below that only send a command capture the model and not the view. Passing this
  // as the context drops each connection together with the view.
  WexoAIScriptConsoleVM& vm = WexoAIScriptConsoleVM::shared();
  connect(save, &QPushButton::clicked, this, [&vm] { vm.save_draft(); });
  connect(copy, &QPushButton::clicked, this, [&vm] { vm.copy_draft(); });
  connect(clear_, &QToolButton::clicked, this, [&vm] { vm.clear_session(); });
  connect(send_, &QToolButton::clicked, this, [&vm] { vm.send(); });
  prompt_->onSubmit = [&vm] { vm.send(); };
  // The comparison breaks a loop: refresh() puts the model's prompt into the field, which can
  // raise textChanged again, and the text then equals vm.prompt and nothing more happens. After
  // real typing the texts differ, so the model is updated and refresh() recomputes whether Send is
  // enabled.
  connect(prompt_, &QPlainTextEdit::textChanged, this, [this, &vm] {
    const std::string text = prompt_->toPlainText().toStdString();
    if (text != vm.prompt) {
      vm.prompt = text;
      refresh();
    }
  });
  ticker_ = new QTimer(this);
  ticker_->setInterval(1000);
  connect(ticker_, &QTimer::timeout, this, [this] { refresh(); });
  // The observer holds a weak token, so a notification that arrives once the view's members are
  // gone does nothing and never touches this.
  std::weak_ptr<bool> alive = alive_;
  observer_ = vm.addObserver([this, alive] {
    if (alive.lock()) refresh();
  });
  refresh();
}

// The model is shared and does not belong to the view, so the observer has to be taken off it
// here.
WexoAIScriptConsoleView::~WexoAIScriptConsoleView() { WexoAIScriptConsoleVM::shared().removeObserver(observer_); }

// Can be called at any time and repeatedly, as it derives all it shows from the model's present
// state.
void WexoAIScriptConsoleView::refresh() {
  const WexoAIScriptConsoleVM& vm = WexoAIScriptConsoleVM::shared();
  QString busy;
  if (vm.busy) {
    busy = "Writing the script\u2026 " + QString::number(vm.busy_seconds(std::chrono::system_clock::now())) + "s";
    // Starting a running timer would restart its interval, so refreshes arriving faster than once
    // a second would keep putting off the next tick.
    if (!ticker_->isActive()) ticker_->start();
  } else {
    ticker_->stop();
  }
  transcript_->show(vm.lines, busy);
  draft_bar_->setVisible(vm.draft.has_value());
  if (vm.draft) draft_name_->setText(QString::fromStdString(vm.draft->name + ".jsx"));
  prompt_->showText(QString::fromStdString(vm.prompt));
  // Without a key the field is disabled, and its placeholder, like Send's tooltip below, tells the
  // user what is needed first.
  const QString hint = vm.needs_key ? QString::fromStdString(ai_script_add_key_hint(ai::WexoAIPrefs::provider()))
                                    : QString("Describe the script to write\u2026");
  prompt_->setPlaceholderText(hint);
  prompt_->setEnabled(!vm.busy && !vm.needs_key);
  clear_->setEnabled(!vm.busy);
  // Works on a copy so that the model's prompt keeps its spacing. A prompt of two spaces and a tab
  // becomes empty here and leaves Send disabled.
  std::string typed = vm.prompt;
  typed.erase(std::remove_if(typed.begin(), typed.end(), [](char c) { return c == ' ' || c == '\t'; }), typed.end());
  send_->setEnabled(!vm.busy && !vm.needs_key && !typed.empty());
  send_->setToolTip(vm.needs_key ? hint : QString("Send"));
}

}  // namespace brenlow
