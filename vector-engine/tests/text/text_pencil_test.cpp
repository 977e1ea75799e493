/*
 * Checks how letters are laid along a drawn stroke and written to the scene as text on a path. The
 * slicing tests give a stroke length to a table of letter widths and look at which letters fit,
 * where the next slice begins, and the spacing, scale and fill they get. The stroke tests then
 * pass such runs, or one plain string, to the scene writer and compare the exact XML, the
 * selection and the undo history. Each test builds its own letters or scene, so none depends on
 * another.
 */
#include "vector-engine/text/text_pencil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// One byte per letter, each `advance` wide.
struct Letters {
  explicit Letters(std::string t, double advance = 10) : text(std::move(t)) {
    // The loop runs one past the last letter because the table also needs the end of the text:
    // "ab" gives {0, 1, 2}.
    for (std::size_t i = 0; i <= text.size(); ++i) offsets.push_back(i);
    advances.assign(text.size(), advance);
  }
  TextPencilSlice slice(double length, const TextPencilOptions& o = {}, std::uint64_t start = 0) const {
    return text_pencil_slice(text, advances, offsets, start, o, length);
  }
  std::string text;
  std::vector<double> advances;
  std::vector<std::size_t> offsets;
};

TEST(TextPencil, slices_take_the_letters_that_fit_the_stroke) {
  const Letters abc("abc def");
  EXPECT_EQ(abc.slice(9).count, 0u);  // shorter than the first letter
  EXPECT_EQ(abc.slice(0).count, 0u);
  // Two letters take 20 of the 25, and a third would need 30.
  const TextPencilSlice two = abc.slice(25);
  EXPECT_EQ(two.text, "ab");
  EXPECT_EQ(two.first, 0u);
  EXPECT_EQ(two.next, 2u);
  EXPECT_DOUBLE_EQ(two.natural_length, 20);
  EXPECT_EQ(two.runs, (std::vector<TextPencilRun>{{"ab", 1, ""}}));
  // Trailing spaces are dropped but skipped by the next slice.
  const TextPencilSlice word = abc.slice(40);
  // Four letters fill 40 exactly, but the fourth is the space, so the text ends at "abc" while
  // next already points at "d".
  EXPECT_EQ(word.text, "abc");
  EXPECT_EQ(word.next, 4u);
  // The start: the requested letter, else the resume letter, else 0; spaces skipped.
  TextPencilOptions resume;
  resume.resume_start = 3;
  // Letter 99 is past the end, so the resume letter 3 is used; it is the space, which moves the
  // start on to 4.
  EXPECT_EQ(abc.slice(100, resume, 99).first, 4u);
  resume.resume_start = 99;
  EXPECT_EQ(abc.slice(100, resume, 99).first, 0u);
  EXPECT_EQ(Letters("   ").slice(100).count, 0u);
  // Bad letter tables give nothing.
  EXPECT_EQ(text_pencil_slice("ab", {10, 10}, {0, 1}, 0, {}, 100).count, 0u);
  // This table has the right number of entries, but its offsets run backwards from 2 to 1.
  EXPECT_EQ(text_pencil_slice("ab", {10, 10}, {0, 2, 1}, 0, {}, 100).count, 0u);
}

TEST(TextPencil, per_word_slices_end_at_a_word_and_spread_fills_the_stroke) {
  const Letters words("ab cd");
  TextPencilOptions per_word;
  per_word.per_word = 1;
  // The 45 would hold "ab c", which cuts the second word, so the slice falls back to "ab" and the
  // next one starts after the space.
  const TextPencilSlice first = words.slice(45, per_word);
  EXPECT_EQ(first.text, "ab");
  EXPECT_EQ(first.next, 3u);
  EXPECT_EQ(words.slice(15, per_word).text, "a");  // a stroke inside the first word cuts it

  TextPencilOptions spread;
  spread.spread = 1;
  // Three letters take 30 of 50, and the remaining 20 is shared by the two gaps between them. A
  // single letter has no gap, so its spacing stays 0.
  EXPECT_DOUBLE_EQ(Letters("abc").slice(50, spread).spacing, 10);
  EXPECT_DOUBLE_EQ(Letters("a").slice(50, spread).spacing, 0);
  EXPECT_DOUBLE_EQ(Letters("abc").slice(50).spacing, 0);
}

