#pragma once

// Composited RGB rows into the device CMYK ink bytes a print or a CMYK
// export expects (0 = no ink), through the press setup that Separation Setup
// holds. Unlike a CMYK document's planes these carry the ink itself.

#include <cstdint>
#include <memory>

#include "raster-colour/separation.h"
#include "raster-colour/separation_memo.h"
#include "raster-colour/separation_setup.h"

namespace photodoc {

// A separation and a row memo over it; either may be null.
struct PrintSeparation {
  std::shared_ptr<const color::Separation> separation;
  std::shared_ptr<color::SeparationMemo> memo;
};

// True when a separation could be made for the setup; `out` is written only then.
bool make_print_separation(const mode_ops::SeparationSetup& setup, PrintSeparation& out);

// `count` pixels of interleaved R, G, B bytes into interleaved C, M, Y, K ink
// bytes; false for null rows, a count below 1 or a pair without separation.
bool separate_rgb_row_for_print(const PrintSeparation& sep, const std::uint8_t* rgb, std::uint8_t* cmyk, int count);

namespace color {
std::shared_ptr<SeparationMemo> make_separation_memo(std::shared_ptr<const Separation> separation);
}  // namespace color

}  // namespace photodoc
