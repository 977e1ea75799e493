/*
 * Checks the JSON cursor's string and integer reads. Each table row gives the value, the ok flag
 * and the byte position after one read, because later reads carry on from that position.
 */
#include <gtest/gtest.h>

#include <string>

#include "vector-engine/text/json_cursor.h"

namespace svgscene {
namespace {

TEST(JsonCursor, reads_strings_with_standard_and_lenient_escapes) {
  // On success the position is just past the closing quote. An unterminated string still returns
  // what was gathered, with ok false and the position at the end of the input.
  struct Case {
    std::string json;
    std::string value;
    bool ok;
    std::size_t position;
  } cases[] = {
      {R"("\n")", "\n", true, 4},
      {R"( 	"a\"b\\c\/d")", "a\"b\\c/d", true, 14},
      {R"("\b\f\r\t")", "\b\f\r\t", true, 10},
      {R"("\q")", "q", true, 4},                              // unknown escapes stand for the character
      {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC", true, 14},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80", true, 14},   // a surrogate pair is one character
      {R"("\ud83dx")", "\xEF\xBF\xBDx", true, 9},            // a lone surrogate is replaced
      {R"("\u12")", "u12", true, 6},                          // too few digits: the letter itself
      {"\"\xC3\xA9\"", "\xC3\xA9", true, 4},
      {"\"open", "open", false, 5},
      {"\"ends\\", "ends\\", false, 6},
      {"x", "", false, 0},
      {"  ", "", false, 0},
  };
  for (const Case& c : cases) {
    JsonCursor cursor(c.json);
    EXPECT_EQ(cursor.read_string(), c.value) << c.json;
    EXPECT_EQ(cursor.ok, c.ok) << c.json;
    EXPECT_EQ(cursor.position, c.position) << c.json;
  }
}

TEST(JsonCursor, reads_integers_as_the_c_library_does) {
  // Digits and minus signs are consumed as one run, then converted up to the first misfit: "12-3"
  // gives 12 but moves to 4. Values out of range clamp to the 64-bit limits.
  struct Case {
    std::string json;
    std::int64_t value;
    bool ok;
    std::size_t position;
  } cases[] = {
      {" 12", 12, true, 3},
      {"-7,", -7, true, 2},
      {"12-3", 12, true, 4},
      {"--5", 0, true, 3},
      {"99999999999999999999", INT64_MAX, true, 20},
      {"-99999999999999999999", INT64_MIN, true, 21},
      {"-9223372036854775808", INT64_MIN, true, 20},
      {"a", 0, false, 0},
      {"", 0, false, 0},
  };
  for (const Case& c : cases) {
    JsonCursor cursor(c.json);
    EXPECT_EQ(cursor.read_int(), c.value) << c.json;
    EXPECT_EQ(cursor.ok, c.ok) << c.json;
    EXPECT_EQ(cursor.position, c.position) << c.json;
  }
}

TEST(JsonCursor, a_failed_read_stays_failed) {
  JsonCursor cursor(R"(x "a")");
  cursor.read_int();
  EXPECT_FALSE(cursor.ok);
  // Steps over the x by hand. The next read then succeeds, yet ok stays false, so one check after
  // several reads is enough to notice a failure.
  cursor.position = 1;
  EXPECT_EQ(cursor.read_string(), "a");
  EXPECT_FALSE(cursor.ok);
}

}  // namespace
}  // namespace svgscene
