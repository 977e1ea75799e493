#pragma once

// The foreign decoder the raster facade installs for the TIFF files the
// native reader refuses (tiles, JPEG, BigTIFF, other sample formats): the
// system decoder's first image drawn as straight 8-bit sRGB RGBA, turned
// upright by its recorded orientation.

#include <cstdint>
#include <string>

#include "raster-formats/tiff/tiff_reader.h"

namespace phototiff {

bool decode_tiff_with_system_decoder(const std::uint8_t* bytes, std::uint64_t size, ForeignImage& image,
                                     std::string* error);

}  // namespace phototiff
