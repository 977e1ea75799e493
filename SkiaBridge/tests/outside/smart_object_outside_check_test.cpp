// Smart objects against other programs: an Inkscape example drawn from its
// source against rsvg-convert at the same size; a PDF rsvg-convert writes,
// measured as pdfinfo reads it and drawn as pdftoppm draws it; a PNG
// ImageMagick writes at 144 dpi placed at the size identify gives; and a
// placed smart object saved in a PSD read back by psd-tools.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/smart-object/smart_object_render.h"
#include "SkiaBridge/tests/outside/over_white.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector and no error. The callers notice it later,
// when placing the empty bytes fails.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using outside::White;
using outside::mean_difference;
using outside::over_white;
using outside::png_over_white;

// The layer drawn from its source `width` pixels wide.
White render_width(photodoc::SmartObjectLayer& layer, double width_pt, int width) {
  // A point is 1/72 inch, so this is the resolution at which width_pt spans width pixels. A source
  // 300 pt wide drawn 600 pixels wide needs 72 × 600 / 300 = 144 dpi.
  const double dpi = 72.0 * width / width_pt;
  std::vector<std::uint8_t> rgba;
  photodoc::IRect bounds;
  std::string error;
  // EXPECT is used because the ASSERT macros work only in functions that return void. After a
  // failure the function goes on with whatever the renderer left in rgba and bounds.
  EXPECT_TRUE(photodoc::smart_object_thumbnail(layer, 0, {}, rgba, bounds, &error, false, dpi)) << error;
  return over_white(rgba, bounds.width(), bounds.height());
}

// Every test gets a fresh model and its own temporary directory. SetUp marks the main thread
// before it creates the model, and installs the rasterizer even for the tests that render a layer
// without touching model_.
class SmartObjectOutside : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    SmartObjects::installRasterizer();
  }
  std::shared_ptr<WexoDivuzModel> model_;
  korvi::testing::TempDir dir_;
};

// Shared by the PDF and the PSD tests. The viewBox is half the stated size, so one unit covers two
// pixels: the circle at 50,50 with radius 20 lands at 100,100 with radius 40. It has no text, so
// installed fonts cannot affect the result.
const char kFlatArt[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\" viewBox=\"0 0 150 100\">"
    "<rect x=\"5\" y=\"5\" width=\"140\" height=\"90\" fill=\"#f0e0c0\"/>"
    "<path d=\"M20 80 C40 10 80 10 100 60 S130 90 140 20\" fill=\"none\" stroke=\"#204080\" stroke-width=\"4\"/>"
    "<circle cx=\"50\" cy=\"50\" r=\"20\" fill=\"#c03020\" stroke=\"#000\"/>"
    "<polygon points=\"90,80 120,30 140,85\" fill=\"#30a050\"/></svg>";

TEST_F(SmartObjectOutside, an_inkscape_drawing_renders_as_rsvg_convert_draws_it) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  const std::filesystem::path example = "/usr/share/inkscape/examples/art-nouveau-P3.svg";
  if (!std::filesystem::exists(example)) GTEST_SKIP() << "Inkscape's examples are not installed";
  photodoc::SmartObjectLayer layer;
  layer.source_bytes = read_file(example);
  layer.source_name = example.filename().string();
  photodoc::smart_object::SourceInfo info;
  std::string error;
  ASSERT_TRUE(photodoc::smart_object::place(layer.source_bytes, layer.source_name, info, &error)) << error;
  const int w = 600;
  // The height is rounded up to whole pixels. The small subtraction absorbs floating point noise:
  // 300 × 200 pt at 600 wide should give 400, and a computed 400.0000000001 would otherwise be
  // raised to 401.
  const int h = static_cast<int>(std::ceil(info.height_pt * w / info.width_pt - 1e-6));
  const White ours = render_width(layer, info.width_pt, w);
  const std::filesystem::path png = dir_ / "peer.png";
  // Both sizes are passed, so rsvg-convert draws at exactly w by h. The height check below then
  // tells whether our renderer rounds the height the same way as the formula above.
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-w", std::to_string(w), "-h", std::to_string(h), "-b",
                                           "white", "-o", png.string(), example.string()}));
  const White peer = png_over_white(png);
  EXPECT_EQ(ours.w, peer.w);
  EXPECT_EQ(ours.h, peer.h);
  // The limit is on the average over the picture, which leaves room for different edge smoothing
  // while a missing or shifted shape of some size still shows.
  EXPECT_LE(mean_difference(ours, peer), 2.0);
}

