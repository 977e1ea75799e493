// The raw-decode bridge through its C interface, on DNGs shot from real
// photographs: pixels against the photograph and against other decoders,
// the quick road, orientation, metadata, previews and refusals.

#include "raw/decode/korvi_raw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/worker_pool.h"
#include "raw/decode/raw_decode_pipeline.h"
#include "raw/tests/support/dng_fixtures.h"
#include "testing/oiio_images.h"
#include "testing/programs.h"

namespace {

using rawtest::FloatPicture;

// Lets a unique_ptr release images through the C interface that made them, also when an ASSERT
// leaves a test early.
struct ImageFree {
  void operator()(KorviRawImage* p) const { korvi_raw_free_image(p); }
};
using RawImage = std::unique_ptr<KorviRawImage, ImageFree>;

// A quick of 0 asks for the full decode; 1 and 2 ask for the reduced one. A refused file gives an
// empty pointer.
RawImage decode(const std::filesystem::path& file, int quick) {
  return RawImage(korvi_raw_decode(file.c_str(), quick));
}

// Copies the samples, three floats per pixel without row padding, so the picture may outlive the
// image.
FloatPicture picture_of(const KorviRawImage& image) {
  FloatPicture p;
  p.width = image.width;
  p.height = image.height;
  p.rgb.assign(image.pixels, image.pixels + std::size_t(image.width) * std::size_t(image.height) * 3);
  return p;
}

// The truth turned as the decoder turns its pixels.
FloatPicture turned(const FloatPicture& in, int orientation) {
  FloatPicture out;
  // Orientations 5 to 8 exchange the axes, so a 600 x 400 picture comes out as 400 x 600.
  const bool swap = orientation >= 5 && orientation <= 8;
  out.width = swap ? in.height : in.width;
  out.height = swap ? in.width : in.height;
  out.rgb.resize(in.rgb.size());
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // For an output pixel the decoder's own mapping names the source pixel, given the size
      // before turning. Sharing that function means a comparison checks that the mapping was
      // applied, not that the mapping itself is right.
      const korvi::raw::SourcePixel s = korvi::raw::korvi_raw_orient_source(orientation, x, y, in.width, in.height);
      std::memcpy(out.rgb.data() + (std::size_t(y) * out.width + x) * 3, in.at(s.x, s.y), 3 * sizeof(float));
    }
  return out;
}

