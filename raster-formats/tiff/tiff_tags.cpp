/*
 * Lists the twelve TIFF field types with their value sizes and finds a size by type number.
 */
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

namespace {

constexpr TiffFieldTypeRow kFieldTypes[] = {
    {kTypeByte, "BYTE", 1},     {kTypeAscii, "ASCII", 1},         {kTypeShort, "SHORT", 2},
    {kTypeLong, "LONG", 4},     {kTypeRational, "RATIONAL", 8},   {kTypeSByte, "SBYTE", 1},
    {kTypeUndefined, "UNDEFINED", 1}, {kTypeSShort, "SSHORT", 2}, {kTypeSLong, "SLONG", 4},
    {kTypeSRational, "SRATIONAL", 8}, {kTypeFloat, "FLOAT", 4},   {kTypeDouble, "DOUBLE", 8},
};

}  // namespace

std::span<const TiffFieldTypeRow> tiff_field_types() { return kFieldTypes; }

std::uint32_t tiff_type_size(std::uint16_t type) {
  // The row is found by position, type 3 at index 2, so the table must stay in numeric order
  // without gaps.
  return type >= 1 && type <= 12 ? kFieldTypes[type - 1].size : 0;
}

}  // namespace phototiff
