#pragma once

// The History palette: the initial state and one row per history step, the
// current one highlighted and the undone ones dimmed; a click jumps to a
// state, the footer steps backward and forward, and each row's menu reverts
// to it or makes it the history brush's source. Over the shared
// `WexoHistoryVM`. Main thread only.

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QListWidget;
class QMenu;

namespace brenlow {

class WexoHistoryPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoHistoryPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);

  QListWidget* list() const { return list_; }
  QToolButton* backButton() const { return back_; }
  QToolButton* forwardButton() const { return forward_; }
  QMenu* menuForRow(int index);
  void addOptionsMenuRows(QMenu& menu) override;

 protected:
  void rebuild() override;

 private:
  QListWidget* list_ = nullptr;
  QToolButton* back_ = nullptr;
  QToolButton* forward_ = nullptr;
  QMenu* row_menu_ = nullptr;
};

}  // namespace brenlow
