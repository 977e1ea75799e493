// The geometry kernels against ImageMagick, libvips and Pillow, on a
// plasma picture ImageMagick makes, at 8 and 16 bits. Nearest, whole-factor
// area, flips and turns must agree exactly; filtered resizes within two
// levels (of 255) away from the edges, where each program folds its taps in
// its own way; rotations in size within one pixel and in pixels within two
// levels where the source point lies well inside the picture. A check whose
// program is missing is skipped with the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "raster-engine/geometry/geometry_kernels.h"
#include "raster-engine/geometry/plane_resample.h"
#include "raster-engine/geometry/rotation_maps.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;
using korvi::testing::run_program_output;

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kConvert = "/usr/bin/convert";

// A grey picture at either depth: samples in a 16-bit vector, maxval 255 or
// 65535.
struct Grey {
  int rows = 0, cols = 0;
  bool deep = false;
  std::vector<std::uint16_t> v;

  std::uint16_t at(int y, int x) const { return v[static_cast<std::size_t>(y) * cols + x]; }
  int top() const { return deep ? 65535 : 255; }
};

bool write_grey(const std::filesystem::path& path, const Grey& g) {
  if (g.deep) return testing::write_pgm16(path, {g.cols, g.rows, g.v});
  testing::PnmImage image{g.cols, g.rows, 1, {}};
  for (std::uint16_t s : g.v) image.pixels.push_back(static_cast<std::uint8_t>(s));
  return testing::write_pnm(path, image);
}

Grey read_grey(const std::filesystem::path& path, bool deep) {
  Grey g;
  g.deep = deep;
  if (deep) {
    const testing::Pgm16Image image = testing::read_pgm16(path);
    g.rows = image.height;
    g.cols = image.width;
    g.v = image.pixels;
  } else {
    const testing::PnmImage image = testing::read_pnm(path);
    if (image.channels != 1) return {};
    g.rows = image.height;
    g.cols = image.width;
    g.v.assign(image.pixels.begin(), image.pixels.end());
  }
  return g;
}

// Runs one of our kernels over an 8- or 16-bit copy of `src`.
template <typename Kernel>
Grey run_ours(const Grey& src, int rows, int cols, Kernel kernel) {
  Grey out{rows, cols, src.deep, std::vector<std::uint16_t>(static_cast<std::size_t>(rows) * cols)};
  if (src.deep) {
    std::vector<std::uint16_t> in = src.v;
    kernel(GeoPlane<const std::uint16_t>{in.data(), src.cols, src.rows, src.cols},
           GeoPlane<std::uint16_t>{out.v.data(), cols, rows, cols});
  } else {
    std::vector<std::uint8_t> in(src.v.begin(), src.v.end()), dst(out.v.size());
    kernel(GeoPlane<const std::uint8_t>{in.data(), src.cols, src.rows, src.cols},
           GeoPlane<std::uint8_t>{dst.data(), cols, rows, cols});
    out.v.assign(dst.begin(), dst.end());
  }
  return out;
}

Grey resample_ours(const Grey& src, int rows, int cols, int kind) {
  return run_ours(src, rows, cols, [&](auto in, auto out) {
    if constexpr (sizeof(*in.data) == 1) EXPECT_TRUE(resample_u8(in, out, kind, kind));
    else
      EXPECT_TRUE(resample_u16(in, out, kind, kind));
  });
}

// Largest difference in 8-bit levels over the samples `keep` admits.
template <typename Keep>
double max_difference(const Grey& a, const Grey& b, Keep keep) {
  EXPECT_EQ(a.rows, b.rows);
  EXPECT_EQ(a.cols, b.cols);
  if (a.rows != b.rows || a.cols != b.cols) return 1e9;
  double worst = 0;
  const double scale = a.deep ? 257.0 : 1.0;
  for (int y = 0; y < a.rows; ++y)
    for (int x = 0; x < a.cols; ++x)
      if (keep(y, x)) worst = std::max(worst, std::abs(a.at(y, x) - b.at(y, x)) / scale);
  return worst;
}

double max_interior_difference(const Grey& a, const Grey& b, int margin) {
  return max_difference(a, b, [&](int y, int x) {
    return y >= margin && x >= margin && y < a.rows - margin && x < a.cols - margin;
  });
}

std::string size_text(int cols, int rows) {
  return std::to_string(cols) + "x" + std::to_string(rows) + "!";
}

