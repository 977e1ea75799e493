// The develop view against other programs: sidecars exiftool writes seed
// the sliders; the Straighten angle and a sidecar's crop give what
// ImageMagick's rotation and crop make of the neutral develop; the develop
// at rest keeps a photograph's pixels below the highlight shoulder, from an
// 8-bit PNG and from a 16-bit TIFF that ImageMagick wrote.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kPhoto = "/usr/lib/python3/dist-packages/skimage/data/coffee.png";
// An empty path means no camera file was found, and the sidecar test then skips instead of
// failing.
const std::filesystem::path kCameraFile = camera_file();

// Waits for the full-resolution picture, then for the callback that hands over the pixels, running
// the event loop both times. The checks are EXPECT because the function returns a value, which
// gtest's ASSERT does not allow; a timeout is recorded and execution goes on, so callers assert on
// the pixels where they read them directly.
HeskDevelopedPixels develop(HeskZoriVedEditView& view, bool eightBit) {
  EXPECT_TRUE(run_events_until([&] { return view.session().haveFullRes(); }, 60s)) << view.status();
  HeskDevelopedPixels got;
  bool landed = false;
  view.developedPixelsInEightBit(eightBit, nullptr, [&](HeskDevelopedPixels p) { got = std::move(p), landed = true; });
  EXPECT_TRUE(run_events_until([&] { return landed; }, 60s));
  return got;
}

// 8-bit develops as RGBA8888, 16-bit ones as RGBA64.
QImage image_of(const HeskDevelopedPixels& p) {
  // Four 16-bit channels take 8 bytes a pixel and four 8-bit ones take 4: a row of 600 pixels is
  // 4800 bytes when deep and 2400 when not.
  const bool deep = p.rowBytes == p.width * 8;
  QImage image(p.width, p.height, deep ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
  // Copied row by row, since the source rows are rowBytes apart while QImage decides the spacing
  // of its own scan lines.
  for (int y = 0; y < p.height; ++y)
    std::copy_n(p.pixels->data() + std::size_t(y) * p.rowBytes, std::size_t(p.rowBytes), image.scanLine(y));
  return image;
}

// Both figures are in 8-bit levels per colour channel: most is the largest difference rounded to a
// whole level, mean the unrounded average. Alpha is not compared.
struct Difference {
  int most = 0;
  double mean = 0;
};

// Over the middle of both pictures, leaving `border` of each side out, in
// 8-bit levels.
Difference interior_difference(const QImage& a, const QImage& b, double border) {
  Difference d;
  // Pictures of different size cannot be compared pixel by pixel; 999 fails the callers' limits of
  // a few levels.
  if (a.size() != b.size()) return {999, 999};
  // With a border of 0.1, a 600 x 400 picture is compared over x from 60 to 539 and y from 40 to
  // 359.
  const int x0 = int(a.width() * border), x1 = a.width() - x0, y0 = int(a.height() * border), y1 = a.height() - y0;
  double sum = 0;
  long long count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // The channels are read as fractions, so two 16-bit pictures keep their finer steps. A
      // difference of 0.4 levels leaves most at 0 but still counts in the mean.
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      for (const double diff : {std::abs(p.redF() - q.redF()), std::abs(p.greenF() - q.greenF()),
                                std::abs(p.blueF() - q.blueF())}) {
        d.most = std::max(d.most, int(std::lround(diff * 255)));
        sum += diff * 255, ++count;
      }
    }
  // A border that leaves no pixels gives a mean of 0 instead of dividing by zero.
  d.mean = count ? double(sum) / count : 0;
  return d;
}

// Locale-free: the numbers go on ImageMagick's command line.
std::string text(double v) { return platform::format_fixed(v, 6); }

