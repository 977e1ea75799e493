// The develop preview through the selected output profile: the developed
// numbers are taken as being in the profile and shown on the sRGB display
// (then through the host's display lattice), the default entry shows the
// develop as it is, and an area too large for the offscreen surface is left
// to the caller.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskOutputProfiles.h"
#include "Brenlow/camera-raw/HeskProfilePass.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/qt_test_app.h"
#include "raster-colour/standard_rgb_profiles.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> space_icc(const char* name) {
  return photodoc::color::standard_rgb_profile(*photodoc::color::standard_rgb_space(name));
}

// The develop's numbers read in `icc` and written for an sRGB display, as
// Little CMS converts them in floats.
struct ShownOnSRGB {
  explicit ShownOnSRGB(const std::vector<std::uint8_t>& icc) {
    cmsHPROFILE from = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    transform = cmsCreateTransform(from, TYPE_RGB_FLT, srgb, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(from);
    cmsCloseProfile(srgb);
  }
  ~ShownOnSRGB() {
    if (transform) cmsDeleteTransform(transform);
  }
  QRgb operator()(QRgb c) const {
    float in[3] = {qRed(c) / 255.0f, qGreen(c) / 255.0f, qBlue(c) / 255.0f}, out[3] = {};
    cmsDoTransform(transform, in, out, 1);
    const auto level = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return qRgb(level(out[0]), level(out[1]), level(out[2]));
  }
  cmsHTRANSFORM transform = nullptr;
};

int distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A host lattice that turns the channels round (r, g, b) -> (b, r, g): not
// the same before and after a conversion, so the order shows.
constexpr int kLatticeSize = 2;
std::vector<float> turning_lattice() {
  std::vector<float> lattice;
  for (int b = 0; b < kLatticeSize; ++b)
    for (int g = 0; g < kLatticeSize; ++g)
      for (int r = 0; r < kLatticeSize; ++r) lattice.insert(lattice.end(), {float(b), float(r), float(g)});
  return lattice;
}
QRgb turned(QRgb c) { return qRgb(qBlue(c), qRed(c), qGreen(c)); }

// Flat patches, so the picture's scaling leaves their middles alone.
constexpr int kPatch = 160, kColumns = 4, kRows = 2;
const QRgb kPatches[kColumns * kRows] = {qRgb(200, 40, 40),  qRgb(40, 180, 60),  qRgb(50, 60, 200),
                                         qRgb(128, 128, 128), qRgb(230, 200, 60), qRgb(30, 30, 30),
                                         qRgb(235, 235, 235), qRgb(180, 90, 200)};

std::filesystem::path patches_picture(const korvi::testing::TempDir& dir) {
  QImage image(kPatch * kColumns, kPatch * kRows, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, kPatches[(y / kPatch) * kColumns + x / kPatch]);
  const std::filesystem::path file = dir / "patches.png";
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
  return file;
}

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(DevelopProfilePreview, the_preview_shows_the_develop_taken_in_the_chosen_profile) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> adobe = space_icc("AdobeRGB1998"), romm = space_icc("ROMM RGB");
  ASSERT_FALSE(adobe.empty());
  ASSERT_FALSE(romm.empty());
  write_bytes(dir / "adobe.icc", adobe);
  write_bytes(dir / "romm.icc", romm);
  HeskZoriVedEditView view(patches_picture(dir));
  view.setPanelRowsHidden(true);
  view.resize(1200, 900);
  view.show();
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 30s)) << view.status();
  view.outputProfiles().setColorProfileNames({HeskOutputProfiles::kDefaultName, "Adobe RGB", "ROMM RGB"},
                                             {"", (dir / "adobe.icc").string(), (dir / "romm.icc").string()});
  const ShownOnSRGB fromAdobe(adobe), fromRomm(romm);

  struct Case {
    const char* what;
    int entry;
    bool lattice;
    const ShownOnSRGB* shown;  // null: the develop as it is
  };
  const Case cases[] = {
      {"the default entry", 0, false, nullptr},
      {"Adobe RGB", 1, false, &fromAdobe},
      {"ROMM RGB", 2, false, &fromRomm},
      {"ROMM RGB under the host's lattice", 2, true, &fromRomm},
      {"the default entry under the host's lattice", 0, true, nullptr},
      {"back to the default entry", 0, false, nullptr},
  };
  bool lattice = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every choice develops again; the frame is read once that landed.
    const qint64 before = view.develop().developedPreview().cacheKey();
    if (c.lattice != lattice) view.setHostDisplayLUT(c.lattice ? turning_lattice() : std::vector<float>{}, kLatticeSize);
    lattice = c.lattice;
    view.outputProfiles().selectProfileIndex(c.entry);
    ASSERT_TRUE(run_events_until([&] { return view.develop().developedPreview().cacheKey() != before; }, 30s));
    run_events_for(50ms);
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage developed = view.develop().developedPreview().convertToFormat(QImage::Format_RGB32);
    const QRectF rect = view.pictureRectInView();
    ASSERT_FALSE(rect.isEmpty());
    bool wideMoves = false;
    for (int i = 0; i < kColumns * kRows; ++i) {
      SCOPED_TRACE(i);
      const double u = (i % kColumns + 0.5) / kColumns, v = (i / kColumns + 0.5) / kRows;
      const QRgb dev = developed.pixel(int(u * developed.width()), int(v * developed.height()));
      QRgb expected = c.shown ? (*c.shown)(dev) : dev;
      // Through a profile the lattice follows the conversion; without one
      // the develop already holds it.
      if (c.shown && c.lattice) expected = turned(expected);
      const QRgb got = shot.pixel(int(rect.left() + u * rect.width()), int(rect.top() + v * rect.height()));
      EXPECT_LE(distance(got, expected), 3) << std::hex << "got " << got << ", expected " << expected << " from "
                                            << dev;
      if (c.shown && distance((*c.shown)(dev), dev) > 12) wideMoves = true;
    }
    // The fixture is worth its name: a wide profile moves saturated colours.
    if (c.shown) EXPECT_TRUE(wideMoves);
  }
}

