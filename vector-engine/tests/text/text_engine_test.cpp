// Fonts and typefaces of the text engine: family resolution, the typeface
// cache, variation axes and coordinates.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "testing/programs.h"
#include "korvi_build_paths.h"
#include "vector-engine/tests/text_support.h"

namespace svgscene {
namespace {

using testing::font_of;
using testing::shared_engine;

// OpenType's registered weight and width axes.
constexpr AxisTag kWght = make_axis_tag('w', 'g', 'h', 't');
constexpr AxisTag kWdth = make_axis_tag('w', 'd', 't', 'h');

TEST(TypefaceCacheKey, holds_the_normalised_style_and_the_variations) {
  TextFont request = font_of("Fam", 12);
  // Values outside their range are normalised before they enter the key, so requests for the same
  // style share an entry: weight 0 becomes 400, width 0 becomes 1 and slant 7 becomes 0.
  request.weight = 0;
  request.width = 0;
  request.slant = 7;
  EXPECT_EQ(typeface_cache_key(request), "Fam400,1,0,100");
  // Past the upper end, weight 1200 is held at 1000 and width 12 at 9, while slant 2 and stretch
  // 87.5 are valid and kept.
  request.weight = 1200;
  request.width = 12;
  request.slant = 2;
  request.stretch = 87.5;
  // Variations are appended as tag=value without a separator, here in the order of the request.
  request.variations = {{kWght, 500}, {kWdth, 80.25f}};
  EXPECT_EQ(typeface_cache_key(request), "Fam1000,9,2,87.5wght=500wdth=80.25");
  // A zero tag adds no characters, which leaves just the equals sign and the value.
  request.variations = {{0, 1}};
  EXPECT_EQ(typeface_cache_key(request), "Fam1000,9,2,87.5=1");
}

TEST(TypefaceCache, keeps_the_128_most_recently_used) {
  TextEngine::TypefaceCache cache;
  // One entry more than the limit, so the first key is pushed out. The entries hold null
  // typefaces, which is why find reports a hit by its return value and not through out.
  for (int i = 0; i < 129; ++i) cache.put("key" + std::to_string(i), nullptr);
  TypefaceRef out;
  EXPECT_FALSE(cache.find("key0", out));
  EXPECT_TRUE(cache.find("key128", out));
  // A lookup counts as a use and moves the entry away from eviction, which decides what the next
  // put removes.
  EXPECT_TRUE(cache.find("key1", out));
  EXPECT_EQ(cache.size(), 128u);
  // key1 was used last, so key2 is now the oldest.
  cache.put("another", nullptr);
  EXPECT_FALSE(cache.find("key2", out));
  EXPECT_TRUE(cache.find("key1", out));
}

TEST(TextEngineTypefaces, requests_differing_in_a_variation_are_cached_apart) {
  KORVI_REQUIRE_FONTS(testing::kInterRoman);
  // An engine of its own, since the number of cache entries is checked below.
  TextEngine engine;
  TextFont light = font_of("Inter", 12);
  light.variations = {{kWght, 500}};
  TextFont heavy = light;
  heavy.variations = {{kWght, 600}};
  const TypefaceRef a = engine.typeface(light);
  const TypefaceRef b = engine.typeface(heavy);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->unique_id(), b->unique_id());
  EXPECT_EQ(engine.cache.size(), 2u);
  // A repeated request must give back the very same object, not an equal one.
  EXPECT_EQ(engine.typeface(light), a);
  // coordinates() runs parallel to variation_axes(), so the index of an axis also finds its value.
  const std::vector<VariationAxis> axes = a->variation_axes();
  for (std::size_t i = 0; i < axes.size(); ++i) {
    if (axes[i].tag == kWght) {
      EXPECT_EQ(a->coordinates()[i], 500);
      EXPECT_EQ(b->coordinates()[i], 600);
    }
  }
}

TEST(TextEngineTypefaces, a_family_without_bold_or_italic_faces_gets_synthetic_ones) {
  KORVI_REQUIRE_FONTS("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", testing::kDejaVuSans);
  TextEngine engine;
  // Synthetic bold sets in above 500: weight 500 still uses the plain strokes and 600 does not.
  // Slants 1 and 2 both lean the glyph. DejaVu Sans has bold and slanted faces of its own, so
  // nothing is synthesised for it.
  struct Case {
    const char* family;
    std::int32_t weight, slant;
    bool bold, oblique;
  } cases[] = {
      {"WenQuanYi Micro Hei", 400, 0, false, false}, {"WenQuanYi Micro Hei", 700, 0, true, false},
      {"WenQuanYi Micro Hei", 600, 1, true, true},   {"WenQuanYi Micro Hei", 500, 2, false, true},
      {"DejaVu Sans", 700, 0, false, false},          {"DejaVu Sans", 700, 2, false, false},
  };
  for (const Case& c : cases) {
    TextFont request = font_of(c.family, 20);
    request.weight = c.weight;
    request.slant = c.slant;
    const TypefaceRef face = engine.typeface(request);
    ASSERT_TRUE(face) << c.family;
    EXPECT_EQ(face->synthetic_bold(), c.bold) << c.family << " " << c.weight << " " << c.slant;
    EXPECT_EQ(face->synthetic_oblique(), c.oblique) << c.family << " " << c.weight << " " << c.slant;
  }
  // Bold strikes the outline twice; oblique leans it to the right above the
  // baseline and keeps the advance.
  TextFont plain = font_of("WenQuanYi Micro Hei", 20);
  TextFont bold = plain;
  bold.weight = 700;
  TextFont leaning = plain;
  leaning.slant = 1;
  const TypefaceRef regular = engine.typeface(plain);
  // The glyph id from the regular face is used with all three, which works because the synthetic
  // faces draw from the same font.
  const std::uint16_t glyph = regular->glyph_for(U'I');
  PathData a, b, c;
  ASSERT_TRUE(regular->append_glyph_path(glyph, 20, {0, 0}, &a));
  ASSERT_TRUE(engine.typeface(bold)->append_glyph_path(glyph, 20, {0, 0}, &b));
  ASSERT_TRUE(engine.typeface(leaning)->append_glyph_path(glyph, 20, {0, 0}, &c));
  EXPECT_EQ(b.segments.size(), 2 * a.segments.size());
  double top_a = 0, top_c = 0, y_top = 0;
  // Finds the highest point of the upright glyph; y grows downwards, so that is the smallest y.
  // The same index in c gives the leaning counterpart, because the slant moves points without
  // reordering them. Close segments are passed over, as they add no point of their own.
  for (std::size_t i = 0; i < a.segments.size(); ++i) {
    if (a.segments[i].kind == SegmentKind::close) continue;
    if (a.segments[i].p0.y < y_top) {
      y_top = a.segments[i].p0.y;
      top_a = a.segments[i].p0.x;
      top_c = c.segments[i].p0.x;
    }
  }
  // Makes sure a real top was found; with y_top still 0 the next check would pass on nothing.
  EXPECT_LT(y_top, -5);
  // A point moves right by a fifth of its height above the baseline, so one at y = -15 moves by 3.
  EXPECT_NEAR(top_c - top_a, -y_top * 0.2, 1e-6);
}

// The file and face (named instance included) fontconfig's own matcher
// picks for the same family and style.
TEST(TextEngineTypefaces, family_lists_resolve_to_the_face_fc_match_picks) {
  KORVI_REQUIRE_PROGRAM("fc-match");
  struct Case {
    std::string family_list;
    std::int32_t weight;
    std::int32_t slant;
    // fontconfig counts on other scales: weights 400, 500 and 700 are 80, 100 and 200 there, and
    // slants 1 and 2 are 100 and 110.
    std::string fc_pattern;  // what fc-match is asked
  };
  const std::vector<Case> cases = {
      {"DejaVu Serif", 700, 1, "DejaVu Serif:weight=200:slant=100"},
      {"'Liberation Mono', monospace", 400, 0, "Liberation Mono:weight=80:slant=0"},
      {"Missing Family, \"Liberation Serif\", serif", 400, 0, "Liberation Serif:weight=80:slant=0"},
      {"Missing Family, serif", 700, 0, "serif:weight=200:slant=0"},
      {"sans-serif", 400, 0, "sans-serif:weight=80:slant=0"},
      {"monospace", 400, 2, "monospace:weight=80:slant=110"},
      {"Arial", 400, 0, "Arial:weight=80:slant=0"},  // its metric twin, Liberation Sans
      // macOS families take the faces fontconfig puts in their place.
      {"Helvetica, serif", 400, 0, "Helvetica:weight=80:slant=0"},
      {"'Times', sans-serif", 700, 0, "Times:weight=200:slant=0"},
      {"Courier, serif", 400, 0, "Courier:weight=80:slant=0"},
      {"Missing Family", 400, 0, ":weight=80:slant=0"},
      // A family the configuration knows without its fonts takes the
      // substitute it names (Georgia's serif one), not the default face.
      {"Georgia", 700, 0, "Georgia:weight=200:slant=0"},
      {"Missing Family, Georgia", 400, 0, "Missing Family,Georgia:weight=80:slant=0"},
      {"Inter", 500, 0, "Inter:weight=100:slant=0"},
      {"WenQuanYi Micro Hei", 400, 0, "WenQuanYi Micro Hei:weight=80:slant=0"},
  };
  TextEngine& engine = shared_engine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family_list);
    std::string answer;
    // The format prints path and index joined by a bar, the same form that is built from the face
    // below.
    ASSERT_TRUE(korvi::testing::run_program_output({"fc-match", "--format=%{file}|%{index}", c.fc_pattern}, &answer));
    TextFont request = font_of(c.family_list, 12);
    request.weight = c.weight;
    request.slant = c.slant;
    const TypefaceRef face = engine.typeface(request);
    ASSERT_TRUE(face);
    // For a variable font the index also carries the named instance in its upper 16 bits, so
    // comparing it covers more than the face within a collection.
    EXPECT_EQ(face->file_path() + "|" + std::to_string(face->face_index()), answer);
  }
}

