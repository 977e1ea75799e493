// The private block's JSON: the reader's refusals with their offsets, its
// lenient numbers and escapes, the writer's exact bytes, and both run again
// under a comma-decimal locale, which must not reach the numbers.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "raster-formats/bytes/json_value.h"

namespace {

using phototiff::JsonKind;
using phototiff::JsonValue;

// Runs a test once per locale name. The locale belongs to the whole process, so it is put back
// after the test or later tests would inherit it.
class JsonUnderLocale : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale() call may overwrite the string that the pointer
    // refers to.
    saved_ = old ? old : "C";
    if (std::setlocale(LC_ALL, GetParam()) == nullptr)
      GTEST_SKIP() << GetParam() << " is not installed here; the C locale run covers the tables";
  }
  // Runs after a skip in SetUp as well; the failed setlocale() changed nothing, so restoring is
  // then harmless.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

// Returns the message of a parse that must fail. If the text is accepted, the expectation here
// reports it.
std::string parse_error(std::string_view text) {
  JsonValue v;
  std::string error;
  EXPECT_FALSE(phototiff::json_parse(text, v, &error)) << text;
  return error;
}

TEST_P(JsonUnderLocale, refusals_name_the_fault_and_its_byte_offset) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"", "unexpected end at offset 0"},
      {"   ", "unexpected end at offset 3"},
      {"[1,2,]", "bad number at offset 5"},
      {"[true true]", "expected ']' at offset 6"},
      {"{\"a\"  1}", "expected ':' at offset 6"},
      {"{1:2}", "expected '\"' at offset 1"},
      {"truex", "trailing characters at offset 4"},
      {"tru", "bad number at offset 0"},
      {"\"abc", "unterminated string at offset 4"},
      {"\"ab\\", "dangling escape at offset 4"},
      {"\"\\x\"", "bad escape at offset 3"},
      {"\"\\u12", "short \\u escape at offset 3"},
      {"\"\\u12G4\"", "bad hex digit at offset 6"},
      {"1e", "bad number at offset 2"},
      {"--1", "bad number at offset 3"},
      {"+-1", "bad number at offset 3"},
      {"1..2", "bad number at offset 4"},
      {"-", "bad number at offset 1"},
      {"1-2", "bad number at offset 3"},
      {"[1 2]", "expected ']' at offset 3"},
      {"{\"a\":1,}", "expected '\"' at offset 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.text), c.message) << c.text;
}

// 256 open arrays are the most allowed, and a scalar inside them counts as one more level. The
// offset is that of the value that goes too deep: the 257th bracket, or the 1, at 256.
TEST_P(JsonUnderLocale, nesting_stops_at_the_limit) {
  const std::string deep_ok = std::string(256, '[') + std::string(256, ']');
  JsonValue v;
  EXPECT_TRUE(phototiff::json_parse(deep_ok, v));
  EXPECT_EQ(parse_error(std::string(257, '[') + std::string(257, ']')), "nesting too deep at offset 256");
  EXPECT_EQ(parse_error(std::string(256, '[') + "1" + std::string(256, ']')), "nesting too deep at offset 256");
}

TEST_P(JsonUnderLocale, numbers_read_leniently_and_locale_free) {
  struct Case {
    const char* text;
    double value;
  };
  // Leading plus signs, leading zeros and a bare point at either end are outside the JSON grammar
  // but accepted. Overflow becomes infinity and underflow zero, not an error.
  const Case cases[] = {{"72.5", 72.5},   {"+3", 3},       {"007", 7},        {".5", 0.5},    {"5.", 5},
                        {"-0.25e2", -25}, {"1E3", 1000},   {"2.5e-1", 0.25},  {"-7", -7},     {" 1.5 ", 1.5},
                        {"1e400", std::numeric_limits<double>::infinity()},   {"-1e400", -std::numeric_limits<double>::infinity()},
                        {"1e-400", 0}};
  for (const Case& c : cases) {
    JsonValue v;
    ASSERT_TRUE(phototiff::json_parse(c.text, v)) << c.text;
    ASSERT_EQ(v.kind, JsonKind::number) << c.text;
    // Exact comparison is meant. A conversion that obeyed a comma-decimal locale would stop at the
    // point and read 72.5 as 72.
    EXPECT_EQ(v.number, c.value) << c.text;
  }
}

TEST_P(JsonUnderLocale, writer_bytes_are_the_format) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole numbers of this size are written as plain digits, others with up to 17 significant
  // digits, so 0.1 shows its binary tail. Negative zero loses its sign, and values JSON cannot
  // express become null.
  const Case cases[] = {{3, "3"},
                        {-0.0, "0"},
                        {2.5, "2.5"},
                        {0.1, "0.10000000000000001"},
                        {72.5, "72.5"},
                        {9007199254740991.0, "9007199254740991"},
                        {9007199254740992.0, "9007199254740992"},
                        {1e16, "10000000000000000"},
                        {1e300, "1.0000000000000001e+300"},
                        {-1.5e-7, "-1.4999999999999999e-07"},
                        {std::nan(""), "null"},
                        {std::numeric_limits<double>::infinity(), "null"}};
  for (const Case& c : cases) EXPECT_EQ(phototiff::json_to_string(JsonValue::of(c.value)), c.text) << c.value;

  JsonValue object = JsonValue::object();
  object.set("b", JsonValue::of(true));
  object.set("a", JsonValue::array());
  // A lookup between two sets must leave the output as it is. Members are written in the order
  // they were added, b before a.
  object.find("a");
  // The zero byte is appended separately because a C string would end at it. Control characters
  // below 0x20 are escaped, while 0x7F, the slash and UTF-8 bytes pass through unchanged.
  object.set("s", JsonValue::of(std::string("x\x1F\x7F/\"\\\b\t\n\f\r\xC3\xA9") + '\0'));
  object.set("n", JsonValue{});
  EXPECT_EQ(phototiff::json_to_string(object),
            "{\"b\":true,\"a\":[],\"s\":\"x\\u001F\x7F/\\\"\\\\\\b\\t\\n\\f\\r\xC3\xA9\\u0000\",\"n\":null}");
}

