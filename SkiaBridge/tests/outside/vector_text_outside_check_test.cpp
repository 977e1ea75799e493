// Checks the text commands of the vector facade from outside: every saved
// step is well-formed for xmllint, area text drawn by rsvg-convert and
// Inkscape stays inside its frames, each laid-out line fits its frame by
// HarfBuzz's own measure (hb-shape), and case changes agree with ICU's
// transliterators (uconv); the glyphs the Character options draw equal
// hb-shape's with the same features, direction or digits. Each check skips only when its program is absent.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/master/text_rules.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/render/text_layout.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/text/run_handlers.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_preparation.h"

namespace skiabridge {

namespace {

// Fixed install paths. The tests look for the file and skip when it is absent, because a
// substituted font would change the line breaks and the measured widths.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// The accented letters are written as UTF-8 bytes, two for one letter, so a layout that counted
// bytes as characters would measure these words wrongly.
const char* kStory =
    "Area text breaks its story into lines that fit the frame, word by word, with caf\xC3\xA9 and na\xC3\xAFve "
    "measured in the font they are drawn in.";

// Reads the number an attribute begins with, so a unit behind it does no harm.
double number_of(const std::string& text) {
  double v = 0;
  svgscene::parse_leading_number(text, &v);
  return v;
}

// Top left corner and size in document units. ink_outside uses them as pixels, which holds while
// the page is drawn at one pixel per unit.
struct Frame {
  double x, y, w, h;
};

// Two threaded area texts in a 300 × 260 document, the story flowing from
// the first into the second.
struct ThreadedDocument {
  // The family and size are set before the first frame is made, so that the new text picks them
  // up. A creation that fails leaves an empty nid, which a test has to check for itself. EXPECT is
  // used because a constructor cannot be left through ASSERT.
  explicit ThreadedDocument(const std::string& family) {
    EXPECT_TRUE(model.loadMasterSVG(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"260\"><g id=\"L1\"><title>Layer 1</title>"
        "</g></svg>"));
    model.setCurrentTextFontFamily(family);
    model.setCurrentTextFontSize(15);
    first = model.text().createAreaText(10, 10, 130, 240, false, std::nullopt).value_or("");
    // The second frame is threaded from the first, so text that does not fit there continues here.
    // It needs the first frame's nid and so has to come after it.
    second = model.text().threadNewAreaBox(first, 160, 10, 130, 240).value_or("");
    // Same order as first and second, and the same numbers as in the two calls above. The tests
    // measure against this list, so a frame moved above has to be moved here too.
    frames = {{10, 10, 130, 240}, {160, 10, 130, 240}};
  }
  // Finds an element by nid, or returns null. The pointer leads into the model's scene, so look it
  // up again after an edit instead of keeping it.
  const svgscene::Node* text(const std::string& nid) const {
    std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element && n->attr("data-wexo-nid") == nid) return n;
      for (const svgscene::Node& child : n->children) stack.push_back(&child);
    }
    return nullptr;
  }
  WexoSkiaModel model;
  std::string first, second;
  std::vector<Frame> frames;
};

// Ink pixels outside every frame (grown by 1.5 for the frame's own stroke);
// `total` receives every ink pixel.
int ink_outside(cairo_surface_t* s, const std::vector<Frame>& frames, int* total) {
  *total = 0;
  // Cairo requires a flush before the pixels are read directly, or pending drawing might not be in
  // them yet.
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int count = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows are stride bytes apart, which can be more than 4 × w, so the row is located in bytes
      // first and the column then in 32-bit pixels.
      const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      // The top byte is the alpha, so this counts coverage whatever the colour and depends on a
      // transparent page; an opaque background would make all of it ink. Pixels at a quarter
      // coverage or less are ignored as antialiasing.
      if ((pixel >> 24) <= 64) continue;
      ++*total;
      bool inside = false;
      for (const Frame& f : frames) {
        // A pixel spans x to x + 1, and touching the grown frame is enough to count as inside. For
        // the first frame, x = 10 and w = 130, columns 8 to 141 are inside. Ink has to be within
        // one of the frames, not a particular one.
        inside = inside || (x + 1 >= f.x - 1.5 && x <= f.x + f.w + 1.5 && y + 1 >= f.y - 1.5 && y <= f.y + f.h + 1.5);
      }
      count += inside ? 0 : 1;
    }
  }
  return count;
}

