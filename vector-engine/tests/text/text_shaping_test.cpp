// Shaping and measuring: glyphs, clusters and advances against hb-shape,
// font fallback, and grapheme boxes against Unicode's break tests.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"
#include "vector-engine/tests/text_support.h"
#include "vector-engine/text/run_handlers.h"
#include "vector-engine/text/text_preparation.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {
namespace {

using testing::font_of;
using testing::shared_engine;

// One glyph lifted out of its run, so a whole text can be compared by index. The cluster is the
// byte offset in the UTF-8 text of the characters the glyph came from.
struct ShapedGlyph {
  std::uint32_t glyph = 0;
  std::uint32_t cluster = 0;
  double x = 0;
  double y = 0;
  std::string typeface;  // file of the run's typeface
};

// Shapes the text with the shared engine and flattens the collected runs in the order the handler
// received them. Positions count from one origin for the whole text, not per run, so x can be
// compared across a change of font or direction.
std::vector<ShapedGlyph> shape_text(const std::string& text, const TextFont& request) {
  TextEngine& engine = shared_engine();
  text_runs::CollectRunHandler handler({0, 0});
  const Font font = engine.make_font(request);
  engine.shape(text.data(), text.size(), font, handler, request);
  std::vector<ShapedGlyph> out;
  for (const text_runs::CollectedRun& run : handler.runs) {
    for (const text_runs::CollectedGlyph& g : run.glyphs) {
      out.push_back({g.glyph, g.cluster, g.position.x, g.position.y, run.font.typeface()->file_path()});
    }
  }
  return out;
}

// One text with its settings given twice: the fields that go into our TextFont and the matching
// hb-shape option strings. The two must describe the same shaping, as kerning = false does with
// "-kern"; otherwise the outputs differ for no fault of the engine.
struct HbCase {
  const char* name;
  std::string family;
  std::string file;
  std::string text;
  std::string hb_features{};  // as hb-shape's --features takes them
  bool kerning = true;
  bool ligatures = true;
  bool discretionary = false;
  std::vector<FontVariation> variations{};
  std::string hb_variations{};  // as hb-shape's --variations takes them
};

// Shaped at the font's own units per em, our positions are font units; they
// must be hb-shape's exactly.
TEST(TextShaping, glyphs_clusters_and_advances_equal_hb_shape) {
  KORVI_REQUIRE_PROGRAM("hb-shape");
  const std::vector<HbCase> cases = {
      {.name = "latin_kerned", .family = "DejaVu Sans", .file = testing::kDejaVuSans, .text = "AVATAR Wave, fi office"},
      {.name = "latin_kerning_off", .family = "DejaVu Sans", .file = testing::kDejaVuSans, .text = "AVATAR Wave",
       .hb_features = "-kern", .kerning = false},
      {.name = "latin_ligatures_off", .family = "Liberation Sans", .file = testing::kLiberationSans,
       .text = "office fit", .hb_features = "-liga", .ligatures = false},
      {.name = "discretionary_ligatures", .family = "DejaVu Sans", .file = testing::kDejaVuSans, .text = "ct st",
       .hb_features = "+dlig", .discretionary = true},
      {.name = "combining_marks", .family = "DejaVu Sans", .file = testing::kDejaVuSans,
       .text = "e\xCC\x81 a\xCC\x8A\xCC\x81"},
      {.name = "arabic", .family = "DejaVu Sans", .file = testing::kDejaVuSans,
       .text = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"},
      {.name = "hebrew", .family = "DejaVu Sans", .file = testing::kDejaVuSans,
       .text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
      {.name = "devanagari", .family = "Lohit Devanagari", .file = testing::kLohitDevanagari,
       .text = "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF"},
      {.name = "cjk", .family = "WenQuanYi Micro Hei", .file = testing::kMicroHei,
       .text = "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C"},
      {.name = "variable_font_default", .family = "Inter", .file = testing::kInterRoman, .text = "Typography 1234"},
      {.name = "variable_font_bold", .family = "Inter", .file = testing::kInterRoman, .text = "Typography 1234",
       .variations = {{make_axis_tag('w', 'g', 'h', 't'), 650}}, .hb_variations = "wght=650"},
  };
  korvi::testing::TempDir dir;
  for (const HbCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing font fails its own case and the loop goes on, so the other scripts are still
    // compared.
    if (!testing::fonts_present({c.file})) {
      ADD_FAILURE() << c.file << " is missing: run scripts/install-deps";
      continue;
    }
    // Size 1 serves only to look the face up. The size that is shaped is set below, once the face
    // can tell its units per em.
    TextFont request = font_of(c.family, 1);
    request.kerning = c.kerning;
    request.ligatures = c.ligatures;
    request.discretionary_ligatures = c.discretionary;
    request.variations = c.variations;
    const TypefaceRef face = shared_engine().typeface(request);
    ASSERT_TRUE(face);
    // Glyph numbers mean something only within one font file, so the engine must have picked the
    // very file that hb-shape is given.
    ASSERT_EQ(face->file_path(), c.file);
    // Scaling is size / units per em, which is 1 here. In a font of 2048 units per em, an advance
    // of 1400 units comes out as 1400 × 2048 / 2048 = 1400, with nothing to convert before
    // comparing.
    request.size = face->units_per_em();

    const std::filesystem::path out = dir / (std::string(c.name) + ".json");
    // Glyphs come as numbers and clusters as byte offsets, the form our side uses. In "é a"
    // written with a combining accent, the "a" is then cluster 4 (one byte, two bytes, a space)
    // and not character 3.
    std::vector<std::string> argv{"hb-shape", "--output-format=json", "--no-glyph-names", "--utf8-clusters",
                                  "--output-file=" + out.string()};
    if (!c.hb_features.empty()) argv.push_back("--features=" + c.hb_features);
    if (!c.hb_variations.empty()) argv.push_back("--variations=" + c.hb_variations);
    // The text travels in a file, so its non-ASCII bytes reach hb-shape without going through an
    // argument under the C locale set for the run.
    const std::filesystem::path text_file = dir / (std::string(c.name) + ".txt");
    ASSERT_TRUE(platform::write_file_atomically(text_file, c.text));
    argv.push_back("--text-file=" + text_file.string());
    argv.push_back(c.file);
    ASSERT_TRUE(korvi::testing::run_program(argv, {"LC_ALL=C", "LANG=C"}));
    std::ifstream in(out);
    const nlohmann::json expected = nlohmann::json::parse(in);

    const std::vector<ShapedGlyph> ours = shape_text(c.text, request);
    ASSERT_EQ(ours.size(), expected.size());
    // hb-shape reports an advance and an offset for each glyph, while ours are absolute positions.
    // The pen sums the advances of the glyphs before: after two advances of 1400, a third glyph
    // with dx 0 is expected at x = 2800.
    double pen = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const nlohmann::json& g = expected[i];
      EXPECT_EQ(ours[i].glyph, g["g"].get<std::uint32_t>()) << "glyph " << i;
      EXPECT_EQ(ours[i].cluster, g["cl"].get<std::uint32_t>()) << "glyph " << i;
      EXPECT_NEAR(ours[i].x, pen + g["dx"].get<double>(), 1e-9) << "glyph " << i;
      // HarfBuzz's y axis points up and ours down, hence the sign. The pen has no y part because
      // the text is horizontal.
      EXPECT_NEAR(ours[i].y, -g["dy"].get<double>(), 1e-9) << "glyph " << i;
      pen += g["ax"].get<double>();
    }
  }
}

// Characters the requested face lacks come from a face that has them, and
// the text returns to the requested face afterwards.
TEST(TextShaping, missing_characters_fall_back_per_character) {
  KORVI_REQUIRE_FONTS(testing::kLiberationSans, testing::kMicroHei, testing::kLohitDevanagari);
  // The literal is split before "cd" because c and d are hex digits and would otherwise be read as
  // part of the escape \xBD.
  const std::string text = "ab\xE4\xBD\xA0\xE5\xA5\xBD" "cd\xE0\xA4\xA8\xE0\xA4\xAE";
  const std::vector<ShapedGlyph> glyphs = shape_text(text, font_of("Liberation Sans", 20));
  // Two glyphs for each of the four stretches: Latin, Chinese, Latin, Devanagari. No pair here
  // joins into one glyph, so glyph i belongs to character i.
  ASSERT_EQ(glyphs.size(), 8u);
  const std::vector<std::string> expected = {testing::kLiberationSans, testing::kLiberationSans, testing::kMicroHei,
                                             testing::kMicroHei,       testing::kLiberationSans, testing::kLiberationSans,
                                             testing::kLohitDevanagari, testing::kLohitDevanagari};
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(glyphs[i].typeface, expected[i]) << "glyph " << i;
    // Glyph 0 is the font's "not defined" glyph, so the right file alone is not enough: the face
    // must really have the character.
    EXPECT_NE(glyphs[i].glyph, 0u) << "glyph " << i;
  }
  // Holds across the font changes too, so each run starts where the one before it has moved the
  // pen and not back at the origin.
  for (std::size_t i = 1; i < glyphs.size(); ++i) EXPECT_GT(glyphs[i].x, glyphs[i - 1].x);
}

// Right-to-left words inside left-to-right text keep their own order, laid
// out in visual order from left to right.
TEST(TextShaping, mixed_direction_runs_come_in_visual_order) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  // "ab " then Hebrew alef, bet, then " cd".
  const std::string text = "ab \xD7\x90\xD7\x91 cd";
  const std::vector<ShapedGlyph> glyphs = shape_text(text, font_of("DejaVu Sans", 20));
  ASSERT_EQ(glyphs.size(), 8u);
  // Alef takes bytes 3 and 4, bet bytes 5 and 6. Seen from the left bet comes first, so cluster 5
  // stands before 3, while the spaces at 2 and 7 stay on the outer sides of the Hebrew word.
  const std::vector<std::uint32_t> clusters = {0, 1, 2, 5, 3, 7, 8, 9};
  for (std::size_t i = 0; i < glyphs.size(); ++i) EXPECT_EQ(glyphs[i].cluster, clusters[i]) << "glyph " << i;
  for (std::size_t i = 1; i < glyphs.size(); ++i) EXPECT_GT(glyphs[i].x, glyphs[i - 1].x);
}

