// The developed TIFF beside the raw file: its names, its outcome texts, the
// file libtiff reads back, and Ctrl+S on a real camera file framed as the
// full develop frames it. tiffinfo and tificc read what it wrote.
#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>
#include <QKeyEvent>
#include <QCoreApplication>
#include <lcms2.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskDevelopedExport.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "raster-colour/lcms_objects.h"
#include "raster-colour/standard_rgb_profiles.h"
#include "raw/develop/developed_render.h"
#include "raw/image/hesk_image.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
namespace raw = korvi::raw;

const std::filesystem::path kCameraFile = camera_file();

void touch(const std::filesystem::path& p, const std::string& text = "") { std::ofstream(p) << text; }

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A picture whose channels differ, so a swapped or dropped channel shows.
raw::HeskImageRef ramp(int w, int h) {
  std::vector<std::uint16_t> halves(std::size_t(w) * h * 4);
  auto half = [](float f) {
    // Values in 0..1 with 10 bits of mantissa are exact enough for a ramp.
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const int e = int((bits >> 23) & 0xff) - 127 + 15;
    if (f <= 0 || e <= 0) return std::uint16_t(0);
    return std::uint16_t((e << 10) | ((bits >> 13) & 0x3ff));
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint16_t* p = &halves[(std::size_t(y) * w + x) * 4];
      p[0] = half(0.05f + 0.9f * x / float(w));
      p[1] = half(0.05f + 0.9f * y / float(h));
      p[2] = half(0.3f);
      p[3] = half(1.0f);
    }
  return raw::HeskImage::make(w, h, std::move(halves));
}

struct ReadBack {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 0, samples = 0, compression = 0;
  std::vector<std::uint8_t> icc;
  std::vector<std::uint16_t> rgb;
};

bool read_tiff(const std::filesystem::path& p, ReadBack* out) {
  TIFF* tif = TIFFOpen(p.c_str(), "r");
  if (!tif) return false;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &out->width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &out->height);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &out->bits);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &out->samples);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &out->compression);
  std::uint32_t n = 0;
  void* data = nullptr;
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &n, &data) && data)
    out->icc.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + n);
  bool ok = out->bits == 16 && out->samples == 3;
  out->rgb.resize(std::size_t(out->width) * out->height * 3);
  for (std::uint32_t y = 0; ok && y < out->height; ++y)
    ok = TIFFReadScanline(tif, out->rgb.data() + std::size_t(y) * out->width * 3, y, 0) == 1;
  TIFFClose(tif);
  return ok;
}

TEST(DevelopedExport, names_count_past_taken_ones_and_reserving_never_picks_one_twice) {
  korvi::testing::TempDir dir;
  const std::filesystem::path raw = dir / "IMG_1.CR3";
  touch(raw);
  struct Case {
    std::filesystem::path url;
    const char* suffix;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {raw, "_dev", "tif", "IMG_1_dev.tif"},
      {raw, "_dev_hdr", "heic", "IMG_1_dev_hdr.heic"},
      {dir / "a.b.NEF", "_dev", "tif", "a.b_dev.tif"},
      {dir / "noext", "_dev", "tif", "noext_dev.tif"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeskDevelopedURL(c.url, c.suffix, c.extension), dir / c.expected) << c.expected;

  // Reserving takes the first free name each time; the plain rule then
  // names the one after.
  EXPECT_EQ(HeskReserveDevelopedURL(raw, "_dev", "tif"), dir / "IMG_1_dev.tif");
  EXPECT_EQ(HeskReserveDevelopedURL(raw, "_dev", "tif"), dir / "IMG_1_dev 2.tif");
  EXPECT_EQ(HeskDevelopedURL(raw, "_dev", "tif"), dir / "IMG_1_dev 3.tif");
  EXPECT_EQ(HeskReserveDevelopedURL(raw, "_dev_hdr", "heic"), dir / "IMG_1_dev_hdr.heic");
  EXPECT_TRUE(std::filesystem::exists(dir / "IMG_1_dev 2.tif"));

  // No bound on the count: a gap is filled, and names past 999 keep counting.
  for (int n = 3; n <= 1000; ++n) touch(dir / ("IMG_1_dev " + std::to_string(n) + ".tif"));
  EXPECT_EQ(HeskReserveDevelopedURL(raw, "_dev", "tif"), dir / "IMG_1_dev 1001.tif");
  std::filesystem::remove(dir / "IMG_1_dev 7.tif");
  EXPECT_EQ(HeskReserveDevelopedURL(raw, "_dev", "tif"), dir / "IMG_1_dev 7.tif");

  // A folder that refuses gives no name instead of looping.
  EXPECT_TRUE(HeskReserveDevelopedURL(dir / "missing" / "IMG_2.CR3", "_dev", "tif").empty());
}

TEST(DevelopedExport, statuses_and_the_file_libtiff_reads_back) {
  korvi::testing::TempDir dir;
  const std::filesystem::path rawFile = dir / "IMG_1.CR3";
  touch(rawFile);
  const raw::HeskAdjustValues rest;
  const raw::HeskImageRef image = ramp(37, 23);

  struct Failure {
    const char* name;
    raw::HeskImageRef image;
    std::vector<std::uint8_t> profile;
    int mode;
    const char* status;
  };
  const Failure failures[] = {
      {"no picture", nullptr, {}, 1, "Save failed (decoding)"},
      {"no picture for HDR", nullptr, {}, 2, "Save failed (decoding)"},
      {"a profile the develop cannot read", image, {1, 2, 3}, 1, "Unreadable profile"},
  };
  for (const Failure& f : failures) {
    EXPECT_EQ(HeskSaveDeveloped(f.image, rest, false, f.profile, f.mode, rawFile, nullptr), f.status) << f.name;
    // No file, not even the held name, is left behind.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"IMG_1.CR3"}) << f.name;
  }

  std::vector<float> steps;
  EXPECT_EQ(HeskSaveDeveloped(image, rest, false, {}, 1, rawFile, [&](float f) { steps.push_back(f); }),
            "Saved: IMG_1_dev.tif");
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  EXPECT_EQ(HeskSaveDeveloped(image, rest, false, {}, 1, rawFile, nullptr), "Saved: IMG_1_dev 2.tif");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"IMG_1.CR3", "IMG_1_dev 2.tif", "IMG_1_dev.tif"}));

  ReadBack got;
  ASSERT_TRUE(read_tiff(dir / "IMG_1_dev.tif", &got));
  EXPECT_EQ(got.width, 37u);
  EXPECT_EQ(got.height, 23u);
  EXPECT_EQ(got.compression, COMPRESSION_LZW);
  EXPECT_EQ(got.icc, photodoc::color::lcms::srgb_profile_bytes());
  std::vector<std::uint16_t> expected(std::size_t(37) * 23 * 4);
  ASSERT_EQ(raw::HeskRenderDeveloped(image, rest, false, {}, raw::kHeskDevelopedInProfile, expected.data(), nullptr), "");
  std::size_t differing = 0;
  for (std::size_t i = 0; i < std::size_t(37) * 23; ++i)
    for (int c = 0; c < 3; ++c) differing += got.rgb[i * 3 + c] != expected[i * 4 + c];
  EXPECT_EQ(differing, 0u);
}

