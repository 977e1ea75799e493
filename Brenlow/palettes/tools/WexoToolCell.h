#pragma once

// The behaviour behind one cell of the Tools palette grid: what the cell
// shows for the window's current tool, what its click, double click and
// flyout do. The grid makes one per listed tool (`make_tool_cell`) and asks
// every cell to refresh whenever the window's tool, the slot faces or the
// tool options change. Main thread only.

#include <QPointer>

#include <memory>
#include <vector>

#include "Brenlow/models/palettes/tools_palette_cells.h"
#include "Brenlow/palettes/tools/WexoToolCellButton.h"
#include "Brenlow/palettes/tools/WexoToolFlyout.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class SVGToolVM;
class WexoPaletteManager;
class WexoTextPencilPopover;
class WexoToolOptionsModel;

// What every cell reads and acts through.
struct WexoToolCellContext {
  WexoPaletteManager& manager;
  SVGToolVM& tool_vm;
  // Where the slot faces live.
  platform::UserDefaults& defaults;
  WexoToolOptionsModel& options;
  // Asks the grid to refresh every cell (a face or mode was stored).
  std::function<void()> changed;
};

class WexoToolCell {
 public:
  WexoToolCell(const WexoToolCellContext& context, wexo_tool listed, bool flyout_slot, int cell);
  virtual ~WexoToolCell();
  WexoToolCell(const WexoToolCell&) = delete;
  WexoToolCell& operator=(const WexoToolCell&) = delete;

  wexo_tool listed() const { return listed_; }
  WexoToolCellButton* button() const { return button_; }
  WexoToolFlyout* flyout() const { return flyout_; }
  bool flyout_open() const { return flyout_ != nullptr; }

  // Redraws from the window's state.
  void refresh();
  // The window's current tool changed to `current` (not the first render).
  virtual void follow_current_tool(wexo_tool /*current*/) {}

  virtual void click() = 0;
  void double_click();
  // Opens the flyout; nothing for a cell without one.
  void open_flyout();

 protected:
  virtual WexoToolCellButton::Look look() const = 0;
  // The flyout's rows; empty for a cell without one.
  virtual std::vector<WexoToolFlyout::Row> flyout_rows() const { return {}; }
  virtual WexoToolFlyout::Style flyout_style() const { return WexoToolFlyout::Style::tools; }
  virtual void pick(std::size_t /*row*/) {}

  bool raster() const;
  wexo_tool current() const;
  // Makes `tool` current, unless no canvas handles it.
  void select(wexo_tool tool) const;
  QPixmap cell_icon(wexo_tool tool) const;
  QPixmap row_icon(wexo_tool tool) const;
  // Rows of tools, as the tool flyouts list them.
  std::vector<WexoToolFlyout::Row> tool_rows(const std::vector<wexo_tool>& tools) const;
  // The Text Pencil Options popover beside the cell, kept in `kept`; its OK
  // pushes the settings to the window and makes the Text Pencil current.
  void open_text_pencil_popover(QPointer<WexoTextPencilPopover>& kept);

  WexoToolCellContext context_;

 private:
  wexo_tool listed_;
  QPointer<WexoToolCellButton> button_;
  QPointer<WexoToolFlyout> flyout_;
};

std::unique_ptr<WexoToolCell> make_tool_cell(const WexoToolCellContext& context, wexo_tool listed, int cell);

}  // namespace brenlow
