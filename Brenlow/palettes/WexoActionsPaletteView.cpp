/*
 * Joins the drawn action list, the footer buttons and two menus to the shared palette model and
 * player. A selection made in the list goes to the model through the list's delegate, and commands
 * then act on the model's selection instead of on ids passed along. Changes in the model or the
 * player come back through observers that request a deferred refresh(), which sets the visible
 * page, the selection, the playing position and the enabled buttons. The options rows are attached
 * when the palette is shown, not at construction.
 */
#include "Brenlow/palettes/WexoActionsPaletteView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "Brenlow/models/actions/WexoActionsPaletteVM.h"
#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteDragSurface.h"
#include "Brenlow/palettes/palette_strip.h"
#include "Brenlow/views/WexoActionsListView.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

// pointSize matters only for the text glyph used when there is no icon. A real icon is instead
// replaced by a 16-pixel version with its own look for the disabled state.
QToolButton* footer_button(QWidget* parent, QHBoxLayout* row, const char* icon, const char* glyph, const char* tip,
                           const char* name, int pointSize) {
  QToolButton* button = paletteFooterButton(parent, row, icon, glyph, tip, name);
  if (button->icon().isNull()) {
    QFont font = button->font();
    font.setPointSize(pointSize);
    button->setFont(font);
  } else {
    button->setIcon(paletteIconWithDisabledOpacity(button->icon(), 16));
  }
  return button;
}

// The menu is the connection's context, so the callback goes away with the menu it was added to.
QAction* add_row(QMenu& menu, const char* title, bool enabled, std::function<void()> run) {
  QAction* action = menu.addAction(title);
  action->setEnabled(enabled);
  QObject::connect(action, &QAction::triggered, &menu, std::move(run));
  return action;
}

// A missing theme icon leaves a plain text row. Icon visibility is set per action because Qt
// otherwise follows an application-wide setting that may hide icons in menus.
QAction* add_item(QMenu& menu, const char* title, const char* icon, bool enabled, std::function<void()> run) {
  QAction* action = add_row(menu, title, enabled, std::move(run));
  const QIcon themed = freedesktop_icon(icon);
  if (!themed.isNull()) action->setIcon(themed);
  action->setIconVisibleInMenu(true);
  return action;
}

}  // namespace