// Means of 2x2 blocks, as the quick road reduces.
FloatPicture halved(const FloatPicture& in) {
  // An odd last row or column is dropped by the integer division, which also keeps 2 * x + 1
  // inside the input.
  FloatPicture out;
  out.width = in.width / 2;
  out.height = in.height / 2;
  out.rgb.resize(std::size_t(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 3; ++c)
        out.rgb[(std::size_t(y) * out.width + x) * 3 + c] =
            0.25f * (in.at(2 * x, 2 * y)[c] + in.at(2 * x + 1, 2 * y)[c] + in.at(2 * x, 2 * y + 1)[c] +
                     in.at(2 * x + 1, 2 * y + 1)[c]);
  return out;
}

// Declares the fixture pointer in the test's own scope, so it cannot be wrapped in a block.
// GTEST_SKIP returns from the test, which is why this belongs in a test body and why the pointer
// may be used freely afterwards.
#define FIXTURE_OR_SKIP(var, name)                        \
  std::string skip_reason_##var;                          \
  const rawtest::DngFixture* var = rawtest::dng_fixture(name, &skip_reason_##var); \
  if (!var) GTEST_SKIP() << skip_reason_##var

// ASSERT needs a function returning void, so a failed read is recorded with EXPECT and the test
// goes on with whatever picture it has. The size checks in the callers then stop it.
FloatPicture truth_of(const rawtest::DngFixture& f) {
  FloatPicture t;
  EXPECT_TRUE(rawtest::read_truth(f.truth, &t));
  return t;
}

TEST(KorviRaw, a_bayer_file_decodes_to_the_photograph_it_was_shot_from) {
  FIXTURE_OR_SKIP(f, "bayer_plain");
  RawImage image = decode(f->dng, 0);
  ASSERT_TRUE(image);
  const FloatPicture truth = truth_of(*f);
  ASSERT_EQ(image->width, truth.width);
  ASSERT_EQ(image->height, truth.height);
  EXPECT_EQ(image->channels, 3);
  double gain = 0;
  // The fitted gain comes back through the last argument. It is checked on its own because a scale
  // error would otherwise be hidden by the fit.
  const double psnr = rawtest::encoded_psnr(picture_of(*image), truth, 6, 0.95f, &gain);
  // The white point and colour come out exactly; only the demosaic errs.
  EXPECT_NEAR(gain, 1.0, 0.01);
  EXPECT_GT(psnr, 30.0);
  // Runs over samples, not pixels, and uses ASSERT so that one bad decode does not print a failure
  // per sample.
  for (std::size_t i = 0; i < std::size_t(image->width) * image->height * 3; ++i) {
    ASSERT_TRUE(std::isfinite(image->pixels[i]));
    ASSERT_GE(image->pixels[i], 0.0f);
  }
}

// Takes the places where the photograph is well above white and checks that the decode kept them
// above 1 instead of cutting them off there.
TEST(KorviRaw, clipped_highlights_stay_above_one_and_the_default_crop_is_applied) {
  FIXTURE_OR_SKIP(f, "bayer");
  RawImage image = decode(f->dng, 0);
  ASSERT_TRUE(image);
  const FloatPicture truth = truth_of(*f);
  ASSERT_EQ(image->width, 588);
  ASSERT_EQ(image->height, 390);
  ASSERT_EQ(truth.width, 588);
  const FloatPicture got = picture_of(*image);
  int clipped = 0, above = 0;
  // A border of 8 pixels is left out of the count.
  for (int y = 8; y < truth.height - 8; ++y)
    for (int x = 8; x < truth.width - 8; ++x) {
      const float* t = truth.at(x, y);
      // All three channels of the truth must reach 1.3, so places where just one or two channels
      // clip do not count.
      if (t[0] < 1.3f || t[1] < 1.3f || t[2] < 1.3f) continue;
      ++clipped;
      const float* g = got.at(x, y);
      if (g[0] > 1.0f && g[1] > 1.0f && g[2] > 1.0f) ++above;
    }
  // Without enough clipped pixels the ratio below would pass without proving anything.
  ASSERT_GT(clipped, 100);
  // Integer arithmetic rounds the bar down: with 101 clipped pixels, 95 must stay above 1.
  EXPECT_GE(above, clipped * 95 / 100);
  // Near the clip the highlights are blended toward neutral on purpose.
  EXPECT_GT(rawtest::encoded_psnr(got, truth, 6, 0.5f), 29.0);
}

// The full crop is 588 x 390, so the quick decode must be 294 x 195. Both quick levels must give
// identical pixels for this file.
TEST(KorviRaw, the_quick_road_gives_half_the_cropped_sensor) {
  FIXTURE_OR_SKIP(f, "bayer");
  RawImage quick = decode(f->dng, 1);
  RawImage quick_two = decode(f->dng, 2);
  ASSERT_TRUE(quick);
  ASSERT_TRUE(quick_two);
  EXPECT_EQ(quick->width, 294);
  EXPECT_EQ(quick->height, 195);
  ASSERT_EQ(quick_two->width, quick->width);
  // 12 bytes per pixel: three floats of four bytes. The width is asserted first because the
  // comparison uses one image's size for both buffers.
  EXPECT_EQ(0, std::memcmp(quick->pixels, quick_two->pixels, std::size_t(quick->width) * quick->height * 12));
  // A superpixel sees the crop's 2x2 blocks, each colour at its own place in
  // the block: against the halved truth it errs about as much as the mosaic
  // offsets make it.
  EXPECT_GT(rawtest::encoded_psnr(picture_of(*quick), halved(truth_of(*f)), 2, 0.5f), 22.0);
}

TEST(KorviRaw, a_portrait_shot_comes_out_upright_with_its_orientation) {
  FIXTURE_OR_SKIP(f, "portrait");
  RawImage image = decode(f->dng, 0);
  ASSERT_TRUE(image);
  const FloatPicture truth = truth_of(*f);
  // Orientation 6 is a quarter turn, so width and height trade places against the truth. The
  // record still reports 6 although the pixels are already upright, and a caller must not turn
  // them again.
  EXPECT_EQ(image->orientation, 6);
  ASSERT_EQ(image->width, truth.height);
  ASSERT_EQ(image->height, truth.width);
  EXPECT_GT(rawtest::encoded_psnr(picture_of(*image), turned(truth, 6)), 30.0);
}

TEST(KorviRaw, an_orientation_outside_one_to_eight_is_kept_and_not_applied) {
  FIXTURE_OR_SKIP(f, "orientation9");
  RawImage image = decode(f->dng, 0);
  ASSERT_TRUE(image);
  const FloatPicture truth = truth_of(*f);
  // The odd value is reported as it stands, while the unchanged width and height show that no
  // quarter turn was made.
  EXPECT_EQ(image->orientation, 9);
  EXPECT_EQ(image->width, truth.width);
  EXPECT_EQ(image->height, truth.height);
}

// A picture's window, rows top down.
FloatPicture window(const FloatPicture& in, int x0, int y0, int width, int height) {
  FloatPicture out;
  out.width = width;
  out.height = height;
  // Copies a row as a pointer range, so at() must lead into one contiguous row. The second at()
  // gives just the end address; with a window reaching the right edge it lies one past the row and
  // is not read.
  for (int y = 0; y < height; ++y) out.rgb.insert(out.rgb.end(), in.at(x0, y0 + y), in.at(x0 + width, y0 + y));
  return out;
}

TEST(KorviRaw, a_mosaic_starting_off_the_even_grid_keeps_its_colours) {
  FIXTURE_OR_SKIP(f, "odd_margin");
  RawImage image = decode(f->dng, 0);
  ASSERT_TRUE(image);
  const FloatPicture truth = truth_of(*f);
  // The decoder starts a Bayer active area on an even sensor row and column:
  // the first row and column of this one are not part of the picture.
  ASSERT_EQ(image->width, truth.width - 1);
  ASSERT_EQ(image->height, truth.height - 1);
  // The truth is shifted by one row and one column to match. Comparing without the shift would
  // measure the offset and not the colours.
  const FloatPicture kept = window(truth, 1, 1, image->width, image->height);
  EXPECT_GT(rawtest::encoded_psnr(picture_of(*image), kept), 30.0);
  RawImage quick = decode(f->dng, 1);
  ASSERT_TRUE(quick);
  EXPECT_GT(rawtest::encoded_psnr(picture_of(*quick), halved(kept), 2), 22.0);
}

TEST(KorviRaw, xtrans_and_monochrome_sensors_decode_through_the_decoders_own_processing) {
  // All three fixtures are fetched first, so a missing one skips the whole test instead of part of
  // it.
  FIXTURE_OR_SKIP(x, "xtrans");
  FIXTURE_OR_SKIP(xs, "xtrans_small");
  FIXTURE_OR_SKIP(m, "mono");
  // The quality floor is set per fixture: 30 dB for the larger X-Trans file, 24 for the small one
  // and 40 for the monochrome one, which has no colours to interpolate.
  struct Case {
    const rawtest::DngFixture* fixture;
    double min_psnr;
  };
  for (const Case& c : {Case{x, 30.0}, Case{xs, 24.0}, Case{m, 40.0}}) {
    SCOPED_TRACE(c.fixture->dng.string());
    const FloatPicture truth = truth_of(*c.fixture);
    RawImage full = decode(c.fixture->dng, 0);
    ASSERT_TRUE(full);
    EXPECT_GT(rawtest::encoded_psnr(picture_of(*full), truth), c.min_psnr);
    RawImage quick = decode(c.fixture->dng, 1);
    ASSERT_TRUE(quick);
    // These sensors must give half size on the quick road as well, rounded down for odd sizes.
    EXPECT_EQ(quick->width, truth.width / 2);
    EXPECT_EQ(quick->height, truth.height / 2);
  }
  RawImage mono = decode(m->dng, 0);
  ASSERT_TRUE(mono);
  // Samples one pixel in 97. Grey must be exactly equal in the three channels, not just close, so
  // EXPECT_EQ is used on floats.
  for (int i = 0; i < mono->width * mono->height; i += 97) {
    EXPECT_EQ(mono->pixels[i * 3], mono->pixels[i * 3 + 1]);
    EXPECT_EQ(mono->pixels[i * 3], mono->pixels[i * 3 + 2]);
  }
}

TEST(KorviRaw, the_record_carries_the_shooting_data) {
  FIXTURE_OR_SKIP(f, "bayer");
  // The quick decode is enough here, since the record must be filled on that road too.
  RawImage image = decode(f->dng, 1);
  ASSERT_TRUE(image);
  EXPECT_STREQ(image->make, "Korvi");
  EXPECT_STREQ(image->model, "Test Camera");
  EXPECT_EQ(image->orientation, 1);
  EXPECT_NEAR(image->exposureTime, 1.0 / 125, 1e-6);
  EXPECT_NEAR(image->fNumber, 5.6, 1e-4);
  EXPECT_NEAR(image->focalLength, 35.0, 1e-4);
  // The as-shot neutral of the camera, as multipliers with green at 1.
  EXPECT_NEAR(image->wbGreen, 1.0, 1e-6);
  EXPECT_NEAR(image->wbRed, 2.5737, 1e-3);
  EXPECT_NEAR(image->wbBlue, 1.3875, 1e-3);
}

TEST(KorviRaw, one_worker_and_all_workers_decode_the_same_bytes) {
  FIXTURE_OR_SKIP(f, "bayer");
  for (int quick : {0, 1}) {
    RawImage many = decode(f->dng, quick);
    RawImage one;
    {
      // The scope object lives for this one decode, so the image above it and the checks below it
      // run under the ordinary setting.
      platform::SerialBandsScope serial;
      one = decode(f->dng, quick);
    }
    ASSERT_TRUE(many);
    ASSERT_TRUE(one);
    ASSERT_EQ(many->width, one->width);
    // Byte equality, not a tolerance: the result must not depend on how rows are divided among
    // workers, on either road.
    EXPECT_EQ(0, std::memcmp(many->pixels, one->pixels, std::size_t(one->width) * one->height * 12)) << quick;
  }
}

// A file that cannot be opened gives an empty string, so a mistake shows up later in the caller's
// comparison or parse.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The outside decoders' picture of a file, read from the PPM they write.
bool outside_decode(const std::vector<std::string>& argv, FloatPicture* out, std::string* why) {
  // For programs that write the picture to standard output. On failure why holds either the
  // runner's reason or the note set below.
  std::string ppm;
  if (!korvi::testing::run_program_output(argv, &ppm, {}, why)) return false;
  if (!rawtest::read_ppm(ppm, out)) {
    *why = argv[0] + " wrote no PPM";
    return false;
  }
  return true;
}

TEST(KorviRaw, decoded_values_agree_with_dcraw_emu_and_dcraw_within_demosaic_tolerance) {
  FIXTURE_OR_SKIP(f, "bayer_plain");
  RawImage image = decode(f->dng, 0);
  ASSERT_TRUE(image);
  const FloatPicture ours = picture_of(*image);
  const FloatPicture truth = truth_of(*f);
  const double our_psnr = rawtest::encoded_psnr(ours, truth);
  int compared = 0;
  // Linear 16-bit sRGB without brightening and with highlights unclipped
  // (as PPM: the same samples as their TIFF); their scale differs by the
  // largest multiplier, the fitted gain.
  const std::filesystem::path emu_out = rawtest::scratch_dir() / "dcraw_emu.ppm";
  // The two programs get matching develop options and differ in where the picture goes: dcraw_emu
  // writes to the file named after -Z, while dcraw sends it to standard output with -c.
  const std::vector<std::vector<std::string>> peers = {
      {"dcraw_emu", "-4", "-o", "1", "-W", "-g", "1", "1", "-H", "1", "-q", "3", "-Z", emu_out.string(),
       f->dng.string()},
      {"dcraw", "-4", "-o", "1", "-W", "-g", "1", "1", "-H", "1", "-q", "3", "-c", f->dng.string()}};
  for (const std::vector<std::string>& argv : peers) {
    // A program that is not installed is passed over. The test is skipped as a whole only when
    // neither could be compared.
    if (!korvi::testing::program_on_path(argv[0])) {
      std::printf("%s is not installed: comparison skipped\n", argv[0].c_str());
      continue;
    }
    FloatPicture theirs;
    std::string why;
    if (argv[0] == "dcraw_emu") {
      // dcraw_emu leaves its picture in a file, so it is run for its effect and the file is read
      // afterwards.
      ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;
      ASSERT_TRUE(rawtest::read_ppm(read_file(emu_out), &theirs));
    } else {
      ASSERT_TRUE(outside_decode(argv, &theirs, &why)) << why;
    }
    ASSERT_EQ(theirs.width, ours.width);
    ASSERT_EQ(theirs.height, ours.height);
    double gain = 0;
    // Measures agreement between the two decodes with the exposure difference fitted away; the
    // next line measures the peer against the photograph.
    const double agreement = rawtest::encoded_psnr(theirs, ours, 6, 0.95f, &gain);
    const double their_psnr = rawtest::encoded_psnr(theirs, truth);
    std::printf("%s: %.2f dB against the photograph (Korvi %.2f dB), %.2f dB against Korvi, gain %.4f\n",
                argv[0].c_str(), their_psnr, our_psnr, agreement, gain);
    EXPECT_GT(agreement, 30.0) << argv[0];
    // Korvi's demosaic is at least as good as their adaptive homogeneity one.
    EXPECT_GE(our_psnr, their_psnr) << argv[0];
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "neither dcraw_emu nor dcraw is installed";
}

// The value after "label" on a line of `text`, or empty.
std::string value_after(const std::string& text, const std::string& label) {
  // Finds the first place the label occurs. In "Shutter: 1/250.0" with the label "Shutter: " the
  // result is "1/250.0". If no newline follows, find gives npos and substr stops at the end of the
  // text.
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return {};
  const std::size_t start = at + label.size();
  return text.substr(start, text.find('\n', start) - start);
}

TEST(KorviRaw, raw_identify_and_exiftool_confirm_the_metadata) {
  FIXTURE_OR_SKIP(f, "portrait");
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  // Exif data in its own directory, as cameras write it.
  const std::filesystem::path shot = rawtest::scratch_dir() / "portrait_exif.dng";
  // exiftool does not write over an existing output file, so a copy left by an earlier run has to
  // go first.
  std::filesystem::remove(shot);
  ASSERT_TRUE(korvi::testing::run_program(
      {"exiftool", "-q", "-o", shot.string(), "-ISO=400", "-ExposureTime=0.004", "-FNumber=8", "-FocalLength=50",
       f->dng.string()}));
  RawImage image = decode(shot, 1);
  ASSERT_TRUE(image);
  std::string exif;
  // With -n the values are plain numbers and with -s3 they come without tag names, one per line in
  // the order asked for. The getline calls below depend on that order: a tag without a value
  // prints no line and would shift those after it.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"exiftool", "-n", "-s3", "-Make", "-Model", "-Orientation", "-ISO", "-ExposureTime", "-FNumber",
       "-FocalLength", shot.string()},
      &exif));
  std::istringstream lines(exif);
  std::string make, model, orientation, iso, exposure, fnumber, focal;
  std::getline(lines, make);
  std::getline(lines, model);
  std::getline(lines, orientation);
  std::getline(lines, iso);
  std::getline(lines, exposure);
  std::getline(lines, fnumber);
  std::getline(lines, focal);
  EXPECT_EQ(make, image->make);
  EXPECT_EQ(model, image->model);
  EXPECT_EQ(std::stoi(orientation), image->orientation);
  // The text is parsed to float and compared within a few units in the last place, since the
  // record stores floats.
  EXPECT_FLOAT_EQ(std::stof(iso), image->iso);
  EXPECT_FLOAT_EQ(std::stof(exposure), image->exposureTime);
  EXPECT_FLOAT_EQ(std::stof(fnumber), image->fNumber);
  EXPECT_FLOAT_EQ(std::stof(focal), image->focalLength);
  if (korvi::testing::program_on_path("raw-identify")) {
    std::string identify;
    ASSERT_TRUE(korvi::testing::run_program_output({"raw-identify", "-v", shot.string()}, &identify));
    EXPECT_EQ(value_after(identify, "ISO speed: "), "400");
    // 0.004 s is 1/250 s, so this is the same exposure time as was written above.
    EXPECT_EQ(value_after(identify, "Shutter: "), "1/250.0");
    EXPECT_EQ(value_after(identify, "Aperture: "), "f/8.0");
    EXPECT_EQ(value_after(identify, "Focal length: "), "50.0 mm");
    EXPECT_EQ(value_after(identify, "Image flip: "), "6");
  } else {
    std::printf("raw-identify is not installed: its check is skipped\n");
  }
}

