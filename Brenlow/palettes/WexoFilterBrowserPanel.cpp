#include "Brenlow/palettes/WexoFilterBrowserPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "Brenlow/models/window-controller/WexoFilterRun.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/user_defaults.h"
#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

QPixmap pixmap_of(const std::vector<std::uint8_t>& premultiplied, int w, int h) {
  QImage image(premultiplied.data(), w, h, w * 4, QImage::Format_RGBA8888_Premultiplied);
  return QPixmap::fromImage(image.copy());
}

bool document_takes_filters(WexoDocManager& doc) {
  const WexoFilterRun::DocState state = doc.filter_roads().filterDocState();
  return state.isDivuz && (state.layerKind == 1 || state.isChannelTarget) &&
         photodoc::filters::mode_supports_filters(state.mode);
}

WexoFilterBrowserVM::Binding binding_for(const std::shared_ptr<WexoDocManager>& doc, WexoPaletteManager* manager) {
  std::weak_ptr<WexoDocManager> weak = doc;
  WexoFilterBrowserVM::Binding b;
  b.load_source = [weak]() -> std::optional<std::pair<WexoFilterThumbnailSource, std::string>> {
    auto self = weak.lock();
    if (!self || !self->divuz_model || !self->divuz_model->hasDocument()) return std::nullopt;
    skiabridge::WexoDivuzModel& model = *self->divuz_model;
    const std::uint64_t layer = model.activeLayerId();
    if (layer == 0) return std::nullopt;
    std::int32_t w = 0, h = 0;
    const int size = WexoFilterThumbnailCache::kThumbnailPixels;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(model.layerThumbnailRGBA(layer, size, size, &w, &h));
    WexoFilterThumbnailSource source{bytes, w, h, model.contentEpochForLayer(layer)};
    return std::make_pair(source, model.activeLayerName());
  };
  b.preview = [weak](const std::string& id) {
    auto self = weak.lock();
    const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(id);
    if (!self || !spec) return false;
    self->filter_roads().filterRun().previewFilter(
        *spec, WexoFilterParamDialog::storedValues(*spec, platform::UserDefaults::shared()));
    return self->divuz_is_processing;
  };
  b.end_preview = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->divuz_model) self->divuz_model->clearPreview();
    self->divuz_is_processing = false;
    self->doc_state_memo().forget();
  };
  b.run = [weak](const std::string& id) {
    if (auto self = weak.lock()) self->filter_roads().runFilter(id);
  };
  b.can_apply = [weak] {
    auto self = weak.lock();
    return self && self->divuz_model && self->divuz_model->hasDocument() && document_takes_filters(*self);
  };
  b.palette_visible = [manager] { return manager->isPaletteVisible("Filters"); };
  return b;
}

}  // namespace

WexoFilterBrowserPanel::WexoFilterBrowserPanel(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("WexoFilterBrowserPanel");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(6);
  search_ = new QLineEdit;
  search_->setPlaceholderText("Search filters");
  search_->setClearButtonEnabled(true);
  search_->setAccessibleName("wexo.filters.search");
  search_->installEventFilter(this);
  column->addWidget(search_);
  auto* options = new QHBoxLayout;
  preview_ = new QCheckBox("Preview");
  preview_->setAccessibleName("wexo.filters.preview");
  status_ = new QLabel;
  status_->setEnabled(false);
  options->addWidget(preview_);
  options->addStretch(1);
  options->addWidget(status_);
  column->addLayout(options);
  list_ = new QListWidget;
  list_->setIconSize(QSize(48, 48));
  list_->setUniformItemSizes(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->installEventFilter(this);
  column->addWidget(list_, 1);
  apply_ = new QPushButton("Apply");
  apply_->setAccessibleName("wexo.filters.apply");
  column->addWidget(apply_);

  WexoFilterBrowserVM& vm = WexoFilterBrowserVM::shared();
  connect(search_, &QLineEdit::textChanged, this, [](const QString& text) {
    WexoFilterBrowserVM::shared().setSearch(text.toStdString());
  });
  connect(preview_, &QCheckBox::toggled, this, [this](bool on) {
    if (!syncing_) WexoFilterBrowserVM::shared().setPreviewEnabled(on);
  });
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (syncing_ || !item) return;
    const std::string id = item->data(kIdRole).toString().toStdString();
    if (!id.empty()) WexoFilterBrowserVM::shared().select(id);
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
    const std::string id = item->data(kIdRole).toString().toStdString();
    if (!id.empty()) WexoFilterBrowserVM::shared().run(id);
  });
  connect(apply_, &QPushButton::clicked, this, [] {
    WexoFilterBrowserVM& m = WexoFilterBrowserVM::shared();
    if (!m.selection().empty()) m.run(m.selection());
  });
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refresh_thumbnails(); });
  thumbnails_.on_rendered = [this](const std::string&) { refresh_thumbnails(); };
  observer_ = vm.add_observer([this] { schedule_sync(); });
  manager_.addActiveDocumentFollower([this](const std::shared_ptr<WexoDocManager>&) {
    if (isVisible()) {
      bind_active_document();
      WexoFilterBrowserVM::shared().loadProxy();
    }
  });
  // The active layer's pixels are compared by epoch while the palette shows.
  auto* poll = new QTimer(this);
  poll->setInterval(500);
  connect(poll, &QTimer::timeout, this, [this] {
    if (isVisible()) WexoFilterBrowserVM::shared().loadProxy();
  });
  poll->start();
  sync();
}

