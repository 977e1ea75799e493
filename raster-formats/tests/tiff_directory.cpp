/*
 * Loads a whole TIFF into memory, checks its header and turns an image file directory into a list
 * of entries that own copies of their bytes. The header check comes first, because it sets the
 * byte order that later reads of the view rely on and the offset of the first directory. The
 * directory parser carries that byte order into its result, so the lookup functions decode
 * payloads without the original buffer. Structural damage to the directory fails the parse, while
 * a bad single payload shows up only when that tag is queried.
 */
#include "raster-formats/tests/tiff_directory.h"

#include <cstring>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "raster-engine/compositor/set_error.h"
#include "platform/byte_order.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace fixtures {

using photodoc::set_error;
using phototiff::kTypeAscii;
using phototiff::tiff_type_size;
using phototiff::kTypeByte;
using phototiff::kTypeLong;
using phototiff::kTypeRational;
using phototiff::kTypeSByte;
using phototiff::kTypeSLong;
using phototiff::kTypeSRational;
using phototiff::kTypeSShort;
using phototiff::kTypeShort;
using phototiff::kTypeUndefined;

// Copies over this many bytes are named in the performance log.
constexpr std::uint64_t kLoggedCopyBytes = 16777217;

bool slurp(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  platform::PerfScope scope("open:   slurp (read whole file into RAM)");
  out.clear();
  std::string why;
  if (!platform::read_file(path, &out, &why)) {
    set_error(error, "cannot open '" + path + "'");
    return false;
  }
  return true;
}

// The length is compared with the space left after the offset, not added to it, so a huge offset
// or length cannot wrap past the test. With size 100 and offset 98, two bytes remain and a length
// of 4 gives null.
const std::uint8_t* byte_span(const TiffBytes& view, std::uint64_t offset, std::uint64_t length) {
  if (!view.data || offset > view.size || length > view.size - offset) return nullptr;
  return view.data + offset;
}

// An out-of-range read yields 0, the same as a stored zero, so callers that must tell them apart
// check the range first, as read_ifd does.
std::uint16_t read_u16_at(const TiffBytes& view, std::uint64_t offset) {
  const std::uint8_t* p = byte_span(view, offset, 2);
  return p ? platform::load_u16(p, !view.big_endian) : 0;
}

std::uint32_t read_u32_at(const TiffBytes& view, std::uint64_t offset) {
  const std::uint8_t* p = byte_span(view, offset, 4);
  return p ? platform::load_u32(p, !view.big_endian) : 0;
}

bool check_tiff_header(TiffBytes& view, std::string* error) {
  if (!view.data || view.size < 8) {
    set_error(error, "not a TIFF (shorter than the 8-byte header)");
    return false;
  }
  if (view.data[0] == 'I' && view.data[1] == 'I') {
    view.big_endian = false;
  } else if (view.data[0] == 'M' && view.data[1] == 'M') {
    view.big_endian = true;
  } else {
    set_error(error, "not a TIFF (no II/MM byte-order mark)");
    return false;
  }
  // The mark must be decoded before this read, which already uses view.big_endian.
  const std::uint16_t magic = read_u16_at(view, 2);
  if (magic == 43) {
    set_error(error, "BigTIFF (magic 43) is not supported by the native reader");
    return false;
  }
  if (magic != 42) {
    set_error(error, "not a TIFF (magic is not 42)");
    return false;
  }
  view.first_ifd = read_u32_at(view, 4);
  // The first directory cannot overlap the 8-byte header and must leave room for its 2-byte entry
  // count. Widening to 64 bits keeps an offset near the 32-bit limit from wrapping.
  if (view.first_ifd < 8 || std::uint64_t{view.first_ifd} + 2 > view.size) {
    set_error(error, "TIFF first IFD offset out of range");
    return false;
  }
  return true;
}

