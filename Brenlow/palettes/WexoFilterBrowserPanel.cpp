/*
 * Wires the palette's widgets to the shared WexoFilterBrowserVM. Typing, the Preview switch, the
 * list's callbacks and Apply call the model directly; the model reports changes through an
 * observer, which schedules sync() to copy its state back into the widgets. Thumbnails take a
 * separate path: a list paint arms the cache, and a rendered thumbnail repaints the list.
 * Documents are followed only while the palette is visible, so showing it binds the active one and
 * hiding it ends the preview.
 */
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
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/palettes/WexoFilterBrowserListView.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/doc-manager/filter_browser_binding.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {

namespace {

// Returns a null image when a side is below 1 or the buffer is too short: 2 by 3 pixels need 24
// bytes. The cast makes the product a size_t rather than an int. The copy is needed because a
// QImage built on outside memory does not own it and would dangle once that buffer went away.
QImage image_of(const std::vector<std::uint8_t>& premultiplied, int w, int h) {
  if (w < 1 || h < 1 || premultiplied.size() < static_cast<std::size_t>(w) * h * 4) return {};
  return QImage(premultiplied.data(), w, h, w * 4, QImage::Format_RGBA8888_Premultiplied).copy();
}

// Searches only the model's current rows, so a filter without a row there counts as unavailable.
bool row_available(const std::string& filter_id) {
  for (const WexoFilterBrowserItem& row : WexoFilterBrowserVM::shared().items())
    if (row.filterId == filter_id) return row.available;
  return false;
}

}  // namespace

WexoFilterBrowserPanel::WexoFilterBrowserPanel(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("WexoFilterBrowserPanel");
  // The footer's switch, count and button side by side.
  setMinimumSize(240, 220);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(6);
  search_ = new QLineEdit;
  search_->setPlaceholderText("Search filters");
  search_->setClearButtonEnabled(true);
  search_->setAccessibleName("wexo.filters.search");
  // Lets eventFilter() take the keys that drive the list while the focus stays in the field.
  search_->installEventFilter(this);
  column->addWidget(search_);
  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFrameShape(QFrame::NoFrame);
  list_ = new WexoFilterBrowserListView;
  scroll_->setWidget(list_);
  column->addWidget(scroll_, 1);
  auto* footer = new QHBoxLayout;
  footer->setSpacing(6);
  preview_ = new QCheckBox("Preview");
  preview_->setAccessibleName("wexo.filters.preview");
  preview_->setToolTip("Show the selected filter on the canvas, with its last used values.");
  count_ = new QLabel;
  count_->setEnabled(false);
  apply_ = new QPushButton("Apply");
  apply_->setAccessibleName("wexo.filters.apply");
  footer->addWidget(preview_);
  footer->addStretch(1);
  footer->addWidget(count_);
  footer->addWidget(apply_);
  column->addLayout(footer);

  WexoFilterBrowserVM& vm = WexoFilterBrowserVM::shared();
  connect(search_, &QLineEdit::textChanged, this, [](const QString& text) {
    WexoFilterBrowserVM::shared().setSearch(text.toStdString());
  });
  // sync() sets this switch too; the flag keeps that change from going back to the model as if the
  // user had made it.
  connect(preview_, &QCheckBox::toggled, this, [this](bool on) {
    if (!syncing_) WexoFilterBrowserVM::shared().setPreviewEnabled(on);
  });
  list_->callbacks.didSelect = [](const std::string& id) { WexoFilterBrowserVM::shared().select(id); };
  list_->callbacks.didActivate = [](const std::string& id) {
    WexoFilterBrowserVM& m = WexoFilterBrowserVM::shared();
    m.select(id);
    m.run(id);
  };
  // Toggling is followed by buildItems() so that the rows are built from the new set of
  // favourites.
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
  // The callback captures this panel, so the id is kept for the destructor to remove it before the
  // shared model can call into a dead object.
  observer_ = vm.add_observer([this] { schedule_sync(); });
  // A hidden palette ignores the switch to another document; showEvent() catches up with whichever
  // is active by then.
  manager_.addActiveDocumentFollower([this](const std::shared_ptr<WexoDocManager>&) {
    if (isVisible()) {
      bind_active_document();
      WexoFilterBrowserVM::shared().loadProxy();
    }
  });
  // Fills the widgets now instead of waiting for the first model change.
  sync();
}

WexoFilterBrowserPanel::~WexoFilterBrowserPanel() { WexoFilterBrowserVM::shared().remove_observer(observer_); }

// The session's address serves as the token: the same address means the model is already bound and
// is left alone, another one replaces the binding. Without a raster session the model is unbound,
// once.
void WexoFilterBrowserPanel::bind_active_document() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  WexoFilterBrowserVM& vm = WexoFilterBrowserVM::shared();
  if (!doc) {
    if (vm.boundToken()) vm.bind(nullptr, {});
    return;
  }
  if (vm.boundToken() != doc.get()) vm.bind(doc.get(), filter_browser_binding(doc));
}

