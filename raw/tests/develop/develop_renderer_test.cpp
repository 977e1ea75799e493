// The headless develop against the full develop of a real camera file: the
// same chain (decode, scale, geometry, develop) gives the same pixels, at
// both output depths, and the steps that may fail fail without a bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "raw/develop/develop_renderer.h"
#include "raw/develop/developed_render.h"
#include "raw/raw_engine.h"
#include "raw/tests/support/dng_fixtures.h"
#include "testing/programs.h"

namespace korvi::raw {
namespace {

std::filesystem::path camera_file() {
  for (const auto& f : rawtest::real_camera_files())
    if (f.extension() == ".dng") return f;
  return {};
}

// The landed full develop of the same file at the same size: the decode,
// scaled and framed, through the banded 16-bit develop.
std::vector<std::uint16_t> reference(const std::filesystem::path& file, int longEdge, float straighten,
                                     const std::array<float, 4>& crop, const HeskAdjustValues& v, int* w, int* h) {
  bool quick = false;
  KorviRawImage* decoded = HeskDecodeRawForLongEdge(file.string(), longEdge, &quick);
  HeskImageRef image = HeskRawImageToSkImage(decoded);
  korvi_raw_free_image(decoded);
  image = HeskScaleToLongEdge(image, longEdge);
  image = HeskApplyStraighten(image, straighten);
  image = HeskApplyCrop(image, crop[0], crop[1], crop[2], crop[3]);
  if (!image) return {};
  *w = image->width();
  *h = image->height();
  std::vector<std::uint16_t> out(std::size_t(*w) * *h * 4);
  if (!HeskRenderDeveloped(image, v, false, {}, kHeskDevelopedInProfile, out.data(), nullptr).empty()) return {};
  return out;
}

TEST(DevelopRenderer, equals_the_full_develop_of_a_camera_file_at_both_depths) {
  const std::filesystem::path file = camera_file();
  if (file.empty()) GTEST_SKIP() << "no camera file";
  struct Case {
    const char* name;
    int longEdge;
    float straighten;
    std::array<float, 4> crop;
    float exposure;
    int bits;
    int tolerance;  // in levels of the output depth
  };
  const Case cases[] = {
      {"small, 8-bit dithered", 400, 0, {0, 0, 1, 1}, 0, 8, 1},
      {"turned and cropped, 16-bit", 1224, 3, {0.1f, 0.2f, 0.9f, 0.8f}, 0.7f, 16, 1},
  };
  for (const Case& c : cases) {
    HeskThumbnailRequest r;
    r.path = file.string();
    r.adjustments = {c.exposure};
    r.straightenDeg = c.straighten;
    r.cropLeft = c.crop[0], r.cropTop = c.crop[1], r.cropRight = c.crop[2], r.cropBottom = c.crop[3];
    r.longEdge = c.longEdge;
    const auto got = HeskRawDevelopRenderer::newDevelopedThumbnail(r);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->bitsPerSample, c.bits) << c.name;

    HeskAdjustValues v;
    v.adjust[0] = c.exposure;
    int w = 0, h = 0;
    const std::vector<std::uint16_t> want = reference(file, c.longEdge, c.straighten, c.crop, v, &w, &h);
    ASSERT_FALSE(want.empty()) << c.name;
    ASSERT_EQ(got->width, w) << c.name;
    ASSERT_EQ(got->height, h) << c.name;
    int most = 0;
    double sum = 0;
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
      for (int ch = 0; ch < 4; ++ch) {
        int ours, theirs;
        if (c.bits == 8) {
          ours = got->bytes[i * 4 + ch];
          theirs = ch == 3 ? 255 : int((std::uint32_t(want[i * 4 + ch]) * 255u + 32767u) / 65535u);
        } else {
          ours = got->bytes[(i * 4 + ch) * 2] | (got->bytes[(i * 4 + ch) * 2 + 1] << 8);
          theirs = ch == 3 ? 65535 : want[i * 4 + ch];
        }
        most = std::max(most, std::abs(ours - theirs));
        sum += std::abs(ours - theirs);
      }
    // 16-bit: the half-float develop against the banded one's direct
    // 16-bit rounding differ by the half's precision at most.
    const int allowed = c.bits == 8 ? c.tolerance : 65535 / 1024 + 1;
    EXPECT_LE(most, allowed) << c.name;
    EXPECT_LT(sum / (double(w) * h * 4), c.bits == 8 ? 0.6 : 8.0) << c.name;
  }
}

TEST(DevelopRenderer, refusals_and_what_never_fails_the_call) {
  const std::filesystem::path file = camera_file();
  const std::filesystem::path junk = rawtest::scratch_dir() / "renderer-junk.dng";
  std::ofstream(junk) << "not a camera file at all";
  HeskThumbnailRequest r;
  r.path = junk.string();
  r.longEdge = 64;
  EXPECT_FALSE(HeskRawDevelopRenderer::newDevelopedThumbnail(r)) << "unreadable file";
  EXPECT_EQ(HeskSourceLongEdge(junk.string()), 0);
  if (file.empty()) GTEST_SKIP() << "no camera file";
  r.path = file.string();
  r.longEdge = 0;
  EXPECT_FALSE(HeskRawDevelopRenderer::newDevelopedThumbnail(r)) << "long edge 0";
  r.longEdge = 96;
  const auto plain = HeskRawDevelopRenderer::newDevelopedThumbnail(r);
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::max(plain->width, plain->height), 96);

