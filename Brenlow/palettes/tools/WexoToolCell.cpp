/*
 * Gives a palette cell its shared behaviour: it wires a button's callbacks to the cell, turns tool
 * facts into icons and flyout rows, and opens the flyout or the Text Pencil popover. Subclasses
 * supply the look, the click and the flyout's contents through overrides, which the callbacks
 * reach at run time. The current tool and the kind of document are asked of the context's tool
 * model each time, so refresh() has to run for a change to show. make_tool_cell picks the subclass
 * for a listed tool.
 */
#include "Brenlow/palettes/tools/WexoToolCell.h"

#include "Brenlow/doc-manager/WexoTextPencilRoad.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/palettes/tools/WexoEraserToolSlot.h"
#include "Brenlow/palettes/tools/WexoOptionToolSlots.h"
#include "Brenlow/palettes/tools/WexoPlainToolCell.h"
#include "Brenlow/palettes/tools/WexoTextPencilPopover.h"
#include "Brenlow/palettes/tools/WexoToolListSlots.h"
#include "Brenlow/palettes/tools/tool_glyphs.h"
#include "Brenlow/palettes/tools/tools_palette_actions.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

WexoToolCell::WexoToolCell(const WexoToolCellContext& context, wexo_tool listed, bool flyout_slot, int cell)
    : context_(context), listed_(listed), button_(new WexoToolCellButton(cell, flyout_slot)) {
  button_->on_click = [this] { click(); };
  // The handler is installed if either kind of document has an action, since the kind can change
  // later; double_click() asks again with the kind in force.
  if (tool_cell_double_click(listed, true) != WexoToolDoubleClick::none ||
      tool_cell_double_click(listed, false) != WexoToolDoubleClick::none) {
    button_->on_double_click = [this] { double_click(); };
  }
  if (flyout_slot) button_->on_open = [this] { open_flyout(); };
  // Icons are drawn in the palette's text colour, so a new palette needs new pictures.
  button_->on_palette_change = [this] { refresh(); };
}

WexoToolCell::~WexoToolCell() {
  // The button may outlive the cell, and a late palette change would otherwise call refresh() on a
  // destroyed object.
  if (button_) button_->on_palette_change = nullptr;
  if (flyout_) flyout_->close();
}

bool WexoToolCell::raster() const { return context_.tool_vm.svg_is_divuz(); }

wexo_tool WexoToolCell::current() const { return context_.tool_vm.svg_current_tool(); }

// look() is virtual, so the first refresh has to wait until the subclass is fully constructed.
void WexoToolCell::refresh() {
  if (button_) button_->set_look(look());
}

// An unavailable tool is refused silently, whichever path asked for it.
void WexoToolCell::select(wexo_tool tool) const {
  if (tool_unavailable_reason(tool, raster())) return;
  tools_palette_select(context_.manager, context_.tool_vm, tool);
}

void WexoToolCell::double_click() {
  run_tool_double_click(context_.manager, tool_cell_double_click(listed_, raster()), listed_);
}

// In the enabled colours: a disabled button greys and dims the picture itself.
QPixmap WexoToolCell::cell_icon(wexo_tool tool) const {
  const PanelColours colours = enabled_panel_colours(*button_);
  // The device pixel ratio keeps the icon sharp on scaled screens.
  return tool_cell_icon(tool, QColor::fromRgba(colours.text), colours.dark, button_->devicePixelRatioF());
}

QPixmap WexoToolCell::row_icon(wexo_tool tool) const {
  const PanelColours colours = enabled_panel_colours(*button_);
  return tool_row_icon(tool, QColor::fromRgba(colours.text), colours.dark, button_->devicePixelRatioF());
}

std::vector<WexoToolFlyout::Row> WexoToolCell::tool_rows(const std::vector<wexo_tool>& tools) const {
  std::vector<WexoToolFlyout::Row> rows;
  for (const WexoToolFlyoutRow& facts : tool_flyout_rows(tools, current(), raster())) {
    WexoToolFlyout::Row row;
    row.icon = row_icon(facts.tool);
    row.name = QString::fromStdString(facts.name);
    row.key = QString::fromStdString(facts.key);
    row.selected = facts.selected;
    row.enabled = facts.enabled;
    row.tip = QString::fromStdString(facts.tip);
    row.identifier = QString::fromStdString(facts.identifier);
    row.accessible_value = facts.selected ? QStringLiteral("selected") : QString();
    rows.push_back(std::move(row));
  }
  return rows;
}

void WexoToolCell::open_text_pencil_popover(QPointer<WexoTextPencilPopover>& kept) {
  // An open popover is closed and replaced, so its unsaved edits are dropped and the new one
  // starts from the stored settings.
  if (kept) kept->close();
  auto* popover = new WexoTextPencilPopover(context_.defaults, button());
  kept = popover;
  popover->on_commit = [this](bool reset_cursor) {
    // The window is looked up when the settings are committed, not when the popover opens. Without
    // one they stay stored but are not pushed, and the tool is still selected.
    if (std::shared_ptr<WexoWindowSession> window = tools_palette_controller(context_.manager, context_.tool_vm)) {
      push_text_pencil_options(*window, reset_cursor, &context_.defaults);
    }
    select(wexo_tool::tool_text_pencil);
  };
  popover->open_beside(button());
}

void WexoToolCell::open_flyout() {
  // A flyout already open is left alone.
  if (flyout_ || !button_) return;
  std::vector<WexoToolFlyout::Row> rows = flyout_rows();
  if (rows.empty()) return;
  auto* flyout = new WexoToolFlyout(flyout_style(), std::move(rows), button_);
  // Named after the cell, so the window system can tell it apart.
  flyout->setWindowTitle(button_->accessibleName() + QStringLiteral(" Tools"));
  flyout->setAccessibleName(flyout->windowTitle());
  flyout_ = flyout;
  flyout->on_pick = [this](std::size_t row) { pick(row); };
  // Clearing the pointer lets the next request open a new flyout.
  flyout->on_closed = [this] { flyout_ = nullptr; };
  flyout->open_beside(button_);
}

std::unique_ptr<WexoToolCell> make_tool_cell(const WexoToolCellContext& context, wexo_tool listed, int cell) {
  switch (tool_cell_kind(listed)) {
    case WexoToolCellKind::pen_slot:
      return std::make_unique<WexoPenToolSlot>(context, cell);
    case WexoToolCellKind::text_slot:
      return std::make_unique<WexoTextToolSlot>(context, cell);
    case WexoToolCellKind::group_slot:
      return std::make_unique<WexoRasterGroupToolSlot>(context, listed, cell);
    case WexoToolCellKind::eraser_slot:
      return std::make_unique<WexoEraserToolSlot>(context, cell);
    case WexoToolCellKind::eyedropper_slot:
      return std::make_unique<WexoEyedropperToolSlot>(context, cell);
    case WexoToolCellKind::brush_size_slot:
      return std::make_unique<WexoBrushSizeToolSlot>(context, listed, cell);
    case WexoToolCellKind::text_pencil_slot:
      return std::make_unique<WexoTextPencilToolSlot>(context, cell);
    // Every remaining kind, variants included, gets the plain cell, which tells them apart itself.
    default:
      return std::make_unique<WexoPlainToolCell>(context, listed, cell);
  }
}

}  // namespace brenlow
