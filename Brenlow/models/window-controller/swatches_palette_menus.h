#pragma once

// The rows of the Swatches palette's menus and button bar, worked out from
// the palette's state: titles, order, enabling and marks, each naming the
// command it runs. Rows whose command is not built yet stay disabled and
// say why. Pure.

#include <cstdint>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"

namespace brenlow {

struct WexoSwatchMenuRow {
  // Empty for a separator.
  std::string command;
  std::string title;
  bool enabled = true;
  bool checked = false;
  // Why a row stays disabled while its work is missing.
  std::string why;
  std::vector<WexoSwatchMenuRow> submenu;
  bool separator() const { return command.empty() && submenu.empty(); }
};

struct WexoSwatchMenuContext {
  // 0 names, 1 small chips, 2 large chips.
  std::int64_t viewMode = 0;
  bool hasSavedDefaults = false;
};

// The palette's own menu, the view picker's three rows inline.
std::vector<WexoSwatchMenuRow> swatchesPaletteMenu(const WexoSwatchesPaletteModel& palette,
                                                   const WexoSwatchMenuContext& context);
std::vector<WexoSwatchMenuRow> swatchContextMenu(const WexoSwatchesPaletteModel& palette, const WexoSwatch& swatch);
std::vector<WexoSwatchMenuRow> groupContextMenu(const WexoSwatchesPaletteModel& palette, const std::string& group);
// New Swatch, New Color Group, delete, options; the command names the rows'.
std::vector<WexoSwatchMenuRow> swatchesButtonBar(const WexoSwatchesPaletteModel& palette);

}  // namespace brenlow
