/*
 * Checks the block format that planes and byte arrays are spilled in, writing to a memory sink and
 * reading the same bytes back. A block is an 8-byte length followed by its data, and a plane is a
 * header block followed by a block of samples. The refusal tests also check that a failed plane
 * read leaves the target plane as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster-engine/history/spill_blocks.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc {
namespace {

using testing::MemorySink;
using testing::MemorySource;

// Builds a plane's bytes from a header of the caller's choice, so that header and sample count can
// disagree. Four bytes are written per header value.
std::vector<std::uint8_t> header_then_samples(std::vector<std::int32_t> header, std::size_t samples) {
  MemorySink sink;
  spill_write_block(sink, header.data(), header.size() * 4);
  std::vector<std::uint8_t> zeros(samples);
  spill_write_block(sink, zeros.data(), zeros.size());
  return sink.bytes;
}

TEST(SpillBlocks, plane8_round_trip_drops_stride_padding) {
  Plane8 plane = Plane8::allocate(3, 5, 0, 2);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) plane.row(r)[c] = static_cast<std::uint8_t>(r * 5 + c);
  MemorySink sink;
  ASSERT_TRUE(spill_write_plane8(sink, plane));
  // Length, three 4-byte header values, length, then 3 rows of 5 samples: 43 bytes, with no row
  // padding.
  ASSERT_EQ(sink.bytes.size(), 8u + 12 + 8 + 15);
  MemorySource source(sink.bytes);
  Plane8 back;
  ASSERT_TRUE(unspill_read_plane8(source, back));
  EXPECT_EQ(back.channels, 2);
  ASSERT_EQ(back.rows, 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(std::memcmp(back.row(r), plane.row(r), 5), 0);

  MemorySink empty_sink;
  ASSERT_TRUE(spill_write_plane8(empty_sink, Plane8()));
  MemorySource empty_source(empty_sink.bytes);
  ASSERT_TRUE(unspill_read_plane8(empty_source, back));
  EXPECT_FALSE(back.has_data());
}

TEST(SpillBlocks, plane8_reader_refuses_bad_headers_and_keeps_the_plane) {
  struct Case {
    std::vector<std::int32_t> header;
    std::size_t samples;
  };
  // The first case has the 61442 samples its header calls for, so the width itself must be
  // refused. The others have no rows, no channels, 3 samples instead of 4, and a header of 8 bytes
  // instead of 12.
  for (const Case& c : {Case{{2, 30721, 1}, 2 * 30721}, Case{{0, 5, 1}, 0}, Case{{2, 2, 0}, 4},
                        Case{{2, 2, 1}, 3}, Case{{2, 2}, 4}}) {
    MemorySource source(header_then_samples(c.header, c.samples));
    Plane8 plane = Plane8::allocate(1, 1, 9);
    EXPECT_FALSE(unspill_read_plane8(source, plane)) << c.header[0] << "x" << c.header[1];
    EXPECT_EQ(plane.row(0)[0], 9);
  }
}

TEST(SpillBlocks, plane16_round_trip_and_refusals) {
  Plane16 plane = Plane16::allocate(2, 3, 0xBEEF);
  MemorySink sink;
  ASSERT_TRUE(spill_write_plane16(sink, plane));
  MemorySource source(sink.bytes);
  Plane16 back;
  ASSERT_TRUE(unspill_read_plane16(source, back));
  ASSERT_EQ(back.sample_count(), 6u);
  EXPECT_EQ(back.row(1)[2], 0xBEEF);

  // Six 16-bit samples need 12 bytes; 11 are given.
  MemorySource bad(header_then_samples({2, 3}, 11));
  EXPECT_FALSE(unspill_read_plane16(bad, back));
  EXPECT_EQ(back.row(1)[2], 0xBEEF);
}

TEST(SpillBlocks, blocks_check_their_length) {
  MemorySink sink;
  const std::uint8_t data[3] = {1, 2, 3};
  ASSERT_TRUE(spill_write_block(sink, data, 3));
  ASSERT_TRUE(spill_write_block(sink, data, 3));
  MemorySource source(sink.bytes);
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(unspill_read_bytes(source, bytes));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  // The second block holds 3 bytes, so a given length is an exact demand, not an upper limit.
  EXPECT_FALSE(unspill_read_bytes(source, bytes, 4));
  MemorySource exact(sink.bytes);
  std::uint8_t out[2];
  EXPECT_FALSE(unspill_read_exact(exact, out, 2));
}

}  // namespace
}  // namespace photodoc
