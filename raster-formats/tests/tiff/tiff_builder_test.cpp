// The big-endian TIFF container the writer fills: payload placement, tag
// order and the directory.

#include <gtest/gtest.h>

#include "raster-formats/tiff/tiff_builder.h"
#include "raster-formats/tiff/tiff_container.h"

namespace {

using phototiff::Bytes;
using phototiff::TiffBuilder;

// The whole file is compared byte for byte: 8 header bytes, a 2-byte count, one 12-byte entry and
// a 4-byte zero that ends the directory chain, 26 bytes in all. The SHORT value sits at the front
// of its 4-byte field (0, 1, 0, 0), as a big-endian file requires.
TEST(TiffBuilder, one_short_entry_gives_the_header_and_a_directory_at_offset_eight) {
  TiffBuilder b;
  b.add_short(274, 1);
  const Bytes file = b.finish();
  const Bytes expected = {'M', 'M', 0, 42, 0, 0, 0, 8,  // header
                          0, 1,                         // one entry
                          0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 1, 0, 0,  // 274 SHORT 1 = 1
                          0, 0, 0, 0};
  EXPECT_EQ(file, expected);
}

TEST(TiffBuilder, entries_sort_by_tag_and_large_payloads_land_at_even_offsets) {
  TiffBuilder b;
  const std::uint8_t odd[] = {1, 2, 3};
  EXPECT_EQ(b.append_payload(odd, 3), 8u);
  // The first payload fills bytes 8 to 10, so the next free byte is 11 and the second one has to
  // start at 12.
  EXPECT_EQ(b.append_payload(odd, 1), 12u) << "padded to an even offset";
  // The tags go in out of numeric order (279, 256, 305, 306, 282), so the sorted list read back
  // below must come from the builder.
  b.add_longs(279, {5, 6});
  b.add_long(256, 9);
  b.add_ascii(305, "abc");    // count 4: inline
  b.add_ascii(306, "abcd");   // count 5: payload area
  b.add_rational(282, 300, 1);
  // The size is asked for before finish(), so it has to count the directory and the padding that
  // are still to be written.
  const std::uint64_t predicted = b.finished_size();
  const Bytes file = b.finish();
  EXPECT_EQ(file.size(), predicted);

  phototiff::TiffBytes view{file.data(), file.size()};
  ASSERT_TRUE(phototiff::check_tiff_header(view));
  phototiff::TiffIfd ifd;
  ASSERT_TRUE(phototiff::read_ifd(view, view.first_ifd, ifd));
  std::vector<std::uint16_t> tags;
  for (const auto& e : ifd.entries) tags.push_back(e.tag);
  EXPECT_EQ(tags, (std::vector<std::uint16_t>{256, 279, 282, 305, 306}));
  EXPECT_EQ(view.first_ifd % 2, 0u);
  for (const auto& e : ifd.entries) {
    // Up to four bytes sit in the field itself, which then holds no offset: tag 256 keeps its
    // value 9 there, and 9 is odd.
    if (e.payload.size() > 4) {
      EXPECT_EQ(e.value_or_offset % 2, 0u) << e.tag;
    }
  }
  EXPECT_EQ(phototiff::get_ascii(ifd, 305), "abc");
  EXPECT_EQ(phototiff::get_ascii(ifd, 306), "abcd");
  const phototiff::TiffEntry* rational = phototiff::find_entry(ifd, 282);
  ASSERT_TRUE(rational);
  // 300 is 0x012C, stored as numerator and then denominator, four big-endian bytes each.
  EXPECT_EQ(rational->payload, (Bytes{0, 0, 1, 0x2C, 0, 0, 0, 1}));
  EXPECT_EQ(phototiff::get_uints(ifd, 279), (std::vector<std::uint32_t>{5, 6}));
}

}  // namespace
