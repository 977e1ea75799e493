/*
 * Checks that style sheets inside SVG text are worked into the elements they match, and that the
 * sheets and the classes they used then go away. Most tests pass a small SVG string through
 * flatten_css and compare the returned text, and some also read the counts and warnings that come
 * with it. Later tests cover input that is unsupported, damaged or made to grow through entities,
 * where the call must still return and keep what it can. The last one tries the range replacement
 * helper directly.
 */
#include "vector-engine/export/css_flattening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svgexport {
namespace {

// For cases where only the text matters; warnings and counts are dropped, so tests that need them
// call flatten_css themselves.
std::string flat(const std::string& text) { return flatten_css(text).text; }

TEST(CssFlattening, text_without_style_sheet_comes_back_unchanged) {
  // The class attribute survives here because there is no sheet to flatten, unlike in the next
  // test, where it is removed.
  const std::string text = R"(<svg><rect class="a" fill="blue"/></svg>)";
  const FlattenCssResult r = flatten_css(text);
  EXPECT_EQ(r.text, text);
  EXPECT_FALSE(r.changed);
}

TEST(CssFlattening, class_rule_replaces_attribute_and_inserts_new_ones) {
  const FlattenCssResult r = flatten_css(
      R"(<svg><style>.a{fill:red}.c{stroke:black}</style><rect class="a" fill="blue"/><circle class="c"/></svg>)");
  // The rect's blue is overwritten where it stands, and the circle gains a stroke it did not have.
  // That makes two values applied, and both class attributes go.
  EXPECT_EQ(r.text, R"(<svg><rect fill="red"/><circle stroke="black"/></svg>)");
  EXPECT_EQ(r.values_applied, 2);
  EXPECT_EQ(r.classes_removed, 2);
  EXPECT_TRUE(r.warnings.empty());
}

TEST(CssFlattening, cascade_orders_by_importance_specificity_and_position) {
  // An expected gray is the element's own fill and means the selector must not match, as with svg
  // > rect when a group lies between. In the other cases an id beats two classes, the later rule
  // wins between equals, and an important class rule beats an id.
  struct Case {
    const char* sheet;
    const char* element;
    const char* expected_fill;
  } cases[] = {
      {"rect{fill:red} .k{fill:blue}", R"(<rect class="k"/>)", "blue"},
      {".k{fill:blue} rect{fill:red}", R"(<rect class="k"/>)", "blue"},
      {"#i{fill:green} .k.l{fill:blue}", R"(<rect id="i" class="k l"/>)", "green"},
      {".k{fill:blue} .l{fill:lime}", R"(<rect class="k l"/>)", "lime"},
      {".k{fill:blue !important} #i{fill:red}", R"(<rect id="i" class="k"/>)", "blue"},
      {"*{fill:red} [data-x]{fill:navy}", R"(<rect data-x="1"/>)", "navy"},
      {"g rect{fill:teal}", R"(<g><rect/></g>)", "teal"},
      {"svg > rect{fill:teal}", R"(<g><rect fill="gray"/></g>)", "gray"},
      {"g>rect:first-child{fill:olive}", R"(<g><rect/><rect fill="gray"/></g>)", "olive"},
      {"rect:last-child{fill:olive}", R"(<g><rect fill="gray"/><circle/></g>)", "gray"},
      {"rect:nth-child(2){fill:maroon}", R"(<g><circle/><rect/></g>)", "maroon"},
      {"rect:not(.k){fill:maroon}", R"(<rect/>)", "maroon"},
      {"rect:hover{fill:red}", R"(<rect fill="gray"/>)", "gray"},
      {"[id^=ab]{fill:purple}", R"(<rect id="abc"/>)", "purple"},
      {"circle + rect{fill:aqua}", R"(<circle/><rect/>)", "aqua"},
      {"circle ~ rect{fill:aqua}", R"(<circle/><g/><rect/>)", "aqua"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    const std::string out = flat(std::string("<svg><style>") + c.sheet + "</style>" + c.element + "</svg>");
    // The search starts at the first rect, so a fill on an element before it cannot satisfy the
    // check.
    const std::size_t rect = out.find("<rect");
    ASSERT_NE(rect, std::string::npos) << out;
    EXPECT_NE(out.find(std::string("fill=\"") + c.expected_fill + "\"", rect), std::string::npos) << out;
  }
}

TEST(CssFlattening, inline_style_wins_unless_sheet_value_is_important) {
  // Even an id selector loses to the inline style, so no fill attribute is added.
  EXPECT_EQ(flat(R"(<svg><style>#i{fill:red}</style><rect id="i" style="fill:blue"/></svg>)"),
            R"(<svg><rect id="i" style="fill:blue"/></svg>)");
  // An important value is appended to the style, because as a plain attribute it would lose to the
  // inline blue. If the inline value is important too, as in the next check, the sheet's value is
  // dropped.
  EXPECT_EQ(flat(R"(<svg><style>rect{fill:red!important}</style><rect style="fill:blue"/></svg>)"),
            R"(<svg><rect style="fill:blue;fill:red !important"/></svg>)");
  EXPECT_EQ(flat(R"(<svg><style>rect{fill:red!important}</style><rect style="fill:blue !important"/></svg>)"),
            R"(<svg><rect style="fill:blue !important"/></svg>)");
}

// Blend mode and isolation have no presentation attribute: a sheet's value
// joins the style attribute, after what it holds, unless it sets its own.
TEST(CssFlattening, properties_without_an_attribute_join_the_style_attribute) {
  // The pieces are looked up separately, so the order of the two added properties is left open.
  // The leading semicolons show that they come after what the style already held.
  struct Case {
    const char* element;
    std::vector<const char*> found;
  } cases[] = {
      {R"(<rect class="b"/>)", {R"(fill="red")", "mix-blend-mode:multiply", "isolation:isolate", R"( style=")"}},
      {R"(<rect class="b" style="opacity:0.5"/>)",
       {R"(fill="red")", R"(style="opacity:0.5;)", ";mix-blend-mode:multiply", ";isolation:isolate"}},
      {R"(<rect class="b" style="mix-blend-mode:screen"/>)",
       {R"(fill="red")", "mix-blend-mode:screen", ";isolation:isolate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const std::string out =
        flat(std::string("<svg><style>.b{mix-blend-mode:multiply;isolation:isolate;fill:red}</style>") + c.element +
             "</svg>");
    for (const char* text : c.found) EXPECT_NE(out.find(text), std::string::npos) << text << " in " << out;
    // Neither property may turn up as an attribute of its own, where it would have no effect.
    EXPECT_EQ(out.find("mix-blend-mode=\""), std::string::npos) << out;
    EXPECT_EQ(out.find("isolation=\""), std::string::npos) << out;
    // The second search begins just past the first hit. Two style attributes on one element would
    // not be well-formed XML.
    EXPECT_EQ(out.find("style=", out.find("style=") + 1), std::string::npos) << out;
  }
}

TEST(CssFlattening, values_are_escaped_and_marker_shorthand_expands) {
  // The property name is in capitals and must come out in lower case. The quotes and the ampersand
  // need escaping because the value moves from CSS into a quoted attribute.
  const std::string out = flat(R"(<svg><style>path{FONT-FAMILY:'A&B';marker:url(#m)}</style><path/></svg>)");
  EXPECT_NE(out.find(R"(font-family="&apos;A&amp;B&apos;")"), std::string::npos) << out;
  EXPECT_NE(out.find(R"x(marker-start="url(#m)")x"), std::string::npos) << out;
  EXPECT_NE(out.find(R"x(marker-end="url(#m)")x"), std::string::npos) << out;
}

TEST(CssFlattening, unsupported_rules_are_reported_and_the_rest_applies) {
  const FlattenCssResult r = flatten_css(
      "<svg><style>@media print{rect{fill:red}} rect::before, circle{fill:blue} "
      "@import url(x.css); ellipse{fill:lime}</style><rect/><circle/><ellipse/></svg>");
  // The third warning belongs to the @import rule, and only its presence is checked.
  ASSERT_EQ(r.warnings.size(), 3u);
  EXPECT_EQ(r.warnings[0], "unsupported at-rule skipped: @media print");
  EXPECT_EQ(r.warnings[1], "unsupported selector left unapplied: rect::before,circle");
  // One unsupported selector does not spoil its list: rect::before is left out while circle still
  // turns blue. The rect also stays bare, as the rule inside @media is skipped.
  EXPECT_EQ(r.text, R"(<svg><rect/><circle fill="blue"/><ellipse fill="lime"/></svg>)");
}

TEST(CssFlattening, sheets_in_cdata_and_prefixed_style_elements_are_read) {
  // The blanks around the rule inside the CDATA section do no harm, and the svg prefix does not
  // hide the style element.
  EXPECT_EQ(flat("<svg><svg:style><![CDATA[ rect{fill:red} ]]></svg:style><rect/></svg>"),
            R"(<svg><rect fill="red"/></svg>)");
  // An empty style element has no rules to apply, so it stays where it is.
  EXPECT_EQ(flat("<svg><style/><rect/></svg>"), "<svg><style/><rect/></svg>");
  // A sheet in another language is not applied.
  EXPECT_EQ(flat("<svg><style type='text/less'>rect{fill:red}</style><rect/></svg>"), "<svg><rect/></svg>");
  // The type is compared without regard to case or surrounding blanks.
  EXPECT_EQ(flat("<svg><style type=' Text/CSS '>rect{fill:red}</style><rect/></svg>"),
            R"(<svg><rect fill="red"/></svg>)");
  // Without its end tag only the start tag goes: nothing after it is lost.
  EXPECT_EQ(flat("<svg><rect/><style>rect{fill:red}"), "<svg><rect/>rect{fill:red}");
}

TEST(CssFlattening, doctype_entities_expand_once_and_are_bounded) {
  // The entity self names itself. It is replaced once and the result is not expanded again, so
  // &self; remains in the output instead of looping.
  const FlattenCssResult r = flatten_css(
      R"(<!DOCTYPE svg [<!ENTITY c "#ff0000"><!ENTITY self "&self;">]><svg><rect fill="&c;" id="&self;"/></svg>)");
  EXPECT_EQ(r.text, R"(<svg><rect fill="#ff0000" id="&self;"/></svg>)");
  EXPECT_TRUE(r.doctype_removed);
  // One replacement for c and one for self.
  EXPECT_EQ(r.entities_expanded, 2);

  // A billion laughs stays small.
  std::string bomb = R"(<!DOCTYPE svg [<!ENTITY a ")" + std::string(1 << 16, 'x') + R"(">]><svg><text>)";
  // Each reference stands for 65536 characters, so 4096 of them would come to 256 MiB if all were
  // expanded.
  for (int i = 0; i < 4096; ++i) bomb += "&a;";
  bomb += "</text></svg>";
  const FlattenCssResult big = flatten_css(bomb);
  EXPECT_LE(big.text.size(), bomb.size() + kMaxEntityExpansion);
  // Stopping at the limit has to be reported, since the text is then not fully expanded.
  EXPECT_FALSE(big.warnings.empty());
}

TEST(CssFlattening, damaged_text_still_yields_a_result) {
  // No output is expected for these; the test only asks that each call returns.
  for (const char* text : {"<svg><style>rect{fill:red", "<svg><style>rect{fill:red}</style><rect fill='x",
                           "<svg><!-- <style>rect{fill:red}</style>", "<<<>>>", "<style>{}{}}}{{</style><a>"}) {
    SCOPED_TRACE(text);
    (void)flatten_css(text);
  }
}

TEST(CssFlattening, an_unclosed_style_loses_only_its_start_tag_and_says_so) {
  const FlattenCssResult result =
      flatten_css("<svg><style type=\"text/css\"><rect id=\"a\" fill=\"blue\"/><circle r=\"3\"/></svg>");
  // Taking out everything after the start tag would lose the whole drawing, so the rect and circle
  // must come through untouched.
  EXPECT_EQ(result.text, "<svg><rect id=\"a\" fill=\"blue\"/><circle r=\"3\"/></svg>");
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0], "a <style> element without its end tag was left unapplied");
  // A closed sheet before it still applies.
  EXPECT_EQ(flat("<svg><style>rect{fill:red}</style><rect/><style>circle{fill:red}<circle/></svg>"),
            "<svg><rect fill=\"red\"/>circle{fill:red}<circle/></svg>");
}

TEST(CssFlattening, text_edits_apply_from_the_end_and_skip_bad_ranges) {
  // Offsets count in the original text, so working from the end keeps the earlier ones valid. Y
  // goes in before e, then X replaces b, giving aXcdYef. The range 5 to 3 runs backwards and 2 to
  // 99 passes the end, so both are ignored.
  EXPECT_EQ(apply_text_edits("abcdef", {{1, 2, "X"}, {4, 4, "Y"}, {5, 3, "bad"}, {2, 99, "bad"}}), "aXcdYef");
}

}  // namespace
}  // namespace svgexport