WexoActionsPaletteView::WexoActionsPaletteView(WexoPaletteManager&, QWidget* parent)
    : QWidget(parent),
      vm_(WexoActionsPaletteVM::shared()),
      player_(WexoActionsPlayer::shared()),
      refresh_soon_([this] { refresh(); }) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Created without a parent, since addLayout() further down places it in the column. Its two
  // pages are the scrolled list and the help text, and refresh() picks one.
  stack_ = new QStackedLayout();
  scroll_ = makePaletteScrollView(this);
  // The scroll area must not size the list: the list keeps its own height so that it can scroll,
  // and fit_list() sets only the width.
  scroll_->setWidgetResizable(false);
  // The null parent is temporary, as setWidget() hands the list to the scroll area, which then
  // owns it.
  list_ = new WexoActionsListView(nullptr, &vm_.store());
  list_->setObjectName("wexo.actions.list");
  scroll_->setWidget(list_);
  stack_->addWidget(scroll_);
  empty_ = new QWidget(this);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setSpacing(6);
  emptyColumn->addStretch(1);
  auto* title = new QLabel("No actions yet", empty_);
  QFont titleFont = title->font();
  titleFont.setPointSize(12);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  title->setAlignment(Qt::AlignCenter);
  title->setForegroundRole(QPalette::PlaceholderText);
  auto* help = new QLabel(QString::fromUtf8(
                              "Create an action ( + ), press \u25cf and work normally: the adjustments, filters and "
                              "menu commands you commit are recorded and can be replayed \u2014 or bound to a "
                              "function key."),
                          empty_);
  QFont helpFont = help->font();
  helpFont.setPointSize(11);
  help->setFont(helpFont);
  help->setWordWrap(true);
  help->setAlignment(Qt::AlignCenter);
  help->setContentsMargins(14, 0, 14, 0);
  help->setForegroundRole(QPalette::PlaceholderText);
  emptyColumn->addWidget(title);
  emptyColumn->addWidget(help);
  emptyColumn->addStretch(1);
  stack_->addWidget(empty_);
  column->addLayout(stack_, 1);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setFixedHeight(1);
  column->addWidget(divider);
  auto* footer = new QWidget(this);
  QHBoxLayout* row = paletteStrip(footer);
  row->setSpacing(10);
  stop_ = footer_button(footer, row, "media-playback-stop", "\u25a0", "Stop playing/recording", "wexo.actions.stop", 11);
  record_ = footer_button(footer, row, "media-record", "\u25cf", "Begin recording", "wexo.actions.record", 12);
  play_ = footer_button(footer, row, "media-playback-start", "\u25b6", "Play selection", "wexo.actions.play", 11);
  row->addStretch(1);
  new_set_ = footer_button(footer, row, "folder-new", "\u2750", "Create new set", "wexo.actions.newset", 11);
  new_action_ = footer_button(footer, row, "list-add", "+", "Create new action", "wexo.actions.newaction", 11);
  delete_ = footer_button(footer, row, "user-trash", "\u2716", "Delete", "wexo.actions.delete", 11);
  column->addWidget(footer);

  // Lets the button handlers capture the model alone; the connections still end with the view,
  // their context object.
  WexoActionsPaletteVM& vm = vm_;
  QObject::connect(stop_, &QToolButton::clicked, this, [&vm] { vm.stop(); });
  QObject::connect(record_, &QToolButton::clicked, this, [&vm] { vm.toggleRecording(); });
  QObject::connect(play_, &QToolButton::clicked, this, [&vm] { vm.playSelection(); });
  QObject::connect(new_set_, &QToolButton::clicked, this, [&vm] { vm.newSet(); });
  QObject::connect(new_action_, &QToolButton::clicked, this, [&vm] { vm.newAction(); });
  QObject::connect(delete_, &QToolButton::clicked, this, [&vm] { vm.deleteSelection(); });

  // The route from the list back to the model. Without selectionChanged, the footer and menu
  // commands would go on acting on the model's former selection.
  WexoActionsListDelegate delegate;
  delegate.selectionChanged = [this] {
    vm_.syncSelection(list_->selectedSet(), list_->selectedAction(), list_->selectedStep());
  };
  // An action below 0 means a set row was hit. The ids only choose between the two commands, which
  // then work on the model's selection.
  delegate.doubleClick = [this](std::int64_t, std::int64_t action, std::int64_t) {
    if (action < 0) {
      vm_.renameSet();
    } else {
      vm_.actionOptions();
    }
  };
  delegate.contextMenu = [this](std::int64_t, std::int64_t action, std::int64_t) { return contextMenu(action); };
  list_->setDelegate(std::move(delegate));
  // The models announce before they change: read them on the next turn.
  vm_observer_ = vm_.add_observer([this] { refresh_soon_.request(); });
  // The player is watched too, because Stop, Record, Play and the list's playing mark depend on
  // its state and can change while the model stays as it is.
  player_observer_ = player_.add_observer([this] { refresh_soon_.request(); });
  setMinimumSize(240, 160);
  // The first fill is done directly, so the right page and button states are in place without
  // waiting for a notification.
  refresh();
}

// Both observers capture this with no lifetime check, and the model and player are shared objects,
// so both must be removed before the view goes.
WexoActionsPaletteView::~WexoActionsPaletteView() {
  vm_.remove_observer(vm_observer_);
  player_.remove_observer(player_observer_);
}

// Answers from the page on display, so it reflects the last refresh() and not a library change
// whose deferred refresh is still pending.
bool WexoActionsPaletteView::showsEmptyState() const { return stack_->currentWidget() == empty_; }

void WexoActionsPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  attach_options_menu();
  refresh();
}

void WexoActionsPaletteView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fit_list();
}

// Makes the list as wide as the viewport and leaves its height alone. The lower bound of 1 covers
// a viewport that has no width yet, and the comparison avoids a needless resize when the width
// already fits.
void WexoActionsPaletteView::fit_list() {
  const int width = std::max(1, scroll_->viewport()->width());
  if (list_->width() != width) list_->resize(width, list_->height());
}

// Tried on each show until options_menu_ is set; after that it returns at once, so the rows are
// not attached a second time.
void WexoActionsPaletteView::attach_options_menu() {
  if (options_menu_) return;
  attachOptionsRows(this, options_menu_, option_rows_, [this](QMenu& rows) {
    addOptionsMenuRows(rows);
    return true;
  });
}

