// The bounded reader, the big-endian appends and the text conversions that
// every Photoshop structure goes through.

#include <gtest/gtest.h>

#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/bytes/text_conversion.h"

namespace {

using phototiff::ByteReader;
using phototiff::Bytes;

// A signature shorter than four characters is filled with spaces, not zeros, so "ab" becomes "ab
// ".
TEST(ByteWriting, signatures_pad_to_four_and_pascal_strings_pad_to_their_multiple) {
  Bytes out;
  phototiff::put_signature(out, "8BIM");
  phototiff::put_signature(out, "ab");
  EXPECT_EQ(out, (Bytes{'8', 'B', 'I', 'M', 'a', 'b', ' ', ' '}));

  struct Case {
    std::string text;
    int multiple;
    Bytes expected;
  };
  // The length byte counts towards the multiple: "Layer" takes 1 + 5 = 6 bytes and gets two zeros
  // to reach 8, while "abc" takes 4 and needs none. Even an empty string writes its length and
  // filler.
  const Case cases[] = {
      {"", 4, {0, 0, 0, 0}},
      {"", 2, {0, 0}},
      {"Layer", 4, {5, 'L', 'a', 'y', 'e', 'r', 0, 0}},
      {"abc", 2, {3, 'a', 'b', 'c'}},
  };
  for (const Case& c : cases) {
    Bytes got;
    phototiff::put_pascal_string(got, c.text, c.multiple);
    EXPECT_EQ(got, c.expected) << '"' << c.text << "\" by " << c.multiple;
  }
  Bytes long_name;
  // One byte holds the length, so 300 characters are cut to 255. With the length byte that makes
  // 256, already a multiple of four.
  phototiff::put_pascal_string(long_name, std::string(300, 'x'), 4);
  ASSERT_GE(long_name.size(), 256u);
  EXPECT_EQ(long_name[0], 255);
  EXPECT_EQ(long_name.size(), 256u);
}

TEST(ByteReader, a_read_past_the_end_fails_for_good_and_yields_zero) {
  const std::uint8_t three[] = {1, 2, 3};
  ByteReader r(three, 3);
  // Three bytes cannot fill a 32-bit value. The read gives 0 instead of a part of it and leaves
  // the position at the end.
  EXPECT_EQ(r.read_u32(), 0u);
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.position(), 3u);
  EXPECT_EQ(r.read_u8(), 0u);
  EXPECT_EQ(r.read_signature(), "");
  // Even a span of no bytes is refused once the reader has failed.
  EXPECT_EQ(r.take_span(0), nullptr);

  const std::uint8_t two[] = {1, 2};
  ByteReader little(two, 2, false), big(two, 2, true);
  EXPECT_EQ(little.read_u16(), 0x0201u);
  EXPECT_EQ(big.read_u16(), 0x0102u);
}

TEST(ByteReader, little_endian_signatures_read_reversed_and_pascal_strings_skip_their_filler) {
  const std::uint8_t mib8[] = {'M', 'I', 'B', '8'};
  ByteReader r(mib8, 4, false);
  EXPECT_EQ(r.read_signature(), "8BIM");
  ByteReader k(mib8, 4, false);
  // The fourcc comes out the same as for "8BIM" in big-endian order, so code comparing it need not
  // know the file's byte order.
  EXPECT_EQ(k.read_fourcc(), phototiff::fourcc("8BIM"));

  // The length byte and "abc" make four bytes, so there is no filler to skip and the next string
  // starts at the first 0xEE.
  const std::uint8_t named[] = {3, 'a', 'b', 'c', 0xEE, 0xEE, 0xEE, 0xEE, 9};
  ByteReader p(named, sizeof named);
  EXPECT_EQ(p.read_pascal_string(4), "abc");
  EXPECT_EQ(p.position(), 4u);
  EXPECT_EQ(p.read_pascal_string(2), "");  // length 0xEE runs past the end
  EXPECT_TRUE(p.failed());
}

TEST(TextConversion, utf8_and_utf16_convert_both_ways_and_bad_input_becomes_replacement_characters) {
  EXPECT_EQ(phototiff::utf8_to_utf16("\xC3\xA9"), (std::vector<std::uint16_t>{0x00E9}));
  // U+1F600 lies above 0xFFFF and takes two units: less 0x10000 it is 0xF600, whose upper ten bits
  // give 0xD83D and whose lower ten give 0xDE00.
  EXPECT_EQ(phototiff::utf8_to_utf16("\xF0\x9F\x98\x80"), (std::vector<std::uint16_t>{0xD83D, 0xDE00}));
  EXPECT_EQ(phototiff::utf8_to_utf16("\xC3"), (std::vector<std::uint16_t>{0xFFFD}));
  // Only the stray byte is replaced; decoding goes on with the z.
  EXPECT_EQ(phototiff::utf8_to_utf16("a\x80z"), (std::vector<std::uint16_t>{'a', 0xFFFD, 'z'}));
  // A zero unit is dropped and does not end the text.
  EXPECT_EQ(phototiff::utf16_to_utf8({0x41, 0x0000, 0x42}), "AB");
  EXPECT_EQ(phototiff::utf16_to_utf8({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  // A lone surrogate would be invalid UTF-8: it becomes U+FFFD.
  EXPECT_EQ(phototiff::utf16_to_utf8({'x', 0xD800, 'y'}), "x\xEF\xBF\xBDy");
}

TEST(TextConversion, mac_roman_names_and_ascii_reduction_follow_their_tables) {
  EXPECT_EQ(phototiff::mac_roman_to_utf8("Caf\x8E"), "Caf\xC3\xA9");
  EXPECT_EQ(phototiff::mac_roman_to_utf8("\xDB"), "\xE2\x82\xAC");   // euro sign
  EXPECT_EQ(phototiff::mac_roman_to_utf8("\xF0"), "\xEF\xA3\xBF");   // U+F8FF
  // One question mark stands for a whole character, whether it took two bytes, as here, or four,
  // as below.
  EXPECT_EQ(phototiff::ascii_reduced("\xC3\x89tat"), "?tat");
  EXPECT_EQ(phototiff::ascii_reduced("a\xF0\x9F\x98\x80z"), "a?z");
}

}  // namespace
