/*
 * Follows character styles through their forms. Styles are first read from span and text elements
 * into a StyleMap with short keys such as "fw" and "fs", with values normalised on the way. They
 * are then stored as ranges in base64-encoded JSON, read back and recoloured by swatch. Finally
 * the styles of nested spans are gathered per run of text and reduced to one report for the whole
 * element.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base64.h"
#include "vector-engine/tests/test_trees.h"
#include "vector-engine/text/char_styles.h"

namespace svgscene {
namespace {

using testing::first_node;

// Lets the cases show their JSON readably, while the parser gets the base64 form it expects.
std::string encoded(const std::string& json) { return platform::base64_encode(json); }

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. A failed decode is
// reported and the comparison then goes on with whatever json holds.
std::string decoded(const std::string& value) {
  std::string json;
  EXPECT_TRUE(platform::base64_decode_strict(value, &json)) << value;
  return json;
}

TEST(CharStyles, style_spans_carry_only_style_properties) {
  // A position, an id, a child element or another tag name disqualifies an element. Fill is
  // accepted as an attribute but refused as a declaration inside style, unless the check has
  // already stopped before reaching it.
  struct Case {
    const char* markup;
    bool span;
  } cases[] = {
      {R"(<tspan>a</tspan>)", true},
      {R"(<tspan fill="red" se:fill-swatch="Red" xml:space="preserve" font-weight="bold">a</tspan>)", true},
      {R"(<tspan style="font-weight : bold;letter-spacing:2px;:x;">a</tspan>)", true},
      {R"(<tspan style="font-weight:bold;color;fill:red">a</tspan>)", true},  // the check ends at a piece without ':'
      {R"(<tspan style="fill:red">a</tspan>)", false},
      {R"(<tspan x="3">a</tspan>)", false},
      {R"(<tspan id="s">a</tspan>)", false},
      {R"(<tspan><tspan/>a</tspan>)", false},
      {R"(<text>a</text>)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_style_span(first_node(c.markup)), c.span) << c.markup;
}

TEST(CharStyles, span_styles_normalise_their_values) {
  // Declarations win over attributes, so Mono beats Serif. A superscript's size is stored as the
  // full size behind it: 7 / 0.583 gives 12.01, while 5.83 gives the inherited 10 and is left out.
  // Letter spacing becomes thousandths of the font size: 2px at 16 is 125, but 250 when the span
  // sets its own size of 8. A blank font-weight adds no key.
  struct Case {
    const char* markup;
    double inherited;
    StyleMap style;
  } cases[] = {
      {R"(<tspan font-family="Serif" style="font-family:Mono;font-size:12pt">a</tspan>)", 16,
       {{"ff", "Mono"}, {"fs", "12"}}},
      {R"(<tspan baseline-shift="super" font-size="5.83">a</tspan>)", 10, {{"bs", "super"}}},
      {R"(<tspan baseline-shift="super" font-size="7">a</tspan>)", 10, {{"bs", "super"}, {"fs", "12.01"}}},
      {R"(<tspan letter-spacing="2px">a</tspan>)", 16, {{"ts", "125"}}},
      {R"(<tspan style="letter-spacing:0.1em">a</tspan>)", 16, {{"ts", "100"}}},
      {R"(<tspan letter-spacing="3pt">a</tspan>)", 16, {{"ts", "250"}}},
      {R"(<tspan letter-spacing="2px" font-size="8px">a</tspan>)", 16, {{"fs", "8"}, {"ts", "250"}}},
      {R"(<tspan baseline-shift="3px" fill="#f00" se:fill-swatch="Red">a</tspan>)", 16,
       {{"bs", "3"}, {"fill", "#f00"}, {"fsw", "Red"}}},
      {R"(<tspan baseline-shift="baseline" style="font-weight: ;text-decoration:underline">a</tspan>)", 16,
       {{"bs", "0"}, {"td", "underline"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(span_style(first_node(c.markup), c.inherited), c.style) << c.markup;
}

TEST(CharStyles, value_normalisations_give_the_stored_forms) {
  EXPECT_EQ(normalize_font_size("12px"), "12");
  // The font size just loses its unit, so 12pt stays 12. Letter spacing does convert points: 3pt
  // is 4px, which at size 16 gives 250.
  EXPECT_EQ(normalize_font_size("12pt"), "12");
  EXPECT_EQ(normalize_font_size("12.345"), "12.35");
  EXPECT_EQ(normalize_baseline_shift(" super\t"), "super");
  EXPECT_EQ(normalize_baseline_shift("normal"), "0");
  EXPECT_EQ(normalize_baseline_shift("3px"), "3");
  EXPECT_EQ(normalize_baseline_shift("high"), "");
  EXPECT_EQ(normalize_baseline_shift("  "), "");
  EXPECT_EQ(tracking_from_letter_spacing("normal", 16), "0");
  EXPECT_EQ(tracking_from_letter_spacing("2px", 16), "125");
  // An em value needs no font size, so it works even at 0. A pixel value has to be divided by the
  // size and gives the empty text there.
  EXPECT_EQ(tracking_from_letter_spacing("0.1em", 0), "100");
  EXPECT_EQ(tracking_from_letter_spacing("3pt", 16), "250");
  // 1 / 3 * 1000, rounded to hundredths.
  EXPECT_EQ(tracking_from_letter_spacing("1", 3), "333.33");
  EXPECT_EQ(tracking_from_letter_spacing("2px", 0), "");
  EXPECT_EQ(tracking_from_letter_spacing("wide", 16), "");
}

TEST(CharStyles, the_base_style_reads_the_text_element) {
  // A null element gives the full set of keys with default values, so callers can use at() without
  // checking for a key.
  const StyleMap defaults = base_char_style(nullptr);
  EXPECT_EQ(defaults.at("fs"), "16");
  EXPECT_EQ(defaults.at("fw"), "normal");
  EXPECT_EQ(defaults.at("fi"), "normal");
  EXPECT_EQ(defaults.at("ts"), "0");
  EXPECT_EQ(defaults.at("bs"), "");
  EXPECT_EQ(defaults.size(), 11u);

  // The empty font-weight falls back to "normal". The tracking uses the element's own size: 2px /
  // 20 * 1000 = 100. The stored baseline is rounded from 4.567 to 4.57.
  const Node text = first_node(
      R"(<text font-size="20" font-weight="" fill="blue" style="letter-spacing:2px;text-decoration:underline" data-wexo-baseline="4.567">a</text>)");
  const StyleMap base = base_char_style(&text);
  EXPECT_EQ(base.at("fs"), "20");
  EXPECT_EQ(base.at("fw"), "normal");
  EXPECT_EQ(base.at("fill"), "blue");
  EXPECT_EQ(base.at("ts"), "100");
  EXPECT_EQ(base.at("td"), "underline");
  EXPECT_EQ(base.at("bs"), "4.57");

  // This attribute already holds tracking units, so it is rounded but not divided by the font
  // size.
  const Node tracked = first_node(R"(<text data-wexo-tracking="12.3456">a</text>)");
  EXPECT_EQ(base_char_style(&tracked).at("ts"), "12.35");
}

TEST(CharStyles, style_properties_prefer_declarations_with_values) {
  const Node spaced = first_node(R"(<text style="font-weight : bold ;fill:red" font-weight="300">a</text>)");
  EXPECT_EQ(style_property(&spaced, "font-weight"), "bold");
  // The semicolon inside the quotes belongs to the family name and must not end the declaration.
  const Node quoted = first_node(R"(<text style="font-family:'A;B', serif;font-weight:bold">a</text>)");
  EXPECT_EQ(style_property(&quoted, "font-family"), "'A;B', serif");
  EXPECT_EQ(span_style(quoted, 16).at("ff"), "'A;B', serif");
  // A declaration without a value does not hide the attribute, so 600 is found.
  const Node empty = first_node(R"(<text style="font-weight:;fill:red" font-weight="600">a</text>)");
  EXPECT_EQ(style_property(&empty, "font-weight"), "600");
  EXPECT_EQ(style_property(&empty, "font-style"), "");
  EXPECT_EQ(style_property(nullptr, "fill"), "");
  EXPECT_EQ(attr_or(&empty, "font-weight", "normal"), "600");
  EXPECT_EQ(attr_or(&empty, "font-style", "normal"), "normal");
  // Copying overwrites a key that is already set, but a property the element lacks adds no entry
  // at all, not even an empty one.
  StyleMap map{{"fw", "old"}};
  copy_attr_to_style(empty, map, "font-weight", "fw");
  copy_attr_to_style(empty, map, "font-style", "fi");
  EXPECT_EQ(map, (StyleMap{{"fw", "600"}}));
}

TEST(CharStyles, signatures_skip_empty_values) {
  // Pairs come out sorted by key whatever order they were given in. Since empty values are
  // skipped, a style with an empty "td" has the same signature as one without it.
  EXPECT_EQ(style_signature({{"fw", "bold"}, {"ff", "Serif"}, {"td", ""}}), "ff=Serif;fw=bold;");
  EXPECT_EQ(style_signature({{"td", ""}}), "");
}

TEST(CharStyles, ranges_are_read_or_refused_whole) {
  // Within well-formed JSON the reader is lenient: empty style values are dropped, unknown fields
  // skipped, a negative start becomes 0, the last duplicate key wins, and a range with equal ends
  // disappears while one with an empty style stays. A syntax error or a value of the wrong type
  // discards the whole list, not just the range it is in.
  struct Case {
    std::string value;
    std::vector<CharStyleRange> ranges;
  } cases[] = {
      {encoded(R"([{"s":0,"e":2,"st":{"fw":"bold","ff":""}}])"), {{0, 2, {{"fw", "bold"}}}}},
      {encoded(R"([ {"e":4, "x":"skip", "st":{"fw":"a","fw":"b"}, "s":-2} ])"), {{0, 4, {{"fw", "b"}}}}},
      {encoded(R"([{"s":3,"e":3,"st":{"fw":"bold"}},{"s":1,"e":2,"st":{}}])"), {{1, 2, {}}}},
      {encoded(R"([])"), {}},
      {encoded(R"([{"s":0,"e":2,"st":{"fw":"bold"}})"), {}},
      {encoded(R"([{"s":0,"e":2,"st":{"fw":1}}])"), {}},
      {encoded(R"([{"s":"0","e":2}])"), {}},
      {encoded(R"([{"x":1}])"), {}},
      {encoded(R"([{"s":0 "e":2}])"), {}},
      {"AAAA*", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_char_styles(c.value), c.ranges) << c.value;
}

TEST(CharStyles, ranges_are_written_in_key_order) {
  // The keys are given out of order on purpose: the writer uses a fixed order, fill before fw
  // before fsw, which is not alphabetical. The unknown key and the empty "td" are not written.
  const std::vector<CharStyleRange> ranges{
      {0, 3, {{"fsw", "Red"}, {"fill", "#f00"}, {"fw", "bold"}, {"other", "x"}, {"td", ""}}},
      {5, 6, {{"ff", "A \"B\""}}},
  };
  EXPECT_EQ(decoded(write_char_styles(ranges)),
            R"([{"s":0,"e":3,"st":{"fill":"#f00","fw":"bold","fsw":"Red"}},{"s":5,"e":6,"st":{"ff":"A \"B\""}}])");
  // No ranges give the empty text, not an encoded "[]".
  EXPECT_EQ(write_char_styles({}), "");
}

TEST(CharStyles, swatch_updates_retint_only_their_ranges) {
  // The third range names the swatch but has no fill, and gains one when the swatch is updated.
  const std::string value = write_char_styles({
      {0, 2, {{"fill", "#f00"}, {"fsw", "Red"}}},
      {2, 4, {{"fill", "#00f"}, {"fsw", "Blue"}}},
      {4, 5, {{"fsw", "Red"}}},
  });
  // The marker text shows later that a call returning false does not write to out.
  std::string out = "untouched";
  ASSERT_TRUE(char_styles_json(value, "Red", "#e00", out));
  EXPECT_EQ(parse_char_styles(out), (std::vector<CharStyleRange>{
                                        {0, 2, {{"fill", "#e00"}, {"fsw", "Red"}}},
                                        {2, 4, {{"fill", "#00f"}, {"fsw", "Blue"}}},
                                        {4, 5, {{"fill", "#e00"}, {"fsw", "Red"}}},
                                    }));
  out = "untouched";
  // The Blue range already has this colour, so there is nothing to change and the result is false,
  // just as for a swatch that no range uses.
  EXPECT_FALSE(char_styles_json(value, "Blue", "#00f", out));
  EXPECT_FALSE(char_styles_json(value, "Green", "#0f0", out));
  EXPECT_FALSE(char_styles_json("", "Red", "#e00", out));
  EXPECT_FALSE(char_styles_json(value, "Red", "", out));
  EXPECT_EQ(out, "untouched");
}

TEST(CharStyles, runs_take_the_styles_of_the_spans_around_them) {
  // Three runs are expected, for a, b and c. The blank after the inner span, the text inside the g
  // element and the final encoded space give none. Each run starts from the styles passed in and
  // adds those of the spans around it.
  const Node text = first_node(
      R"(<text font-size="10">a<tspan font-weight="bold">b<tspan font-style="italic">c</tspan> </tspan><g><tspan>x</tspan></g>&#32;</text>)");
  std::vector<StyleMap> runs;
  collect_run_styles(text, {{"fill", "red"}}, 10, runs);
  EXPECT_EQ(runs, (std::vector<StyleMap>{{{"fill", "red"}},
                                         {{"fill", "red"}, {"fw", "bold"}},
                                         {{"fill", "red"}, {"fw", "bold"}, {"fi", "italic"}}}));
}

TEST(CharStyles, text_reports_mark_keys_whose_runs_differ) {
  const Node plain = first_node(R"(<text font-size="12" font-weight="bold">abc</text>)");
  const StyleMap bare = text_char_report(plain);
  // Without spans the single run keeps the base style, so the report equals it key for key.
  EXPECT_EQ(bare, base_char_style(&plain));
  EXPECT_EQ(bare.size(), kReportKeyCount);

  const StyleMap mixed = text_char_report(first_node(
      R"(<text font-size="12" fill="#000">a<tspan fill="#f00" font-weight="bold">b</tspan><tspan font-weight="bold">c</tspan></text>)"));
  // The leading space is part of the mark. The runs have fills #000, #f00, #000 and weights
  // normal, bold, bold, so both keys differ, while the size is 12 throughout.
  EXPECT_EQ(mixed.at("fill"), " mixed");
  EXPECT_EQ(mixed.at("fw"), " mixed");
  EXPECT_EQ(mixed.at("fs"), "12");
  EXPECT_EQ(mixed.at("ff"), "");

  // The blank span between the two has no italic style, but it forms no run and so does not make
  // the key mixed.
  const StyleMap same = text_char_report(first_node(
      R"(<text><tspan font-style="italic">b</tspan><tspan>   </tspan><tspan font-style="italic">c</tspan></text>)"));
  EXPECT_EQ(same.at("fi"), "italic");
}

}  // namespace
}  // namespace svgscene
