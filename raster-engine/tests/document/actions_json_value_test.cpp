// The strict JSON reader of action documents: grammar, escapes, nesting
// limit, refusal messages and the source text each value keeps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "raster-engine/actions/json_value.h"

namespace photodoc::json {
namespace {

// Gives "ok" or the reader's message and drops the parsed value, for tests that care only about
// acceptance.
std::string message_for(std::string_view text) {
  JsonValue value;
  std::string error;
  if (parse_json_document(text, &value, &error)) return "ok";
  return error;
}

TEST(JsonValueReader, refusals_name_the_offset_or_the_trailing_content) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "malformed JSON near offset 0"},
      {"   \n", "malformed JSON near offset 4"},
      {"\xEF\xBB\xBF{}", "malformed JSON near offset 0"},
      {"1 2", "trailing content after the JSON document"},
      {"truex", "trailing content after the JSON document"},
      {"[truex]", "malformed JSON near offset 5"},
      {"1.", "malformed JSON near offset 2"},
      {".5", "malformed JSON near offset 0"},
      {"+1", "malformed JSON near offset 0"},
      {"-", "malformed JSON near offset 1"},
      {"1e", "malformed JSON near offset 2"},
      {"[1,]", "malformed JSON near offset 3"},
      {"{\"a\" 1}", "malformed JSON near offset 5"},
      {"{1:2}", "malformed JSON near offset 1"},
      {"\"a\tb\"", "malformed JSON near offset 2"},
      {"\"\\u12\"", "malformed JSON near offset 3"},
      {"\"\\u12g4\"", "malformed JSON near offset 3"},
      {"\"\\x\"", "malformed JSON near offset 3"},
      {"\"open", "malformed JSON near offset 5"},
      {"tru", "malformed JSON near offset 0"},
      {"nul", "malformed JSON near offset 0"},
      {"[1 2]", "malformed JSON near offset 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(message_for(c.text), c.message) << c.text;
}

TEST(JsonValueReader, nesting_up_to_depth_64_is_read_and_deeper_is_refused) {
  // The outermost array has depth 0, so 65 brackets reach depth 64, the deepest level allowed.
  std::string deepest = std::string(65, '[') + std::string(65, ']');
  JsonValue value;
  ASSERT_TRUE(parse_json_document(deepest, &value));
  const JsonValue* inner = &value;
  // Sixty-four steps down from the root land on the innermost array, which must be present and
  // empty. Using at() makes a tree that is too shallow throw instead of reading out of bounds.
  for (int i = 0; i < 64; ++i) inner = &inner->items.at(0);
  EXPECT_EQ(inner->kind, JsonKind::array);
  EXPECT_TRUE(inner->items.empty());
  // The 66th bracket sits at offset 65 and is itself the point of refusal. The run of 100000 gives
  // the same offset, so the reader stops there and does not recurse further.
  EXPECT_EQ(message_for(std::string(66, '[') + std::string(66, ']')), "malformed JSON near offset 65");
  // Far deeper hostile input unwinds just the same.
  EXPECT_EQ(message_for(std::string(100000, '[')), "malformed JSON near offset 65");
}

TEST(JsonValueReader, numbers_keep_their_text_and_read_locale_free) {
  struct Case {
    std::string text;
    double value;
  };
  // Leading zeros are accepted, so 007 reads as 7. A number too large for a double becomes
  // HUGE_VAL and one too small becomes 0; neither is an error. The finite values are exactly
  // representable, which is why plain equality works, and -0 compares equal to 0.
  const Case cases[] = {{"007", 7}, {"-0.5e+3", -500}, {"1E2", 100}, {"0.25", 0.25}, {"-0", 0}, {"1e400", HUGE_VAL}, {"1e-400", 0}};
  for (const Case& c : cases) {
    JsonValue value;
    ASSERT_TRUE(parse_json_document(c.text, &value)) << c.text;
    EXPECT_EQ(value.kind, JsonKind::number);
    EXPECT_EQ(value.number, c.value) << c.text;
    // The spelling survives beside the value: 1E2 keeps its three characters although the number
    // is 100.
    EXPECT_EQ(value.text, c.text);
  }
}

TEST(JsonValueReader, escapes_decode_to_utf8) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  // The pair d83d, de00 combines as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes in UTF-8.
  // When a high surrogate is followed by an ordinary escape, only the surrogate is replaced and
  // the A after it is still decoded. Raw bytes in a string are not checked, so 0xFF passes through
  // as it is.
  const Case cases[] = {
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      // Lone surrogates are not scalar values: they decode to U+FFFD.
      {R"("\ud83d")", "\xEF\xBF\xBD"},
      {R"("\uD83D\u0041")", "\xEF\xBF\xBD" "A"},
      {R"("\t\"\\\/\b\f\n\r")", "\t\"\\/\b\f\n\r"},
      {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
      {"\"raw \xC3\xA9 \xFF\"", "raw \xC3\xA9 \xFF"},
  };
  for (const Case& c : cases) {
    JsonValue value;
    ASSERT_TRUE(parse_json_document(c.text, &value)) << c.text;
    EXPECT_EQ(value.string, c.decoded) << c.text;
    // The source text keeps the quotes and the undecoded escapes, so it differs from the decoded
    // string wherever an escape occurs.
    EXPECT_EQ(value.text, c.text);
  }
}