// Writes a sidecar with exiftool before the view is opened, then reads the state as soon as the
// constructor returns, with no events run in between: the seeding has to be complete by then.
TEST(DevelopOutsideCheck, exiftool_sidecars_seed_the_sliders_and_another_programs_kelvin_stays_out) {
  ensure_qt_test_application();
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  if (kCameraFile.empty()) GTEST_SKIP() << "the camera files are not there";
  korvi::testing::TempDir dir;
  // The shot is a copy in the temporary folder, so that the sidecar beside it does not land in the
  // folder of the camera files.
  const std::filesystem::path shot = dir / "shot.dng";
  std::filesystem::copy_file(kCameraFile, shot);
  std::string why;
  // The sidecar's name is the shot's whole name with .xmp added, shot.dng.xmp. Every value here
  // differs from the others, so a value that reaches the wrong slider shows, and GrainAmount is
  // past the slider's end on purpose.
  ASSERT_TRUE(korvi::testing::run_program({"exiftool", "-q", "-o", shot.string() + ".xmp", "-XMP-crs:Exposure2012=+0.5",
                                           "-XMP-crs:Temperature=5500", "-XMP-crs:Tint=+12", "-XMP-crs:Contrast2012=-20",
                                           "-XMP-crs:Sharpness=40", "-XMP-crs:GrainAmount=250"},
                                          {}, &why))
      << why;
  HeskZoriVedEditView view(shot);
  const HeskDevelopState& s = view.controls().state();
  // The indices are those of the adjust array: 0 takes Exposure2012, 3 Contrast2012, 12 Sharpness
  // and 11 GrainAmount.
  EXPECT_FLOAT_EQ(s.adjust[0], 0.5f);
  EXPECT_FLOAT_EQ(s.adjust[3], -20);
  EXPECT_FLOAT_EQ(s.adjust[12], 40);
  EXPECT_FLOAT_EQ(s.adjust[11], 100);  // clamped to the slider
  // Kelvin and another program's tint mean something else here.
  EXPECT_FLOAT_EQ(s.adjust[1], 0);
  EXPECT_FLOAT_EQ(s.adjust[2], 0);
  // The sidecar names neither switch, and both have to be on after it is read.
  EXPECT_TRUE(s.preserveHighlights && s.preserveColors);
}

