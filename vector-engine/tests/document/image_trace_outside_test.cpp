// The in-process tracer checked from outside: black and white traces drawn
// by rsvg-convert cover what potrace's trace of the same bitmap covers, and
// colour traces drawn by rsvg-convert stay close to the source picture by
// ImageMagick's RMSE. Each skips only when its program is not installed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/image_decoding.h"
#include "vector-engine/commands/image_trace.h"
#include "vector-engine/tests/png_encoding.h"

namespace svgscene {
namespace {

// An opaque white RGBA picture, row by row from the top, four bytes to a pixel.
struct Canvas {
  int w, h;
  std::vector<std::uint8_t> px;
  Canvas(int width, int height) : w(width), h(height), px(std::size_t(width) * height * 4, 255) {}
  // Tests a pixel at its centre, so pixel 20 counts as 20.5 and a shape given as x > 20 && x < 110
  // covers exactly the 90 columns 20 to 109. Later calls paint over earlier ones.
  void paint(const std::function<bool(double, double)>& inside, std::uint32_t rgb) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside(x + 0.5, y + 0.5)) {
          // Widening y before the multiplication keeps the offset from overflowing int on large
          // pictures.
          std::uint8_t* p = px.data() + 4 * (std::size_t(y) * w + x);
          p[0] = rgb >> 16, p[1] = (rgb >> 8) & 255, p[2] = rgb & 255, p[3] = 255;
        }
  }
};

// Shapes with curves, corners, a hole and a thin bar.
Canvas shapes(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  Canvas k(240, 160);
  // A ring between the radii 18 and 40; its middle stays white and makes the hole.
  k.paint([](double x, double y) { return std::hypot(x - 60, y - 60) < 40 && std::hypot(x - 60, y - 60) > 18; }, a);
  k.paint([](double x, double y) { return x > 120 && x < 200 && y > 20 && y < 70; }, b);
  // A triangle with its tip at (170, 95) that widens downwards by 0.9 to either side per row, so
  // it is about 90 wide at its foot.
  k.paint([](double x, double y) { return y > 95 && y < 145 && std::abs(x - 170) < (y - 95) * 0.9; }, c);
  // The bar is 90 pixels wide but 8 high, thin enough that rounding its corners or moving its
  // edges would show.
  k.paint([](double x, double y) { return x > 20 && x < 110 && y > 120 && y < 128; }, d);
  return k;
}

DecodedImage read_png(const std::filesystem::path& path) {
  const std::string bytes = load_file_bytes(path.string());
  return decode_image_bytes(bytes.data(), bytes.size());
}

// Takes a pixel as dark by its weighted brightness, on a scale up to 255. A mostly transparent
// pixel counts as light whatever its colour, as nothing is visible there.
bool dark(const DecodedImage& img, std::size_t i) {
  const std::uint8_t* p = img.rgba.data() + 4 * i;
  if (p[3] < 128) return false;
  return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2] < 128;
}

// Draws the SVG at the given pixel size on white, so that the drawing can be compared pixel by
// pixel with the source. A failed run is reported but the path is returned all the same; the
// reader of the file then has to notice.
std::filesystem::path rsvg(const korvi::testing::TempDir& dir, const std::string& name, const std::string& svg, int w,
                           int h) {
  const auto in = dir / (name + ".svg"), out = dir / (name + ".png");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the program reads it.
  std::ofstream(in) << svg;
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program({"rsvg-convert", "-b", "white", "-w", std::to_string(w), "-h",
                                           std::to_string(h), "-o", out.string(), in.string()},
                                          {}, &error))
      << error;
  return out;
}

