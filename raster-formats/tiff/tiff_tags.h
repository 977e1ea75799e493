#pragma once

// The TIFF catalogue Korvi reads and writes: the tags by number and the
// field types with their value sizes, each defined once.

#include <cstdint>
#include <span>

namespace phototiff {

enum TiffTag : std::uint16_t {
  kTagImageWidth = 256,
  kTagImageLength = 257,
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagFillOrder = 266,
  kTagStripOffsets = 273,
  kTagOrientation = 274,
  kTagSamplesPerPixel = 277,
  kTagRowsPerStrip = 278,
  kTagStripByteCounts = 279,
  kTagXResolution = 282,
  kTagYResolution = 283,
  kTagPlanarConfiguration = 284,
  kTagResolutionUnit = 296,
  kTagSoftware = 305,
  kTagDateTime = 306,
  kTagPredictor = 317,
  kTagColorMap = 320,
  kTagTileWidth = 322,
  kTagTileOffsets = 324,
  kTagInkSet = 332,
  kTagExtraSamples = 338,
  kTagSampleFormat = 339,
  kTagPhotoshopResources = 34377,
  kTagIccProfile = 34675,
  kTagPhotoshopLayers = 37724,
  kTagPrivateBlock = 65001,
};

enum TiffFieldType : std::uint16_t {
  kTypeByte = 1,
  kTypeAscii = 2,
  kTypeShort = 3,
  kTypeLong = 4,
  kTypeRational = 5,
  kTypeSByte = 6,
  kTypeUndefined = 7,
  kTypeSShort = 8,
  kTypeSLong = 9,
  kTypeSRational = 10,
  kTypeFloat = 11,
  kTypeDouble = 12,
};

struct TiffFieldTypeRow {
  TiffFieldType type;
  const char* name;
  std::uint32_t size;  // bytes per value
};

// Types 1 to 12, in order.
std::span<const TiffFieldTypeRow> tiff_field_types();

// Bytes per value of a field type; 0 for types outside 1 to 12, which have
// no values.
std::uint32_t tiff_type_size(std::uint16_t type);

// Compression codes by their TIFF numbers.
inline constexpr std::uint16_t kCompressionNone = 1;
inline constexpr std::uint16_t kCompressionLzw = 5;
inline constexpr std::uint16_t kCompressionDeflate = 8;
inline constexpr std::uint16_t kCompressionPackBits = 32773;
inline constexpr std::uint16_t kCompressionOldDeflate = 32946;

}  // namespace phototiff
