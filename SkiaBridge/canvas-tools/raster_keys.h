#pragma once

// The raster canvas's keyboard rules that hold no canvas state: tool letters
// with their group cycling, the bracket steps of the brush size and
// hardness, and the layer opacity typed as one or two digits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skiabridge {

// The keys the raster canvas tells apart besides typed characters.
enum class RasterKey : std::uint8_t { other, returnKey, escape, space, left, right, up, down };

// What a tool letter asks for.
struct RasterLetterAction {
  enum class Kind : std::uint8_t { none, tool, defaultColours, swapColours, quickMask };
  Kind kind = Kind::none;
  std::string tool;
};

// The tool a letter chooses while `current` is the tool; `cycle` steps
// through the letter's group. An unknown letter asks for nothing.
RasterLetterAction raster_letter_action(char letter, std::string_view current, bool cycle);

// One bracket step of the brush diameter (1 to 300) and hardness (0 to 100).
std::int32_t raster_step_brush_diameter(double current, bool up);
std::int32_t raster_step_brush_hardness(double current, bool up);

// Digits typed for the active layer's opacity: one digit is tens (0 is
// 100 %), a second within half a second makes the pair.
class RasterOpacityDigits {
 public:
  // The opacity (0 to 255) the digit sets; `seconds` is the key's time.
  std::uint8_t type(int digit, double seconds);
  void drop() { first_ = -1; }
  std::int64_t pendingDigit() const { return first_; }

 private:
  std::int64_t first_ = -1;
  double at_ = 0;
};

}  // namespace skiabridge