// Bytes that are not UTF-8 shape as replacement characters, one byte each,
// and measure without reading past the text.
TEST(TextShaping, malformed_utf8_shapes_and_measures_safely) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  // A lone 0xFF, a lead byte followed by a letter, an encoded surrogate and a sequence cut off by
  // the end of the text. The splits keep the letters a, b and c out of the hex escapes.
  const std::string text = "\xFF" "a\xC3" "b\xED\xA0\x80" "c\xE2\x82";
  const std::vector<ShapedGlyph> glyphs = shape_text(text, font_of("DejaVu Sans", 20));
  // One glyph per bad byte and one per letter: 1 + a + 1 + b + 3 + c + 2 = 10. The surrogate's
  // three bytes do not merge into a single replacement.
  EXPECT_EQ(glyphs.size(), 10u);
  const TextMeasure m = shared_engine().measure(text, font_of("DejaVu Sans", 20));
  EXPECT_GT(m.advance, 0);
  // A replacement character is three bytes in UTF-8, but the last offset must still be the length
  // of the text as given.
  EXPECT_EQ(grapheme_offsets(m).back(), text.size());
}

TEST(TextMeasuring, empty_text_has_the_fonts_metrics_and_no_graphemes) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const TextMeasure m = shared_engine().measure("", font_of("DejaVu Sans", 20));
  EXPECT_EQ(m.advance, 0);
  EXPECT_TRUE(m.graphemes.empty());
  // y grows downwards from the baseline, so the ascent is negative and the descent positive. Both
  // bounds are loose; they only rule out metrics left at zero.
  EXPECT_LT(m.ascent, -10);
  EXPECT_GT(m.descent, 2);
  // The offsets hold the start of the text and the end of each grapheme, one more entry than there
  // are boxes. With no boxes the 0 remains.
  EXPECT_EQ(grapheme_offsets(m), std::vector<std::size_t>{0});
}