  // A profile that does not parse, an unknown look, a missing table and a
  // plug-in while OpenFX is off each leave the plain develop.
  r.profileICCPath = junk.string();
  r.look = "polaroid";
  r.lutPath = (rawtest::scratch_dir() / "missing.cube").string();
  r.ofxPlugin = "org.example.blur";
  const auto same = HeskRawDevelopRenderer::newDevelopedThumbnail(r);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->bytes, plain->bytes);
  // A known look changes it.
  r.look = "bw";
  const auto bw = HeskRawDevelopRenderer::newDevelopedThumbnail(r);
  ASSERT_TRUE(bw);
  EXPECT_NE(bw->bytes, plain->bytes);
  // Slider values past their rows' ends clamp to them.
  r.look.clear();
  r.adjustments = {1000};
  const auto over = HeskRawDevelopRenderer::newDevelopedThumbnail(r);
  r.adjustments = {HeskSliderTable()[0].max};
  const auto top = HeskRawDevelopRenderer::newDevelopedThumbnail(r);
  ASSERT_TRUE(over && top);
  EXPECT_EQ(over->bytes, top->bytes);
  // The picture's own size, not a preview's.
  EXPECT_EQ(HeskSourceLongEdge(file.string()), 1224);
}

// Stored quadrants red, green (top), blue, white (bottom), written as PPM for
// the outside programs to encode.
struct Quadrants {
  int width, height;
  static constexpr std::uint8_t colours[4][3] = {{220, 30, 30}, {30, 200, 40}, {30, 40, 210}, {240, 240, 240}};
  void write_ppm(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int q = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
        out.write(reinterpret_cast<const char*>(colours[q]), 3);
      }
  }
};

// The 8-bit sample of channel c at the centre of a quarter of the result.
int quadrant_sample(const HeskThumbnail& t, int qx, int qy, int c) {
  const std::size_t x = std::size_t(t.width) * (1 + 2 * qx) / 4, y = std::size_t(t.height) * (1 + 2 * qy) / 4;
  const std::size_t i = (y * std::size_t(t.width) + x) * 4 + std::size_t(c);
  if (t.bitsPerSample == 8) return t.bytes[i];
  return int(std::lround((t.bytes[i * 2] | (t.bytes[i * 2 + 1] << 8)) / 257.0));
}

TEST(DevelopRenderer, develops_jpeg_and_png_files_through_the_system_decoder_upright) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "vips is not installed";
  const bool exiftool = korvi::testing::program_on_path("exiftool");
  struct Case {
    const char* name;
    const char* file;  // vips saves by the extension and its options
    Quadrants stored;
    int orientation;  // written with exiftool; 1 for none
    int longEdge;
    int bits;
  };
  const Case cases[] = {
      {"a large JPEG turned by Exif 6, shrunk on decode", "big.jpg[Q=92]", {1600, 1200}, 6, 300, 8},
      {"a small JPEG as it is", "small.jpg[Q=95]", {96, 64}, 1, 96, 8},
      {"a PNG at 16 bits out", "plain.png", {1200, 800}, 1, 1100, 16},
      {"a PNG turned by Exif 3", "turned.png", {160, 120}, 3, 160, 8},
  };
  // Where each stored quadrant (red, green, blue, white) shows after the
  // file's orientation: top left, top right, bottom left, bottom right.
  const auto shown = [](int orientation) -> std::array<int, 4> {
    switch (orientation) {
      case 6: return {2, 0, 3, 1};
      case 3: return {3, 2, 1, 0};
      default: return {0, 1, 2, 3};
    }
  };
  for (const Case& c : cases) {
    if (c.orientation != 1 && !exiftool) continue;
    const std::filesystem::path ppm = rawtest::scratch_dir() / "renderer-quadrants.ppm";
    c.stored.write_ppm(ppm);
    const std::string spec = c.file;
    const std::filesystem::path file = rawtest::scratch_dir() / ("renderer-" + spec.substr(0, spec.find('[')));
    std::filesystem::remove(file);
    std::string why;
    ASSERT_TRUE(korvi::testing::run_program({"vips", "copy", ppm.string(), (rawtest::scratch_dir() / ("renderer-" + spec)).string()},
                                            {}, &why))
        << c.name << why;
    if (c.orientation != 1)
      ASSERT_TRUE(korvi::testing::run_program({"exiftool", "-q", "-overwrite_original", "-n",
                                               "-Orientation=" + std::to_string(c.orientation), file.string()},
                                              {}, &why))
          << c.name << why;

    HeskThumbnailRequest r;
    r.path = file.string();
    r.longEdge = c.longEdge;
    const auto got = HeskRawDevelopRenderer::newDevelopedThumbnail(r);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->bitsPerSample, c.bits) << c.name;
    const bool turned = c.orientation >= 5;
    const int w = turned ? c.stored.height : c.stored.width, h = turned ? c.stored.width : c.stored.height;
    EXPECT_EQ(std::max(got->width, got->height), std::min(c.longEdge, std::max(w, h))) << c.name;
    EXPECT_NEAR(double(got->width) / got->height, double(w) / h, 0.02) << c.name;
    const std::array<int, 4> at = shown(c.orientation);
    for (int q = 0; q < 4; ++q)
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(quadrant_sample(*got, q % 2, q / 2, ch), Quadrants::colours[at[std::size_t(q)]][ch], 6)
            << c.name << ", quadrant " << q << ", channel " << ch;
  }
}

}  // namespace
}  // namespace korvi::raw
