/*
 * Checks how brush art is laid out along a spine. brush_stamp_layout walks an ArcSampler, places
 * stamps according to a BrushDef and returns for each a transform string, an opacity and a variant
 * index; an optional velocity profile changes size, opacity and gaps. The tests read positions
 * back out of the transform text, so they also fix its format. The last tests cover the keyword
 * parsers, the check on brush markup and the choice between one markup and several variants.
 */
#include "vector-engine/effects/brush_stamp_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/programs.h"
#include "vector-engine/effects/polyline_sampler.h"

namespace svgscene {
namespace {

// The art is 10 by 10 with its middle at (5, 5), which is why the expected transforms end in
// translate(-5,-5).
const ArtBox kBox{0, 0, 10, 10};

PolylineSampler line_x(double length) { return PolylineSampler({{0, 0}, {length, 0}}); }

// The x of the leading "translate(x,y)".
double origin_x(const BrushStamp& stamp) {
  // "translate(" is 10 characters long, so the number starts right after it. A transform shorter
  // than that would make substr throw.
  return korvi::testing::leading_number(std::string_view(stamp.transform).substr(10));
}

std::vector<double> origins(const std::vector<BrushStamp>& stamps) {
  std::vector<double> xs;
  for (const BrushStamp& s : stamps) xs.push_back(origin_x(s));
  return xs;
}

TEST(BrushStampLayout, default_spacing_stamps_every_eighth_of_the_art_and_anchors_its_middle) {
  const PolylineSampler spine = line_x(100);
  BrushDef def;
  const std::vector<BrushStamp> stamps = brush_stamp_layout(spine, kBox, def, nullptr);
  // Multiples of 12.5 are exact in binary, so the doubles can be compared with ==. Eight gaps fill
  // the 100 units and the end gets a stamp too, which makes nine.
  EXPECT_EQ(origins(stamps), (std::vector<double>{0, 12.5, 25, 37.5, 50, 62.5, 75, 87.5, 100}));
  ASSERT_FALSE(stamps.empty());
  // SVG applies the rightmost transform first: the art's middle is moved to the origin, then the
  // origin to the point on the spine.
  EXPECT_EQ(stamps.front().transform, "translate(0,0) translate(-5,-5)");
  EXPECT_EQ(stamps.front().opacity, 1);
  // -1 says that no single variant was picked for the stamp.
  EXPECT_EQ(stamps.front().variant, -1);

  def.rotCenterY = 0;
  // With rotCenterY at 0 the art is lifted by its full height, so its bottom edge rests on the
  // spine, as y grows downwards.
  EXPECT_EQ(brush_stamp_layout(spine, kBox, def, nullptr).front().transform, "translate(0,0) translate(-5,-10)");
}

// A count of 5 makes 4 gaps of 25, and a count of 0 still gives one stamp. For fit, 100 / 30 is
// taken as 3 gaps of 33.333; scale places the stamps alike and also enlarges them by 33.333 / 30 =
// 1.111. Plain spacing keeps its 40 and stops at 80, because the next stamp would pass the end.
TEST(BrushStampLayout, spacing_modes_place_and_size_their_stamps) {
  struct Case {
    const char* mode;
    double spacing;
    std::int32_t count;
    std::vector<double> at;
    const char* second_transform;  // null: not checked
  } cases[] = {
      {"count", 0, 1, {0}, nullptr},
      {"count", 0, 0, {0}, nullptr},
      {"count", 0, 5, {0, 25, 50, 75, 100}, "translate(25,0) translate(-5,-5)"},
      {"fit", 30, 12, {0, 33.333, 66.667, 100}, "translate(33.333,0) translate(-5,-5)"},
      {"scale", 30, 12, {0, 33.333, 66.667, 100}, "translate(33.333,0) scale(1.111) translate(-5,-5)"},
      {"spacing", 40, 12, {0, 40, 80}, nullptr},
  };
  const PolylineSampler spine = line_x(100);
  for (const Case& c : cases) {
    BrushDef def;
    def.spaceType = parse_brush_spacing_mode(c.mode);
    def.spacing = c.spacing;
    def.count = c.count;
    const std::vector<BrushStamp> stamps = brush_stamp_layout(spine, kBox, def, nullptr);
    const std::vector<double> xs = origins(stamps);
    ASSERT_EQ(xs.size(), c.at.size()) << c.mode << " " << c.count;
    // The expected 33.333 holds to 1e-9 only because the transform text is rounded to three
    // decimals.
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.at[i], 1e-9) << c.mode << " stamp " << i;
    if (c.second_transform != nullptr) EXPECT_EQ(stamps[1].transform, c.second_transform) << c.mode;
  }
}

TEST(BrushStampLayout, random_fits_reach_both_ends_with_uneven_gaps_the_same_each_time) {
  const PolylineSampler spine = line_x(100);
  BrushDef def;
  def.spacing = 10;
  for (const char* mode : {"fit-rand", "scale-rand"}) {
    def.spaceType = parse_brush_spacing_mode(mode);
    const std::vector<BrushStamp> stamps = brush_stamp_layout(spine, kBox, def, nullptr);
    // A length of 100 at spacing 10 makes 10 gaps. Randomness changes their sizes but not their
    // number, and the first and last stamps stay pinned to the ends.
    ASSERT_EQ(stamps.size(), 11u) << mode;
    EXPECT_EQ(origin_x(stamps.front()), 0) << mode;
    EXPECT_EQ(origin_x(stamps.back()), 100) << mode;
    EXPECT_NE(origin_x(stamps[1]), 10) << mode;
    // The same definition must give the same text on a second call, so no random state may carry
    // over from one layout to the next.
    const std::vector<BrushStamp> again = brush_stamp_layout(spine, kBox, def, nullptr);
    for (std::size_t i = 0; i < stamps.size(); ++i) EXPECT_EQ(stamps[i].transform, again[i].transform) << mode;
  }
}

TEST(BrushStampLayout, stamps_follow_the_spine_direction_unless_told_not_to) {
  const PolylineSampler up({{0, 0}, {0, 10}});
  BrushDef def;
  for (const BrushStamp& s : brush_stamp_layout(up, kBox, def, nullptr)) {
    // The spine runs along +y, which is 90 degrees in SVG's y-down space. The blanks on both sides
    // show that the rotation sits between the two translations, so the art turns about its anchor.
    EXPECT_NE(s.transform.find(" rotate(90) "), std::string::npos) << s.transform;
  }
  def.follow = false;
  for (const BrushStamp& s : brush_stamp_layout(up, kBox, def, nullptr)) {
    // Without following, the rotation is left out of the text altogether instead of being written
    // as rotate(0).
    EXPECT_EQ(s.transform.find("rotate"), std::string::npos) << s.transform;
  }
}

TEST(BrushStampLayout, nothing_is_stamped_on_an_empty_spine_or_with_art_of_no_size) {
  BrushDef def;
  // A spine without length gets no stamp at all, not even one at its start.
  EXPECT_TRUE(brush_stamp_layout(line_x(0), kBox, def, nullptr).empty());
  EXPECT_TRUE(brush_stamp_layout(PolylineSampler({}), kBox, def, nullptr).empty());
  EXPECT_TRUE(brush_stamp_layout(line_x(100), ArtBox{3, 4, 0, 0}, def, nullptr).empty());
}

TEST(BrushStampLayout, variants_cycle_in_turn_or_stack_in_every_stamp) {
  const PolylineSampler spine = line_x(100);
  BrushDef def;
  def.markups = {"<rect width='1' height='1'/>", "<circle r='1'/>"};
  def.cycleMode = parse_brush_variation("cycle");
  std::vector<std::int32_t> seen;
  for (const BrushStamp& s : brush_stamp_layout(spine, kBox, def, nullptr)) seen.push_back(s.variant);
  // The variant is the stamp's index modulo 2, so nine stamps begin and end with variant 0.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 0, 1, 0, 1, 0, 1, 0}));

  def.cycleMode = parse_brush_variation("random");
  for (const BrushStamp& s : brush_stamp_layout(spine, kBox, def, nullptr)) {
    EXPECT_TRUE(s.variant == 0 || s.variant == 1) << s.variant;
  }
  def.markups = {"<rect width='1' height='1'/>"};
  // The mode is still random here, but a single markup leaves nothing to choose, so the index
  // stays -1.
  for (const BrushStamp& s : brush_stamp_layout(spine, kBox, def, nullptr)) EXPECT_EQ(s.variant, -1);
}

TEST(BrushStampLayout, the_seed_fixes_every_random_choice) {
  const PolylineSampler spine({{0, 0}, {50, 20}, {100, 0}});
  BrushDef def;
  // Offset, rotation, scale, opacity and variant are all random in this definition, so a seed that
  // missed one of them would show up in the comparison below.
  def.offsetJitter = 4;
  def.rotStyle = parse_brush_orientation("vibrate");
  def.rotJitter = 30;
  def.scaleJitter = 20;
  def.opacityJitter = 40;
  def.markups = {"<rect width='1' height='1'/>", "<circle r='1'/>", "<path d='M0 0h1'/>"};
  def.cycleMode = 1;
  // Captures def by reference and changes only its seed, so two runs differ in nothing else.
  auto run = [&](std::uint32_t seed) {
    def.seed = seed;
    return brush_stamp_layout(spine, kBox, def, nullptr);
  };
  // Compares opacity with != and no tolerance: a repeated seed has to reproduce the layout
  // exactly.
  auto same = [](const std::vector<BrushStamp>& a, const std::vector<BrushStamp>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].transform != b[i].transform || a[i].opacity != b[i].opacity || a[i].variant != b[i].variant) {
        return false;
      }
    }
    return true;
  };
  // Seed 0 must give the same layout as 2654435769, so 0 is a usable seed with a fixed result of
  // its own.
  EXPECT_TRUE(same(run(0), run(2654435769u)));
  EXPECT_TRUE(same(run(7), run(7)));
  EXPECT_FALSE(same(run(7), run(8)));
  for (const BrushStamp& s : run(7)) {
    // Opacity jitter must not push a stamp outside the range 0 to 1.
    EXPECT_GE(s.opacity, 0);
    EXPECT_LE(s.opacity, 1);
  }
}