TEST(JsonValueReader, containers_keep_source_text_and_duplicate_keys) {
  std::string text = " { \"a\" : 1 ,\n \"a\": [ true, null ,false ], \"s\":\"x\\ny\" } ";
  JsonValue value;
  ASSERT_TRUE(parse_json_document(text, &value));
  ASSERT_EQ(value.kind, JsonKind::object);
  // Removing one space at each end leaves exactly the span from the opening to the closing brace,
  // with the inner whitespace intact.
  EXPECT_EQ(value.text, text.substr(1, text.size() - 2));
  ASSERT_EQ(value.members.size(), 3u);
  EXPECT_EQ(value.members[0].key, "a");
  EXPECT_EQ(value.members[1].key, "a");
  // Both members named "a" are kept in source order and find returns the first, the number, not
  // the array that follows.
  EXPECT_EQ(value.find("a")->number, 1);
  const JsonValue& list = value.members[1].value;
  EXPECT_EQ(list.text, "[ true, null ,false ]");
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_TRUE(list.items[0].boolean);
  EXPECT_EQ(list.items[1].kind, JsonKind::null);
  EXPECT_EQ(list.items[2].text, "false");
  EXPECT_EQ(value.find("s")->text, "\"x\\ny\"");
  // The texts are views into the one buffer, not copies.
  EXPECT_GE(list.text.data(), text.data());
  // Because the text points into the caller's string, that string must outlive the parsed value
  // and stay unmodified while the texts are in use.
  EXPECT_LT(list.text.data(), text.data() + text.size());
  // An absent key yields a null pointer, so callers must test the result before using it unless
  // they know the key exists.
  EXPECT_EQ(value.find("missing"), nullptr);
}

TEST(JsonValueReader, documents_above_64_mib_are_refused_before_reading) {
  // One byte over the limit. A zero followed by spaces would be valid JSON at a smaller size, so
  // the refusal can only come from the length.
  std::string big(kMaxJsonDocumentBytes + 1, ' ');
  big[0] = '0';
  EXPECT_EQ(message_for(big), "the JSON document is larger than 64 MiB");
}

TEST(JsonValueReader, hex4_reads_four_digits_of_either_case) {
  std::uint16_t unit = 0;
  EXPECT_TRUE(parse_hex4("aB09", 0, &unit));
  EXPECT_EQ(unit, 0xAB09);
  EXPECT_FALSE(parse_hex4("abc", 0, &unit));
  // The second argument is the start position. From position 2 of five digits only three remain,
  // which is too few, and a start of 9 lies past the end and must also return false.
  EXPECT_FALSE(parse_hex4("12345", 2, &unit));
  EXPECT_FALSE(parse_hex4("12g4", 0, &unit));
  EXPECT_FALSE(parse_hex4("1234", 9, &unit));
}

}  // namespace
}  // namespace photodoc::json