// The commands run one after another on the same document and the file is saved after each, so a
// step is checked together with the effects of those before it. The free-text attribute holds a
// line break, an ampersand, quotes and a tag, the characters that break XML when they are written
// unescaped.
TEST(VectorTextOutside, every_saved_step_is_well_formed_for_xmllint) {
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  ThreadedDocument doc("DejaVu Sans");
  ASSERT_FALSE(doc.second.empty());
  const std::vector<std::string> both = {doc.first, doc.second};
  // Commands wrapped as functions that report success, so that the loop can treat calls with
  // different arguments alike. Their order is part of the test: the tracking set in the third step
  // is what the last one resets.
  const std::vector<std::function<bool(VectorText&)>> steps = {
      [&](VectorText& t) { return t.setTextAttr(both, "font-family", "Liberation Serif", false); },
      [&](VectorText& t) { return t.setTextAttrNum(both, "font-size", 17.5, false); },
      [&](VectorText& t) { return t.setTextChar(both, {{"tracking", 40}, {"underline", true}, {"caps", "small"}}); },
      [&](VectorText& t) { return t.setTextPara(both, {{"align", "jc"}, {"indentFirst", 8}}); },
      [&](VectorText& t) { return t.setTextAttr(both, "data-wexo-note", "two\nlines & \"quotes\" <b>", true); },
      [&](VectorText& t) { return t.setTextCase(both, "title"); },
      [&](VectorText& t) { return t.resetTextTracking(both); },
  };
  korvi::testing::TempDir dir;
  int index = 0;
  for (const auto& step : steps) {
    // Fatal, because a refused command would leave the document as it was and its save would prove
    // nothing about that step.
    ASSERT_TRUE(step(doc.model.text())) << "step " << index;
    const std::filesystem::path file = dir / ("step" + std::to_string(index++) + ".svg");
    ASSERT_TRUE(platform::write_file_atomically(file, *doc.model.serializeMasterForSave()));
    std::string error;
    // Not fatal, so one malformed save does not hide the results of the later steps.
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) << error;
  }
}

