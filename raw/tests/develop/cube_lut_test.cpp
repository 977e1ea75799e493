// .cube files into table atlases, their cache and their input domain, and
// the develop's table stage against ocioconvert.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "raw/raw_engine.h"
#include "raw/tests/support/develop_helpers.h"
#include "raw/tests/support/dng_fixtures.h"
#include "testing/oiio_images.h"
#include "testing/programs.h"

using namespace korvi::raw;

namespace {

// Binary mode keeps the "\r\n" and "\n" endings exactly as given. The stream is a temporary, so it
// is flushed and closed at the end of that statement, before a caller opens the path. An earlier
// file of the same name is overwritten.
std::filesystem::path write(const std::string& name, const std::string& text) {
  const std::filesystem::path p = rawtest::scratch_dir() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// Builds eight rows with red running fastest, then green, then blue. Blue is 1.5 in the second
// half, which puts a value above 1 in the table. The trailing words and "\r\n" on each row make
// the reader cope with both. `header` replaces only the size line, so the rows stay eight whatever
// size it claims.
std::string two_by_two(const char* header = "LUT_3D_SIZE 2\n") {
  std::string s = std::string("# made by a test\nTITLE \"x\"\n") + header + "DOMAIN_MIN 0 0 0\n";
  for (int b = 0; b < 2; ++b)
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 2; ++r)
        s += std::to_string(r) + " " + std::to_string(g) + (b ? " 1.5" : " 0") + "  trailing words\r\n";
  return s;
}

// Texels hold four halves each, so channel c of texel x sits at x * 4 + c in its row.
float texel(const HeskImageRef& atlas, int x, int y, int c) {
  return HeskHalfToFloat(atlas->row(y)[std::size_t(x) * 4 + std::size_t(c)]);
}

TEST(CubeLut, a_cube_file_becomes_an_atlas_of_slices) {
  int n = -1;
  const HeskImageRef atlas = HeskReadCubeLUT(write("two.cube", two_by_two()).string(), &n);
  ASSERT_TRUE(atlas);
  EXPECT_EQ(n, 2);
  // Blue slices lie side by side: a node is at x = b * n + r, y = g, so n = 2 gives 4 by 2. Texel
  // (3, 1) is therefore r 1, g 1, b 1.
  EXPECT_EQ(atlas->width(), 4);
  EXPECT_EQ(atlas->height(), 2);
  // Row 2 of the file (r 0, g 1, b 0) lands at texel (0, 1).
  EXPECT_EQ(texel(atlas, 0, 1, 0), 0.0f);
  EXPECT_EQ(texel(atlas, 0, 1, 1), 1.0f);
  // Values above 1 are kept.
  EXPECT_EQ(texel(atlas, 3, 1, 2), 1.5f);
}

TEST(CubeLut, damaged_or_unsupported_files_are_refused) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::string seven = two_by_two();
  // The last "0 1" starts the row r 0, g 1, b 1, so the cut drops that row and the one after it,
  // leaving six of eight.
  seven.erase(seven.rfind("0 1"), std::string::npos);
  // The one_d case holds a complete 3D table after its 1D line, and rows_first has the right eight
  // rows but ahead of the size.
  const Case cases[] = {
      {"too_big.cube", two_by_two("LUT_3D_SIZE 257\n")},
      {"one_d.cube", "LUT_1D_SIZE 4\n" + two_by_two()},
      {"seven_rows.cube", seven},
      {"rows_first.cube", "0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\nLUT_3D_SIZE 2\n"},
      {"empty.cube", ""},
      {"words.cube", "LUT_3D_SIZE two\n"},
  };
  for (const Case& c : cases) {
    // Starting at 7 shows that a refusal itself writes 0 to the size.
    int n = 7;
    EXPECT_EQ(HeskReadCubeLUT(write(c.name, c.text).string(), &n), nullptr) << c.name;
    EXPECT_EQ(n, 0) << c.name;
  }
  int n = 0;
  EXPECT_EQ(HeskReadCubeLUT("", &n), nullptr);
  EXPECT_EQ(HeskReadCubeLUT((rawtest::scratch_dir() / "missing.cube").string(), &n), nullptr);
}

TEST(CubeLut, loading_the_same_unchanged_file_reads_it_once) {
  const std::filesystem::path p = write("cached.cube", two_by_two());
  int n = 0;
  const HeskImageRef first = HeskLoadCubeLUT(p.string(), &n);
  ASSERT_TRUE(first);
  // Compares the references, not the texels: the rewrite of the time below leaves the bytes alone,
  // yet must give a different image.
  EXPECT_EQ(HeskLoadCubeLUT(p.string(), &n), first);
  // A changed file (its time moves on) is read again.
  std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(5));
  EXPECT_NE(HeskLoadCubeLUT(p.string(), &n), first);
}

