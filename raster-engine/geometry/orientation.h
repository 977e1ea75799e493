#pragma once

// Whole-document Flip, the exact turns, rotation by any angle and
// Straighten. Each is one History step; layers, masks, alpha channels, the
// selection, smart objects and guides follow the pixels. Angles are in
// degrees, positive clockwise on screen, rounded to tenths before use.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "raster-engine/geometry/canvas_size.h"
#include "raster-engine/geometry/geometry_frame.h"

namespace photodoc::geometry_ops {

// 0 mirrors left–right ("Flip Horizontal"), anything else top–bottom.
using FlipAxis = std::int32_t;

// Each command's `follow` runs inside its step with the step's pixel map
// (geometry_frame.h).
bool flip(DivuzDocument& document, History& history, FlipAxis axis, std::string* error,
          const StepFollower& follow = {});
// 0 "Rotate 90° CW", 1 "Rotate 90° CCW", 2 "Rotate 180°"; else "unknown rotation".
bool rotate_quarter_cmd(DivuzDocument& document, History& history, std::int32_t type, std::string* error,
                        const StepFollower& follow = {});
// tenths 900, -900 or 1800 only.
bool rotate_quarter(DivuzDocument& document, History& history, std::int32_t tenths, const char* label,
                    std::string* error, const StepFollower& follow = {});
// `fill` holds plane bytes for the uncovered corners; an absent or empty
// label means "Rotate".
bool rotate_arbitrary(DivuzDocument& document, History& history, double degrees, Interp interp,
                      const std::vector<std::uint8_t>& fill, std::string* error, const char* label = nullptr,
                      const StepFollower& follow = {});
// Rotates, then crops to the largest centred rectangle of the document's
// aspect ratio without empty corners.
bool straighten(DivuzDocument& document, History& history, double degrees, Interp interp,
                const std::vector<std::uint8_t>& fill, std::string* error, const StepFollower& follow = {});

// The crop tool's turned crop: the document turned by `degrees` as its own
// step "Rotate", then cropped as a step "Crop" to the box of half sizes
// (half_width, half_height) whose centre (cx, cy), in document pixels before
// the turn, turns with the image; the box is rounded to whole pixels and
// clamped to the turned canvas. An angle that rounds to 0 crops only. A box
// off the image is refused before the turn; a crop that fails after it
// leaves the turned document and its step. `finish` says what becomes of
// the pixels outside the box and what the result is resampled to.
bool rotate_and_crop(DivuzDocument& document, History& history, double degrees, Interp interp,
                     const std::vector<std::uint8_t>& fill, double cx, double cy, double half_width,
                     double half_height, std::string* error, const StepFollower& follow = {},
                     const CropFinish& finish = {});

// Tenths in (-1800, 1800]: the angle × 10 rounded (halves away from zero)
// and folded. Empty for a non-finite angle.
std::optional<std::int32_t> normalised_tenths(double degrees);
// Largest rectangle (rows, cols) of the aspect rows : cols inside the
// rows × cols area turned by the angle; empty for bad sizes or angles.
std::optional<std::pair<double, double>> straighten_crop_size(double rows, double cols, double degrees);
// The rotated bounding size; "rotate size: empty plane" for an empty area.
bool rotated_size_checked(std::int32_t rows, std::int32_t cols, std::int32_t tenths, std::int32_t* out_rows,
                          std::int32_t* out_cols, std::string* error);

}  // namespace photodoc::geometry_ops
