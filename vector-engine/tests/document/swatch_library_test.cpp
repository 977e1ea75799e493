/*
 * Pins how a document's swatches and its list of deleted colours are stored as attributes of the
 * root svg element. The setters write base64, while the getters accept that or plain JSON. Parsing
 * cuts the list into records that keep their own JSON text, so that fields this code does not
 * understand survive being written again.
 */
#include "vector-engine/commands/swatch_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base64.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

std::string document_with(const std::string& attributes) { return "<svg " + attributes + "><rect/></svg>"; }

TEST(SwatchLibrary, stored_as_base64_and_read_in_both_forms) {
  Scene scene(parse_svg(document_with("")));
  EXPECT_EQ(swatch_library(scene), "[]");
  // Storing an empty list where no attribute existed still counts as a change. Storing the same
  // text again returns false and adds no undo step.
  EXPECT_TRUE(set_swatch_library(scene, "[]", true));
  EXPECT_EQ(scene.svg_root()->attr("swatches"), platform::base64_encode("[]"));
  EXPECT_EQ(swatch_library(scene), "[]");
  EXPECT_EQ(scene.history.back().label, "Set Swatches");
  EXPECT_FALSE(set_swatch_library(scene, "[]", true));
  EXPECT_EQ(scene.history.size(), 1u);

  Scene plain(parse_svg(document_with(R"~(se:swatches='[{"id":"a","hex":"#f00"}]')~")));
  EXPECT_EQ(swatch_library(plain), R"~([{"id":"a","hex":"#f00"}])~");
  // With false as the last argument the attribute is written but no undo step is recorded.
  EXPECT_TRUE(set_swatch_tombs(plain, R"~(["#FF0000"])~", false));
  EXPECT_TRUE(plain.history.empty());
  EXPECT_EQ(swatch_tombs(plain), R"~(["#FF0000"])~");

  // Without an svg element there is nowhere to store the list, so reading gives the empty list and
  // writing reports false.
  Scene none(parse_svg("<!-- nothing -->"));
  EXPECT_EQ(swatch_library(none), "[]");
  EXPECT_FALSE(set_swatch_library(none, "[]", true));
}

TEST(SwatchLibrary, records_keep_their_text_and_read_four_facts) {
  // Deliberately untidy input: extra spaces, a stray x between records, non-string values, and a
  // closing brace inside a string that must not end its record.
  const std::string library =
      R"~([ {"id":"s1","name":"Red \"hot\"","hex":"#f00","group":{"gradient":1}} ,)~"
      R"~(  {"id":"g1","gradient":null,"hex":5},{"name":"no id","hex":null,"id":7}, x {"id":"brace }","hex":"#abc"}])~";
  Scene scene(parse_svg(document_with("se:swatches='" + platform::base64_encode(library) + "'")));
  const std::vector<SwatchRecord> records = parse_swatch_library(scene);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].id, "s1");
  EXPECT_EQ(records[0].name, "Red \"hot\"");
  EXPECT_EQ(records[0].hex, "#f00");
  EXPECT_FALSE(records[0].is_gradient);  // "gradient" nested deeper does not count
  // The key's presence at the top level decides, even when its value is null.
  EXPECT_TRUE(records[1].is_gradient);
  EXPECT_EQ(records[1].hex, "");
  EXPECT_EQ(records[2].id, "");
  EXPECT_EQ(records[3].id, "brace }");
  // Records are joined from their kept text, so spaces and the stray x between them disappear
  // while unknown fields such as group remain.
  const std::string written = platform::base64_decode(serialize_swatch_library(records));
  EXPECT_EQ(written, R"~([{"id":"s1","name":"Red \"hot\"","hex":"#f00","group":{"gradient":1}},)~"
                     R"~({"id":"g1","gradient":null,"hex":5},{"name":"no id","hex":null,"id":7},{"id":"brace }","hex":"#abc"}])~");
}

TEST(SwatchLibrary, new_records_are_written_compactly_and_escaped) {
  // The last member, the record's JSON text, is empty, so the object is built from the other
  // fields instead.
  const std::vector<SwatchRecord> records{{"n1", "say \"hi\"\tnow", "#FF0000", false, ""}};
  const std::string text = platform::base64_decode(serialize_swatch_library(records));
  EXPECT_EQ(text, R"~([{"id":"n1","name":"say \"hi\"\tnow","hex":"#FF0000"}])~");
  EXPECT_EQ(json_string_field(text.substr(1, text.size() - 2), "name"), "say \"hi\"tnow");
  EXPECT_EQ(json_string_field(R"~({"a":{"name":"inner"},"name" : "outer"})~", "name"), "outer");
  // The first matching key decides; a non-string value there gives an empty result rather than a
  // search for a later one.
  EXPECT_EQ(json_string_field(R"~({"name":1,"name":"second"})~", "name"), "");
  // The string "name" used as a value is not mistaken for the key, and an unterminated string
  // yields the characters present.
  EXPECT_EQ(json_string_field(R"~({"x":"name","name":"v)~", "name"), "v");
}

TEST(SwatchTombs, upper_cased_without_empty_strings_or_duplicates) {
  Scene scene(parse_svg(document_with(R"~(se:swatch-tombs='["#ff0000", "", "#FF0000", 5, "#0f0"]')~")));
  // Upper-casing merges the two reds, while the empty string and the number 5 are dropped.
  // Three-digit colours are not expanded.
  EXPECT_EQ(parse_swatch_tombs(scene), (std::set<std::string>{"#0F0", "#FF0000"}));
}

}  // namespace
}  // namespace svgscene