TEST(TextPencil, speed_scales_and_colours_the_letters) {
  TextPencilOptions o;
  o.size_by_speed = o.colour_by_speed = true;
  o.sample_positions = {0, 100};
  o.sample_speeds = {1, 9};
  // Reference and ratio set the range of speeds: 3 / 3 = 1 is the slow end and 3 × 3 = 9 the fast
  // end, the same speeds as the two samples.
  o.reference_speed = 3;
  o.ratio = 3;
  o.min_scale = 0.5;
  o.max_scale = 2;
  o.slow_colour = "#000000";
  o.fast_colour = "#fff";
  // At speed 1 (a third of the reference) the scale is the minimum, at 9 the maximum.
  EXPECT_DOUBLE_EQ(text_pencil_speed_scale(o, 1), 0.5);
  EXPECT_DOUBLE_EQ(text_pencil_speed_scale(o, 9), 2);
  EXPECT_DOUBLE_EQ(text_pencil_speed_scale(o, 3), 1);
  // Zero has no logarithm, yet a pen at rest must still give the minimum scale.
  EXPECT_DOUBLE_EQ(text_pencil_speed_scale(o, 0), 0.5);
  EXPECT_DOUBLE_EQ(text_pencil_speed_mix(o, 3), 0.5);
  // Speeds beyond the fast end are held at 1, so the mix never runs past the fast colour.
  EXPECT_DOUBLE_EQ(text_pencil_speed_mix(o, 100), 1);

  const TextPencilSlice s = Letters("abcdefgh").slice(1000, o);
  ASSERT_GE(s.count, 3u);
  EXPECT_DOUBLE_EQ(s.scales[0], 0.5);
  EXPECT_EQ(s.fills[0], "#000000");
  for (std::size_t k = 0; k < s.count; ++k) {
    // A multiple of 0.05 times 20 is a whole number, such as 0.55 × 20 = 11, so rounding must
    // leave it unchanged.
    EXPECT_DOUBLE_EQ(s.scales[k] * 20, std::round(s.scales[k] * 20)) << k;  // steps of 0.05
  }
  EXPECT_GT(s.scales.back(), s.scales.front());
  EXPECT_GE(s.runs.size(), 2u);
  // Runs only group the letters by look; joined in order they must give back the text with nothing
  // lost or repeated.
  std::string joined;
  for (const TextPencilRun& run : s.runs) joined += run.text;
  EXPECT_EQ(joined, s.text);

  // Smoothing averages neighbouring speeds; invalid settings switch speed off.
  o.smoothing = 5;
  EXPECT_DOUBLE_EQ(Letters("ab").slice(1000, o).scales[0], 1.45);  // mean speed 5: 1 + ln(5/3)/ln 3, to 0.05
  // The logarithm of 1 is 0, so this ratio leaves no range between slow and fast. The letters keep
  // scale 1 and get no fill of their own.
  o.ratio = 1;
  EXPECT_DOUBLE_EQ(Letters("ab").slice(1000, o).scales[0], 1);
  EXPECT_EQ(Letters("ab").slice(1000, o).fills[0], "");
}

TEST(TextPencil, hex_colours_parse_and_mix) {
  struct Case {
    const char* text;
    bool ok;
    int r, g, b;
  } cases[] = {
      {"abc", true, 170, 187, 204},     {" #A0B1C2\t", true, 160, 177, 194}, {"#a0b1c2ff", true, 160, 177, 194},
      {"#a0b1c2fg", false, 0, 0, 0},    {"12345", false, 0, 0, 0},           {"##abc", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  // Three digits are doubled, so "a" reads as aa = 170. With eight digits the last two must still
  // be hex, though they do not change the result.
  for (const Case& c : cases) {
    int r = 0, g = 0, b = 0;
    EXPECT_EQ(parse_hex_rgb(c.text, r, g, b), c.ok) << c.text;
    // Components are compared only after a successful parse; nothing is expected of them after a
    // failed one.
    if (c.ok) {
      EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.r, c.g, c.b})) << c.text;
    }
  }
  // Half of 255 is 127.5, which rounds up to 128, hex 80. Amounts above 1 count as 1, and a colour
  // that is not hex gives an empty string.
  EXPECT_EQ(mix_hex_colors("#000", "#ffffff", 0.5), "#808080");
  EXPECT_EQ(mix_hex_colors("#000", "#ffffff", 2), "#ffffff");
  EXPECT_EQ(mix_hex_colors("#FF0000", "#0000FF", 0.25), "#bf0040");
  EXPECT_EQ(mix_hex_colors("red", "#fff", 0.5), "");
}

