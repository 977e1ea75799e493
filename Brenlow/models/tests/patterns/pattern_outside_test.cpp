// Checks by other programs: the built-in presets and a flattened fixture
// drawn by rsvg-convert and Inkscape like our renderer draws them, the shape
// library's files read by jq, every shape drawn by rsvg-convert, and every
// SVG we generate well-formed to xmllint. Each skips only when its peer is
// absent.

#include <filesystem>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/patterns/WexoPatternArtwork.h"
#include "Brenlow/models/patterns/WexoPatternFills.h"
#include "Brenlow/models/patterns/WexoUserPattern.h"
#include "Brenlow/models/symbols/WexoShapeLibrary.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "korvi_build_paths.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/rsvg_compare.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
namespace PF = WexoPatternFills;

std::string rowsMarkup(const WexoPatternRows& rows) {
  std::string out;
  for (const WexoPatternRow& row : rows) out += WexoPatternArtwork::rowMarkup(row);
  return out;
}

// A whole number of pixels a tile unit: renderers disagree with each other
// along the seams of tiles that end inside a pixel.
std::string presetPattern(const PF::Preset& preset, const std::string& id) {
  const double scale = std::max(1.0, std::round(20 / preset.tile));
  return "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" + std::to_string(preset.tile) +
         "\" height=\"" + std::to_string(preset.tile) + "\" patternTransform=\"scale(" + std::to_string(scale) +
         ")\">" + rowsMarkup(preset.children("#204080", "#f0e0c0", "#ffffff")) + "</pattern>";
}

// One preset over a 60 × 60 square, about 20 pixels a cell.
std::string presetSquare(const PF::Preset& preset) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"60\"><defs>" + presetPattern(preset, "p") +
         "</defs><rect width=\"60\" height=\"60\" fill=\"url(#p)\"/></svg>";
}

// Every preset as a 7 × 7 sheet of 40-unit squares, each filled with the
// preset tiled at about 20 units a cell.
std::string presetSheet() {
  std::string defs, shapes;
  int index = 0;
  for (const PF::Preset& preset : PF::all()) {
    const std::string id = "p" + std::to_string(index);
    defs += presetPattern(preset, id);
    const int x = (index % 7) * 44 + 2, y = (index / 7) * 44 + 2;
    shapes += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
              "\" width=\"40\" height=\"40\" fill=\"url(#" + id + ")\"/>";
    ++index;
  }
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"308\" height=\"308\" viewBox=\"0 0 308 308\">"
         "<rect width=\"308\" height=\"308\" fill=\"#ffffff\"/><defs>" +
         defs + "</defs>" + shapes + "</svg>";
}

fs::path ourPng(const fs::path& dir, const std::string& name, const std::string& svg) {
  std::vector<std::uint8_t> png;
  svgexport::RenderOptions options;
  options.read_files = false;
  std::string error;
  EXPECT_TRUE(svgexport::render_png(svg, "", options, &png, nullptr, nullptr, nullptr, &error)) << error;
  const fs::path file = dir / (name + ".png");
  EXPECT_TRUE(platform::write_file_atomically(file, std::string(png.begin(), png.end())));
  return file;
}