TEST(HqTracerOutside, BlackAndWhiteCoversWhatPotraceCovers) {
  for (const char* program : {"potrace", "rsvg-convert"})
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  korvi::testing::TempDir dir;
  // Three slightly different dark greys, well under the brightness limit, must all come out as
  // black in black and white mode.
  const Canvas k = shapes(0x000000, 0x101010, 0x202020, 0x000000);
  TraceOptions o;
  o.engine = 1;
  o.mode = 2;
  const TraceResult ours = trace_with_library(k.px.data(), k.w, k.h, o);
  ASSERT_TRUE(ours.ok) << ours.error;
  // The same bitmap as a plain PBM for potrace.
  std::string pbm = "P1\n" + std::to_string(k.w) + " " + std::to_string(k.h) + "\n";
  for (int y = 0; y < k.h; ++y) {
    // In a plain PBM 1 means black. The red byte alone decides, which suffices because the shapes
    // are pure greys with equal channels.
    for (int x = 0; x < k.w; ++x) pbm += k.px[4 * (std::size_t(y) * k.w + x)] < 128 ? "1 " : "0 ";
    pbm += "\n";
  }
  std::ofstream(dir / "in.pbm") << pbm;
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"potrace", "-s", "-o", (dir / "potrace.svg").string(),
                                           (dir / "in.pbm").string()},
                                          {}, &error))
      << error;
  std::string theirs;
  {
    std::ifstream in(dir / "potrace.svg");
    theirs.assign(std::istreambuf_iterator<char>(in), {});
  }
  const DecodedImage a = read_png(rsvg(dir, "ours", ours.svg, k.w, k.h));
  const DecodedImage b = read_png(rsvg(dir, "theirs", theirs, k.w, k.h));
  ASSERT_TRUE(a.ok && b.ok);
  // Equal sizes are needed before the loop below, which uses one index for both pictures.
  ASSERT_EQ(a.rgba.size(), b.rgba.size());
  // Counts the pixels dark in both drawings and those dark in at least one. Their ratio is 1 for
  // identical shapes and falls both for missing and for surplus area.
  std::size_t both = 0, either = 0;
  for (std::size_t i = 0; i < std::size_t(k.w) * k.h; ++i) {
    const bool x = dark(a, i), y = dark(b, i);
    both += x && y;
    either += x || y;
  }
  // Two blank drawings would divide zero by zero, so a real amount of dark area is required first.
  ASSERT_GT(either, 1000u);
  // The shapes cover about 11,000 pixels, so 0.98 leaves room for roughly 220 that differ, which
  // is what edges traced in two ways may cost.
  EXPECT_GE(double(both) / double(either), 0.98) << both << " of " << either;
}