TEST(CubeLut, an_acescct_input_line_in_the_first_4096_bytes_gives_domain_three) {
  EXPECT_EQ(HeskSniffLUTDomain(write("aces.cube", "# Input: ACEScct\n" + two_by_two()).string()), 3);
  // The 4100 hashes and the newline put the input line at byte offset 4101, past the part that is
  // searched.
  EXPECT_EQ(HeskSniffLUTDomain(write("late.cube", std::string(4100, '#') + "\n# Input: ACEScct\n").string()), -1);
  EXPECT_EQ(HeskSniffLUTDomain(write("plain.cube", "# Input: sRGB\n").string()), -1);
  EXPECT_EQ(HeskSniffLUTDomain("/nonexistent.cube"), -1);
}

// Writes a float RGB PFM (rows bottom up).
void write_pfm(const std::filesystem::path& p, int w, int h, const std::vector<float>& rgb) {
  std::ofstream out(p, std::ios::binary);
  // A negative scale marks little-endian samples. The floats are written in the machine's own byte
  // order, so the two agree only on a little-endian host.
  out << "PF\n" << w << " " << h << "\n-1.0\n";
  for (int y = h - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(rgb.data() + std::size_t(y) * w * 3), std::streamsize(w * 3 * 4));
}

TEST(CubeLut, the_table_stage_matches_ocioconvert) {
  if (!korvi::testing::program_on_path("ocioconvert")) GTEST_SKIP() << "ocioconvert is not installed";
  // A smooth table that is far from the identity.
  const int n = 17;
  std::string text = "LUT_3D_SIZE 17\n";
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        // The divisor is n - 1, so the nodes span 0 to 1 inclusive; it and the size in the header
        // must change along with n.
        const double x = r / 16.0, y = g / 16.0, z = b / 16.0;
        // Red and green each mix in a second input and blue depends on two, so exchanged axes
        // would show up as a difference.
        text += std::to_string(0.8 * x * x + 0.2 * z) + " " + std::to_string(std::sqrt(y) * 0.9 + 0.05 * x) + " " +
                std::to_string(0.5 + 0.5 * std::sin(3 * z + x) * 0.8) + "\n";
      }
  const std::filesystem::path cube = write("smooth.cube", text);
  const int w = 64, h = 48;
  std::vector<float> encoded(std::size_t(w) * h * 3), linear(encoded.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Below the develop's shoulder (linear 0.85), where the develop at
        // rest gives the encoded values back.
        const float e = float(std::fmod(0.37 * x + 0.61 * y * (c + 1) + 0.13 * c, 1.0) * 0.9 + 0.01);
        // The range is 0.01 to just under 0.91, which decodes to about 0.81 linear. For x 1, y 1,
        // c 2 the sum is 2.46, its fraction 0.46, and e is 0.424.
        encoded[(std::size_t(y) * w + x) * 3 + c] = e;
        linear[(std::size_t(y) * w + x) * 3 + c] = float(rawtest::srgb_decode(e));
      }
  const std::filesystem::path in = rawtest::scratch_dir() / "lut_in.pfm", out = rawtest::scratch_dir() / "lut_out.tif";
  write_pfm(in, w, h, encoded);
  std::string why;
  ASSERT_TRUE(korvi::testing::run_program({"ocioconvert", "--lut", cube.string(), in.string(), out.string()}, {}, &why))
      << why;
  korvi::testing::FloatImage read;
  ASSERT_TRUE(korvi::testing::oiio_read(out, &read, &why)) << why;
  // The comparison below steps three samples per pixel, so an added alpha channel would misalign
  // it.
  ASSERT_EQ(read.channels, 3);
  const std::vector<float>& theirs = read.samples;
  ASSERT_EQ(theirs.size(), encoded.size());
  // Korvi: the develop at rest encodes the linear picture back to the
  // encoded values, and its table stage reads them (domain 0).
  int size = 0;
  HeskAdjustValues v;
  v.lutImage = HeskReadCubeLUT(cube.string(), &size);
  v.lutSize = size;
  const rawtest::Developed ours = rawtest::develop(rawtest::float_image(w, h, linear), v);
  ASSERT_EQ(ours.width, w);
  double worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Both pictures are indexed from the top row here, which relies on write_pfm having stored
        // the rows in reverse.
        const double d = std::fabs(double(ours.at(x, y, c)) - theirs[(std::size_t(y) * w + x) * 3 + c]);
        worst = std::max(worst, d);
      }
  // ocioconvert interpolates trilinearly, Korvi tetrahedrally, both from the
  // same nodes; the halves of the output add their rounding.
  EXPECT_LT(worst, 0.002);
  std::printf("largest difference from ocioconvert: %.5f\n", worst);
}

}  // namespace