void write_file(const std::filesystem::path& p, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file can be read straight
  // after the call.
  std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(KorviRaw, unusable_paths_and_files_that_are_not_raw_give_the_negative_results) {
  FIXTURE_OR_SKIP(f, "bayer");
  const std::filesystem::path dir = rawtest::scratch_dir();
  write_file(dir / "note.txt", "not a raw file at all\n");
  write_file(dir / "empty.dng", "");
  write_file(dir / "preview.jpg", read_file(f->jpeg));
  // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue one, so the path is not valid
  // UTF-8.
  const std::string invalid = (dir / "x").string() + "\xC3\x28.dng";
  // Named strings keep the characters alive for the c_str() pointers used in the loop.
  const std::string note = (dir / "note.txt").string(), empty = (dir / "empty.dng").string(),
                    jpeg = (dir / "preview.jpg").string();
  // The cast gives the null pointer the same type as the other items, which the braced list needs.
  // The JPEG is a real picture but holds no raw data, so it must be refused too.
  for (const char* path : {static_cast<const char*>(nullptr), "", invalid.c_str(), "/nonexistent/file.dng",
                           note.c_str(), empty.c_str(), jpeg.c_str()}) {
    SCOPED_TRACE(path ? path : "(null)");
    EXPECT_EQ(korvi_raw_decode(path, 0), nullptr);
    EXPECT_EQ(korvi_raw_decode(path, 1), nullptr);
    EXPECT_EQ(korvi_raw_can_decode(path), 0);
  }
  EXPECT_EQ(korvi_raw_can_decode(f->dng.c_str()), 1);
  // Freeing null has to be harmless, because callers pass on the result of a failed call without
  // testing it.
  korvi_raw_free_image(nullptr);
  korvi_raw_free_bytes(nullptr);
}

// Damage may lead to a refusal or to a picture, and both are accepted for most copies. What counts
// is that the calls return and that a picture, if any, has a size and pixels.
TEST(KorviRaw, damaged_copies_are_refused_cleanly) {
  FIXTURE_OR_SKIP(f, "bayer_plain");
  const std::string bytes = read_file(f->dng);
  const std::filesystem::path dir = rawtest::scratch_dir();
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::vector<Damage> damages;
  damages.push_back({"cut_in_half.dng", bytes.substr(0, bytes.size() / 2)});
  damages.push_back({"header_only.dng", bytes.substr(0, 600)});
  // The raw directory claims a sensor 60000 pixels wide (tifffile writes the
  // image directory right after the header).
  std::string wide = bytes;
  // Steps through the head two bytes at a time looking for tag 256 with type 3, low byte first.
  // The value sits 8 bytes into the entry: 0x60 and then 0xEA make 0xEA60 = 60000.
  for (std::size_t at = 8; at + 12 < 600; at += 2) {
    if (wide[at] == 0 && wide[at + 1] == 1 && wide[at + 2] == 3) {  // ImageWidth, SHORT
      wide[at + 8] = char(0x60);
      wide[at + 9] = char(0xEA);
      break;
    }
  }
  damages.push_back({"wide.dng", wide});
  std::string scrambled = bytes;
  // Changes one byte in seven from offset 8 to below 400, leaving the 8-byte header intact so that
  // the file still passes for a TIFF.
  for (std::size_t i = 8; i < 400 && i < scrambled.size(); i += 7) scrambled[i] = char(scrambled[i] ^ 0x5A);
  damages.push_back({"scrambled.dng", scrambled});
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    write_file(dir / d.name, d.bytes);
    RawImage image = decode(dir / d.name, 0);
    if (image) {
      // Whatever a decoder makes of it must still be a clean record.
      ASSERT_GT(image->width, 0);
      ASSERT_TRUE(image->pixels);
    }
    // The quick road and the preview search run on the same damaged bytes with their results
    // unchecked; they just have to come back, and the preview may be null when freed.
    RawImage quick = decode(dir / d.name, 1);
    uint64_t n = 0;
    korvi_raw_free_bytes(korvi_raw_embedded_preview((dir / d.name).c_str(), &n));
  }
  // These two have lost sensor data, so here a picture would be wrong and a refusal is required.
  EXPECT_FALSE(decode(dir / "cut_in_half.dng", 0));
  EXPECT_FALSE(decode(dir / "header_only.dng", 0));
}

