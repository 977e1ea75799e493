/*
 * Shows the shared script library as a tree under Demo and Imported headings and lets the user
 * run, rename, delete or open a script. The handlers change WexoScriptsVM rather than the widgets;
 * the view's observer on that model then asks rebuild_soon_ for a rebuild(), which refills the
 * tree, the button states and the output. The selection is kept in the model, so it survives the
 * tree being cleared. The flag rebuilding_ separates selection changes made by rebuild() from
 * those made by the user.
 */
#include "Brenlow/palettes/WexoScriptsPaletteView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoScriptConsole.h"
#include "Brenlow/doc-manager/WexoScriptsMenu.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "Brenlow/windowing/desktop_handlers.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

// Holds a script's path as text on its row. Headings carry no such data, and a null value here is
// how the handlers tell them from scripts.
constexpr int kUrlRole = Qt::UserRole + 1;

// Falls back to the text glyph when the symbol yields no icon, so the button is never blank. It
// has no parent until a layout installed on a widget takes it in.
QToolButton* borderless(const char* symbol, const char* glyph, const char* name) {
  auto* button = new QToolButton();
  button->setAutoRaise(true);
  button->setObjectName(name);
  button->setIcon(system_symbol_icon(symbol));
  if (button->icon().isNull()) button->setText(QString::fromUtf8(glyph));
  return button;
}

}  // namespace

WexoScriptsPaletteView::WexoScriptsPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("WexoScriptsPalette");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(6);

  auto* header = new QHBoxLayout();
  header->addStretch(1);
  QToolButton* reload = borderless("arrow.clockwise", "\u21bb", "reload");
  reload->setToolTip("Reload");
  header->addWidget(reload);
  column->addLayout(header);

  list_ = new QTreeWidget();
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMinimumHeight(120);
  list_->setFrameShape(QFrame::NoFrame);
  list_->viewport()->setAutoFillBackground(false);
  column->addWidget(list_, 1);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  run_ = new QPushButton("Run");
  run_->setObjectName("run");
  run_->setIcon(system_symbol_icon("play.fill"));
  run_->setDefault(true);
  // A button shortcut works across the active window, so Return runs the script while the list has
  // the focus too.
  run_->setShortcut(QKeySequence(Qt::Key_Return));
  buttons->addWidget(run_);
  buttons->addStretch(1);
  rename_ = borderless("pencil", "\u270e", "rename");
  delete_ = borderless("trash", "\u2715", "delete");
  reveal_ = borderless("folder", "\u25a1", "reveal");
  reveal_->setToolTip("Reveal Scripts folder");
  for (QToolButton* b : {rename_, delete_, reveal_}) buttons->addWidget(b);
  QFont small = font();
  small.setPointSize(12);
  for (QWidget* w : {static_cast<QWidget*>(run_), static_cast<QWidget*>(rename_), static_cast<QWidget*>(delete_),
                     static_cast<QWidget*>(reveal_)})
    w->setFont(small);
  column->addLayout(buttons);

  output_ = new QPlainTextEdit();
  output_->setObjectName("output");
  output_->setReadOnly(true);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(11);
  output_->setFont(mono);
  output_->setMinimumHeight(60);
  output_->setMaximumHeight(120);
  output_->setStyleSheet("QPlainTextEdit { background: rgba(128, 128, 128, 15); border-radius: 4px; border: none; }");
  output_->document()->setDocumentMargin(6);
  column->addWidget(output_);

  WexoScriptsVM& vm = WexoScriptsVM::shared();
  connect(reload, &QToolButton::clicked, this, [&vm] { vm.reload(); });
  connect(rename_, &QToolButton::clicked, this, [&vm] { vm.beginRename(); });
  // Clearing and refilling the tree in rebuild() also emits this signal; without the rebuilding_
  // check, that would write a half-built selection back to the model and publish it.
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this, &vm] {
    if (rebuilding_) return;
    const QList<QTreeWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty() || chosen.front()->data(0, kUrlRole).isNull()) return;
    vm.selection = std::filesystem::path(chosen.front()->data(0, kUrlRole).toString().toStdString());
    vm.publish();
  });
  // A double click on a heading ends here too, but openItems() finds no script for it because a
  // heading has no path.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { openItems({item}); });
  connect(run_, &QPushButton::clicked, this, [this] { runSelected(); });
  connect(delete_, &QToolButton::clicked, this, [&vm] { vm.deleteSelected(); });
  connect(reveal_, &QToolButton::clicked, this, [&vm] {
    if (std::optional<std::filesystem::path> folder = vm.userScriptsFolder()) open_with_desktop_handler(*folder);
  });
  // The closure holds only a weak pointer, so a notification that comes once alive_ is gone does
  // nothing instead of calling into a destroyed view.
  std::weak_ptr<bool> alive = alive_;
  observer_ = vm.addObserver([this, alive] {
    if (alive.lock()) rebuild_soon();
  });
  setMinimumSize(260, 240);
  // The model is shared and may already be filled, so it is read from disk here only when it lists
  // nothing.
  if (vm.scripts.empty()) vm.reload();
  rebuild();
}

// The model is shared and outlives this view, so its observer has to be taken off by hand.
WexoScriptsPaletteView::~WexoScriptsPaletteView() { WexoScriptsVM::shared().removeObserver(observer_); }

void WexoScriptsPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  attach_options_menu();
  rebuild();
}

void WexoScriptsPaletteView::rebuild_soon() { rebuild_soon_.request(); }

// Copies the selected script before refilling, then finds it again by path, since clear() deletes
// the row items. The button states below rest on the same copy.
void WexoScriptsPaletteView::rebuild() {
  WexoScriptsVM& vm = WexoScriptsVM::shared();
  rebuilding_ = true;
  list_->clear();
  const std::optional<WexoScript> selected = vm.selectedScript();
  auto section = [&](const char* title, bool builtin) {
    bool any = false;
    for (const WexoScript& s : vm.scripts) any = any || s.builtin == builtin;
    // An empty Imported section gets no heading, while Demo keeps its heading even with no rows:
    // with three built-in scripts and no imported ones, only Demo appears.
    if (!any && !builtin) return;
    auto* head = new QTreeWidgetItem(list_, QStringList{title});
    // Enabled without the selectable flag, so a heading looks normal but cannot become the
    // selection.
    head->setFlags(Qt::ItemIsEnabled);
    QFont bold = head->font(0);
    bold.setBold(true);
    head->setFont(0, bold);
    for (const WexoScript& s : vm.scripts) {
      if (s.builtin != builtin) continue;
      const QString name = QString::fromStdString(s.displayName());
      auto* row = new QTreeWidgetItem(head, QStringList{name});
      row->setIcon(0, system_symbol_icon(builtin ? "wand.and.stars" : "doc.text"));
      row->setData(0, kUrlRole, QString::fromStdString(s.url.string()));
      row->setToolTip(0, name + " \u2014 double-click to open it in its own Script Console (edit, run, save)");
      if (selected && selected->url == s.url) row->setSelected(true);
    }
    // The user cannot expand items in this tree, so a section left closed would hide its scripts
    // for good.
    head->setExpanded(true);
  };
  section("Demo", true);
  section("Imported", false);
  rebuilding_ = false;

  run_->setText(vm.busy ? "Running\u2026" : "Run");
  run_->setEnabled(!vm.busy && selected.has_value());
  const bool imported = selected && !selected->builtin;
  rename_->setEnabled(imported);
  rename_->setToolTip(imported ? "Rename the selected script (renames its file in your Scripts folder)"
                               : "Select an imported script to rename it \u2014 Demo scripts are built in and read-only");
  delete_->setVisible(imported);
  output_->setVisible(!vm.output.empty());
  const QString output = QString::fromStdString(vm.output);
  // Setting the text resets the scroll position and any text selection, so it is done only when
  // the output differs.
  if (output_->toPlainText() != output) output_->setPlainText(output);
}

// Checks the selection and the busy flag itself, as it can be called without going through the
// button that rebuild() disables.
void WexoScriptsPaletteView::runSelected() {
  WexoScriptsVM& vm = WexoScriptsVM::shared();
  std::optional<WexoScript> script = vm.selectedScript();
  if (!script || vm.busy) return;
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  vm.run(*script, script_run_target(doc.get()));
}

// Walks the library in its own order, not the order of the items: with scripts A, B, C and items
// C, B, it opens B and stops. The selection is published before the console opens.
void WexoScriptsPaletteView::openItems(const QList<QTreeWidgetItem*>& items) {
  WexoScriptsVM& vm = WexoScriptsVM::shared();
  for (const WexoScript& s : vm.scripts) {
    for (QTreeWidgetItem* item : items) {
      if (!item || item->data(0, kUrlRole).toString().toStdString() != s.url.string()) continue;
      vm.selection = s.url;
      vm.publish();
      WexoScriptConsoleManager::shared().open(s);
      return;
    }
  }
}

// The enabled states are read while the rows are being added; each action looks up the selection
// again when it is triggered.
void WexoScriptsPaletteView::addOptionsMenuRows(QMenu& menu) {
  WexoScriptsVM& vm = WexoScriptsVM::shared();
  const std::optional<WexoScript> selected = vm.selectedScript();
  menu.addAction("New Script", this, [] {
    if (std::optional<WexoScript> made = WexoScriptsVM::shared().newScript())
      WexoScriptConsoleManager::shared().open(*made);
  });
  menu.addAction("Add Script\u2026", this, [] { WexoScriptsVM::shared().importScripts(); });
  QAction* edit = menu.addAction("Edit Script\u2026", this, [this] {
    QList<QTreeWidgetItem*> chosen = list_->selectedItems();
    openItems(chosen);
  });
  edit->setEnabled(selected.has_value());
  QAction* rename = menu.addAction("Rename Script\u2026", this, [] { WexoScriptsVM::shared().beginRename(); });
  rename->setEnabled(selected && !selected->builtin);
  QAction* show = menu.addAction("Show in File Manager", this, [] {
    if (std::optional<WexoScript> s = WexoScriptsVM::shared().selectedScript())
      show_in_file_manager(s->url.lexically_normal());
  });
  show->setEnabled(selected.has_value());
}

void WexoScriptsPaletteView::attach_options_menu() {
  // Every show of the palette comes through here, so a menu that is already attached must not be
  // attached again.
  if (options_menu_) return;
  attachOptionsRows(this, options_menu_, option_rows_, [this](QMenu& rows) {
    addOptionsMenuRows(rows);
    return true;
  });
}

}  // namespace brenlow
