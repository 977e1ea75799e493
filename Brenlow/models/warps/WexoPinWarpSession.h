#pragma once

// The Pin Warp window's session without Qt: the picture, the pins (placed
// at p, now at q, optionally held in place) with their undo, the mode,
// falloff and edge settings, the pointer rules (hit, add, drag, fix), the
// view transform, the "pin_warp" filter arguments the window commits, and
// the live preview: the pin warp kernel run on a half- or quarter-size copy
// of the picture. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Brenlow/models/warps/WexoWarpViewSession.h"
#include "raster-engine/document/irect.h"

namespace brenlow {

class WexoPinWarpSession : public WexoWarpViewSession {
 public:
  struct Pin {
    double px = 0, py = 0;  // where it was placed, picture pixels
    double qx = 0, qy = 0;  // where it is now
    bool fixed = false;
  };
  static constexpr std::size_t kMaxPins = 64;
  static constexpr std::size_t kMaxLivePins = 24;
  static constexpr std::size_t kMaxUndo = 256;

  // Straight RGBA, at least cols * rows * 4 bytes; pins and their history
  // are emptied, the settings kept. On failure the previous picture stays.
  bool begin(const std::uint8_t* rgba, std::size_t bytes, std::int32_t cols, std::int32_t rows, double canvasX,
             double canvasY, double canvasW, double canvasH, std::string* error);
  bool hasPicture() const override { return !picture_.empty(); }

  std::int32_t mode() const { return mode_; }
  double alpha() const { return alpha_; }
  std::int32_t edgeMode() const { return edge_; }
  // Clamped; true when the value changed.
  bool setMode(std::int64_t mode);
  bool setAlpha(double alpha);
  bool setEdgeMode(std::int64_t edge);

  const std::vector<Pin>& pins() const { return pins_; }
  std::int32_t selected() const { return selected_; }
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  void resetPins();
  void removeAllPins();
  void undoPinChange();
  void redoPinChange();
  // Backspace or Delete: true when a selected pin was removed.
  bool deleteSelected();
  void clearSelection() { selected_ = -1; }

  // Pointer in picture pixels. Down hits the nearest pin within reach (the
  // later one at equal distance): with `option` it toggles the pin's hold
  // (a held pin returns to where it was placed), else the drag starts; off
  // every pin a new pin is added and dragged. False for the 65th pin.
  bool pointerDown(double x, double y, bool option);
  void pointerDrag(double x, double y);
  void pointerUp();
  bool isDragging() const { return drag_pin_ >= 0; }
  // The pin marker's radius in picture pixels.
  double glyphRadius() const;

  // The "pin_warp" arguments: the filter's defaults, the settings, and
  // every pin in percent of the picture.
  std::map<std::string, double> filterArguments() const;
  bool previewIsLive() const { return hasPicture() && pins_.size() <= kMaxLivePins; }
  // The Pins group's count: "1 pin", otherwise the count and " pins".
  std::string pinsLabel() const;
  // The commit's failure sentence: the title, ": " and the message.
  static std::string commitFailureText(const std::string& message);
  // 2 up to four megapixels, else 4.
  std::int32_t previewFactor() const;
  // The warped picture at 1 / previewFactor() of its size, straight RGBA,
  // rows back to back; its size in the outputs. Without a live preview the
  // unwarped reduced picture.
  bool renderPreview(std::vector<std::uint8_t>* rgba, std::int32_t* width, std::int32_t* height,
                     std::string* error) const;

  std::int32_t cols() const override { return cols_; }
  std::int32_t rows() const override { return rows_; }
  const photodoc::IRect& canvas() const { return canvas_; }

 private:
  void snapshot();
  std::int32_t hit(double x, double y) const;

  std::vector<std::uint8_t> picture_;
  std::int32_t cols_ = 0, rows_ = 0;
  photodoc::IRect canvas_{};
  std::vector<Pin> pins_;
  std::int32_t mode_ = 0;
  double alpha_ = 1;
  std::int32_t edge_ = 1;
  std::int32_t selected_ = -1;
  std::vector<std::vector<Pin>> undo_, redo_;
  std::int32_t drag_pin_ = -1;
  double drag_off_x_ = 0, drag_off_y_ = 0;
};

}  // namespace brenlow