// The HDR save: 10-bit HEVC tagged BT.2020 / PQ; heif-info reads the tags
// and heif-convert's decode follows the PQ encoding of the develop.
TEST(DevelopedExport, the_hdr_save_is_a_ten_bit_pq_heic_peers_read) {
  korvi::testing::TempDir dir;
  const std::filesystem::path rawFile = dir / "IMG_1.CR3";
  touch(rawFile);
  const raw::HeskAdjustValues rest;
  const raw::HeskImageRef image = ramp(64, 32);
  ASSERT_EQ(HeskSaveDeveloped(image, rest, false, {}, raw::kHeskDevelopedPQ, rawFile, nullptr),
            "Saved HDR: IMG_1_dev_hdr.heic");
  const std::filesystem::path heic = dir / "IMG_1_dev_hdr.heic";
  ASSERT_GT(std::filesystem::file_size(heic), 100u);
  if (korvi::testing::program_on_path("heif-info")) {
    std::string info;
    ASSERT_TRUE(korvi::testing::run_program_output({"heif-info", heic.string()}, &info));
    // This heif-info names the colour box's kind; the decode below shows
    // the depth.
    EXPECT_NE(info.find("color profile: nclx"), std::string::npos) << info;
  }
  if (!korvi::testing::program_on_path("heif-convert")) return;
  const std::filesystem::path png = dir / "decoded.png";
  ASSERT_TRUE(korvi::testing::run_program({"heif-convert", heic.string(), png.string()}));
  QImage decoded(QString::fromStdString(png.string()));
  ASSERT_FALSE(decoded.isNull());
  // More than 8 bits come out of heif-convert as a 16-bit PNG.
  EXPECT_EQ(decoded.depth(), 64) << decoded.format();
  decoded = decoded.convertToFormat(QImage::Format_RGBA64);
  ASSERT_EQ(decoded.width(), 64);
  // The develop's own PQ samples against the decode, along the red ramp of
  // the middle row, away from the chroma-subsampled edges.
  std::vector<std::uint16_t> pq(std::size_t(64) * 32 * 4);
  ASSERT_EQ(raw::HeskRenderDeveloped(image, rest, false, {}, raw::kHeskDevelopedPQ, pq.data(), nullptr), "");
  int most = 0;
  const QRgba64* row = reinterpret_cast<const QRgba64*>(decoded.constScanLine(16));
  for (int x = 4; x < 60; ++x) {
    const std::uint16_t* want = &pq[(std::size_t(16) * 64 + x) * 4];
    // Grey-axis luminance is what 4:2:0 keeps best.
    const double ours = 0.2627 * row[x].red() + 0.6780 * row[x].green() + 0.0593 * row[x].blue();
    const double theirs = 0.2627 * want[0] + 0.6780 * want[1] + 0.0593 * want[2];
    most = std::max(most, int(std::lround(std::abs(ours - theirs) / 257.0)));
  }
  // In 8-bit levels of the PQ signal: 10-bit quantisation and HEVC at 0.9.
  EXPECT_LE(most, 4);

  // The formula itself: the PQ code of a linear value, by SMPTE ST 2084.
  const auto st2084 = [](double nits) {
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                 c3 = 2392.0 / 4096 * 32;
    const double y = std::pow(nits / 10000.0, m1);
    return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
  };
  const float grey[3] = {0.18f, 0.18f, 0.18f};
  std::uint16_t code[3];
  raw::HeskEncodePQ(grey, code);
  // The reference white (1.0) at 203 nits; a grey keeps its level through
  // the change to BT.2020 primaries.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(code[c] / 65535.0, st2084(0.18 * 203), 1.5 / 65535) << c;
}

