/*
 * Works out which tool the cell stands for at the moment of asking, and uses that one answer for
 * the click, icon, tip and selected state alike.
 */
#include "Brenlow/palettes/tools/WexoPlainToolCell.h"

namespace brenlow {

WexoPlainToolCell::WexoPlainToolCell(const WexoToolCellContext& context, wexo_tool listed, int cell)
    : WexoToolCell(context, listed, false, cell) {}

// Nothing is cached: a variant's face depends on the current tool, so the button shows a change
// only after a refresh.
wexo_tool WexoPlainToolCell::face() const {
  if (tool_cell_kind(listed()) == WexoToolCellKind::variant) return variant_face(listed(), current());
  return listed();
}

void WexoPlainToolCell::click() { select(face()); }

WexoToolCellButton::Look WexoPlainToolCell::look() const {
  const wexo_tool shown = face();
  const bool variant = tool_cell_kind(listed()) == WexoToolCellKind::variant;
  WexoToolCellButton::Look look;
  look.icon = cell_icon(shown);
  look.selected = current() == shown;
  const std::string tip = variant ? variant_cell_help(shown) : plain_cell_help(shown);
  look.tip = QString::fromStdString(tip_with_reason(tip, shown, raster()));
  look.identifier = QString::fromStdString(tool_identifier(shown));
  look.label = QString::fromStdString(std::string(wexo_tool_title(shown)));
  // select() tests the same reason, so a greyed cell and a refused click agree.
  look.usable = !tool_unavailable_reason(shown, raster());
  look.enabled = look.usable;
  return look;
}

}  // namespace brenlow
