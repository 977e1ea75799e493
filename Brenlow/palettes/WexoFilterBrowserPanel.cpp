#include "Brenlow/palettes/WexoFilterBrowserPanel.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "Brenlow/models/window-controller/WexoFilterRun.h"
#include "Brenlow/palettes/WexoFilterBrowserListView.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/user_defaults.h"
#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {

namespace {

QImage image_of(const std::vector<std::uint8_t>& premultiplied, int w, int h) {
  if (w < 1 || h < 1 || premultiplied.size() < static_cast<std::size_t>(w) * h * 4) return {};
  return QImage(premultiplied.data(), w, h, w * 4, QImage::Format_RGBA8888_Premultiplied).copy();
}

bool row_available(const std::string& filter_id) {
  for (const WexoFilterBrowserItem& row : WexoFilterBrowserVM::shared().items())
    if (row.filterId == filter_id) return row.available;
  return false;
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
  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFrameShape(QFrame::NoFrame);
  list_ = new WexoFilterBrowserListView;
  scroll_->setWidget(list_);
  column->addWidget(scroll_, 1);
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
  list_->callbacks.didSelect = [](const std::string& id) { WexoFilterBrowserVM::shared().select(id); };
  list_->callbacks.didActivate = [](const std::string& id) {
    WexoFilterBrowserVM& m = WexoFilterBrowserVM::shared();
    m.select(id);
    m.run(id);
  };
  list_->callbacks.didToggleFavourite = [](const std::string& id) {
    WexoFilterBrowserVM& m = WexoFilterBrowserVM::shared();
    m.toggleFavourite(id);
    m.buildItems();
  };
  list_->callbacks.didCancel = [] { WexoFilterBrowserVM::shared().endPreview(); };
  list_->callbacks.contextMenu = [this](const std::string& id) { return row_menu(id); };
  list_->callbacks.thumbnail = [this](const std::string& id) { return thumbnail_image(id); };
  list_->callbacks.paintedRows = [this] { thumbnails_.armRegen(); };
  connect(apply_, &QPushButton::clicked, this, [] {
    WexoFilterBrowserVM& m = WexoFilterBrowserVM::shared();
    if (!m.selection().empty()) m.run(m.selection());
  });
  thumbnails_.on_rendered = [this](const std::string&) { list_->update(); };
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

QMenu* WexoFilterBrowserPanel::row_menu(const std::string& filter_id) {
  auto* menu = new QMenu(this);
  const std::vector<std::string> favourites = WexoFilterBrowserVM::loadFavourites();
  const bool favourite = std::find(favourites.begin(), favourites.end(), filter_id) != favourites.end();
  QAction* star = menu->addAction(system_symbol_icon(favourite ? "star.slash" : "star"),
                                  favourite ? "Remove from Favourites" : "Add to Favourites");
  connect(star, &QAction::triggered, this, [filter_id] {
    WexoFilterBrowserVM& m = WexoFilterBrowserVM::shared();
    m.toggleFavourite(filter_id);
    m.buildItems();
  });
  menu->addSeparator();
  QAction* apply = menu->addAction(system_symbol_icon("wand.and.stars"), "Apply Filter");
  apply->setEnabled(WexoFilterBrowserVM::shared().canApply() && row_available(filter_id));
  connect(apply, &QAction::triggered, this, [filter_id] { WexoFilterBrowserVM::shared().run(filter_id); });
  return menu;
}

// The palette's own rows head the options menu of its frame.
void WexoFilterBrowserPanel::add_options_rows() {
  if (options_added_) return;
  WexoPaletteChromeView* chrome = nullptr;
  for (QWidget* up = parentWidget(); up && !chrome; up = up->parentWidget())
    chrome = dynamic_cast<WexoPaletteChromeView*>(up);
  if (!chrome || !chrome->options_menu()) return;
  options_added_ = true;
  QMenu* menu = chrome->options_menu();
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
  auto* recents = new QAction("Clear Recent Filters", menu);
  connect(recents, &QAction::triggered, this, [] { WexoFilterBrowserVM::shared().clearRecents(); });
  auto* favourites = new QAction("Clear Favourites", menu);
  connect(favourites, &QAction::triggered, this, [] { WexoFilterBrowserVM::shared().clearFavourites(); });
  menu->insertAction(first, recents);
  menu->insertAction(first, favourites);
  if (first) menu->insertSeparator(first);
}

QImage WexoFilterBrowserPanel::thumbnail_image(const std::string& filter_id) {
  if (!photodoc::filters::has_kernel(filter_id)) return {};
  const WexoFilterThumbnailSource& source = thumbnails_.source();
  if (auto thumb = thumbnails_.thumbnailFor(filter_id)) return image_of(*thumb, source.width, source.height);
  if (thumbnails_.sourceImage()) return image_of(*thumbnails_.sourceImage(), source.width, source.height);
  return {};
}

void WexoFilterBrowserPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  add_options_rows();
  bind_active_document();
  WexoFilterBrowserVM::shared().loadProxy();
  WexoFilterBrowserVM::shared().buildItems();
}

void WexoFilterBrowserPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  WexoFilterBrowserVM::shared().endPreview();
}

bool WexoFilterBrowserPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    WexoFilterBrowserVM& vm = WexoFilterBrowserVM::shared();
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (!vm.selection().empty()) vm.run(vm.selection());
        return true;
      case Qt::Key_Escape:
        if (!search_->text().isEmpty()) {
          search_->clear();
        } else {
          vm.endPreview();
        }
        return true;
      case Qt::Key_Up: list_->moveSelectionBy(-1); return true;
      case Qt::Key_Down: list_->moveSelectionBy(1); return true;
      case Qt::Key_PageUp: list_->moveSelectionBy(-8); return true;
      case Qt::Key_PageDown: list_->moveSelectionBy(8); return true;
      default: break;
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
  if (vm.items() != shown_items_) {
    shown_items_ = vm.items();
    list_->setItems(shown_items_);
  }
  if (vm.selection() != shown_selection_) {
    shown_selection_ = vm.selection();
    list_->setSelectedFilterId(shown_selection_);
  }
  syncing_ = false;
  list_->update();
}

}  // namespace brenlow