// The TIFF in the output profile: the develop's values stay in the
// profile's space and the file carries that profile, so converting the file
// from its embedded profile gives the sRGB save; anything that is not an RGB
// profile tags the file sRGB and keeps the values as they are.
TEST(DevelopedExport, a_tiff_in_the_output_profile_carries_it_and_converts_to_the_srgb_save) {
  korvi::testing::TempDir dir;
  const std::filesystem::path rawFile = dir / "IMG_1.CR3";
  touch(rawFile);
  const raw::HeskAdjustValues rest;
  const int w = 48, h = 40;
  const raw::HeskImageRef image = ramp(w, h);
  namespace lcms = photodoc::color::lcms;
  const std::vector<std::uint8_t> p3 =
      photodoc::color::standard_rgb_profile(*photodoc::color::standard_rgb_space("Display P3"));
  ASSERT_FALSE(p3.empty());
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE grayProfile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
  const std::vector<std::uint8_t> gray = lcms::profile_bytes(grayProfile);
  cmsCloseProfile(grayProfile);
  cmsFreeToneCurve(gamma);
  ASSERT_FALSE(gray.empty());

  std::vector<std::uint16_t> unchanged(std::size_t(w) * h * 4);
  ASSERT_EQ(raw::HeskRenderDeveloped(image, rest, false, {}, 0, unchanged.data(), nullptr), "");
  struct Case {
    const char* name;
    int mode;
    std::vector<std::uint8_t> profile;
    std::vector<std::uint8_t> tagged;
  };
  const Case cases[] = {
      {"Display P3 selected", 0, p3, p3},
      {"any mode but 1 and 2", 7, p3, p3},
      {"the sRGB entry (no bytes)", 0, {}, lcms::srgb_profile_bytes()},
      {"bytes that are no profile", 0, {1, 2, 3}, lcms::srgb_profile_bytes()},
      {"a gray profile", 0, gray, lcms::srgb_profile_bytes()},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = n == 0 ? "IMG_1_dev.tif" : "IMG_1_dev " + std::to_string(n + 1) + ".tif";
    ++n;
    ASSERT_EQ(HeskSaveDeveloped(image, rest, false, c.profile, c.mode, rawFile, nullptr), "Saved: " + name);
    ReadBack got;
    ASSERT_TRUE(read_tiff(dir / name, &got));
    EXPECT_EQ(got.icc, c.tagged);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
      for (int k = 0; k < 3; ++k) differing += got.rgb[i * 3 + k] != unchanged[i * 4 + k];
    EXPECT_EQ(differing, 0u);
  }

  // The P3 file converted from its embedded profile is the sRGB save,
  // within the 16-bit rounding of the values in between; the sRGB save
  // itself is far from the file's raw numbers.
  ASSERT_EQ(HeskSaveDeveloped(image, rest, false, p3, 1, rawFile, nullptr), "Saved: IMG_1_dev 6.tif");
  ReadBack inP3, srgb;
  ASSERT_TRUE(read_tiff(dir / "IMG_1_dev.tif", &inP3));
  ASSERT_TRUE(read_tiff(dir / "IMG_1_dev 6.tif", &srgb));
  EXPECT_EQ(srgb.icc, lcms::srgb_profile_bytes());
  const auto largest_gap = [](const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
  };
  EXPECT_GT(largest_gap(inP3.rgb, srgb.rgb), 2000);
  lcms::Profile from = lcms::open_profile(inP3.icc), to = lcms::make_srgb_profile();
  ASSERT_TRUE(from);
  // In floats: Little CMS's optimised 16-bit road loses up to 5 % where
  // the two primaries' terms nearly cancel and the sRGB toe is steep.
  lcms::Transform convert = lcms::make_transform(from.get(), TYPE_RGB_FLT, to.get(), TYPE_RGB_FLT);
  ASSERT_TRUE(convert);
  std::vector<float> floats(inP3.rgb.begin(), inP3.rgb.end()), out(inP3.rgb.size());
  for (float& f : floats) f /= 65535.0f;
  lcms::run(convert.get(), floats.data(), out.data(), std::uint32_t(w * h));
  std::vector<std::uint16_t> converted(out.size());
  for (std::size_t i = 0; i < out.size(); ++i)
    converted[i] = std::uint16_t(std::lround(std::clamp(out[i], 0.0f, 1.0f) * 65535.0f));
  EXPECT_LE(largest_gap(converted, srgb.rgb), 40);

  // Little CMS's own TIFF tool reads the embedded profile the same way.
  if (korvi::testing::program_on_path("tificc")) {
    const std::filesystem::path back = dir / "back.tif";
    // Without precalculation (-c0), for the same accuracy.
    ASSERT_TRUE(
        korvi::testing::run_program({"tificc", "-c0", "-w16", (dir / "IMG_1_dev.tif").string(), back.string()}));
    ReadBack round;
    ASSERT_TRUE(read_tiff(back, &round));
    ASSERT_EQ(round.rgb.size(), srgb.rgb.size());
    EXPECT_LE(largest_gap(round.rgb, srgb.rgb), 40);
  }
}

