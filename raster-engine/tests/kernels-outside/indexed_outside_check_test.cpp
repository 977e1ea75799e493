// The Indexed Color kernels against ImageMagick and pngquant: mapping onto
// the web palette and the uniform tables without dither must equal
// `convert +dither -remap` (where the two differ, the pixel must be a tie
// that we settled on the lower entry; ImageMagick settles ties on the higher),
// and the adaptive quantisers must reduce a plasma picture about as well as
// `pngquant --nofs 256` and `convert -colors 256 +dither` (the octree, which
// merges the most recently made nodes first, is the coarsest of the three).

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "raster-engine/kernels/palette.h"
#include "raster-engine/kernels/palette_mapping.h"
#include "raster-engine/kernels/palette_quantiser.h"
#include "raster-engine/modes/color_tables.h"
#include "raster-engine/modes/indexed_conversion.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

// The tests look for this exact path, so a convert installed elsewhere on PATH still leads to a
// skip.
constexpr const char* kConvert = "/usr/bin/convert";

// A 256 x 256 plasma picture made by ImageMagick, or empty without it.
photodoc::testing::PnmImage plasma(const korvi::testing::TempDir& dir) {
  // The file stays in dir after the return, and both tests hand the same plasma.ppm to convert
  // again, so the name must match theirs. The fixed seed makes repeated runs draw the same
  // picture.
  const auto path = dir / "plasma.ppm";
  if (!korvi::testing::run_program({kConvert, "-seed", "7", "-size", "256x256", "plasma:fractal", "-depth", "8",
                                    path.string()})) {
    return {};
  }
  return photodoc::testing::read_pnm(path);
}

// Splits the interleaved picture into one plane per channel for rgb_to_indexed_table and holds the
// index plane it fills. The planes take height before width.
struct Planes {
  photodoc::testing::Plane8T r, g, b, index;
  explicit Planes(const photodoc::testing::PnmImage& image)
      : r(image.height, image.width), g(image.height, image.width), b(image.height, image.width),
        index(image.height, image.width) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        // Three samples per pixel, row by row: in a picture 256 wide, the pixel at y 1, x 2 starts
        // at (256 + 2) * 3 = 774.
        const std::uint8_t* p = &image.pixels[static_cast<std::size_t>((y * image.width + x) * 3)];
        r.at(y, x) = p[0];
        g.at(y, x) = p[1];
        b.at(y, x) = p[2];
      }
  }
  std::array<PlaneRef8, 3> rgb() { return {r.ref(), g.ref(), b.ref()}; }
};

// Squared distance in whole numbers, so two equally near entries compare exactly equal with no
// rounding. The pointer must address three consecutive samples. Pixel (10, 20, 30) against entry
// (13, 16, 30) gives 9 + 16 + 0 = 25.
int distance(const std::uint8_t* a, const ColorTable& t, int i) {
  const int dr = a[0] - t.r[i], dg = a[1] - t.g[i], db = a[2] - t.b[i];
  return dr * dr + dg * dg + db * db;
}

