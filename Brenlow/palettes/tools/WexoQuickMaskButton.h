#pragma once

// The Quick Mask button at the foot of a raster window's Tools palette: a
// 32 × 22 rounded frame with a dashed circle in standard mode and a filled
// one, on an accent tint, in Quick Mask mode. A click toggles the active
// document's mode. Main thread only.

#include <QAbstractButton>

#include <cstdint>

namespace brenlow {

class WexoPaletteManager;
class WexoQuickMaskVM;

class WexoQuickMaskButton : public QAbstractButton {
 public:
  WexoQuickMaskButton(WexoPaletteManager& manager, WexoQuickMaskVM& vm, QWidget* parent = nullptr);
  ~WexoQuickMaskButton() override;

  void toggle();
  void bind_active_document();

  QSize sizeHint() const override { return {32, 22}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void follow_model();

  WexoPaletteManager& manager_;
  WexoQuickMaskVM& vm_;
  std::uint64_t observer_ = 0;
};

}  // namespace brenlow
