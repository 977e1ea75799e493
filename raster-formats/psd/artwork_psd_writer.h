#pragma once

// The narrow 8-bit RGB PSD of the vector window's layered export: pixel
// layers in stacking order (first at the bottom), PackBits channels, a
// flattened RGB composite, and nothing else (no resources, profile, masks or
// groups). Its layer information block also travels inside the layered TIFF
// of the same export. Independent of the raster editor's PSD writer. Pure
// functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace phototiff {

// Big-endian appends; negative values go out in two's complement.
struct WexoByteWriter {
  std::vector<std::uint8_t> bytes;
  void writeU16(std::int64_t value);
  void writeU32(std::int64_t value);
  void writeCode(const char (&code)[5]);
  void append(const std::vector<std::uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

struct WexoPSDLayerBitmap {
  // Where `rgba` sits on the canvas; `width` × `height` pixels, rows top to
  // bottom, red, green, blue, alpha (straight, sRGB). A layer cropped to its
  // drawn pixels keeps memory to what it covers; an empty one is 0 × 0.
  struct Box {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
  };
  std::string name;
  bool visible = true;
  double opacity = 1;  // 0 to 1
  std::vector<std::uint8_t> rgba;
  // None: the whole canvas.
  std::optional<Box> box;
};

// A side above this is refused, as Photoshop refuses it.
inline constexpr std::int32_t kArtworkPsdMaxSide = 30000;

// The PackBits packing of one row, and one channel's image data block
// (compression code 1, the row lengths, the rows).
std::vector<std::uint8_t> packBitsRow(const std::uint8_t* bytes, std::size_t count);
std::vector<std::uint8_t> packBitsChannel(const std::uint8_t* plane, std::int32_t width, std::int32_t height);
// A layer record's extra data: empty mask and blending ranges, the Mac OS
// Roman name ("Layer" when empty) padded to 4, and the Unicode name.
std::vector<std::uint8_t> layerExtraData(const std::string& name);
// The Layer info section without its own length, even in length. None with
// a sentence when a layer does not fit the canvas or its bitmap is short, or
// a length passes 32 bits.
std::optional<std::vector<std::uint8_t>> layerInfoSection(std::int32_t width, std::int32_t height,
                                                          const std::vector<WexoPSDLayerBitmap>& layers,
                                                          std::string* error = nullptr);
// The whole file. None (with a sentence) for a side below 1 or above
// kArtworkPsdMaxSide, no layers, a composite short of width × height × 3
// bytes, or a layer that layerInfoSection refuses.
std::optional<std::vector<std::uint8_t>> assemblePSD(std::int32_t width, std::int32_t height,
                                                     const std::vector<WexoPSDLayerBitmap>& layers,
                                                     const std::vector<std::uint8_t>& rgbComposite,
                                                     std::string* error = nullptr);

}  // namespace phototiff
