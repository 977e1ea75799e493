#pragma once

// The pixel kernels of Grayscale -> Bitmap and back. A Bitmap plane holds 0
// for black and 255 for white; on reading, values below 128 are black.
// Gray -> Bitmap kernels take equal-sized source and destination planes and
// leave the destination untouched when a check fails.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/dither_methods.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// White where the value is at least 128.
bool bitmap_threshold50(const PlaneRef8& source, const PlaneRef8& destination, std::string* error);

// The 8 x 8 Round screen cell as thresholds 254, 250, ..., 2.
bool bitmap_pattern_dither(const PlaneRef8& source, const PlaneRef8& destination, std::string* error);

// A pattern of width x height grey bytes tiled from the origin: a pixel
// turns white when its value reaches 256 minus the pattern's grey.
bool bitmap_custom_pattern(const PlaneRef8& source, const PlaneRef8& destination, const std::uint8_t* pattern,
                           std::int32_t width, std::int32_t height, std::string* error);

// A width x height matrix of 16-bit thresholds tiled from the origin: white
// where the value is at least the threshold (0 always white, 256 or more
// never).
bool bitmap_threshold_screen(const PlaneRef8& source, const PlaneRef8& destination, const std::uint16_t* thresholds,
                             std::int32_t width, std::int32_t height, std::string* error);

// Two-level diffusion: Floyd–Steinberg (amount > 0) in 16.16 fixed point
// here; every other method, or amount <= 0, through the Dither kernel.
bool gray_to_bitmap(const PlaneRef8& source, const PlaneRef8& destination, DitherMethod method, std::int32_t amount,
                    bool serpentine, std::string* error);

// A halftone screen of `frequency` lines per inch at `angle` degrees for an
// output of `resolution` pixels per inch, spot shape 0..5 (clamped).
bool bitmap_halftone_screen(const PlaneRef8& source, const PlaneRef8& destination, double resolution,
                            double frequency, double angle, std::int32_t shape, std::string* error);

// The share (0..1) of a screen cell of the shape whose spot value exceeds f.
double spot_rank(std::int32_t shape, double f);

// Each destination pixel is the grey of a ratio x ratio source block (ratio
// 1..16): the share of its pixels below 128 as darkness. The destination
// has source rows / ratio and cols / ratio.
bool bitmap_to_gray(const PlaneRef8& source, std::int32_t ratio, const PlaneRef8& destination, std::string* error);

// size scaled from input to output resolution (<= 0 counts as 72, both
// capped at 30,000), rounded half up.
std::int64_t scaled_size(std::int64_t size, double input_resolution, double output_resolution);

// size / ratio; 0 when ratio <= 0.
std::int64_t reduced_size(std::int64_t size, std::int32_t ratio);

}  // namespace photodoc::fast