TEST(KorviRaw, the_embedded_preview_is_the_jpeg_the_camera_stored) {
  FIXTURE_OR_SKIP(f, "bayer");
  const std::string expected = read_file(f->jpeg);
  uint64_t length = 0;
  uint8_t* bytes = korvi_raw_embedded_preview(f->dng.c_str(), &length);
  ASSERT_TRUE(bytes);
  // The string is built with the reported length, so this checks the length and the content
  // together, zero bytes included.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), expected);
  korvi_raw_free_bytes(bytes);
  // The length pointer may be null. The comparison below then takes the size from the expected
  // file.
  uint8_t* again = korvi_raw_embedded_preview(f->dng.c_str(), nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(0, std::memcmp(again, expected.data(), expected.size()));
  korvi_raw_free_bytes(again);
  // A plain JPEG file is its own preview.
  const std::filesystem::path jpeg = rawtest::scratch_dir() / "plain.jpg";
  write_file(jpeg, expected);
  length = 0;
  bytes = korvi_raw_embedded_preview(jpeg.c_str(), &length);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(length, expected.size());
  korvi_raw_free_bytes(bytes);
  // When the tool is there, it agrees.
  if (korvi::testing::program_on_path("exiftool")) {
    std::string out;
    // With -b exiftool writes the stored preview as raw bytes, so it can be compared directly.
    ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-b", "-PreviewImage", f->dng.string()}, &out));
    EXPECT_EQ(out, expected);
  }
}

}  // namespace

