#pragma once

// The options of a TIFF save as the TIFF Options dialog edits them, and
// their seven user-defaults keys. Reading never fails: an absent key gives
// its default and a stored value outside its range is replaced or clamped.
// Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace brenlow {

struct WexoTIFFOptions {
  enum class Compression : int { none = 0, lzw = 1, zip = 2, jpeg = 3 };
  enum class PixelOrder : int { interleaved = 0, perChannel = 1 };
  enum class ByteOrder : int { ibmPC = 0, macintosh = 1 };
  enum class LayerCompression : int { rle = 0, zip = 1, discard = 2 };

  static constexpr std::array<Compression, 4> kAllCompressions{Compression::none, Compression::lzw, Compression::zip,
                                                               Compression::jpeg};

  Compression compression = Compression::lzw;
  int jpegQuality = 10;  // 0 to 12
  PixelOrder pixelOrder = PixelOrder::interleaved;
  ByteOrder byteOrder = ByteOrder::macintosh;
  bool imagePyramid = false;
  bool saveTransparency = true;
  LayerCompression layerCompression = LayerCompression::rle;

  // Each none for an integer outside the enumeration.
  static std::optional<Compression> compression_of(std::int64_t value);
  static std::optional<PixelOrder> pixel_order_of(std::int64_t value);
  static std::optional<ByteOrder> byte_order_of(std::int64_t value);
  static std::optional<LayerCompression> layer_compression_of(std::int64_t value);

  static WexoTIFFOptions load();
  static void save(const WexoTIFFOptions& options);

  // A quality level's name, here and in the save panel's quality readout:
  // "Low" 0 to 4, "Medium" 5 to 7, "High" 8 and 9, "Maximum" above.
  static std::string quality_level_name(int level);
  static int clamped_quality(std::int64_t level);

  bool discardsLayers() const { return layerCompression == LayerCompression::discard; }
  bool operator==(const WexoTIFFOptions&) const = default;
};

}  // namespace brenlow