bool read_ifd(const TiffBytes& view, std::uint32_t offset, TiffIfd& out, std::string* error) {
  platform::PerfScope scope("open:   read_ifd (tag payload copies)");
  out.big_endian = view.big_endian;
  out.position = offset;
  out.next_ifd = 0;
  out.entries.clear();
  if (!byte_span(view, offset, 2)) {
    set_error(error, "IFD offset out of range");
    return false;
  }
  const std::uint32_t count = read_u16_at(view, offset);
  // Covers the 12-byte entries plus the 4-byte link to the next directory: 3 entries need 36 + 4 =
  // 40 bytes after the count. The unchecked pointer arithmetic on the value fields below depends
  // on this test.
  if (count == 0 || !byte_span(view, std::uint64_t{offset} + 2, 12ull * count + 4)) {
    set_error(error, "IFD truncated");
    return false;
  }
  out.entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at = std::uint64_t{offset} + 2 + 12ull * i;
    TiffEntry e;
    e.tag = read_u16_at(view, at);
    e.type = read_u16_at(view, at + 2);
    e.count = read_u32_at(view, at + 4);
    const std::uint64_t field = at + 8;
    const std::uint32_t size = tiff_type_size(e.type);
    // An unknown type has no known length, so the four raw field bytes are kept. entry_complete
    // rejects such an entry, so get_uint returns its fallback.
    if (size == 0) {
      e.value_or_offset = static_cast<std::uint32_t>(field);
      e.payload.assign(view.data + field, view.data + field + 4);
    } else {
      // The product is formed in 64 bits because a 32-bit count times the element size can exceed
      // 32 bits.
      const std::uint64_t length = std::uint64_t{e.count} * size;
      // Up to four bytes sit in the field itself; longer values sit elsewhere and the field holds
      // their offset. Two SHORTs (4 bytes) are inline, three (6 bytes) are not. Either way
      // value_or_offset ends up as the file position of the data.
      if (length > 4) {
        e.value_or_offset = read_u32_at(view, field);
        // If the data lies outside the file, the entry is still stored with an empty payload and
        // the parse goes on; entry_complete then reports it as incomplete.
        if (const std::uint8_t* data = byte_span(view, e.value_or_offset, length)) {
          if (length >= kLoggedCopyBytes) {
            platform::perf_log("open:     read_ifd copying tag " + std::to_string(e.tag) + ": " +
                               platform::format_fixed(static_cast<double>(length) / 1048576.0, 0) + " MB");
          }
          e.payload.assign(data, data + length);
        }
      } else {
        e.value_or_offset = static_cast<std::uint32_t>(field);
        e.payload.assign(view.data + field, view.data + field + length);
      }
    }
    out.entries.push_back(std::move(e));
  }
  // The link is only recorded here; walking a chain of directories is left to the caller.
  out.next_ifd = read_u32_at(view, std::uint64_t{offset} + 2 + 12ull * count);
  return true;
}

// When a tag is repeated, the first entry wins. The pointer refers into ifd.entries, so it is
// valid only while that vector is not changed.
const TiffEntry* find_entry(const TiffIfd& ifd, std::uint16_t tag) {
  for (const TiffEntry& e : ifd.entries) {
    if (e.tag == tag) return &e;
  }
  return nullptr;
}

// A known type with a count of zero passes, so callers that need a value must also check the count
// or index.
bool entry_complete(const TiffEntry& entry) {
  const std::uint32_t size = tiff_type_size(entry.type);
  return size > 0 && entry.payload.size() >= std::uint64_t{entry.count} * size;
}