TEST(IndexedOutsideCheck, web_and_uniform_tables_without_dither_match_imagemagick_remap) {
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const photodoc::testing::PnmImage picture = plasma(dir);
  ASSERT_GT(picture.width, 0);

  struct Table {
    const char* name;
    ColorTable table;
    // Only the first count entries are written to the palette picture and searched for a tie; the
    // rest of the table takes no part.
    int count;
  };
  std::vector<Table> tables;
  {
    Palette web;
    web_palette(web);
    // The web palette has six levels per channel, hence 6 * 6 * 6 = 216 entries. The empty braces
    // clear the table before the loop fills that part of it.
    Table t{"web", {}, 216};
    for (int i = 0; i < 216; ++i) {
      t.table.r[i] = web.entries[i][0];
      t.table.g[i] = web.entries[i][1];
      t.table.b[i] = web.entries[i][2];
    }
    tables.push_back(t);
  }
  // From 128 uniform colours on, ImageMagick's remap answers colours that are
  // not the nearest, so the comparison stops at 64.
  for (int bits = 3; bits <= 6; ++bits) {
    // Runs through 8, 16, 32 and 64 colours.
    Table t{"uniform", {}, 1 << bits};
    uniform_color_table(bits, t.table, nullptr);
    tables.push_back(t);
  }

  for (const Table& t : tables) {
    // The remap option takes its colours from a picture, so the table becomes one row of count
    // pixels with three samples each: 216 entries give 648 samples.
    photodoc::testing::PnmImage palette{t.count, 1, 3, {}};
    for (int i = 0; i < t.count; ++i) palette.pixels.insert(palette.pixels.end(), {t.table.r[i], t.table.g[i], t.table.b[i]});
    ASSERT_TRUE(photodoc::testing::write_pnm(dir / "palette.ppm", palette));
    const auto out = dir / "remapped.ppm";
    // Every table writes to the same output name. Without this removal, a convert run that wrote
    // nothing could leave the previous table's result to be read as this one's.
    std::filesystem::remove(out);
    ASSERT_TRUE(korvi::testing::run_program({kConvert, (dir / "plasma.ppm").string(), "+dither", "-remap",
                                             (dir / "palette.ppm").string(), "-depth", "8", out.string()}));
    const photodoc::testing::PnmImage theirs = photodoc::testing::read_pnm(out);
    // Must come before the pixel loop, which reads both pictures at the same offsets.
    ASSERT_EQ(theirs.pixels.size(), picture.pixels.size());

    Planes planes(picture);
    // The array that rgb() returns is a temporary. Its data pointer is good until the end of this
    // expression, so it must not be kept for later use.
    ASSERT_TRUE(rgb_to_indexed_table(planes.rgb().data(), t.table, t.count, DitherMethod::none, 0, planes.index.ref(), nullptr));
    int ties = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::size_t k = static_cast<std::size_t>((y * picture.width + x) * 3);
        const int i = planes.index.at(y, x);
        const std::array<int, 3> ours{t.table.r[i], t.table.g[i], t.table.b[i]};
        const std::array<int, 3> other{theirs.pixels[k], theirs.pixels[k + 1], theirs.pixels[k + 2]};
        // Colours are compared, not indices, so two entries holding the same colour count as
        // agreement.
        if (ours == other) continue;
        // A tie: the other colour is just as near, and we took the lower entry.
        int their_index = -1;
        // The search stops at the first match, so a colour that occurs twice gets its lowest
        // index.
        for (int j = 0; j < t.count && their_index < 0; ++j)
          if (std::array<int, 3>{t.table.r[j], t.table.g[j], t.table.b[j]} == other) their_index = j;
        // An index of -1 means convert answered with a colour that is not in the table. Stopping
        // here also keeps distance() from reading the table at -1.
        ASSERT_GE(their_index, 0) << t.name << " " << t.count;
        // Both distances are measured from the source pixel. With equal green and blue, a red of
        // 100 is 10 away from entries at 90 and 110, giving 100 for each, which is a tie; any
        // difference fails the test.
        ASSERT_EQ(distance(&picture.pixels[k], t.table, their_index), distance(&picture.pixels[k], t.table, i))
            << t.name << " " << t.count << " at " << y << "," << x;
        // The indices cannot be equal here, because the two colours already differ.
        ASSERT_LT(i, their_index);
        ++ties;
      }
    }
    std::printf("%s %d colours: %d tied pixels settled on the lower entry\n", t.name, t.count, ties);
  }
}

// Averages over samples rather than pixels: one pixel that is off by 3 in a single channel gives 9
// / 3 = 3. The second argument needs at least as many samples as the picture, and an empty picture
// would divide zero by zero.
double mean_squared_error(const photodoc::testing::PnmImage& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  for (std::size_t k = 0; k < a.pixels.size(); ++k) {
    // Bytes are promoted to int before the subtraction, so a negative difference does not wrap.
    const double d = a.pixels[k] - b[k];
    sum += d * d;
  }
  return sum / static_cast<double>(a.pixels.size());
}

