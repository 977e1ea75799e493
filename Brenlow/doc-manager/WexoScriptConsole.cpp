/*
 * Opens, shows and closes the editor windows for scripts. The manager maps a normalised file path
 * to a controller, which owns the window and shares the model with it; edits, prompt text and
 * button presses go from the widgets to the model, and refresh() carries the model's state back.
 * Closing runs outward: the window asks should_close, the controller prompts if the text is
 * edited, stores the size and tells the manager, which drops its entry. When a script moves to
 * another path that entry has to be re-keyed, or later lookups miss the open console.
 */
#include "Brenlow/doc-manager/WexoScriptConsole.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/doc-manager/WexoScriptsMenu.h"
#include "Brenlow/doc-manager/WexoSplashWindow.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/controls/WexoJSCodeEditor.h"
#include "Brenlow/controls/WexoPromptField.h"
#include "Brenlow/controls/WexoTranscriptView.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/scripts/WexoScriptConsoleVM.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "Brenlow/models/scripts/ai_script_request.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "Brenlow/windowing/window_levels.h"
#include "Brenlow/windowing/window_order.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;

// Written by remember_size() and read by script_console_content_size(); the two must agree on the
// "{w, h}" form.
constexpr const char* kSizeKey = "wexo_script_console_size";
constexpr int kMinimumWidth = 460, kMinimumHeight = 360;

fs::path standardized(const fs::path& url) {
  std::error_code ec;
  fs::path absolute = fs::absolute(url, ec);
  return (ec ? url : absolute).lexically_normal();
}

// The size-string form "{w, h}".
std::optional<QSize> parse_size(const std::string& text) {
  std::string t = utilities::trimmed(text);
  // Five characters is the shortest possible form, "{1,2}". Stored text that does not fit gives
  // nullopt, and the caller then takes the default size.
  if (t.size() < 5 || t.front() != '{' || t.back() != '}') return std::nullopt;
  t = t.substr(1, t.size() - 2);
  const std::size_t comma = t.find(',');
  if (comma == std::string::npos) return std::nullopt;
  double w = 0, h = 0;
  if (!platform::parse_double(utilities::trimmed(t.substr(0, comma)), &w) ||
      !platform::parse_double(utilities::trimmed(t.substr(comma + 1)), &h))
    return std::nullopt;
  // The cast drops fractions: "{620.9, 520}" becomes 620 by 520.
  return QSize(static_cast<int>(w), static_cast<int>(h));
}

// Made without a parent; the layout it is added to hands it to the window, which then deletes it.
QFrame* rule() {
  auto* line = new QFrame();
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QFont mono(int points, QFont::Weight weight = QFont::Normal) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(points);
  font.setWeight(weight);
  return font;
}

