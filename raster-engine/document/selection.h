#pragma once

// The pixel selection of a document: a rectangle, optionally with a mask.

#include <cstdint>
#include <optional>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

struct Selection {
  IRect bounds;                // empty: nothing selected
  std::optional<Plane8> mask;  // bounds-sized, 255 selected; absent for a plain rectangle
  bool hidden = false;         // the outline is hidden

  // A deep copy; a mask whose copy fails comes back present but empty.
  Selection clone() const;
};

// Coverage of document pixel (row, col): 0 outside `bounds` or with nothing
// selected, the mask byte with a mask (a mask without data counts as none),
// else 255.
std::uint8_t selection_value_at(const Selection& selection, std::int32_t row, std::int32_t col);

// True when `selection` covers the whole height x width canvas: its bounds
// are the canvas and its mask, if any, is 255 everywhere. No selection is
// not a whole-image selection.
bool selection_is_whole_image(const Selection& selection, std::int32_t height, std::int32_t width);

}  // namespace photodoc