WexoFilterBrowserPanel::~WexoFilterBrowserPanel() { WexoFilterBrowserVM::shared().remove_observer(observer_); }

void WexoFilterBrowserPanel::bind_active_document() {
  std::shared_ptr<WexoDocManager> doc = manager_.activeDoc();
  WexoFilterBrowserVM& vm = WexoFilterBrowserVM::shared();
  if (!doc) {
    if (vm.boundToken()) vm.bind(nullptr, {});
    return;
  }
  if (vm.boundToken() != doc.get()) vm.bind(doc.get(), binding_for(doc, &manager_));
}

void WexoFilterBrowserPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  bind_active_document();
  WexoFilterBrowserVM::shared().loadProxy();
  WexoFilterBrowserVM::shared().buildItems();
}

void WexoFilterBrowserPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  WexoFilterBrowserVM::shared().endPreview();
}

bool WexoFilterBrowserPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    WexoFilterBrowserVM& vm = WexoFilterBrowserVM::shared();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (!vm.selection().empty()) vm.run(vm.selection());
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      vm.endPreview();
      return true;
    }
    if (watched == search_ && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
      QApplication::sendEvent(list_, event);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void WexoFilterBrowserPanel::schedule_sync() {
  if (sync_pending_) return;
  sync_pending_ = true;
  QTimer::singleShot(0, this, [this] { sync(); });
}

void WexoFilterBrowserPanel::sync() {
  sync_pending_ = false;
  syncing_ = true;
  WexoFilterBrowserVM& vm = WexoFilterBrowserVM::shared();
  preview_->setChecked(vm.previewEnabled());
  status_->setText(QString::fromStdString(vm.statusText()));
  if (vm.proxyTick() != seen_tick_) {
    seen_tick_ = vm.proxyTick();
    thumbnails_.setSource(vm.proxy());
  }
  bool available = false;
  for (const WexoFilterBrowserItem& row : vm.items())
    if (row.filterId == vm.selection()) available = row.available;
  apply_->setEnabled(available && vm.canApply());
  if (vm.items() == shown_items_ && vm.selection() == shown_selection_) {
    syncing_ = false;
    refresh_thumbnails();
    return;
  }
  shown_items_ = vm.items();
  shown_selection_ = vm.selection();
  list_->clear();
  QListWidgetItem* selected = nullptr;
  for (const WexoFilterBrowserItem& row : vm.items()) {
    if (row.sectionTitle) {
      auto* header = new QListWidgetItem(QString::fromStdString(*row.sectionTitle).toUpper(), list_);
      header->setFlags(Qt::NoItemFlags);
      QFont f = header->font();
      f.setBold(true);
      header->setFont(f);
    }
    QString text = QString::fromStdString(row.title) + (row.hasDialog ? "…" : "");
    if (row.favourite) text = "★ " + text;
    text += "\n" + QString::fromStdString(row.available ? row.subtitle : row.subtitle + " · unavailable");
    auto* item = new QListWidgetItem(text, list_);
    item->setData(kIdRole, QString::fromStdString(row.filterId));
    if (!row.available) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    if (row.filterId == vm.selection()) selected = item;
  }
  if (selected) {
    list_->setCurrentItem(selected);
    list_->scrollToItem(selected);
  }
  syncing_ = false;
  refresh_thumbnails();
}

void WexoFilterBrowserPanel::refresh_thumbnails() {
  const QRect visible = list_->viewport()->rect();
  const WexoFilterThumbnailSource& source = thumbnails_.source();
  QPixmap plain;
  if (thumbnails_.sourceImage()) plain = pixmap_of(*thumbnails_.sourceImage(), source.width, source.height);
  for (int k = 0; k < list_->count(); ++k) {
    QListWidgetItem* item = list_->item(k);
    const std::string id = item->data(kIdRole).toString().toStdString();
    if (id.empty()) continue;
    if (!list_->visualItemRect(item).intersects(visible)) continue;
    if (!photodoc::filters::has_kernel(id)) {
      item->setIcon({});
      continue;
    }
    auto thumb = thumbnails_.thumbnailFor(id);
    item->setIcon(thumb ? QIcon(pixmap_of(*thumb, source.width, source.height))
                        : (plain.isNull() ? QIcon() : QIcon(plain)));
  }
  thumbnails_.armRegen();
}

}  // namespace brenlow