std::string number_text(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

struct FilterRow {
  int kind;
  const char* vips;     // reduce --kernel
  const char* magick;   // -filter
  const char* pillow;   // resample constant
};

constexpr FilterRow kFilters[] = {
    {kBilinear, "linear", "Triangle", "BILINEAR"},
    {kBicubic, "cubic", "Catrom", "BICUBIC"},
    {kLanczos3, "lanczos3", "Lanczos", "LANCZOS"},
};

class GeometryOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // A plasma picture: smooth regions with fine texture, as photos have.
    const std::string p8 = (dir / "plasma8.pgm").string(), p16 = (dir / "plasma16.pgm").string();
    std::string error;
    ASSERT_TRUE(run_program({kConvert, "-seed", "7", "-size", "300x240", "plasma:fractal", "-colorspace", "Gray",
                             "-depth", "16", p16},
                            {}, &error))
        << error;
    ASSERT_TRUE(run_program({kConvert, p16, "-depth", "8", p8}, {}, &error)) << error;
    picture8 = read_grey(p8, false);
    picture16 = read_grey(p16, true);
    ASSERT_EQ(picture8.cols, 300);
    ASSERT_EQ(picture16.rows, 240);
  }

  const Grey& picture(bool deep) const { return deep ? picture16 : picture8; }
  std::string input(bool deep) const { return (dir / (deep ? "plasma16.pgm" : "plasma8.pgm")).string(); }

  // Runs a program that writes `name` in the folder; the picture read back.
  Grey outside(std::vector<std::string> argv, const std::string& name, bool deep) {
    std::string error;
    EXPECT_TRUE(run_program(argv, {}, &error)) << argv[0] << ": " << error;
    return read_grey(dir / name, deep);
  }

  Grey magick_resize(const FilterRow& f, bool deep, int rows, int cols);

  Grey pillow(const std::string& script, const std::string& name) {
    return outside({kPython, "-c", script, input(false), (dir / name).string()}, name, false);
  }

  korvi::testing::TempDir dir;
  Grey picture8, picture16;
};

bool pillow_present() {
  return run_program({kPython, "-c", "import PIL.Image"});
}

// Sizes whose footprint centres never fall on a pixel boundary: at such a
// tie both programs scale in floating point and may land one pixel lower
// than the exact centre, and disagree with each other there.
TEST_F(GeometryOutsideCheck, nearest_equals_imagemagick_sample_and_pillow_nearest) {
  for (auto [rows, cols] : {std::pair{64, 128}, std::pair{448, 512}, std::pair{160, 1000}}) {
    for (bool deep : {false, true}) {
      const Grey ours = resample_ours(picture(deep), rows, cols, kNearest);
      const Grey magick =
          outside({kConvert, input(deep), "-sample", size_text(cols, rows), (dir / "sample.pgm").string()},
                  "sample.pgm", deep);
      EXPECT_EQ(max_interior_difference(ours, magick, 0), 0) << rows << "x" << cols << (deep ? " 16-bit" : "");
    }
    if (!pillow_present()) continue;
    const Grey pil = pillow("import sys; from PIL import Image; Image.open(sys.argv[1]).resize((" +
                                std::to_string(cols) + "," + std::to_string(rows) +
                                "), Image.NEAREST).save(sys.argv[2])",
                            "nearest.pgm");
    EXPECT_EQ(max_interior_difference(resample_ours(picture8, rows, cols, kNearest), pil, 0), 0) << rows << "x"
                                                                                                  << cols;
  }
}

// Pillow divides by a block size that is a power of two exactly; other
// block sizes go through a truncated fixed-point reciprocal, which rounds
// some means one level low, so those are held to one level.
TEST_F(GeometryOutsideCheck, area_at_whole_factors_equals_pillow_reduce) {
  if (!pillow_present()) GTEST_SKIP() << "Debian's python3 with Pillow is not installed";
  struct Factor {
    int fy, fx;
    double tolerance;
  };
  for (const Factor& f : {Factor{2, 2, 0}, Factor{4, 4, 0}, Factor{4, 2, 0}, Factor{2, 1, 0}, Factor{8, 4, 0},
                          Factor{3, 3, 1}, Factor{4, 5, 1}, Factor{6, 2, 1}}) {
    const Grey ours = resample_ours(picture8, 240 / f.fy, 300 / f.fx, kArea);
    const Grey pil = pillow("import sys; from PIL import Image; Image.open(sys.argv[1]).reduce((" +
                                std::to_string(f.fx) + "," + std::to_string(f.fy) + ")).save(sys.argv[2])",
                            "reduce.pgm");
    EXPECT_LE(max_interior_difference(ours, pil, 0), f.tolerance) << f.fy << "x" << f.fx;
  }
}


