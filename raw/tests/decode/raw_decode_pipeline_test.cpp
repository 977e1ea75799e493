// The small steps of the decode: halving, the text fields and the upright turns.

#include "raw/decode/raw_decode_pipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using korvi::raw::FloatBuffer;

TEST(RawDecodePipeline, halving_averages_whole_blocks_and_drops_odd_edges) {
  FloatBuffer buffer;
  ASSERT_TRUE(buffer.allocate_zeroed(5 * 3 * 3));
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer.data()[i] = float(i);
  int w = 5, h = 3;
  ASSERT_TRUE(korvi::raw::korvi_raw_half_size(&buffer, &w, &h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  // Pixels (0,0), (1,0), (0,1), (1,1): red at 0, 3, 15, 18.
  EXPECT_FLOAT_EQ(buffer.data()[0], (0 + 3 + 15 + 18) * 0.25f);
  FloatBuffer thin;
  ASSERT_TRUE(thin.allocate_zeroed(1 * 4 * 3));
  int tw = 1, th = 4;
  ASSERT_TRUE(korvi::raw::korvi_raw_half_size(&thin, &tw, &th));
  EXPECT_EQ(tw, 1);
  EXPECT_EQ(th, 4);
}

TEST(RawDecodePipeline, text_fields_are_cut_at_character_boundaries) {
  char field[64];
  korvi::raw::korvi_raw_copy_text64("Korvi", field);
  EXPECT_STREQ(field, "Korvi");
  // A two-byte character at bytes 63 and 64 is left out whole.
  std::string maker(62, 'a');
  maker += "\xC3\xA9";
  maker += std::string(6, 'b');
  korvi::raw::korvi_raw_copy_text64(maker, field);
  EXPECT_EQ(std::strlen(field), 62u);
  korvi::raw::korvi_raw_copy_text64(std::string(80, 'x'), field);
  EXPECT_EQ(std::strlen(field), 63u);
  korvi::raw::korvi_raw_copy_text64(std::string(70, '\x80'), field);
  EXPECT_EQ(std::strlen(field), 0u);
}

TEST(RawDecodePipeline, each_orientation_names_its_source_pixel) {
  struct Case {
    int orientation;
    int x, y;
    korvi::raw::SourcePixel source;
  };
  // A 6 x 4 source; for turns by 90 degrees the output is 4 x 6.
  const Case cases[] = {{2, 0, 0, {5, 0}}, {3, 0, 0, {5, 3}}, {4, 0, 0, {0, 3}}, {5, 1, 2, {2, 1}},
                        {6, 0, 0, {0, 3}}, {7, 0, 0, {5, 3}}, {8, 0, 0, {5, 0}}, {1, 2, 3, {2, 3}}};
  for (const Case& c : cases) {
    const korvi::raw::SourcePixel s = korvi::raw::korvi_raw_orient_source(c.orientation, c.x, c.y, 6, 4);
    EXPECT_EQ(s.x, c.source.x) << c.orientation;
    EXPECT_EQ(s.y, c.source.y) << c.orientation;
  }
}

}  // namespace
