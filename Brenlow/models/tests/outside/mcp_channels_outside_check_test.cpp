// The adjustment, mode and channel tools of outside requests against other
// programs on one picture: Levels within one level of GIMP's
// gimp-drawable-levels, RGB to CMYK printing the colours lcms's tificc's
// separation through the built-in CMYK profile prints, and Split Channels
// equal to `convert -separate`.
// An aliased path fill takes the pixels whose centres lie inside, as
// cairo does; ImageMagick's +antialias takes those and the pixels its
// outline passes near, on a grid half a pixel off.
// A missing program skips; one that is there and differs fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/mcp/mcp_adjust_tools.h"
#include "Brenlow/models/mcp/mcp_channel_tools.h"
#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "Brenlow/models/mcp/mcp_path_tools.h"
#include "Brenlow/models/window-controller/WexoChannelCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "raster-colour/builtin_cmyk_profile.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of a binary PGM or PPM (maxval 255), whatever comments and
// white space its writer put in the header; empty when it is not one.
std::string netpbm_samples(const fs::path& path, int* width = nullptr, int* height = nullptr) {
  const std::string bytes = read_bytes(path);
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return {};
  std::size_t at = 2;
  std::string fields[3];
  for (std::string& field : fields) {
    for (;;) {
      while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
        continue;
      }
      break;
    }
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) field += bytes[at++];
  }
  if (fields[2] != "255" || at >= bytes.size()) return {};
  if (width) *width = std::atoi(fields[0].c_str());
  if (height) *height = std::atoi(fields[1].c_str());
  return bytes.substr(at + 1);
}

// The composite's samples, r g b per pixel.
std::string composite_rgb(const skiabridge::RasterSession& model) {
  std::string bytes;
  for (std::int64_t y = 0; y < model.rows(); ++y) {
    for (std::int64_t x = 0; x < model.cols(); ++x) {
      const skiabridge::WexoDivuzSample s = model.sampling().sampleColorAt(x, y);
      bytes += char(s.r);
      bytes += char(s.g);
      bytes += char(s.b);
    }
  }
  return bytes;
}

class MCPChannelsOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    // A picture with every kind of colour in it, the same for both sides.
    source_ = dir_.path() / "source.png";
    ASSERT_TRUE(korvi::testing::run_program(
        {"convert", "-seed", "7", "-size", "48x32", "plasma:fractal", "-depth", "8", "-strip", source_.string()}));
    model_ = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().openImageAtPath(source_.string(), &error)) << error;
    ASSERT_EQ(model_->cols(), 48);
    ASSERT_EQ(model_->rows(), 32);
  }
  void TearDown() override { platform::drain_main_queue(); }

  korvi::testing::TempDir dir_;
  fs::path source_;
  std::shared_ptr<skiabridge::WexoDivuzModel> model_;
  WexoMCPWindow window_;
};

TEST_F(MCPChannelsOutsideCheck, levels_come_within_one_level_of_gimp) {
  if (!korvi::testing::program_on_path("gimp-console")) GTEST_SKIP() << "GIMP is not installed";
  struct Case {
    int low, high, out_low, out_high;
    double gamma;
  };
  const Case cases[] = {{20, 230, 10, 240, 1.5}, {0, 200, 0, 255, 0.6}, {50, 255, 30, 200, 2.5}};
  std::vector<std::string> args = {"gimp-console", "-i", "-d", "-f"};
  std::vector<std::string> ours;
  const std::string before = composite_rgb(*model_);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const json reply = mcp_adjust_tool(*model_,
                                       {{"op", "levels"},
                                        {"input_lo", c.low},
                                        {"input_hi", c.high},
                                        {"gamma", c.gamma},
                                        {"output_lo", c.out_low},
                                        {"output_hi", c.out_high}},
                                       window_);
    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    ours.push_back(composite_rgb(*model_));
    ASSERT_TRUE(model_->undo());
    ASSERT_EQ(composite_rgb(*model_), before);
    const auto unit = [](int level) { return std::to_string(level / 255.0); };
    const std::string in = source_.string();
    const std::string out = (dir_.path() / ("gimp" + std::to_string(i) + ".ppm")).string();
    args.push_back("-b");
    args.push_back("(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"" + in + "\" \"" + in +
                   "\"))) (d (car (gimp-image-get-active-drawable img)))) (gimp-drawable-levels d HISTOGRAM-VALUE " +
                   unit(c.low) + " " + unit(c.high) + " TRUE " + std::to_string(c.gamma) + " " + unit(c.out_low) + " " +
                   unit(c.out_high) + " TRUE) (file-pnm-save RUN-NONINTERACTIVE img d \"" + out + "\" \"" + out +
                   "\" 1))");
  }
  args.push_back("-b");
  args.push_back("(gimp-quit 0)");
  std::string error;
  const char* path = std::getenv("PATH");
  ASSERT_TRUE(korvi::testing::run_program(
      args, {"HOME=" + dir_.path().string(), std::string("PATH=") + (path ? path : "/usr/bin:/bin")}, &error))
      << error;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string theirs = netpbm_samples(dir_.path() / ("gimp" + std::to_string(i) + ".ppm"));
    ASSERT_EQ(theirs.size(), ours[i].size()) << "GIMP wrote no 48 x 32 picture for case " << i;
    int worst = 0;
    for (std::size_t k = 0; k < theirs.size(); ++k) {
      worst = std::max(worst, std::abs(int(static_cast<unsigned char>(theirs[k])) -
                                       int(static_cast<unsigned char>(ours[i][k]))));
    }
    EXPECT_LE(worst, 1) << "case " << i;
  }
}

