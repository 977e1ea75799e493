/*
 * Shows the shortcuts of the menu bar in a searchable list inside a floating window.
 * show_shortcuts takes a snapshot of the menu bar, turns it into a catalogue and puts a new
 * browser view over it into the shared window. Within the view, each change of the search text
 * runs query_changed, which filters the whole catalogue and rebuilds the list. The window also
 * follows application activation, hiding and returning with it.
 */
#include "Brenlow/WexoShortcutsWindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/menu_bar_snapshot.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "Brenlow/windowing/window_levels.h"

namespace brenlow {

namespace {

// Takes the palette by value, so the caller's own stays as it was, and gives its text the dimmer
// placeholder colour.
QPalette secondary(QPalette p) {
  p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
  return p;
}

QFrame* divider() {
  auto* line = new QFrame();
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

// Builds the widgets, wires their signals and fills the list. The view keeps its own copy of the
// groups, so later menu changes do not reach it.
WexoShortcutsBrowserView::WexoShortcutsBrowserView(std::vector<WexoShortcutGroup> groups, std::function<void()> on_close)
    : groups_(std::move(groups)), on_close_(std::move(on_close)) {
  setFixedSize(460, 560);

  auto* search_bar = new QHBoxLayout();
  search_bar->setContentsMargins(8, 8, 8, 8);
  search_bar->setSpacing(6);
  auto* glass = new QLabel();
  glass->setPixmap(system_symbol_icon("magnifyingglass").pixmap(16, 16, QIcon::Disabled));
  search_ = new QLineEdit();
  search_->setPlaceholderText("Search shortcuts");
  search_->setFrame(false);
  search_->setAttribute(Qt::WA_MacShowFocusRect, false);
  search_->setAccessibleName("Search shortcuts");
  clear_ = new QToolButton();
  clear_->setAutoRaise(true);
  clear_->setIcon(system_symbol_icon("xmark.circle.fill"));
  if (clear_->icon().isNull()) clear_->setText("✕");
  clear_->setAccessibleName("Clear search");
  // Without focus of its own, a click on the button leaves the cursor in the search field.
  clear_->setFocusPolicy(Qt::NoFocus);
  clear_->setVisible(false);
  search_bar->addWidget(glass);
  search_bar->addWidget(search_, 1);
  search_bar->addWidget(clear_);

  list_ = new QTreeWidget();
  list_->setHeaderHidden(true);
  list_->setColumnCount(2);
  list_->setRootIsDecorated(false);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->header()->setStretchLastSection(true);
  list_->setColumnWidth(0, 96);
  list_->setAccessibleName("Shortcuts");

  empty_ = new QLabel();
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setPalette(secondary(empty_->palette()));
  empty_->setWordWrap(true);

  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(10, 10, 10, 10);
  // Counted over the whole catalogue and set once, so the number does not follow the search.
  count_ = new QLabel(QString::fromStdString(shortcut_count_text(shortcut_count(groups_))));
  QFont caption = count_->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  count_->setFont(caption);
  count_->setPalette(secondary(count_->palette()));
  close_ = new QPushButton("Close");
  close_->setDefault(true);
  close_->setAutoDefault(true);
  footer->addWidget(count_);
  footer->addStretch(1);
  footer->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(search_bar);
  layout->addWidget(divider());
  layout->addWidget(list_, 1);
  // The list and this label have the same stretch and query_changed shows one of them at a time,
  // so either fills the middle of the view.
  layout->addWidget(empty_, 1);
  layout->addWidget(divider());
  layout->addLayout(footer);

  connect(search_, &QLineEdit::textChanged, this, [this] { query_changed(); });
  // Return in the search field runs the default button, as in the window.
  connect(search_, &QLineEdit::returnPressed, close_, &QPushButton::click);
  // Clearing the field emits textChanged, which brings the full list back through query_changed.
  connect(clear_, &QToolButton::clicked, this, [this] { search_->clear(); });
  connect(close_, &QPushButton::clicked, this, [this] {
    if (on_close_) on_close_();
  });
  // No text has changed yet, so the first fill has to be asked for here.
  query_changed();
}

// Filters from groups_ each time rather than from the rows on show, so deleting a letter brings
// rows back.
void WexoShortcutsBrowserView::query_changed() {
  const std::string query = search_->text().toStdString();
  clear_->setVisible(!query.empty());
  const std::vector<WexoShortcutGroup> shown = filter_shortcuts(groups_, query);
  list_->clear();
  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (const WexoShortcutGroup& group : shown) {
    auto* header = new QTreeWidgetItem(list_, {QString::fromStdString(group.title)});
    QFont bold = header->font(0);
    bold.setBold(true);
    header->setFont(0, bold);
    // Spanning has an effect only on an item that is already in a tree, which the constructor call
    // above takes care of. It keeps a long title from being cut at the key column.
    header->setFirstColumnSpanned(true);
    header->setFlags(Qt::ItemIsEnabled);
    for (const WexoShortcutRow& row : group.rows) {
      auto* line = new QTreeWidgetItem(list_, {QString::fromStdString(row.key), QString::fromStdString(row.name)});
      line->setFont(0, mono);
      line->setFlags(Qt::ItemIsEnabled);
      line->setData(0, Qt::UserRole, QString::fromStdString(row.id));
    }
  }
  // Keys in Qt's portable form run longer than a column of glyphs would.
  list_->resizeColumnToContents(0);
  // Leaves 12 pixels after the longest key but never goes below 96: a content width of 150 gives
  // 162, while 70 gives 82 and so 96.
  list_->setColumnWidth(0, std::max(96, list_->columnWidth(0) + 12));
  list_->setVisible(!shown.empty());
  empty_->setVisible(shown.empty());
  empty_->setText(QString::fromStdString(no_shortcuts_text(query)));
}

WexoShortcutsWindow& WexoShortcutsWindow::shared() {
  static WexoShortcutsWindow* window = new WexoShortcutsWindow();
  return *window;
}

WexoShortcutsWindow::WexoShortcutsWindow() : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
  setWindowTitle("Keyboard Shortcuts");
  // shared keeps a plain pointer to the window for the life of the process, so a close must not
  // delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  set_window_level(this, wexo_level::floating);
  setFixedSize(460, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A floating window hides while another application is in front.
  WexoAppActivation::shared().add_resign_observer([this] {
    if (!isVisible()) return;
    // Set only when the window was visible, so that one the user had closed stays closed when the
    // application comes back.
    hidden_while_inactive_ = true;
    hide();
  });
  WexoAppActivation::shared().add_become_observer([this] {
    if (!hidden_while_inactive_) return;
    hidden_while_inactive_ = false;
    show();
  });
  WexoFloatingDialog::restoreFrame(this, "WexoShortcutsWindow");
}

// activate applies pending layout changes now, and repaint draws at once where update would wait
// for the event loop.
void WexoShortcutsWindow::refresh_display() {
  if (QLayout* l = layout()) l->activate();
  repaint();
}

// A new view is made on each call, so the search starts empty and the list matches the menus of
// that moment.
void WexoShortcutsWindow::show_shortcuts() {
  QPointer<WexoShortcutsWindow> self(this);
  auto* view = new WexoShortcutsBrowserView(shortcut_catalogue(menu_bar_snapshot(application_menu_bar())), [self] {
    if (self) self->close();
  });
  if (browser_) {
    layout()->removeWidget(browser_);
    // Deletion waits for the event loop, so the old view is not destroyed while one of its own
    // signals may still be running.
    browser_->deleteLater();
  }
  browser_ = view;
  // The view was made without a parent; adding it to the layout makes the window its owner.
  layout()->addWidget(view);
  refresh_display();
  show();
  raise();
  WexoAppActivation::activate(this);
  // Focus is given after the window is shown and activated, so typing goes straight into the
  // search.
  view->search_field()->setFocus();
  refresh_display();
}

}  // namespace brenlow
