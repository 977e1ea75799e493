#pragma once

// The exact CMYK values of a colour kept in the vector document's swatch
// library (JSON text, an array of swatch records). A colour typed as CMYK
// stays exact: the picker opens on the values a plain swatch carries for its
// hex, and OK pins typed values as a new swatch. A pin only appends: another
// swatch's values are never rewritten. Pure.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/controls/colour_values.h"

namespace brenlow {

// The c, m, y, k of the first swatch without a gradient whose four values are
// all set and whose hex equals `hex` ignoring case; none for any other text
// than "#" and six characters, or a library that does not read.
std::optional<WexoCMYKPercent> swatchCMYKFor(std::string_view library_json, std::string_view hex);

// The library with the pinned colour appended (its id from `new_id`, named by
// its CMYK text), or none when nothing is to be written: `hex` is not "#" and
// six characters, the library does not read, or a plain swatch of that hex
// (no gradient, no tint, not "none") already carries values each within
// 0.005 of `cmyk`.
std::optional<std::string> pinCMYKInLibrary(std::string_view library_json, std::string_view hex,
                                            const WexoCMYKPercent& cmyk, const std::function<std::string()>& new_id);

// "C=0 M=50 Y=100 K=0": each value rounded half away from zero.
std::string cmykDescription(const WexoCMYKPercent& cmyk);

// The debug line of a pin: "Wexo-1276: pinned CMYK 0/50/100/0 to fill #FF8000".
std::string cmykPinLogLine(const WexoCMYKPercent& cmyk, std::string_view target, std::string_view hex);

}  // namespace brenlow