TEST_F(MCPChannelsOutsideCheck, cmyk_prints_the_colours_of_tificcs_separation_through_the_builtin_profile) {
  if (!korvi::testing::program_on_path("tificc")) GTEST_SKIP() << "lcms's tificc is not installed";
  const fs::path tiff = dir_.path() / "source.tif", separated = dir_.path() / "cmyk.tif";
  const fs::path profile = dir_.path() / "builtin.icc";
  ASSERT_TRUE(korvi::testing::run_program({"convert", source_.string(), "-compress", "none", tiff.string()}));
  const std::vector<std::uint8_t>& icc = photodoc::color::builtin_profile_bytes();
  std::ofstream(profile, std::ios::binary).write(reinterpret_cast<const char*>(icc.data()), std::streamsize(icc.size()));
  std::string error;
  // sRGB in (the file is untagged, as our document is), the built-in press out.
  ASSERT_TRUE(korvi::testing::run_program(
      {"tificc", "-t1", "-o", profile.string(), tiff.string(), separated.string()}, {}, &error))
      << error;
  const fs::path inks = dir_.path() / "inks.pgm";
  // The four ink planes, one above the other, 0 no ink.
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", separated.string(), "-separate", "-append", "-depth", "8", inks.string()}));
  const std::string theirs = netpbm_samples(inks);
  ASSERT_EQ(theirs.size(), std::size_t(48 * 32 * 4));

  const json reply = mcp_mode_tool(*model_, {{"target", "cmyk"}}, window_);
  ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
  ASSERT_EQ(model_->channelsAndMasks().splitChannelCount(), 4);
  long ink_gap = 0;
  for (std::int64_t ink = 0; ink < 4; ++ink) {
    const std::optional<std::vector<std::uint8_t>> plane = model_->channelsAndMasks().splitChannelData(ink, nullptr);
    ASSERT_TRUE(plane && plane->size() == std::size_t(48 * 32)) << ink;
    for (std::size_t k = 0; k < plane->size(); ++k) {
      // The planes hold ink as the channels show it: white is no ink.
      const int ours = 255 - (*plane)[k];
      const int their = static_cast<unsigned char>(theirs[std::size_t(ink) * plane->size() + k]);
      ink_gap = std::max<long>(ink_gap, std::abs(ours - their));
    }
  }
  // Both separations printed through the same profile back to sRGB: the
  // colours they make must agree even where the inks are split otherwise.
  const fs::path ours_tiff = dir_.path() / "ours.tif";
  ASSERT_TRUE(model_->files().writeTIFFToURL(ours_tiff, &error)) << error;
  std::string printed[2];
  const fs::path separations[2] = {ours_tiff, separated};
  for (int i = 0; i < 2; ++i) {
    const fs::path back = dir_.path() / ("back" + std::to_string(i) + ".tif"), ppm = dir_.path() / "back.ppm";
    ASSERT_TRUE(korvi::testing::run_program(
        {"tificc", "-t1", "-i", profile.string(), "-o", "*sRGB", separations[i].string(), back.string()}, {}, &error))
        << error;
    ASSERT_TRUE(korvi::testing::run_program({"convert", back.string(), "-alpha", "off", "-depth", "8", ppm.string()}));
    printed[i] = netpbm_samples(ppm);
    ASSERT_EQ(printed[i].size(), std::size_t(48 * 32 * 3)) << i;
  }
  int worst = 0;
  for (std::size_t k = 0; k < printed[0].size(); ++k) {
    worst = std::max(worst, std::abs(int(static_cast<unsigned char>(printed[0][k])) -
                                     int(static_cast<unsigned char>(printed[1][k]))));
  }
  // The inks themselves part where the profile's sampled tables split
  // black otherwise than the separation (up to 154 levels here); the
  // colours they print stay within the tables' interpolation.
  EXPECT_LE(worst, 10) << "largest ink gap " << ink_gap;
}