TEST(TextMeasuring, a_letter_and_its_combining_accent_are_one_grapheme) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const TextMeasure m = shared_engine().measure("e\xCC\x81", font_of("DejaVu Sans", 20));
  ASSERT_EQ(m.graphemes.size(), 1u);
  EXPECT_EQ(m.graphemes[0].start, 0u);
  // The end is exclusive: one byte for e and two for U+0301.
  EXPECT_EQ(m.graphemes[0].end, 3u);
  EXPECT_DOUBLE_EQ(m.graphemes[0].x1, m.advance);
  EXPECT_GT(m.advance, 0);
}

TEST(TextMeasuring, letter_and_word_spacing_move_the_boxes_after_them) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  TextEngine& engine = shared_engine();
  const TextFont plain = font_of("DejaVu Sans", 20);
  TextFont spaced = plain;
  spaced.letter_spacing = 2;
  const TextMeasure a = engine.measure("abc", plain);
  const TextMeasure b = engine.measure("abc", spaced);
  ASSERT_EQ(b.graphemes.size(), 3u);
  // The spacing follows every letter, the last one included. The right edges therefore move by 2,
  // 4 and 6, and the advance grows by 6 instead of 4.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(b.graphemes[k].x1 - a.graphemes[k].x1, 2.0 * (k + 1), 1e-9);
  EXPECT_NEAR(b.advance - a.advance, 6, 1e-9);

  TextFont worded = plain;
  worded.word_spacing = 5;
  const TextMeasure c = engine.measure("a b", plain);
  const TextMeasure d = engine.measure("a b", worded);
  ASSERT_EQ(d.graphemes.size(), 3u);
  // Word spacing widens the box of the space itself: "a" stays, the space's right edge moves by 5,
  // and "b" moves as a whole by the same 5 without growing.
  EXPECT_NEAR(d.graphemes[0].x1, c.graphemes[0].x1, 1e-9);
  EXPECT_NEAR(d.graphemes[1].x1 - c.graphemes[1].x1, 5, 1e-9);
  EXPECT_NEAR(d.graphemes[2].x0 - c.graphemes[2].x0, 5, 1e-9);
  EXPECT_NEAR(d.graphemes[2].x1 - c.graphemes[2].x1, 5, 1e-9);
  EXPECT_NEAR(d.advance - c.advance, 5, 1e-9);

  TextFont wide = plain;
  wide.scale_x = 2;
  wide.scale_y = 0.5;
  const TextMeasure e = engine.measure("abc", wide);
  // The two scales are independent: scale_x touches the advance alone and scale_y the vertical
  // metrics alone.
  EXPECT_NEAR(e.advance, 2 * a.advance, 1e-9);
  EXPECT_NEAR(e.ascent, 0.5 * a.ascent, 1e-9);
}