QMenu* WexoFilterBrowserPanel::row_menu(const std::string& filter_id) {
  auto* menu = new QMenu(this);
  // The favourites are read afresh for each menu, so the label and icon match what the toggle will
  // do.
  const std::vector<std::string> favourites = WexoFilterBrowserVM::loadFavourites();
  const bool favourite = std::find(favourites.begin(), favourites.end(), filter_id) != favourites.end();
  QAction* star = menu->addAction(system_symbol_icon(favourite ? "star.slash" : "star"),
                                  favourite ? "Remove from Favourites" : "Add to Favourites");
  // The id is captured by value because the action fires after this method has returned and its
  // reference parameter may be gone.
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
  // Runs on each show until a menu is found, then never again, so the rows are not added twice.
  if (options_added_) return;
  QMenu* menu = enclosingOptionsMenu(this);
  if (!menu) return;
  options_added_ = true;
  // Taken before anything is inserted, so both rows and the separator land ahead of it in the
  // order they are inserted. In an empty menu it is null, which makes insertAction() append, and
  // no separator is needed.
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
  auto* recents = new QAction("Clear Recent Filters", menu);
  connect(recents, &QAction::triggered, this, [] { WexoFilterBrowserVM::shared().clearRecents(); });
  auto* favourites = new QAction("Clear Favourites", menu);
  connect(favourites, &QAction::triggered, this, [] { WexoFilterBrowserVM::shared().clearFavourites(); });
  menu->insertAction(first, recents);
  menu->insertAction(first, favourites);
  if (first) menu->insertSeparator(first);
}

// Falls back in steps: the filter's own thumbnail, then the unfiltered source image until that one
// exists, then no image. A filter without a kernel gets none at all. Both buffers are read with
// the source's width and height.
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
  // The binding comes before loadProxy(), so that the proxy is loaded for the document now active.
  bind_active_document();
  WexoFilterBrowserVM::shared().loadProxy();
  WexoFilterBrowserVM::shared().buildItems();
}

void WexoFilterBrowserPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  WexoFilterBrowserVM::shared().endPreview();
}

// Keys handled here return true and never reach the field. Return is swallowed even with nothing
// selected, and the page keys move the selection by 8 rows.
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
        // With an empty field the key is the field's and the window's.
        if (search_->text().isEmpty()) break;
        // Clearing emits textChanged, which also resets the model's search.
        search_->clear();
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

void WexoFilterBrowserPanel::schedule_sync() { sync_soon_.request(); }

// Copies the model's state into the widgets, touching the thumbnail source, the rows and the
// selection only when they differ from what was last handed over.
void WexoFilterBrowserPanel::sync() {
  syncing_ = true;
  WexoFilterBrowserVM& vm = WexoFilterBrowserVM::shared();
  preview_->setChecked(vm.previewEnabled());
  const QString status = QString::fromStdString(vm.statusText());
  count_->setText(vm.items().empty() ? QString("No matches") : QString::number(vm.items().size()));
  count_->setToolTip(status);
  apply_->setToolTip("Run the selected filter on " + status + " \u2014 its dialog when it has one (Return).");
  // The seen tick starts with all bits set, so the first pass normally hands over the source even
  // when the model's tick is still 0.
  if (vm.proxyTick() != seen_tick_) {
    seen_tick_ = vm.proxyTick();
    thumbnails_.setSource(vm.proxy());
  }
  // Stays false when the selected filter has no row, for example because the search hides it, and
  // Apply is then disabled.
  bool available = false;
  for (const WexoFilterBrowserItem& row : vm.items())
    if (row.filterId == vm.selection()) available = row.available;
  apply_->setEnabled(available && vm.canApply());
  // Comparing with the last rows shown spares the list a new layout when only the status or the
  // selection changed.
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
