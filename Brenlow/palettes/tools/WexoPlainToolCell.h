#pragma once

// A cell for one tool, and the variant cells of the marquee and the lasso,
// which show their partner (Elliptical Marquee, Polygonal Lasso) while it is
// current. A click makes the shown tool current; a double click runs the
// tool's action for the kind of document.

#include "Brenlow/palettes/tools/WexoToolCell.h"

namespace brenlow {

class WexoPlainToolCell : public WexoToolCell {
 public:
  WexoPlainToolCell(const WexoToolCellContext& context, wexo_tool listed, int cell);

  void click() override;

 protected:
  WexoToolCellButton::Look look() const override;

 private:
  wexo_tool face() const;
};

}  // namespace brenlow
