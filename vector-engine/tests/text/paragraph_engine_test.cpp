/*
 * Compares the paragraph engine with the standard area text layout and checks the limits of what
 * it accepts. Once installed, the engine takes over inside reflow_area_text for attributes with
 * skia_engine set. The tests also call it directly, without installing it, to see when it
 * declines, where it puts lines and which rectangles cover a text range. Line breaks depend on
 * real font metrics, so the layout tests first require the DejaVu Sans fonts.
 */
#include "vector-engine/text/paragraph_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/text_support.h"
#include "vector-engine/text/area_measure.h"

namespace svgscene {
namespace {

// The line break separates two paragraphs. The first is long enough to wrap in the 200 unit wide
// frame.
const char* kStory =
    "Area text breaks its story into lines that fit the frame, word by word, and keeps whole words together.\n"
    "A second paragraph starts on a line of its own.";

AreaAttrs engine_attrs() {
  AreaAttrs a;
  a.font.family = "DejaVu Sans";
  a.font.size = 16;
  a.leading = 19.2;
  a.skia_engine = true;
  return a;
}

// Spans x from 10 to 210 and y from 20 to 420, high enough for the story to fit whole.
const AreaFrame kFrame{10, 20, 200, 400};

// Installs the engine for one test.
struct Installed {
  // Removal sits in the destructor so that the engine also goes away when a failed ASSERT leaves
  // the test early.
  Installed() { install_paragraph_engine(); }
  ~Installed() { remove_paragraph_engine(); }
};

TEST(ParagraphEngine, lays_out_only_frames_that_ask_for_it) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  ASSERT_TRUE(paragraph_engine_available());
  Installed installed;
  int measured = 0;
  // Counting the calls shows which layout ran: the standard one measures text through this
  // function, the engine does not use it.
  const AreaMeasureFn measure = [&](const std::string& s, const AreaFont& f) {
    ++measured;
    return area_measure(testing::shared_engine())(s, f);
  };
  AreaAttrs plain = engine_attrs();
  plain.skia_engine = false;
  // The engine is installed here, yet the frame does not ask for it, so the standard layout must
  // still do the work.
  reflow_area_text(kStory, kFrame, plain, measure, nullptr);
  EXPECT_GT(measured, 0);

  measured = 0;
  const AreaReflow engine = reflow_area_text(kStory, kFrame, engine_attrs(), measure, nullptr);
  EXPECT_EQ(measured, 0);
  ASSERT_GE(engine.lines.size(), 5u);
  EXPECT_FALSE(engine.overflow);
  // fit_end is an offset into the text. When everything fits it equals the length of the story.
  EXPECT_EQ(engine.fit_end, std::string(kStory).size());

  // Both break the same text in the same font at the same width alike; the
  // engine's automatic leading is the font's ascent and descent.
  const AreaReflow standard = reflow_area_text(kStory, kFrame, plain, measure, nullptr);
  ASSERT_EQ(engine.lines.size(), standard.lines.size());
  for (std::size_t k = 0; k < engine.lines.size(); ++k) {
    EXPECT_EQ(engine.lines[k].begin, standard.lines[k].begin) << k;
    EXPECT_EQ(engine.lines[k].text, standard.lines[k].text) << k;
    EXPECT_DOUBLE_EQ(engine.lines[k].x, standard.lines[k].x) << k;
  }
  // The baselines are compared for the first line alone, since the line spacing of the two layouts
  // may differ after it.
  EXPECT_DOUBLE_EQ(engine.lines[0].y, standard.lines[0].y);
}

TEST(ParagraphEngine, declines_what_it_does_not_support) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  AreaReflow untouched;
  // An arbitrary marker: if it is still there afterwards, the declined call did not write to its
  // result.
  untouched.fit_end = 12345;
  const auto declines = [&](const std::string& text, const AreaAttrs& attrs, const AreaStyleHooks* hooks) {
    AreaReflow out = untouched;
    const bool used = paragraph_engine_reflow(text, kFrame, attrs, nullptr, hooks, &out);
    return !used && out.fit_end == 12345;
  };
  // The plain case has to be accepted first, otherwise the refusals below would prove nothing.
  EXPECT_FALSE(declines(kStory, engine_attrs(), nullptr));
  AreaAttrs off = engine_attrs();
  off.skia_engine = false;
  EXPECT_TRUE(declines(kStory, off, nullptr));
  AreaStyleHooks hooks;
  hooks.width = [](std::uint64_t, std::uint64_t, const AreaFont&) { return 1.0; };
  hooks.max_size = hooks.width;
  EXPECT_TRUE(declines(kStory, engine_attrs(), &hooks));
  AreaAttrs indented = engine_attrs();
  indented.paragraphs.resize(2);
  // An indent on one paragraph is enough to decline the whole text.
  indented.paragraphs[1].indent_first = 12;
  EXPECT_TRUE(declines(kStory, indented, nullptr));
  AreaAttrs spaced = engine_attrs();
  spaced.font.word_spacing = "3px";
  EXPECT_TRUE(declines(kStory, spaced, nullptr));
  AreaAttrs sizeless = engine_attrs();
  sizeless.font.size = 0;
  EXPECT_TRUE(declines(kStory, sizeless, nullptr));
  // The byte FF cannot occur in valid UTF-8.
  EXPECT_TRUE(declines("broken \xFF utf-8", engine_attrs(), nullptr));
  // A null result pointer is refused even though the text and attributes are supported.
  EXPECT_FALSE(paragraph_engine_reflow(kStory, kFrame, engine_attrs(), nullptr, nullptr, nullptr));
}