TEST(VectorTextOutside, saved_area_text_stays_in_its_frames_for_rsvg_and_inkscape) {
  // Skipping leaves the whole test, not just this round: without DejaVu Sans the Liberation Serif
  // round does not run either.
  for (const auto& [family, font] : {std::pair{"DejaVu Sans", kDejaVuSans}, std::pair{"Liberation Serif", kLiberationSerif}}) {
    if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is not installed";
    ThreadedDocument doc(family);
    const std::vector<std::string> both = {doc.first, doc.second};
    // The story, then commands that change its size and its measure.
    ASSERT_TRUE(doc.model.text().setTextAttr({doc.first}, "data-wexo-text", kStory, true));
    // The size, the tracking and the alignment are changed after the story is in place, so the
    // lines have to be broken again. A layout left over from the original size of 15 would run out
    // of the frames at 19.
    ASSERT_TRUE(doc.model.text().setTextAttrNum(both, "font-size", 19, false));
    ASSERT_TRUE(doc.model.text().setTextChar(both, {{"tracking", 30}}));
    ASSERT_TRUE(doc.model.text().setTextPara(both, {{"align", "r"}}));
    // With an empty second frame, half of the frame check would pass without testing anything.
    ASSERT_GT(doc.text(doc.second)->children.size(), 0u) << "the story reaches the second frame";
    korvi::testing::TempDir dir;
    const std::filesystem::path file = dir / "area.svg";
    ASSERT_TRUE(platform::write_file_atomically(file, *doc.model.serializeMasterForSave()));
    // What differs between the two programs: the name to look for, the PNG it writes and its full
    // command line. The rest of the check is shared.
    struct Peer {
      const char* name;
      std::filesystem::path png;
      std::vector<std::string> argv;
    };
    const Peer peers[] = {
        {"rsvg-convert", dir / "rsvg.png", {"rsvg-convert", "-o", (dir / "rsvg.png").string(), file.string()}},
        {"inkscape", dir / "inkscape.png",
         {"inkscape", "--export-type=png", "--export-filename=" + (dir / "inkscape.png").string(), file.string()}}};
    for (const Peer& p : peers) {
      const char* peer = p.name;
      // Continues with the next program instead of skipping the test, so having one of the two is
      // enough to get a check.
      if (!korvi::testing::program_on_path(peer)) {
        std::printf("%s is not installed: its frame check is skipped\n", peer);
        continue;
      }
      std::string error;
      ASSERT_TRUE(korvi::testing::run_program(p.argv, {}, &error)) << peer << ": " << error;
      // Cairo returns a surface even when the file cannot be read and reports the problem through
      // its status, so a null test would not notice it.
      cairo_surface_t* png = cairo_image_surface_create_from_png(p.png.c_str());
      ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << peer;
      // A width of 300 confirms one pixel per document unit. At another scale the frames would be
      // compared with the wrong pixels.
      EXPECT_EQ(cairo_image_surface_get_width(png), 300) << peer;
      int ink = 0;
      EXPECT_EQ(ink_outside(png, doc.frames, &ink), 0) << peer << " with " << family;
      // A blank page has no ink outside the frames either, so a minimum amount of ink is required
      // as well.
      EXPECT_GT(ink, 3000) << peer << " drew the story";
      cairo_surface_destroy(png);
    }
  }
}

// Measures the saved lines with HarfBuzz directly. The line breaks come from our layout and the
// widths from hb-shape, so an error in our own measuring cannot confirm itself.
TEST(VectorTextOutside, each_line_fits_its_frame_by_hb_shape_s_measure) {
  if (!korvi::testing::program_on_path("hb-shape")) GTEST_SKIP() << "hb-shape is not installed";
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is not installed";
  ThreadedDocument doc("DejaVu Sans");
  ASSERT_TRUE(doc.model.text().setTextAttr({doc.first}, "data-wexo-text", kStory, true));
  ASSERT_TRUE(doc.model.text().setTextAttrNum({doc.first, doc.second}, "font-size", 21, false));
  int lines = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    const svgscene::Node* text = doc.text(i == 0 ? doc.first : doc.second);
    // The text keeps this distance from the frame's edges, so the room for a line is the frame's
    // width less twice the inset.
    const double inset = number_of(text->attr("data-wexo-inset"));
    const Frame& frame = doc.frames[i];
    for (const svgscene::Node& line : text->children) {
      const std::string content = wexo_decoded_text_content(line);
      // Children without text, such as an empty line, have no width to measure.
      if (content.empty()) continue;
      std::string json;
      std::string error;
      // At 100 times the size, so that the advances keep two decimals.
      ASSERT_TRUE(korvi::testing::run_program_output(
          {"hb-shape", "--font-size=2100", "--output-format=json", kDejaVuSans, content}, &json, {}, &error))
          << error;
      double width = 0;
      // hb-shape was given 2100, which is 100 times the font size of 21, so an advance of 1286
      // stands for 12.86 units. The widths of a line are the sum of its glyph advances.
      for (const nlohmann::json& glyph : nlohmann::json::parse(json)) width += glyph["ax"].get<double>() / 100;
      // No alignment was set in this test, so the line's x is taken as its left edge.
      const double x = number_of(line.attr("x"));
      EXPECT_GE(x, frame.x + inset - 0.01) << content;
      // For the first frame the right limit is 10 + 130 - inset. The 0.05 covers the rounding of
      // the advances, which adds up over the glyphs of a line.
      EXPECT_LE(x + width, frame.x + frame.w - inset + 0.05) << content << " is " << width << " wide";
      ++lines;
    }
  }
  // Shows that lines were really measured; with all of them empty or missing the loop would pass
  // without a single check.
  EXPECT_GT(lines, 6);
}