// A family that is not installed is not taken from fontconfig's nearest
// guess; the next family of the list is.
TEST(TextEngineTypefaces, a_missing_family_falls_through_to_the_next) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans, testing::kLiberationSans);
  // The first name merely begins like an installed family, so a nearest match would end at DejaVu
  // Sans instead of the second name.
  const TypefaceRef face = shared_engine().typeface(font_of("DejaVu Sans Nonexistent, Liberation Sans", 12));
  ASSERT_TRUE(face);
  EXPECT_EQ(face->file_path(), testing::kLiberationSans);
}

// The axes fontTools reads from the fvar table, in order.
TEST(TextEngineTypefaces, variation_axes_equal_the_fvar_table) {
  KORVI_REQUIRE_FONTS(testing::kInterRoman);
  std::string answer;
  // Prints tag, minimum, default, maximum and the lowest flag bit for each axis, the bit OpenType
  // uses to mark a hidden axis. The indices 0 to 4 in the loop below follow this order.
  const std::string script =
      "import json,sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "print(json.dumps([[a.axisTag, a.minValue, a.defaultValue, a.maxValue, a.flags & 1] for a in f['fvar'].axes]))\n";
  // Where the Python module is missing the test is skipped, not failed.
  if (!korvi::testing::python_imports("fontTools")) GTEST_SKIP() << "fontTools is not installed";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program_output({testing::kPython, "-c", script, testing::kInterRoman}, &answer, {},
                                                 &error))
      << error;
  const nlohmann::json expected = nlohmann::json::parse(answer);
  const std::vector<VariationAxis> axes = shared_engine().variation_axes("Inter", 400, 0);
  ASSERT_EQ(axes.size(), expected.size());
  // Two empty lists would have equal sizes and leave the loop with nothing to compare.
  ASSERT_FALSE(axes.empty());
  for (std::size_t i = 0; i < axes.size(); ++i) {
    EXPECT_EQ(axis_tag_string(axes[i].tag), expected[i][0].get<std::string>());
    EXPECT_DOUBLE_EQ(axes[i].min, expected[i][1].get<double>());
    EXPECT_DOUBLE_EQ(axes[i].def, expected[i][2].get<double>());
    EXPECT_DOUBLE_EQ(axes[i].max, expected[i][3].get<double>());
    EXPECT_EQ(axes[i].hidden, expected[i][4].get<int>() != 0);
  }
  EXPECT_TRUE(shared_engine().variation_axes("DejaVu Sans", 400, 0).empty());
}

