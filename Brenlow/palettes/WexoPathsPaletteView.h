#pragma once

// The Paths palette: one row per path with its outline thumbnail, name and
// marks (vector mask, clipping path), selection by click, Ctrl-click and
// Shift-click, rename in place, the footer (fill, stroke, load as
// selection, make work path, new, delete) and each row's menu, over the
// shared `WexoPathsVM`. Main thread only.

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QListWidget;
class QListWidgetItem;
class QMenu;

namespace brenlow {

class WexoPathsPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoPathsPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);

  QListWidget* list() const { return list_; }
  QToolButton* fillButton() const { return fill_; }
  QToolButton* strokeButton() const { return stroke_; }
  QToolButton* selectionButton() const { return selection_; }
  QToolButton* workPathButton() const { return work_path_; }
  QToolButton* newButton() const { return new_; }
  QToolButton* deleteButton() const { return delete_; }
  QMenu* menuForRow(int index);
  void addOptionsMenuRows(QMenu& menu) override;

 protected:
  void rebuild() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clicked(QListWidgetItem* item);
  void renamed(QListWidgetItem* item);

  QListWidget* list_ = nullptr;
  QToolButton* fill_ = nullptr;
  QToolButton* stroke_ = nullptr;
  QToolButton* selection_ = nullptr;
  QToolButton* work_path_ = nullptr;
  QToolButton* new_ = nullptr;
  QToolButton* delete_ = nullptr;
  QMenu* row_menu_ = nullptr;
  bool filling_ = false;
};

}  // namespace brenlow
