// The Object menu's colours and pictures checked from outside: the seed of
// every CSS colour name against rsvg-convert's drawing read by convert, a
// 4 × 4 To Center mesh in Inkscape's picture, Rasterize's image size by
// identify, and Object Mosaic's tiles against convert's box filter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/mesh_colours.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using A = WexoCreateGradientMeshDialog::Appearance;

// Runs object commands and colour helpers, then has other programs draw or measure the outcome.
// The colour test needs no engine: it lines up the names below as one-pixel rectangles and
// compares each drawn pixel with the seed. The engine tests share a path: boot a small page,
// select what is on it, run the command, serialise the document, and pass that text or the image
// embedded in it on for measuring. Pixels are compared with small tolerances where two renderers
// are involved, and sizes exactly.
const char* kColourNames =
    "aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond blue blueviolet brown "
    "burlywood cadetblue chartreuse chocolate coral cornflowerblue cornsilk crimson cyan darkblue darkcyan "
    "darkgoldenrod darkgray darkgreen darkgrey darkkhaki darkmagenta darkolivegreen darkorange darkorchid darkred "
    "darksalmon darkseagreen darkslateblue darkslategray darkslategrey darkturquoise darkviolet deeppink "
    "deepskyblue dimgray dimgrey dodgerblue firebrick floralwhite forestgreen fuchsia gainsboro ghostwhite gold "
    "goldenrod gray green greenyellow grey honeydew hotpink indianred indigo ivory khaki lavender lavenderblush "
    "lawngreen lemonchiffon lightblue lightcoral lightcyan lightgoldenrodyellow lightgray lightgreen lightgrey "
    "lightpink lightsalmon lightseagreen lightskyblue lightslategray lightslategrey lightsteelblue lightyellow "
    "lime limegreen linen magenta maroon mediumaquamarine mediumblue mediumorchid mediumpurple mediumseagreen "
    "mediumslateblue mediumspringgreen mediumturquoise mediumvioletred midnightblue mintcream mistyrose moccasin "
    "navajowhite navy oldlace olive olivedrab orange orangered orchid palegoldenrod palegreen paleturquoise "
    "palevioletred papayawhip peachpuff peru pink plum powderblue purple rebeccapurple red rosybrown royalblue "
    "saddlebrown salmon sandybrown seagreen seashell sienna silver skyblue slateblue slategray slategrey snow "
    "springgreen steelblue tan teal thistle tomato turquoise violet wheat white whitesmoke yellow yellowgreen ";

// Splits at runs of whitespace and yields no empty words, so the trailing space in the lists and
// in convert's output does no harm.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Wraps the body in one titled group that serves as the layer. There is no viewBox, so a user unit
// is one CSS pixel.
std::string page(const std::string& body, int width = 200, int height = 100) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\"><g id=\"L1\"><title>Layer 1</title>" + body + "</g></svg>";
}

// "RRGGBB" of each pixel that convert reads at the points of the first row.
std::vector<std::string> convert_hex_row(const std::filesystem::path& png, int count, std::string* error) {
  std::string format;
  // One escape per pixel, parted by spaces: for two pixels the text is "%[hex:p{0,0}]
  // %[hex:p{1,0}] ". A single convert run then answers for the whole row.
  for (int x = 0; x < count; ++x) format += "%[hex:p{" + std::to_string(x) + ",0}] ";
  std::string output;
  // A failed run returns no words; callers see the wrong count and print the error text.
  if (!korvi::testing::run_program_output({"convert", png.string(), "-alpha", "off", "-format", format, "info:"},
                                          &output, {}, error))
    return {};
  return words(output);
}

// Gives each test its own settings file and lets it boot as many documents as it needs, one engine
// at a time.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  void TearDown() override { platform::drain_main_queue(); }
  WexoSkiaEngine& boot(const std::string& svg) {
    // Each boot replaces the previous engine, so a reference returned earlier must not be used
    // after the next call.
    engine_ = WexoSkiaEngine::create({&prefs_, &defaults_});
    EXPECT_TRUE(engine_->bootMaster(svg));
    return *engine_;
  }
  void select_all() {
    // Sets the scene's selection directly from the model's own list of ids, which the commands
    // then act on.
    skiabridge::WexoSkiaModel& master = *engine_->native_model;
    master.masterScene()->selection = master.masterNodeIdsForNids(master.masterSelectAllNids(std::nullopt));
  }
  // A failed serialisation becomes an empty string, which the checks on the text or the drawing
  // then reject.
  std::string serialised() const { return engine_->native_model->serializeMaster().value_or(""); }

  // The order matters: the defaults file lies in dir_, prefs_ refers to defaults_, and the engine
  // receives pointers to both. Members are destroyed in reverse, so the engine goes first.
  korvi::testing::TempDir dir_;
  platform::UserDefaults defaults_{dir_ / "defaults.json"};
  utilities::CRPrefUIObj prefs_{defaults_};
  std::shared_ptr<WexoSkiaEngine> engine_;
};