// A camera file as far as its metadata goes: a little-endian TIFF whose
// first directory names the camera and points at an EXIF directory with the
// exposure (1/250 s at f/2.8).
std::vector<std::uint8_t> camera_tiff() {
  std::vector<std::uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put = [&b](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    put(tag, 2), put(type, 2), put(count, 4), put(value, 4);
  };
  put(11, 2);
  entry(256, 3, 1, 1);
  entry(257, 3, 1, 1);
  entry(258, 3, 1, 8);
  entry(262, 3, 1, 1);
  entry(271, 2, 6, 146);   // Make
  entry(272, 2, 13, 152);  // Model
  entry(273, 4, 1, 166);
  entry(277, 3, 1, 1);
  entry(278, 4, 1, 1);
  entry(279, 4, 1, 1);
  entry(34665, 4, 1, 168);  // the EXIF directory
  put(0, 4);
  for (const char* text : {"Canon", "Canon EOS 6D"}) b.insert(b.end(), text, text + std::strlen(text) + 1);
  b.push_back(0);            // pad to 166
  b.insert(b.end(), {0x80, 0});  // the pixel, padded
  put(2, 2);
  entry(33434, 5, 1, 198);  // ExposureTime
  entry(33437, 5, 1, 206);  // FNumber
  put(0, 4);
  put(1, 4), put(250, 4), put(28, 4), put(10, 4);
  return b;
}

TEST(DevelopedExport, the_tiff_keeps_the_raw_file_s_camera_and_exposure) {
  korvi::testing::TempDir dir;
  const std::filesystem::path rawFile = dir / "IMG_7.DNG";
  const std::vector<std::uint8_t> bytes = camera_tiff();
  std::ofstream(rawFile, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_EQ(HeskSaveDeveloped(ramp(9, 5), raw::HeskAdjustValues(), false, {}, 1, rawFile, nullptr),
            "Saved: IMG_7_dev.tif");
  const std::filesystem::path developed = dir / "IMG_7_dev.tif";
  ReadBack got;
  ASSERT_TRUE(read_tiff(developed, &got));
  EXPECT_EQ(got.width, 9u);

  TIFF* tif = TIFFOpen(developed.c_str(), "r");
  ASSERT_TRUE(tif);
  const char* make = nullptr;
  const char* model = nullptr;
  EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_MAKE, &make) && make && std::string(make) == "Canon");
  EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_MODEL, &model) && model && std::string(model) == "Canon EOS 6D");
  toff_t exif = 0;
  ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_EXIFIFD, &exif) && exif != 0);
  ASSERT_TRUE(TIFFReadEXIFDirectory(tif, exif));
  float exposure = 0, aperture = 0;  // libtiff hands EXIF rationals back as floats
  EXPECT_TRUE(TIFFGetField(tif, EXIFTAG_EXPOSURETIME, &exposure));
  EXPECT_TRUE(TIFFGetField(tif, EXIFTAG_FNUMBER, &aperture));
  EXPECT_NEAR(exposure, 1.0 / 250, 1e-6);
  EXPECT_NEAR(aperture, 2.8, 1e-5);
  TIFFClose(tif);

  if (korvi::testing::program_on_path("exiftool")) {
    std::string info;
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"exiftool", "-s3", "-Make", "-Model", "-ExposureTime", "-FNumber", developed.string()}, &info));
    EXPECT_EQ(info, "Canon\nCanon EOS 6D\n1/250\n2.8\n");
  }
}

// The writer's strips, packed and compressed apart on the worker pool: many
// strips, a row longer than a strip, one pixel; noise that fills the
// compressor's table and smooth runs that reach its longest codes. libtiff
// reads back every sample, and the progress climbs to 1.
TEST(DevelopedExport, the_tiff_writer_s_strips_read_back_exactly) {
  korvi::testing::TempDir dir;
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {"many strips and a short last one", 301, 1999},
      {"a row longer than a strip", 90001, 3},
      {"one pixel", 1, 1},
  };
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> rgba(std::size_t(c.width) * c.height * 4);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        std::uint16_t* p = &rgba[(std::size_t(y) * c.width + x) * 4];
        const bool noisy = (y / 64 + x / 64) % 2 == 0;
        for (int k = 0; k < 3; ++k)
          p[k] = noisy ? std::uint16_t(next() >> 16) : std::uint16_t(x * 37 + y * 11 + k * 5000);
        p[3] = 65535;
      }
    const std::filesystem::path target = dir / (std::string(c.name) + ".tif");
    touch(target);  // the held name
    std::vector<float> steps;
    ASSERT_TRUE(HeskWriteDevelopedTIFF16(target, rgba.data(), c.width, c.height, {},
                                         [&](float f) { steps.push_back(f); }));
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 1.0f);
    ReadBack got;
    ASSERT_TRUE(read_tiff(target, &got));
    ASSERT_EQ(int(got.width), c.width);
    ASSERT_EQ(int(got.height), c.height);
    EXPECT_EQ(got.compression, COMPRESSION_LZW);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::size_t(c.width) * c.height; ++i)
      for (int k = 0; k < 3; ++k) differing += got.rgb[i * 3 + k] != rgba[i * 4 + k];
    EXPECT_EQ(differing, 0u);
  }
}