int default_ask_to_save(QWidget* window, const std::string& fileName, const std::string& saveTitle) {
  QMessageBox box(window);
  box.setIcon(QMessageBox::Warning);
  box.setText(QString::fromStdString("Save the changes to \u201c" + fileName + "\u201d?"));
  box.setInformativeText("Your edits will be lost if you don't save them.");
  QPushButton* save = box.addButton(QString::fromStdString(saveTitle), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton("Don't Save", QMessageBox::DestructiveRole);
  box.addButton("Cancel", QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.exec();
  if (box.clickedButton() == save) return 0;
  if (box.clickedButton() == discard) return 1;
  // Closing the alert with Escape lands here too, so the window stays open and the edits are kept.
  return 2;
}

bool default_ask_to_replace(QWidget* window, const std::string& fileName) {
  return ask_to_replace_script(window, fileName, "Replace it with the version edited here?");
}

void default_open_failure(const std::string& message, const std::string& informative) {
  QMessageBox box(QApplication::activeWindow());
  box.setIcon(QMessageBox::Warning);
  box.setText(QString::fromStdString(message));
  box.setInformativeText(QString::fromStdString(informative));
  box.exec();
}

// Ctrl+S (exactly) in a console belongs to its window, whichever of its
// widgets has the focus: ahead of the application's File ▸ Save shortcut and
// of the editor's own handling.
class ConsoleSaveKey : public QObject {
 public:
  using QObject::QObject;
  // Installed on the application, so it sees the events of all its widgets and must let go of what
  // is not a console's. A message box over a console is a window of its own, so the cast fails
  // there and the key keeps its usual meaning. The modifiers are compared for equality:
  // Ctrl+Shift+S passes through.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* console = widget ? dynamic_cast<WexoScriptConsoleWindow*>(widget->window()) : nullptr;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!console || key->key() != Qt::Key_S || key->modifiers() != Qt::ControlModifier) return false;
    event->accept();
    // The override only claims the key; the press that follows saves.
    if (event->type() == QEvent::KeyPress && console->on_save) console->on_save();
    // True ends the delivery of the press, so the editor does not handle the same Ctrl+S a second
    // time. The override itself returns false and goes on to its widget.
    return event->type() == QEvent::KeyPress;
  }
};

// Called by each window's constructor, but the static pointer lets only the first call install; a
// second filter would save twice for one press. The application object is the filter's parent and
// deletes it.
void install_console_save_key() {
  static ConsoleSaveKey* filter = nullptr;
  if (filter || !qApp) return;
  filter = new ConsoleSaveKey(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace

bool ask_to_replace_script(QWidget* parent, const std::string& fileName, const std::string& informative) {
  QMessageBox box(parent);
  box.setIcon(QMessageBox::Warning);
  box.setText(QString::fromStdString("A script named \u201c" + fileName + "\u201d already exists"));
  box.setInformativeText(QString::fromStdString(informative));
  QPushButton* replace = box.addButton("Replace", QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
  // Cancel is the default, so a quick Return leaves the existing file alone; the file is replaced
  // only on an explicit click of Replace.
  box.setDefaultButton(cancel);
  box.exec();
  return box.clickedButton() == replace;
}

// The result is the lower left corner, as y grows upward. In a visible frame of 1440 by 900 at the
// origin, a 620 by 520 window with index 1 gets x = 720 - 310 + 26 = 436 and y = 900 - 520 - 40 -
// 26 = 314; index 9 gets the same place.
skiabridge::WexoPoint script_console_origin(const WexoRect& v, double width, double height, int index) {
  const int k = index % 8;
  double x = v.midX() - width / 2 + 26.0 * k;
  double y = v.maxY() - height - 40 - 26.0 * k;
  x = std::min(x, v.maxX() - width - 8);
  // On a low screen the steps run into the bottom: with a height of 600 and a window of 520, index
  // 1 gives y = 14, index 2 would give -12 and is held at 8.
  y = std::max(y, v.minY() + 8);
  return {x, y};
}

QSize script_console_content_size() {
  const std::string stored = platform::UserDefaults::shared().get_string(kSizeKey, "");
  // Both limits are strict, so a stored width of exactly 300 is refused. A stored 400 by 300
  // passes here, but the window's own minimum then widens it to 460 by 360.
  if (std::optional<QSize> size = parse_size(stored); size && size->width() > 300 && size->height() > 260) return *size;
  return QSize(620, 520);
}

// ---- window

WexoScriptConsoleWindow::WexoScriptConsoleWindow(std::shared_ptr<WexoScriptConsoleVM> vm)
    : QWidget(nullptr, Qt::Tool), vm_(std::move(vm)) {
  setObjectName("WexoScriptConsoleWindow");
  // The controller owns the window through a unique_ptr; if Qt deleted it on close as well, it
  // would be freed twice.
  setAttribute(Qt::WA_DeleteOnClose, false);
  set_window_level(this, wexo_level::floating);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* toolbar = new QWidget();
  auto* bar = new QHBoxLayout(toolbar);
  bar->setContentsMargins(10, 7, 10, 7);
  bar->setSpacing(8);
  auto* braces = new QLabel();
  braces->setPixmap(system_symbol_icon("curlybraces").pixmap(14, 14));
  // Where the symbol has no picture, text stands in for it; the send button below does the same.
  if (braces->pixmap().isNull()) braces->setText("{ }");
  bar->addWidget(braces);
  file_ = new QLabel();
  file_->setObjectName("fileName");
  file_->setFont(mono(12, QFont::DemiBold));
  bar->addWidget(file_);
  edited_ = new QLabel("Edited");
  edited_->setObjectName("edited");
  QFont small = font();
  small.setPointSize(10);
  edited_->setFont(small);
  edited_->setForegroundRole(QPalette::PlaceholderText);  // the hint colour reads on dark and light
  bar->addWidget(edited_);
  bar->addStretch(1);
  run_ = new QPushButton("Run");
  run_->setIcon(system_symbol_icon("play.fill"));
  run_->setToolTip("Run the script as it is in this editor (asks for its declared parameters first)");
  save_ = new QPushButton();
  revert_ = new QPushButton("Revert");
  revert_->setToolTip("Discard the edits and reload the file from disk");
  for (QPushButton* b : {run_, save_, revert_}) {
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  column->addWidget(toolbar);
  column->addWidget(rule());

  editor_ = new WexoJSCodeEditor();
  column->addWidget(editor_, 1);

  output_rule_ = rule();
  column->addWidget(output_rule_);
  output_ = new QPlainTextEdit();
  output_->setObjectName("output");
  output_->setReadOnly(true);
  output_->setFont(mono(11));
  output_->setFixedHeight(84);
  output_->document()->setDocumentMargin(6);
  output_->setFrameShape(QFrame::NoFrame);
  column->addWidget(output_);
  column->addWidget(rule());

  transcript_ = new WexoTranscriptView(5, 8, 0);
  transcript_->setFixedHeight(120);
  column->addWidget(transcript_);
  auto* prompt_row = new QWidget();
  auto* row = new QHBoxLayout(prompt_row);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(6);
  prompt_ = new WexoPromptField(5);
  row->addWidget(prompt_, 1);
  send_ = new QToolButton();
  send_->setObjectName("send");
  send_->setAutoRaise(true);
  send_->setIcon(system_symbol_icon("paperplane.fill"));
  if (send_->icon().isNull()) send_->setText("\u27a4");
  row->addWidget(send_);
  column->addWidget(prompt_row);

  install_console_save_key();

  WexoScriptConsoleVM& model = *vm_;
  // Typing goes straight to the model. The widgets that depend on it, such as the Edited mark, are
  // set in refresh().
  editor_->onChange = [this](const std::string& text) { vm_->set_source(text); };
  editor_->onSave = [this] {
    if (on_save) on_save();
  };
  connect(run_, &QPushButton::clicked, this, [this] {
    WexoSplashWindow::dismiss("Script Console run");
    // The target is looked up at the click, not when the console opens, so a script runs against
    // the document that is active now. With no palette host or no active document the session is
    // null and the run gets no target.
    const WexoPaletteHost* palettes = WexoPaletteHost::current();
    std::shared_ptr<WexoWindowSession> doc = palettes ? window_session(palettes->activeDoc()) : nullptr;
    vm_->run(script_run_target(doc.get()));
  });
  connect(save_, &QPushButton::clicked, this, [this] { vm_->save(); });
  connect(revert_, &QPushButton::clicked, this, [this] { vm_->revert(); });
  connect(prompt_, &QPlainTextEdit::textChanged, this, [this] {
    const std::string text = prompt_->toPlainText().toStdString();
    // refresh() writes the prompt back through showText(), which can raise textChanged again; the
    // comparison ends that loop, because by then the model already holds the text.
    if (text != vm_->prompt) {
      vm_->prompt = text;
      refresh();
    }
  });
  prompt_->onSubmit = [this] { vm_->send(); };
  connect(send_, &QToolButton::clicked, this, [this] { vm_->send(); });
  // Registered only after all widgets exist, since refresh() uses them without checks.
  observer_ = model.addObserver([this] { refresh(); });
  editor_->applyText(model.source, model.editor_version, false);
  refresh();
}

// The model is shared and can outlive the window, and the observer captures `this`, so it has to
// be removed here.
WexoScriptConsoleWindow::~WexoScriptConsoleWindow() { vm_->removeObserver(observer_); }

// Sets every widget from the model on each call rather than tracking what changed, so it can be
// called at any time and repeated without harm.
void WexoScriptConsoleWindow::refresh() {
  const WexoScriptConsoleVM& vm = *vm_;
  // "[*]" is where the window shows its edited mark.
  setWindowTitle(QString::fromStdString(vm.window_title()) + "[*]");
  setWindowModified(vm.dirty);
  file_->setText(QString::fromStdString(vm.fileName()));
  edited_->setVisible(vm.dirty);
  run_->setText(vm.busy ? "Running\u2026" : "Run");
  run_->setEnabled(!vm.busy);
  save_->setText(QString::fromStdString(vm.save_title()));
  save_->setEnabled(vm.dirty);
  save_->setToolTip(vm.script.builtin ? "Demo scripts are read-only: Ctrl+S saves a copy into your Scripts folder"
                                      : "Write the editor content back to the script file (Ctrl+S)");
  revert_->setEnabled(vm.dirty);
  editor_->applyText(vm.source, vm.editor_version, vm.editor_undoable);
  output_rule_->setVisible(!vm.output.empty());
  output_->setVisible(!vm.output.empty());
  const QString output = QString::fromStdString(vm.output);
  // Replacing the text resets the selection and scroll position, so an unchanged output is left as
  // it is.
  if (output_->toPlainText() != output) output_->setPlainText(output);
  // A single line alone does not open the transcript; it appears from the second line on, or while
  // an answer is being written.
  transcript_->setVisible(vm.lines.size() > 1 || vm.ai_busy);
  transcript_->show(vm.lines, vm.ai_busy ? QString("Writing\u2026") : QString());
  prompt_->showText(QString::fromStdString(vm.prompt));
  const ai::WexoAIPrefs::Provider provider = ai::WexoAIPrefs::provider();
  const QString hint = vm.needs_key ? QString::fromStdString(ai_script_add_key_hint(provider))
                                    : QString("Ask the AI to change this script\u2026");
  prompt_->setPlaceholderText(hint);
  prompt_->setEnabled(!vm.ai_busy && !vm.needs_key);
  std::string typed = vm.prompt;
  // Blanks do not count as a request: a prompt of three spaces leaves `typed` empty and Send
  // disabled. Only the copy is stripped; the model keeps the prompt as typed.
  typed.erase(std::remove_if(typed.begin(), typed.end(), [](char c) { return c == ' ' || c == '\t'; }), typed.end());
  send_->setEnabled(!vm.ai_busy && !vm.needs_key && !typed.empty());
  send_->setToolTip(vm.needs_key ? hint : QString("Send"));
}

// An unset should_close means yes, which close_all() relies on. on_closed comes last because its
// handler takes the controller out of the manager, and with it this window's owner.
void WexoScriptConsoleWindow::closeEvent(QCloseEvent* event) {
  if (should_close && !should_close()) {
    event->ignore();
    return;
  }
  event->accept();
  QWidget::closeEvent(event);
  if (on_closed) on_closed();
}

// ---- controller

std::function<int(QWidget*, const std::string&, const std::string&)> WexoScriptConsoleController::askToSave =
    default_ask_to_save;
std::function<bool(QWidget*, const std::string&)> WexoScriptConsoleController::askToReplace = default_ask_to_replace;

WexoScriptConsoleController::WexoScriptConsoleController(const WexoScript& script, std::string text, int index)
    : vm_(WexoScriptConsoleVM::make(script, std::move(text))), key_(standardized(script.url)) {
  // The window binds to the model in its constructor, so the model is made first, in the
  // initialiser list.
  window_ = std::make_unique<WexoScriptConsoleWindow>(vm_);
  window_->resize(script_console_content_size());
  // The callbacks hold a weak pointer to alive_. It is the last member and so the first destroyed;
  // while the window is being torn down after it, lock() fails and no callback reaches into a
  // half-destroyed controller.
  std::weak_ptr<bool> alive = alive_;
  window_->on_save = [this, alive] {
    // Ctrl+S on unedited text does nothing, matching the Save button, which is disabled then.
    if (alive.lock() && vm_->dirty) vm_->save();
  };
  window_->should_close = [this, alive] { return !alive.lock() || confirm_close(); };
  window_->on_closed = [this, alive] {
    if (!alive.lock()) return;
    remember_size();
    if (on_closed) on_closed(key_);
  };
  vm_->on_state_change = [this, alive] {
    if (alive.lock()) window_->refresh();
  };
  // Runs when the model moves to another file. key_ is updated before the manager is told, so
  // key() already gives the new path when on_rebound runs.
  vm_->on_rebind = [this, alive](const fs::path& oldURL, const fs::path& newURL) {
    if (!alive.lock()) return;
    key_ = standardized(newURL);
    if (on_rebound) on_rebound(standardized(oldURL), key_, this);
  };
  vm_->confirmReplace = [this, alive](const std::string& fileName) {
    return alive.lock() && askToReplace(window_.get(), fileName);
  };
  place(index);
}

// model() hands out shared ownership, so the model may live on; the callbacks that capture this
// controller are cleared from it.
WexoScriptConsoleController::~WexoScriptConsoleController() {
  *alive_ = false;
  vm_->on_state_change = nullptr;
  vm_->on_rebind = nullptr;
  vm_->confirmReplace = nullptr;
}

// Prefers the screen of the main window and falls back to the main screen; with neither, the
// window stays where the system puts it. Called after the resize, as the position depends on the
// size.
void WexoScriptConsoleController::place(int index) {
  std::optional<WexoScreen> screen;
  if (QWidget* main = wexo_main_window()) screen = wexo_screen_of(main->screen());
  if (!screen) screen = wexo_main_screen();
  if (!screen) return;
  // Takes the larger of frame and content in each direction, so a title bar counts when the frame
  // is already known.
  const QSize size = window_->frameGeometry().size().expandedTo(window_->size());
  const skiabridge::WexoPoint origin = script_console_origin(screen->visible, size.width(), size.height(), index);
  set_window_origin(window_.get(), origin);
}

void WexoScriptConsoleController::show() {
  window_->show();
  window_->raise();
  window_->activateWindow();
}

// Used both for a single close and for the quit's review. Unedited text needs no question.
bool WexoScriptConsoleController::confirm_close() {
  if (!vm_->dirty) return true;
  switch (askToSave(window_.get(), vm_->fileName(), vm_->save_title())) {
    // A save that fails or is declined returns false and keeps the window open, so the edits are
    // not lost.
    case 0: return vm_->save();
    case 1: return true;
    default: return false;
  }
}

// size() leaves out the window frame, as resize() does, so a stored "{620, 520}" reopens at
// exactly that size.
void WexoScriptConsoleController::remember_size() const {
  const QSize size = window_->size();
  platform::UserDefaults::shared().set(
      kSizeKey, "{" + std::to_string(size.width()) + ", " + std::to_string(size.height()) + "}");
}

// ---- manager

std::function<void(const std::string&, const std::string&)> WexoScriptConsoleManager::showOpenFailure =
    default_open_failure;

WexoScriptConsoleManager& WexoScriptConsoleManager::shared() {
  static WexoScriptConsoleManager manager;
  return manager;
}

// The pointer is borrowed: it is good only until the console closes, so it should not be kept.
WexoScriptConsoleController* WexoScriptConsoleManager::console(const fs::path& url) const {
  auto it = consoles_.find(standardized(url));
  return it == consoles_.end() ? nullptr : it->second.get();
}

void WexoScriptConsoleManager::open(const WexoScript& script) {
  const fs::path key = standardized(script.url);
  if (WexoScriptConsoleController* open = console(key)) {
    open->show();
    return;
  }
  // The file is read before anything is built, so an unreadable script leaves no empty window and
  // does not use up a cascade position.
  std::optional<std::string> text = read_script_text(script.url);
  if (!text) {
    if (showOpenFailure)
      showOpenFailure("Could not open \u201c" + script.url.filename().string() + "\u201d",
                      "The script could not be read as UTF-8 text.");
    return;
  }
  auto controller = std::make_unique<WexoScriptConsoleController>(script, std::move(*text), opened_);
  // Counts consoles ever opened and does not fall when one closes; its value modulo 8 picks the
  // next window's offset.
  ++opened_;
  // This runs inside the window's closeEvent, through a callback that the window itself stores.
  // Destroying the controller here would free both while they are still in use, so the queued
  // empty lambda holds the last reference until the event loop is reached again.
  controller->on_closed = [this](const fs::path& closed) {
    auto it = consoles_.find(closed);
    if (it == consoles_.end()) return;
    // Released once the close that called here has returned.
    std::shared_ptr<WexoScriptConsoleController> gone(std::move(it->second));
    consoles_.erase(it);
    QMetaObject::invokeMethod(qApp, [gone] {}, Qt::QueuedConnection);
  };
  controller->on_rebound = [this](const fs::path& oldKey, const fs::path& newKey,
                                  WexoScriptConsoleController* moved) {
    auto it = consoles_.find(oldKey);
    // The entry is moved only if it still belongs to the controller that reports the change.
    if (it == consoles_.end() || it->second.get() != moved) return;
    std::unique_ptr<WexoScriptConsoleController> held = std::move(it->second);
    consoles_.erase(it);
    consoles_[newKey] = std::move(held);
  };
  // The move into the map empties `controller`, so the plain pointer is taken first. Showing comes
  // after the insertion, so a close or rebind finds its entry.
  WexoScriptConsoleController* shown = controller.get();
  consoles_[key] = std::move(controller);
  shown->show();
}

// Carries an open console along when its script is renamed elsewhere, keeping its window. A script
// without a console needs nothing.
void WexoScriptConsoleManager::script_renamed(const fs::path& oldURL, const fs::path& newURL) {
  const fs::path from = standardized(oldURL), to = standardized(newURL);
  if (from == to) return;
  auto it = consoles_.find(from);
  if (it == consoles_.end()) return;
  std::unique_ptr<WexoScriptConsoleController> controller = std::move(it->second);
  consoles_.erase(it);
  // The controller is out of the map at this point, so a rebind reported during follow_rename()
  // finds no entry under the old key and cannot move it a second time.
  controller->set_key(to);
  controller->vm().follow_rename(newURL);
  consoles_[to] = std::move(controller);
}

bool WexoScriptConsoleManager::review_unsaved_consoles() {
  // The edited consoles are gathered first because a save during the prompts can re-key the map,
  // which would upset a loop running over it. Re-keying moves the owning pointer, so the addresses
  // gathered here still hold.
  std::vector<WexoScriptConsoleController*> edited;
  for (auto& [key, controller] : consoles_)
    if (controller->vm().dirty) edited.push_back(controller.get());
  for (WexoScriptConsoleController* controller : edited) {
    controller->show();
    // The first refusal ends the review; consoles saved before it stay saved. Nothing is closed
    // here, whatever the answers.
    if (!controller->confirm_close()) return false;
  }
  return true;
}

void WexoScriptConsoleManager::close_all() {
  for (auto& [key, controller] : consoles_) {
    // Without should_close no question is asked, and without on_closed the manager does not erase
    // entries while this loop walks them. The size is not stored on this path either.
    controller->window()->should_close = nullptr;
    controller->window()->on_closed = nullptr;
    controller->window()->close();
  }
  consoles_.clear();
}

}  // namespace brenlow
