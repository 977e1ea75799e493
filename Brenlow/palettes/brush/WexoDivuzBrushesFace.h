#pragma once

// The raster face of the Brushes palette: the preset grid with its groups,
// the Diameter, Hardness and Spacing sliders, the actions row with the
// status line, the group dialogs and the brush library panels. All state is
// the raster brushes store's. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;

namespace brenlow {

class WexoDivuzBrushGridView;
class WexoDivuzBrushSlidersView;
class WexoDivuzBrushesStore;
class WexoPaletteManager;

class WexoDivuzBrushesFace : public QWidget {
 public:
  explicit WexoDivuzBrushesFace(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoDivuzBrushesFace() override;

  // The face is shown: the built-ins are asked for.
  void appear();
  void refresh();

  void showNewGroupDialog(const std::set<std::string>& moving);
  void showRenameGroupDialog(const std::string& group);
  void requestDeleteGroup(const std::string& group);
  QMenu* moveToGroupMenu(const std::set<std::string>& ids, QWidget* parent);
  QMenu* groupHeaderMenu(const std::string& group);
  void showImportBrushesPanel(const std::optional<std::string>& group);
  void showExportBrushesPanel();
  void deleteSelectedBrush();

  WexoDivuzBrushGridView* grid() const { return grid_; }
  WexoDivuzBrushSlidersView* sliders() const { return sliders_; }
  QLabel* statusLabel() const { return status_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  WexoDivuzBrushesStore& store() const;

  WexoPaletteManager& manager_;
  WexoDivuzBrushGridView* grid_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  WexoDivuzBrushSlidersView* sliders_ = nullptr;
  QLabel* status_ = nullptr;
  QToolButton* trash_ = nullptr;
  std::uint64_t observer_ = 0;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