TEST(MeshColoursOutsideCheck, every_colour_name_seeds_what_rsvg_convert_draws) {
  if (!korvi::testing::program_on_path("rsvg-convert") || !korvi::testing::program_on_path("convert"))
    GTEST_SKIP() << "rsvg-convert or convert is not installed";
  const std::vector<std::string> names = words(kColourNames);
  // The count is tied to the literal 148 used below as the page width and as the number of pixels
  // read.
  ASSERT_EQ(names.size(), 148u);
  std::string body;
  // Name i fills the one-pixel square at x = i, so the pixel's index leads straight back to its
  // name.
  for (std::size_t i = 0; i < names.size(); ++i)
    body += "<rect x=\"" + std::to_string(i) + "\" y=\"0\" width=\"1\" height=\"1\" fill=\"" + names[i] + "\"/>";
  korvi::testing::TempDir dir;
  const std::filesystem::path svg = dir / "names.svg", png = dir / "names.png";
  ASSERT_TRUE(platform::write_file_atomically(
      svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"148\" height=\"1\">" + body + "</svg>"));
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), svg.string()}, {}, &error)) << error;
  const std::vector<std::string> drawn = convert_hex_row(png, 148, &error);
  ASSERT_EQ(drawn.size(), names.size()) << error;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string upper = names[i];
    // Plain ASCII arithmetic; it holds because every name in the list starts with a lower-case
    // letter.
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    // The texts are compared as they are, so the seed must use the same upper-case hex digits as
    // convert.
    EXPECT_EQ(meshSeedHex(names[i]), "#" + drawn[i].substr(0, 6)) << names[i];
    // The same colour must come out with a capital and with blanks around it, as in " Red"
    // followed by a tab.
    EXPECT_EQ(meshSeedHex(" " + upper + "\t"), "#" + drawn[i].substr(0, 6)) << upper;
  }
}

TEST_F(EngineFixture, a_to_center_mesh_is_white_at_its_centre_in_inkscape) {
  if (!korvi::testing::program_on_path("inkscape") || !korvi::testing::program_on_path("convert"))
    GTEST_SKIP() << "inkscape or convert is not installed";
  // The rectangle covers the whole page, so the pixels read near the corners belong to the mesh
  // and not to the background.
  WexoSkiaEngine& engine = boot(page("<rect id=\"r\" x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#2040C0\"/>",
                                     100, 100));
  select_all();
  ASSERT_EQ(engine.js_mesh_seed_fill_a(), "#2040C0");
  // The grid is built from the seed the engine reports for the selection, so the seed lookup, the
  // colour grid and the mesh command are tested as one chain.
  const nlohmann::json request = {{"target", "fill"},
                                  {"rows", 4},
                                  {"cols", 4},
                                  {"colors", meshColorGrid(meshSeedHex(engine.js_mesh_seed_fill_a()), 4, 4,
                                                           A::toCenter, 1.0)}};
  ASSERT_EQ(engine.js_apply_mesh_gradient_a(request), "mesh");
  const std::filesystem::path svg = dir_ / "mesh.svg", png = dir_ / "mesh.png";
  ASSERT_TRUE(platform::write_file_atomically(svg, serialised()));
  std::string error;
  // HOME points into the temporary directory, which keeps the user's own Inkscape settings out of
  // the result. Exporting the page area makes the picture cover the page, not just the drawing.
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-filename=" + png.string(),
                                           "--export-area-page", svg.string()},
                                          {"HOME=" + dir_.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  std::string output;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"convert", png.string(), "-alpha", "off", "-format", "%[hex:p{50,50}] %[hex:p{1,1}] %[hex:p{98,98}]", "info:"},
      &output, {}, &error))
      << error;
  const std::vector<std::string> seen = words(output);
  ASSERT_EQ(seen.size(), 3u) << output;
  // Takes two hex digits per channel: "2040C0" gives 32, 64 and 192 for i = 0, 1 and 2.
  const auto channel = [](const std::string& hex, int i) { return std::stoi(hex.substr(2 * i, 2), nullptr, 16); };
  for (int i = 0; i < 3; ++i) {
    // The sampled pixels lie close to the mesh's centre and corners, not exactly on them, so the
    // blend has already moved a little; the limits leave room for that.
    EXPECT_GE(channel(seen[0], i), 245) << "centre " << seen[0];
    EXPECT_NEAR(channel(seen[1], i), channel("2040C0", i), 12) << "corner " << seen[1];
    EXPECT_NEAR(channel(seen[2], i), channel("2040C0", i), 12) << "corner " << seen[2];
  }
}