std::function<std::string()> counter() {
  // The count is shared because a std::function can be copied, and copies with their own count
  // would hand out the same id twice. The first id is "p1".
  auto n = std::make_shared<int>(0);
  return [n] { return "p" + std::to_string(++*n); };
}

TEST(TextPencil, strokes_write_a_hidden_path_and_text_along_it_in_one_step) {
  SceneFixture f(R"(<g id="layer"><rect id="before"/></g>)");
  TextPencilStyle style;
  style.font_size = 20;
  style.stroke = "#f00";
  style.font_family = "DejaVu Sans";
  // Index 1 puts the path right after the existing rect, with the text following at 2. The run
  // scaled by 1.5 gets font size 20 × 1.5 = 30, and runs with scale 1 and no fill need no tspan.
  const TextPencilResult r = text_pencil_stroke(f.scene, f.id("layer"), 1, "M0 0L100 0",
                                                {{"<b", 1, ""}, {">&", 1.5, ""}, {"'", 1, "#00ff00"}}, style,
                                                counter(), true);
  ASSERT_TRUE(r.success);
  EXPECT_EQ(r.label, "Text Pencil");
  EXPECT_EQ(r.path_id, "p1");
  EXPECT_EQ(r.text_id, "p2");
  EXPECT_EQ(to_xml(*f.scene.find(r.path_node)),
            R"(<path id="p1" d="M0 0L100 0" fill="none" stroke="none" style="pointer-events:inherit"/>)");
  EXPECT_EQ(to_xml(*f.scene.find(r.text_node)),
            R"(<text id="p2" fill="#000000" stroke="#f00" stroke-width="0" font-size="20" font-family="DejaVu Sans" xml:space="preserve">)"
            R"(<textPath xlink:href="#p1">&lt;b<tspan font-size="30">&gt;&amp;</tspan><tspan fill="#00ff00">'</tspan></textPath></text>)");
  // The textPath refers to its path by xlink:href, so the root has to declare that prefix.
  EXPECT_NE(f.scene.to_xml().find(R"(<svg xmlns:xlink="http://www.w3.org/1999/xlink">)"), std::string::npos);
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{r.text_node});
  const Node& layer = *f.scene.find(f.id("layer"));
  EXPECT_EQ(layer.children[1].id, r.path_node);
  EXPECT_EQ(layer.children[2].id, r.text_node);
  ASSERT_EQ(f.scene.history.size(), 1u);
  // One undo must remove the path and the text together, leaving only the rect.
  f.scene.undo();
  EXPECT_EQ(f.scene.find(f.id("layer"))->children.size(), 1u);
}

TEST(TextPencil, plain_strokes_hold_one_text_and_bad_input_writes_nothing) {
  SceneFixture f(R"(<g id="layer"/>)");
  TextPencilStyle style;
  style.letter_spacing = 1.5;
  const TextPencilResult plain = text_pencil_stroke_plain(f.scene, f.id("layer"), 0, "M0 0", "hi", style, counter(), false);
  ASSERT_TRUE(plain.success);
  EXPECT_EQ(to_xml(*f.scene.find(plain.text_node)),
            R"(<text id="p2" fill="#000000" font-size="24" font-family="Helvetica" letter-spacing="1.5" xml:space="preserve"><textPath xlink:href="#p1">hi</textPath></text>)");
  EXPECT_TRUE(f.scene.selection.empty());

  struct Case {
    std::uint64_t parent;
    const char* path;
    const char* text;
    std::function<std::string()> ids;
  } cases[] = {
      {f.id("layer"), "", "x", counter()},
      {0, "M0 0", "x", counter()},
      {f.id("layer"), "M0 0", "", counter()},
      {f.id("layer"), "M0 0", "x", nullptr},
      {f.id("layer"), "M0 0", "x", [] { return std::string(); }},
      {987654, "M0 0", "x", counter()},
  };
  // Each case breaks a single condition: no path data, parent 0, no text, no id source, an id
  // source that returns nothing, or a parent that is not in the scene.
  for (const Case& c : cases) {
    const TextPencilResult r = text_pencil_stroke_plain(f.scene, c.parent, 0, c.path, c.text, style, c.ids, true);
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.path_id.empty() && r.text_id.empty());
  }
  // The one entry is the successful stroke above; a refused stroke must not leave an undo step.
  EXPECT_EQ(f.scene.history.size(), 1u);
}

}  // namespace
}  // namespace svgscene
