// Finding the largest usable JPEG inside raw files: TIFF directories first,
// then a bounded byte scan; damaged structure never reads outside the file.

#include "raw/decode/embedded_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A complete JPEG of about `payload` entropy bytes; `frame` 0xC0 is lossy,
// 0xC3 lossless.
Bytes jpeg(std::size_t payload, std::uint8_t frame = 0xC0, std::uint8_t fill = 0x11) {
  Bytes b = {0xFF, 0xD8, 0xFF, frame, 0x00, 0x0B, 8, 0, 1, 0, 1, 1, 1, 0x11, 0,
             0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0};
  for (std::size_t i = 0; i < payload; ++i) b.push_back(i % 97 == 5 ? 0xFF : fill), b.push_back(i % 97 == 5 ? 0x00 : fill);
  b.insert(b.end(), {0xFF, 0xD0, 0x22, 0xFF, 0xD9});
  return b;
}

// A little-endian TIFF with the given directories; each directory is a list
// of (tag, type, count, value) entries; a directory's next link is the
// following one unless `chain` is false.
struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};
struct Tiff {
  Bytes bytes{'I', 'I', 42, 0, 8, 0, 0, 0};
  // Appends a directory at the end, returns its offset; `next` is its link.
  std::uint32_t directory(const std::vector<Entry>& entries, std::uint32_t next = 0) {
    const std::uint32_t at = std::uint32_t(bytes.size());
    put16(std::uint16_t(entries.size()));
    for (const Entry& e : entries) {
      put16(e.tag);
      put16(e.type);
      put32(e.count);
      put32(e.value);
    }
    put32(next);
    return at;
  }
  std::uint32_t blob(const Bytes& b) {
    const std::uint32_t at = std::uint32_t(bytes.size());
    bytes.insert(bytes.end(), b.begin(), b.end());
    return at;
  }
  void put16(std::uint16_t v) { bytes.insert(bytes.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
  void put32(std::uint32_t v) { put16(std::uint16_t(v)), put16(std::uint16_t(v >> 16)); }
  void set32(std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
};

std::optional<korvi::raw::KorviPreviewCandidate> find(const Bytes& b) {
  return korvi::raw::find_embedded_preview(b.data(), b.size());
}

TEST(EmbeddedPreview, the_full_size_preview_in_a_sub_directory_beats_the_thumbnail) {
  Tiff t;
  t.bytes.resize(8);
  const Bytes thumb = jpeg(40), big = jpeg(4000);
  const std::uint32_t thumb_at = t.blob(thumb), big_at = t.blob(big);
  const std::uint32_t sub = t.directory({{259, 3, 1, 7}, {273, 4, 1, big_at}, {279, 4, 1, std::uint32_t(big.size())}});
  const std::uint32_t first =
      t.directory({{330, 4, 1, sub}, {513, 4, 1, thumb_at}, {514, 4, 1, std::uint32_t(thumb.size())}});
  t.set32(4, first);
  const auto found = find(t.bytes);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->offset, big_at);
  EXPECT_EQ(found->length, big.size());
}

TEST(EmbeddedPreview, lossless_and_cut_short_candidates_are_passed_over) {
  Tiff t;
  const Bytes raw_data = jpeg(3000, 0xC3), preview = jpeg(500), cut = jpeg(2000);
  const std::uint32_t raw_at = t.blob(raw_data), preview_at = t.blob(preview), cut_at = t.blob(cut);
  const std::uint32_t first = t.directory({{259, 3, 1, 7},
                                           {273, 4, 1, raw_at},
                                           {279, 4, 1, std::uint32_t(raw_data.size())},
                                           {513, 4, 1, cut_at},
                                           {514, 4, 1, std::uint32_t(cut.size() - 10)}},
                                          0);
  const std::uint32_t second = t.directory({{513, 4, 1, preview_at}, {514, 4, 1, std::uint32_t(preview.size())}});
  t.set32(first + 2 + 12 * 5, second);
  t.set32(4, first);
  const auto found = find(t.bytes);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->offset, preview_at);
}

TEST(EmbeddedPreview, without_directories_the_scan_finds_the_first_of_the_longest) {
  Bytes file = {'x', 'y', 'z'};
  const Bytes a = jpeg(300), b = jpeg(300), small = jpeg(10);
  const std::size_t a_at = file.size();
  file.insert(file.end(), a.begin(), a.end());
  file.insert(file.end(), b.begin(), b.end());
  file.insert(file.end(), small.begin(), small.end());
  const auto found = find(file);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->offset, a_at);
  EXPECT_EQ(found->length, a.size());
  // A plain JPEG file is its own preview.
  const auto whole = find(a);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->offset, 0u);
  EXPECT_EQ(whole->length, a.size());
}