// ICU's result is used as the expected text, so the rules for special letters are not written down
// a second time here.
TEST(VectorTextOutside, case_changes_agree_with_icu_transliterators) {
  if (!korvi::testing::program_on_path("uconv")) GTEST_SKIP() << "uconv is not installed";
  // The string is split after the sharp s because a hex escape takes in all hex digits that
  // follow, and the e would become part of it. The sample has letters with unusual case rules:
  // upper case turns the sharp s into SS, and the single letter dž has a title form that differs
  // from its capital.
  const std::string story = "stra\xC3\x9F" "e caf\xC3\xA9 \xC7\x86ungla \xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1 "
                            "\xC3\xA9T\xC3\x89 mixed CASE words";
  korvi::testing::TempDir dir;
  const std::filesystem::path input = dir / "story.txt";
  ASSERT_TRUE(platform::write_file_atomically(input, story));
  for (const auto& [mode, transform] : {std::pair{"upper", "Any-Upper"}, std::pair{"lower", "Any-Lower"},
                                        std::pair{"title", "Any-Title"}}) {
    // A new model for each mode, since a case change replaces the text and the lower or title
    // result would otherwise start from capitals.
    WexoSkiaModel model;
    // The story goes into the markup as it is, which works because it contains no ampersand or
    // angle bracket.
    ASSERT_TRUE(model.loadMasterSVG("<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"t\" data-wexo-nid=\"1\">" +
                                    story + "</text></svg>"));
    ASSERT_TRUE(model.text().setTextCase({"1"}, mode)) << mode;
    std::string expected;
    std::string error;
    ASSERT_TRUE(korvi::testing::run_program_output({"uconv", "-x", transform, "-i", input.string()}, &expected, {},
                                                   &error))
        << error;
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
    const svgscene::Node* text = svgscene::find_element_by_id(model.masterScene()->root, "t");
    // Compared after decoding the element's content, so escapes in the saved markup do not count
    // as differences. Line ends were removed from uconv's output because the element has none.
    EXPECT_EQ(wexo_decoded_text_content(*text), expected) << mode;
  }
}

// The glyphs the canvas draws for a text after a character option set: its
// style resolved as the renderer resolves it, the digits substituted, shaped
// at the font's units per em by the renderer's engine.
std::vector<std::uint32_t> drawn_glyphs(const svgscene::Node& text, int* units_per_em) {
  // Kept for the whole run, so the cases share one engine and do not set it up again for each
  // text.
  static svgscene::TextEngine engine;
  const svgscene::ComputedStyle style = svgscene::resolve_style(svgscene::ComputedStyle{}, text);
  svgscene::TextFont font = svgscene::renderer::font_of(style);
  const svgscene::TypefaceRef face = engine.typeface(font);
  // No typeface gives an empty list and leaves units_per_em untouched, so the caller must check
  // for empty before it uses the units.
  if (!face) return {};
  *units_per_em = face->units_per_em();
  // At a size equal to the units per em, one font unit is one unit of length, so nothing is lost
  // in scaling. hb-shape is given the same size later.
  font.size = face->units_per_em();
  // Digits are replaced in the text before shaping, so that the shaper looks up the glyphs of the
  // substituted characters.
  const std::string content = svgscene::substitute_digits(wexo_decoded_text_content(text), style.digits);
  svgscene::text_runs::CollectRunHandler handler({0, 0});
  engine.shape(content.data(), content.size(), engine.make_font(font), handler, font);
  std::vector<std::uint32_t> glyphs;
  // The glyphs of all runs are joined in the order the handler received them. The order counts in
  // the comparison, which is how a wrong direction shows up.
  for (const auto& run : handler.runs)
    for (const auto& g : run.glyphs) glyphs.push_back(g.glyph);
  return glyphs;
}