namespace {

// Camera files of one's own join from the folder KORVI_RAW_SAMPLES names.
TEST(KorviRaw, real_camera_files_decode_like_dcraw_emu) {
  const std::vector<std::filesystem::path> files = rawtest::real_camera_files();
  if (files.empty()) GTEST_SKIP() << "no KORVI_RAW_SAMPLES folder of camera files";
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    // Files the decoder does not claim are passed over; those it claims must decode on both roads.
    if (!korvi_raw_can_decode(file.c_str())) continue;
    RawImage full = decode(file, 0);
    RawImage quick = decode(file, 1);
    ASSERT_TRUE(full);
    ASSERT_TRUE(quick);
    // The allowance of 8 pixels leaves room for the two roads to crop slightly differently.
    EXPECT_NEAR(quick->width, full->width / 2, 8);
    EXPECT_NEAR(quick->height, full->height / 2, 8);
    // 101 is not a multiple of 3, so the sampled positions move through red, green and blue in
    // turn instead of staying on one channel.
    for (std::size_t i = 0; i < std::size_t(full->width) * full->height * 3; i += 101)
      ASSERT_TRUE(std::isfinite(full->pixels[i]) && full->pixels[i] >= 0.0f);
    if (!korvi::testing::program_on_path("dcraw_emu")) continue;
    const std::filesystem::path out = rawtest::scratch_dir() / "sample.ppm";
    ASSERT_TRUE(korvi::testing::run_program({"dcraw_emu", "-4", "-o", "1", "-W", "-g", "1", "1", "-H", "1", "-q", "3",
                                             "-Z", out.string(), file.string()}));
    FloatPicture theirs;
    ASSERT_TRUE(rawtest::read_ppm(read_file(out), &theirs));
    const FloatPicture ours = picture_of(*full);
    // Pixels can be compared only at the same size. Otherwise the sizes must agree within 64 and
    // the file counts as done.
    if (theirs.width != ours.width || theirs.height != ours.height) {
      // Crops differ between decoders (default crops, margins): sizes only.
      EXPECT_NEAR(theirs.width, ours.width, 64);
      EXPECT_NEAR(theirs.height, ours.height, 64);
      continue;
    }
    EXPECT_GT(rawtest::encoded_psnr(theirs, ours, 8, 0.9f), 25.0);
  }
}

}  // namespace