TEST(EmbeddedPreview, damaged_structures_are_cut_short_and_never_read_outside) {
  // A directory that links to itself is read once; then the scan runs.
  Tiff loop;
  const Bytes p = jpeg(100);
  const std::uint32_t p_at = loop.blob(p);
  const std::uint32_t d = loop.directory({{513, 4, 1, p_at}, {514, 4, 1, std::uint32_t(p.size())}});
  loop.set32(d + 2 + 24, d);
  loop.set32(4, d);
  ASSERT_TRUE(find(loop.bytes));
  // "II*\0" with only six bytes: no walk, no preview.
  EXPECT_FALSE(find(Bytes{'I', 'I', 42, 0, 8, 0}));
  EXPECT_FALSE(find(Bytes{0xFF, 0xD8, 0xFF}));
  // Entries, offsets and sub-directory arrays pointing anywhere.
  Tiff wild;
  const std::uint32_t w = wild.directory({{330, 4, 50, 0xFFFFFFF0u},
                                          {330, 4, 1, 0x7FFFFFFFu},
                                          {513, 4, 1, 0xFFFFFF00u},
                                          {514, 4, 1, 0xFFFFFFFFu},
                                          {273, 4, 1, 4},
                                          {279, 4, 1, 0xFFFFFFFFu},
                                          {259, 3, 1, 7}},
                                         0xFFFF0000u);
  wild.set32(4, w);
  wild.put16(9999);  // a count promising entries past the end
  EXPECT_FALSE(find(wild.bytes));
  // Truncations of a real structure at every length.
  Tiff full;
  const Bytes q = jpeg(200);
  const std::uint32_t q_at = full.blob(q);
  full.set32(4, full.directory({{513, 4, 1, q_at}, {514, 4, 1, std::uint32_t(q.size())}}));
  for (std::size_t n = 0; n <= full.bytes.size(); ++n) {
    const Bytes cut(full.bytes.begin(), full.bytes.begin() + std::ptrdiff_t(n));
    const auto found = korvi::raw::find_embedded_preview(cut.data(), cut.size());
    if (found) ASSERT_LE(found->offset + found->length, n);
  }
}

TEST(EmbeddedPreview, short_typed_offsets_of_big_endian_files_are_read_as_short) {
  // Big-endian, strip offset stored as SHORT in the first two bytes of its
  // field: the directory's JPEG is found, not a larger unreferenced one.
  Bytes file = {'M', 'M', 0, 42, 0, 0, 0, 8};
  const Bytes named = jpeg(100), stray = jpeg(900);
  const std::uint16_t entries = 3;
  const std::size_t dir = file.size();
  file.resize(dir + 2 + 12 * entries + 4);
  const std::uint32_t named_at = std::uint32_t(file.size());
  file.insert(file.end(), named.begin(), named.end());
  file.insert(file.end(), stray.begin(), stray.end());
  auto be16 = [&](std::size_t at, std::uint16_t v) { file[at] = std::uint8_t(v >> 8), file[at + 1] = std::uint8_t(v); };
  auto be32 = [&](std::size_t at, std::uint32_t v) { be16(at, std::uint16_t(v >> 16)), be16(at + 2, std::uint16_t(v)); };
  be16(dir, entries);
  const std::uint16_t tags[3][2] = {{259, 3}, {273, 3}, {279, 4}};
  for (int i = 0; i < 3; ++i) {
    const std::size_t e = dir + 2 + 12 * std::size_t(i);
    be16(e, tags[i][0]);
    be16(e + 2, tags[i][1]);
    be32(e + 4, 1);
    if (tags[i][1] == 3) be16(e + 8, std::uint16_t(i == 0 ? 7 : named_at));
    else be32(e + 8, std::uint32_t(named.size()));
  }
  const auto found = find(file);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->offset, named_at);
}

TEST(EmbeddedPreview, the_jpeg_walk_needs_a_lossy_frame_and_an_end_marker) {
  const Bytes good = jpeg(50);
  const auto extent = korvi::raw::korvi_raw_jpeg_extent(good.data(), good.size(), 0, good.size());
  ASSERT_TRUE(extent);
  EXPECT_TRUE(extent->lossy_frame);
  EXPECT_EQ(extent->length, good.size());
  EXPECT_FALSE(korvi::raw::korvi_raw_jpeg_extent(good.data(), good.size(), 0, good.size() - 1));
  const Bytes lossless = jpeg(50, 0xC3);
  EXPECT_FALSE(korvi::raw::korvi_raw_jpeg_extent(lossless.data(), lossless.size(), 0, lossless.size()));
  Bytes no_frame = good;
  no_frame[3] = 0xE0;  // an application segment instead of the frame header
  const auto unframed = korvi::raw::korvi_raw_jpeg_extent(no_frame.data(), no_frame.size(), 0, no_frame.size());
  ASSERT_TRUE(unframed);
  EXPECT_FALSE(unframed->lossy_frame);
  EXPECT_FALSE(korvi::raw::korvi_raw_jpeg_extent(good.data(), good.size(), good.size() - 2, 100));
}

}  // namespace
