#pragma once

// The TIFF files of the vector window's TIFF export: one page holding the
// composited layers with the layers themselves (PSD layer information in a
// Photoshop document data block, tag 37724), or one LZW page per image.
// Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster-formats/psd/artwork_psd_writer.h"

namespace phototiff {

// Big-endian, uncompressed 8-bit RGBA (unassociated alpha) of the visible
// layers composited over transparency, then the data block, then the
// directory. None (with a sentence) for a side below 1 or above
// kArtworkPsdMaxSide, no layers, a short or misplaced bitmap, or a file
// past 4 GiB.
std::optional<std::vector<std::uint8_t>> writeLayeredTIFF(std::int32_t width, std::int32_t height,
                                                          const std::vector<WexoPSDLayerBitmap>& layers, double dpi,
                                                          std::string* error = nullptr);

// One page of straight RGBA rows, width × 4 bytes apart.
struct WexoTIFFPage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// One directory per page in order, LZW, the dpi as resolution in inches,
// alpha kept; none (with libtiff's sentence) when the list is empty, a page
// is empty or short, or libtiff fails.
std::optional<std::vector<std::uint8_t>> multiPageTIFFData(const std::vector<WexoTIFFPage>& pages, double dpi,
                                                           std::string* error = nullptr);
// The same with pages made one at a time, so that only one is in memory:
// `page` fills page `index` of `count`, leaves it empty (0 × 0) to add no
// page, or answers false with a sentence to end the file. None also when no
// page was added.
using WexoTIFFPageSource = std::function<bool(std::size_t index, WexoTIFFPage& page, std::string* error)>;
std::optional<std::vector<std::uint8_t>> multiPageTIFFData(std::size_t count, const WexoTIFFPageSource& page,
                                                           double dpi, std::string* error = nullptr,
                                                           std::size_t* written = nullptr);

}  // namespace phototiff
