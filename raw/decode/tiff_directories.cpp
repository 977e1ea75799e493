/*
 * Reads TIFF directories out of a byte range, checking each stored offset against the file size
 * before following it. read_tiff_header fixes the byte order in a view that the later reads share.
 * walk_tiff_directories then works through a stack of directory offsets and hands each directory's
 * entries to a callback. An entry keeps only the place of its value field, which tiff_field_value
 * or tiff_number resolves against the same view. Offsets are widened to 64 bits, so sums of 32-bit
 * file values cannot wrap.
 */
#include "raw/decode/tiff_directories.h"

#include <unordered_set>

#include "platform/byte_order.h"

namespace korvi::raw {

namespace {

constexpr std::size_t kMaxDirectories = 64;
constexpr std::uint32_t kMaxSubDirectories = 8;
constexpr std::uint16_t kTagSubDirectories = 330;

// Testing `at` first keeps `v.size - at` from going below zero, and comparing against the
// remainder avoids a sum `at + n` that could wrap.
bool inside(const TiffView& v, std::uint64_t at, std::uint64_t n) { return at <= v.size && n <= v.size - at; }

std::uint32_t u32(const TiffView& v, std::uint64_t at) { return platform::load_u32(v.data + at, v.little); }
std::uint16_t u16(const TiffView& v, std::uint64_t at) { return platform::load_u16(v.data + at, v.little); }

// Bytes of one element of a numeric type; 0 for other types.
int element_size(std::uint16_t type) {
  switch (type) {
    case 1: case 6: case 7: return 1;  // BYTE, SBYTE, UNDEFINED
    case 3: case 8: return 2;          // SHORT, SSHORT
    case 4: case 9: case 13: return 4;  // LONG, SLONG, IFD
    case 5: case 10: return 8;         // RATIONAL, SRATIONAL
    default: return 0;
  }
}

}  // namespace

bool read_tiff_header(const std::uint8_t* data, std::uint64_t size, TiffView* view) {
  if (size < 8) return false;
  const bool little = data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0;
  const bool big = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42;
  if (!little && !big) return false;
  *view = TiffView{data, size, little};
  return true;
}

// A SHORT fills the first two bytes of the field: 5 in a big-endian file is 00 05 00 00, which
// read as 32 bits would give 327680. The read is unchecked, so the whole field must lie inside the
// view, as it does for entries from the walk.
std::uint32_t tiff_field_value(const TiffView& view, const TiffEntry& entry) {
  if (entry.type == 3 || entry.type == 8) return u16(view, entry.field);
  return u32(view, entry.field);
}

bool tiff_number(const TiffView& view, const TiffEntry& entry, std::uint32_t index, double* out) {
  const int size = element_size(entry.type);
  if (size == 0 || index >= entry.count) return false;
  const std::uint64_t total = std::uint64_t(entry.count) * std::uint64_t(size);
  // Up to four bytes sit in the field itself, so two SHORTs are inline, while three need 6 bytes
  // and the field holds their offset.
  const std::uint64_t base = total <= 4 ? entry.field : u32(view, entry.field);
  const std::uint64_t at = base + std::uint64_t(index) * std::uint64_t(size);
  if (!inside(view, at, static_cast<std::uint64_t>(size))) return false;
  const std::uint8_t* p = view.data + at;
  switch (entry.type) {
    case 1: case 7: *out = p[0]; return true;
    case 6: *out = static_cast<std::int8_t>(p[0]); return true;
    case 3: *out = platform::load_u16(p, view.little); return true;
    case 8: *out = static_cast<std::int16_t>(platform::load_u16(p, view.little)); return true;
    case 4: case 13: *out = platform::load_u32(p, view.little); return true;
    case 9: *out = static_cast<std::int32_t>(platform::load_u32(p, view.little)); return true;
    case 5: {
      const std::uint32_t den = platform::load_u32(p + 4, view.little);
      if (den == 0) return false;
      *out = double(platform::load_u32(p, view.little)) / double(den);
      return true;
    }
    case 10: {
      const auto den = static_cast<std::int32_t>(platform::load_u32(p + 4, view.little));
      if (den == 0) return false;
      *out = double(static_cast<std::int32_t>(platform::load_u32(p, view.little))) / double(den);
      return true;
    }
    default: return false;
  }
}

void walk_tiff_directories(const TiffView& view,
                           const std::function<void(std::uint64_t, const std::vector<TiffEntry>&)>& visit) {
  std::vector<std::uint64_t> stack{u32(view, 4)};
  std::unordered_set<std::uint64_t> taken;
  std::vector<TiffEntry> entries;
  while (!stack.empty()) {
    const std::uint64_t offset = stack.back();
    stack.pop_back();
    if (!taken.insert(offset).second) continue;
    // Every distinct offset counts toward the limit, even one outside the file. Past it the rest
    // of the stack drains unread.
    if (taken.size() > kMaxDirectories || !inside(view, offset, 2)) continue;
    const std::uint16_t n = u16(view, offset);
    entries.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint64_t at = offset + 2 + 12 * std::uint64_t(i);
      if (!inside(view, at, 12)) continue;
      TiffEntry e{u16(view, at), u16(view, at + 2), u32(view, at + 4), at + 8};
      entries.push_back(e);
      if (e.tag != kTagSubDirectories || e.count == 0) continue;
      if (e.count == 1) {
        stack.push_back(tiff_field_value(view, e));
        continue;
      }
      const std::uint64_t array = u32(view, e.field);
      for (std::uint32_t k = 0; k < e.count && k < kMaxSubDirectories; ++k) {
        const std::uint64_t element = array + 4 * std::uint64_t(k);
        if (inside(view, element, 4)) stack.push_back(u32(view, element));
      }
    }
    // `entries` is cleared for the next directory, so a visitor must copy what it wants to keep.
    visit(offset, entries);
    const std::uint64_t next_at = offset + 2 + 12 * std::uint64_t(n);
    if (inside(view, next_at, 4)) {
      const std::uint32_t next = u32(view, next_at);
      // Pushed last and so popped first: the main chain is walked to its end before the
      // sub-directories.
      if (next != 0) stack.push_back(next);
    }
  }
}

}  // namespace korvi::raw