// Digits shaped as Arabic-Indic take two bytes each, yet the boxes count
// the bytes of the text as written.
TEST(TextMeasuring, substituted_digits_keep_the_written_offsets) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  TextFont request = font_of("DejaVu Sans", 20);
  request.digits = 1;
  const TextMeasure m = shared_engine().measure("12", request);
  ASSERT_EQ(m.graphemes.size(), 2u);
  // Offsets taken from the substituted text would be 0, 2, 4. Callers index the written "12", so
  // they must be mapped back to 0, 1, 2.
  EXPECT_EQ(grapheme_offsets(m), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_GT(m.graphemes[0].x1, 0);
  EXPECT_DOUBLE_EQ(m.graphemes[1].x1, m.advance);
}

// Unicode's own grapheme break test cases: every line lists code points with
// "÷" where a break is and "×" where none is.
TEST(TextMeasuring, grapheme_boxes_follow_unicode_break_tests) {
  const std::filesystem::path file = "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "unicode-data is not installed";
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  std::ifstream in(file);
  std::string line;
  int checked = 0;
  const TextFont request = font_of("DejaVu Sans", 12);
  while (std::getline(in, line)) {
    const std::size_t hash = line.find('#');
    // Without a '#' the position is npos and substr keeps the whole line. Lines that hold nothing
    // but a comment come out blank and are skipped next.
    const std::string body = line.substr(0, hash);
    if (body.find_first_not_of(" \t") == std::string::npos) continue;
    std::istringstream words(body);
    std::string word;
    std::string text;
    std::vector<std::size_t> breaks;
    while (words >> word) {
      if (word == "\xC3\xB7") {  // ÷
        // A break is recorded as the byte length of the text built so far. "÷ 0020 × 0308 ÷ 0020
        // ÷" gives 0, 3 and 4, since U+0308 takes two bytes. The outer marks supply the 0 and the
        // full length that grapheme_offsets also reports.
        breaks.push_back(text.size());
      } else if (word != "\xC3\x97") {  // ×
        append_utf8(text, static_cast<char32_t>(std::stoul(word, nullptr, 16)));
      }
    }
    const TextMeasure m = shared_engine().measure(text, request);
    EXPECT_EQ(grapheme_offsets(m), breaks) << line;
    ++checked;
  }
  // Keeps an empty or unreadable file from passing with nothing compared.
  EXPECT_GT(checked, 500);
}

}  // namespace
}  // namespace svgscene