TEST(BrushStampLayout, rotation_steps_add_per_stamp_index) {
  BrushDef def;
  // Following is off so that the angle comes from the step alone: index times 15, which is 0, 15
  // and 30 degrees. The zero angle is not written out.
  def.follow = false;
  def.rotStyle = parse_brush_orientation("step");
  def.rotStep = 15;
  def.spacing = 50;
  const std::vector<BrushStamp> stamps = brush_stamp_layout(line_x(100), kBox, def, nullptr);
  ASSERT_EQ(stamps.size(), 3u);
  EXPECT_EQ(stamps[0].transform, "translate(0,0) translate(-5,-5)");
  EXPECT_EQ(stamps[1].transform, "translate(50,0) rotate(15) translate(-5,-5)");
  EXPECT_EQ(stamps[2].transform, "translate(100,0) rotate(30) translate(-5,-5)");
}

TEST(BrushStampLayout, fades_shrink_and_clear_stamps_together_along_the_spine) {
  BrushDef def;
  def.spacing = 50;
  def.fadeStart = 0;
  def.fadeEnd = 1;
  const std::vector<BrushStamp> stamps = brush_stamp_layout(line_x(100), kBox, def, nullptr);
  ASSERT_EQ(stamps.size(), 3u);
  EXPECT_EQ(stamps[0].opacity, 0);
  // Opacity may fall to 0, but the scale stops at 0.05; a scale of 0 would make the transform
  // impossible to invert.
  EXPECT_NE(stamps[0].transform.find("scale(0.05)"), std::string::npos) << stamps[0].transform;
  // Halfway along a fade from 0 to 1, opacity and scale are both 0.5.
  EXPECT_EQ(stamps[1].opacity, 0.5);
  EXPECT_NE(stamps[1].transform.find("scale(0.5)"), std::string::npos) << stamps[1].transform;
  EXPECT_EQ(stamps[2].opacity, 1);
}