// The call must not leave even an empty entry behind under the key of a nameless family.
TEST(TextEngineTypefaces, an_empty_family_has_no_axes_and_is_not_cached) {
  TextEngine engine;
  EXPECT_TRUE(engine.variation_axes("", 400, 0).empty());
  EXPECT_EQ(engine.cache.size(), 0u);
}

// font-stretch reaches a wdth axis in percent, unless the request names wdth
// itself or the axis is not in percent.
TEST(TextEngineTypefaces, stretch_sets_a_percent_wdth_axis) {
  KORVI_REQUIRE_TEST_FONTS();
  const std::filesystem::path& dir = *testing::generated_fonts();
  // The faces are loaded straight from their files, so the variation step is tested without family
  // lookup or cache.
  const TypefaceRef percent = Typeface::from_file((dir / "korvi-width.ttf").string(), 0);
  const TypefaceRef unit = Typeface::from_file((dir / "korvi-unit-width.ttf").string(), 0);
  ASSERT_TRUE(percent && unit);
  TextFont request;
  request.stretch = 150;
  EXPECT_EQ(apply_request_variations(percent, request)->coordinates(), std::vector<float>{150});
  // When nothing applies, the face passed in is returned itself, so comparing pointers shows that
  // no copy was made.
  EXPECT_EQ(apply_request_variations(unit, request), unit);
  request.variations = {{kWdth, 80}};
  // stretch is still 150 here, so the explicit 80 has to win over it.
  EXPECT_EQ(apply_request_variations(percent, request)->coordinates(), std::vector<float>{80});
  request.variations.clear();
  request.stretch = 100;
  // 100 is the normal width and asks for no change, so the original face comes back.
  EXPECT_EQ(apply_request_variations(percent, request), percent);
}