// Compares three things with ImageMagick or the develop itself: the turned picture, the probe on
// the turned picture, and a crop read from a sidecar. ImageMagick is fed our own neutral develop,
// so the tone work is the same on both sides and what remains is geometry and resampling.
TEST(DevelopOutsideCheck, straighten_and_a_sidecar_crop_equal_imagemagick_on_the_neutral_develop) {
  ensure_qt_test_application();
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  if (!std::filesystem::exists(kPhoto)) GTEST_SKIP() << "the photographs of python3-skimage are not installed";
  korvi::testing::TempDir dir;
  // The rotation's photo softened first, so that the comparison weighs where
  // the turn puts the picture, not how the two resamplers treat a sharp edge.
  const std::filesystem::path photo = dir / "photo.png", cropped = dir / "cropped.png";
  std::string why;
  ASSERT_TRUE(korvi::testing::run_program({"convert", kPhoto.string(), "-blur", "0x2", photo.string()}, {}, &why))
      << why;
  std::filesystem::copy_file(kPhoto, cropped);
  // The edges are fractions of the width and height measured from the top left, so the crop keeps
  // 65 % of the width and 60 % of the height. An angle of 0 keeps rotation out of this half of the
  // test.
  ASSERT_TRUE(korvi::testing::run_program({"exiftool", "-q", "-o", cropped.string() + ".xmp", "-XMP-crs:HasCrop=True",
                                           "-XMP-crs:CropLeft=0.2", "-XMP-crs:CropTop=0.1", "-XMP-crs:CropRight=0.85",
                                           "-XMP-crs:CropBottom=0.7", "-XMP-crs:CropAngle=0"},
                                          {}, &why))
      << why;

  // In 16 bits, so that neither side rounds to 8 bits before the turn.
  HeskZoriVedEditView view(photo);
  // Developed before the angle is set, because the same view is turned afterwards and this result
  // is the input for ImageMagick.
  const HeskDevelopedPixels neutral = develop(view, false);
  ASSERT_TRUE(neutral.pixels);
  const QImage rest = image_of(neutral);
  const std::filesystem::path restFile = dir / "rest.png";
  ASSERT_TRUE(rest.save(QString::fromStdString(restFile.string())));

  const double degrees = 4;
  view.controls().setStraighten(float(degrees));
  const QImage turned = image_of(develop(view, false));
  const int w = rest.width(), h = rest.height();
  // Turning a picture inside its own frame bares the corners, so it is enlarged until it covers
  // the frame again. For 600 x 400 at 4° the width asks for (598.5 + 27.9) / 600 = 1.044 and the
  // height for (41.9 + 399.0) / 400 = 1.102; the larger one wins.
  const double a = degrees * std::numbers::pi / 180;
  const double scale = std::max((w * std::cos(a) + h * std::sin(a)) / w, (w * std::sin(a) + h * std::cos(a)) / h);
  const std::filesystem::path rotated = dir / "rotated.png";
  // Both resample in linear light.
  ASSERT_TRUE(korvi::testing::run_program({"convert", restFile.string(), "-colorspace", "RGB", "-virtual-pixel", "edge",
                                           "-interpolate", "bilinear", "-filter", "point", "-distort", "SRT",
                                           text(scale) + "," + text(degrees), "-colorspace", "sRGB", rotated.string()},
                                          {}, &why))
      << why;
  // Brought to the format of our own picture, whatever format the PNG loads as.
  const QImage theirs = QImage(QString::fromStdString(rotated.string())).convertToFormat(QImage::Format_RGBA64);
  // The outer tenth is left out, where ImageMagick's result may draw on the repeated edge pixels.
  const Difference turn = interior_difference(turned, theirs, 0.1);
  std::printf("straightened 4° beside ImageMagick's rotation: at most %d levels, mean %.3f\n", turn.most, turn.mean);
  EXPECT_LE(turn.most, 2);

  // The probe reads the straightened develop where the pointer shows it.
  view.resize(1200, 900);
  const QRectF preview = view.currentLayout().previewRect;
  // The view draws the picture at 96 % of the largest size that fits the preview, centred. The
  // test repeats that sum to know which point of the view shows which pixel.
  const double fit = std::min(preview.width() / w, preview.height() / h) * 0.96;
  const QPointF origin = preview.center() - QPointF(w * fit / 2, h * fit / 2);
  int probeMost = 0;
  for (const auto& [x, y] : {std::pair{150, 100}, std::pair{420, 130}, std::pair{200, 300}, std::pair{480, 320}}) {
    // The added half aims at the middle of the pixel, so that rounding cannot tip the probe into
    // its neighbour.
    view.pointer().probe(origin + QPointF((x + 0.5) * fit, (y + 0.5) * fit));
    int c[3] = {-1, -1, -1};
    // An empty probe text, as given off the picture, reads no numbers and stops the test here
    // instead of comparing the -1 values.
    ASSERT_EQ(std::sscanf(view.pointer().probeText().c_str(), "R %d  G %d  B %d", &c[0], &c[1], &c[2]), 3) << view.pointer().probeText();
    const QColor want = turned.pixelColor(x, y);
    const double ws[3] = {want.redF(), want.greenF(), want.blueF()};
    // The develop is 16-bit and the probe prints 8-bit levels, so the wanted value is scaled to
    // 255 and rounded before the two are subtracted.
    for (int k = 0; k < 3; ++k) probeMost = std::max(probeMost, int(std::abs(c[k] - std::lround(ws[k] * 255))));
  }
  std::printf("the probe beside the straightened develop: at most %d levels\n", probeMost);
  EXPECT_LE(probeMost, 3);

  // The crop half uses the photo without the blur: a crop on whole pixels resamples nothing, so
  // sharp edges do not disturb the comparison.
  HeskZoriVedEditView sharpView(kPhoto);
  const QImage sharp = image_of(develop(sharpView, true));
  const std::filesystem::path sharpFile = dir / "sharp.png";
  ASSERT_TRUE(sharp.save(QString::fromStdString(sharpFile.string())));
  HeskZoriVedEditView croppedView(cropped);
  const QImage ours = image_of(develop(croppedView, true));
  // Each edge is rounded to a pixel by itself and the size is their difference. A 600 x 400 photo
  // gives x from 120 to 510 and y from 40 to 280, which ImageMagick gets as 390x240+120+40.
  const int x0 = int(std::lround(0.2 * w)), y0 = int(std::lround(0.1 * h));
  const int x1 = int(std::lround(0.85 * w)), y1 = int(std::lround(0.7 * h));
  const std::filesystem::path cut = dir / "cut.png";
  // The +repage drops the canvas offset that -crop leaves on the picture.
  ASSERT_TRUE(korvi::testing::run_program({"convert", sharpFile.string(), "-crop",
                                           std::to_string(x1 - x0) + "x" + std::to_string(y1 - y0) + "+" +
                                               std::to_string(x0) + "+" + std::to_string(y0),
                                           "+repage", cut.string()},
                                          {}, &why))
      << why;
  const QImage theirCut = QImage(QString::fromStdString(cut.string())).convertToFormat(QImage::Format_RGBA8888);
  // Checked first so that a crop one pixel off reports both sizes rather than the 999 of
  // interior_difference.
  ASSERT_EQ(ours.size(), theirCut.size());
  const Difference crop = interior_difference(ours, theirCut, 0.1);
  std::printf("a sidecar's crop beside ImageMagick's crop: at most %d levels, mean %.3f\n", crop.most, crop.mean);
  EXPECT_LE(crop.most, 2);
}