TEST(BrushStampLayout, a_velocity_profile_shrinks_fades_and_widens_where_the_stroke_was_fast) {
  // The first list holds positions and the second the speeds there. Between samples the value is
  // interpolated, so 0.25 lies halfway from 0 to 1 and gives 0.5; outside the range the end values
  // hold.
  const VelocityProfile profile{{0, 0.5, 1}, {0, 1, 1}};
  EXPECT_EQ(profile.value_at(-1), 0);
  EXPECT_EQ(profile.value_at(0.25), 0.5);
  EXPECT_EQ(profile.value_at(2), 1);
  // A single sample, or lists of unequal length, count as no profile and read as speed 0, even
  // where the stored speed is 1.
  EXPECT_EQ((VelocityProfile{{0}, {1}}).value_at(0.5), 0);
  EXPECT_EQ((VelocityProfile{{0, 1}, {1}}).value_at(0.5), 0);

  const PolylineSampler spine = line_x(100);
  BrushDef def;
  def.spacing = 10;
  // The settings act as percentages at full speed: 50 halves the size and 100 takes the opacity to
  // 0. At the start the speed is 0, so the stamp keeps opacity 1 and its transform has no scale.
  def.sizeVelocity = 50;
  def.opacityVelocity = 100;
  const std::vector<BrushStamp> stamps = brush_stamp_layout(spine, kBox, def, &profile);
  ASSERT_EQ(stamps.size(), 11u);
  EXPECT_EQ(stamps.front().opacity, 1);
  EXPECT_EQ(stamps.front().transform.find("scale"), std::string::npos);
  EXPECT_EQ(stamps.back().opacity, 0);
  EXPECT_NE(stamps.back().transform.find("scale(0.5)"), std::string::npos) << stamps.back().transform;

  BrushDef widening;
  widening.spacing = 10;
  widening.spacingVelocity = 100;
  const std::vector<double> xs = origins(brush_stamp_layout(spine, kBox, widening, &profile));
  ASSERT_GE(xs.size(), 3u);
  // The first gap is taken at speed 0 and stays at 10. Later gaps grow with the speed, so fewer
  // stamps than the 11 of even spacing fit on the spine.
  EXPECT_EQ(xs[1], 10);
  EXPECT_LT(xs.size(), 11u);
  EXPECT_GT(xs.back() - xs[xs.size() - 2], 15);
}

