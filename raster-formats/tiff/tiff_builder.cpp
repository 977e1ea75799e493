#include "raster-formats/tiff/tiff_builder.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

namespace {

void pad_even(Bytes& bytes) {
  if (bytes.size() & 1) bytes.push_back(0);
}

}  // namespace

TiffBuilder::TiffBuilder() : bytes_{0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 0} {}

std::uint32_t TiffBuilder::append_payload(const std::uint8_t* data, std::uint64_t length) {
  pad_even(bytes_);
  const auto offset = static_cast<std::uint32_t>(bytes_.size());
  bytes_.insert(bytes_.end(), data, data + length);
  return offset;
}

void TiffBuilder::add_short(std::uint16_t tag, std::uint16_t value) { add_shorts(tag, {value}); }

void TiffBuilder::add_shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
  Entry e{tag, kTypeShort, static_cast<std::uint32_t>(values.size()), {}};
  for (std::uint16_t v : values) platform::append_be16(&e.payload, v);
  entries_.push_back(std::move(e));
}

void TiffBuilder::add_long(std::uint16_t tag, std::uint32_t value) { add_longs(tag, {value}); }

void TiffBuilder::add_longs(std::uint16_t tag, const std::vector<std::uint32_t>& values) {
  Entry e{tag, kTypeLong, static_cast<std::uint32_t>(values.size()), {}};
  for (std::uint32_t v : values) platform::append_be32(&e.payload, v);
  entries_.push_back(std::move(e));
}

void TiffBuilder::add_rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
  Entry e{tag, kTypeRational, 1, {}};
  platform::append_be32(&e.payload, numerator);
  platform::append_be32(&e.payload, denominator);
  entries_.push_back(std::move(e));
}

void TiffBuilder::add_ascii(std::uint16_t tag, const std::string& text) {
  Entry e{tag, kTypeAscii, static_cast<std::uint32_t>(text.size() + 1), Bytes(text.begin(), text.end())};
  e.payload.push_back(0);
  entries_.push_back(std::move(e));
}

void TiffBuilder::add_bytes(std::uint16_t tag, Bytes bytes, std::uint16_t type) {
  const auto count = static_cast<std::uint32_t>(bytes.size());
  entries_.push_back({tag, type, count, std::move(bytes)});
}

std::uint64_t TiffBuilder::finished_size() const {
  std::uint64_t size = bytes_.size();
  for (const Entry& e : entries_) {
    if (e.payload.size() <= 4) continue;
    size += size & 1;
    size += e.payload.size();
  }
  size += size & 1;
  return size + 2 + 12 * entries_.size() + 4;
}

Bytes TiffBuilder::finish() {
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  std::vector<std::uint32_t> offsets(entries_.size(), 0);
  bytes_.reserve(static_cast<std::size_t>(finished_size()));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].payload.size() <= 4) continue;
    pad_even(bytes_);
    offsets[i] = static_cast<std::uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), entries_[i].payload.begin(), entries_[i].payload.end());
    Bytes().swap(entries_[i].payload);
    entries_[i].payload.resize(5);  // still "large" for the directory below
  }
  pad_even(bytes_);
  const auto ifd = static_cast<std::uint32_t>(bytes_.size());
  platform::append_be16(&bytes_, static_cast<std::uint32_t>(entries_.size()));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    platform::append_be16(&bytes_, e.tag);
    platform::append_be16(&bytes_, e.type);
    platform::append_be32(&bytes_, e.count);
    if (e.payload.size() > 4) {
      platform::append_be32(&bytes_, offsets[i]);
    } else {
      bytes_.insert(bytes_.end(), e.payload.begin(), e.payload.end());
      for (std::size_t k = e.payload.size(); k < 4; ++k) bytes_.push_back(0);
    }
  }
  platform::append_be32(&bytes_, 0);
  bytes_[4] = static_cast<std::uint8_t>(ifd >> 24);
  bytes_[5] = static_cast<std::uint8_t>(ifd >> 16);
  bytes_[6] = static_cast<std::uint8_t>(ifd >> 8);
  bytes_[7] = static_cast<std::uint8_t>(ifd);
  entries_.clear();
  Bytes out = std::move(bytes_);
  bytes_.clear();
  return out;
}

}  // namespace phototiff
