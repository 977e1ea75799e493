#pragma once

// The classic TIFF container read byte by byte, for the tests that look at
// the entries of the files Korvi writes as they are stored: the whole file
// in memory, the 8-byte header and the first image file directory, whose
// entries each keep a private copy of their value bytes. Korvi itself opens
// files through libtiff (raster-decode/tiff_file.h). Failures are a
// false result and one sentence in `error`.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// A view of a file in memory; it owns nothing.
struct TiffBytes {
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  bool big_endian = false;          // set by the header check
  std::uint32_t first_ifd = 0;      // set by the header check
};

struct TiffEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  // The data offset for payloads over 4 bytes; otherwise (and for unknown
  // types) the file position of the entry's own value field.
  std::uint32_t value_or_offset = 0;
  // The value bytes exactly as stored (not byte-swapped); empty when they lie
  // outside the file.
  std::vector<std::uint8_t> payload;
};

struct TiffIfd {
  bool big_endian = false;
  std::uint32_t position = 0;
  std::uint32_t next_ifd = 0;
  std::vector<TiffEntry> entries;  // file order; lookups take the first of a tag
};

// Reads a whole regular file.
bool slurp(const std::string& path, std::vector<std::uint8_t>& out, std::string* error = nullptr);

bool check_tiff_header(TiffBytes& view, std::string* error = nullptr);
// Only a directory that runs past the file fails; entries whose data lie
// outside the file stay in the list with an empty payload.
bool read_ifd(const TiffBytes& view, std::uint32_t offset, TiffIfd& out, std::string* error = nullptr);

const TiffEntry* find_entry(const TiffIfd& ifd, std::uint16_t tag);
// True when the type is 1 to 12 and the payload holds every value.
bool entry_complete(const TiffEntry& entry);
// Value `index` of an integer type in the file's byte order (signed types
// sign-extended); 0 for other types, an index out of range or a short payload.
std::uint32_t entry_value(const TiffIfd& ifd, const TiffEntry& entry, std::uint32_t index);
// The index-th value of the first entry with the tag when it is complete.
std::uint32_t get_uint(const TiffIfd& ifd, std::uint16_t tag, std::uint32_t fallback, std::uint32_t index = 0);
// Every value of the first entry with the tag; empty when it is missing,
// incomplete or holds none.
std::vector<std::uint32_t> get_uints(const TiffIfd& ifd, std::uint16_t tag);
// A RATIONAL or SRATIONAL (or integer) value; `fallback` when the entry is
// missing, shorter than 8 bytes, of a floating type or divides by zero.
double get_real(const TiffIfd& ifd, std::uint16_t tag, double fallback);
// An ASCII entry's text without trailing NULs; empty for other types.
std::string get_ascii(const TiffIfd& ifd, std::uint16_t tag);
const std::vector<std::uint8_t>* find_payload(const TiffIfd& ifd, std::uint16_t tag);
// Moves the payload of the first entry with the tag into `out`, leaving the
// entry's payload empty; false when the tag is missing.
bool take_payload(TiffIfd& ifd, std::uint16_t tag, std::vector<std::uint8_t>& out);

// `length` bytes at `offset`, or null when they do not lie wholly inside.
const std::uint8_t* byte_span(const TiffBytes& view, std::uint64_t offset, std::uint64_t length);
std::uint16_t read_u16_at(const TiffBytes& view, std::uint64_t offset);
std::uint32_t read_u32_at(const TiffBytes& view, std::uint64_t offset);

}  // namespace fixtures
