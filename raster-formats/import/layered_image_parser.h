#pragma once

// A small reader of the layers of 8-bit RGB PSD files and of TIFF files
// that carry a Photoshop layer block, kept apart from the native readers:
// it is the last road for files those refuse. It yields a canvas size and
// the layers as straight sRGB RGBA images with their placement, visibility
// and opacity, and writes them as SVG text with one embedded PNG per layer.
// Text, fill, adjustment and smart-object layers come in as image layers
// whose names carry a kind word; groups dissolve, their visibility and
// opacity carried down onto their members. Channels may be raw, PackBits
// or ZIP with or without prediction.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace phototiff {

// Straight (not premultiplied) 8-bit RGBA in sRGB, width × 4 bytes a row.
struct ImportedImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

struct WexoImportedLayer {
  std::string name;  // unique within one import
  std::optional<ImportedImage> image;  // absent when the pixels cannot be decoded
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool visible = true;
  double opacity = 1.0;
};

// Bottom-most layer first.
struct LayeredImport {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<WexoImportedLayer> layers;
};

struct WexoLayeredImageParser {
  // A bounds-tested reader: a read that does not fit leaves `pos` as it was
  // and yields nothing.
  struct Reader {
    std::span<const std::uint8_t> bytes;
    std::int64_t pos = 0;
    bool bigEndian = true;

    std::optional<std::vector<std::uint8_t>> read(std::int64_t count);
    std::optional<std::uint16_t> readU16();
    std::optional<std::uint32_t> readU32();
    std::optional<std::uint8_t> readU8();
    // Four ASCII bytes, reversed first in a little-endian reader.
    std::optional<std::string> readFourCC();
    std::int64_t size() const { return static_cast<std::int64_t>(bytes.size()); }
    bool has(std::int64_t count) const { return count >= 0 && pos >= 0 && pos <= size() && count <= size() - pos; }
    // Moves to `target` clamped to the data.
    void seek(std::int64_t target);
  };

  // `extension` is lower case without the dot ("psd", "tif", …). Absent when
  // nothing could be imported.
  static std::optional<LayeredImport> parse(std::span<const std::uint8_t> data, std::string_view extension);

  // Never fails; a layer without an image still gets its group.
  static std::string svgFromLayers(std::int32_t width, std::int32_t height,
                                   const std::vector<WexoImportedLayer>& layers);

  static std::optional<std::uint16_t> u16At(std::span<const std::uint8_t> data, std::int64_t offset, bool bigEndian);
  static std::optional<std::uint32_t> u32At(std::span<const std::uint8_t> data, std::int64_t offset, bool bigEndian);
};

// The namespace bound to the "se" prefix of the SVG text.
inline constexpr std::string_view kLayeredImportNamespace = "https://korvi.org/ns/layered-import";

}  // namespace phototiff