namespace {

// Linear sRGB of a peer's 16-bit TIFF; `encoded` when it carries the sRGB curve.
bool read_peer_tiff(const std::filesystem::path& file, bool encoded, FloatPicture* out) {
  korvi::testing::FloatImage image;
  // Fewer than three channels is refused. Further channels such as alpha are stepped over below,
  // because the index advances by image.channels while three are copied.
  if (!korvi::testing::oiio_read(file, &image) || image.channels < 3) return false;
  out->width = image.width;
  out->height = image.height;
  out->rgb.resize(std::size_t(image.width) * image.height * 3);
  for (std::size_t i = 0; i < std::size_t(image.width) * image.height; ++i)
    for (int c = 0; c < 3; ++c) {
      // The sRGB curve is undone per sample: 0.5 becomes ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.214,
      // and values below 0.04045 lie on the straight part and are divided by 12.92.
      const double v = image.samples[i * std::size_t(image.channels) + std::size_t(c)];
      out->rgb[i * 3 + std::size_t(c)] =
          float(encoded ? (v < 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)) : v);
    }
  return true;
}

// Goes from linear sRGB to XYZ, divides by the D65 white and then forms L*, a*, b*. White (1, 1,
// 1) gives three ratios of 1 and so about (100, 0, 0).
void linear_to_lab(const double rgb[3], double out[3]) {
  // Near black the cube root is replaced by a straight line, so small noise does not become a
  // large colour difference. At 0 it gives 16 / 116, which makes L* 0.
  auto f = [](double t) { return t >= 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  const double fx = f((0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2]) / 0.95047);
  const double fy = f(0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2]);
  const double fz = f((0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2]) / 1.08883);
  out[0] = 116 * fy - 16;
  out[1] = 500 * (fx - fy);
  out[2] = 200 * (fy - fz);
}

