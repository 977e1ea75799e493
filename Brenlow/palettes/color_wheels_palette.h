#pragma once

// The Color Wheels palette: the Dark, Shadow, Light and Global wheels side
// by side, each with its reset button, then Preview, the model's one-line
// note and Apply. It binds the shared model to the active document's raster
// facade when it shows and whenever the active document changes, and
// writes a pending layer edit and ends its preview when it hides.
// Main thread only.

#include <QWidget>

#include <array>
#include <cstdint>

#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace brenlow {

class WexoColorWheelFace;
class WexoColorWheelsVM;
class WexoPaletteManager;

class WexoColorWheelsPaletteView : public QWidget {
 public:
  explicit WexoColorWheelsPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoColorWheelsPaletteView() override;

  WexoColorWheelFace* face(int index) const { return faces_[static_cast<std::size_t>(index)]; }
  QCheckBox* previewBox() const { return preview_; }
  QPushButton* applyButton() const { return apply_; }
  QLabel* note() const { return note_; }
  void bindActiveDocument();
  void refresh();
  // The Global wheel's vectorscope of the bound document, now.
  void refreshScope();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  WexoPaletteManager& manager_;
  WexoColorWheelsVM& vm_;
  std::array<WexoColorWheelFace*, 4> faces_{};
  QCheckBox* preview_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* apply_ = nullptr;
  QTimer* scopeTimer_ = nullptr;
  std::uint64_t vm_observer_ = 0;
  std::uint64_t manager_observer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WexoDeferredRefresh refresh_soon_;
};

}  // namespace brenlow
