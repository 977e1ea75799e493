#include "Brenlow/settings/OFXPluginsPane.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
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
  label->setMinimumWidth(1);
  return label;
}

// A bundle path in small monospaced type, shortened in the middle.
QLabel* path_line(const std::string& path) {
  auto* label = new QLabel();
  if (path.empty()) return label;
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(8);
  label->setFont(mono);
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
    setFocusPolicy(Qt::StrongFocus);
  }

  void build() {
    if (!build_) return;
    auto build = std::move(build_);
    build_ = nullptr;
    setWidget(build());
  }

 protected:
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::Paint && build_)
      QTimer::singleShot(0, this, [this] { build(); });
    return QScrollArea::viewportEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    build();
    QScrollArea::focusInEvent(event);
  }

 private:
  std::function<QWidget*()> build_;
};

QProgressBar* small_spinner() {
  auto* spinner = new QProgressBar();
  spinner->setRange(0, 0);
  spinner->setMaximumSize(40, 10);
  spinner->setTextVisible(false);
  return spinner;
}

}  // namespace

OFXPluginsPane::OFXPluginsPane(QWidget* parent)
    : QWidget(parent), model_(std::make_unique<WexoOFXPluginsPaneModel>(WexoOFXMenuPlugins::shared())) {
  QVBoxLayout* outer = settings_pane_column(this, "Plug-ins");
  body_ = new QWidget();
  column_ = new QVBoxLayout(body_);
  column_->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(body_);
  outer->addStretch(1);
  observer_ = model_->addObserver([this] { refresh(); });
  refresh();
}

OFXPluginsPane::~OFXPluginsPane() { model_->removeObserver(observer_); }

void OFXPluginsPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->appeared();
}

void OFXPluginsPane::refresh() {
  // The rows follow the list: built again from it each time.
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  const WexoOFXMenuPlugins& list = model_->plugins();

  QVBoxLayout* installed = nullptr;
  settings_section(column_, "OpenFX Plug-ins", &installed);
  std::vector<QWidget*> controls;
  if (list.scanning()) controls.push_back(small_spinner());
  auto* scan = new QPushButton("Scan Again");
  scan->setEnabled(model_->canScanAgain());
  connect(scan, &QPushButton::clicked, this, [this] { model_->scanAgain(); });
  QWidget* buttons = settings_row({});
  for (QWidget* w : controls) buttons->layout()->addWidget(w);
  buttons->layout()->addWidget(scan);
  QString status = ofx_text(model_->statusLine());
  if (model_->showsRememberedLine())
    status += "\nRemembered from the last scan \u2014 the plug-in folders have not changed since.";
  settings_labelled_row(installed, "Installed plug-ins", status, buttons);
  if (!list.plugins()) {
    auto* looking = settings_row({small_spinner(), settings_caption("Looking for OpenFX plug-ins\u2026")}, 10);
    installed->addWidget(looking);
  } else if (list.plugins()->empty()) {
    installed->addWidget(entry_title(ofx_text(model_->emptyTitle())));
    installed->addWidget(settings_caption(
        "OpenFX plug-ins are .ofx bundles \u2014 Dehancer, Neat Video, BorisFX, the openfx-misc / Natron family. Most "
        "vendors' installers put them in one of the folders below on their own; then use Scan Again."));
  } else {
    installed->addWidget(new OFXBundleListView(
        new OFXBundleListModel(*model_, WexoOFXPluginsPaneModel::Bundles::usable), 1, "Installed plug-ins"));
  }

  if (!list.failures().empty()) {
    QVBoxLayout* failed = nullptr;
    settings_section(column_, "Not loaded", &failed);
    failed->addWidget(settings_caption("These are installed but did not reach the Filter menu. The reason is the "
                                       "plug-in's or the loader's own \u2014 it is not reworded here."));
    // Reasons run long: two lines each, the whole in the tool tip and in Copy.
    failed->addWidget(new OFXBundleListView(
        new OFXBundleListModel(*model_, WexoOFXPluginsPaneModel::Bundles::failed), 2, "Not loaded"));
  }

  QVBoxLayout* where = nullptr;
  settings_section(column_, "Where plug-ins go", &where);
  for (const WexoOFXPluginsPaneModel::Folder& folder : model_->folders()) {
    QLabel* path = path_line(folder.path.string());
    QWidget* end = nullptr;
    if (folder.present) {
      auto* reveal = new QPushButton("Show in Files");
      const std::filesystem::path shown = folder.path;
      connect(reveal, &QPushButton::clicked, this, [shown] { show_in_file_manager(shown); });
      end = reveal;
    } else {
      end = settings_caption("not present");
    }
    auto* row = settings_row({path, end});
    static_cast<QHBoxLayout*>(row->layout())->insertStretch(1, 1);
    where->addWidget(row);
  }
  where->addWidget(settings_caption(
      "Plug-ins are scanned once and remembered between launches. Korvi scans again on its own when one of these "
      "folders changes, or when you use Scan Again."));

  QVBoxLayout* get = nullptr;
  settings_section(column_, "Get plug-ins", &get);
  get->addWidget(settings_caption(
      "Plug-ins are installed by their vendor's installer, or by dropping the .ofx bundle into the plug-ins folder "
      "\u2014 then use Scan Again. Nothing is downloaded or installed by Korvi itself: each button below opens the "
      "vendor's official site."));
  auto* scroller = new WexoDeferredScroller([this] {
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
      lines->addWidget(entry_title(name));
      lines->addWidget(settings_caption(ofx_text(e.credits)));
      lines->addWidget(settings_caption(ofx_text(e.blurb)));
      auto* site = new QPushButton("Website");
      site->setToolTip(ofx_text(e.site));
      const QUrl url(ofx_text(e.site));
      connect(site, &QPushButton::clicked, this, [url] {
        if (url.isValid() && url.scheme() == "https") QDesktopServices::openUrl(url);
      });
      auto* row = new QWidget();
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->addWidget(text, 1);
      line->addWidget(site, 0, Qt::AlignTop);
      makerColumn->addWidget(row);
    }
    return makers;
  });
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
    if (model_->prepareUserFolder()) show_in_file_manager(model_->userFolder());
  });
  auto* userRow = settings_row({path_line(model_->userFolder().string()), reveal});
  static_cast<QHBoxLayout*>(userRow->layout())->insertStretch(1, 1);
  get->addWidget(userRow);
}

}  // namespace brenlow
