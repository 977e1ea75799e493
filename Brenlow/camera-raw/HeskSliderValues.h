#pragma once

// What a slider row of the develop panel shows and takes: the value a
// pointer position on its track stands for (snapped to the default near
// it, then on the slider's grid) and the value's text.

#include <string>

namespace brenlow {

// Slider `index` (0..24) at x on the track [left, right], in view points.
float HeskValueForSlider(int index, float x, float trackLeft, float trackRight);
// "0" or "0.00" at rest, else signed with the slider's decimals.
std::string HeskSliderValueText(int index, float value);

}  // namespace brenlow