TEST_P(JsonUnderLocale, written_text_reads_back_equal) {
  JsonValue root = JsonValue::object();
  // The double next below 300, which fewer digits would round to 300; 1e-310 is a subnormal.
  root.set("dpi", JsonValue::of(299.99999999999994));
  root.set("small", JsonValue::of(1e-310));
  JsonValue list = JsonValue::array();
  for (double v : {0.1, -2.75, 1e21, 123456789.125}) list.push(JsonValue::of(v));
  root.set("list", std::move(list));
  root.set("text", JsonValue::of(std::string("tab\there \xF0\x9F\x98\x80")));
  const std::string text = phototiff::json_to_string(root);
  JsonValue back;
  std::string error;
  ASSERT_TRUE(phototiff::json_parse(text, back, &error)) << error;
  // Writing the parsed value again must give the same bytes, so order and number formatting
  // survive a round trip.
  EXPECT_EQ(phototiff::json_to_string(back), text);
  EXPECT_EQ(back.find("dpi").number, 299.99999999999994);
  EXPECT_EQ(back.find("small").number, 1e-310);
  EXPECT_EQ(back.find("list").items[3].number, 123456789.125);
  EXPECT_EQ(back.find("text").text, "tab\there \xF0\x9F\x98\x80");
}

INSTANTIATE_TEST_SUITE_P(Locales, JsonUnderLocale, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.index == 0 ? "C" : "comma_decimal"); });

TEST(JsonValue, unicode_escapes_become_utf8) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  const Case cases[] = {{"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
                        {"\"\\uD83D\"", "\xED\xA0\xBD"},
                        {"\"\\uD83D\\u0041\"", "\xEF\xBF\xBD"},
                        {"\"\\uDE00x\"", "\xED\xB8\x80x"},
                        {"\"\\u00e9\\u0041\\u20AC\"", "\xC3\xA9" "A\xE2\x82\xAC"},
                        {"\"\\u0000\"", std::string(1, '\0')},
                        {"\"\\/\\\"\\\\\\b\\f\\n\\r\\t\"", "/\"\\\b\f\n\r\t"},
                        {"\"raw \x01\xFF\"", "raw \x01\xFF"}};
  for (const Case& c : cases) {
    JsonValue v;
    ASSERT_TRUE(phototiff::json_parse(c.text, v)) << c.text;
    EXPECT_EQ(v.text, c.bytes) << c.text;
  }
}

TEST(JsonValue, duplicate_keys_stay_and_the_first_wins) {
  JsonValue v;
  ASSERT_TRUE(phototiff::json_parse(" { \"k\" : 1 , \"j\":[ ] , \"k\":2 } ", v));
  ASSERT_EQ(v.members.size(), 3u);
  EXPECT_EQ(v.find("k").number, 1);
  // Replaces the first match in place and leaves the later duplicate alone, so the member count
  // and order do not change.
  v.set("k", JsonValue::of(std::string("x")));
  EXPECT_EQ(phototiff::json_to_string(v), "{\"k\":\"x\",\"j\":[],\"k\":2}");
  EXPECT_EQ(v.find("missing").kind, JsonKind::null);
  // Looking up a key in something other than an object gives null, not an error.
  EXPECT_EQ(JsonValue::of(3.0).find("k").kind, JsonKind::null);
}

TEST(JsonValue, lookups_fall_back_on_missing_or_mistyped_members) {
  JsonValue v;
  ASSERT_TRUE(phototiff::json_parse(R"({"n":2.5,"m":-2.5,"s":"t","b":false,"big":1e30,"neg":-1e30,"z":null})", v));
  // Halves round away from zero: 2.5 to 3 and -2.5 to -3. Values beyond 64 bits are clamped to the
  // nearest limit, and a member of another type gives the fallback.
  EXPECT_EQ(phototiff::json_int(v, "n", 0), 3);
  EXPECT_EQ(phototiff::json_int(v, "m", 0), -3);
  EXPECT_EQ(phototiff::json_int(v, "s", 7), 7);
  EXPECT_EQ(phototiff::json_int(v, "big", 0), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(phototiff::json_int(v, "neg", 0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(phototiff::json_number(v, "s", 4), 4);
  EXPECT_FALSE(phototiff::json_bool(v, "b", true));
  EXPECT_TRUE(phototiff::json_bool(v, "n", true));
  EXPECT_EQ(phototiff::json_string(v, "s", "d"), "t");
  EXPECT_EQ(phototiff::json_string(v, "z", "d"), "d");
  EXPECT_EQ(v.find("n").text_or_empty(), "");
  // NaN is of the number kind but has no integer value, so the fallback is used.
  JsonValue nan = JsonValue::of(std::nan(""));
  EXPECT_EQ(nan.int_or(9), 9);
}

}  // namespace