// Captions and enabled states are computed when the rows are built and do not follow later
// changes. While recording with an action selected, for example, Play is off and the toggle row
// reads Stop Recording.
void WexoActionsPaletteView::addOptionsMenuRows(QMenu& menu) {
  WexoActionsPaletteVM& vm = vm_;
  const bool recording = vm.store().isRecording();
  const bool playing = player_.isPlaying();
  const bool set = vm.hasSetSelected();
  const bool action = vm.hasActionSelected();
  add_row(menu, "New Action\u2026", true, [&vm] { vm.newAction(); });
  add_row(menu, "New Set\u2026", true, [&vm] { vm.newSet(); });
  add_row(menu, "Duplicate", set, [&vm] { vm.duplicateSelection(); });
  add_row(menu, "Delete", set, [&vm] { vm.deleteSelection(); });
  menu.addSeparator();
  add_row(menu, "Play", action && !recording && !playing, [&vm] { vm.playSelection(); });
  add_row(menu, recording ? "Stop Recording" : "Start Recording", !playing, [&vm] { vm.toggleRecording(); });
  // The selection is checked again on click, because it may have changed since the row was
  // enabled.
  add_row(menu, "Insert Stop\u2026", action, [&vm] {
    if (vm.hasActionSelected()) vm.insertStop();
  });
  menu.addSeparator();
  add_row(menu, "Action Options\u2026", action, [&vm] { vm.actionOptions(); });
  // A set counts as selected even when one of its actions is, so the extra test limits renaming to
  // a selection of the set itself. With action 0 selected, Rename Set is off.
  add_row(menu, "Rename Set\u2026", set && vm.selAction() < 0, [&vm] { vm.renameSet(); });
  menu.addSeparator();
  add_row(menu, "Clear All Actions", vm.store().setCount() > 0, [&vm] { vm.clearAll(); });
  add_row(menu, "Load Actions\u2026", true, [&vm] { vm.loadActions(false); });
  add_row(menu, "Replace Actions\u2026", true, [&vm] { vm.loadActions(true); });
  add_row(menu, "Save Actions\u2026", set, [&vm] { vm.saveSelectedSet(); });
}

// The view owns the menu and each call deletes the one before, so a returned pointer is valid only
// until the next call. The action argument decides which rows appear and are enabled, while the
// commands use the model's selection.
QMenu* WexoActionsPaletteView::contextMenu(std::int64_t action) {
  delete context_menu_;
  context_menu_ = new QMenu(this);
  QMenu& menu = *context_menu_;
  WexoActionsPaletteVM& vm = vm_;
  WexoActionsPlayer& player = player_;
  const bool recording = vm.store().isRecording();
  add_item(menu, "Play", "media-playback-start", action >= 0 && !recording, [&vm, &player] {
    if (vm.hasActionSelected()) player.start(vm.selSet(), vm.selAction());
  });
  // Stopping is offered on any row, while starting needs an action row to record into.
  if (recording) {
    add_item(menu, "Stop Recording", "media-playback-stop", true, [&vm] { vm.store().stopRecording(); });
  } else {
    add_item(menu, "Start Recording", "media-record", action >= 0, [&vm] { vm.toggleRecording(); });
  }
  menu.addSeparator();
  add_item(menu, "New Set\u2026", "folder-new", true, [&vm] { vm.newSet(); });
  add_item(menu, "New Action\u2026", "list-add", true, [&vm] { vm.newAction(); });
  add_item(menu, "Insert Stop\u2026", "process-stop", action >= 0, [&vm] {
    if (vm.hasActionSelected()) vm.insertStop();
  });
  menu.addSeparator();
  add_item(menu, "Duplicate", "edit-copy", true, [&vm] { vm.duplicateSelection(); });
  add_item(menu, "Delete", "user-trash", true, [&vm] { vm.deleteSelection(); });
  menu.addSeparator();
  if (action < 0) {
    add_item(menu, "Rename Set\u2026", "document-edit", true, [&vm] { vm.renameSet(); });
  } else {
    add_item(menu, "Action Options\u2026", "preferences-system", true, [&vm] { vm.actionOptions(); });
  }
  return context_menu_;
}

// A direct call does the work of any refresh still queued, so that one is cancelled first to avoid
// running twice.
void WexoActionsPaletteView::refresh() {
  refresh_soon_.cancel();
  const bool recording = vm_.store().isRecording();
  const bool playing = player_.isPlaying();
  stack_->setCurrentWidget(vm_.store().setCount() > 0 ? static_cast<QWidget*>(scroll_) : empty_);
  list_->selectSet(vm_.selSet(), vm_.selAction(), vm_.selStep());
  list_->setPlaying(player_.playingSet(), player_.playingAction(), player_.playingStep());
  // A vertical scroll bar that appears or goes changes the viewport's width without resizing this
  // view, so resizeEvent() alone would miss it.
  fit_list();
  // Stop covers both recording and playing. Record stays enabled while recording because the same
  // button ends it, and is blocked only during playback.
  stop_->setEnabled(recording || playing);
  record_->setEnabled(!playing);
  record_->setToolTip(recording ? "Stop recording" : "Begin recording");
  // The empty style sheet takes the red off again once recording ends.
  record_->setStyleSheet(recording ? "color: #e0332b;" : "");
  play_->setEnabled(vm_.hasActionSelected() && !recording && !playing);
  new_action_->setEnabled(!playing);
  delete_->setEnabled(vm_.hasSetSelected());
}

}  // namespace brenlow
