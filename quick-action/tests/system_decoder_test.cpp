// The system decoder's images as the Quick Action's bitmaps: palettes,
// floats and deep gray read as the picture they were made from, and JPEG XL
// turned as its codestream records.

#include <gtest/gtest.h>

#include <jxl/encode.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "quick-action/tests/test_images.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace quickaction {
namespace {

using testing::read_back;

// The first test has ImageMagick draw a twelve-colour gradient, convert it to four formats, and
// compares each decoded file with the decoded source pixel by pixel. The second encodes a tiny
// grey JPEG XL with libjxl once per orientation and checks the order in which the samples come
// back. Both go through read_back, so format detection is exercised along with decoding. The first
// is skipped when the convert tool cannot be found; the second needs no outside program.
TEST(SystemDecoder, palette_float_and_deep_gray_files_read_as_their_source) {
  if (!korvi::testing::program_on_path(testing::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  const std::filesystem::path source = dir / "source.png";
  ASSERT_TRUE(korvi::testing::run_program(
      {testing::kConvert, "-size", "37x21", "gradient:red-blue", "-colors", "12", "PNG24:" + source.string()}));
  struct Case {
    const char* file;
    std::vector<std::string> options;  // before the output
    bool gray;
    // Zero demands an exact match, which the palette files can meet because twelve colours fit a
    // palette without loss.
    double tolerance;  // a share of full scale
  };
  const Case cases[] = {
      {"palette.png", {"-type", "Palette"}, false, 0},
      {"still.gif", {}, false, 0},
      {"float.tiff", {"-type", "TrueColor", "-define", "quantum:format=floating-point", "-depth", "32"}, false, 1.0 / 255},
      {"deep-gray.png", {"-colorspace", "gray", "-depth", "16"}, true, 1.0 / 255},
  };
  // The reference is decoded by the same readers, from a plain 24-bit PNG, so the test compares
  // the formats with one another.
  const Bitmap expected = read_back(source).image;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> argv = {testing::kConvert, source.string()};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back((dir / c.file).string());
    ASSERT_TRUE(korvi::testing::run_program(argv));
    const Bitmap ours = read_back(dir / c.file).image;
    // The size is asserted before the loops because the same x and y also index the expected
    // bitmap.
    ASSERT_EQ(ours.width, 37);
    ASSERT_EQ(ours.height, 21);
    EXPECT_FALSE(ours.alpha);
    ASSERT_EQ(ours.model(), c.gray ? ColorModel::gray : ColorModel::rgb);
    double worst = 0;
    for (int y = 0; y < ours.height; ++y) {
      for (int x = 0; x < ours.width; ++x) {
        const auto got = testing::pixel(ours, x, y), want = testing::pixel(expected, x, y);
        // Dividing by the full scale of the decoded depth lets a 16-bit result be compared with
        // the 8-bit source.
        const double top = ours.bits == 16 ? 65535.0 : 255.0;
        if (c.gray) {
          // Gray of the gradient: between its darkest and lightest colour channel.
          const double v = got[0] / top;
          const double lo = *std::min_element(want.begin(), want.end()) / 255.0;
          const double hi = *std::max_element(want.begin(), want.end()) / 255.0;
          // This is the distance outside the range lo to hi. Inside it both differences are zero
          // or negative, so worst stays as it was.
          worst = std::max(worst, std::max(lo - v, v - hi));
          continue;
        }
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(got[k] / top - want[k] / 255.0));
      }
    }
    EXPECT_LE(worst, c.tolerance);
    if (c.gray) EXPECT_EQ(ours.bits, 16);
  }
}

// A 3 x 2 picture whose samples count 0, 40, 80, ... row after row, stored
// losslessly with the given orientation in its codestream.
std::vector<std::uint8_t> oriented_jxl(int orientation) {
  // The deleter frees the encoder on return, and the frame settings made from it go with it.
  std::unique_ptr<JxlEncoder, void (*)(JxlEncoder*)> enc(JxlEncoderCreate(nullptr), JxlEncoderDestroy);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = 3;
  info.ysize = 2;
  info.bits_per_sample = 8;
  info.num_color_channels = 1;
  // libjxl needs the original profile kept for a lossless frame; otherwise the samples could not
  // be compared exactly.
  info.uses_original_profile = JXL_TRUE;
  info.orientation = static_cast<JxlOrientation>(orientation);
  JxlColorEncoding gray;
  JxlColorEncodingSetToSRGB(&gray, JXL_TRUE);
  const std::uint8_t samples[6] = {0, 40, 80, 120, 160, 200};
  const JxlPixelFormat format{1, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  JxlEncoderFrameSettings* settings = nullptr;
  // The chain stops at the first failing call, and its order matters: the basic info and colour
  // encoding must be set before a frame is added.
  const bool ok = JxlEncoderSetBasicInfo(enc.get(), &info) == JXL_ENC_SUCCESS &&
                  JxlEncoderSetColorEncoding(enc.get(), &gray) == JXL_ENC_SUCCESS &&
                  (settings = JxlEncoderFrameSettingsCreate(enc.get(), nullptr)) != nullptr &&
                  JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS &&
                  JxlEncoderAddImageFrame(settings, &format, samples, sizeof samples) == JXL_ENC_SUCCESS;
  EXPECT_TRUE(ok);
  // Closing the input tells the encoder that no more frames follow, so the next call can finish
  // the stream.
  JxlEncoderCloseInput(enc.get());
  std::vector<std::uint8_t> out(1 << 12);
  std::uint8_t* next = out.data();
  std::size_t avail = out.size();
  // Success also means that the whole stream fitted the 4096-byte buffer. The call moves next
  // forward, and the resize below cuts the vector to the bytes written.
  EXPECT_EQ(JxlEncoderProcessOutput(enc.get(), &next, &avail), JXL_ENC_SUCCESS);
  out.resize(static_cast<std::size_t>(next - out.data()));
  return out;
}

TEST(SystemDecoder, jpeg_xl_pixels_are_turned_as_the_codestream_records) {
  // Stored:  0  40  80
  //        120 160 200
  struct Case {
    int orientation;
    int width;
    std::vector<std::uint32_t> shown;  // row after row
  };
  // Orientations 5 to 8 swap the sides, so the width becomes 2. Orientation 6 is a quarter turn
  // clockwise: the first row shown is the left stored column read upwards, 120 then 0.
  const Case cases[] = {
      {1, 3, {0, 40, 80, 120, 160, 200}},  {2, 3, {80, 40, 0, 200, 160, 120}}, {3, 3, {200, 160, 120, 80, 40, 0}},
      {4, 3, {120, 160, 200, 0, 40, 80}},  {5, 2, {0, 120, 40, 160, 80, 200}}, {6, 2, {120, 0, 160, 40, 200, 80}},
      {7, 2, {200, 80, 160, 40, 120, 0}}, {8, 2, {80, 200, 40, 160, 0, 120}},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::filesystem::path file = dir / ("turned" + std::to_string(c.orientation) + ".jxl");
    testing::write_bytes(file, oriented_jxl(c.orientation));
    const DecodedFrame frame = read_back(file);
    ASSERT_EQ(frame.image.width, c.width);
    EXPECT_TRUE(frame.oriented) << "no orientation tag may be carried over";
    std::vector<std::uint32_t> shown;
    for (int y = 0; y < frame.image.height; ++y) {
      for (int x = 0; x < frame.image.width; ++x) shown.push_back(testing::pixel(frame.image, x, y)[0]);
    }
    // Comparing the whole list also checks the height: six samples at width 2 mean three rows.
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace
}  // namespace quickaction
