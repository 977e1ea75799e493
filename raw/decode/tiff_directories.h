#pragma once

// A bounded walk over the directories of a TIFF-structured file held in
// memory (camera-raw files mostly are). Damaged structure is tolerated:
// entries and offsets outside the file are skipped, loops are cut and at
// most 64 directories are read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace korvi::raw {

struct TiffView {
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  bool little = true;
};

// One 12-byte directory entry; `field` is the file offset of its 4-byte value
// or offset field.
struct TiffEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint64_t field = 0;
};

// True when the bytes start with "II*\0" or "MM\0*" and hold at least 8 bytes.
bool read_tiff_header(const std::uint8_t* data, std::uint64_t size, TiffView* view);

// The 16- or 32-bit value in an entry's field, read by its type (SHORT and
// SSHORT as 16 bits, everything else as 32).
std::uint32_t tiff_field_value(const TiffView& view, const TiffEntry& entry);

// Element `index` of a numeric entry (BYTE, SHORT, LONG, RATIONAL and their
// signed forms), wherever it is stored; false when the type is not numeric,
// the index is past the count or the bytes lie outside the file.
bool tiff_number(const TiffView& view, const TiffEntry& entry, std::uint32_t index, double* out);

// Visits every directory reachable from the first through next-directory
// links and sub-directories (tag 330, at most 8 per entry), each at most
// once, with its entries in file order. The first directory visited is the
// first of the file.
void walk_tiff_directories(const TiffView& view,
                           const std::function<void(std::uint64_t offset, const std::vector<TiffEntry>&)>& visit);

}  // namespace korvi::raw
