#pragma once

// The Object Mosaic dialog: the tile counts across and down (1 to 100 each
// at OK), the gaps between tiles in points (0 for 0 or less), colour or
// grey tiles, and whether the image goes. It shows the selected image's size.
// WexoObjectMosaicDialogWidget shows it. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace brenlow {

struct WexoObjectMosaicValues {
  std::int64_t tilesWide = 20, tilesHigh = 20;
  double spacingX = 0, spacingY = 0;
  bool grayscale = false, deleteRaster = true;
  bool operator==(const WexoObjectMosaicValues&) const = default;
};

class WexoObjectMosaicDialog {
 public:
  static constexpr std::int64_t kMinTiles = 1, kMaxTiles = 100;

  WexoObjectMosaicDialog(double currentWidth, double currentHeight, std::function<void()> onCancel,
                         std::function<void(const WexoObjectMosaicValues&)> onOK)
      : current_width_(currentWidth),
        current_height_(currentHeight),
        on_cancel_(std::move(onCancel)),
        on_ok_(std::move(onOK)) {}

  WexoObjectMosaicValues& values() { return values_; }
  const WexoObjectMosaicValues& values() const { return values_; }

  static std::int64_t clampedTiles(std::int64_t count);
  // The values OK hands on.
  WexoObjectMosaicValues tidied() const;
  // "Current size: 612.00 × 792.50 pt".
  std::string sizeLine() const;
  // The explanation with the counts OK would hand on.
  std::string description() const;

  void ok() const;
  void cancel() const;

 private:
  double current_width_, current_height_;
  std::function<void()> on_cancel_;
  std::function<void(const WexoObjectMosaicValues&)> on_ok_;
  WexoObjectMosaicValues values_;
};

}  // namespace brenlow
