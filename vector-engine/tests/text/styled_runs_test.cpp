/*
 * Checks how a run's short style keys become tspan markup, layout fonts and CSS values. Markup is
 * compared as written XML, so declaration order, attributes and escaping all count. Flushing is
 * followed through its state: a pending run is appended to its line, bare when unstyled and in a
 * tspan of its own when styled, and the state is then cleared for the next run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/text/styled_runs.h"

namespace svgscene {
namespace {

TEST(StyledRuns, styled_tspans_write_declarations_in_either_order) {
  // A super or sub shift scales the size by 0.583: a base of 20 gives 11.66, and a size of 10 in
  // the style replaces the base of 16 and gives 5.83. A numeric shift is written in points and
  // leaves the size alone, while "0" and the unknown "up" write nothing. Tracking counts
  // thousandths of an em, so 100 becomes 0.1em.
  struct Case {
    StyleMap style;
    // Already escaped for XML: "&amp;" is written as it stands, not escaped a second time.
    std::string text;
    double base;
    const char* edit;    // the whole tspan in the edit order
    const char* layout;  // and in the layout order
  } cases[] = {
      {{{"ff", "Serif"}, {"fw", "bold"}}, "abc", 16,
       R"(<tspan style="font-family:Serif;font-weight:bold;" xml:space="preserve">abc</tspan>)",
       R"(<tspan style="font-family:Serif;font-weight:bold;" xml:space="preserve">abc</tspan>)"},
      {{{"bs", "super"}}, "x", 20, R"(<tspan style="baseline-shift:super;font-size:11.66px;" xml:space="preserve">x</tspan>)",
       R"(<tspan style="baseline-shift:super;font-size:11.66px;" xml:space="preserve">x</tspan>)"},
      {{{"fs", "10"}, {"bs", "sub"}, {"ff", "Serif"}}, "x", 16,
       R"(<tspan style="baseline-shift:sub;font-size:5.83px;font-family:Serif;" xml:space="preserve">x</tspan>)",
       R"(<tspan style="font-family:Serif;baseline-shift:sub;font-size:5.83px;" xml:space="preserve">x</tspan>)"},
      {{{"bs", "3"}}, "x", 16, R"(<tspan style="baseline-shift:3pt;" xml:space="preserve">x</tspan>)",
       R"(<tspan style="baseline-shift:3pt;" xml:space="preserve">x</tspan>)"},
      {{{"bs", "0"}}, "x", 16, R"(<tspan xml:space="preserve">x</tspan>)", R"(<tspan xml:space="preserve">x</tspan>)"},
      {{{"bs", "up"}}, "x", 16, R"(<tspan xml:space="preserve">x</tspan>)", R"(<tspan xml:space="preserve">x</tspan>)"},
      {{{"ts", "100"}}, "x", 16, R"(<tspan style="letter-spacing:0.1em;" xml:space="preserve">x</tspan>)",
       R"(<tspan style="letter-spacing:0.1em;" xml:space="preserve">x</tspan>)"},
      {{{"fsw", "Red"}, {"fill", "#f00"}}, "x", 16,
       R"(<tspan fill="#f00" se:fill-swatch="Red" xml:space="preserve">x</tspan>)",
       R"(<tspan fill="#f00" se:fill-swatch="Red" xml:space="preserve">x</tspan>)"},
      {{}, "", 16, R"(<tspan xml:space="preserve"></tspan>)", R"(<tspan xml:space="preserve"></tspan>)"},
      {{{"td", "underline"}, {"tt", "uppercase"}, {"fv", "small-caps"}, {"fs", "12"}, {"vf", "'wght' 700"}},
       "&amp;", 16,
       R"(<tspan style="text-decoration:underline;font-size:12px;font-variant:small-caps;text-transform:uppercase;font-variation-settings:'wght' 700;" xml:space="preserve">&amp;</tspan>)",
       R"(<tspan style="text-decoration:underline;text-transform:uppercase;font-variant:small-caps;font-size:12px;font-variation-settings:'wght' 700;" xml:space="preserve">&amp;</tspan>)"},
  };
  for (const Case& c : cases) {
    // The flag picks the order: true puts the shift and size before the family, false puts the
    // family first.
    EXPECT_EQ(to_xml(styled_tspan(c.style, c.text, true, c.base)), c.edit) << c.edit;
    EXPECT_EQ(to_xml(styled_tspan(c.style, c.text, false, c.base)), c.layout) << c.layout;
  }
}

TEST(StyledRuns, flushing_appends_the_pending_run_escaped) {
  Node line = make_container_element("tspan", {});
  StyledRunState run;
  // The state only points to the line, which has to outlive it.
  run.line = &line;
  flush_styled_run(run);  // nothing pending
  EXPECT_TRUE(line.children.empty());
  run.open = true;
  // Text in the state is raw and is escaped on flushing, unlike the text handed to styled_tspan.
  run.text = "a<b";
  flush_styled_run(run);
  // The flush before closed the run, so it has to be opened again or the next flush would append
  // nothing.
  run.open = true;
  run.text = "c";
  run.style = {{"fw", "bold"}};
  run.signature = style_signature(run.style);
  flush_styled_run(run);
  EXPECT_FALSE(run.open);
  EXPECT_EQ(run.text, "");
  EXPECT_EQ(to_xml(line), R"(<tspan>a&lt;b<tspan style="font-weight:bold;" xml:space="preserve">c</tspan></tspan>)");

  Node layout_line = make_container_element("tspan", {});
  bool pending = true;
  std::string text = "x&";
  // The family A appears in the map but not in the signature, and it is still written, so the
  // declarations come from the map.
  wexo_flush_text_run(pending, "fs=10;bs=sub;", text, layout_line, {{"fs", "10"}, {"bs", "sub"}, {"ff", "A"}}, 16);
  EXPECT_FALSE(pending);
  EXPECT_EQ(to_xml(layout_line),
            R"(<tspan><tspan style="font-family:A;baseline-shift:sub;font-size:5.83px;" xml:space="preserve">x&amp;</tspan></tspan>)");
}

TEST(StyledRuns, area_fonts_take_the_style) {
  AreaFont base;
  base.size = 16;
  base.family = "Base";
  base.word_spacing = "2px";
  // The style's own size is the one scaled: 20 * 0.583 = 11.66, not a share of the base's 16.
  const AreaFont sub = area_font_for_style(base, {{"fs", "20"}, {"bs", "sub"}});
  EXPECT_NEAR(sub.size, 11.66, 1e-12);
  // A size of zero is not accepted, and the base size stays.
  EXPECT_EQ(area_font_for_style(base, {{"fs", "0"}}).size, 16);
  const AreaFont styled =
      area_font_for_style(base, {{"ff", "Serif"}, {"fw", "bold"}, {"fi", "italic"}, {"ts", "50"}, {"vf", "'wdth' 80"}});
  EXPECT_EQ(styled.family, "Serif");
  EXPECT_EQ(styled.weight, "bold");
  EXPECT_EQ(styled.style, "italic");
  EXPECT_EQ(styled.letter_spacing, "0.05em");
  EXPECT_EQ(styled.variation_settings, "'wdth' 80");
  // Nothing in this style sets word spacing, so the base's value passes through.
  EXPECT_EQ(styled.word_spacing, "2px");
}

TEST(StyledRuns, tracking_becomes_em_and_declarations_skip_empty_values) {
  EXPECT_EQ(wexo_tracking_to_em("50"), "0.05em");
  EXPECT_EQ(wexo_tracking_to_em("-25"), "-0.025em");
  EXPECT_EQ(wexo_tracking_to_em("0"), "0em");
  EXPECT_EQ(wexo_tracking_to_em("wide"), "0em");
  // A thousandth of this rounds to zero, and the minus sign must go with it.
  EXPECT_EQ(wexo_tracking_to_em("-0.0001"), "0em");
  // Empty stays empty rather than becoming 0em, and an empty value makes wexo_append_css_decl
  // leave the declaration out.
  EXPECT_EQ(wexo_tracking_to_em(""), "");
  std::string style;
  wexo_append_css_decl(style, "fill", "#fff");
  wexo_append_css_decl(style, "stroke", "");
  EXPECT_EQ(style, "fill:#fff;");
}

TEST(StyledRuns, collecting_text_keeps_references_and_order) {
  const Document doc = parse_svg(R"(<text>A<tspan>B&amp;<tspan>C</tspan></tspan><!--x-->D</text>)");
  std::string out;
  wexo_collect_text(doc.root.children.front(), out);
  // The reference stays encoded, the comment adds nothing, and D, which follows the nested spans,
  // keeps its place after them.
  EXPECT_EQ(out, "AB&amp;CD");
}

}  // namespace
}  // namespace svgscene