// The pass alone on a small canvas: a solid picture in a marker's ground.
struct ProfilePassArea : ::testing::Test {
  void SetUp() override {
    ensure_qt_test_application();
    picture.fill(QColor(200, 40, 40));
  }
  QImage canvas(int w = 64, int h = 64) const {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kGround);
    return image;
  }
  static constexpr QRgb kGround = 0xFF102030;
  QImage picture{8, 8, QImage::Format_RGBA8888};
  std::vector<std::uint8_t> romm = space_icc("ROMM RGB");
  HeskProfilePass pass;
};

TEST_F(ProfilePassArea, the_device_area_decides_whether_the_pass_draws) {
  const std::vector<std::uint8_t> none;
  struct Case {
    const char* what;
    QRectF dst, clip;
    double scale;
    const std::vector<std::uint8_t>* icc;
    bool draws;     // what the pass answers
    QSize surface;  // the surface it holds after, 0 x 0 for none
  };
  const Case cases[] = {
      {"an area the canvas shows", {10, 10, 20, 20}, {0, 0, 64, 64}, 1, &romm, true, {20, 20}},
      {"the clip's part of it", {10, 10, 20, 20}, {0, 0, 15.5, 64}, 1, &romm, true, {6, 20}},
      {"device pixels at twice the points", {10, 10, 20, 20}, {0, 0, 64, 64}, 2, &romm, true, {40, 40}},
      {"a side of 16384 device pixels", {0, 0, 16384, 2}, {0, 0, 16384, 2}, 1, &romm, true, {16384, 2}},
      {"a side past 16384 points", {0, 0, 16385, 2}, {0, 0, 16385, 2}, 1, &romm, false, {0, 0}},
      {"a side past 16384 device pixels", {0, 0, 8193, 2}, {0, 0, 8193, 2}, 2, &romm, false, {0, 0}},
      {"a clip the picture misses", {10, 10, 20, 20}, {40, 40, 10, 10}, 1, &romm, true, {0, 0}},
      {"no profile", {10, 10, 20, 20}, {0, 0, 64, 64}, 1, &none, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeskProfilePass fresh;
    QImage target = canvas();
    bool draws = false;
    {
      QPainter g(&target);
      draws = fresh.draw(g, {&picture, c.dst, c.clip, c.scale, c.icc, nullptr, 0});
    }
    EXPECT_EQ(draws, c.draws);
    EXPECT_EQ(fresh.surfaceSize(), c.surface);
    // Refused or empty, the canvas is left for the caller.
    if (!c.draws || c.surface.isEmpty()) EXPECT_EQ(target, canvas());
  }
}

TEST_F(ProfilePassArea, the_surface_lives_from_frame_to_frame_and_follows_the_picture_and_the_size) {
  const ShownOnSRGB fromRomm(romm);
  const QRectF dst(10, 10, 20, 20), all(0, 0, 64, 64);
  const auto frame = [&](const QImage& shown, const QRectF& where) {
    QImage target = canvas();
    QPainter g(&target);
    EXPECT_TRUE(pass.draw(g, {&shown, where, all, 1, &romm, nullptr, 0}));
    g.end();
    return target;
  };
  const QImage first = frame(picture, dst);
  EXPECT_LE(distance(first.pixel(20, 20), fromRomm(qRgb(200, 40, 40))), 3);
  EXPECT_EQ(first.pixel(5, 5), kGround);
  // The same frame again is the same picture.
  EXPECT_EQ(frame(picture, dst), first);
  // A new develop of the same size is drawn, not the last one.
  QImage green(8, 8, QImage::Format_RGBA8888);
  green.fill(QColor(40, 180, 60));
  EXPECT_LE(distance(frame(green, dst).pixel(20, 20), fromRomm(qRgb(40, 180, 60))), 3);
  // Moved and grown: the surface is replaced at the new size.
  const QImage moved = frame(green, QRectF(30, 30, 30, 30));
  EXPECT_EQ(pass.surfaceSize(), QSize(30, 30));
  EXPECT_LE(distance(moved.pixel(45, 45), fromRomm(qRgb(40, 180, 60))), 3);
  EXPECT_EQ(moved.pixel(20, 20), kGround);
}

}  // namespace
}  // namespace brenlow