TEST_F(SmartObjectOutside, a_pdf_rsvg_convert_writes_measures_as_pdfinfo_and_draws_as_pdftoppm) {
  for (const char* program : {"rsvg-convert", "pdfinfo", "pdftoppm"})
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  const std::filesystem::path svg = dir_ / "art.svg", pdf = dir_ / "art.pdf";
  std::ofstream(svg) << kFlatArt;
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-f", "pdf", "-o", pdf.string(), svg.string()}));
  std::string facts;
  ASSERT_TRUE(korvi::testing::run_program_output({"pdfinfo", pdf.string()}, &facts));
  const std::size_t at = facts.find("Page size:");
  ASSERT_NE(at, std::string::npos);
  // The 10 skips the length of "Page size:". From a line such as "Page size: 225 x 150 pts" the
  // stream then reads 225, the letter x into a throwaway string, and 150.
  std::istringstream line(facts.substr(at + 10));
  // pdfinfo's sizes may hold a decimal point, so the stream is pinned to the classic locale and
  // does not depend on the global one.
  line.imbue(std::locale::classic());
  double pw = 0, ph = 0;
  std::string x;
  line >> pw >> x >> ph;
  photodoc::SmartObjectLayer layer;
  layer.source_bytes = read_file(pdf);
  layer.source_name = "art.pdf";
  layer.source_kind = 1;
  photodoc::smart_object::SourceInfo info;
  std::string error;
  ASSERT_TRUE(photodoc::smart_object::place(layer.source_bytes, "art.pdf", info, &error)) << error;
  // The sizes are compared within a hundredth of a point because pdfinfo prints them as rounded
  // text.
  EXPECT_NEAR(info.width_pt, pw, 0.01);
  EXPECT_NEAR(info.height_pt, ph, 0.01);
  // Two pixels to the point is 144 dpi, the resolution given to pdftoppm below. The two numbers
  // must change together.
  const White ours = render_width(layer, info.width_pt, static_cast<int>(std::lround(pw * 2)));
  // With -singlefile pdftoppm adds no page number to the name, so the root "peer" becomes
  // peer.png, the file read next.
  ASSERT_TRUE(korvi::testing::run_program(
      {"pdftoppm", "-r", "144", "-png", "-singlefile", pdf.string(), (dir_ / "peer").string()}));
  const White peer = png_over_white(dir_ / "peer.png");
  // One pixel of slack covers different rounding of a page that ends inside a pixel: 841.89 pt at
  // this scale is 1683.78 pixels, which may become 1683 or 1684.
  EXPECT_LE(std::abs(ours.w - peer.w), 1);
  EXPECT_LE(std::abs(ours.h - peer.h), 1);
  EXPECT_LE(mean_difference(ours, peer), 2.0);
}

// The same bytes are placed by both roads, first as a smart object and then as plain pixels, and
// each must come out at the size ImageMagick itself reports.
TEST_F(SmartObjectOutside, a_144_dpi_png_from_imagemagick_places_at_the_size_identify_gives) {
  for (const char* program : {"convert", "identify"})
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  const std::filesystem::path png = dir_ / "shot.png";
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "300x120", "gradient:#3366cc-#cc6633", "-units",
                                           "PixelsPerInch", "-density", "144", png.string()}));
  std::string size;
  ASSERT_TRUE(korvi::testing::run_program_output({"identify", "-format", "%w %h", png.string()}, &size));
  std::istringstream in(size);
  int w = 0, h = 0;
  in >> w >> h;
  std::string error;
  // The document has the PNG's own resolution of 144 dpi, so one image pixel should cover one
  // document pixel. It is also larger than the 300 × 120 picture, so nothing has to shrink to fit.
  ASSERT_TRUE(model_->files().newDocumentWithWidth(800, 600, 144, 3, 1, 0xFFFFFF, &error)) << error;
  const Bytes bytes = read_file(png);
  const std::uint64_t smart = model_->smartObjects().placeSmartObjectData(bytes, "shot.png", nullptr, &error);
  ASSERT_NE(smart, 0u) << error;
  const auto* placed = static_cast<const photodoc::SmartObjectLayer*>(model_->divuzDocument()->layers.find(smart));
  EXPECT_EQ(placed->placement_bounds.width(), w);
  EXPECT_EQ(placed->placement_bounds.height(), h);
  // The pending placement is ended before the bytes are placed again as pixels. The pointer to its
  // layer is not used past this point.
  ASSERT_TRUE(model_->smartObjects().cancelPlacedSmartObject(smart, &error));
  const std::uint64_t pixels = model_->smartObjects().placeImageData(bytes, "shot.png", &error);
  ASSERT_NE(pixels, 0u) << error;
  const auto* layer = static_cast<const photodoc::PixelLayer*>(model_->divuzDocument()->layers.find(pixels));
  EXPECT_EQ(layer->bounds.width(), w);
  EXPECT_EQ(layer->bounds.height(), h);
}

