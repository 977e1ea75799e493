/*
 * Small tables of path text go through the tokenizer and the writer, and the code table, the arc
 * flag reader and the single number check are then tested on their own. Tokenizing fills a vector
 * of coded commands and writing turns that vector back into text, so the round trip covers both at
 * once. Rows stream their text into the failure message, which tells which one broke.
 */
#include "vector-engine/geometry/coded_path_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using svgscene::CodedPathCmd;

// Pairs after a move become line commands of the same case: "m10 20 30 40" gives an m and an l. In
// the arc row "1110,10" reads as flag 1, flag 1, then the number 10, because a flag takes a single
// character.
TEST(CodedPathCommands, round_trip_keeps_the_letters_as_written) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"m10 20 30 40", "m10,20 l30,40 "},
      {"M10 20 30 40", "M10,20 L30,40 "},
      {"M0 0 h10 v-10 z", "M0,0 h10 v-10 z"},
      {"A5 5 0 1110,10", "A5,5 0 1 1 10,10 "},
      {"M1,2C3,4,5,6,7,8c1 1 2 2 3 3S1 2 3 4s1 1 1 1Q1 2 3 4q1 1 1 1T5 6t1 1Z",
       "M1,2 C3,4 5,6 7,8 c1,1 2,2 3,3 S1,2 3,4 s1,1 1,1 Q1,2 3,4 q1,1 1,1 T5,6 t1,1 z"},
      {"a1 2 3 0 1 4 5", "a1,2 3 0 1 4,5 "},
      {"M0.1 -1e-7 l 1e20 .5", "M0.1,-0.0000001 l100000000000000000000,0.5 "},
      {"\tM1\v2\r\n", "M1,2 "},
  };
  for (const auto& c : cases) {
    std::vector<CodedPathCmd> cmds;
    ASSERT_TRUE(svgscene::tokenize_coded_path(c.text, cmds)) << c.text;
    EXPECT_EQ(svgscene::write_coded_path(cmds), c.written) << c.text;
  }
}

TEST(CodedPathCommands, codes_follow_the_table) {
  std::vector<CodedPathCmd> cmds;
  ASSERT_TRUE(svgscene::tokenize_coded_path("m10 20 30 40 Z", cmds));
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].code, 3);
  EXPECT_EQ(cmds[1].code, 5);
  EXPECT_EQ(cmds[1].args, (std::vector<double>{30, 40}));
  EXPECT_EQ(cmds[2].code, 1);
  const char letters[] = "zMmLlCcQqAaHhVvSsTt";
  // Codes start at 1, so the letter of a code sits at index code - 1, and 0 and 20 fall just
  // outside the table.
  for (int code = 1; code <= 19; ++code) EXPECT_EQ(svgscene::coded_path_letter(code), letters[code - 1]) << code;
  EXPECT_EQ(svgscene::coded_path_letter(0), 0);
  EXPECT_EQ(svgscene::coded_path_letter(20), 0);
}

TEST(CodedPathCommands, malformed_text_fails_whole) {
  const char* bad[] = {"M0 0 Z 5",         "5 5",           "M0 0 X1",           "M0 0 L5",
                       "",                 " ,\t",          "M0 0 e1",           "M0 0 A1 1 0 2",
                       "a1 2 3 0 7 4 5",   "M0 0 A1 1 0 -1 0 2 2", "M0 0 A1 1 0 1 2 2 2", "M0 0 A1 1 0 0.5 1 2 2"};
  for (const char* text : bad) {
    std::vector<CodedPathCmd> cmds;
    EXPECT_FALSE(svgscene::tokenize_coded_path(text, cmds)) << text;
  }
}

TEST(CodedPathCommands, arc_flags_are_a_lone_zero_or_one) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    std::size_t used;
  } cases[] = {
      {"1110", true, 1, 1}, {" ,0.5", true, 0, 3}, {"  7.5x", false, 0, 0}, {"   ", false, 0, 0},
      {"x", false, 0, 0},   {"-1", false, 0, 0},   {"7", false, 0, 0},      {"+1", false, 0, 0},
  };
  for (const auto& c : cases) {
    // pos points into this string, so it must outlive the read. For " ,0.5" the reader passes two
    // separators and the 0, using 3 characters and leaving ".5".
    std::string text = c.text;
    const char* pos = text.data();
    double v = -1;
    EXPECT_EQ(svgscene::read_arc_flag(&pos, text.data() + text.size(), &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(static_cast<std::size_t>(pos - text.data()), c.used) << c.text;
    }
  }
}

TEST(CodedPathCommands, single_number_test) {
  struct Case {
    const char* text;
    bool single;
  } cases[] = {{"12.5", true}, {", 3e2 ,", true}, {"-.5", true}, {"5 6", false},
               {"5px", false}, {"", false},        {" ", false},   {"1,2", false}};
  for (const auto& c : cases) EXPECT_EQ(svgscene::is_single_number(c.text), c.single) << c.text;
}

}  // namespace
