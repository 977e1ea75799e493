/*
 * Loads and saves the TIFF options as integers and booleans in the shared user defaults.
 * Enumerations are stored by their numeric value, so renumbering an enumerator would change the
 * meaning of settings already saved. On loading, each of those numbers passes a range check or a
 * comparison before it becomes an enumerator, and the JPEG quality is clamped both on loading and
 * on saving.
 */
#include "Brenlow/models/settings/WexoTIFFOptions.h"

#include <algorithm>

#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kCompression = "WexoTiffCompression";
constexpr const char* kJPEGQuality = "WexoTiffJPEGQuality";
constexpr const char* kPixelOrder = "WexoTiffPixelOrder";
constexpr const char* kByteOrder = "WexoTiffByteOrder";
constexpr const char* kImagePyramid = "WexoTiffImagePyramid";
constexpr const char* kSaveTransparency = "WexoTiffSaveTransparency";
constexpr const char* kLayerCompression = "WexoTiffLayerCompression";

// `last` is the highest enumerator, so the callers below must raise it when one is added. The
// range test runs on the 64-bit value, before the cast can narrow it; a compression of 4 gives
// nullopt.
template <typename E>
std::optional<E> enum_of(std::int64_t value, int last) {
  if (value < 0 || value > last) return std::nullopt;
  return static_cast<E>(value);
}

}  // namespace

std::optional<WexoTIFFOptions::Compression> WexoTIFFOptions::compression_of(std::int64_t value) {
  return enum_of<Compression>(value, 3);
}
std::optional<WexoTIFFOptions::PixelOrder> WexoTIFFOptions::pixel_order_of(std::int64_t value) {
  return enum_of<PixelOrder>(value, 1);
}
std::optional<WexoTIFFOptions::ByteOrder> WexoTIFFOptions::byte_order_of(std::int64_t value) {
  return enum_of<ByteOrder>(value, 1);
}
std::optional<WexoTIFFOptions::LayerCompression> WexoTIFFOptions::layer_compression_of(std::int64_t value) {
  return enum_of<LayerCompression>(value, 2);
}

int WexoTIFFOptions::clamped_quality(std::int64_t level) { return static_cast<int>(std::clamp<std::int64_t>(level, 0, 12)); }

std::string WexoTIFFOptions::quality_level_name(int level) {
  if (level <= 4) return "Low";
  if (level <= 7) return "Medium";
  if (level <= 9) return "High";
  return "Maximum";
}

WexoTIFFOptions WexoTIFFOptions::load() {
  const platform::UserDefaults& d = platform::UserDefaults::shared();
  WexoTIFFOptions o;
  o.compression = compression_of(d.get_int(kCompression, 1)).value_or(Compression::lzw);
  o.jpegQuality = clamped_quality(d.get_int(kJPEGQuality, 10));
  // Only 1 selects per-channel order, so a stored 7 or -1 falls back to interleaved, the default.
  // Byte order below mirrors this, with 0 as the one value that leaves macintosh.
  o.pixelOrder = d.get_int(kPixelOrder, 0) == 1 ? PixelOrder::perChannel : PixelOrder::interleaved;
  o.byteOrder = d.get_int(kByteOrder, 1) == 0 ? ByteOrder::ibmPC : ByteOrder::macintosh;
  o.imagePyramid = d.get_bool(kImagePyramid, false);
  o.saveTransparency = d.get_bool(kSaveTransparency, true);
  o.layerCompression = layer_compression_of(d.get_int(kLayerCompression, 0)).value_or(LayerCompression::rle);
  return o;
}

void WexoTIFFOptions::save(const WexoTIFFOptions& o) {
  platform::UserDefaults& d = platform::UserDefaults::shared();
  d.set(kCompression, static_cast<int>(o.compression));
  d.set(kJPEGQuality, clamped_quality(o.jpegQuality));
  d.set(kPixelOrder, static_cast<int>(o.pixelOrder));
  d.set(kByteOrder, static_cast<int>(o.byteOrder));
  d.set(kImagePyramid, o.imagePyramid);
  d.set(kSaveTransparency, o.saveTransparency);
  d.set(kLayerCompression, static_cast<int>(o.layerCompression));
}

}  // namespace brenlow