// The PQ picture goes to the encoder as its own Y, Cb and Cr planes: each
// channel of a coloured picture, of odd size, comes back from heif-convert
// as it went in, and the 16-bit samples are let go before the encoder runs.
TEST(DevelopedExport, the_pq_heic_keeps_each_channel_at_odd_sizes) {
  korvi::testing::TempDir dir;
  struct Case {
    const char* name;
    int width, height;
    std::uint16_t rgb[3];
  };
  const Case cases[] = {
      {"odd size, red", 37, 23, {40000, 18000, 26000}},
      {"odd size, blue-green", 41, 19, {12000, 30000, 36000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> rgba(std::size_t(c.width) * c.height * 4);
    for (std::size_t i = 0; i < std::size_t(c.width) * c.height; ++i) {
      for (int k = 0; k < 3; ++k) rgba[i * 4 + k] = c.rgb[k];
      rgba[i * 4 + 3] = 65535;
    }
    const std::filesystem::path target = dir / (std::string(c.name) + ".heic");
    touch(target);
    int released = 0;
    std::vector<float> steps;
    std::string why;
    ASSERT_TRUE(HeskWriteDevelopedHEICPQ(target, rgba.data(), c.width, c.height, &why,
                                         [&](float f) { steps.push_back(f); }, [&] { ++released; }))
        << why;
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    if (!korvi::testing::program_on_path("heif-convert")) continue;
    const std::filesystem::path png = dir / (std::string(c.name) + ".png");
    ASSERT_TRUE(korvi::testing::run_program({"heif-convert", target.string(), png.string()}));
    QImage decoded(QString::fromStdString(png.string()));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.width(), c.width);
    EXPECT_EQ(decoded.height(), c.height);
    decoded = decoded.convertToFormat(QImage::Format_RGBA64);
    int most = 0;
    for (int y = 0; y < decoded.height(); ++y) {
      const QRgba64* row = reinterpret_cast<const QRgba64*>(decoded.constScanLine(y));
      for (int x = 0; x < decoded.width(); ++x) {
        const int got[3] = {row[x].red(), row[x].green(), row[x].blue()};
        for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(got[k] - int(c.rgb[k])));
      }
    }
    // In 8-bit levels: 10-bit codes and the encoder at 0.9 on a flat picture.
    EXPECT_LE(most, 3 * 257);
  }
}

TEST(DevelopedExport, a_name_someone_else_filled_is_never_replaced) {
  korvi::testing::TempDir dir;
  const std::filesystem::path target = dir / "IMG_1_dev.tif";
  touch(target, "someone's file");
  const std::vector<std::uint16_t> rgba(4 * 4 * 4, 30000);
  EXPECT_FALSE(HeskWriteDevelopedTIFF16(target, rgba.data(), 4, 4, {}));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone's file");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"IMG_1_dev.tif"});  // no hidden file left
}