TEST_F(SmartObjectOutside, a_saved_psd_holds_the_smart_object_as_psd_tools_reads_it) {
  const char* python = "/usr/bin/python3";
  // The import is tried in a separate Python run, whose failure means the module is absent. That
  // makes the test skip where it would otherwise fail later in the script.
  if (!std::filesystem::exists(python) || !korvi::testing::run_program({python, "-c", "import psd_tools"}))
    GTEST_SKIP() << "psd-tools is not installed";
  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(300, 200, 72, 3, 1, 0xFFFFFF, &error)) << error;
  const std::string svg(kFlatArt);
  // The source is named "Art.svg", while the script looks for a layer named "Art". The test
  // therefore also relies on the extension being dropped from the layer name.
  const std::uint64_t id =
      model_->smartObjects().placeSmartObjectData(Bytes(svg.begin(), svg.end()), "Art.svg", nullptr, &error);
  ASSERT_NE(id, 0u) << error;
  ASSERT_TRUE(model_->smartObjects().commitPlacedSmartObject(id, &error)) << error;
  auto* layer = static_cast<photodoc::SmartObjectLayer*>(model_->divuzDocument()->layers.find(id));
  std::vector<photodoc::Plane8> colour;
  photodoc::Plane8 alpha;
  photodoc::IRect bounds;
  // This is the reference that psd-tools' pixels are held against. The rectangle is given as top,
  // left, bottom, right, so 200 is the height and 300 the width, and 72 is the document's
  // resolution.
  ASSERT_TRUE(photodoc::rasterize_smart_object(*layer, 0, {0, 0, 200, 300}, colour, alpha, bounds, &error, 72));
  const std::filesystem::path psd = dir_ / "placed.psd";
  ASSERT_TRUE(model_->files().writePSDToURL(psd, false, &error)) << error;
  // psd-tools' pixels of the layer named "Art": its box, then R G B A samples
  // at a few points inside it.
  const std::string script =
      "import sys\nfrom psd_tools import PSDImage\npsd = PSDImage.open(sys.argv[1])\n"
      "layer = [l for l in psd if l.name == 'Art'][0]\nim = layer.topil().convert('RGBA')\n"
      "print(layer.left, layer.top, layer.right, layer.bottom)\n"
      "for x, y in ((10, 10), (100, 50), (150, 120), (250, 180)):\n"
      "    print(*im.getpixel((x - layer.left, y - layer.top)))\n";
  // The output is a contract between the script and the loop below: four box numbers, then one
  // line of four samples per point. The points must be the same and in the same order in both
  // places.
  std::string out;
  ASSERT_TRUE(korvi::testing::run_program_output({python, "-c", script, psd.string()}, &out)) << out;
  std::istringstream in(out);
  int left = 0, top = 0, right = 0, bottom = 0;
  in >> left >> top >> right >> bottom;
  // The script prints left, top, right, bottom, while IRect takes top, left, bottom, right, hence
  // the changed order.
  EXPECT_EQ((photodoc::IRect{top, left, bottom, right}), bounds);
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{100, 50}, std::pair{150, 120}, std::pair{250, 180}}) {
    int r = 0, g = 0, b = 0, a = 0;
    in >> r >> g >> b >> a;
    // The points are in document coordinates and the planes start at the layer's corner, so the
    // corner is subtracted, just as the script does for its own image.
    const int px = x - bounds.left, py = y - bounds.top;
    EXPECT_EQ(a, alpha.row(py)[px]) << x << "," << y;
    // Alpha is compared at every point, colour only where the pixel is fully opaque. Under partial
    // or zero alpha the stored colour may differ without any visible change.
    if (a == 255) {
      EXPECT_EQ(r, colour[0].row(py)[px]) << x << "," << y;
      EXPECT_EQ(g, colour[1].row(py)[px]) << x << "," << y;
      EXPECT_EQ(b, colour[2].row(py)[px]) << x << "," << y;
    }
  }
}

}  // namespace

}  // namespace skiabridge
