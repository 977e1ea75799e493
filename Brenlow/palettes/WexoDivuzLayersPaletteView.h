#pragma once

// The raster face of the Layers palette: the active layer's blend mode and
// opacity, the hand-drawn layers list (several selected, drag to reorder or
// into a group, eye, lock, mask and effects marks, labels), the footer
// (layer style, add mask, adjustment, group, new, delete) and each row's
// menu, over the window's `WexoDivuzLayersVM`. Main thread only.

#include <memory>

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QComboBox;
class QMenu;
class QScrollArea;
class QSpinBox;

namespace brenlow {

class WexoBlendModePopupWidget;
class WexoDivuzLayersListView;
class WexoDivuzLayersVM;

class WexoDivuzLayersPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoDivuzLayersPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoDivuzLayersPaletteView() override;

  WexoDivuzLayersListView* list() const { return list_; }
  WexoBlendModePopupWidget* blendPopup() const { return blend_; }
  QSpinBox* opacityField() const { return opacity_; }
  QToolButton* styleButton() const { return fx_; }
  QToolButton* maskButton() const { return mask_; }
  QToolButton* adjustmentButton() const { return adjustment_; }
  QToolButton* groupButton() const { return group_; }
  QToolButton* newButton() const { return new_; }
  QToolButton* deleteButton() const { return delete_; }
  QMenu* contextMenuForLayer(std::uint64_t id);
  // The layer menu, the palette's options menu.
  void addOptionsMenuRows(QMenu& menu) override;
  // Behind the fx button's arrow and the adjustment button; rebuilt each
  // time they open.
  QMenu* effectsMenu() const { return effects_menu_; }
  QMenu* adjustmentMenu() const { return adjustment_menu_; }
  void fillEffectsMenu();
  void fillAdjustmentMenu();
  // 0 small, 1 medium, 2 large; remembered in the settings record.
  void setRowSize(std::int64_t size);
  WexoDivuzLayersVM* layers() const;

 protected:
  void rebuild() override;

 private:
  WexoDivuzLayersListView* list_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* header_ = nullptr;
  WexoBlendModePopupWidget* blend_ = nullptr;
  QSpinBox* opacity_ = nullptr;
  QToolButton* fx_ = nullptr;
  QToolButton* mask_ = nullptr;
  QToolButton* adjustment_ = nullptr;
  QToolButton* group_ = nullptr;
  QToolButton* new_ = nullptr;
  QToolButton* delete_ = nullptr;
  QMenu* row_menu_ = nullptr;
  QMenu* effects_menu_ = nullptr;
  QMenu* adjustment_menu_ = nullptr;
  bool filling_ = false;
  std::shared_ptr<WexoDivuzThumbnailSource> thumbs_;
};

}  // namespace brenlow
