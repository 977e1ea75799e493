#pragma once

namespace brenlow {

// Metrics shared by the bars and icon buttons of palettes, in points.

inline constexpr double paletteDisabledOpacity = 0.5;
inline constexpr int paletteBarHeight = 32;
inline constexpr int paletteBarPadding = 8;
inline constexpr int paletteBarSpacing = 6;
inline constexpr int paletteIconSize = 22;
// Labels inside a bar; control sizes are the regular ones.
inline constexpr int paletteLabelFontSize = 11;

}  // namespace brenlow
