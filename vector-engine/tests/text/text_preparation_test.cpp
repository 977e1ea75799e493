/*
 * Checks the steps that turn stored text into the characters to be shown: collapsing spaces,
 * swapping digits, changing case, decoding character references and cutting small-caps pieces.
 * Most tests compare exact bytes, since a slip in a multi-byte character would give invalid UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/text/text_preparation.h"

namespace svgscene {
namespace {

TextSpan span_of(std::string text) {
  TextSpan span;
  span.text = std::move(text);
  return span;
}

TEST(SpanDisplayText, collapses_spaces_across_the_spans_of_a_chunk) {
  // The flag carries over from span to span. Starting as true it drops the leading space of " a ";
  // the space kept at its end then drops the one before "b".
  bool last_was_space = true;
  EXPECT_EQ(span_display_text(span_of(" a "), false, last_was_space), "a ");
  EXPECT_EQ(span_display_text(span_of(" b"), false, last_was_space), "b");
  EXPECT_FALSE(last_was_space);

  struct Case {
    std::string text;
    bool preserve;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"a\tb", false, "a b"},
      {"a \t\n b", false, "a b"},
      {"a\nb", false, "ab"},
      {"a\r\nb ", false, "a\rb "},
      {"  a  ", true, "  a  "},
      {"a\tb\nc", true, "a b c"},
  };
  for (const Case& c : cases) {
    // A fresh flag keeps the cases apart. Preserved text ignores it and keeps its leading spaces.
    bool flag = true;
    EXPECT_EQ(span_display_text(span_of(c.text), c.preserve, flag), c.shown) << c.text;
  }
}

TEST(SubstituteDigits, writes_arabic_indic_digits_and_maps_the_offsets) {
  std::vector<std::size_t> map;
  EXPECT_EQ(substitute_digits("a12", 1, &map), "a\xD9\xA1\xD9\xA2");
  // The map has an entry for each input offset, the end included. Each new digit takes two bytes,
  // so input offset 2 becomes 3 and the end 3 becomes 5.
  EXPECT_EQ(map, (std::vector<std::size_t>{0, 1, 3, 5}));
  EXPECT_EQ(substitute_digits("09", 2), "\xDB\xB0\xDB\xB9");
  EXPECT_EQ(substitute_digits("12", 0, &map), "12");
  // With no substitution the map is still rewritten, here to equal offsets, so nothing of the
  // earlier call remains.
  EXPECT_EQ(map, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(TextTransform, changes_the_case_of_ascii_letters_only) {
  std::string text = "Abc \xC3\xA9z";
  apply_text_transform(text, 1);
  EXPECT_EQ(text, "ABC \xC3\xA9Z");
  apply_text_transform(text, 2);
  EXPECT_EQ(text, "abc \xC3\xA9z");
  // Kind 3 leaves the text as it is.
  apply_text_transform(text, 3);
  EXPECT_EQ(text, "abc \xC3\xA9z");
}

TEST(DecodeCharRefs, replaces_references_and_leaves_the_rest_literal) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"&#x41;&#65;&lt;&gt;&amp;&quot;&apos;", "A" "A<>&\"'"},
      {"&#X1F600;", "\xF0\x9F\x98\x80"},
      {"&bogus; &#xZZ; &#0; &#;", "&bogus; &#xZZ; &#0; &#;"},
      {"&#x000000041;", "A"},                // the semicolon 12 bytes after the ampersand
      {"&#x0000000041;", "&#x0000000041;"},  // 13 bytes: too far
      {"a & b", "a & b"},
      {"&amp;lt;", "&lt;"},
      // Not Unicode scalar values: left as written, never invalid UTF-8.
      {"&#x110000;", "&#x110000;"},
      {"&#xD800;", "&#xD800;"},
      {"&#xDFFF;", "&#xDFFF;"},
      {"&#4294967361;", "&#4294967361;"},  // 2^32 + 65
      {"&#x100000041;", "&#x100000041;"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
  };
  // Decoding makes a single pass, so "&amp;lt;" stops at "&lt;". The value 2^32 + 65 must not wrap
  // round to "A".
  for (const Case& c : cases) EXPECT_EQ(decode_char_refs(c.text), c.decoded) << c.text;
}

TEST(SmallCaps, cuts_lower_case_runs_and_upper_cases_them) {
  const std::vector<SmallCapsPiece> pieces = small_caps_pieces("Ab c");
  // The count has to match before the loop, which uses the same index for the expected list. The
  // space has no lower case, so it splits "b" from "c" as a full-size piece.
  ASSERT_EQ(pieces.size(), 4u);
  const std::vector<std::pair<std::string, bool>> expected = {{"A", false}, {"B", true}, {" ", false}, {"C", true}};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].text, expected[i].first);
    EXPECT_EQ(pieces[i].small, expected[i].second);
  }
}

}  // namespace
}  // namespace svgscene
