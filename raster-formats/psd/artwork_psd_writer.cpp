/*
 * Builds a layered 8-bit RGB PSD in memory from RGBA layer bitmaps and a ready-made RGB composite.
 * assemblePSD checks the canvas and composite, has layerInfoSection encode the layers, then wraps
 * that section with the header, the empty sections and the merged image. Each section is finished
 * in its own buffer before its length is written, since lengths precede their data. Failure gives
 * nullopt and a message through `error`.
 */
#include "raster-formats/psd/artwork_psd_writer.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "platform/set_error.h"
#include "raster-formats/bytes/text_conversion.h"
#include "raster-formats/compression/packbits.h"

namespace phototiff {

namespace {

// PSD section lengths are 32-bit fields, so this is the most that one can state.
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// A layer without a box covers the whole canvas, so its pixels must then fill width by height.
WexoPSDLayerBitmap::Box box_of(const WexoPSDLayerBitmap& layer, std::int32_t width, std::int32_t height) {
  return layer.box ? *layer.box : WexoPSDLayerBitmap::Box{0, 0, width, height};
}

// Clamps before scaling, so the cast stays in range; 0.5 gives 127.5, which rounds to 128. The
// negated test also sends NaN to 0.
std::uint8_t opacity_byte(double opacity) {
  if (opacity >= 1) return 255;
  if (!(opacity > 0)) return 0;
  return static_cast<std::uint8_t>(std::round(opacity * 255));
}

}  // namespace

// Big-endian, as PSD requires. The cast keeps the low 16 bits, so -1 becomes FF FF, which the
// transparency channel's id relies on.
void WexoByteWriter::writeU16(std::int64_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  bytes.push_back(static_cast<std::uint8_t>(v));
}

void WexoByteWriter::writeU32(std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The array type admits four characters plus the terminator, and the terminator is not written.
void WexoByteWriter::writeCode(const char (&code)[5]) { bytes.insert(bytes.end(), code, code + 4); }

std::vector<std::uint8_t> packBitsRow(const std::uint8_t* bytes, std::size_t count) {
  std::vector<std::uint8_t> out;
  packbits_encode(bytes, count, out);
  return out;
}

// One channel as a layer record expects it: compression code 1, a 16-bit packed length for each
// row, then the rows. With no rows only the two code bytes remain.
std::vector<std::uint8_t> packBitsChannel(const std::uint8_t* plane, std::int32_t width, std::int32_t height) {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rows;
  rows.reserve(h * packbits_bound(w));
  std::vector<std::uint16_t> lengths(h);
  for (std::size_t r = 0; r < h; ++r) {
    const std::size_t before = rows.size();
    packbits_encode(plane + r * w, w, rows);
    lengths[r] = static_cast<std::uint16_t>(rows.size() - before);  // a row of 30000 packs below 65536
  }
  WexoByteWriter out;
  out.bytes.reserve(2 + 2 * h + rows.size());
  out.writeU16(1);
  for (std::uint16_t length : lengths) out.writeU16(length);
  out.append(rows);
  return out.bytes;
}

// The variable end of a layer record: empty mask data, empty blending ranges, the name as a Mac
// Roman Pascal string, then the full name as UTF-16 in a "luni" block.
std::vector<std::uint8_t> layerExtraData(const std::string& name) {
  WexoByteWriter out;
  out.writeU32(0);
  out.writeU32(0);
  std::string pascal = utf8_to_mac_roman(name.empty() ? std::string("Layer") : name);
  if (pascal.empty()) pascal = name;
  // The length prefix is a single byte, so longer names are cut here; "luni" still carries them
  // whole.
  if (pascal.size() > 255) pascal.resize(255);
  out.bytes.push_back(static_cast<std::uint8_t>(pascal.size()));
  out.bytes.insert(out.bytes.end(), pascal.begin(), pascal.end());
  // The padding counts the length byte too: a 5-byte name takes 6 bytes and gets 2 zeros.
  out.bytes.insert(out.bytes.end(), (4 - (1 + pascal.size()) % 4) % 4, 0);
  const std::vector<std::uint16_t> units = utf8_to_utf16(name);
  out.writeCode("8BIM");
  out.writeCode("luni");
  // The block length covers the 4-byte unit count and two bytes per unit; "Sky" gives 10.
  out.writeU32(4 + 2 * static_cast<std::int64_t>(units.size()));
  out.writeU32(static_cast<std::int64_t>(units.size()));
  for (std::uint16_t unit : units) out.writeU16(unit);
  return out.bytes;
}

// Returns the section without its own length field, which assemblePSD adds. It does not limit the
// canvas side itself; the row lengths depend on the caller having done so.
std::optional<std::vector<std::uint8_t>> layerInfoSection(std::int32_t width, std::int32_t height,
                                                          const std::vector<WexoPSDLayerBitmap>& layers,
                                                          std::string* error) {
  // The count is a signed 16-bit field in which a negative value has another meaning, so it must
  // stay within 32767.
  if (layers.size() > 32767) {
    platform::set_error(error, "The artwork has too many layers for a PSD file.");
    return std::nullopt;
  }
  WexoByteWriter records;
  std::vector<std::uint8_t> channels;
  records.writeU16(static_cast<std::int64_t>(layers.size()));
  std::vector<std::uint8_t> plane;
  for (const WexoPSDLayerBitmap& layer : layers) {
    const WexoPSDLayerBitmap::Box box = box_of(layer, width, height);
    // The sums are taken in 64 bits so that a large offset cannot wrap past the test. Empty boxes
    // pass.
    if (box.width < 0 || box.height < 0 || box.left < 0 || box.top < 0 ||
        std::int64_t{box.left} + box.width > width || std::int64_t{box.top} + box.height > height) {
      platform::set_error(error, "A layer lies outside the artwork's canvas.");
      return std::nullopt;
    }
    const std::size_t pixels = static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height);
    if (layer.rgba.size() < pixels * 4) {
      platform::set_error(error, "A layer's pixels are shorter than its size.");
      return std::nullopt;
    }
    std::uint64_t lengths[4] = {};
    plane.resize(pixels);
    for (std::size_t c = 0; c < 4; ++c) {  // red, green, blue, then transparency
      for (std::size_t i = 0; i < pixels; ++i) plane[i] = layer.rgba[i * 4 + c];
      const std::vector<std::uint8_t> block = packBitsChannel(plane.data(), box.width, box.height);
      // The stated channel length includes the two bytes of the compression code.
      lengths[c] = block.size();
      channels.insert(channels.end(), block.begin(), block.end());
    }
    records.writeU32(box.top);
    records.writeU32(box.left);
    // Bottom and right are exclusive edges: top 10 with height 5 gives 15.
    records.writeU32(box.top + box.height);
    records.writeU32(box.left + box.width);
    records.writeU16(4);
    // Id -1 is PSD's transparency channel. This order must match the order in which the planes
    // were appended above, as readers find each channel by summing the lengths.
    constexpr int kIds[4] = {0, 1, 2, -1};
    for (int c = 0; c < 4; ++c) {
      records.writeU16(kIds[c]);
      records.writeU32(static_cast<std::int64_t>(lengths[c]));
    }
    records.writeCode("8BIM");
    records.writeCode("norm");
    records.bytes.push_back(opacity_byte(layer.opacity));
    records.bytes.push_back(0);
    // Bit 1 of the flags marks a hidden layer.
    records.bytes.push_back(layer.visible ? 0 : 2);
    records.bytes.push_back(0);
    const std::vector<std::uint8_t> extra = layerExtraData(layer.name);
    records.writeU32(static_cast<std::int64_t>(extra.size()));
    records.append(extra);
    // Tested after each layer, so an oversized artwork stops early. The 8 stands for the two
    // 4-byte fields that assemblePSD counts into the enclosing length.
    if (records.bytes.size() + channels.size() > kMax32 - 8) {
      platform::set_error(error, "The layers are too large for a PSD file.");
      return std::nullopt;
    }
  }
  // PSD keeps all records together and puts the pixel data after the last one, in the same layer
  // order, hence the two buffers.
  records.append(channels);
  // The section is padded to an even size, and the pad byte is counted in its length.
  if (records.bytes.size() % 2 != 0) records.bytes.push_back(0);
  // A member is not moved implicitly on return; without the move the whole buffer would be copied.
  return std::move(records.bytes);
}

std::optional<std::vector<std::uint8_t>> assemblePSD(std::int32_t width, std::int32_t height,
                                                     const std::vector<WexoPSDLayerBitmap>& layers,
                                                     const std::vector<std::uint8_t>& rgbComposite,
                                                     std::string* error) {
  if (width < 1 || height < 1 || layers.empty()) {
    platform::set_error(error, "There is no artwork to write into the PSD file.");
    return std::nullopt;
  }
  // This limit also keeps every packed row length within the 16-bit fields used below.
  if (width > kArtworkPsdMaxSide || height > kArtworkPsdMaxSide) {
    platform::set_error(error, "The artwork is larger than 30,000 pixels on a side, which a PSD file cannot hold.");
    return std::nullopt;
  }
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (rgbComposite.size() < pixels * 3) {
    platform::set_error(error, "The composite image is shorter than the artwork.");
    return std::nullopt;
  }
  // On failure layerInfoSection has already set the message.
  std::optional<std::vector<std::uint8_t>> info = layerInfoSection(width, height, layers, error);
  if (!info) return std::nullopt;
  WexoByteWriter out;
  out.writeCode("8BPS");
  out.writeU16(1);
  // Six reserved zero bytes, then three channels, height before width, 8 bits per channel and
  // colour mode 3, RGB. The two zero lengths after them are the empty colour mode data and image
  // resources.
  out.bytes.insert(out.bytes.end(), 6, 0);
  out.writeU16(3);
  out.writeU32(height);
  out.writeU32(width);
  out.writeU16(8);
  out.writeU16(3);
  out.writeU32(0);
  out.writeU32(0);
  // The outer length spans the inner length field, the layer section and the empty global mask
  // length written after it: 100 bytes of layers give 108.
  out.writeU32(static_cast<std::int64_t>(4 + info->size() + 4));
  out.writeU32(static_cast<std::int64_t>(info->size()));
  out.append(*info);
  // Frees the encoded layers before the composite is packed, which lowers peak memory.
  info.reset();
  out.writeU32(0);
  // The merged image: all row lengths of the three planes, then their rows.
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rows;
  std::vector<std::uint16_t> lengths;
  lengths.reserve(3 * h);
  std::vector<std::uint8_t> row(w);
  for (std::size_t c = 0; c < 3; ++c) {
    for (std::size_t r = 0; r < h; ++r) {
      // Picks one plane out of interleaved RGB: with w = 2, r = 1 and c = 2 it starts at byte 8
      // and reads bytes 8 and 11.
      const std::uint8_t* source = rgbComposite.data() + r * w * 3 + c;
      for (std::size_t x = 0; x < w; ++x) row[x] = source[x * 3];
      const std::size_t before = rows.size();
      packbits_encode(row.data(), w, rows);
      lengths.push_back(static_cast<std::uint16_t>(rows.size() - before));
    }
  }
  // The merged image has one compression code for all planes, unlike layer channels, which each
  // carry their own; packBitsChannel therefore does not fit here.
  out.writeU16(1);
  for (std::uint16_t length : lengths) out.writeU16(length);
  out.append(rows);
  return std::move(out.bytes);
}

}  // namespace phototiff