// font-optical-sizing is auto: a face with an opsz axis is set to the font
// size on it, within the axis, unless the variations name opsz; each size
// is its own cached face.
TEST(TextEngineTypefaces, the_optical_size_follows_the_font_size) {
  const std::string flex = std::string(KORVI_TEST_DATA_DIR) + "/text/conformance/fonts/RobotoFlex.subset.ttf";
  KORVI_REQUIRE_FONTS(flex);
  TextEngine engine;
  // The font comes from the test data and must be registered with this engine before it can be
  // found by its family name.
  ASSERT_TRUE(engine.font_mgr && engine.font_mgr->add_font_file(flex));
  constexpr AxisTag kOpsz = make_axis_tag('o', 'p', 's', 'z');
  const auto optical_size = [&](const TextFont& request) {
    const TypefaceRef face = engine.typeface(request);
    VariationAxis axis;
    // No expected size is negative, so a failed lookup cannot pass for a result.
    double coordinate = -1;
    EXPECT_TRUE(face && face->find_axis(kOpsz, &axis, &coordinate));
    return coordinate;
  };
  struct Case {
    double size;
    std::vector<FontVariation> variations;
    // Sizes 2 and 400 lie outside the axis and are held at its ends, 8 and 144. An opsz of 20
    // among the variations overrides the font size 36, while naming just wght leaves the optical
    // size following it.
    double opsz;
  } cases[] = {
      {36, {}, 36}, {9.5, {}, 9.5}, {2, {}, 8}, {400, {}, 144}, {36, {{kOpsz, 20}}, 20}, {36, {{kWght, 700}}, 36},
  };
  for (const Case& c : cases) {
    TextFont request = font_of("Roboto Flex", c.size);
    request.variations = c.variations;
    EXPECT_EQ(optical_size(request), c.opsz) << c.size;
  }
  const TypefaceRef at_36 = engine.typeface(font_of("Roboto Flex", 36));
  EXPECT_EQ(engine.typeface(font_of("Roboto Flex", 36)), at_36);
  // Another size needs other coordinates on the axis and so another face.
  EXPECT_NE(engine.typeface(font_of("Roboto Flex", 12)), at_36);
  // A face without the axis is shared by every size.
  EXPECT_EQ(engine.typeface(font_of("DejaVu Sans", 36)), engine.typeface(font_of("DejaVu Sans", 12)));
}

TEST(TextEngineTypefaces, an_engine_without_fonts_gives_empty_results) {
  TextEngine engine;
  // Both parts are taken away after construction, so the calls below have to cope without them and
  // answer with empty results.
  engine.font_mgr.reset();
  engine.shaper.reset();
  const TextFont request = font_of("DejaVu Sans", 20);
  EXPECT_FALSE(engine.ready());
  EXPECT_EQ(engine.typeface(request), nullptr);
  const TextMeasure m = engine.measure("abc", request);
  EXPECT_EQ(m.advance, 0);
  EXPECT_TRUE(m.graphemes.empty());
  EXPECT_TRUE(engine.variation_axes("Inter", 400, 0).empty());
  TextChunk chunk;
  TextSpan span;
  span.text = "abc";
  span.font = request;
  // The span has text, a font and a fill, so the empty answers come from the missing fonts and not
  // from a chunk with nothing to draw.
  span.has_fill = true;
  chunk.spans.push_back(span);
  EXPECT_EQ(engine.draw_runs(nullptr, {chunk}), 0);
  EXPECT_TRUE(engine.collect_text_runs({chunk}).empty());
}

// Each failure must give a null face and a message. The string is cleared between calls, so a
// message left by one failure cannot satisfy the check for the next.
TEST(Typefaces, damaged_or_oversized_font_data_is_refused_with_a_sentence) {
  std::string error;
  EXPECT_EQ(Typeface::from_data("not a font at all", 0, &error), nullptr);
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_EQ(Typeface::from_file("/nonexistent/font.ttf", 0, &error), nullptr);
  EXPECT_FALSE(error.empty());
  // The cases above need no installed font; this one does, so it runs just where the file exists.
  if (testing::fonts_present({testing::kDejaVuSans})) {
    error.clear();
    // The file is readable, but it has no face at index 3, and that is refused in the same way.
    EXPECT_EQ(Typeface::from_file(testing::kDejaVuSans, 3, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace svgscene