TEST(ParagraphEngine, families_are_read_without_quotes) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  AreaAttrs quoted = engine_attrs();
  quoted.font.family = " 'DejaVu Sans' , serif";
  AreaAttrs mono = engine_attrs();
  mono.font.family = "DejaVu Sans Mono";
  // Compares fonts by where their lines start. The monospaced face has other widths and breaks
  // elsewhere, which shows that the family name really has an effect and that the equal result for
  // the quoted list is not a coincidence.
  const auto begins = [](const AreaAttrs& a) {
    std::vector<std::uint64_t> out;
    for (const ParagraphLineRef& line : layout_area_paragraphs(kStory, kFrame, a, nullptr).lines) out.push_back(line.begin);
    return out;
  };
  EXPECT_EQ(begins(quoted), begins(engine_attrs()));
  EXPECT_NE(begins(mono), begins(engine_attrs()));
}

TEST(ParagraphEngine, justified_lines_stretch_all_but_the_last) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  struct Case {
    const char* align;
    const char* last_anchor;
    double last_x;
  } cases[] = {{"ja", "", 10}, {"jl", "", 10}, {"jc", "middle", 110}, {"jr", "end", 210}};
  for (const Case& c : cases) {
    AreaAttrs a = engine_attrs();
    a.align = c.align;
    AreaReflow out;
    ASSERT_TRUE(paragraph_engine_reflow("one two three four five six seven eight nine ten", kFrame, a, nullptr,
                                        nullptr, &out));
    ASSERT_GE(out.lines.size(), 2u);
    // Stops before the last line, which is checked separately below.
    for (std::size_t k = 0; k + 1 < out.lines.size(); ++k) {
      EXPECT_DOUBLE_EQ(out.lines[k].justify_width, 200) << c.align;
      EXPECT_EQ(out.lines[k].anchor, "");
    }
    EXPECT_EQ(out.lines.back().justify_width, 0) << c.align;
    EXPECT_EQ(out.lines.back().anchor, c.last_anchor) << c.align;
    EXPECT_DOUBLE_EQ(out.lines.back().x, c.last_x) << c.align;
  }
}

TEST(ParagraphEngine, fixed_leading_spaces_lines_and_frames_overflow) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  AreaAttrs a = engine_attrs();
  a.leading = 24;
  a.leading_auto = false;
  a.paragraphs.resize(2);
  // Extra space before a paragraph is supported, unlike a first line indent.
  a.paragraphs[1].space_before = 10;
  const ParagraphLayoutResult r = layout_area_paragraphs(kStory, kFrame, a, nullptr);
  ASSERT_TRUE(r.success);
  // With fixed leading the first baseline lies 0.8 of the font size below the frame's top: 20 +
  // 12.8 = 32.8. The leading itself does not enter into it.
  EXPECT_DOUBLE_EQ(r.lines[0].baseline, 20 + 0.8 * 16);
  for (std::size_t k = 1; k < r.lines.size(); ++k) {
    const double gap = r.lines[k].baseline - r.lines[k - 1].baseline;
    // The first line of the second paragraph adds its space to the leading: 24 + 10 = 34.
    EXPECT_DOUBLE_EQ(gap, r.lines[k].first ? 34 : 24) << k;
  }
  // Baselines fall at 12.8 and 36.8, and the next would be at 60.8, below the height of 50. So two
  // lines are kept and the rest overflows.
  const AreaFrame small{0, 0, 200, 50};
  AreaReflow out;
  ASSERT_TRUE(paragraph_engine_reflow(kStory, small, a, nullptr, nullptr, &out));
  EXPECT_TRUE(out.overflow);
  EXPECT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.fit_end, layout_area_paragraphs(kStory, small, a, nullptr).fit_end);
  EXPECT_GT(out.fit_end, 0u);
  EXPECT_LT(out.fit_end, std::string(kStory).size());
}

TEST(ParagraphEngine, range_rectangles_follow_the_placed_lines) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const AreaAttrs a = engine_attrs();
  const ParagraphLayoutResult r = layout_area_paragraphs(kStory, kFrame, a, nullptr);
  ASSERT_GE(r.lines.size(), 2u);
  std::vector<TextRect> rects;
  // Refused ranges: a start after the end, an end past the text, and no place for the result.
  EXPECT_FALSE(paragraph_range_rects(kStory, kFrame, a, 5, 4, &rects));
  EXPECT_FALSE(paragraph_range_rects(kStory, kFrame, a, 0, 99999, &rects));
  EXPECT_FALSE(paragraph_range_rects(kStory, kFrame, a, 0, 1, nullptr));

  // An empty range gives a caret: one rectangle without width at the start of the line, reaching
  // above and below the baseline.
  ASSERT_TRUE(paragraph_range_rects(kStory, kFrame, a, 0, 0, &rects));
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].x, 10, 1e-9);
  EXPECT_EQ(rects[0].width, 0);
  EXPECT_LT(rects[0].y, r.lines[0].baseline);
  EXPECT_GT(rects[0].y + rects[0].height, r.lines[0].baseline);

  // From the middle of the first line into the second: one rectangle each.
  const std::size_t from = r.lines[0].begin + 3;
  const std::size_t to = r.lines[1].begin + 4;
  // The vector still holds the caret from the call before. A size of exactly two shows that old
  // rectangles are replaced and not added to.
  ASSERT_TRUE(paragraph_range_rects(kStory, kFrame, a, from, to, &rects));
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_GT(rects[0].x, 10);
  EXPECT_NEAR(rects[1].x, 10, 1e-9);
  EXPECT_GT(rects[1].width, 0);
  // The rectangles are as far apart as the baselines, so they use the placed line positions.
  EXPECT_NEAR(rects[1].y - rects[0].y, r.lines[1].baseline - r.lines[0].baseline, 1e-6);
}

}  // namespace
}  // namespace svgscene