TEST(BrushStampLayout, layouts_beyond_the_stamp_limit_are_refused_in_every_mode) {
  const PolylineSampler spine = line_x(1e6);
  // The speed is 0 along the whole spine, so the row that spaces by speed keeps its gap of 0.5 and
  // asks for as many stamps as fixed spacing does: 1e6 / 0.5 = 2 million.
  const VelocityProfile profile{{0, 1}, {0, 0}};
  struct Case {
    std::int32_t mode;
    double spacing;
    std::int32_t count;
    double spacing_velocity;
    const char* what;
  } cases[] = {
      {0, 0.5, 12, 0, "fixed spacing"},
      {0, 0.5, 12, 10, "spacing by speed"},
      {1, 0, 200000, 0, "count"},
      {2, 0.5, 12, 0, "fit"},
      {5, 0.5, 12, 0, "scale-rand"},
  };
  for (const Case& c : cases) {
    BrushDef def;
    def.spaceType = c.mode;
    def.spacing = c.spacing;
    def.count = c.count;
    def.spacingVelocity = c.spacing_velocity;
    std::string err;
    // Past the limit the result is empty, not cut short, and the message names the limit.
    EXPECT_TRUE(brush_stamp_layout(spine, kBox, def, &profile, &err).empty()) << c.what;
    EXPECT_NE(err.find("100000 stamps"), std::string::npos) << c.what << ": " << err;
  }
  BrushDef within;
  within.spaceType = 1;
  within.count = static_cast<std::int32_t>(kMaxBrushStamps);
  // The limit itself is still allowed: exactly kMaxBrushStamps stamps are laid out.
  EXPECT_EQ(brush_stamp_layout(spine, kBox, within, nullptr).size(), kMaxBrushStamps);
}

