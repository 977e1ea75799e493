/*
 * Appends strips and blocks to the sink at once but holds the directory entries back until the
 * file is finished. Callers append payloads first, put the returned offsets into entries, and
 * finish last. finish_entries then writes each value longer than 4 bytes, notes where it went,
 * writes the directory and patches the header. A failed write sticks in good_, after which nothing
 * more is written.
 */
#include "raster-formats/tiff/tiff_builder.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

namespace {

// The last four bytes are the directory's offset, zero until finish_entries knows it.
constexpr std::uint8_t kHeader[8] = {0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 0};

}  // namespace

TiffBuilder::TiffBuilder() { write(kHeader, sizeof kHeader); }

TiffBuilder::TiffBuilder(ByteSink& sink) : sink_(&sink) { write(kHeader, sizeof kHeader); }

bool TiffBuilder::write(const std::uint8_t* data, std::size_t size) {
  good_ = good_ && sink_->write(data, size);
  return good_;
}

void TiffBuilder::pad_even() {
  const std::uint8_t zero = 0;
  if (sink_->size() & 1) write(&zero, 1);
}

// With 13 bytes in the sink, one zero is added and 14 returned. An offset comes back even when the
// write fails, so good() has to be asked.
std::uint32_t TiffBuilder::append_payload(const std::uint8_t* data, std::uint64_t length) {
  pad_even();
  const auto offset = static_cast<std::uint32_t>(sink_->size());
  write(data, static_cast<std::size_t>(length));
  return offset;
}

void TiffBuilder::add_short(std::uint16_t tag, std::uint16_t value) { add_shorts(tag, {value}); }

void TiffBuilder::add_shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
  Entry e{tag, kTypeShort, static_cast<std::uint32_t>(values.size()), {}, 0, {}};
  for (std::uint16_t v : values) platform::append_be16(&e.payload, v);
  entries_.push_back(std::move(e));
}

void TiffBuilder::add_long(std::uint16_t tag, std::uint32_t value) { add_longs(tag, {value}); }

void TiffBuilder::add_longs(std::uint16_t tag, const std::vector<std::uint32_t>& values) {
  Entry e{tag, kTypeLong, static_cast<std::uint32_t>(values.size()), {}, 0, {}};
  for (std::uint32_t v : values) platform::append_be32(&e.payload, v);
  entries_.push_back(std::move(e));
}

void TiffBuilder::add_rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
  Entry e{tag, kTypeRational, 1, {}, 0, {}};
  platform::append_be32(&e.payload, numerator);
  platform::append_be32(&e.payload, denominator);
  entries_.push_back(std::move(e));
}

// The count includes the closing zero: "abc" has count 4 and fits inside its entry, while "abcd"
// has 5 and is written apart.
void TiffBuilder::add_ascii(std::uint16_t tag, const std::string& text) {
  Entry e{tag, kTypeAscii, static_cast<std::uint32_t>(text.size() + 1), Bytes(text.begin(), text.end()), 0, {}};
  e.payload.push_back(0);
  entries_.push_back(std::move(e));
}

void TiffBuilder::add_bytes(std::uint16_t tag, Bytes bytes, std::uint16_t type) {
  // The count is in bytes, which suits types of one byte per value, and is read before the move
  // empties `bytes`.
  const auto count = static_cast<std::uint32_t>(bytes.size());
  entries_.push_back({tag, type, count, std::move(bytes), 0, {}});
}

// With a size of 4 or less, finish_entries would pass the entry over and never call `stream`.
void TiffBuilder::add_streamed(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint64_t size,
                               std::function<bool(ByteSink&)> stream) {
  entries_.push_back({tag, type, count, {}, size, std::move(stream)});
}

// Must add up exactly as finish_entries writes. Starting from 8 bytes, one 5-byte payload gives
// 13, padded to 14, and the directory adds 2 + 12 + 4, so 32. Sorting does not change the sum, as
// every large payload ends up padded to even.
std::uint64_t TiffBuilder::finished_size() const {
  std::uint64_t size = sink_->size();
  for (const Entry& e : entries_) {
    if (e.payload_size() <= 4) continue;
    size += size & 1;
    size += e.payload_size();
  }
  size += size & 1;
  return size + 2 + 12 * entries_.size() + 4;
}

bool TiffBuilder::finish_entries() {
  // TIFF wants tags in ascending order; entries with equal tags keep the order they were added in.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  std::vector<std::uint32_t> offsets(entries_.size(), 0);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.payload_size() <= 4) continue;
    pad_even();
    offsets[i] = static_cast<std::uint32_t>(sink_->size());
    if (e.stream) {
      // A stream that writes more or fewer bytes than promised fails the file, since finished_size
      // was worked out from that promise.
      good_ = good_ && e.stream(*sink_) && sink_->size() == offsets[i] + e.streamed_size;
      e.stream = nullptr;
      e.payload.assign(5, 0);  // still "large" for the directory below
    } else {
      write(e.payload.data(), e.payload.size());
      // The swap frees the buffer at once, where clear would keep its capacity; the 5 bytes only
      // mark the entry as large.
      Bytes().swap(e.payload);
      e.payload.resize(5);
    }
  }
  pad_even();
  const auto ifd = static_cast<std::uint32_t>(sink_->size());
  Bytes directory;
  directory.reserve(2 + 12 * entries_.size() + 4);
  platform::append_be16(&directory, static_cast<std::uint32_t>(entries_.size()));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    platform::append_be16(&directory, e.tag);
    platform::append_be16(&directory, e.type);
    platform::append_be32(&directory, e.count);
    if (e.payload.size() > 4) {
      platform::append_be32(&directory, offsets[i]);
    } else {
      // Short values sit at the left of the four bytes: a SHORT of 1 becomes 00 01 00 00.
      directory.insert(directory.end(), e.payload.begin(), e.payload.end());
      for (std::size_t k = e.payload.size(); k < 4; ++k) directory.push_back(0);
    }
  }
  platform::append_be32(&directory, 0);
  write(directory.data(), directory.size());
  const std::uint8_t pointer[4] = {static_cast<std::uint8_t>(ifd >> 24), static_cast<std::uint8_t>(ifd >> 16),
                                   static_cast<std::uint8_t>(ifd >> 8), static_cast<std::uint8_t>(ifd)};
  good_ = good_ && sink_->write_at(4, pointer, 4);
  entries_.clear();
  return good_;
}

Bytes TiffBuilder::finish() {
  if (sink_ == &memory_) bytes_.reserve(static_cast<std::size_t>(finished_size()));
  finish_entries();
  Bytes out = std::move(bytes_);
  bytes_.clear();
  return out;
}

bool TiffBuilder::finish_streaming() { return finish_entries(); }

}  // namespace phototiff
