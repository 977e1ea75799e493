#include "raster-formats/compression/lzw.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace phototiff {

namespace {

constexpr std::uint32_t kClear = 256;
constexpr std::uint32_t kEnd = 257;
constexpr std::uint32_t kFirstFree = 258;
constexpr std::uint32_t kTableSize = 4096;

// The decoder's string table: each code's prefix code, last byte, first byte
// and length, so a string is written backwards without a separate stack.
struct DecodeTable {
  std::uint16_t prefix[kTableSize];
  std::uint16_t length[kTableSize];
  std::uint8_t suffix[kTableSize];
  std::uint8_t first[kTableSize];
};

// Writes the string of `code` (length `len`) ending at `end` - 1.
inline void write_string(const DecodeTable& t, std::uint32_t code, std::uint32_t len, std::uint8_t* end) {
  std::uint8_t* p = end;
  for (std::uint32_t k = 0; k < len; ++k) {
    *--p = t.suffix[code];
    code = t.prefix[code];
  }
}

// The encoder's hash table, one per thread: each slot packs a string's key
// (prefix code x 256 + byte, 20 bits) over its code (12 bits) in one word,
// so a probe is one load; 64 KB, a quarter full at most. Refilled
// with kEmpty at every Clear, which no key and code can spell (code 4095 is
// never assigned).
constexpr std::uint32_t kSlotBits = 14;
constexpr std::uint32_t kSlots = 1u << kSlotBits;
constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
struct EncodeTable {
  std::uint32_t slots[kSlots];

  void clear() { std::memset(slots, 0xFF, sizeof slots); }
};

EncodeTable& thread_table() {
  thread_local std::unique_ptr<EncodeTable> table = std::make_unique<EncodeTable>();
  return *table;
}

// Codes most significant bit first into a 64-bit accumulator, stored a
// whole 32-bit word at a time while room allows; the last bytes one by one.
class BitWriter {
 public:
  BitWriter(std::uint8_t* out, std::uint64_t capacity) : out_(out), capacity_(capacity) {}
  // Into `grown`, whose buffer is made larger when full, up to `limit` bytes.
  BitWriter(LzwOutput& grown, std::uint64_t limit)
      : out_(grown.buffer.data()), capacity_(grown.buffer.capacity()), grown_(&grown), limit_(limit) {}

  void put(std::uint32_t code, std::uint32_t width) {
    bits_ = (bits_ << width) | code;
    count_ += width;
    if (count_ < 32) return;
    count_ -= 32;
    const auto word = static_cast<std::uint32_t>(bits_ >> count_);
    if (capacity_ - written_ >= 4) {
      out_[written_] = static_cast<std::uint8_t>(word >> 24);
      out_[written_ + 1] = static_cast<std::uint8_t>(word >> 16);
      out_[written_ + 2] = static_cast<std::uint8_t>(word >> 8);
      out_[written_ + 3] = static_cast<std::uint8_t>(word);
      written_ += 4;
    } else {
      for (int shift = 24; shift >= 0; shift -= 8) emit(static_cast<std::uint8_t>(word >> shift));
    }
  }
  void finish() {
    while (count_ >= 8) {
      count_ -= 8;
      emit(static_cast<std::uint8_t>(bits_ >> count_));
    }
    if (count_ > 0) emit(static_cast<std::uint8_t>(bits_ << (8 - count_)));
    count_ = 0;
  }
  bool overflowed() const { return overflow_; }
  std::uint64_t written() const { return written_; }

 private:
  void emit(std::uint8_t b) {
    if (written_ >= capacity_ && !grow()) {
      overflow_ = true;
      return;
    }
    out_[written_++] = b;
  }
  // Half as large again (at least 4 KiB more), the bytes so far kept.
  bool grow() {
    if (!grown_ || capacity_ >= limit_) return false;
    const std::uint64_t size = std::min(limit_, std::max(capacity_ + capacity_ / 2, capacity_ + 4096));
    std::uint8_t* larger = grown_->buffer.grow(static_cast<std::size_t>(size));
    if (!larger) return false;
    out_ = larger;
    capacity_ = grown_->buffer.capacity();
    return true;
  }