std::uint32_t entry_value(const TiffIfd& ifd, const TiffEntry& entry, std::uint32_t index) {
  const std::uint32_t size = tiff_type_size(entry.type);
  // The index is widened before adding 1 so the largest index cannot wrap to zero.
  if (size == 0 || index >= entry.count || entry.payload.size() < (std::uint64_t{index} + 1) * size) return 0;
  const std::uint8_t* p = entry.payload.data() + std::uint64_t{index} * size;
  const bool little = !ifd.big_endian;
  switch (entry.type) {
    case kTypeByte:
    case kTypeUndefined: return *p;
    // Signed types are sign-extended to 32 bits, so byte 0xFF becomes 0xFFFFFFFF and casting the
    // result to int32 gives back -1.
    case kTypeSByte: return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p)));
    case kTypeShort: return platform::load_u16(p, little);
    case kTypeSShort:
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(platform::load_u16(p, little))));
    case kTypeLong:
    case kTypeSLong: return platform::load_u32(p, little);
    default: return 0;
  }
}

std::uint32_t get_uint(const TiffIfd& ifd, std::uint16_t tag, std::uint32_t fallback, std::uint32_t index) {
  const TiffEntry* e = find_entry(ifd, tag);
  // The whole entry must be present, not just the requested element, so a truncated array gives
  // the fallback for every index.
  if (!e || !entry_complete(*e) || index >= e->count) return fallback;
  return entry_value(ifd, *e, index);
}

std::vector<std::uint32_t> get_uints(const TiffIfd& ifd, std::uint16_t tag) {
  std::vector<std::uint32_t> values;
  const TiffEntry* e = find_entry(ifd, tag);
  if (!e || !entry_complete(*e) || e->count == 0) return values;
  values.reserve(e->count);
  for (std::uint32_t i = 0; i < e->count; ++i) values.push_back(entry_value(ifd, *e, i));
  return values;
}

double get_real(const TiffIfd& ifd, std::uint16_t tag, double fallback) {
  const TiffEntry* e = find_entry(ifd, tag);
  if (!e || e->count == 0 || e->payload.size() < 8) return fallback;
  const bool little = !ifd.big_endian;
  switch (e->type) {
    case kTypeRational: {
      const std::uint32_t n = platform::load_u32(e->payload.data(), little);
      const std::uint32_t d = platform::load_u32(e->payload.data() + 4, little);
      // A zero denominator gives the fallback instead of a division; 3000000 over 10000 gives
      // 300.0.
      return d == 0 ? fallback : static_cast<double>(n) / static_cast<double>(d);
    }
    case kTypeSRational: {
      const auto n = static_cast<std::int32_t>(platform::load_u32(e->payload.data(), little));
      const auto d = static_cast<std::int32_t>(platform::load_u32(e->payload.data() + 4, little));
      return d == 0 ? fallback : static_cast<double>(n) / static_cast<double>(d);
    }
    case kTypeByte:
    case kTypeAscii:
    case kTypeShort:
    case kTypeLong:
    case kTypeSByte:
    case kTypeUndefined:
    case kTypeSShort:
    case kTypeSLong: return static_cast<double>(entry_value(ifd, *e, 0));
    default: return fallback;
  }
}

std::string get_ascii(const TiffIfd& ifd, std::uint16_t tag) {
  const TiffEntry* e = find_entry(ifd, tag);
  if (!e || e->type != kTypeAscii) return {};
  // Only trailing NULs are trimmed; any between several strings in one value stay in the text. A
  // missing tag and an empty value both come back as an empty string.
  std::string text(e->payload.begin(), e->payload.end());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

const std::vector<std::uint8_t>* find_payload(const TiffIfd& ifd, std::uint16_t tag) {
  const TiffEntry* e = find_entry(ifd, tag);
  return e ? &e->payload : nullptr;
}

// Moves the bytes out to avoid a second copy of a large payload. The entry stays in the list with
// its type and count, so find_payload then returns an empty vector, not null, and a nonzero count
// makes the entry incomplete.
bool take_payload(TiffIfd& ifd, std::uint16_t tag, std::vector<std::uint8_t>& out) {
  for (TiffEntry& e : ifd.entries) {
    if (e.tag != tag) continue;
    out = std::move(e.payload);
    e.payload = {};
    return true;
  }
  return false;
}

}  // namespace fixtures