TEST(IndexedOutsideCheck, adaptive_palette_error_is_close_to_pngquant_and_imagemagick) {
  const bool have_convert = std::filesystem::exists(kConvert);
  const bool have_pngquant = korvi::testing::program_on_path("pngquant");
  if (!have_convert) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const photodoc::testing::PnmImage picture = plasma(dir);
  ASSERT_GT(picture.width, 0);
  const std::int64_t count = static_cast<std::int64_t>(picture.width) * picture.height;

  // Theirs: reduced pictures read back as PPM.
  const auto png = dir / "plasma.png";
  ASSERT_TRUE(korvi::testing::run_program({kConvert, (dir / "plasma.ppm").string(), png.string()}));
  // A value of -1 marks a peer that gave no measurement; the later checks for more than 0 rely on
  // it.
  double magick_error = -1, pngquant_error = -1;
  if (korvi::testing::run_program({kConvert, (dir / "plasma.ppm").string(), "+dither", "-colors", "256", "-depth", "8",
                                   (dir / "magick.ppm").string()})) {
    magick_error = mean_squared_error(picture, photodoc::testing::read_pnm(dir / "magick.ppm").pixels);
  }
  // The chain stops at the first failure. If pngquant is absent or either step fails, its error
  // stays at -1 and the comparison goes on against convert alone.
  if (have_pngquant &&
      korvi::testing::run_program({"pngquant", "--nofs", "--force", "--output", (dir / "quant.png").string(), "256", png.string()}) &&
      korvi::testing::run_program({kConvert, (dir / "quant.png").string(), "-depth", "8", (dir / "quant.ppm").string()})) {
    pngquant_error = mean_squared_error(picture, photodoc::testing::read_pnm(dir / "quant.ppm").pixels);
  }
  // The convert result is required, and it must not be zero because the printed percentage divides
  // by it.
  ASSERT_GT(magick_error, 0);
  // Errors of 10 for convert and 8 for pngquant give 8. The check for more than 0 keeps a missing
  // pngquant's -1 from winning the minimum.
  const double best_peer = pngquant_error > 0 ? std::min(magick_error, pngquant_error) : magick_error;

  std::printf("palette error (MSE) of 256 colours: convert %.2f, pngquant %.2f\n", magick_error, pngquant_error);
  // The array order matters, because the loop index is also passed to quantize_palette as its
  // method. A better peer at 8.0 allows Median Cut up to 9.6, Wu up to 9.2 and Octree up to 16.0.
  struct Method {
    const char* name;
    double peer_factor;  // allowed error against the better peer
  } methods[3] = {{"Median Cut", 1.2}, {"Wu", 1.15}, {"Octree", 2.0}};
  for (int method = 0; method < 3; ++method) {
    Palette palette;
    ASSERT_TRUE(quantize_palette(picture.pixels.data(), count, 3, 256, method, palette, nullptr));
    std::vector<std::uint8_t> mapped(picture.pixels.size());
    // Mapping without dither matches the options given to both peers; dither would add error that
    // does not come from the palette. The output holds colours rather than indices, so it can be
    // compared with the picture directly.
    ASSERT_TRUE(map_to_palette(picture.pixels.data(), picture.width, picture.height, 3, palette, DitherMethod::none, 0,
                               false, mapped.data(), nullptr, nullptr));
    const double ours = mean_squared_error(picture, mapped);
    std::printf("  %-10s %.2f (%+.0f %% against convert, %+.0f %% against the better peer)\n", methods[method].name, ours,
                (ours / magick_error - 1) * 100, (ours / best_peer - 1) * 100);
    // EXPECT rather than ASSERT, so one method over its limit does not hide the results of the
    // others.
    EXPECT_LE(ours, best_peer * methods[method].peer_factor) << methods[method].name;
  }
}

}  // namespace
}  // namespace photodoc::fast
