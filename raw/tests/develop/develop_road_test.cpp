// A raw file's whole road, decode to developed pixels, at neutral settings
// against darktable and RawTherapee: size, orientation and the colour of
// patches across the picture; real camera files through the document's
// road (the develop in bands into 16-bit rows) against dcraw_emu too.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "raw/develop/developed_render.h"
#include "raw/raw_engine.h"
#include "raw/tests/support/develop_helpers.h"
#include "raw/tests/support/dng_fixtures.h"
#include "testing/oiio_images.h"
#include "testing/programs.h"

using namespace korvi::raw;

namespace {

// Compares whole develops with outside programs and with computed levels. Both sides are brought
// into one form, packed RGB floats in encoded sRGB, whether they come from a peer's TIFF, the
// plain develop or the 16-bit document rows; patch means are then compared in Lab. The later tests
// need no peer: flat pictures are held against the shoulder's formula, and a generated camera file
// against its known truth. Peers, fixtures and sample files may be absent, in which case a test
// skips itself rather than passing with nothing compared.
struct Picture {
  int width = 0, height = 0;
  std::vector<float> rgb;  // encoded sRGB, 0..1
  // Rows are packed without padding, three floats to a pixel: in a picture 100 wide, (5, 2) starts
  // at float 615. Nothing checks the bounds, so callers keep x and y inside.
  const float* at(int x, int y) const { return rgb.data() + (std::size_t(y) * width + x) * 3; }
};

// Takes the first three channels and drops any further ones, such as alpha; fewer than three is a
// failure. The old samples are cleared first, so a Picture can be read into again.
bool read_tiff(const std::filesystem::path& file, Picture* out) {
  korvi::testing::FloatImage image;
  if (!korvi::testing::oiio_read(file, &image) || image.channels < 3) return false;
  out->width = image.width;
  out->height = image.height;
  const std::vector<float>& all = image.samples;
  out->rgb.clear();
  for (std::size_t i = 0; i < std::size_t(image.width) * image.height; ++i)
    out->rgb.insert(out->rgb.end(), all.begin() + std::ptrdiff_t(i * image.channels),
                    all.begin() + std::ptrdiff_t(i * image.channels + 3));
  return true;
}

// Korvi's road: full decode, the develop picture, the develop at rest.
bool korvi_develop(const std::filesystem::path& dng, Picture* out) {
  KorviRawImage* raw = korvi_raw_decode(dng.c_str(), 0);
  if (!raw) return false;
  const HeskImageRef image = HeskRawImageToSkImage(raw);
  korvi_raw_free_image(raw);
  const rawtest::Developed d = rawtest::develop(image, HeskAdjustValues());
  out->width = d.width;
  out->height = d.height;
  // The samples are appended, so the caller has to pass a Picture whose rgb is still empty.
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      for (int c = 0; c < 3; ++c) out->rgb.push_back(d.at(x, y, c));
  // A develop that gave no picture shows as width 0 and is reported as failure.
  return d.width > 0;
}

// Turns one encoded sRGB pixel into CIELAB under the D65 white. The samples are linearised first,
// since the matrix holds for linear light alone. Each matrix row adds up to its white value, so
// (1, 1, 1) gives fx = fy = fz = 1, hence L 100 with a and b at 0.
void lab(const float* e, double out[3]) {
  const double r = rawtest::srgb_decode(e[0]), g = rawtest::srgb_decode(e[1]), b = rawtest::srgb_decode(e[2]);
  // The straight piece takes over near black, where the cube root is too steep. At 0 it gives
  // 16/116, which makes L = 116 * 16/116 - 16 = 0.
  auto f = [](double t) { return t >= 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  const double fx = f((0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047);
  const double fy = f(0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
  const double fz = f((0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883);
  out[0] = 116 * fy - 16;
  out[1] = 500 * (fx - fy);
  out[2] = 200 * (fy - fz);
}

// Mean and largest CIE76 difference of 6 x 6 patch means, the peer's picture
// centred on ours (a peer may trim a border of a few pixels).
void compare_patches(const Picture& ours, const Picture& peer, double* mean, double* worst) {
  // Half the size difference on each side: a peer 8 pixels narrower is read 4 pixels further in on
  // ours. With equal sizes both offsets are 0.
  const int ox = (ours.width - peer.width) / 2, oy = (ours.height - peer.height) / 2;
  double sum = 0;
  *worst = 0;
  int n = 0;
  for (int py = 0; py < 6; ++py)
    for (int px = 0; px < 6; ++px) {
      // Centres lie at the odd twelfths of each side, so a width of 1200 gives 100, 300 and so on
      // to 1100. That keeps patches off the borders; 60 pixels a side are enough for the 4 pixels
      // of reach below.
      const int cx = peer.width * (2 * px + 1) / 12, cy = peer.height * (2 * py + 1) / 12;
      float a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
      int count = 0;
      // 9 x 9 pixels, 81 in all, are averaged before the conversion to Lab, so noise and differing
      // demosaics at single pixels weigh little.
      for (int y = cy - 4; y <= cy + 4; ++y)
        for (int x = cx - 4; x <= cx + 4; ++x, ++count)
          for (int c = 0; c < 3; ++c) {
            a[c] += ours.at(x + ox, y + oy)[c];
            b[c] += peer.at(x, y)[c];
          }
      for (int c = 0; c < 3; ++c) a[c] /= float(count), b[c] /= float(count);
      double la[3], lb[3];
      lab(a, la);
      lab(b, lb);
      // CIE76 is the plain distance between the two Lab points.
      const double de = std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                                  (la[2] - lb[2]) * (la[2] - lb[2]));
      sum += de;
      *worst = std::max(*worst, de);
      ++n;
    }
  *mean = sum / n;
}

TEST(DevelopRoad, at_neutral_settings_darktable_and_rawtherapee_agree_on_size_orientation_and_colour) {
  std::string reason;
  const rawtest::DngFixture* f = rawtest::dng_fixture("portrait", &reason);
  if (!f) GTEST_SKIP() << reason;
  Picture ours;
  ASSERT_TRUE(korvi_develop(f->dng, &ours));
  // Fatal, because a picture lying on its side would make every patch comparison below
  // meaningless.
  ASSERT_LT(ours.width, ours.height);  // upright
  const std::filesystem::path dir = rawtest::scratch_dir();
  std::filesystem::create_directories(dir / "darktable");
  // The temporary stream closes at the end of this statement, so the profile is complete on disk
  // before RawTherapee is started with it.
  std::ofstream(dir / "neutral.pp3") << "[Version]\nAppVersion=5.9\nVersion=346\n";
  struct Peer {
    const char* name;
    std::vector<std::string> argv;
    std::filesystem::path out;
    // With a trim of 4 the peer's picture must be exactly 8 pixels smaller in both directions.
    int trim;  // pixels the peer leaves out at each edge
    double mean_de, worst_de;
  };
  const std::filesystem::path dt = dir / "peer_dt.tif", rt = dir / "peer_rt.tif";
  // darktable without a tone workflow (no filmic, no base curve, no
  // exposure boost); RawTherapee with its built-in neutral values.
  const Peer peers[] = {
      {"darktable-cli",
       {"darktable-cli", f->dng.string(), dt.string(), "--core", "--library", ":memory:", "--configdir",
        (dir / "darktable").string(), "--conf", "plugins/darkroom/workflow=none", "--conf",
        "plugins/imageio/format/tiff/bpp=16"},
       dt, 0, 1.0, 3.0},
      {"rawtherapee-cli",
       {"rawtherapee-cli", "-o", rt.string(), "-p", (dir / "neutral.pp3").string(), "-b16", "-t", "-Y", "-c",
        f->dng.string()},
       rt, 4, 1.5, 5.0},
  };
  int compared = 0;
  for (const Peer& p : peers) {
    // An absent peer is passed over, but one that is installed and fails to run fails the test.
    if (!korvi::testing::program_on_path(p.name)) {
      std::printf("%s is not installed: its comparison is skipped\n", p.name);
      continue;
    }
    std::string why;
    ASSERT_TRUE(korvi::testing::run_program(p.argv, {}, &why)) << why;
    Picture theirs;
    ASSERT_TRUE(read_tiff(p.out, &theirs)) << p.name;
    EXPECT_EQ(theirs.width, ours.width - 2 * p.trim) << p.name;
    EXPECT_EQ(theirs.height, ours.height - 2 * p.trim) << p.name;
    double mean = 0, worst = 0;
    compare_patches(ours, theirs, &mean, &worst);
    std::printf("%s: patch colour difference mean %.2f, largest %.2f (CIE76)\n", p.name, mean, worst);
    EXPECT_LT(mean, p.mean_de) << p.name;
    EXPECT_LT(worst, p.worst_de) << p.name;
    ++compared;
  }
  // Without this a machine with neither program would report a pass though nothing was compared.
  if (compared == 0) GTEST_SKIP() << "neither darktable-cli nor rawtherapee-cli is installed";
}

// The document's road: full decode, the window's develop at rest in bands, 16-bit rows.
bool korvi_document(const std::filesystem::path& file, Picture* out) {
  KorviRawImage* raw = korvi_raw_decode(file.c_str(), 0);
  if (!raw) return false;
  const HeskImageRef image = HeskRawImageToSkImage(raw);
  korvi_raw_free_image(raw);
  if (!image) return false;
  // Four 16-bit samples to a pixel, rows without gaps; the develop writes straight into this
  // buffer, so it has to have its full size beforehand.
  std::vector<std::uint16_t> rows(std::size_t(image->width()) * image->height() * 4);
  // The camera-raw window at rest: highlights and colours preserved.
  HeskAdjustValues rest;
  rest.preserveColors = true;
  // Measured with the same preserve flag as the develop that follows, so that the anchors fit the
  // picture it makes.
  rest = HeskResolveDevelopAnchors(image, rest, true);
  // The develop answers with a text that is empty on success.
  if (!HeskRenderDeveloped(image, rest, true, {}, kHeskDevelopedInProfile, rows.data(), nullptr).empty()) return false;
  out->width = image->width();
  out->height = image->height();
  out->rgb.resize(std::size_t(out->width) * out->height * 3);
  // Skips the fourth sample of each pixel and scales 65535 to 1.0, the range read_tiff's pictures
  // are compared in.
  for (std::size_t i = 0; i < std::size_t(out->width) * out->height; ++i)
    for (int c = 0; c < 3; ++c) out->rgb[i * 3 + std::size_t(c)] = float(rows[i * 4 + std::size_t(c)]) / 65535.0f;
  return true;
}

TEST(DevelopRoad, real_camera_files_become_documents_that_match_the_peers) {
  const std::vector<std::filesystem::path> files = rawtest::real_camera_files();
  if (files.empty()) GTEST_SKIP() << "no KORVI_RAW_SAMPLES folder of camera files";
  int compared = 0;
  for (const std::filesystem::path& file : files) {
    // Files the decoder does not take are left out, not counted as failures.
    if (!korvi_raw_can_decode(file.c_str())) continue;
    SCOPED_TRACE(file.filename().string());
    Picture ours;
    ASSERT_TRUE(korvi_document(file, &ours));
    std::string extension = file.extension().string();
    // Lower case lets ".DNG" match ".dng" below. The cast matters: tolower is undefined for
    // negative char values.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const rawtest::PeerDevelop& peer : rawtest::kPeerDevelops) {
      // Tells a peer that was not run, which is passed over, from one that ran and left no
      // picture.
      bool ran = false;
      std::string why;
      const std::filesystem::path out = rawtest::peer_develop(peer, file, &ran, &why);
      if (!ran) continue;
      const std::string name = peer.program;
      // Tolerated for other formats only; with a DNG, an empty path goes on to the assertion and
      // fails.
      if (out.empty() && name == "darktable-cli" && extension != ".dng") {
        std::printf("darktable-cli does not read %s\n", file.filename().c_str());
        continue;
      }
      ASSERT_FALSE(out.empty()) << why;
      Picture theirs;
      ASSERT_TRUE(read_tiff(out, &theirs)) << name;
      // Picture holds encoded values, so a peer's linear output is encoded before the comparison.
      // Clamping comes first, to bring values outside 0..1 into the range our 16-bit rows can
      // hold.
      if (peer.linear)
        for (float& v : theirs.rgb) v = float(rawtest::srgb_encode(std::min(std::max(double(v), 0.0), 1.0)));
      // No trim is allowed for here: these peer develops have to match our size to the pixel.
      EXPECT_EQ(theirs.width, ours.width) << name;
      EXPECT_EQ(theirs.height, ours.height) << name;
      double mean = 0, worst = 0;
      compare_patches(ours, theirs, &mean, &worst);
      std::printf("%s, %s: patch colour difference mean %.2f, largest %.2f (CIE76)\n", file.filename().c_str(),
                  name.c_str(), mean, worst);
      // RawTherapee's own demosaic and highlight handling differ most.
      const bool rt = name == "rawtherapee-cli";
      EXPECT_LT(mean, rt ? 2.5 : 2.0) << name;
      EXPECT_LT(worst, rt ? 9.0 : 6.0) << name;
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "none of dcraw_emu, darktable-cli, rawtherapee-cli is installed";
}

}  // namespace

namespace {

// The window's 8-bit readout of a 16-bit develop sample.
int eight_bit(std::uint16_t v) { return int((std::uint32_t(v) * 255u + 32767u) / 65535u); }

}  // namespace

// At rest the 16-bit and 8-bit develop of flat pictures: the SDR shoulder
// keeps everything below its knee, bends the top and makes white of every
// value past its top, with and without highlight preservation.
TEST(DevelopRoad, at_rest_white_near_white_and_mid_grey_keep_their_levels) {
  struct Case {
    const char* name;
    float linear;
    int eight;
  };
  // Diffuse white as an example: 1 - 0.15 * 0.15 * (0.25 / 0.15) = 0.9625, which encodes to about
  // 0.983 and reads out as 251.
  const Case cases[] = {
      {"clipped white past the shoulder's top", 1.3f, 255},
      {"the shoulder's top", 1.15f, 255},
      {"diffuse white, bent by the shoulder", 1.0f, 251},
      {"near white at the knee", 0.85f, 237},
      {"mid grey", 0.18f, 118},
      {"black", 0.0f, 0},
  };
  // Both settings share one set of expected levels, so preservation must not shift neutral greys
  // at rest.
  for (const bool preserve : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (preserve ? ", preserving highlights" : ""));
      std::vector<std::uint16_t> rows(4 * 4 * 4);
      // Comparing with the empty text, rather than testing for it, prints the develop's own
      // message on failure.
      ASSERT_EQ(HeskRenderDeveloped(rawtest::flat_image(4, 4, c.linear, c.linear, c.linear), HeskAdjustValues(),
                                    preserve, {}, kHeskDevelopedInProfile, rows.data(), nullptr),
                "");
      // A parabola joins the two straight parts smoothly. At 0.85 it gives 1 - 0.3 * 0.3 * (0.25 /
      // 0.15) = 0.85 with slope 1, like the line below it; at 1.15 it reaches 1 with slope 0.
      // Changing one constant alone would break a joint.
      const double shoulder = c.linear >= 1.15f ? 1.0
                              : c.linear > 0.85f ? 1.0 - (1.15 - c.linear) * (1.15 - c.linear) * (0.25 / 0.15)
                                                 : c.linear;
      const double expected = std::min(rawtest::srgb_encode(shoulder), 1.0) * 65535.0;
      // The picture is flat, so its first pixel stands for all. The tolerance is relative, about
      // the step of a half float's 10-bit fraction, plus 2 levels that matter near black; at white
      // it comes to some 66 levels.
      for (int c3 = 0; c3 < 3; ++c3) {
        // Black keeps the contrast stage's floor of 0.00001 of mid grey.
        EXPECT_NEAR(rows[std::size_t(c3)], expected, expected / 1024.0 + 2.0) << "channel " << c3;
        EXPECT_EQ(eight_bit(rows[std::size_t(c3)]), c.eight) << "channel " << c3;
      }
      // The tolerance above would let white fall short by those levels, so full white is pinned
      // exactly.
      if (c.linear >= 1.15f) {
        EXPECT_EQ(rows[0], 65535);
      }
    }
  }
}

// A camera file's clipped highlights keep their headroom through the
// decode, so at rest they develop to full white in 16 and 8 bits.
TEST(DevelopRoad, a_camera_files_clipped_highlights_develop_to_white_at_rest) {
  std::string reason;
  const rawtest::DngFixture* f = rawtest::dng_fixture("bayer", &reason);
  if (!f) GTEST_SKIP() << reason;
  rawtest::FloatPicture truth;
  ASSERT_TRUE(rawtest::read_truth(f->truth, &truth));
  KorviRawImage* raw = korvi_raw_decode(f->dng.c_str(), 0);
  ASSERT_NE(raw, nullptr);
  const HeskImageRef image = HeskRawImageToSkImage(raw);
  korvi_raw_free_image(raw);
  ASSERT_TRUE(image);
  // The loops below index our rows by the truth's width, so differing sizes would read the wrong
  // pixels or run past the buffer.
  ASSERT_EQ(image->width(), truth.width);
  ASSERT_EQ(image->height(), truth.height);
  std::vector<std::uint16_t> rows(std::size_t(image->width()) * image->height() * 4);
  for (const bool preserve : {false, true}) {
    SCOPED_TRACE(preserve ? "preserving highlights" : "clipping highlights");
    ASSERT_EQ(HeskRenderDeveloped(image, HeskAdjustValues(), preserve, {}, kHeskDevelopedInProfile, rows.data(),
                                  nullptr),
              "");
    int clipped = 0, white = 0;
    // A frame of 8 pixels at each edge is not judged.
    for (int y = 8; y < truth.height - 8; ++y)
      for (int x = 8; x < truth.width - 8; ++x) {
        const float* t = truth.at(x, y);
        // All three channels must be clipped in the truth. 1.3 lies 0.15 above the shoulder's top
        // of 1.15, which leaves the decode some room for error.
        if (t[0] < 1.3f || t[1] < 1.3f || t[2] < 1.3f) continue;
        ++clipped;
        const std::uint16_t* p = rows.data() + (std::size_t(y) * std::size_t(truth.width) + std::size_t(x)) * 4;
        if (eight_bit(p[0]) == 255 && eight_bit(p[1]) == 255 && eight_bit(p[2]) == 255) ++white;
      }
    // Guards the share below: with no clipped pixels, 0 >= 0 would pass without testing anything.
    ASSERT_GT(clipped, 100);
    std::printf("%d of %d clipped pixels develop to 255\n", white, clipped);
    // Whole-number arithmetic, multiplied before it is divided: of 200 clipped pixels at least 190
    // have to be white. The rest allows for pixels where the decode falls short of the truth.
    EXPECT_GE(white, clipped * 95 / 100);
  }
}
