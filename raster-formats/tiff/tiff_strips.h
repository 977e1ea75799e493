#pragma once

// The decoded strips and tiles of the images the layered reader takes as
// stored, scattered into the document's planes, and the sample conversions
// that bring TIFF conventions to the document's: inverted grey and CMYK,
// signed CIELab, associated alpha.

#include <cstdint>
#include <vector>

#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-decode/tiff_file.h"
#include "raster-formats/tiff/tiff_layout.h"

namespace phototiff {

// Where each stored sample goes: entry i receives sample i of every pixel
// (chunky files) or stored plane i (planar files). A null entry, or one past
// the end of a list, is skipped. Every plane is at least height x width.
struct SampleTargets {
  // 8-bit planes: 8-bit samples as they are, 16-bit ones their high byte,
  // samples under 8 bits unpacked (bilevel to black 0 and white 255, grey
  // scaled to 0..255, palette indexes as they are).
  std::vector<photodoc::Plane8*> narrow;
  // 16-bit planes, for 16-bit files: the samples as they are.
  std::vector<photodoc::Plane16*> wide;
};

// Copies one decoded block into the targets; blocks of one image may be
// scattered at once from several threads.
void scatter_block(const photodoc::TiffBlock& block, const TiffLayout& layout, const SampleTargets& targets);

// v becomes 255 - v (65535 - v).
void invert_plane8(photodoc::Plane8& plane);
void invert_plane16(photodoc::Plane16& plane);
// v becomes (v - 128) mod 256 ((v - 32768) mod 65536): signed to offset form.
void flip_sign8(photodoc::Plane8& plane);
void flip_sign16(photodoc::Plane16& plane);

// Colour c under alpha a becomes 0 where a is 0, else
// min(max, (c * max + a / 2) / a).
void unpremultiply8(photodoc::Plane8& colour, const photodoc::Plane8& alpha);
void unpremultiply16(photodoc::Plane16& colour, const photodoc::Plane16& alpha);

}  // namespace phototiff