TEST_F(MCPChannelsOutsideCheck, split_channels_equal_convert_separate) {
  // The channel documents the split makes, each a real raster model.
  std::vector<std::shared_ptr<skiabridge::WexoDivuzModel>> made;
  WexoChannelCommands::Hooks hooks;
  hooks.frame.model = [this] { return model_; };
  hooks.openUntitled = [&made](const WexoNewDocModel& s) -> std::optional<WexoChannelCommands::OpenDocument> {
    auto model = skiabridge::WexoDivuzModel::create();
    if (!model->files().newDocumentWithWidth(s.pixelWidth, s.pixelHeight, s.resolution, s.divuzMode, 0, 0xFFFFFF,
                                             nullptr)) {
      return std::nullopt;
    }
    made.push_back(model);
    return WexoChannelCommands::OpenDocument{model.get(), model, s.name};
  };
  auto commands = WexoChannelCommands::create(hooks);
  window_.splitChannels = [&commands] { return commands->splitChannels(); };
  const json reply = mcp_split_channels_tool(*model_, window_);
  ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
  ASSERT_EQ(made.size(), 3u);
  for (int channel = 0; channel < 3; ++channel) {
    const fs::path theirs = dir_.path() / ("separate-" + std::to_string(channel) + ".pgm");
    ASSERT_TRUE(korvi::testing::run_program({"convert", source_.string(), "-channel", "RGB", "-separate", "-delete",
                                             std::to_string((channel + 1) % 3) + "," + std::to_string((channel + 2) % 3),
                                             "-depth", "8", theirs.string()}));
    int width = 0, height = 0;
    const std::string expected = netpbm_samples(theirs, &width, &height);
    ASSERT_EQ(width, made[std::size_t(channel)]->cols());
    ASSERT_EQ(height, made[std::size_t(channel)]->rows());
    std::string samples;
    const std::string rgb = composite_rgb(*made[std::size_t(channel)]);
    for (std::size_t k = 0; k < rgb.size(); k += 3) samples += rgb[k];
    EXPECT_EQ(samples, expected) << "channel " << channel;
  }
}

// Whether a pixel of a binary PPM is dark.
bool dark(const std::string& samples, int width, int x, int y) {
  return static_cast<unsigned char>(samples[std::size_t(y * width + x) * 3]) < 128;
}

TEST(MCPPathFillOutsideCheck, an_aliased_fill_samples_pixel_centres_like_cairo_not_like_imagemagick) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(60, 40, 72, 3, 0, 0xFFFFFF, &error)) << error;
  WexoMCPWindow window;
  // Slanted edges and corners off the grid: no edge runs along a row of
  // pixel centres, where two rasterisers could break a tie apart.
  const std::string d = "M 5.3 4.1 L 52.7 9.2 L 40.4 36.6 L 8.2 30.9 L 20.6 18.35 Z";
  ASSERT_EQ(mcp_paths_tool(*model, {{"action", "create"}, {"d", d}, {"name", "Shape"}}, window).value("ok", false), true);
  const json filled = mcp_paths_tool(*model, {{"action", "fill"}, {"anti_alias", false}}, window);
  ASSERT_EQ(filled.value("ok", false), true) << filled.dump();
  const std::string ours = composite_rgb(*model);

  // cairo without antialiasing (rsvg-convert's crispEdges) fills a pixel
  // when its centre lies inside the shape, as we do: the very pixels.
  if (korvi::testing::program_on_path("rsvg-convert")) {
    std::ofstream(dir.path() / "shape.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"40\"><rect width=\"60\" height=\"40\" "
           "fill=\"white\"/><path d=\"" << d << "\" fill=\"black\" shape-rendering=\"crispEdges\"/></svg>";
    ASSERT_TRUE(korvi::testing::run_program(
        {"rsvg-convert", (dir.path() / "shape.svg").string(), "-o", (dir.path() / "cairo.png").string()}));
    ASSERT_TRUE(korvi::testing::run_program({"convert", (dir.path() / "cairo.png").string(), "-alpha", "off", "-depth",
                                             "8", (dir.path() / "cairo.ppm").string()}));
    EXPECT_EQ(netpbm_samples(dir.path() / "cairo.ppm"), ours);
  }

  // ImageMagick puts a pixel's centre on whole coordinates (hence the
  // half-pixel shift) and its +antialias fill also takes every pixel the
  // outline passes within half a pixel of: a superset of ours whose extra
  // pixels all touch our edge.
  const fs::path drawn = dir.path() / "drawn.ppm";
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", "-size", "60x40", "xc:white", "+antialias", "-fill", "black", "-stroke", "none", "-draw",
       "translate -0.5,-0.5 polygon 5.3,4.1 52.7,9.2 40.4,36.6 8.2,30.9 20.6,18.35", "-depth", "8", drawn.string()}));
  const std::string theirs = netpbm_samples(drawn);
  ASSERT_EQ(theirs.size(), ours.size());
  int extra = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      const bool mine = dark(ours, 60, x, y), imagemagick = dark(theirs, 60, x, y);
      EXPECT_TRUE(!mine || imagemagick) << "ImageMagick left out " << x << "," << y;
      if (imagemagick && !mine) {
        ++extra;
        const bool touches = (x > 0 && dark(ours, 60, x - 1, y)) || (x < 59 && dark(ours, 60, x + 1, y)) ||
                             (y > 0 && dark(ours, 60, x, y - 1)) || (y < 39 && dark(ours, 60, x, y + 1));
        EXPECT_TRUE(touches) << "an extra pixel off the outline at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(extra, 0) << "ImageMagick's rule no longer widens the fill";
}

}  // namespace
}  // namespace brenlow
