// The geometry tools of outside requests against ImageMagick and libvips:
// flips, turns, crops and Canvas Size at each of the nine anchors give the
// very pixels `convert` gives the same picture (AE 0); resampling and a
// turn by 17 degrees come within 40 dB of `vips`. A missing program skips;
// one that is there and differs fails.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// The composite as binary PPM.
std::string ppm_of(const skiabridge::RasterSession& model) {
  // Width comes before height, and the 255 promises one byte per sample, the one maximum read_ppm
  // accepts.
  std::string bytes = "P6\n" + std::to_string(model.cols()) + " " + std::to_string(model.rows()) + "\n255\n";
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

// Binary mode keeps sample bytes equal to a line end from being translated. The stream is a
// temporary, so the file is flushed and closed when the statement ends, before another program
// opens it.
void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// "width height" and the samples of a binary PPM, whatever white space
// its writer put in the header; empty when it is not one.
std::string read_ppm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.rfind("P6", 0) != 0) return {};
  std::size_t at = 2;
  std::string fields[3];
  for (std::string& field : fields) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) field += bytes[at++];
  }
  // A maximum above 255 would mean two bytes per sample, which the byte by byte comparisons could
  // not read.
  if (fields[2] != "255" || at >= bytes.size()) return {};
  // Here at stands on the single white space byte after the maximum. Just that one is skipped,
  // since a first sample of 10 or 32 would look like white space too. A 41 x 29 picture gives "41
  // 29", a line end and 3567 sample bytes.
  return fields[0] + " " + fields[1] + "\n" + bytes.substr(at + 1);
}

// One model serves all the cases: each tool changes it, the result is compared with what convert
// makes of the saved source, and an undo brings the source picture back for the next case.
TEST(MCPGeometryOutsideCheck, flips_turns_crops_and_canvas_sizes_equal_convert) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::string error;
  // The sides differ, so a quarter turn must give 29 x 41, and a turn that kept the old size fails
  // on the header.
  ASSERT_TRUE(model->files().newDocumentWithWidth(41, 29, 72, 3, 0, 0xFFFFFF, &error)) << error;
  // Blocks of four colours, no two placed alike under a flip or a turn.
  const struct {
    skiabridge::WexoDivuzRect rect;
    std::uint32_t rgb;
  } blocks[] = {{{0, 0, 9, 4}, 0xFF0000}, {{30, 3, 7, 20}, 0x00A040}, {{5, 17, 13, 9}, 0x2040FF}, {{20, 10, 3, 3}, 0x101010}};
  for (const auto& block : blocks) {
    ASSERT_TRUE(model->selection().selectRect(block.rect, 0, 0, false, &error)) << error;
    skiabridge::WexoDivuzFillOptions fill;
    fill.foreground = block.rgb;
    ASSERT_TRUE(model->fillStroke().fillWithOptions(fill, &error)) << error;
  }
  // The last block's selection must not be left to limit what the tools act on.
  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  const std::filesystem::path source = dir.path() / "source.ppm";
  // convert starts from our own composite, so any difference comes from the operation and not from
  // how the blocks were drawn.
  write(source, ppm_of(*model));

  WexoMCPWindow window;
  // The same yellow is given to convert as #FFFF00, so the canvas added around the picture can be
  // compared as well.
  window.background = [] { return 0xFFFF00u; };
  struct Case {
    std::string name;
    json args;
    std::vector<std::string> convert;
  };
  // ImageMagick's -flop mirrors left to right and -flip top to bottom, and a positive -rotate
  // turns clockwise. The crop geometry reads width x height + x + y, and +repage drops the offset
  // that -crop would otherwise keep.
  std::vector<Case> cases = {
      {"rotate_flip", {{"action", "flip_horizontal"}}, {"-flop"}},
      {"rotate_flip", {{"action", "flip_vertical"}}, {"-flip"}},
      {"rotate_flip", {{"action", "rotate_90_cw"}}, {"-rotate", "90"}},
      {"rotate_flip", {{"action", "rotate_90_ccw"}}, {"-rotate", "-90"}},
      {"rotate_flip", {{"action", "rotate_180"}}, {"-rotate", "180"}},
      {"crop", {{"x", 3}, {"y", 2}, {"width", 30}, {"height", 20}}, {"-crop", "30x20+3+2", "+repage"}},
  };
  // The index is the anchor number, row by row from the top left, so 4 is the centre.
  const char* gravity[] = {"NorthWest", "North", "NorthEast", "West", "Center", "East", "SouthWest", "South", "SouthEast"};
  // Each anchor is tried on a larger and a smaller canvas. The differences from 41 x 29 are even,
  // 10 and 6 when growing and 10 and 10 when shrinking, so a centred picture moves by whole
  // pixels, 5 and 3 or 5 and 5, and no rounding rule enters.
  for (int anchor = 0; anchor < 9; ++anchor) {
    cases.push_back({"canvas_size", {{"width", 51}, {"height", 35}, {"anchor", anchor}},
                     {"-background", "#FFFF00", "-gravity", gravity[anchor], "-extent", "51x35"}});
    cases.push_back({"canvas_size", {{"width", 31}, {"height", 19}, {"anchor", anchor}},
                     {"-background", "#FFFF00", "-gravity", gravity[anchor], "-extent", "31x19"}});
  }
  for (const Case& c : cases) {
    const std::string label = c.name + " " + c.args.dump();
    const json reply = c.name == "rotate_flip" ? mcp_rotate_flip_tool(*model, c.args, window)
                       : c.name == "crop"      ? mcp_crop_tool(*model, c.args, window)
                                               : mcp_canvas_size_tool(*model, c.args, window);
    ASSERT_EQ(reply.value("ok", false), true) << label << reply.dump();
    const std::filesystem::path ours = dir.path() / "ours.ppm", theirs = dir.path() / "theirs.ppm";
    write(ours, ppm_of(*model));
    std::vector<std::string> argv = {"convert", source.string()};
    argv.insert(argv.end(), c.convert.begin(), c.convert.end());
    argv.push_back(theirs.string());
    ASSERT_TRUE(korvi::testing::run_program(argv, {}, &error)) << label << ": " << error;
    const std::string mine = read_ppm(ours), other = read_ppm(theirs);
    ASSERT_FALSE(other.empty()) << label;
    // The first line holds width and height. It and the length must agree before the loop below,
    // which indexes both strings by the length of ours.
    ASSERT_EQ(mine.substr(0, mine.find('\n')), other.substr(0, other.find('\n'))) << label;
    ASSERT_EQ(mine.size(), other.size()) << label;
    // The samples that differ: ImageMagick's absolute error count.
    std::size_t differing = 0;
    // This counts samples, not pixels: a pixel wrong in all three channels adds 3.
    for (std::size_t i = 0; i < mine.size(); ++i) differing += mine[i] != other[i];
    EXPECT_EQ(differing, 0u) << label;
    // One undo must take back the whole operation, or the next case would start from a picture
    // that convert never saw.
    ASSERT_TRUE(model->undo()) << label;
  }
  platform::drain_main_queue();
}