TEST_F(EngineFixture, rasterize_makes_an_image_of_its_box_times_ppi_over_72) {
  if (!korvi::testing::program_on_path("identify")) GTEST_SKIP() << "identify is not installed";
  struct Case {
    double ppi;
    const char* size;
  };
  // The box is the painted one with a unit of margin on every side.
  for (const Case& c : {Case{72, "74x38"}, {150, "154x79"}, {36, "37x19"}}) {
    // A new boot for each case, because the command has put an image in place of the rectangle.
    WexoSkiaEngine& engine =
        boot(page("<rect id=\"r\" x=\"10\" y=\"10\" width=\"72\" height=\"36\" fill=\"#D01010\"/>"));
    select_all();
    engine.js_rasterize_selection_a(false, c.ppi);
    const std::string svg = serialised();
    const std::string prefix = "data:image/png;base64,";
    const std::size_t at = svg.find(prefix);
    ASSERT_NE(at, std::string::npos) << svg;
    const std::size_t begin = at + prefix.size();
    const std::filesystem::path png = dir_ / "raster.png";
    // The base64 text runs from behind the prefix to the quote that closes the attribute.
    ASSERT_TRUE(
        platform::write_file_atomically(png, platform::base64_decode(svg.substr(begin, svg.find('"', begin) - begin))));
    std::string output, error;
    ASSERT_TRUE(
        korvi::testing::run_program_output({"identify", "-format", "%wx%h", png.string()}, &output, {}, &error))
        << error;
    EXPECT_EQ(output, c.size) << c.ppi;
  }
}

TEST_F(EngineFixture, mosaic_tiles_match_convert_box_filter_within_one) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "convert is not installed";
  const std::filesystem::path picture = dir_ / "picture.png";
  std::string error;
  // The fixed seed repeats the same picture on every run, and PNG24 forces plain RGB instead of a
  // palette.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "80x40", "-seed", "7", "plasma:", "-alpha", "off",
                                           "PNG24:" + picture.string()},
                                          {}, &error))
      << error;
  std::string bytes;
  ASSERT_TRUE(platform::read_file(picture, &bytes));
  // The 80 × 40 picture is shown at 200 × 100, so each of the 20 × 20 tiles covers 10 × 5 units
  // and 4 × 2 source pixels.
  WexoSkiaEngine& engine = boot(page("<image id=\"i\" x=\"0\" y=\"0\" width=\"200\" height=\"100\" href=\"data:image/png;base64," +
                                     platform::base64_encode(bytes) + "\"/>"));
  select_all();
  skiabridge::WexoSkiaModel& master = *engine.native_model;
  const std::vector<std::string> made =
      master.effects().objectMosaic(master.masterSelectionNids(), 20, 20, 0, 0, false, true, dir_.path().string());
  ASSERT_FALSE(made.empty());

  std::string reference;
  // The box filter averages those 4 × 2 pixels into one, and the exclamation mark allows the
  // changed aspect ratio. The txt format prints a line per pixel, here per tile.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"convert", picture.string(), "-filter", "box", "-resize", "20x20!", "-depth", "8", "txt:-"}, &reference, {},
      &error))
      << error;
  std::int32_t w = 0, h = 0;
  // At 144 dpi each 10 × 5 tile is 20 × 10 pixels; its centre is whole.
  const auto rgba = skiabridge::WexoSkiaExport::rgbaForSVG(serialised(), 144, &w, &h);
  ASSERT_TRUE(rgba);
  ASSERT_EQ(w, 400);
  int compared = 0, worst = 0;
  std::istringstream lines(reference);
  for (std::string line; std::getline(lines, line);) {
    int x = 0, y = 0, r = 0, g = 0, b = 0;
    // Lines without a position and three channel values, such as the heading, are passed over.
    if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
    // Finds the middle of tile (x, y) in the RGBA bytes: tile (3, 2) is column 70 of row 25, so
    // the offset is (25 * 400 + 70) * 4 = 40280.
    const std::size_t at = (static_cast<std::size_t>(y * 10 + 5) * static_cast<std::size_t>(w) + x * 20 + 10) * 4;
    const std::uint8_t* p = rgba->data() + at;
    for (int c : {std::abs(p[0] - r), std::abs(p[1] - g), std::abs(p[2] - b)}) worst = std::max(worst, c);
    ++compared;
  }
  // Without this count, output that sscanf could not read would leave worst at 0 and the test
  // would pass with nothing compared.
  EXPECT_EQ(compared, 400);
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace brenlow