  std::uint8_t* out_;
  std::uint64_t capacity_;
  std::uint64_t written_ = 0;
  std::uint64_t bits_ = 0;
  std::uint32_t count_ = 0;
  bool overflow_ = false;
  LzwOutput* grown_ = nullptr;
  std::uint64_t limit_ = 0;
};

// The coder's state between pieces of one stream: the bytes of all the
// pieces fed in order make the code lzw_encode makes of them joined.
class Encoder {
 public:
  explicit Encoder(BitWriter& out) : out_(out), table_(thread_table()) {}

  void feed(const std::uint8_t* source, std::uint64_t length) {
    if (length == 0 || failed_) return;
    std::uint64_t i = 0;
    if (!started_) {
      table_.clear();
      out_.put(kClear, 9);
      current_ = source[0];
      started_ = true;
      i = 1;
    }
    // In locals, so that they stay in registers through the loop.
    std::uint32_t current = current_, width = width_, next = next_;
    for (; i < length; ++i) {
      const std::uint32_t b = source[i];
      const std::uint32_t key = current * 256 + b;
      std::uint32_t slot = (key * 2654435761u) >> (32 - kSlotBits);
      std::uint32_t entry = table_.slots[slot];
      while (entry != kEmpty && entry >> 12 != key) {
        slot = (slot + 1) & (kSlots - 1);
        entry = table_.slots[slot];
      }
      if (entry != kEmpty) {
        current = entry & 0xFFFu;
        continue;
      }
      out_.put(current, width);
      if (out_.overflowed()) {
        failed_ = true;
        return;
      }
      table_.slots[slot] = key << 12 | next;
      ++next;
      if (next == 4094) {
        out_.put(kClear, width);
        table_.clear();
        width = 9;
        next = kFirstFree;
      } else if (next == (1u << width) && width < 12) {
        ++width;
      }
      current = b;
    }
    current_ = current;
    width_ = width;
    next_ = next;
  }

  // The code's length; 0 when it did not fit.
  std::uint64_t finish() {
    if (failed_) return 0;
    if (!started_) {
      out_.put(kClear, 9);
      out_.put(kEnd, 9);
    } else {
      out_.put(current_, width_);
      const bool grows = next_ + 1 == (1u << width_) && width_ < 12 && next_ + 1 != 4094;
      out_.put(kEnd, grows ? width_ + 1 : width_);
    }
    out_.finish();
    return out_.overflowed() ? 0 : out_.written();
  }

 private:
  BitWriter& out_;
  EncodeTable& table_;
  std::uint32_t current_ = 0;
  std::uint32_t width_ = 9;
  std::uint32_t next_ = kFirstFree;
  bool started_ = false;
  bool failed_ = false;
};

// The code of `length` bytes; 0 when it does not fit.
std::uint64_t encode_with(const std::uint8_t* source, std::uint64_t length, BitWriter& out) {
  Encoder encoder(out);
  encoder.feed(source, length);
  return encoder.finish();
}

}  // namespace

