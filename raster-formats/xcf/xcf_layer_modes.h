#pragma once

// GIMP's layer modes as XCF files number them, with the blend mode Korvi
// draws each as and how far that drawing follows GIMP's: GIMP 2.10 blends
// and composites most of its modes in linear light, while Korvi's blend
// modes work on sRGB-encoded values, and a few of GIMP's modes have no
// counterpart here.

#include <cstdint>
#include <span>

namespace photodoc {

// The colour space GIMP blends or composites a layer in.
enum class XcfSpace : std::uint8_t { None, Linear, Perceptual, Lab };

// How Korvi's blend mode for a GIMP mode compares, both in GIMP's
// perceptual space: the same formula; the same only where the layer covers
// what lies beneath wholly (at full opacity, without partial alpha or
// mask); or Korvi's nearest mode, drawn otherwise.
enum class XcfFormula : std::uint8_t { Alike, AlikeWhenCovering, Nearest };

struct XcfLayerMode {
  std::uint32_t value;  // the number in the layer's mode property
  const char* title;    // GIMP's name of the mode
  std::uint8_t blend;   // the document blend mode drawn for it
  XcfFormula formula;
  // GIMP's spaces when the layer leaves them on Auto. A blend space of None
  // marks a mode whose result does not depend on the space.
  XcfSpace blend_space;
  XcfSpace composite_space;
};

// Every mode GIMP 2.10 numbers, by value.
std::span<const XcfLayerMode> xcf_layer_modes();

// The row of a mode value; null for a value GIMP does not define.
const XcfLayerMode* xcf_layer_mode(std::uint32_t value);

// The space a layer's blend-space or composite-space property names, with
// `fallback` (the mode's Auto) for Auto or an unknown value. GIMP stores Auto
// as 0 or as the negated space it resolves to.
XcfSpace xcf_space(std::int32_t stored, XcfSpace fallback);

}  // namespace photodoc
