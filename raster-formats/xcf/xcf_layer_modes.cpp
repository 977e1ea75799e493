/*
 * Maps the layer mode numbers of XCF files to the document's blend modes through one constant
 * table. Each row also grades how close the drawing comes and names the two spaces the mode uses
 * on Auto. A reader looks a row up by the layer's mode number, then passes the layer's stored
 * space numbers to the space resolver with the row's blend or composite space as the fallback.
 * Nothing here is mutable, so the functions keep no state between calls and can run in any order.
 */
#include "raster-formats/xcf/xcf_layer_modes.h"

#include "raster-engine/document/blend_mode.h"

namespace photodoc {

namespace {

// Short names that keep each table row on one line. The last two columns share this type, blend
// space first and composite space second, so swapping them still compiles: row 23 blends in
// perceptual space but composites in linear light.
constexpr XcfSpace kNone = XcfSpace::None, kLinear = XcfSpace::Linear, kPerceptual = XcfSpace::Perceptual,
                   kLab = XcfSpace::Lab;
// The grade compares formulas in perceptual space only, so an Alike row whose blend space is
// linear can still look different. Addition (33) of two sRGB values of 0.5 gives 1.0 on encoded
// values, but about 0.69 when added in linear light and encoded again.
constexpr XcfFormula kAlike = XcfFormula::Alike, kAlikeWhenCovering = XcfFormula::AlikeWhenCovering,
                     kNearest = XcfFormula::Nearest;

// GIMP 2.10's numbering: the legacy modes of GIMP 2.8 first (all of them
// perceptual), then the modes of 2.10, whose spaces are those GIMP writes
// for Auto. GIMP 2.10 gives no layer Behind or Color erase (legacy), which
// older files may hold; Pass through is for groups. GIMP's soft light and
// its HSV, HSL, LCh and luma modes compute otherwise than Korvi's nearest.
constexpr XcfLayerMode kModes[] = {
    {0, "Normal (legacy)", kBlendNormal, kAlike, kNone, kPerceptual},
    {1, "Dissolve", kBlendDissolve, kAlike, kNone, kNone},
    {2, "Behind (legacy)", kBlendNormal, kNearest, kNone, kPerceptual},
    {3, "Multiply (legacy)", kBlendMultiply, kAlike, kPerceptual, kPerceptual},
    {4, "Screen (legacy)", kBlendScreen, kAlike, kPerceptual, kPerceptual},
    // GIMP 2.8's Overlay computed Soft light, and GIMP 2.10 reads it so.
    {5, "Overlay (legacy)", kBlendSoftLight, kNearest, kPerceptual, kPerceptual},
    {6, "Difference (legacy)", kBlendDifference, kAlike, kPerceptual, kPerceptual},
    {7, "Addition (legacy)", kBlendLinearDodge, kAlike, kPerceptual, kPerceptual},
    {8, "Subtract (legacy)", kBlendSubtract, kAlike, kPerceptual, kPerceptual},
    {9, "Darken only (legacy)", kBlendDarken, kAlike, kPerceptual, kPerceptual},
    {10, "Lighten only (legacy)", kBlendLighten, kAlike, kPerceptual, kPerceptual},
    {11, "HSV Hue (legacy)", kBlendHue, kNearest, kPerceptual, kPerceptual},
    {12, "HSV Saturation (legacy)", kBlendSaturation, kNearest, kPerceptual, kPerceptual},
    {13, "HSL Color (legacy)", kBlendColor, kNearest, kPerceptual, kPerceptual},
    {14, "HSV Value (legacy)", kBlendLuminosity, kNearest, kPerceptual, kPerceptual},
    {15, "Divide (legacy)", kBlendDivide, kAlike, kPerceptual, kPerceptual},
    {16, "Dodge (legacy)", kBlendColorDodge, kAlike, kPerceptual, kPerceptual},
    {17, "Burn (legacy)", kBlendColorBurn, kAlike, kPerceptual, kPerceptual},
    {18, "Hard light (legacy)", kBlendHardLight, kAlike, kPerceptual, kPerceptual},
    {19, "Soft light (legacy)", kBlendSoftLight, kNearest, kPerceptual, kPerceptual},
    {20, "Grain extract (legacy)", kBlendNormal, kNearest, kPerceptual, kPerceptual},
    {21, "Grain merge (legacy)", kBlendNormal, kNearest, kPerceptual, kPerceptual},
    {22, "Color erase (legacy)", kBlendNormal, kNearest, kPerceptual, kPerceptual},
    {23, "Overlay", kBlendOverlay, kAlike, kPerceptual, kLinear},
    {24, "LCh Hue", kBlendHue, kNearest, kLab, kLinear},
    {25, "LCh Chroma", kBlendSaturation, kNearest, kLab, kLinear},
    {26, "LCh Color", kBlendColor, kNearest, kLab, kLinear},
    {27, "LCh Lightness", kBlendLuminosity, kNearest, kLab, kLinear},
    {28, "Normal", kBlendNormal, kAlike, kNone, kLinear},
    {29, "Behind", kBlendNormal, kNearest, kNone, kLinear},
    {30, "Multiply", kBlendMultiply, kAlike, kLinear, kLinear},
    {31, "Screen", kBlendScreen, kAlike, kPerceptual, kLinear},
    {32, "Difference", kBlendDifference, kAlike, kPerceptual, kLinear},
    {33, "Addition", kBlendLinearDodge, kAlike, kLinear, kLinear},
    {34, "Subtract", kBlendSubtract, kAlike, kLinear, kLinear},
    {35, "Darken only", kBlendDarken, kAlike, kNone, kLinear},
    {36, "Lighten only", kBlendLighten, kAlike, kNone, kLinear},
    {37, "HSV Hue", kBlendHue, kNearest, kPerceptual, kLinear},
    {38, "HSV Saturation", kBlendSaturation, kNearest, kPerceptual, kLinear},
    {39, "HSL Color", kBlendColor, kNearest, kPerceptual, kLinear},
    {40, "HSV Value", kBlendLuminosity, kNearest, kPerceptual, kLinear},
    {41, "Divide", kBlendDivide, kAlike, kLinear, kLinear},
    {42, "Dodge", kBlendColorDodge, kAlike, kPerceptual, kLinear},
    {43, "Burn", kBlendColorBurn, kAlike, kPerceptual, kLinear},
    {44, "Hard light", kBlendHardLight, kAlike, kPerceptual, kLinear},
    {45, "Soft light", kBlendSoftLight, kNearest, kPerceptual, kLinear},
    {46, "Grain extract", kBlendNormal, kNearest, kPerceptual, kLinear},
    {47, "Grain merge", kBlendNormal, kNearest, kPerceptual, kLinear},
    {48, "Vivid light", kBlendVividLight, kAlike, kPerceptual, kLinear},
    {49, "Pin light", kBlendPinLight, kAlike, kPerceptual, kLinear},
    {50, "Linear light", kBlendLinearLight, kAlike, kPerceptual, kLinear},
    {51, "Hard mix", kBlendHardMix, kAlike, kPerceptual, kLinear},
    {52, "Exclusion", kBlendExclusion, kAlike, kPerceptual, kLinear},
    {53, "Linear burn", kBlendLinearBurn, kAlike, kPerceptual, kLinear},
    {54, "Luma/Luminance darken only", kBlendDarkerColor, kNearest, kPerceptual, kLinear},
    {55, "Luma/Luminance lighten only", kBlendLighterColor, kNearest, kPerceptual, kLinear},
    {56, "Luminance", kBlendLuminosity, kAlike, kLinear, kLinear},
    {57, "Color erase", kBlendNormal, kNearest, kLinear, kLinear},
    {58, "Erase", kBlendNormal, kNearest, kNone, kLinear},
    {59, "Merge", kBlendNormal, kAlikeWhenCovering, kNone, kLinear},
    {60, "Split", kBlendNormal, kNearest, kNone, kNone},
    {61, "Pass through", kBlendPassThrough, kAlike, kNone, kNone},
};

}  // namespace

// The span views the static table itself, so it stays valid for the whole run and callers own
// nothing.
std::span<const XcfLayerMode> xcf_layer_modes() { return kModes; }

// Searches by the value column, not by index, so a row's position carries no meaning for the
// lookup; with a repeated value the first row would win.
const XcfLayerMode* xcf_layer_mode(std::uint32_t value) {
  // The reference matters: the address returned below must be that of the table's row, not of a
  // loop copy that dies on return.
  for (const XcfLayerMode& mode : kModes) {
    if (mode.value == value) return &mode;
  }
  // Reached by every number without a row, such as 62, so callers must test the result before
  // reading it.
  return nullptr;
}

// None can come back only through the fallback, since no stored number maps to it.
XcfSpace xcf_space(std::int32_t stored, XcfSpace fallback) {
  // A negated space counts as the space itself and wins over the fallback: -2 becomes 2 and gives
  // Perceptual even when the fallback is Linear.
  const std::int32_t space = stored < 0 ? -stored : stored;
  switch (space) {
    case 1: return kLinear;
    case 2: return kPerceptual;
    case 3: return kLab;
    // Takes 0, which is plain Auto, and numbers beyond 3: a stored 0 on Multiply (30) gives the
    // Linear its row passes in.
    default: return fallback;
  }
}

}  // namespace photodoc