fs::path inkscapePng(const fs::path& dir, const std::string& name, const std::string& svg) {
  const fs::path in = dir / (name + "_ink.svg"), out = dir / (name + "_ink.png");
  EXPECT_TRUE(platform::write_file_atomically(in, svg));
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program(
      {"inkscape", "--export-type=png", "--export-filename=" + out.string(), in.string()},
      {"HOME=" + dir.string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  return out;
}

bool have(const char* program) { return korvi::testing::program_on_path(program); }

class PatternOutside : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir;
};

TEST_F(PatternOutside, presets_draw_like_rsvg_and_inkscape) {
  if (!have("rsvg-convert") || !have("compare")) GTEST_SKIP() << "rsvg-convert or compare is absent";
  // Antialiased edges differ a little between renderers; a wrong tile,
  // colour or shade differs wherever the ink lies (at least 4 % of a
  // square for the sparsest preset).
  for (const PF::Preset& preset : PF::all()) {
    const std::string svg = presetSquare(preset);
    const long long rsvg = svgscene::testing::differing_png_pixels(
        ourPng(dir.path(), preset.id, svg), svgscene::testing::rsvg_render(dir.path(), preset.id + "_rsvg", svg), "1%");
    ASSERT_GE(rsvg, 0) << preset.id;
    EXPECT_LT(rsvg, 60 * 60 * 3 / 100) << preset.id << ": pixels differing from rsvg-convert";
  }
  if (!have("inkscape")) GTEST_SKIP() << "Inkscape is absent";
  const std::string sheet = presetSheet();
  const fs::path ours = ourPng(dir.path(), "sheet", sheet);
  const long long total = 308 * 308;
  const long long inkscape =
      svgscene::testing::differing_png_pixels(ours, inkscapePng(dir.path(), "sheet", sheet), "1%");
  ASSERT_GE(inkscape, 0);
  // Inkscape antialiases curved and slanted edges its own way; one cell in
  // a wrong colour alone would differ by about 1,600 pixels.
  EXPECT_LT(inkscape, total / 80) << "pixels differing from Inkscape";
}

TEST_F(PatternOutside, flattened_artwork_draws_as_the_original) {
  if (!have("rsvg-convert") || !have("compare")) GTEST_SKIP() << "rsvg-convert or compare is absent";
  // Nested groups with transforms, paint and opacity on the containers, a
  // percent opacity and a style on the shapes, a box away from the origin.
  const std::string markup =
      "<g transform=\"translate(30,10)\" fill=\"#c03030\" opacity=\"0.8\">"
      "<rect x=\"20\" y=\"20\" width=\"40\" height=\"30\"/>"
      "<g transform=\"rotate(20 60 60)\" style=\"stroke:#000000;stroke-width:3\">"
      "<circle cx=\"60\" cy=\"60\" r=\"18\" fill=\"#3060c0\" opacity=\"50%\"/>"
      "<path d=\"M40 90 L80 90 L60 110 Z\" style=\"fill:#30a050\"/></g></g>";
  const double x = 40, y = 25;
  const WexoPatternArtwork::Result read = WexoPatternArtwork::read(markup, x, y);
  ASSERT_EQ(read.rows.size(), 3u);
  const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"120\">"
                           "<rect width=\"120\" height=\"120\" fill=\"#ffffff\"/>";
  const std::string original =
      head + "<g transform=\"translate(" + std::to_string(-x) + "," + std::to_string(-y) + ")\">" + markup + "</g></svg>";
  const std::string flattened = head + rowsMarkup(read.rows) + "</svg>";
  const long long rsvg = svgscene::testing::rsvg_differing_pixels(dir.path(), "flat", original, flattened, {}, "1%");
  // Group opacity composites the group once; folded into each shape it
  // differs only where the group's shapes overlap.
  ASSERT_GE(rsvg, 0);
  EXPECT_LT(rsvg, 120 * 120 / 10);
  const long long ours = svgscene::testing::differing_png_pixels(
      ourPng(dir.path(), "flat_ours", flattened),
      svgscene::testing::rsvg_render(dir.path(), "flat_theirs", flattened), "1%");
  EXPECT_LT(ours, 120 * 120 / 50) << "our drawing of the rows against rsvg-convert's";
}

TEST_F(PatternOutside, shape_library_files_read_and_every_shape_draws) {
  const fs::path folder = fs::path(KORVI_SOURCE_DIR) / "Brenlow/models/symbols/shapelib";
  if (have("jq")) {
    for (const WexoLibrarySectionInfo& section : kShapeLibrarySections) {
      const fs::path file = folder / (std::string(section.id) + ".json");
      std::string error;
      EXPECT_TRUE(korvi::testing::run_program(
          {"jq", "-e", "type == \"object\" and (map_values(type == \"string\") | all)", file.string()}, {}, &error))
          << file << ": " << error;
    }
  }
  if (!have("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is absent";
  fs::create_directories(dir / "res" / "vorpane");
  fs::create_directory_symlink(folder, dir / "res" / "vorpane" / "shapelib");
  const std::vector<WexoLibrarySection> library = WexoShapeLibrary::load(dir / "res", {});
  ASSERT_EQ(library.size(), 12u);
  std::vector<std::string> files;
  for (const WexoLibrarySection& section : library)
    for (const WexoLibrarySymbol& shape : section.items) {
      const std::string name = section.id + "_" + shape.key;
      const fs::path png = svgscene::testing::rsvg_render(dir.path(), name, WexoShapeLibrary::thumbnailSVG(shape.d),
                                                          {"-w", "32", "-h", "32"});
      EXPECT_GT(fs::file_size(png), 100u) << shape.id;
      files.push_back((dir / (name + ".svg")).string());
    }
  if (!have("xmllint")) return;
  std::vector<std::string> argv = {"xmllint", "--noout"};
  argv.insert(argv.end(), files.begin(), files.end());
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
}

TEST_F(PatternOutside, generated_svg_is_well_formed) {
  if (!have("xmllint")) GTEST_SKIP() << "xmllint is absent";
  WexoUserPattern pattern{"ID", "N", "<rect width=\"3\" height=\"2\" fill=\"a&amp;b\"/>", "<linearGradient id=\"g\"/>",
                          1, 2, 3, 2, {{"rect", {{"width", "3"}}}}, ""};
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"sheet", presetSheet()},
      {"thumb", pattern.svgText("64", "64", "xMidYMid meet")},
      {"tile", pattern.svgText("30", "20", "none")},
      {"shape", WexoShapeLibrary::thumbnailSVG("M0 0 L10 10 \"&<>")}};
  for (const auto& [name, svg] : texts) {
    const fs::path file = dir / (name + ".svg");
    ASSERT_TRUE(platform::write_file_atomically(file, svg));
    std::string error;
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) << name << error;
  }
}

}  // namespace
}  // namespace brenlow
