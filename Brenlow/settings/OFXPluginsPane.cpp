/*
 * Shows which plug-ins loaded, which failed, which folders are searched and where plug-ins can be
 * had. The constructor lays out the fixed parts, registers an observer, fills the page and then
 * tells the model it has appeared; later model notices come back through refresh(). Lists and
 * messages are made the first time their state occurs and are hidden or reloaded afterwards, so
 * their pointers stay null until then. The makers' rows are built later still, by the scroller,
 * and refresh() only updates the titles that exist by then.
 */
#include "Brenlow/settings/OFXPluginsPane.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/settings-panes/WexoOFXPluginsPaneModel.h"
#include "Brenlow/settings/OFXBundleList.h"
#include "Brenlow/settings/settings_form.h"
#include "Brenlow/windowing/desktop_handlers.h"

namespace brenlow {

namespace {

QString ofx_text(const std::string& s) { return QString::fromStdString(s); }

QLabel* entry_title(const QString& text) {
  auto* label = new QLabel(text);
  QFont f = label->font();
  f.setWeight(QFont::Medium);
  label->setFont(f);
  label->setWordWrap(true);
  // A minimum of 1 lets the layout squeeze the label and wrap its text, instead of holding the
  // pane as wide as the title.
  label->setMinimumWidth(1);
  return label;
}

// A bundle path in small monospaced type, shortened in the middle.
QLabel* path_line(const std::string& path) {
  auto* label = new QLabel();
  // An empty path still gives a label, so callers can put the result into a row without a null
  // check.
  if (path.empty()) return label;
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(8);
  label->setFont(mono);
  // Shortened once, to 220 pixels, and not again when the pane is resized; the tool tip has the
  // full path.
  label->setText(QFontMetrics(mono).elidedText(ofx_text(path), Qt::ElideMiddle, 220));
  label->setToolTip(ofx_text(path));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// The makers' list lies below the pane's first screen: its rows of wrapped
// text are built when it first comes into view (or is asked for), not with
// the pane.
class WexoDeferredScroller : public QScrollArea {
 public:
  explicit WexoDeferredScroller(std::function<QWidget*()> build) : build_(std::move(build)) {
    // Makes the empty scroller reachable by Tab, so keyboard focus can trigger the build as well
    // as painting.
    setFocusPolicy(Qt::StrongFocus);
  }

  void build() {
    if (!build_) return;
    // The function is taken out and cleared before it runs, so a second call, nested or from
    // another timer, returns at the check above. The explicit null is needed because a moved-from
    // std::function is left in an unspecified state.
    auto build = std::move(build_);
    build_ = nullptr;
    setWidget(build());
  }

 protected:
  bool viewportEvent(QEvent* event) override {
    // Setting a widget changes the layout, which does not belong inside a paint event, so the
    // build waits for the event loop. Several paints may queue several timers; the first one
    // builds and the rest find nothing to do. Naming this as the timer's context drops the call if
    // the scroller is destroyed first.
    if (event->type() == QEvent::Paint && build_)
      QTimer::singleShot(0, this, [this] { build(); });
    return QScrollArea::viewportEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    // Builds at once rather than by timer, so the rows exist by the time the base class handles
    // the focus.
    build();
    QScrollArea::focusInEvent(event);
  }

 private:
  std::function<QWidget*()> build_;
};

QProgressBar* small_spinner() {
  auto* spinner = new QProgressBar();
  // A range of 0 to 0 puts the bar in its busy state, moving without a percentage.
  spinner->setRange(0, 0);
  spinner->setMaximumSize(40, 10);
  spinner->setTextVisible(false);
  return spinner;
}

}  // namespace

OFXPluginsPane::OFXPluginsPane(QWidget* parent)
    : QWidget(parent), model_(std::make_unique<WexoOFXPluginsPaneModel>(WexoOFXMenuPlugins::shared())) {
  QVBoxLayout* outer = settings_pane_column(this, "Plug-ins");
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(body);
  outer->addStretch(1);

  settings_section(column, "OpenFX Plug-ins", &installed_);
  scanning_ = small_spinner();
  scan_ = new QPushButton("Scan Again");
  connect(scan_, &QPushButton::clicked, this, [this] { model_->scanAgain(); });
  status_ = settings_labelled_row(installed_, "Installed plug-ins", QString(), settings_row({scanning_, scan_}));

  // Starts hidden and without content; refresh_failed() fills it when the first failure turns up.
  failed_section_ = settings_section(column, "Not loaded", nullptr);
  failed_section_->hide();

  QVBoxLayout* where = nullptr;
  settings_section(column, "Where plug-ins go", &where);
  folder_rows_ = new QVBoxLayout();
  folder_rows_->setContentsMargins(0, 0, 0, 0);
  where->addLayout(folder_rows_);
  where->addWidget(settings_caption(
      "Plug-ins are scanned once and remembered between launches. Korvi scans again on its own when one of these "
      "folders changes, or when you use Scan Again."));

  QVBoxLayout* get = nullptr;
  settings_section(column, "Get plug-ins", &get);
  get->addWidget(settings_caption(
      "Plug-ins are installed by their vendor's installer, or by dropping the .ofx bundle into the plug-ins folder "
      "\u2014 then use Scan Again. Nothing is downloaded or installed by Korvi itself: each button below opens the "
      "vendor's official site."));
  // Only the function is handed over here. It captures the pane, which owns the scroller through
  // the layout and so outlives it.
  auto* scroller = new WexoDeferredScroller([this] { return build_makers(); });
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroller->setMinimumHeight(180);
  scroller->setMaximumHeight(320);
  get->addWidget(scroller);
  auto* reveal = new QPushButton("Show Plug-ins Folder");
  reveal->setToolTip(ofx_text("Creates " + WexoOFXPluginsPaneModel::shownPath(model_->userFolder()) +
                              " when it is missing and shows it in Files \u2014 drop a .ofx bundle there, then Scan "
                              "Again."));
  connect(reveal, &QPushButton::clicked, this, [this] {
    // The file manager opens only if the folder could be prepared; otherwise the press has no
    // visible effect.
    if (model_->prepareUserFolder()) show_in_file_manager(model_->userFolder());
  });
  auto* userRow = settings_row({path_line(model_->userFolder().string()), reveal});
  // Position 1 lies between the path and the button, so the stretch pushes the button to the right
  // edge. The cast relies on settings_row() using a QHBoxLayout.
  static_cast<QHBoxLayout*>(userRow->layout())->insertStretch(1, 1);
  get->addWidget(userRow);

  // Registered before appeared() is called, so notices from the first check already reach
  // refresh().
  observer_ = model_->addObserver([this] { refresh(); });
  refresh();
  // A pane is built to be shown: the first check starts now and runs while
  // the window is laid out and drawn, instead of after.
  model_->appeared();
}

// The observer captures this pane, so it is removed while model_ still exists, before the members
// are destroyed.
OFXPluginsPane::~OFXPluginsPane() { model_->removeObserver(observer_); }

void OFXPluginsPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The constructor has already made this call once, so the model gets it again at the first
  // showing and at each later one.
  model_->appeared();
}

void OFXPluginsPane::refresh() {
  refresh_installed();
  refresh_failed();
  refresh_folders();
  // Empty until build_makers() has run, and that function sets the installed marks itself, so
  // titles built late start out right.
  for (const auto& [label, entry] : makers_) {
    QString name = ofx_text(entry->name);
    if (model_->installed(*entry)) name += "   [Installed]";
    label->setText(name);
  }
}

void OFXPluginsPane::refresh_installed() {
  const WexoOFXMenuPlugins& list = model_->plugins();
  scanning_->setVisible(list.scanning());
  scan_->setEnabled(model_->canScanAgain());
  QString status = ofx_text(model_->statusLine());
  if (model_->showsRememberedLine())
    status += "\nRemembered from the last scan \u2014 the plug-in folders have not changed since.";
  status_->setText(status);

  // No list at all means the search has no result yet, while an empty list means it ended with
  // nothing found. With `some` below, exactly one of the three states holds, and it decides which
  // of the three widgets is visible.
  const bool looking = !list.plugins();
  const bool none = !looking && list.plugins()->empty();
  // Built on first need and then kept, so later passes only switch its visibility.
  if (looking && !looking_) {
    looking_ = settings_row({small_spinner(), settings_caption("Looking for OpenFX plug-ins\u2026")}, 10);
    installed_->addWidget(looking_);
  }
  if (none && !empty_) {
    empty_ = new QWidget();
    auto* lines = new QVBoxLayout(empty_);
    lines->setContentsMargins(0, 0, 0, 0);
    empty_title_ = entry_title(QString());
    lines->addWidget(empty_title_);
    lines->addWidget(settings_caption(
        "OpenFX plug-ins are .ofx bundles \u2014 Dehancer, Neat Video, BorisFX, the openfx-misc / Natron family. Most "
        "vendors' installers put them in one of the folders below on their own; then use Scan Again."));
    installed_->addWidget(empty_);
  }
  const bool some = !looking && !none;
  // A new list takes its row count when constructed and needs no reload. An existing one is
  // reloaded even when no plug-ins are left, so its count drops to zero while it is hidden rather
  // than staying at the old number.
  if (some && !usable_) {
    usable_ = new OFXBundleListView(new OFXBundleListModel(*model_, WexoOFXPluginsPaneModel::Bundles::usable), 1,
                                    "Installed plug-ins");
    installed_->addWidget(usable_);
  } else if (usable_) {
    usable_->bundles()->reload();
  }
  if (looking_) looking_->setVisible(looking);
  if (empty_) {
    empty_title_->setText(ofx_text(model_->emptyTitle()));
    empty_->setVisible(none);
  }
  if (usable_) usable_->setVisible(some);
}

void OFXPluginsPane::refresh_failed() {
  const bool any = !model_->plugins().failures().empty();
  if (any && !failed_) {
    // The section was made without asking for its inner layout, so it is fetched here; the cast
    // expects a QVBoxLayout.
    auto* inside = static_cast<QVBoxLayout*>(failed_section_->layout());
    inside->addWidget(settings_caption("These are installed but did not reach the Filter menu. The reason is the "
                                       "plug-in's or the loader's own \u2014 it is not reworded here."));
    // Reasons run long: two lines each, the whole in the tool tip and in Copy.
    failed_ = new OFXBundleListView(new OFXBundleListModel(*model_, WexoOFXPluginsPaneModel::Bundles::failed), 2,
                                    "Not loaded");
    inside->addWidget(failed_);
  } else if (failed_) {
    failed_->bundles()->reload();
  }
  failed_section_->setVisible(any);
}

// The folders' rows change only when a folder comes or goes.
void OFXPluginsPane::refresh_folders() {
  const std::vector<WexoOFXPluginsPaneModel::Folder> folders = model_->folders();
  std::vector<bool> present;
  for (const WexoOFXPluginsPaneModel::Folder& folder : folders) present.push_back(folder.present);
  // Compares the presence flags in order, so going from {true, false} to {true, true} rebuilds the
  // rows and an equal list leaves them alone. The count check lets a pass through while no rows
  // have been built.
  if (present == folders_present_ && folder_rows_->count() > 0) return;
  folders_present_ = std::move(present);
  while (QLayoutItem* item = folder_rows_->takeAt(0)) {
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The widget waits for the event loop, because this refresh may have been started by an event
    // still being handled.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (const WexoOFXPluginsPaneModel::Folder& folder : folders) {
    QLabel* path = path_line(folder.path.string());
    QWidget* end = nullptr;
    if (folder.present) {
      auto* reveal = new QPushButton("Show in Files");
      // Copied for the button's handler, since `folders` is gone by the time it is pressed.
      const std::filesystem::path shown = folder.path;
      connect(reveal, &QPushButton::clicked, this, [shown] { show_in_file_manager(shown); });
      end = reveal;
    } else {
      end = settings_caption("not present");
    }
    auto* row = settings_row({path, end});
    static_cast<QHBoxLayout*>(row->layout())->insertStretch(1, 1);
    folder_rows_->addWidget(row);
  }
}

// Called by the scroller at most once, so makers_ receives each entry a single time. The returned
// widget has no parent yet; setWidget() takes ownership of it.
QWidget* OFXPluginsPane::build_makers() {
  auto* makers = new QWidget();
  auto* makerColumn = new QVBoxLayout(makers);
  makerColumn->setSpacing(10);
  makerColumn->setContentsMargins(0, 0, 4, 0);
  for (const WexoOFXPluginCatalogEntry& e : wexo_ofx_plugin_catalog()) {
    auto* text = new QWidget();
    auto* lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    QString name = ofx_text(e.name);
    if (model_->installed(e)) name += "   [Installed]";
    QLabel* title = entry_title(name);
    // Keeps the address of the catalogue entry and not a copy, so the catalogue has to stay in
    // place for as long as the pane can refresh.
    makers_.emplace_back(title, &e);
    lines->addWidget(title);
    lines->addWidget(settings_caption(ofx_text(e.credits)));
    lines->addWidget(settings_caption(ofx_text(e.blurb)));
    auto* site = new QPushButton("Website");
    site->setToolTip(ofx_text(e.site));
    const QUrl url(ofx_text(e.site));
    connect(site, &QPushButton::clicked, this, [url] {
      // Anything but a valid https address is ignored, so a catalogue entry with a file path or
      // another scheme opens nothing.
      if (url.isValid() && url.scheme() == "https") QDesktopServices::openUrl(url);
    });
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The text takes all the spare width and the button keeps its own, aligned with the title at
    // the top however far the text wraps.
    line->addWidget(text, 1);
    line->addWidget(site, 0, Qt::AlignTop);
    makerColumn->addWidget(row);
  }
  return makers;
}

}  // namespace brenlow
