#pragma once

// Strip decoding of the images the native reader accepts, and the sample
// conversions that bring TIFF conventions to the document's: inverted grey
// and CMYK, signed CIELab, associated alpha.
//
// Destination lists hold one entry per stored sample: entry i receives
// sample i of every pixel (chunky files) or the i-th stored plane (planar
// files). A null entry, or one past the end of the list, is skipped. Every
// plane is at least height x width.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-formats/tiff/tiff_container.h"
#include "raster-formats/tiff/tiff_layout.h"

namespace phototiff {

// Decodes every strip of an 8-bit or bilevel image (bilevel into the first
// plane only: black 0, white 255). Strips run on the worker pool; a failure
// reports the lowest failing strip.
bool decode_strips8(const TiffBytes& view, const TiffLayout& layout, const std::vector<photodoc::Plane8*>& planes,
                    std::string* error = nullptr);

// The same for 16-bit images: each sample goes whole into the 16-bit plane
// of its entry and its high byte into the 8-bit plane of the same entry.
bool decode_strips16(const TiffBytes& view, const TiffLayout& layout, const std::vector<photodoc::Plane16*>& deep,
                     const std::vector<photodoc::Plane8*>& planes, bool big_endian, std::string* error = nullptr);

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