bool lzw_decode(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                std::uint64_t expected) {
  if (!source || !destination) return false;
  if (source_length >= 2 && source[0] == 0 && source[1] == 1) return false;
  auto table = std::make_unique<DecodeTable>();
  for (std::uint32_t i = 0; i < 256; ++i) {
    table->prefix[i] = 0;
    table->suffix[i] = static_cast<std::uint8_t>(i);
    table->first[i] = static_cast<std::uint8_t>(i);
    table->length[i] = 1;
  }
  const std::uint64_t total_bits = source_length * 8;
  std::uint64_t bit = 0;
  std::uint32_t width = 9;
  std::uint32_t next = kFirstFree;
  std::int32_t previous = -1;
  std::uint64_t produced = 0;
  std::uint8_t spill[kTableSize + 1];

  while (produced < expected) {
    if (total_bits - bit < width) break;
    const std::uint64_t at = bit >> 3;
    std::uint32_t window;
    if (at + 2 < source_length) {
      window = std::uint32_t(source[at]) << 16 | std::uint32_t(source[at + 1]) << 8 | source[at + 2];
    } else {
      window = std::uint32_t(source[at]) << 16 | (at + 1 < source_length ? std::uint32_t(source[at + 1]) << 8 : 0);
    }
    const std::uint32_t code = (window >> (24 - (bit & 7) - width)) & ((1u << width) - 1);
    bit += width;

    if (code == kClear) {
      width = 9;
      next = kFirstFree;
      previous = -1;
      continue;
    }
    if (code == kEnd) break;
    const std::uint64_t room = expected - produced;
    if (previous < 0) {
      if (code > 255) return false;
      destination[produced++] = static_cast<std::uint8_t>(code);
      previous = static_cast<std::int32_t>(code);
      continue;
    }
    const auto prev = static_cast<std::uint32_t>(previous);
    std::uint8_t first;
    std::uint32_t len;
    if (code < next) {
      len = table->length[code];
      first = table->first[code];
      if (len <= room) {
        write_string(*table, code, len, destination + produced + len);
        produced += len;
      } else {
        write_string(*table, code, len, spill + len);
        std::memcpy(destination + produced, spill, room);
        produced += room;
      }
    } else if (code == next) {
      const std::uint32_t plen = table->length[prev];
      first = table->first[prev];
      len = plen + 1;
      write_string(*table, prev, plen, spill + plen);
      spill[plen] = first;
      const std::uint64_t take = std::min<std::uint64_t>(len, room);
      std::memcpy(destination + produced, spill, take);
      produced += take;
    } else {
      return false;
    }
    if (next < kTableSize) {
      table->prefix[next] = static_cast<std::uint16_t>(prev);
      table->suffix[next] = first;
      table->first[next] = table->first[prev];
      table->length[next] = static_cast<std::uint16_t>(std::min<std::uint32_t>(table->length[prev] + 1, 0xFFFF));
      ++next;
      if (next == (1u << width) - 1 && width < 12) ++width;
    }
    previous = static_cast<std::int32_t>(code);
  }
  return produced == expected;
}

std::uint64_t lzw_encode(const std::uint8_t* source, std::uint64_t length, std::uint8_t* destination,
                         std::uint64_t capacity) {
  if (!destination || (!source && length > 0)) return 0;
  BitWriter out(destination, capacity);
  return encode_with(source, length, out);
}

bool lzw_encode(const std::uint8_t* source, std::uint64_t length, LzwOutput& out) {
  out.size = 0;
  if (!source && length > 0) return false;
  BitWriter writer(out, lzw_encode_bound(length));
  out.size = encode_with(source, length, writer);
  return out.size > 0;
}

bool lzw_encode_rows(std::uint64_t rows, std::uint64_t row_bytes,
                     const std::function<const std::uint8_t*(std::uint64_t)>& row, LzwOutput& out) {
  out.size = 0;
  BitWriter writer(out, lzw_encode_bound(rows * row_bytes));
  Encoder encoder(writer);
  for (std::uint64_t r = 0; r < rows; ++r) {
    const std::uint8_t* bytes = row(r);
    if (bytes == nullptr && row_bytes > 0) return false;
    encoder.feed(bytes, row_bytes);
  }
  out.size = encoder.finish();
  return out.size > 0;
}

void lzw_compress(const std::uint8_t* source, std::uint64_t length, std::vector<std::uint8_t>& out) {
  out.resize(lzw_encode_bound(length));
  out.resize(lzw_encode(source, length, out.data(), out.size()));
}

}  // namespace phototiff