Grey GeometryOutsideCheck::magick_resize(const FilterRow& f, bool deep, int rows, int cols) {
  return outside({kConvert, input(deep), "-filter", f.magick, "-resize", size_text(cols, rows),
                  (dir / "resize.pgm").string()},
                 "resize.pgm", deep);
}

TEST_F(GeometryOutsideCheck, shrinking_is_within_two_levels_of_libvips_and_imagemagick) {
  const bool vips = program_on_path("vips");
  // 2.5 times smaller; the margin keeps the stretched support off the edges.
  constexpr int kRows = 96, kCols = 120, kMargin = 4;
  for (const FilterRow& f : kFilters) {
    for (bool deep : {false, true}) {
      const Grey ours = resample_ours(picture(deep), kRows, kCols, f.kind);
      EXPECT_LE(max_interior_difference(ours, magick_resize(f, deep, kRows, kCols), kMargin), 2.0)
          << f.magick << (deep ? " 16-bit" : "");
      if (!vips) continue;
      const Grey libvips = outside({"vips", "reduce", input(deep), (dir / "reduce.pgm").string(), "2.5", "2.5",
                                    "--kernel", f.vips},
                                   "reduce.pgm", deep);
      EXPECT_LE(max_interior_difference(ours, libvips, kMargin), 2.0) << f.vips << (deep ? " 16-bit" : "");
    }
  }
  if (!vips) GTEST_SKIP() << "libvips' vips is not installed; only ImageMagick was compared";
}

TEST_F(GeometryOutsideCheck, enlarging_is_within_two_levels_of_imagemagick_and_pillow) {
  constexpr int kRows = 600, kCols = 750, kMargin = 8;
  for (const FilterRow& f : kFilters) {
    for (bool deep : {false, true}) {
      const Grey ours = resample_ours(picture(deep), kRows, kCols, f.kind);
      EXPECT_LE(max_interior_difference(ours, magick_resize(f, deep, kRows, kCols), kMargin), 2.0)
          << f.magick << (deep ? " 16-bit" : "");
    }
    if (!pillow_present()) continue;
    const Grey pil = pillow("import sys; from PIL import Image; Image.open(sys.argv[1]).resize((" +
                                std::to_string(kCols) + "," + std::to_string(kRows) + "), Image." + f.pillow +
                                ").save(sys.argv[2])",
                            "enlarge.pgm");
    EXPECT_LE(max_interior_difference(resample_ours(picture8, kRows, kCols, f.kind), pil, kMargin), 2.0) << f.pillow;
  }
}

TEST_F(GeometryOutsideCheck, flips_and_turns_equal_imagemagick_at_both_depths) {
  struct Turn {
    const char* option;
    const char* value;  // null for -flop and -flip
    bool quarter, clockwise, horizontal, vertical;
  };
  const Turn turns[] = {{"-flop", nullptr, false, false, true, false}, {"-flip", nullptr, false, false, false, true},
                        {"-rotate", "180", false, false, true, true},   {"-rotate", "90", true, true, false, false},
                        {"-rotate", "-90", true, false, false, false}};
  for (const Turn& t : turns) {
    for (bool deep : {false, true}) {
      const Grey& src = picture(deep);
      const int rows = t.quarter ? src.cols : src.rows, cols = t.quarter ? src.rows : src.cols;
      const Grey ours = run_ours(src, rows, cols, [&](auto in, auto out) {
        if (t.quarter) {
          EXPECT_TRUE(quarter_turn(in, out, t.clockwise));
        } else {
          for (int y = 0; y < in.rows; ++y) std::copy(in.row(y), in.row(y) + in.cols, out.row(y));
          EXPECT_TRUE(flip_in_place(out, t.horizontal, t.vertical));
        }
      });
      std::vector<std::string> argv{kConvert, input(deep), t.option};
      if (t.value != nullptr) argv.emplace_back(t.value);
      argv.push_back((dir / "turned.pgm").string());
      const Grey magick = outside(argv, "turned.pgm", deep);
      EXPECT_EQ(max_interior_difference(ours, magick, 0), 0)
          << t.option << " " << (t.value ? t.value : "") << (deep ? " 16-bit" : "");
    }
  }
}