// Decodes an sRGB value from 0..1 to linear light: 0.5 becomes about 0.214.
double linear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

TEST(DevelopOutsideCheck, the_develop_at_rest_keeps_a_photo_below_the_shoulder_in_8_and_16_bits) {
  ensure_qt_test_application();
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  if (!std::filesystem::exists(kPhoto)) GTEST_SKIP() << "the photographs of python3-skimage are not installed";
  korvi::testing::TempDir dir;
  const std::filesystem::path deep = dir / "photo16.tif";
  std::string why;
  // Going from 8 to 16 bits multiplies a level by 257, so the TIFF holds the same colours as the
  // PNG and both can be checked against one source.
  ASSERT_TRUE(korvi::testing::run_program({"convert", kPhoto.string(), "-depth", "16", deep.string()}, {}, &why)) << why;
  const QImage source = QImage(QString::fromStdString(kPhoto.string())).convertToFormat(QImage::Format_RGBA8888);
  for (const auto& [file, eightBit] : {std::pair{kPhoto, true}, std::pair{deep, false}}) {
    SCOPED_TRACE(file.filename().string());
    HeskZoriVedEditView view(file);
    const HeskDevelopedPixels got = develop(view, eightBit);
    ASSERT_TRUE(got.pixels);
    // The loops below read the source at the develop's coordinates, so the sizes must agree before
    // they start.
    ASSERT_EQ(got.width, source.width());
    ASSERT_EQ(got.height, source.height());
    double most = 0;
    long long counted = 0;
    for (int y = 0; y < got.height; ++y) {
      const std::uint8_t* row = got.pixels->data() + std::size_t(y) * got.rowBytes;
      for (int x = 0; x < got.width; ++x) {
        const QRgb s = source.pixel(x, y);
        const int in[3] = {qRed(s), qGreen(s), qBlue(s)};
        // The shoulder is judged in linear light by the brightest channel, and a pixel past it is
        // skipped whole. A linear 0.85 is level 237.4, so a pixel whose brightest channel is 237
        // is compared and one with 238 is not.
        if (linear(*std::max_element(in, in + 3) / 255.0) >= 0.85) continue;
        ++counted;
        for (int k = 0; k < 3; ++k) {
          // Dividing by 257 brings 16 bits back to 8-bit levels with the fraction kept: 25700 is
          // 100 and 65535 is 255.
          const double out = eightBit ? row[x * 4 + k]
                                      : reinterpret_cast<const std::uint16_t*>(row)[x * 4 + k] / 257.0;
          most = std::max(most, std::abs(out - in[k]));
        }
      }
    }
    std::printf("%s at rest: %lld pixels below the shoulder, at most %.2f levels off\n",
                file.filename().c_str(), counted, most);
    // Without this a picture with nothing below the shoulder would pass with no pixel compared.
    EXPECT_GT(counted, 0);
    EXPECT_LE(most, 1.0);
  }
}

}  // namespace
}  // namespace brenlow
