/*
 * Shows the list of experimental tools with a check box, description and optional settings panel
 * for each, and a row offering a relaunch. The widgets are built once in the constructor from the
 * shared state's tool list. A click writes to that state, whose observer schedules a refresh, and
 * refresh() then copies the state back into the check boxes, the panels and the relaunch row. The
 * state therefore stays the one source of what is on.
 */
#include "Brenlow/palettes/beta_tools/WexoBetaToolsPaletteView.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/hatches/WexoHatchStore.h"
#include "Brenlow/palettes/hatch/WexoHatchPaletteView.h"
#include "Brenlow/palettes/hatch/hatch_documents.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Wraps its text, so long descriptions follow the palette's width. The secondary look is a palette
// role rather than a fixed colour, so it changes with the theme.
QLabel* words(const QString& text, double points, bool secondary, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  label->setFont(font);
  label->setWordWrap(true);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

}  // namespace

WexoBetaToolsPaletteView::WexoBetaToolsPaletteView(WexoPaletteManager&, QWidget* parent)
    : QWidget(parent), state_(WexoBetaToolsState::shared()) {
  setObjectName("WexoBetaToolsPalette");
  // Runs before the loop below, which may build the hatch controls over the shared hatch store.
  bindHatchStore();
  setMinimumWidth(240);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(10);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon::fromTheme("applications-science", QIcon::fromTheme("applications-other")).pixmap(18, 18));
  header->addWidget(icon, 0, Qt::AlignTop);
  header->addWidget(words(tr("Experimental tools, off by default. They are safe to try \u2014 your files are always "
                             "saved in the standard format \u2014 but they can still change or disappear in a later "
                             "build."),
                          10.5, true, this),
                    1);
  column->addLayout(header);

  bool first = true;
  for (const WexoBetaTool& tool : state_.tools()) {
    if (!first) column->addWidget(dialogDivider(this));
    first = false;
    auto* entry_box = new QVBoxLayout;
    entry_box->setSpacing(3);
    Entry entry;
    // Only a pointer is kept, and refresh() reads it for the life of the view, so the state's tool
    // list must not move or shrink meanwhile.
    entry.tool = &tool;
    const QString title = QString::fromStdString(tool.title);
    if (tool.toggle) {
      // A check box does not wrap its text: the title is a label beside it
      // that it names as its buddy.
      auto* row = new QHBoxLayout;
      row->setSpacing(5);
      entry.toggle = new QCheckBox(this);
      entry.toggle->setObjectName(QString::fromStdString("WexoBetaToggle." + tool.key));
      entry.toggle->setAccessibleName(title);
      // clicked fires for the user's action and not for setChecked(), so refresh() can set the box
      // without writing back to the state. The key is copied into the lambda and does not depend
      // on the loop variable.
      connect(entry.toggle, &QCheckBox::clicked, this,
              [this, key = tool.key](bool on) { state_.setOn(key, on); });
      row->addWidget(entry.toggle, 0, Qt::AlignTop);
      QLabel* name = words(title, 12, false, this);
      name->setBuddy(entry.toggle);
      row->addWidget(name, 1);
      entry_box->addLayout(row);
    } else {
      // A tool without a switch gets an icon and a heavier title instead of a check box; its
      // `toggle` stays unset, which refresh() checks for.
      auto* row = new QHBoxLayout;
      row->setSpacing(5);
      auto* hand = new QLabel(this);
      hand->setPixmap(QIcon::fromTheme("input-mouse").pixmap(14, 14));
      row->addWidget(hand);
      QLabel* name = words(title, 12, false, this);
      QFont font = name->font();
      font.setWeight(QFont::Medium);
      name->setFont(font);
      row->addWidget(name, 1);
      entry_box->addLayout(row);
    }
    entry_box->addWidget(words(QString::fromStdString(tool.blurb + (tool.needs_relaunch ? kBetaRelaunchNote : "")),
                               10.5, true, this));
    if (tool.panel == WexoBetaToolPanel::hatch_fill) {
      // Built even while the tool is off; refresh() shows or hides it with the tool's state.
      entry.panel = new WexoHatchFillControlsView(WexoHatchStore::shared(), this);
      entry_box->addSpacing(4);
      entry_box->addWidget(entry.panel);
    }
    column->addLayout(entry_box);
    entries_.push_back(entry);
  }

  relaunch_row_ = new QWidget(this);
  auto* relaunch = new QVBoxLayout(relaunch_row_);
  relaunch->setContentsMargins(0, 0, 0, 0);
  relaunch->addWidget(dialogDivider(relaunch_row_));
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(words(tr("Relaunch the app to apply your change."), 10.5, true, relaunch_row_), 1);
  row->addSpacing(4);
  auto* now = new QPushButton(tr("Relaunch Now"), relaunch_row_);
  now->setObjectName("WexoBetaRelaunch");
  connect(now, &QPushButton::clicked, this, [] {
    // The road is looked up at the click, so it may be set after the palette was built. While it
    // is empty the button does nothing.
    if (relaunchRoad()) relaunchRoad()();
  });
  row->addWidget(now);
  relaunch->addLayout(row);
  column->addWidget(relaunch_row_);
  column->addStretch(1);

  // Registered after all the widgets exist, since a refresh touches every entry and the relaunch
  // row. The direct call then sets their first state without waiting for a change.
  observer_ = state_.add_observer([this] { refreshLater(); });
  refresh();
}

std::function<void()>& WexoBetaToolsPaletteView::relaunchRoad() {
  // Returned by reference so that the application can assign its relaunch function; one function
  // serves all instances of the palette.
  static std::function<void()> road;
  return road;
}

// The state is shared and outlives this view, so an observer left behind would call into a
// destroyed object.
WexoBetaToolsPaletteView::~WexoBetaToolsPaletteView() { state_.remove_observer(observer_); }

void WexoBetaToolsPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The snapshot is taken before refresh(), which asks the state whether a relaunch is needed and
  // should see the answer as it stands after this opening.
  state_.snapshotAtOpen();
  refresh();
}

void WexoBetaToolsPaletteView::refreshLater() {
  // Defers the work, so a change made from a check box's own click handler does not update the
  // widgets in the middle of that click.
  refresh_soon_.request();
}

void WexoBetaToolsPaletteView::refresh() {
  for (const Entry& e : entries_) {
    const bool on = state_.isOn(e.tool->key);
    if (e.toggle) e.toggle->setChecked(on);
    if (e.panel) e.panel->setVisible(on);
  }
  relaunch_row_->setVisible(state_.needsRelaunch());
}

}  // namespace brenlow
