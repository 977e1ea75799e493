// LZW, PackBits and DEFLATE as the layered formats use them: exact output
// sizes, round trips, and streams that must be refused.

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "raster-formats/compression/inflate.h"
#include "raster-formats/compression/lzw.h"
#include "raster-formats/compression/packbits.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/fixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes random_bytes(std::size_t n, unsigned seed, int range = 256) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> dist(0, range - 1);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(dist(rng));
  return out;
}

TEST(Lzw, an_empty_input_encodes_to_clear_and_end_and_decodes_to_nothing) {
  std::uint8_t out[8] = {};
  ASSERT_EQ(phototiff::lzw_encode(nullptr, 0, out, sizeof out), 3u);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x80, 0x40, 0x40}));
  std::uint8_t none = 0;
  EXPECT_TRUE(phototiff::lzw_decode(out, 3, &none, 0));
  EXPECT_EQ(phototiff::lzw_encode(nullptr, 0, out, 2), 0u);
}

TEST(Lzw, inputs_of_every_kind_round_trip_within_the_bound) {
  struct Case {
    const char* name;
    Bytes input;
  };
  const Case cases[] = {
      {"one byte", {42}},
      {"random MiB", random_bytes(1 << 20, 1)},
      {"few symbols", random_bytes(300000, 2, 3)},
      {"one repeated byte (Clear mid-stream)", Bytes(2000000, 7)},
      {"ramp", [] {
         Bytes b(70000);
         for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 / 3);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    Bytes packed;
    phototiff::lzw_compress(c.input.data(), c.input.size(), packed);
    ASSERT_FALSE(packed.empty()) << c.name;
    EXPECT_LE(packed.size(), phototiff::lzw_encode_bound(c.input.size())) << c.name;
    Bytes back(c.input.size(), 0xAA);
    ASSERT_TRUE(phototiff::lzw_decode(packed.data(), packed.size(), back.data(), back.size())) << c.name;
    EXPECT_EQ(back, c.input) << c.name;
  }
}

// The kept buffer gives the same code as the fixed one, grows only as far as
// the code needs, and serves a later code without growing again.
TEST(Lzw, a_kept_buffer_grows_to_its_code_and_is_reused) {
  struct Case {
    const char* name;
    Bytes input;
    bool packs;  // the code is well below the bound
  };
  const Case cases[] = {
      {"empty", {}, true},
      {"random MiB", random_bytes(1 << 20, 4), false},
      {"one repeated byte", Bytes(1 << 20, 9), true},
      {"few symbols", random_bytes(300000, 5, 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected(phototiff::lzw_encode_bound(c.input.size()));
    expected.resize(phototiff::lzw_encode(c.input.data(), c.input.size(), expected.data(), expected.size()));
    ASSERT_FALSE(expected.empty());
    phototiff::LzwOutput kept;
    ASSERT_TRUE(phototiff::lzw_encode(c.input.data(), c.input.size(), kept));
    EXPECT_EQ(Bytes(kept.data(), kept.data() + kept.size), expected);
    // Whole pages, so up to one past the bound.
    EXPECT_LE(kept.buffer.capacity(), phototiff::lzw_encode_bound(c.input.size()) + 4096);
    if (c.packs) EXPECT_LT(kept.buffer.capacity(), expected.size() * 2 + 8192);
    const std::uint8_t* buffer = kept.data();
    const std::uint64_t capacity = kept.buffer.capacity();
    ASSERT_TRUE(phototiff::lzw_encode(c.input.data(), c.input.size(), kept));
    EXPECT_EQ(kept.data(), buffer);
    EXPECT_EQ(kept.buffer.capacity(), capacity);
    EXPECT_EQ(kept.size, expected.size());
  }
  phototiff::LzwOutput kept;
  EXPECT_FALSE(phototiff::lzw_encode(nullptr, 5, kept));
  EXPECT_EQ(kept.size, 0u);
}

// Rows handed to the coder one at a time make the code of the rows joined,
// whatever the row length against the string table's Clear points.
TEST(Lzw, rows_coded_one_at_a_time_give_the_code_of_the_rows_joined) {
  struct Case {
    const char* name;
    Bytes input;
    std::uint64_t row_bytes;
  };
  const Case cases[] = {
      {"no rows", {}, 17},
      {"one byte a row", random_bytes(5000, 6, 4), 1},
      {"random rows", random_bytes(36000 * 9, 7), 36000},
      {"one repeated byte (Clear across rows)", Bytes(2999 * 200, 3), 2999},
      {"few symbols, rows of odd length", random_bytes(7 * 4001, 8, 3), 4001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    phototiff::LzwOutput joined;
    ASSERT_TRUE(phototiff::lzw_encode(c.input.data(), c.input.size(), joined));
    const std::uint64_t rows = c.input.size() / c.row_bytes;
    Bytes row;
    const auto row_of = [&](std::uint64_t r) -> const std::uint8_t* {
      // A copy of its own, as a writer fills one row buffer again and again.
      row.assign(c.input.begin() + static_cast<std::ptrdiff_t>(r * c.row_bytes),
                 c.input.begin() + static_cast<std::ptrdiff_t>((r + 1) * c.row_bytes));
      return row.data();
    };
    phototiff::LzwOutput by_rows;
    ASSERT_TRUE(phototiff::lzw_encode_rows(rows, c.row_bytes, row_of, by_rows));
    EXPECT_EQ(Bytes(by_rows.data(), by_rows.data() + by_rows.size), Bytes(joined.data(), joined.data() + joined.size));
  }
  phototiff::LzwOutput refused;
  EXPECT_FALSE(phototiff::lzw_encode_rows(2, 4, [](std::uint64_t) -> const std::uint8_t* { return nullptr; }, refused));
  EXPECT_EQ(refused.size, 0u);
}

TEST(Lzw, damaged_streams_are_refused) {
  const Bytes input = random_bytes(5000, 3);
  Bytes packed;
  phototiff::lzw_compress(input.data(), input.size(), packed);
  Bytes out(input.size());
  // Ends early.
  EXPECT_FALSE(phototiff::lzw_decode(packed.data(), packed.size() / 2, out.data(), out.size()));
  // Old-style streams (least significant bit first) start 00 01.
  const Bytes old_style = {0x00, 0x01, 0x20, 0x40};
  EXPECT_FALSE(phototiff::lzw_decode(old_style.data(), old_style.size(), out.data(), 4));
  // A code beyond the table: Clear, then the 9-bit code 300.
  const Bytes beyond = {0x80, 0x4B, 0x00, 0x00};
  EXPECT_FALSE(phototiff::lzw_decode(beyond.data(), beyond.size(), out.data(), 4));
  // Trailing codes after the destination is full are not read.
  EXPECT_TRUE(phototiff::lzw_decode(packed.data(), packed.size(), out.data(), 100));
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 100, input.begin()));
}

TEST(PackBits, runs_and_literals_are_cut_as_documented) {
  struct Case {
    const char* name;
    Bytes input;
    Bytes encoded;
  };
  Bytes run130(130, 'A');
  Bytes after_run = {static_cast<std::uint8_t>(-127), 'A', 1, 'A', 'A'};
  const Case cases[] = {
      {"130 equal bytes", run130, after_run},
      {"A A B", {'A', 'A', 'B'}, {2, 'A', 'A', 'B'}},
      {"x y y y", {'x', 'y', 'y', 'y'}, {0, 'x', static_cast<std::uint8_t>(-2), 'y'}},
  };
  for (const Case& c : cases) {
    Bytes out;
    phototiff::packbits_encode(c.input.data(), c.input.size(), out);
    EXPECT_EQ(out, c.encoded) << c.name;
    Bytes back(c.input.size());
    EXPECT_TRUE(phototiff::packbits_decode(out.data(), out.size(), back.data(), back.size())) << c.name;
    EXPECT_EQ(back, c.input) << c.name;
  }
  const Bytes input = random_bytes(100000, 4, 4);
  Bytes packed;
  phototiff::packbits_encode(input.data(), input.size(), packed);
  Bytes back(input.size());
  ASSERT_TRUE(phototiff::packbits_decode(packed.data(), packed.size(), back.data(), back.size()));
  EXPECT_EQ(back, input);
}

// The encoding as the rule states it, a byte at a time: a repeat for three
// or more equal bytes (at most 128), else a literal that takes its first
// byte and stops before the next three equal bytes or after 128.
Bytes packbits_by_the_rule(const Bytes& s) {
  Bytes out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t run = 1;
    while (run < 128 && i + run < s.size() && s[i + run] == s[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<std::uint8_t>(1 - static_cast<int>(run)));
      out.push_back(s[i]);
      i += run;
      continue;
    }
    const std::size_t start = i;
    std::size_t literal = 0;
    while (literal < 128 && i < s.size()) {
      if (literal > 0 && i + 2 < s.size() && s[i] == s[i + 1] && s[i] == s[i + 2]) break;
      ++i;
      ++literal;
    }
    out.push_back(static_cast<std::uint8_t>(literal - 1));
    out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(start), s.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return out;
}

// The encoder scans eight bytes at a time; its bytes are the rule's for
// every length and mix of runs, and its size alone matches them.
TEST(PackBits, the_encoding_is_the_rules_byte_for_byte_at_every_length) {
  std::vector<Bytes> inputs;
  for (std::size_t n = 0; n <= 300; ++n)
    for (int range : {2, 3, 256}) inputs.push_back(random_bytes(n, static_cast<unsigned>(n * 7 + range), range));
  // Runs that end right at the scan's word edges and at 127, 128 and 129.
  for (std::size_t run : {2u, 3u, 7u, 8u, 9u, 16u, 127u, 128u, 129u, 256u, 257u}) {
    for (std::size_t lead : {0u, 1u, 5u, 126u, 127u, 128u}) {
      Bytes b = random_bytes(lead, static_cast<unsigned>(run + lead));
      b.insert(b.end(), run, 0x5A);
      const Bytes tail = random_bytes(11, static_cast<unsigned>(run * lead + 1));
      b.insert(b.end(), tail.begin(), tail.end());
      inputs.push_back(b);
    }
  }
  inputs.push_back(random_bytes(1 << 20, 9, 256));
  inputs.push_back(random_bytes(1 << 20, 10, 4));
  Bytes sixteen_bit(2 * 6001);  // a 16-bit row: high bytes smooth, low bytes noise
  for (std::size_t i = 0; i < sixteen_bit.size(); i += 2) {
    sixteen_bit[i] = static_cast<std::uint8_t>(i / 300);
    sixteen_bit[i + 1] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  }
  inputs.push_back(sixteen_bit);
  for (const Bytes& input : inputs) {
    const Bytes expected = packbits_by_the_rule(input);
    Bytes out = {0xAB};  // appends after what is there
    phototiff::packbits_encode(input.data(), input.size(), out);
    ASSERT_EQ(Bytes(out.begin() + 1, out.end()), expected) << input.size() << " bytes";
    ASSERT_EQ(out[0], 0xAB);
    EXPECT_EQ(phototiff::packbits_encoded_size(input.data(), input.size()), expected.size()) << input.size();
    EXPECT_LE(expected.size(), phototiff::packbits_bound(input.size())) << input.size();
  }
}

TEST(PackBits, a_cut_literal_fails_strictly_and_is_zero_filled_leniently) {
  const Bytes cut = {5, 'a', 'b', 'c'};
  Bytes out(6, 0xEE);
  EXPECT_FALSE(phototiff::packbits_decode(cut.data(), cut.size(), out.data(), out.size()));
  phototiff::packbits_decode_lenient(cut.data(), cut.size(), out.data(), out.size());
  EXPECT_EQ(out, (Bytes{'a', 'b', 'c', 0, 0, 0}));
  const Bytes repeat_without_byte = {0xFE};
  Bytes two(2, 0xEE);
  phototiff::packbits_decode_lenient(repeat_without_byte.data(), 1, two.data(), 2);
  EXPECT_EQ(two, (Bytes{0, 0}));
}

TEST(Inflate, streams_with_and_without_the_zlib_header_decode_and_a_short_one_fails) {
  const Bytes input = random_bytes(40000, 5, 16);
  for (bool header : {true, false}) {
    const Bytes packed = fixtures::deflate_bytes(input.data(), input.size(), header ? 15 : -15);
    Bytes out(input.size());
    ASSERT_TRUE(phototiff::inflate_zlib(packed.data(), packed.size(), out.data(), out.size())) << header;
    EXPECT_EQ(out, input);
    Bytes more(input.size() + 1);
    EXPECT_FALSE(phototiff::inflate_zlib(packed.data(), packed.size(), more.data(), more.size())) << header;
  }
  std::uint8_t one = 0;
  EXPECT_FALSE(phototiff::inflate_zlib(&one, 1, &one, 1));
}

TEST(Inflate, a_stream_of_unknown_length_stops_at_its_end_its_data_or_the_limit) {
  const Bytes input = random_bytes(40000, 5, 16);
  const Bytes gzip = fixtures::deflate_bytes(input.data(), input.size(), 31);
  Bytes damaged = gzip;
  damaged[damaged.size() - 6] ^= 0x5A;  // the CRC
  struct Case {
    const char* name;
    Bytes data;
    std::uint64_t limit;
    phototiff::BoundedInflate result;
  };
  const Case cases[] = {
      {"whole", gzip, 1 << 20, phototiff::BoundedInflate::Done},
      {"exactly at the limit", gzip, input.size(), phototiff::BoundedInflate::Done},
      {"cut short", Bytes(gzip.begin(), gzip.begin() + gzip.size() / 2), 1 << 20, phototiff::BoundedInflate::CutShort},
      {"over the limit", gzip, input.size() - 1, phototiff::BoundedInflate::TooLarge},
      {"damaged", damaged, 1 << 20, phototiff::BoundedInflate::Damaged},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(phototiff::inflate_bounded(c.data.data(), c.data.size(), phototiff::InflateWrapper::Gzip, c.limit, &out),
              c.result)
        << c.name;
    if (c.result == phototiff::BoundedInflate::Done) {
      EXPECT_EQ(out, input) << c.name;
    } else {
      EXPECT_TRUE(out.empty()) << c.name;
    }
  }
}

// A gzip member of `size` zero bytes, deflated a piece at a time so that
// the whole is never held.
Bytes gzip_of_zeros(std::uint64_t size) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
  const Bytes zeros(1 << 20, 0);
  Bytes out;
  std::uint8_t room[1 << 16];
  for (std::uint64_t left = size;;) {
    const std::uint64_t piece = std::min<std::uint64_t>(left, zeros.size());
    left -= piece;
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(piece);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      z.next_out = room;
      z.avail_out = sizeof room;
      status = deflate(&z, flush);
      out.insert(out.end(), room, room + (sizeof room - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    if (left == 0) break;
  }
  deflateEnd(&z);
  return out;
}

// A bomb is refused holding no more than scratch, and a stream that fits
// costs its own length and no more, whichever buffer it fills.
TEST(Inflate, memory_held_is_never_more_than_what_the_stream_gives) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted under the sanitizer only";
  const std::uint64_t bomb_size = std::uint64_t(300) << 20;
  const Bytes bomb = gzip_of_zeros(bomb_size);
  const Bytes fits = gzip_of_zeros(std::uint64_t(8) << 20);
  struct Case {
    const char* name;
    const Bytes& data;
    std::uint64_t limit;
    phototiff::BoundedInflate result;
    std::size_t most_bytes;
  };
  const Case cases[] = {
      {"bomb past the limit", bomb, std::uint64_t(256) << 20, phototiff::BoundedInflate::TooLarge, 1 << 20},
      {"fits", fits, std::uint64_t(256) << 20, phototiff::BoundedInflate::Done, (std::size_t(8) << 20) + (1 << 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Bytes out;
      fixtures::AllocationMeter meter;
      EXPECT_EQ(phototiff::inflate_bounded(c.data.data(), c.data.size(), phototiff::InflateWrapper::Gzip, c.limit, &out),
                c.result);
      EXPECT_LE(meter.peak_bytes(), c.most_bytes);
    }
    std::string text;
    fixtures::AllocationMeter meter;
    EXPECT_EQ(phototiff::inflate_bounded(c.data.data(), c.data.size(), phototiff::InflateWrapper::Gzip, c.limit, &text),
              c.result);
    EXPECT_LE(meter.peak_bytes(), c.most_bytes);
  }
}

}  // namespace