// A developed file is the user's like any other save: readable by what the
// umask allows, not only by its owner as the hidden file it was written as.
TEST(DevelopedExport, developed_files_get_the_mode_the_umask_allows) {
  korvi::testing::TempDir dir;
  const std::filesystem::path rawFile = dir / "IMG_1.CR3";
  touch(rawFile);
  const mode_t before = ::umask(027);
  const raw::HeskAdjustValues rest;
  const raw::HeskImageRef image = ramp(16, 8);
  struct Case {
    int mode;
    const char* status;
    const char* file;
  };
  const Case cases[] = {
      {1, "Saved: IMG_1_dev.tif", "IMG_1_dev.tif"},
      {raw::kHeskDevelopedPQ, "Saved HDR: IMG_1_dev_hdr.heic", "IMG_1_dev_hdr.heic"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(HeskSaveDeveloped(image, rest, false, {}, c.mode, rawFile, nullptr), c.status);
    struct stat info {};
    ASSERT_EQ(::stat((dir / c.file).c_str(), &info), 0) << c.file;
    EXPECT_EQ(info.st_mode & 0777, 0640u) << c.file;
  }
  ::umask(before);
}

// The save footer's two rows of three buttons, and the full-width one under
// them when the host names a primary action; the scrolling part ends where
// the footer starts.
TEST(DevelopedExport, the_save_footer_lays_out_two_rows_and_the_primary_row) {
  const auto layout = [](bool hidden, bool primary) {
    HeskRawLayoutInput in;
    in.width = 1200;
    in.height = 900;
    in.saveFooterHidden = hidden;
    in.primaryAction = primary;
    return HeskComputeRawLayout(in);
  };
  const auto ltrb = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
  const double g = (1184.0 - 936 - 16) / 3;
  const HeskRawLayout two = layout(false, false), three = layout(false, true), hidden = layout(true, false);
  struct Case {
    const char* what;
    QRectF got, want;
  };
  const Case cases[] = {
      {"the footer is 80 high", two.footerRect, ltrb(920, 820, 1200, 900)},
      {"Reset all starts the top row", two.resetAllButton, ltrb(936, 828, 936 + g, 856)},
      {"Cancel in the middle", two.cancelButton, ltrb(944 + g, 828, 944 + 2 * g, 856)},
      {"Save ends it", two.saveButton, ltrb(952 + 2 * g, 828, 1184, 856)},
      {"Save TIFF starts the lower row", two.saveTiffButton, ltrb(936, 862, 936 + g, 890)},
      {"Save HDR", two.saveHdrButton, ltrb(944 + g, 862, 944 + 2 * g, 890)},
      {"Save Alias", two.saveAliasButton, ltrb(952 + 2 * g, 862, 1184, 890)},
      {"no primary row", two.saveTiffSrgbButton, QRectF()},
      {"the viewport ends at the footer", two.viewportRect, ltrb(920, 350, 1200, 820)},
      {"with a primary action the footer is 114 high", three.footerRect, ltrb(920, 786, 1200, 900)},
      {"the primary row spans the panel", three.saveTiffSrgbButton, ltrb(936, 862, 1184, 890)},
      {"the rows move up with it", three.saveTiffButton, ltrb(936, 828, 936 + g, 856)},
      {"hidden, Reset all alone", hidden.resetAllButton, ltrb(936, 862, 1184, 890)},
      {"hidden, no Save TIFF", hidden.saveTiffButton, QRectF()},
      {"hidden, no Cancel", hidden.cancelButton, QRectF()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(std::abs(c.got.left() - c.want.left()) + std::abs(c.got.top() - c.want.top()) +
                  std::abs(c.got.right() - c.want.right()) + std::abs(c.got.bottom() - c.want.bottom()),
              1e-9);
  }
  // The buttons' codes reach their rectangles.
  for (const auto& [code, rect] : {std::pair{2, two.saveTiffButton}, {3, two.saveButton}, {6, two.saveHdrButton},
                                   {29, two.saveAliasButton}, {30, two.cancelButton}})
    EXPECT_EQ(HeskButtonRect(two, code), rect) << code;
}

// The view's own footer: its six buttons, Save TIFF reading "Saving…" and
// the save buttons disabled while a save runs, the status pill's text and
// progress bar drawn from the save's progress, the footer's Save TIFF
// writing the TIFF in the output profile and Save HDR the HEIC; a hidden
// footer holds Reset all alone.
TEST(DevelopedExport, the_view_s_footer_and_status_pill_follow_a_save) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  QImage picture(1600, 1200, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, 120));
  const std::filesystem::path file = dir / "picture.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
  HeskZoriVedEditView view(file);
  view.resize(1200, 900);
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 60s))
      << view.status();
  int closed = 0, cancelled = 0, aliased = 0;
  view.onClose = [&] { ++closed; };
  view.onSaveAlias = [&] { ++aliased; };

  struct Shown {
    int code;
    std::string label;
    bool enabled;
  };
  const auto footer = [&] {
    std::vector<Shown> shown;
    for (const HeskFooterButton& b : HeskFooterButtons(view.currentLayout(), HeskRawViewPainter::panelPaintState(view)))
      shown.push_back({b.code, b.label, b.enabled});
    return shown;
  };
  const auto same = [](const std::vector<Shown>& got, const std::vector<Shown>& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
      if (got[i].code != want[i].code || got[i].label != want[i].label || got[i].enabled != want[i].enabled)
        return false;
    return true;
  };
  const auto click = [&](int code) {
    const QPointF at = HeskButtonRect(view.currentLayout(), code).center();
    view.pointer().press(at, 1, {});
    view.pointer().release(at, {});
  };
  EXPECT_TRUE(same(footer(), {{1, "Reset all", true},
                              {2, "Save TIFF", true},
                              {6, "Save HDR", true},
                              {29, "Save Alias", true},
                              {30, "Cancel", true},
                              {3, "Save", true}}));
  // Idle, the pill names the picture's size (a PNG has no camera line).
  EXPECT_EQ(HeskRawViewPainter::statusPill(view, view.currentLayout()).text, "1600 × 1200");

  // Save TIFF writes the output profile's TIFF, here Display P3.
  const std::vector<std::uint8_t> p3 =
      photodoc::color::standard_rgb_profile(*photodoc::color::standard_rgb_space("Display P3"));
  std::ofstream(dir / "p3.icc", std::ios::binary).write(reinterpret_cast<const char*>(p3.data()), std::streamsize(p3.size()));
  view.outputProfiles().setColorProfileNames({"sRGB (default)", "Display P3"}, {"", (dir / "p3.icc").string()});
  view.outputProfiles().selectProfileIndex(1);
  ASSERT_EQ(view.outputProfiles().selectedICC(), p3);
  click(2);
  ASSERT_TRUE(view.session().saving());
  const std::vector<Shown> whileSaving = {{1, "Reset all", true},      {2, "Saving\u2026", false},
                                          {6, "Save HDR", false},      {29, "Save Alias", false},
                                          {30, "Cancel", true},        {3, "Save", true}};
  EXPECT_TRUE(same(footer(), whileSaving));
  // Disabled: neither another save nor the alias.
  click(29);
  click(6);
  EXPECT_EQ(aliased, 0);
  HeskRawStatusPill pill = HeskRawViewPainter::statusPill(view, view.currentLayout());
  EXPECT_EQ(pill.text, "Saving\u2026 0%");
  EXPECT_EQ(pill.progress.width(), 0);
  // Part way: the text rounds the fraction, the bar under the pill is as
  // long as the fraction of the pill and drawn in the accent. A save whose
  // progress and end land in one pass of the event loop is tried again.
  bool seen = false;
  std::string saved = "picture_dev.tif";
  for (int attempt = 1; attempt <= 3 && !seen; ++attempt) {
    if (attempt > 1) {
      saved = "picture_dev " + std::to_string(attempt) + ".tif";
      click(2);
      ASSERT_TRUE(view.session().saving());
    }
    ASSERT_TRUE(run_events_until([&] { return !view.session().saving() || view.session().saveProgress() > 0.2f; }, 60s));
    if (view.session().saving()) {
      seen = true;
      const float f = view.session().saveProgress();
      pill = HeskRawViewPainter::statusPill(view, view.currentLayout());
      EXPECT_EQ(pill.text, "Saving\u2026 " + std::to_string(int(std::lround(f * 100))) + "%");
      EXPECT_DOUBLE_EQ(pill.progress.top(), pill.pill.bottom() + 4);
      EXPECT_DOUBLE_EQ(pill.progress.height(), 3);
      EXPECT_DOUBLE_EQ(pill.progress.left(), pill.pill.left());
      EXPECT_NEAR(pill.progress.width(), pill.pill.width() * f, 1e-6);
      EXPECT_TRUE(same(footer(), whileSaving));
      const QImage drawn = view.grab().toImage();
      const QPoint inBar = QPointF(pill.progress.left() + 1, pill.progress.center().y()).toPoint();
      EXPECT_EQ(drawn.pixelColor(inBar).rgb() & 0xFFFFFF, 0xFFCC00u);
    }
    ASSERT_TRUE(run_events_until([&] { return !view.session().saving(); }, 60s));
    EXPECT_EQ(view.status(), "Saved: " + saved);
  }
  EXPECT_TRUE(seen) << "no save was seen part way";
  EXPECT_TRUE(HeskRawViewPainter::statusPill(view, view.currentLayout()).progress.isEmpty());
  ReadBack got;
  ASSERT_TRUE(read_tiff(dir / saved, &got));
  EXPECT_EQ(got.icc, p3);

  click(6);
  ASSERT_TRUE(view.session().saving());
  ASSERT_TRUE(run_events_until([&] { return !view.session().saving(); }, 120s));
  EXPECT_EQ(view.status(), "Saved HDR: picture_dev_hdr.heic");
  EXPECT_GT(std::filesystem::file_size(dir / "picture_dev_hdr.heic"), 100u);

  // Save closes; Cancel closes without its own block; Save Alias asks the host.
  click(3);
  EXPECT_EQ(closed, 1);
  click(30);
  EXPECT_EQ(closed, 2);
  view.onCancel = [&] { ++cancelled; };
  click(30);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(closed, 2);
  click(29);
  EXPECT_EQ(aliased, 1);
  // Without a host taking it, Save Alias is drawn disabled.
  view.onSaveAlias = nullptr;
  EXPECT_TRUE(same(footer(), {{1, "Reset all", true},
                              {2, "Save TIFF", true},
                              {6, "Save HDR", true},
                              {29, "Save Alias", false},
                              {30, "Cancel", true},
                              {3, "Save", true}}));

  // Hidden, the footer is Reset all alone, and the scrolling part reaches
  // 34 points further down.
  const double bottom = view.currentLayout().viewportRect.bottom();
  view.setSaveFooterHidden(true);
  EXPECT_TRUE(same(footer(), {{1, "Reset all", true}}));
  EXPECT_DOUBLE_EQ(view.currentLayout().viewportRect.bottom(), bottom + 34);
  EXPECT_TRUE(HeskButtonRect(view.currentLayout(), 2).isEmpty());
}

