/*
 * Checks how per-paragraph settings are stored as a base64-encoded JSON array, one entry per
 * paragraph. The writer is compared byte for byte, the reader with both odd and broken input, and
 * then the two together. Stripping the alignment works on the stored form and takes its input from
 * the writer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base64.h"
#include "vector-engine/text/para_records.h"

namespace svgscene {
namespace {

std::string decoded(const std::string& value) {
  std::string json;
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(platform::base64_decode_strict(value, &json)) << value;
  return json;
}

std::string encoded(const std::string& json) { return platform::base64_encode(json); }

ParaRecord aligned(const char* align) {
  ParaRecord r;
  r.align = align;
  return r;
}

TEST(ParaRecords, are_written_byte_for_byte) {
  ParaRecord indented;
  indented.indent_left = 12.5;
  indented.hyphenate = 1;
  // Each field here meets a writing rule: quotes and line breaks are escaped, numbers are rounded
  // to six decimals (0.1234567 gives 0.123457), a tiny negative becomes plain 0, and a non-zero
  // hyphenate is written as 1.
  ParaRecord full;
  full.align = "j\"c\n";
  full.indent_left = -1;
  full.indent_right = 0.1234567;
  full.indent_first = 3;
  full.space_before = 4;
  full.space_after = -0.0000001;
  full.hyphenate = 7;
  full.leading = 21;
  ParaRecord automatic;
  automatic.leading = 30;
  // Automatic leading wins over the number, so the 30 is not written.
  automatic.leading_auto = true;
  ParaRecord not_automatic;
  // An explicit false still counts as set. The record is therefore written as {} and not dropped
  // as an empty one would be.
  not_automatic.leading_auto = false;
  ParaRecord control;
  control.align = std::string("a\x01z");

  // Empty records between others become null to keep later paragraphs at their index, while those
  // at the end are cut. If nothing remains the result is the empty text.
  struct Case {
    std::vector<ParaRecord> records;
    const char* json;  // null: the empty text
  } cases[] = {
      {{aligned("c"), {}, indented, {}}, R"([{"align":"c"},null,{"il":12.5,"hy":1}])"},
      {{{}, {}}, nullptr},
      {{}, nullptr},
      {{full}, R"([{"align":"j\"c\n","il":-1,"ir":0.123457,"ifi":3,"sb":4,"sa":0,"hy":1,"lead":21}])"},
      {{automatic}, R"([{"lead":"auto"}])"},
      {{not_automatic}, R"([{}])"},
      {{control}, R"([{"align":"a\u0001z"}])"},
  };
  for (const Case& c : cases) {
    const std::string value = write_para_records(c.records);
    if (c.json == nullptr) {
      EXPECT_EQ(value, "");
    } else {
      EXPECT_EQ(decoded(value), c.json);
    }
  }
}

TEST(ParaRecords, are_read_leniently_and_refused_whole) {
  ParaRecord twelve;
  twelve.indent_left = 12;
  ParaRecord hyphen_on;
  hyphen_on.hyphenate = 1;
  ParaRecord hyphen_off;
  // Hyphenation switched off is a stored 0, which is different from a record that does not mention
  // it.
  hyphen_off.hyphenate = 0;
  ParaRecord lead;
  lead.leading = 18;
  ParaRecord lead_auto;
  lead_auto.leading_auto = true;
  ParaRecord later;
  later.align = "r";
  ParaRecord escaped;
  escaped.align = "\xC3\xA9\n";

  // Numbers in quotes, true and false, unknown fields, null values, text after the closing bracket
  // and whitespace within the base64 are accepted, and the last duplicate key wins. A structural
  // error anywhere gives no records at all, even if earlier ones were readable.
  struct Case {
    std::string value;
    std::vector<ParaRecord> records;
  } cases[] = {
      {encoded(R"([{"il":"12"}])"), {twelve}},
      {encoded(R"([{"hy":true},{"hy":false}])"), {hyphen_on, hyphen_off}},
      {encoded(R"([{"lead":18}])"), {lead}},
      {encoded(R"([{"lead":"auto"}])"), {lead_auto}},
      {encoded(R"([{"zz":"1","il":null},{"align":"l","align":"r"}])"), {{}, later}},
      {encoded(R"( [ null , { "align" : "\u00e9\n" } ] trailing)"), {{}, escaped}},
      {"  " + encoded(R"([{"il":12}])").insert(4, "\r\n") + " ", {twelve}},
      {encoded(R"([{"il":12},null,{}])"), {twelve}},
      {encoded("[]"), {}},
      {"", {}},
      {"not*base64", {}},
      {encoded(R"({"il":12})"), {}},
      {encoded(R"([{"il":12})"), {}},
      {encoded(R"([{"il":12},])"), {}},
      {encoded(R"([{"il":}])"), {}},
      {encoded(R"([{"il" 12}])"), {}},
      {encoded(R"([{il:12}])"), {}},
      {encoded(R"([3])"), {}},
      {encoded(R"([{"il":{"x":1}}])"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_para_records(c.value), c.records) << c.value;
}

TEST(ParaRecords, round_trip_through_the_writer) {
  ParaRecord a;
  a.align = "jc";
  a.indent_first = -4.25;
  a.leading = 14;
  ParaRecord b;
  b.space_after = 6;
  b.leading_auto = true;
  // The empty record sits in the middle because one at the end would be cut by the writer and not
  // come back.
  const std::vector<ParaRecord> records{a, {}, b};
  EXPECT_EQ(parse_para_records(write_para_records(records)), records);
}

TEST(ParaRecords, stripping_the_alignment_keeps_the_rest) {
  ParaRecord both;
  both.align = "c";
  both.indent_left = 5;
  std::string out = "untouched";
  // The second record held nothing but its alignment, so it becomes empty and is cut from the end.
  EXPECT_TRUE(strip_para_align(write_para_records({both, aligned("r")}), out));
  EXPECT_EQ(decoded(out), R"([{"il":5}])");

  out = "untouched";
  // True with an empty result means that the alignment was the only content, so the stored value
  // goes away altogether.
  EXPECT_TRUE(strip_para_align(write_para_records({aligned("r")}), out));
  EXPECT_EQ(out, "");

  out = "untouched";
  ParaRecord indented;
  indented.indent_left = 5;
  // With no alignment to remove the call returns false and does not write to out.
  EXPECT_FALSE(strip_para_align(write_para_records({indented}), out));
  EXPECT_FALSE(strip_para_align("", out));
  EXPECT_EQ(out, "untouched");
}

}  // namespace
}  // namespace svgscene