TEST(VectorTextOutside, character_options_draw_hb_shape_s_glyphs) {
  if (!korvi::testing::program_on_path("hb-shape")) GTEST_SKIP() << "hb-shape is not installed";
  constexpr const char* kLibertine = "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf";
  constexpr const char* kAmiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
  // The options go to our text command and hb_options to hb-shape, and the two must ask for the
  // same thing. In the first row liga 0 and dlig 1 stand against -liga,+dlig.
  struct Case {
    const char* what;
    const char* family;
    const char* file;
    const char* text;
    nlohmann::json options;
    std::vector<std::string> hb_options;
    const char* hb_text;  // what hb-shape is given, when not the text
  } cases[] = {
      {"ligatures", "Linux Libertine O", kLibertine, "office first Th ct sp st", {{"liga", 0}, {"dlig", 1}},
       {"--features=-liga,+dlig"}, nullptr},
      // The closing mark goes to the left end only in a right-to-left line.
      {"right to left", "Amiri", kAmiri, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85!",
       {{"direction", "rtl"}}, {"--direction=rtl"}, nullptr},
      // A number runs left to right in either direction; hb-shape alone
      // would guess right to left from the digits' script.
      {"hindi digits", "Amiri", kAmiri, "0123456789", {{"digits", "hindi"}}, {"--direction=ltr"},
       "\xD9\xA0\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8\xD9\xA9"},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A missing font leaves out its own case alone; the others still run.
    if (!std::filesystem::exists(c.file)) {
      std::cout << "skipped: " << c.file << " is not installed\n";
      continue;
    }
    WexoSkiaModel model;
    ASSERT_TRUE(model.loadMasterSVG(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"t\" "
                                                "data-wexo-nid=\"1\" x=\"0\" y=\"50\" font-size=\"20\" font-family=\"") +
                                    c.family + "\">" + c.text + "</text></svg>"));
    // The option is set through the facade and then read back from the element's resolved style,
    // so the test covers saving the option as well as shaping with it.
    ASSERT_TRUE(model.text().setTextChar({"1"}, c.options));
    const svgscene::Node* text = svgscene::find_element_by_id(model.masterScene()->root, "t");
    ASSERT_NE(text, nullptr);
    int units = 0;
    const std::vector<std::uint32_t> ours = drawn_glyphs(*text, &units);
    // Also protects units, which is still 0 when no typeface was found.
    ASSERT_FALSE(ours.empty()) << svgscene::to_xml(*text);

    const std::filesystem::path out = dir / "shaped.json";
    const std::filesystem::path input = dir / "text.txt";
    // For the digits case hb-shape gets the Arabic-Indic digits written out, because replacing 0
    // to 9 is our step and not HarfBuzz's. A file avoids passing the text on the command line, and
    // it holds one line, so the output is a single JSON array.
    ASSERT_TRUE(platform::write_file_atomically(input, c.hb_text ? c.hb_text : c.text));
    // Without --no-glyph-names the g field would be a name such as "f_i" and could not be read as
    // a number.
    std::vector<std::string> argv{"hb-shape", "--output-format=json", "--no-glyph-names",
                                  "--font-size=" + std::to_string(units), "--output-file=" + out.string(),
                                  "--text-file=" + input.string()};
    // The case's own options are added before the font file, which is the positional argument.
    argv.insert(argv.end(), c.hb_options.begin(), c.hb_options.end());
    argv.push_back(c.file);
    std::string error;
    // HarfBuzz takes its default language from the locale, and a font may have language-specific
    // glyphs. The fixed C locale keeps the result independent of the machine's settings.
    ASSERT_TRUE(korvi::testing::run_program(argv, {"LC_ALL=C", "LANG=C"}, &error)) << error;
    std::ifstream in(out);
    std::vector<std::uint32_t> theirs;
    for (const nlohmann::json& g : nlohmann::json::parse(in)) theirs.push_back(g["g"].get<std::uint32_t>());
    // Glyph ids are compared in order and without positions, so this checks which glyphs are
    // chosen and their sequence, not their spacing.
    EXPECT_EQ(ours, theirs) << svgscene::to_xml(*text);
  }
}

}  // namespace

}  // namespace skiabridge