// Ctrl+S on the real camera file: the TIFF holds the full develop's pixels
// and frame, and outside programs read it.
TEST(DevelopedExport, snapshots_and_ctrl_s_write_the_full_develop_framed_and_peers_read_it) {
  if (kCameraFile.empty()) GTEST_SKIP() << "no camera file";
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "IMG_6D.dng";
  std::filesystem::copy_file(kCameraFile, file);
  HeskZoriVedEditView view(file);
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes(); }, 90s)) << view.status();
  HeskDevelopedPixels full;
  bool landed = false;
  view.developedPixelsWithCompletion([&](HeskDevelopedPixels p) { full = std::move(p), landed = true; });
  ASSERT_TRUE(run_events_until([&] { return landed; }, 90s));
  ASSERT_TRUE(full.pixels);

  // Snapshots: none at once for a long edge of 0; never enlarged; a
  // plug-in's pass shows, and its failure still gives the plain develop.
  bool answered = false;
  view.develop().developedSnapshotWithLongEdge(0, [&](QImage i) { answered = i.isNull(); });
  EXPECT_TRUE(answered) << "synchronous null";
  struct Snap {
    const char* name;
    int edge;
    const char* plugin;
    std::string error;
  };
  const Snap snaps[] = {
      {"preset thumbnail", 320, "", ""},
      {"larger than the raster", 100000, "", ""},
      {"a plug-in that inverts", 320, "org.example.invert", ""},
      {"a plug-in that fails", 320, "org.example.broken", "OFX disabled in this build"},
  };
  std::vector<QImage> shots;
  for (const Snap& c : snaps) {
    view.onRenderOFXPlugin = [&c](const std::string&, float* rgba, int w, int h, const nlohmann::json&) {
      if (!c.error.empty()) return c.error;
      for (std::size_t i = 0; i < std::size_t(w) * h * 4; ++i)
        if (i % 4 != 3) rgba[i] = 1.0f - rgba[i];
      return std::string();
    };
    view.setOFXPlugin(c.plugin, nlohmann::json::object());
    QImage shot;
    bool got = false;
    view.develop().developedSnapshotWithLongEdge(c.edge, [&](QImage i) { shot = std::move(i), got = true; });
    ASSERT_TRUE(run_events_until([&] { return got; }, 60s)) << c.name;
    ASSERT_FALSE(shot.isNull()) << c.name;
    EXPECT_EQ(shot.colorSpace(), QColorSpace(QColorSpace::SRgb)) << c.name;
    shots.push_back(shot);
  }
  view.setOFXPlugin("", nlohmann::json::object());
  EXPECT_EQ(std::max(shots[0].width(), shots[0].height()), 320);
  // The whole raster, not the crop the develop applies.
  EXPECT_EQ(std::max(shots[1].width(), shots[1].height()), 1224);
  EXPECT_EQ(shots[3], shots[0]);
  // The inverted pass: a pixel's level and its inverse add up to 255 within dithering.
  const QColor plain = shots[0].pixelColor(100, 60), inverted = shots[2].pixelColor(100, 60);
  EXPECT_NEAR(plain.red() + inverted.red(), 255, 2);
  EXPECT_NEAR(plain.green() + inverted.green(), 255, 2);

  QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
  QCoreApplication::sendEvent(&view, &press);
  EXPECT_TRUE(view.session().saving());
  // A second request while saving is ignored.
  view.develop().saveDevelopedTIFF();
  ASSERT_TRUE(run_events_until([&] { return !view.session().saving(); }, 120s));
  EXPECT_EQ(view.status(), "Saved: IMG_6D_dev.tif");
  EXPECT_EQ(view.session().saveProgress(), -1.0f);
  EXPECT_FALSE(std::filesystem::exists(dir / "IMG_6D_dev 2.tif"));

  ReadBack got;
  ASSERT_TRUE(read_tiff(dir / "IMG_6D_dev.tif", &got));
  ASSERT_EQ(int(got.width), full.width);
  ASSERT_EQ(int(got.height), full.height);
  const auto* rows = reinterpret_cast<const std::uint16_t*>(full.pixels->data());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < std::size_t(full.width) * full.height; ++i)
    for (int c = 0; c < 3; ++c) differing += got.rgb[i * 3 + c] != rows[i * 4 + c];
  EXPECT_EQ(differing, 0u);
  if (korvi::testing::program_on_path("tiffinfo")) {
    std::string info;
    ASSERT_TRUE(korvi::testing::run_program_output({"tiffinfo", (dir / "IMG_6D_dev.tif").string()}, &info));
    EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
    EXPECT_NE(info.find("ICC Profile"), std::string::npos) << info;
  }
  if (korvi::testing::program_on_path("tificc")) {
    // sRGB to sRGB through Little CMS's own TIFF tool keeps every level
    // within rounding.
    const std::filesystem::path back = dir / "back.tif";
    ASSERT_TRUE(korvi::testing::run_program({"tificc", "-e", "-w16", (dir / "IMG_6D_dev.tif").string(), back.string()}));
    ReadBack round;
    ASSERT_TRUE(read_tiff(back, &round));
    ASSERT_EQ(round.rgb.size(), got.rgb.size());
    int most = 0;
    for (std::size_t i = 0; i < got.rgb.size(); ++i) most = std::max(most, std::abs(int(round.rgb[i]) - int(got.rgb[i])));
    EXPECT_LE(most, 2 * 257);
  }
}

}  // namespace
}  // namespace brenlow
