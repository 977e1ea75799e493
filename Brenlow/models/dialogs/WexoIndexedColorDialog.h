#pragma once

// The Indexed Color dialog's state and rules: the colour table's depth (3 to
// 8 bits per pixel), the palette that fills it and the dither that maps
// pixels onto it. Exact is offered only when the image has few enough
// colours. OK calls onApply; the caller closes the window and converts.
// WexoIndexedColorDialogWidget shows it. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace brenlow {

struct WexoIndexedColorValues {
  std::int64_t bits = 8;
  std::int64_t palette = 3;  // 0 Exact, 1 Uniform, 2 System, 3 Adaptive
  std::int64_t dither = 2;   // 0 None, 1 Pattern, 2 Diffusion
  bool operator==(const WexoIndexedColorValues&) const = default;
};

class WexoIndexedColorDialog {
 public:
  static constexpr std::int64_t kExact = 0, kUniform = 1, kSystem = 2, kAdaptive = 3;

  // Opens at the exact depth with Exact when the image fits an exact table,
  // else at 8 bits with Adaptive; the dither starts at Diffusion.
  WexoIndexedColorDialog(std::int64_t exactColorCount, std::int64_t defaultExactDepth,
                         std::function<void(const WexoIndexedColorValues&)> onApply, std::function<void()> onCancel);

  std::int64_t exactColorCount() const { return exact_count_; }
  bool exactAvailable() const { return exact_count_ >= 0 && exact_depth_ > 2; }
  std::int64_t bits() const { return bits_; }
  std::int64_t palette() const { return palette_; }
  std::int64_t dither() const { return dither_; }
  // "Uniform" below 8 bits, "System" at 8.
  std::string middlePaletteTitle() const { return bits_ < 8 ? "Uniform" : "System"; }
  // "The image uses N colors.", or empty when the count is not known.
  std::string colorCountLine() const;

  void chooseDepth(std::int64_t bits);
  void choosePalette(std::int64_t palette);
  void chooseDither(std::int64_t dither);

  // The middle row passes the palette that matches the depth at OK.
  void ok();
  void cancel();

  std::function<void()> changed;

 private:
  void notify();

  std::int64_t exact_count_, exact_depth_;
  std::function<void(const WexoIndexedColorValues&)> on_apply_;
  std::function<void()> on_cancel_;
  std::int64_t bits_ = 8, palette_ = kAdaptive, dither_ = 2;
};

}  // namespace brenlow
