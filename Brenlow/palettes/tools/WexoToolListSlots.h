#pragma once

// The slots that stand for a list of tools and remember which of them they
// show: the pen slot (Path and the three anchor tools), the text slot (the
// three type tools) and a raster tool group's slot. A click makes the face
// current, the flyout lists every tool of the slot, a pick stores the face
// and makes it current, and a tool made current elsewhere that the slot
// lists becomes its face.

#include <QPointer>

#include "Brenlow/models/palettes/WexoToolListSlot.h"
#include "Brenlow/palettes/tools/WexoToolCell.h"

namespace brenlow {

class WexoTextPencilPopover;

class WexoToolListSlotCell : public WexoToolCell {
 public:
  WexoToolListSlotCell(const WexoToolCellContext& context, wexo_tool listed, int cell);

  void click() override;
  void follow_current_tool(wexo_tool current) override;
  wexo_tool face() const;
  const WexoToolListSlot& slot() const { return slot_; }

 protected:
  std::vector<WexoToolFlyout::Row> flyout_rows() const override;
  void pick(std::size_t row) override;
  // The look every list slot shares: the face, the marker and the
  // highlight while one of the slot's tools is current.
  WexoToolCellButton::Look base_look(bool row_icon_face) const;
  // None of the slot's tools can be used.
  bool unusable() const;

 private:
  WexoToolListSlot slot_;
};

class WexoPenToolSlot : public WexoToolListSlotCell {
 public:
  WexoPenToolSlot(const WexoToolCellContext& context, int cell);

 protected:
  WexoToolCellButton::Look look() const override;
};

class WexoTextToolSlot : public WexoToolListSlotCell {
 public:
  WexoTextToolSlot(const WexoToolCellContext& context, int cell);

  // A raster window's click always makes Text current.
  void click() override;
  // The Text Pencil Options popover beside the cell.
  void open_text_pencil_options();
  WexoTextPencilPopover* text_pencil_popover() const;

 protected:
  WexoToolCellButton::Look look() const override;

 private:
  QPointer<WexoTextPencilPopover> text_pencil_popover_;
};

class WexoRasterGroupToolSlot : public WexoToolListSlotCell {
 public:
  WexoRasterGroupToolSlot(const WexoToolCellContext& context, wexo_tool head, int cell);

 protected:
  WexoToolCellButton::Look look() const override;
};

}  // namespace brenlow