// Peak signal to noise ratio of two same-size sample strings, in dB; 0 for
// sizes that differ, a large number for equal ones.
double psnr(const std::string& a, const std::string& b) {
  // A result of 0 is below the wanted 40 dB, so pictures that cannot be compared fail.
  if (a.size() != b.size() || a.empty()) return 0;
  double squares = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = double(static_cast<unsigned char>(a[i])) - double(static_cast<unsigned char>(b[i]));
    squares += d * d;
  }
  // Equal strings would otherwise divide by zero.
  if (squares == 0) return 999;
  // The sum becomes a mean over the samples. A mean square of 6.5025, an error of 2.55 levels
  // throughout, gives 65025 / 6.5025 = 10000 and so exactly 40 dB.
  return 10 * std::log10(255.0 * 255.0 / (squares / double(a.size())));
}

TEST(MCPGeometryOutsideCheck, resampling_and_a_free_angle_come_within_40_db_of_vips) {
  if (!korvi::testing::program_on_path("vips") || !korvi::testing::program_on_path("convert")) {
    GTEST_SKIP() << "libvips' or ImageMagick's command line is not installed";
  }
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  const std::filesystem::path source = dir.path() / "source.png";
  std::string error;
  // The fixed seed repeats the same plasma in each run. The blur softens its fine detail, where
  // resampling kernels differ most, and PNG24 forces 8-bit RGB without a palette.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-seed", "7", "-size", "96x72", "plasma:orange-steelblue", "-blur",
                                           "0x1.5", "-strip", "-depth", "8", "PNG24:" + source.string()},
                                          {}, &error))
      << error;
  WexoMCPWindow window;
  window.background = [] { return 0xFFFF00u; };
  struct Case {
    const char* name;
    json args;
    std::vector<std::string> vips;
  };
  // The factors 2 and 0.5 match the sizes asked of our tool: 96 x 72 becomes 192 x 144 or 48 x 36.
  const Case cases[] = {
      {"image_size", {{"width", 192}, {"height", 144}, {"interp", "bicubic"}}, {"resize", "2", "--kernel", "cubic"}},
      {"image_size", {{"width", 48}, {"height", 36}, {"interp", "bilinear"}}, {"resize", "0.5", "--kernel", "linear"}},
      {"rotate_flip", {{"action", "rotate_arbitrary"}, {"degrees", 17}}, {"rotate", "17", "--background", "255 255 0", "--interpolate", "bicubic"}},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.name) + " " + c.args.dump();
    // A new model is opened for each case, so nothing has to be undone.
    std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
    ASSERT_TRUE(model->files().openImageAtPath(source.string(), &error)) << error;
    const json reply = std::string(c.name) == "image_size" ? mcp_image_size_tool(*model, c.args, window)
                                                           : mcp_rotate_flip_tool(*model, c.args, window);
    ASSERT_EQ(reply.value("ok", false), true) << label << reply.dump();
    const std::filesystem::path ours = dir.path() / "ours.ppm", theirs = dir.path() / "theirs.png",
                                theirs_ppm = dir.path() / "theirs.ppm";
    write(ours, ppm_of(*model));
    // The first word is the vips operation, which must come before the two file names; its
    // remaining arguments follow them.
    std::vector<std::string> argv = {"vips", c.vips[0], source.string(), theirs.string()};
    argv.insert(argv.end(), c.vips.begin() + 1, c.vips.end());
    ASSERT_TRUE(korvi::testing::run_program(argv, {}, &error)) << label << ": " << error;
    ASSERT_TRUE(korvi::testing::run_program({"convert", theirs.string(), theirs_ppm.string()}, {}, &error)) << error;
    const std::string mine = read_ppm(ours), other = read_ppm(theirs_ppm);
    ASSERT_EQ(mine.substr(0, mine.find('\n')), other.substr(0, other.find('\n'))) << label;
    // The header is cut off so that only samples count towards the ratio and pixel offsets start
    // at 0.
    std::string a = mine.substr(mine.find('\n') + 1), b = other.substr(other.find('\n') + 1);
    if (std::string(c.name) == "rotate_flip") {
      // The turned picture's rim is each program's own blend with the
      // background: only pixels 3 or more away from it are compared.
      const std::int64_t w = model->cols(), h = model->rows();
      // The background is looked for in the vips picture alone. The casts to char matter where
      // char is signed, as a byte of 255 then compares as -1.
      const auto background_at = [&](std::int64_t x, std::int64_t y) {
        const std::size_t i = std::size_t(y * w + x) * 3;
        return b[i] == char(255) && b[i + 1] == char(255) && b[i + 2] == char(0);
      };
      std::string inner_a, inner_b;
      // Leaving out 3 pixels on each side keeps the 7 x 7 search below inside the picture: x = 3
      // reaches back to 0, and x = w - 4 reaches w - 1.
      for (std::int64_t y = 3; y < h - 3; ++y) {
        for (std::int64_t x = 3; x < w - 3; ++x) {
          bool rim = false;
          for (std::int64_t dy = -3; dy <= 3 && !rim; ++dy)
            for (std::int64_t dx = -3; dx <= 3 && !rim; ++dx) rim = background_at(x + dx, y + dy);
          if (rim) continue;
          // The same pixel is taken from both strings, so they stay aligned and equally long.
          inner_a.append(a, std::size_t(y * w + x) * 3, 3);
          inner_b.append(b, std::size_t(y * w + x) * 3, 3);
        }
      }
      // This keeps the ratio from resting on a handful of pixels. The turned 96 x 72 picture
      // covers about 63 percent of its box of roughly 113 x 97, so more than a third should remain
      // once the rim is gone.
      ASSERT_GT(inner_a.size(), a.size() / 3) << label;
      a = inner_a;
      b = inner_b;
    }
    EXPECT_GE(psnr(a, b), 40.0) << label << " (" << psnr(a, b) << " dB)";
  }
  platform::drain_main_queue();
}

}  // namespace
}  // namespace brenlow
