/*
 * Checks that integers of 1, 2, 4 and 8 bytes are appended, stored and loaded in either byte
 * order, and that the fixed-width shorthands agree with those layouts. Known bytes beside the
 * written ones show whether a call disturbs its neighbours.
 */
#include "platform/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteOrder, each_width_reads_and_writes_in_both_orders) {
  struct Case {
    std::uint64_t value;
    int bytes;
    bool little;
    Bytes stored;
  } cases[] = {
      {0x12, 1, false, {0x12}},
      {0x1234, 2, false, {0x12, 0x34}},
      {0x1234, 2, true, {0x34, 0x12}},
      {0x04300000, 4, false, {0x04, 0x30, 0x00, 0x00}},
      {0x04300000, 4, true, {0x00, 0x00, 0x30, 0x04}},
      {0x0102030405060708, 8, false, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0x0102030405060708, 8, true, {8, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    Bytes appended = {7};
    platform::append_uint(&appended, c.value, c.bytes, c.little);
    EXPECT_EQ(Bytes(appended.begin() + 1, appended.end()), c.stored) << c.value;
    EXPECT_EQ(appended.front(), 7) << "appending keeps what was there";

    // One spare 0xEE on each side: a two-byte value goes to elements 1 and 2 of four.
    Bytes stored(c.stored.size() + 2, 0xEE);
    platform::store_uint(stored.data() + 1, c.value, c.bytes, c.little);
    EXPECT_EQ(Bytes(stored.begin() + 1, stored.end() - 1), c.stored) << c.value;
    EXPECT_EQ(stored.back(), 0xEE) << "storing writes only its own bytes";

    EXPECT_EQ(platform::load_uint(c.stored.data(), c.bytes, c.little), c.value) << c.value;
  }
}

TEST(ByteOrder, big_endian_shorthands_put_the_most_significant_byte_first) {
  Bytes bytes = {7};
  platform::append_be32(&bytes, 70254592);
  platform::append_be16(&bytes, 0xABCD);
  // 70254592 is 0x04300000, hence 04 30 00 00 after the leading 7.
  EXPECT_EQ(bytes, (Bytes{7, 0x04, 0x30, 0x00, 0x00, 0xAB, 0xCD}));
  EXPECT_EQ(platform::load_be32(bytes.data() + 1), 70254592u);
  EXPECT_EQ(platform::load_be16(bytes.data() + 5), 0xABCD);
  platform::store_be32(bytes.data() + 1, 0xDEADBEEF);
  EXPECT_EQ(bytes, (Bytes{7, 0xDE, 0xAD, 0xBE, 0xEF, 0xAB, 0xCD}));
  // The same four bytes read in little-endian order, DE AD BE EF, give the value reversed.
  EXPECT_EQ(platform::load_u32(bytes.data() + 1, true), 0xEFBEADDEu);
}

}  // namespace
