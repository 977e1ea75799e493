#pragma once

// The Colors palette's vector face: a Fill/Stroke switch over the window's
// active paint and a grid of 25 swatches; a click paints the selection's
// fill or stroke through the window's engine. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "Brenlow/models/palettes/WexoColorsFace.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QAbstractButton;
class QPushButton;

namespace brenlow {

class WexoColorsPaletteView : public QWidget {
 public:
  explicit WexoColorsPaletteView(std::shared_ptr<SVGInfoPanelVM> vm, QWidget* parent = nullptr);
  ~WexoColorsPaletteView() override;

  WexoColorsFace& face() { return face_; }
  QPushButton* fillButton() const { return fill_; }
  QPushButton* strokeButton() const { return stroke_; }
  // In the order of WexoColorsFace::swatches().
  const std::vector<QAbstractButton*>& swatchButtons() const { return cells_; }
  void refresh();

 private:
  WexoColorsFace face_;
  std::uint64_t vm_observer_ = 0;
  QPushButton* fill_ = nullptr;
  QPushButton* stroke_ = nullptr;
  std::vector<QAbstractButton*> cells_;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