// gain is the peer's luminance over ours; mean and worst are colour differences after that gain is
// applied. With no usable patch all fields stay 0, so callers must check patches before trusting a
// small difference.
struct PatchAgreement {
  int patches = 0;
  double gain = 0, mean = 0, worst = 0;  // CIE76
};

// 10 x 10 patch means of two linear pictures of one size, patches with a
// clipped or black pixel left out; the peer's exposure is matched by the
// median luminance ratio first, so what remains is colour.
PatchAgreement agree_in_patches(const FloatPicture& ours, const FloatPicture& peer) {
  constexpr int kGrid = 10;
  std::vector<std::array<double, 3>> a, b;
  for (int py = 0; py < kGrid; ++py)
    for (int px = 0; px < kGrid; ++px) {
      std::array<double, 3> sa{}, sb{};
      bool usable = true;
      // Multiplying before dividing makes the patches meet without gaps: at width 588 the first
      // spans 0 to 58 and the second 58 to 117. Both pictures must have the same size, since these
      // bounds serve both.
      const int x0 = ours.width * px / kGrid, x1 = ours.width * (px + 1) / kGrid;
      const int y0 = ours.height * py / kGrid, y1 = ours.height * (py + 1) / kGrid;
      for (int y = y0; y < y1 && usable; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c) {
            const float u = ours.at(x, y)[c], v = peer.at(x, y)[c];
            // One sample at 0.95 or above in either picture spoils the patch. The row loop then
            // ends and the partial sums are discarded.
            usable = usable && u < 0.95f && v < 0.95f;
            sa[std::size_t(c)] += u;
            sb[std::size_t(c)] += v;
          }
      const double luminance = 0.2126729 * sb[0] + 0.7151522 * sb[1] + 0.0721750 * sb[2];
      // The sums are not yet divided, so the limit is scaled by the patch's pixel count: the
      // peer's mean luminance must exceed 0.01. The negated test also drops a patch whose sum is
      // NaN.
      if (!usable || !(luminance > 0.01 * double(x1 - x0) * (y1 - y0))) continue;
      a.push_back(sa);
      b.push_back(sb);
    }
  PatchAgreement r;
  r.patches = int(a.size());
  if (a.empty()) return r;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.size(); ++i)
    ratios.push_back((0.2126729 * b[i][0] + 0.7151522 * b[i][1] + 0.0721750 * b[i][2]) /
                     std::max(1e-9, 0.2126729 * a[i][0] + 0.7151522 * a[i][1] + 0.0721750 * a[i][2]));
  // Puts just the middle ratio in place, which is cheaper than a full sort. For an even number it
  // is the upper of the two middle ones. A median keeps a few odd patches from moving the exposure
  // match.
  std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(ratios.size() / 2), ratios.end());
  r.gain = ratios[ratios.size() / 2];
  // Patches can be a pixel larger than this rounded-down size. The same count divides both
  // pictures, so the small excess brightens both alike.
  const double count = double(ours.width / kGrid) * double(ours.height / kGrid);
  for (std::size_t i = 0; i < a.size(); ++i) {
    double la[3], lb[3], pa[3], pb[3];
    for (int c = 0; c < 3; ++c) {
      // The gain is applied to our side, which brings it to the peer's exposure before the Lab
      // conversion.
      pa[c] = a[i][std::size_t(c)] * r.gain / count;
      pb[c] = b[i][std::size_t(c)] / count;
    }
    linear_to_lab(pa, la);
    linear_to_lab(pb, lb);
    const double de = std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                                (la[2] - lb[2]) * (la[2] - lb[2]));
    r.mean += de;
    r.worst = std::max(r.worst, de);
  }
  r.mean /= double(a.size());
  return r;
}