// Matching is exact, so a capital letter or a leading blank falls back to 0, as an unknown word
// does. Some values have two spellings, such as "rotate" and "step".
TEST(BrushKeywords, parse_exactly_and_name_each_value) {
  struct Case {
    std::int32_t (*parse)(std::string_view);
    const char* text;
    std::int32_t value;
  } cases[] = {
      {parse_brush_spacing_mode, "count", 1},     {parse_brush_spacing_mode, "fit", 2},
      {parse_brush_spacing_mode, "scale", 3},     {parse_brush_spacing_mode, "fit-rand", 4},
      {parse_brush_spacing_mode, "scale-rand", 5}, {parse_brush_spacing_mode, "Scale", 0},
      {parse_brush_spacing_mode, " fit", 0},      {parse_brush_variation, "random", 1},
      {parse_brush_variation, "cycle", 2},        {parse_brush_variation, "all", 0},
      {parse_brush_orientation, "rotate", 1},     {parse_brush_orientation, "step", 1},
      {parse_brush_orientation, "vibra", 2},      {parse_brush_orientation, "vibrate", 2},
      {parse_brush_orientation, "vib", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.parse(c.text), c.value) << c.text;
  // Because of the double spellings, the round trip starts from the value: its name must parse
  // back to the same number.
  for (std::int32_t v = 1; v <= 5; ++v) EXPECT_EQ(parse_brush_spacing_mode(brush_spacing_mode_name(v)), v);
  for (std::int32_t v = 1; v <= 2; ++v) {
    EXPECT_EQ(parse_brush_variation(brush_variation_name(v)), v);
    EXPECT_EQ(parse_brush_orientation(brush_orientation_name(v)), v);
  }
  EXPECT_EQ(brush_spacing_mode_name(0), "");
}

// References pass when they point to a fragment or carry their data inline, as the png does. An
// "a" element is refused even with a local href, and event attributes are refused in capitals too.
TEST(BrushMarkupCheck, only_drawing_markup_with_local_references_passes) {
  struct Case {
    const char* markup;
    bool ok;
  } cases[] = {
      {"<path d='M0 0h10' fill='red'/>", true},
      {"<g><use href='#sym'/><image href='data:image/png;base64,AAAA' width='1' height='1'/></g>", true},
      {"<linearGradient id='g'><stop offset='0'/></linearGradient><rect fill='url(#g)' width='1' height='1'/>",
       true},
      {"<script>alert(1)</script>", false},
      {"<g><foreignObject><div/></foreignObject></g>", false},
      {"<rect width='1' height='1' onclick='x()'/>", false},
      {"<rect width='1' height='1' ONLOAD='x()'/>", false},
      {"<use xlink:href='http://example.com/a.svg#x'/>", false},
      {"<image href='file:///etc/passwd' width='1' height='1'/>", false},
      {"<style>rect{fill:url(http://e/x)}</style>", false},
      {"<a href='#x'><rect width='1' height='1'/></a>", false},
      {"<!DOCTYPE x [<!ENTITY a 'b'>]><rect/>", false},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(check_brush_markup(c.markup, &err), c.ok) << c.markup;
    // The message is set exactly when the markup is refused, so callers can show it without a
    // second check.
    EXPECT_EQ(err.empty(), c.ok) << c.markup << ": " << err;
  }
  // Three hundred groups, opened and not closed, must end in a refusal with a message.
  std::string nested;
  for (int i = 0; i < 300; ++i) nested += "<g>";
  std::string err;
  EXPECT_FALSE(check_brush_markup(nested, &err));
  EXPECT_FALSE(err.empty());
  // Takes a string just one byte longer than kMaxBrushMarkupBytes.
  EXPECT_FALSE(check_brush_markup(std::string(kMaxBrushMarkupBytes + 1, ' '), &err));
}

TEST(BrushMarkups, non_empty_variants_win_over_the_single_markup) {
  BrushDef def;
  def.markup = "B";
  EXPECT_EQ(brush_markups(def), (std::vector<std::string>{"B"}));
  // Empty entries are dropped before the choice is made, so "A" alone remains and replaces the
  // single markup "B".
  def.markups = {"", "A"};
  EXPECT_EQ(brush_markups(def), (std::vector<std::string>{"A"}));
  def.markup.clear();
  def.markups = {""};
  // With no usable text in either field the list is empty; it does not hold one empty string.
  EXPECT_TRUE(brush_markups(def).empty());
}

}  // namespace
}  // namespace svgscene
