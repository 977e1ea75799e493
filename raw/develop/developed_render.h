#pragma once

// The full-resolution develop: a picture of any size developed on the CPU
// in bands of 512 rows into a caller's 16-bit RGBA buffer, each band
// converted to the output encoding as it comes, so memory stays at the
// output plus one band.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raw/raw_engine.h"

namespace korvi::raw {

inline constexpr int kHeskDevelopBandRows = 512;

// Output encodings.
enum HeskDevelopedMode : int {
  // The develop's values read as coordinates in `profileICC` and converted
  // to sRGB; without profile bytes they are stored as they are.
  kHeskDevelopedInProfile = 1,
  // The develop's linear form encoded as Rec. 2100 PQ in BT.2020 primaries.
  kHeskDevelopedPQ = 2,
};

// Develops `image` with `values` into `output` (width x height x 4
// samples, rows top first, alpha 65535). `progress`, when given, is called
// on this thread after each band with min(0.9 x rows done / height, 0.95).
// Empty on success, else what failed ("Empty image", "Unreadable profile",
// "Save failed (shader)", "Color conversion failed", ...); rows not yet
// written keep what they held.
//
// `ofxRender`, when given and the mode is not PQ, runs a plug-in over the
// develop afterwards: width x height float RGBA, rows from the bottom up,
// rendered in place; it answers an error text, empty on success. A failed
// render gives "OFX: " and its text, and leaves the develop without it.
using HeskOFXRender = std::function<std::string(float* rgba, int width, int height)>;
std::string HeskRenderDeveloped(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                                const std::vector<std::uint8_t>& profileICC, int mode, std::uint16_t* output,
                                const std::function<void(float)>& progress, const HeskOFXRender& ofxRender = {});

// One linear value (1.0 the reference white) through the PQ encoding's
// soft shoulder, gamut change and inverse EOTF, as a 16-bit sample.
void HeskEncodePQ(const float linear709[3], std::uint16_t out[3]);

}  // namespace korvi::raw