// The colour of real camera files, a camera without a colour matrix among
// them: patches against dcraw_emu (linear sRGB), darktable (no tone
// workflow) and RawTherapee (neutral), each at the camera's white balance.
TEST(KorviRaw, real_camera_files_keep_their_colour_against_other_decoders) {
  const std::vector<std::filesystem::path> files = rawtest::real_camera_files();
  if (files.empty()) GTEST_SKIP() << "no KORVI_RAW_SAMPLES folder of camera files";
  int compared = 0;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    if (!korvi_raw_can_decode(file.c_str())) continue;
    RawImage full = decode(file, 0);
    ASSERT_TRUE(full);
    const FloatPicture ours = picture_of(*full);
    std::string extension = file.extension().string();
    // Lower case lets ".DNG" match ".dng" below. The cast matters because tolower is undefined for
    // negative char values.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const rawtest::PeerDevelop& peer : rawtest::kPeerDevelops) {
      bool ran = false;
      std::string why;
      const std::filesystem::path out = rawtest::peer_develop(peer, file, &ran, &why);
      // A peer that did not run is passed over and not counted.
      if (!ran) continue;
      // darktable's decoder knows fewer cameras than LibRaw; every DNG it reads.
      if (out.empty() && std::string(peer.program) == "darktable-cli" && extension != ".dng") {
        std::printf("darktable-cli does not read %s\n", file.filename().c_str());
        continue;
      }
      ASSERT_FALSE(out.empty()) << why;
      FloatPicture theirs;
      // A peer marked linear is taken as it is; for the others the sRGB curve is undone on
      // reading.
      ASSERT_TRUE(read_peer_tiff(out, !peer.linear, &theirs)) << peer.program;
      // The sizes must match exactly, because the patch comparison reads both pictures at the same
      // coordinates.
      ASSERT_EQ(theirs.width, ours.width) << peer.program;
      ASSERT_EQ(theirs.height, ours.height) << peer.program;
      const PatchAgreement a = agree_in_patches(ours, theirs);
      std::printf("%s, %s: %d patches, exposure %.3f, colour difference mean %.2f, largest %.2f (CIE76)\n",
                  file.filename().c_str(), peer.program, a.patches, a.gain, a.mean, a.worst);
      // More than 20 of the 100 patches must be usable; otherwise the mean and the largest
      // difference would rest on too little of the picture.
      ASSERT_GT(a.patches, 20) << peer.program;
      EXPECT_NEAR(a.gain, 1.0, 0.1) << peer.program;
      EXPECT_LT(a.mean, 2.0) << peer.program;
      EXPECT_LT(a.worst, 8.0) << peer.program;
      ++compared;
    }
  }
  // A run in which nothing was compared is shown as skipped, not as passed.
  if (compared == 0) GTEST_SKIP() << "none of dcraw_emu, darktable-cli, rawtherapee-cli is installed";
}

}  // namespace

// Decodes the same file on the ordinary and the denoised road, at full and quick size, and
// compares their shape and then the denoised picture with the truth.
TEST(KorviRaw, the_noise_reduced_road_keeps_the_shape_and_the_picture) {
  FIXTURE_OR_SKIP(f, "bayer");
  const FloatPicture truth = truth_of(*f);
  struct Case {
    bool quick;
    double psnr;
  };
  // The floors lie below those of the ordinary decode tests, 26 against 29 dB at full size and 20
  // against 22 at quick size, since smoothing costs some detail.
  for (const Case& c : {Case{false, 26.0}, Case{true, 20.0}}) {
    RawImage plain(korvi_raw_decode(f->dng.c_str(), c.quick ? 1 : 0));
    RawImage calm(korvi_raw_decode_denoised(f->dng.c_str(), c.quick));
    ASSERT_TRUE(plain && calm) << c.quick;
    // The same shape, crop and orientation as the ordinary road.
    EXPECT_EQ(calm->width, plain->width) << c.quick;
    EXPECT_EQ(calm->height, plain->height) << c.quick;
    EXPECT_EQ(calm->orientation, plain->orientation) << c.quick;
    EXPECT_STREQ(calm->make, plain->make);
    // The quick result is half size, so the truth is reduced the same way before comparing.
    const FloatPicture expected = c.quick ? halved(truth) : truth;
    EXPECT_GT(rawtest::encoded_psnr(picture_of(*calm), expected, 6, 0.5f), c.psnr) << c.quick;
  }
  // A missing file gives null here as it does with korvi_raw_decode.
  EXPECT_EQ(korvi_raw_decode_denoised("/nonexistent.dng", false), nullptr);
  // Real cameras' files too: the same shape as the ordinary road.
  for (const std::filesystem::path& file : rawtest::real_camera_files()) {
    if (!korvi_raw_can_decode(file.c_str())) continue;
    RawImage plain(korvi_raw_decode(file.c_str(), 0));
    RawImage calm(korvi_raw_decode_denoised(file.c_str(), false));
    ASSERT_TRUE(plain && calm) << file;
    EXPECT_EQ(calm->width, plain->width) << file;
    EXPECT_EQ(calm->height, plain->height) << file;
    EXPECT_EQ(calm->orientation, plain->orientation) << file;
  }
}
