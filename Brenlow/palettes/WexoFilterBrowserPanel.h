#pragma once

// The Filters palette: a search field, the Preview switch, the self-drawn
// list of filters with live thumbnails of the active layer, and Apply.
// Return or a double click runs the selected filter through its dialog; the
// star or Ctrl+D keeps a favourite. It binds the one filter browser model to
// the active raster document window.

#include <QImage>
#include <QWidget>

#include <memory>

#include "Brenlow/models/palettes/filter_browser_thumbnails.h"

#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;

namespace brenlow {

class WexoWindowSession;
class WexoFilterBrowserListView;
class WexoPaletteManager;

class WexoFilterBrowserPanel : public QWidget {
 public:
  explicit WexoFilterBrowserPanel(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoFilterBrowserPanel() override;

  QLineEdit* search_field() const { return search_; }
  WexoFilterBrowserListView* list() const { return list_; }
  QPushButton* apply_button() const { return apply_; }
  QCheckBox* preview_switch() const { return preview_; }
  // The footer's row count, "No matches" without rows.
  QLabel* count_label() const { return count_; }
  // Binds the model to the palette manager's active document window.
  void bind_active_document();
  // The row menu: the favourite switch and Apply Filter. The caller owns it.
  QMenu* row_menu(const std::string& filter_id);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void schedule_sync();
  void sync();
  void add_options_rows();
  QImage thumbnail_image(const std::string& filter_id);

  WexoPaletteManager& manager_;
  QLineEdit* search_ = nullptr;
  QCheckBox* preview_ = nullptr;
  QLabel* count_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  WexoFilterBrowserListView* list_ = nullptr;
  QPushButton* apply_ = nullptr;
  WexoFilterThumbnailCache thumbnails_;
  std::uint64_t observer_ = 0;
  std::uint64_t seen_tick_ = ~std::uint64_t(0);
  std::vector<WexoFilterBrowserItem> shown_items_;
  std::string shown_selection_;
  WexoDeferredRefresh sync_soon_{[this] { sync(); }};
  bool syncing_ = false;
  bool options_added_ = false;
};

}  // namespace brenlow
