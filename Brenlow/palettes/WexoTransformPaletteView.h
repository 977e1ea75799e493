#pragma once

// The Transform palette: a status line naming what can be transformed, the
// reference point picker, W, H, X and Y fields, constrain proportions, the
// angle, the two flips and, while a Free Transform cage or a Place box is
// open, cancel and commit. Every field shows a value of the shared
// `WexoTransformVM` and every action calls it. Main thread only.

#include <array>

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QLabel;

namespace brenlow {

class WexoNumberBoxWidget;
class WexoTransformReferencePicker;

class WexoTransformPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoTransformPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);

  QLabel* statusTitle() const { return title_; }
  WexoTransformReferencePicker* picker() const { return picker_; }
  // W, H, X, Y, angle.
  WexoNumberBoxWidget* field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
  QToolButton* linkButton() const { return link_; }
  QToolButton* flipHorizontalButton() const { return flipH_; }
  QToolButton* flipVerticalButton() const { return flipV_; }
  QToolButton* cancelButton() const { return cancel_; }
  QToolButton* commitButton() const { return commit_; }

 protected:
  void rebuild() override;

 private:
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  WexoTransformReferencePicker* picker_ = nullptr;
  std::array<WexoNumberBoxWidget*, 5> fields_{};
  QToolButton* link_ = nullptr;
  QToolButton* flipH_ = nullptr;
  QToolButton* flipV_ = nullptr;
  QToolButton* cancel_ = nullptr;
  QToolButton* commit_ = nullptr;
};

}  // namespace brenlow
