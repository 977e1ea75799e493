/*
 * Fills in the eraser's cell for the base class: its look, its flyout rows and what a click or a
 * pick does. The chosen mode is kept in the shared tool options and not in the cell, so look() and
 * flyout_rows() read it afresh and pick() writes it back. A row number is a position in modes(),
 * which both flyout_rows() and pick() go by.
 */
#include "Brenlow/palettes/tools/WexoEraserToolSlot.h"

#include <QAbstractButton>

#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/tools/tool_button_accessibility.h"

namespace brenlow {

namespace {

// The 12 × 12 corner that opens the flyout, as a button of its own for
// accessibility; presses on it open the flyout at once.
class EraserModeCorner : public QAbstractButton {
 public:
  explicit EraserModeCorner(QWidget* parent) : QAbstractButton(parent) {
    set_tool_button_selected(this, false);
    setObjectName(QStringLiteral("wexo.tool.bqeraser.flyout"));
    setAccessibleName(QStringLiteral("Eraser Mode"));
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  // QAbstractButton leaves this pure virtual, so an override is needed; an empty one lets the cell
  // underneath show through.
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

WexoEraserToolSlot::WexoEraserToolSlot(const WexoToolCellContext& context, int cell)
    : WexoToolCell(context, wexo_tool::tool_eraser_raster, true, cell) {
  auto* corner = new EraserModeCorner(button());
  // The square sits in the bottom right corner: in a cell of 32 points it starts at 20, 20.
  corner->setGeometry(cell - 12, cell - 12, 12, 12);
  QObject::connect(corner, &QAbstractButton::clicked, corner, [this] { open_flyout(); });
}

const std::vector<WexoEraserMode>& WexoEraserToolSlot::modes() {
  static const std::vector<WexoEraserMode> list = {WexoEraserMode::brush, WexoEraserMode::block};
  return list;
}

void WexoEraserToolSlot::click() { select(wexo_tool::tool_eraser_raster); }

WexoToolCellButton::Look WexoEraserToolSlot::look() const {
  const wexo_tool eraser = wexo_tool::tool_eraser_raster;
  WexoToolCellButton::Look look;
  look.icon = cell_icon(eraser);
  look.selected = current() == eraser;
  look.marker = true;
  look.tip = QString::fromStdString(tip_with_reason(eraser_slot_help(context_.options.eraserMode()), eraser, raster()));
  look.identifier = QString::fromStdString(tool_identifier(eraser));
  look.label = QStringLiteral("Eraser");
  look.usable = !tool_unavailable_reason(eraser, raster());
  // Modes can be chosen even where the eraser cannot be used.
  look.enabled = true;
  return look;
}

std::vector<WexoToolFlyout::Row> WexoEraserToolSlot::flyout_rows() const {
  const WexoEraserMode stored = context_.options.eraserMode();
  std::vector<WexoToolFlyout::Row> rows;
  for (WexoEraserMode mode : modes()) {
    WexoToolFlyout::Row row;
    row.name = QString::fromStdString(std::string(eraserModeTitle(mode)));
    row.selected = mode == stored;
    row.tip = row.name;
    row.identifier = QString::fromStdString("wexo.tool.bqeraser.mode." + std::string(stored_text(mode)));
    row.accessible_value = row.selected ? QStringLiteral("selected") : QString();
    rows.push_back(std::move(row));
  }
  return rows;
}

void WexoEraserToolSlot::pick(std::size_t row) {
  // A row beyond the list changes neither the mode nor the tool.
  if (row >= modes().size()) return;
  // The mode is stored before the tool is selected, so code that reacts to the selection already
  // reads the new mode.
  context_.options.set_eraserMode(modes()[row]);
  select(wexo_tool::tool_eraser_raster);
  if (context_.changed) context_.changed();
}

}  // namespace brenlow
