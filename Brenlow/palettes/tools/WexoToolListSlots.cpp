/*
 * Runs the palette slots that stand for several tools, from the face they show to the flyout pick
 * that replaces it. The shared base asks its slot list for the face, with the stored defaults,
 * each time it draws or is clicked, so the cell holds no copy that could go stale. Flyout rows
 * follow the order of slot_.tools(), which lets pick() turn a row index back into a tool. The pen,
 * text and raster group slots start from base_look() and then set their own tip, identifier and
 * label.
 */
#include "Brenlow/palettes/tools/WexoToolListSlots.h"

#include <algorithm>

#include "Brenlow/palettes/tools/WexoTextPencilPopover.h"
#include "Brenlow/palettes/tools/tools_palette_actions.h"

namespace brenlow {

WexoToolListSlotCell::WexoToolListSlotCell(const WexoToolCellContext& context, wexo_tool listed, int cell)
    : WexoToolCell(context, listed, true, cell), slot_(listed) {}

wexo_tool WexoToolListSlotCell::face() const { return slot_.face(context_.defaults); }

void WexoToolListSlotCell::click() { select(face()); }

void WexoToolListSlotCell::follow_current_tool(wexo_tool current) { slot_.follow(context_.defaults, current); }

std::vector<WexoToolFlyout::Row> WexoToolListSlotCell::flyout_rows() const { return tool_rows(slot_.tools()); }

void WexoToolListSlotCell::pick(std::size_t row) {
  if (row >= slot_.tools().size()) return;
  const wexo_tool tool = slot_.tools()[row];
  // Checked again here because the row index alone does not say whether the tool can be used in
  // this window.
  if (tool_unavailable_reason(tool, raster())) return;
  // Stored before select(), so a face() call made while the current tool changes already gets the
  // picked tool.
  slot_.store_face(context_.defaults, tool);
  select(tool);
  if (context_.changed) context_.changed();
}

bool WexoToolListSlotCell::unusable() const {
  // An empty tool list also counts as unusable, since all_of is true for it.
  return std::all_of(slot_.tools().begin(), slot_.tools().end(),
                     [&](wexo_tool tool) { return tool_unavailable_reason(tool, raster()).has_value(); });
}

WexoToolCellButton::Look WexoToolListSlotCell::base_look(bool row_icon_face) const {
  const wexo_tool shown = face();
  WexoToolCellButton::Look look;
  look.icon = row_icon_face ? row_icon(shown) : cell_icon(shown);
  look.selected = slot_.is_current(current());
  look.marker = true;
  // usable judges the face alone, enabled the whole slot. If the face is unavailable but another
  // listed tool is not, the cell is dimmed yet still opens its flyout.
  look.usable = !tool_unavailable_reason(shown, raster());
  look.enabled = !unusable();
  return look;
}

WexoPenToolSlot::WexoPenToolSlot(const WexoToolCellContext& context, int cell)
    : WexoToolListSlotCell(context, wexo_tool::tool_path, cell) {}

WexoToolCellButton::Look WexoPenToolSlot::look() const {
  WexoToolCellButton::Look look = base_look(true);
  look.tip = QString::fromStdString(tip_with_reason(std::string(kPenSlotHelp), face(), raster()));
  look.identifier = QStringLiteral("wexo.tool.pen");
  look.label = QStringLiteral("Pen");
  look.announces_selection = false;
  return look;
}

WexoTextToolSlot::WexoTextToolSlot(const WexoToolCellContext& context, int cell)
    : WexoToolListSlotCell(context, wexo_tool::tool_text, cell) {
  // The Text Pencil's options open from its face; the type tools have none.
  button()->on_double_click = [this] {
    // The button runs on_click first, so the face has already been selected. In a raster window
    // that click chose Text instead, hence the raster() test.
    if (!raster() && face() == wexo_tool::tool_text_pencil) open_text_pencil_options();
  };
}

// Out of line: the popover's type is complete only here.
WexoTextPencilPopover* WexoTextToolSlot::text_pencil_popover() const { return text_pencil_popover_; }

void WexoTextToolSlot::open_text_pencil_options() { open_text_pencil_popover(text_pencil_popover_); }

void WexoTextToolSlot::click() { select(raster() ? wexo_tool::tool_text : face()); }

WexoToolCellButton::Look WexoTextToolSlot::look() const {
  WexoToolCellButton::Look look = base_look(true);
  // Must make the same choice as click(). In a raster window whose face is the Text Pencil, the
  // icon shows the face while the tip and usable describe Text.
  const wexo_tool clicked = raster() ? wexo_tool::tool_text : face();
  look.tip = QString::fromStdString(tip_with_reason(std::string(kTextSlotHelp), clicked, raster()));
  look.identifier = QStringLiteral("wexo.tool.text");
  look.label = QStringLiteral("Type");
  look.announces_selection = false;
  look.usable = !tool_unavailable_reason(clicked, raster());
  return look;
}

WexoRasterGroupToolSlot::WexoRasterGroupToolSlot(const WexoToolCellContext& context, wexo_tool head, int cell)
    : WexoToolListSlotCell(context, head, cell) {}

WexoToolCellButton::Look WexoRasterGroupToolSlot::look() const {
  WexoToolCellButton::Look look = base_look(false);
  const wexo_tool shown = face();
  look.tip = QString::fromStdString(tip_with_reason(group_slot_help(shown, slot().tools()), shown, raster()));
  // Identifier and label follow the face, so they change with each stored pick, unlike the fixed
  // ones of the pen and text slots.
  look.identifier = QString::fromStdString(tool_identifier(shown));
  look.label = QString::fromStdString(std::string(wexo_tool_title(shown)));
  return look;
}

}  // namespace brenlow