// ImageMagick bounds the turned pixel areas and rounds each side outward;
// the rotated size bounds the turned pixel centres plus a one-pixel rim. Its
// canvas is thus never smaller and at most three pixels larger.
TEST_F(GeometryOutsideCheck, rotated_sizes_stay_within_three_pixels_below_imagemagick) {
  for (double degrees : {7.3, 17.0, -23.0, 45.0, 120.0, -150.5}) {
    std::string text, error;
    ASSERT_TRUE(run_program_output({kConvert, input(false), "-rotate", number_text(degrees), "-format", "%w %h",
                                    "info:"},
                                   &text, {}, &error))
        << error;
    int width = 0, height = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, width);
    ASSERT_EQ(ec, std::errc()) << text;
    ASSERT_EQ(std::from_chars(p + 1, end, height).ec, std::errc()) << text;
    std::int32_t tenths = 0, rows = 0, cols = 0;
    ASSERT_TRUE(angle_to_tenths(degrees, &tenths));
    ASSERT_TRUE(rotated_size(240, 300, tenths, &rows, &cols));
    EXPECT_GE(height - rows, 0) << degrees;
    EXPECT_LE(height - rows, 3) << degrees;
    EXPECT_GE(width - cols, 0) << degrees;
    EXPECT_LE(width - cols, 3) << degrees;
  }
}

// `vips similarity` places its output by its own rounding of the bounding
// box, a fraction of a pixel away from the rotation about both centres; its
// size is compared, and its interpolator (the same one) runs through `vips
// affine` pinned to our map, where its pixels are compared.
TEST_F(GeometryOutsideCheck, rotated_pixels_are_within_two_levels_of_libvips_bicubic) {
  if (!program_on_path("vips")) GTEST_SKIP() << "libvips' vips is not installed";
  for (double degrees : {7.3, 17.0, -23.0}) {
    std::int32_t tenths = 0, rows = 0, cols = 0;
    ASSERT_TRUE(angle_to_tenths(degrees, &tenths));
    for (bool deep : {false, true}) {
      const Grey& src = picture(deep);
      ASSERT_TRUE(rotated_size(src.rows, src.cols, tenths, &rows, &cols));
      const GeoMap map = rotation_map(src.rows, src.cols, tenths);
      const Grey ours = run_ours(src, rows, cols, [&](auto in, auto out) {
        if constexpr (sizeof(*in.data) == 1) EXPECT_TRUE(warp_u8(in, out, map, bicubic, 0));
        else
          EXPECT_TRUE(warp_u16(in, out, map, bicubic, 0));
      });
      const Grey similar = outside({"vips", "similarity", input(deep), (dir / "similar.pgm").string(), "--angle",
                                    number_text(degrees), "--interpolate", "bicubic"},
                                   "similar.pgm", deep);
      EXPECT_LE(std::abs(similar.rows - rows), 1) << degrees;
      EXPECT_LE(std::abs(similar.cols - cols), 1) << degrees;
      // Pixel indices: ours reads source index A (X + 1/2) + b - 1/2; vips
      // affine reads M^-1 X - idx with M = A^-1 = A^T and no output offset.
      const double* m = map.m;
      const double idx = 0.5 - (m[0] * 0.5 + m[1] * 0.5) - m[2];
      const double idy = 0.5 - (m[3] * 0.5 + m[4] * 0.5) - m[5];
      const std::string matrix =
          number_text(m[0]) + " " + number_text(m[3]) + " " + number_text(m[1]) + " " + number_text(m[4]);
      const Grey libvips = outside({"vips", "affine", input(deep), (dir / "rotated.pgm").string(), matrix,
                                    "--interpolate", "bicubic", "--oarea",
                                    "0 0 " + std::to_string(cols) + " " + std::to_string(rows), "--idx",
                                    number_text(idx), "--idy", number_text(idy)},
                                   "rotated.pgm", deep);
      // Only where the source point has its whole 4 x 4 neighbourhood inside.
      const double worst = max_difference(ours, libvips, [&](int y, int x) {
        double sx = 0, sy = 0;
        map_point(map, x + 0.5, y + 0.5, &sx, &sy);
        return sx >= 3 && sy >= 3 && sx <= src.cols - 3 && sy <= src.rows - 3;
      });
      EXPECT_LE(worst, 2.0) << degrees << (deep ? " 16-bit" : "");
    }
  }
}

}  // namespace
}  // namespace photodoc::fast
