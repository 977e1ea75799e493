/*
 * Fills a two-column grid with one cell per listed tool and keeps the cells in step with the tool
 * and option models. Model changes request a refresh through schedule_refresh, while the context's
 * own callback refreshes directly.
 */
#include "Brenlow/palettes/tools/SVGToolPanelContentSUIView.h"

#include <QGridLayout>

#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/window-state/SVGToolVM.h"

namespace brenlow {

SVGToolPanelContentSUIView::SVGToolPanelContentSUIView(WexoToolCellContext context, int cell, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), last_tool_(context_.tool_vm.svg_current_tool()) {
  std::weak_ptr<bool> alive = alive_;
  // Set before the cells are made, so the context they are built from already has the callback.
  context_.changed = [this, alive] {
    if (alive.lock()) refresh();
  };
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(1, 1, 1, 1);
  grid->setHorizontalSpacing(1);
  grid->setVerticalSpacing(1);
  const std::vector<wexo_tool>& tools = tools_palette_list(context_.tool_vm.svg_is_divuz());
  // Fills row by row: the tool at index 5 goes to row 5 / 2 = 2, column 5 % 2 = 1. The list is
  // read once; refresh updates cells but adds and removes none.
  for (std::size_t i = 0; i < tools.size(); ++i) {
    std::unique_ptr<WexoToolCell> made = make_tool_cell(context_, tools[i], cell);
    grid->addWidget(made->button(), static_cast<int>(i / 2), static_cast<int>(i % 2));
    cells_.push_back(std::move(made));
  }
  // Two cells, the 1 pixel gap and a 1 pixel margin on each side: a cell of 24 gives 51.
  setFixedWidth(2 * cell + 3);
  tool_observer_ = context_.tool_vm.add_observer([this, alive] {
    if (alive.lock()) schedule_refresh();
  });
  options_observer_ = context_.options.add_observer([this, alive] {
    if (alive.lock()) schedule_refresh();
  });
  refresh();
}

// Both models are used here, so they must outlive the panel.
SVGToolPanelContentSUIView::~SVGToolPanelContentSUIView() {
  *alive_ = false;
  context_.tool_vm.remove_observer(tool_observer_);
  context_.options.remove_observer(options_observer_);
}

// Matches the tool the cell was listed under; null when no cell has it. The cell stays owned by
// the panel.
WexoToolCell* SVGToolPanelContentSUIView::cell_for(wexo_tool listed) const {
  for (const auto& cell : cells_) {
    if (cell->listed() == listed) return cell.get();
  }
  return nullptr;
}

void SVGToolPanelContentSUIView::schedule_refresh() { refresh_soon_.request(); }

void SVGToolPanelContentSUIView::refresh() {
  const wexo_tool now = context_.tool_vm.svg_current_tool();
  // Cells follow the tool only when it really changed, and before they redraw. An option change
  // alone skips this step, as does the first refresh, because last_tool_ starts as the current
  // tool.
  if (now != last_tool_) {
    last_tool_ = now;
    for (const auto& cell : cells_) cell->follow_current_tool(now);
  }
  for (const auto& cell : cells_) cell->refresh();
}

}  // namespace brenlow
