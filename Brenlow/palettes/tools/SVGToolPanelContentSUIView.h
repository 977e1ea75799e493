#pragma once

// The Tools palette's grid: one cell per listed tool, two columns of
// `cell`-point squares with 1 point between them and around them, for one
// window's tool model. It redraws every cell when the window's tool, a slot
// face or a tool option changes, and lets the slots' faces follow a tool
// made current elsewhere. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "Brenlow/palettes/WexoDeferredRefresh.h"
#include "Brenlow/palettes/tools/WexoToolCell.h"

namespace brenlow {

class SVGToolPanelContentSUIView : public QWidget {
 public:
  // `tool_vm` outlives the view (the window's model, held by the root, or
  // the process's fallback).
  SVGToolPanelContentSUIView(WexoToolCellContext context, int cell, QWidget* parent = nullptr);
  ~SVGToolPanelContentSUIView() override;

  const std::vector<std::unique_ptr<WexoToolCell>>& cells() const { return cells_; }
  WexoToolCell* cell_for(wexo_tool listed) const;
  // Redraws every cell now; changes of the window's tool arrive here on the
  // next turn of the main queue.
  void refresh();

 private:
  void schedule_refresh();

  WexoToolCellContext context_;
  std::vector<std::unique_ptr<WexoToolCell>> cells_;
  wexo_tool last_tool_;
  std::uint64_t tool_observer_ = 0;
  std::uint64_t options_observer_ = 0;
  // Models announce before they change: read them on the next turn.
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