TEST(HqTracerOutside, ColourTraceDrawnByRsvgStaysCloseToTheSource) {
  for (const char* program : {"compare", "rsvg-convert"})
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  korvi::testing::TempDir dir;
  Canvas k = shapes(0xd03030, 0x2060c0, 0x30a050, 0xe0b020);
  // Fills the hole of the ring with a fifth colour. The test <= 18 is the exact complement of the
  // ring's > 18, so no white pixel is left between them.
  k.paint([](double x, double y) { return std::hypot(x - 60, y - 60) <= 18; }, 0x603090);
  const std::string source = (dir / "source.png").string();
  std::ofstream(source, std::ios::binary) << encode_png_rgba(k.w, k.h, k.px.data());
  // Stacked and cut-out shapes alike, smooth and as polygons.
  for (const auto& [curves, layering] : {std::pair<std::uint8_t, std::uint8_t>{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
    TraceOptions o;
    o.engine = 1;
    o.curveMode = curves;
    o.layering = layering;
    const TraceResult ours = trace_with_library(k.px.data(), k.w, k.h, o);
    ASSERT_TRUE(ours.ok) << ours.error;
    // Z directly followed by M means that one path closes an outline and starts another, which is
    // how a cut-out shape carries its holes.
    if (layering == 1) {
      EXPECT_NE(ours.svg.find("ZM"), std::string::npos) << "no shape has a hole";
    }
    const auto drawn = rsvg(dir, "colour" + std::to_string(curves) + std::to_string(layering), ours.svg, k.w, k.h);
    std::string output;
    // compare writes its figure to the error stream and exits with a failure code when pictures
    // differ, so the shell joins the streams and ends with true. The two paths arrive as $0 and $1
    // and need no quoting of their own.
    korvi::testing::run_program_output(
        {"sh", "-c", "compare -metric RMSE \"$0\" \"$1\" null: 2>&1; true", drawn.string(), source}, &output);
    // The output has the form "1234.5 (0.0188)": the figure in brackets is scaled to the range 0
    // to 1, and stod stops by itself at the closing bracket. The limit of 0.05 is thus 5 percent
    // of the full range.
    const std::size_t open = output.find('(');
    ASSERT_NE(open, std::string::npos) << output;
    const double rmse = std::stod(output.substr(open + 1));
    EXPECT_LE(rmse, 0.05) << "curves " << int(curves) << " layering " << int(layering) << ": " << output;
  }
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

// ImageMagick's sRGB reading of pixel (1, 1) of a file, as "srgb(r,g,b)".
std::vector<int> magick_srgb(const std::string& file, const std::vector<std::string>& conversion) {
  std::vector<std::string> argv = {"convert", file};
  // The conversion goes between the input file and the output settings because ImageMagick applies
  // its operators in the order given.
  argv.insert(argv.end(), conversion.begin(), conversion.end());
  argv.insert(argv.end(), {"-depth", "8", "-format", "%[pixel:p{1,1}]", "info:"});
  std::string out;
  if (!korvi::testing::run_program_output(argv, &out)) return {};
  std::vector<int> rgb;
  // Steps from the opening bracket to the commas and reads the number after each:
  // "srgb(51,153,77)" gives 51, 153 and 77. Moving at past its separator makes the next search
  // find the following comma. It stops after three numbers, so an alpha value is ignored.
  for (std::size_t at = out.find('('); at != std::string::npos && rgb.size() < 3; at = out.find(',', at)) {
    rgb.push_back(std::atoi(out.c_str() + at + 1));
    ++at;
  }
  return rgb;
}

// ImageMagick makes both files and also says what their colours are in sRGB, so the decoder is
// measured against a second reader and not against fixed numbers.
TEST(ImageDecodingOutside, SixteenBitProfiledPngAndCmykJpegReadAsImageMagickReadsThem) {
  const std::string profile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  const std::string srgb = "/usr/share/color/icc/sRGB.icc";
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  if (!std::filesystem::exists(profile) || !std::filesystem::exists(srgb)) GTEST_SKIP() << "no ICC profiles";
  korvi::testing::TempDir dir;
  const std::string png = (dir / "deep.png").string(), jpeg = (dir / "ink.jpg").string();
  std::string error;
  // The new picture has no profile yet, so this option attaches one rather than converting. The
  // stored numbers mean their colour only together with that profile, and the decoder has to apply
  // it.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "4x4", "xc:rgb(20%,60%,30%)", "-depth", "16",
                                           "-profile", profile, png}, {}, &error)) << error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "4x4", "xc:rgb(200,40,60)", "-colorspace", "CMYK",
                                           "-quality", "95", jpeg}, {}, &error)) << error;
  const struct {
    std::string file;
    std::vector<std::string> conversion;
    // The largest difference allowed per channel, out of 255. The JPEG gets more room, as it is
    // lossy and also passes through CMYK.
    int tolerance;
  } cases[] = {{png, {"-profile", srgb}, 2}, {jpeg, {"-colorspace", "sRGB"}, 8}};
  for (const auto& c : cases) {
    const std::vector<int> expected = magick_srgb(c.file, c.conversion);
    ASSERT_EQ(expected.size(), 3u) << c.file;
    const DecodedImage d = decode_data_uri("file://" + c.file);
    ASSERT_TRUE(d.ok) << c.file << ": " << d.error;
    ASSERT_EQ(d.width, 4u);
    // Pixel (1, 1) of a picture four wide is pixel 4 + 1 = 5, the same one that magick_srgb asks
    // for.
    const std::uint8_t* p = d.rgba.data() + 4 * (4 + 1);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(p[k], expected[static_cast<std::size_t>(k)], c.tolerance) << c.file << " channel " << k;
    EXPECT_EQ(p[3], 255);
  }
}

}  // namespace
}  // namespace svgscene
