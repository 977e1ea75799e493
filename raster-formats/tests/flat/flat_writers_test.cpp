// The flat writers against the programs users read such files with: each
// writable type encodes a gradient with a transparent corner, and the file
// is read back by its format's own tool and by vips, which report size,
// bands and sample format.
#include "raster-formats/encode/flat_writers.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/allocation_meter.h"
#include "testing/file_size_limit.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

// Encodes generated pictures through encode_flat_file, or write_flat_file for the streamed PNG,
// and checks the results with outside programs, with the project's own reader or against a second
// encoding. Most tests fill a FlatImage with either a samples pointer or a rows callback, encode
// it, write the bytes into a temporary directory and read them back by command line. The image
// only points at its samples, so their buffer has to outlive the encode. Missing programs or
// writers lead to a skip, while the tests of refusals and failures need no outside tool.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// RGBA samples: a gradient, the top-left quarter transparent. 16-bit
// samples carry detail below the 8-bit steps.
template <typename T>
std::vector<T> gradient(std::uint32_t channels, T full) {
  std::vector<T> samples(static_cast<std::size_t>(kWidth) * kHeight * channels);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      T* p = samples.data() + (static_cast<std::size_t>(y) * kWidth + x) * channels;
      const double fx = x / double(kWidth - 1), fy = y / double(kHeight - 1);
      const T colour[3] = {T(fx * full), T(fy * full), T((1 - fx) * full)};
      for (std::uint32_t c = 0; c < (channels >= 3 ? 3u : 1u); ++c) p[c] = colour[c];
      if (channels == 2 || channels == 4) p[channels - 1] = x < kWidth / 2 && y < kHeight / 2 ? T(0) : full;
    }
  }
  return samples;
}

// One encode and what two readers must say about it. channels and bits describe the samples handed
// in, not the file: the 16-bit AVIF row expects uchar from vips, and the OpenEXR row expects
// float. Both expected texts are searched for as substrings of the report.
struct Case {
  const char* uti;
  const char* extension;
  std::uint32_t channels;
  std::uint32_t bits;
  std::vector<std::string> check;  // the format's own reader, then what its report holds
  const char* check_says;
  const char* vips_says;  // in `vips header`: size, sample format, bands
};

TEST(FlatWriters, each_writable_type_is_read_back_by_outside_tools) {
  const std::vector<Case> cases = {
      {"public.png", "png", 4, 8, {"pngcheck", "-v"}, "64 x 48 image, 32-bit RGB+alpha", "64x48 uchar, 4 bands"},
      {"public.png", "png", 4, 16, {"pngcheck", "-v"}, "64 x 48 image, 64-bit RGB+alpha", "64x48 ushort, 4 bands"},
      {"public.png", "png", 1, 16, {"pngcheck", "-v"}, "64 x 48 image, 16-bit grayscale", "64x48 ushort, 1 band"},
      {"public.jpeg", "jpg", 3, 8, {"identify", "-format", "%m %wx%h %[channels]"}, "JPEG 64x48 srgb",
       "64x48 uchar, 3 bands"},
      {"public.jpeg", "jpg", 1, 8, {"identify", "-format", "%m %[colorspace]"}, "JPEG Gray", "64x48 uchar, 1 band"},
      {"com.compuserve.gif", "gif", 4, 8, {"identify", "-format", "%m %wx%h %A"}, "GIF 64x48 True",
       "64x48 uchar, 4 bands"},
      {"com.microsoft.bmp", "bmp", 3, 8, {"identify", "-format", "%m %wx%h"}, "BMP3 64x48", "64x48 uchar, 3 bands"},
      {"public.heic", "heic", 4, 8, {"heif-info"}, "image: 64x48", "64x48 uchar, 4 bands"},
      {"public.avif", "avif", 3, 16, {"heif-info"}, "image: 64x48", "64x48 uchar, 3 bands"},
      {"com.ilm.openexr-image", "exr", 4, 16, {"exrheader"}, "zip, multi-scanline", "64x48 float, 4 bands"},
      {"public.jpeg-2000", "jp2", 4, 8, {"opj_dump", "-i"}, "numcomps=4", "64x48 uchar, 4 bands"},
      {"public.pbm", "ppm", 3, 16, {"identify", "-format", "%m %wx%h %z"}, "PPM 64x48 16", "64x48 ushort, 3 bands"},
      {"public.pbm", "pgm", 1, 8, {"identify", "-format", "%m %wx%h %z"}, "PGM 64x48 8", "64x48 uchar, 1 band"},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.uti) + " " + std::to_string(c.channels) + "x" + std::to_string(c.bits));
    // A missing writer skips this row alone; GTEST_SKIP would leave the test and drop the rows
    // after it.
    if (!photodoc::flat_type_writable(c.uti)) {
      std::printf("skipped %s: this system has no writer for it\n", c.uti);
      continue;
    }
    const auto eight = gradient<std::uint8_t>(c.channels, 255);
    const auto sixteen = gradient<std::uint16_t>(c.channels, 65535);
    photodoc::FlatImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = c.channels;
    image.bits = c.bits;
    // The two pointer types have no common type for the conditional, so one side is cast to const
    // void* and the other converts to match. bits must agree with the buffer chosen here.
    image.samples = c.bits == 16 ? static_cast<const void*>(sixteen.data()) : eight.data();
    image.resolution = 150;
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(photodoc::encode_flat_file(c.uti, image, 0.85, &bytes, &error)) << error;
    // Rows with the same extension write to the same name, so each file has to be checked before
    // the next row replaces it.
    const auto path = dir / (std::string("image.") + c.extension);
    ASSERT_TRUE(platform::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    if (korvi::testing::program_on_path(c.check.front())) {
      // The file's path goes last, after the options from the table.
      std::vector<std::string> argv = c.check;
      argv.push_back(path.string());
      std::string output;
      EXPECT_TRUE(korvi::testing::run_program_output(argv, &output, {}, &error)) << error;
      EXPECT_NE(output.find(c.check_says), std::string::npos) << output;
    } else {
      std::printf("skipped the %s check: the program is not installed\n", c.check.front().c_str());
    }
    if (korvi::testing::program_on_path("vips")) {
      std::string output;
      EXPECT_TRUE(korvi::testing::run_program_output({"vipsheader", path.string()}, &output, {}, &error)) << error;
      EXPECT_NE(output.find(c.vips_says), std::string::npos) << output;
    }
  }
}

TEST(FlatWriters, sixteen_bit_png_keeps_every_sample) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "vips is not installed";
  // Samples that 8 bits cannot hold: 0x1234 and friends.
  std::vector<std::uint16_t> samples = {0x1234, 0xABCD, 0x0001, 0xFFFE, 0x8001, 0x7FFF};
  // Two pixels of three samples each, in one row: the first three values are pixel 0 and the last
  // three pixel 1.
  photodoc::FlatImage image;
  image.width = 2;
  image.height = 1;
  image.channels = 3;
  image.bits = 16;
  image.samples = samples.data();
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(photodoc::encode_flat_file("public.png", image, 1, &bytes));
  korvi::testing::TempDir dir;
  ASSERT_TRUE(platform::write_file_atomically(
      dir / "deep.png", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  std::string first, second, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"vips", "getpoint", (dir / "deep.png").string(), "0", "0"}, &first,
                                                 {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program_output({"vips", "getpoint", (dir / "deep.png").string(), "1", "0"}, &second,
                                                 {}, &error));
  // 0x1234 is 4660 and 0xABCD is 43981. A writer going through 8 bits would lose the low bytes,
  // and one with swapped bytes would give 13330 for the first. The trim cuts the trailing newline;
  // on blank output npos + 1 wraps to 0 and leaves an empty string, which fails the comparison.
  EXPECT_EQ(first.substr(0, first.find_last_not_of(" \n") + 1), "4660 43981 1");
  EXPECT_EQ(second.substr(0, second.find_last_not_of(" \n") + 1), "65534 32769 32767");
}

// PNM samples are big-endian: netpbm's own converter must read every 16-bit
// sample of ours as it was, and the 8-bit files too.
TEST(FlatWriters, pnm_samples_read_back_exact_through_netpbm) {
  if (!korvi::testing::program_on_path("pnmtopng") || !korvi::testing::program_on_path("convert")) {
    GTEST_SKIP() << "pnmtopng or ImageMagick is not installed";
  }
  // channels selects the raw format too: "rgb" gives three samples a pixel and "gray" one, which
  // keeps the output as long as the expected bytes.
  struct Pnm {
    std::uint32_t channels, bits;
    const char* raw;  // ImageMagick's raw output of the PNG
  };
  const Pnm cases[] = {{3, 16, "rgb"}, {1, 16, "gray"}, {3, 8, "rgb"}, {1, 8, "gray"}};
  korvi::testing::TempDir dir;
  for (const Pnm& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + "x" + std::to_string(c.bits));
    // Values whose two bytes differ, so a swapped byte order shows.
    std::vector<std::uint8_t> expected;
    std::vector<std::uint16_t> deep;
    std::vector<std::uint8_t> eight;
    for (int i = 0; i < kWidth * kHeight * static_cast<int>(c.channels); ++i) {
      // The step of 7919 moves both bytes from one sample to the next: 0x1234, then 0x3123. The
      // 8-bit sample is the low byte of v >> 3, so 0x1234 gives 0x46.
      const std::uint16_t v = static_cast<std::uint16_t>((i * 7919u + 0x1234u) & 0xFFFF);
      deep.push_back(v);
      eight.push_back(static_cast<std::uint8_t>(v >> 3));
      if (c.bits == 16) {
        // The high byte goes first, to match the MSB order asked of ImageMagick below. This is
        // built from the values and not copied from memory, so it does not depend on the machine's
        // byte order.
        expected.push_back(static_cast<std::uint8_t>(v >> 8));
        expected.push_back(static_cast<std::uint8_t>(v & 0xFF));
      } else {
        expected.push_back(eight.back());
      }
    }
    photodoc::FlatImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = c.channels;
    image.bits = c.bits;
    image.samples = c.bits == 16 ? static_cast<const void*>(deep.data()) : eight.data();
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(photodoc::encode_flat_file("public.pbm", image, 1, &bytes, &error)) << error;
    const auto pnm = dir / "image.pnm";
    const auto png = dir / "image.png";
    ASSERT_TRUE(platform::write_file_atomically(
        pnm, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    std::string png_bytes, raw;
    // pnmtopng writes its PNG to standard output, so the captured output is saved as a file for
    // convert to read.
    ASSERT_TRUE(korvi::testing::run_program_output({"pnmtopng", pnm.string()}, &png_bytes, {}, &error)) << error;
    ASSERT_TRUE(platform::write_file_atomically(png, png_bytes));
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"convert", png.string(), "-depth", std::to_string(c.bits), "-endian", "MSB", std::string(c.raw) + ":-"},
        &raw, {}, &error))
        << error;
    // This has to stop the test on a mismatch, because the loop below indexes expected by
    // positions in raw.
    ASSERT_EQ(raw.size(), expected.size());
    std::size_t differing = 0;
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise compare as a
    // negative number. Counting gives one failure in place of one for each byte.
    for (std::size_t i = 0; i < raw.size(); ++i) differing += static_cast<std::uint8_t>(raw[i]) != expected[i];
    EXPECT_EQ(differing, 0u);
  }
}

// OpenEXR holds linear light with premultiplied alpha: OpenImageIO must read
// the sRGB decode of our samples times their alpha, and our own reader must
// give the samples back within half precision.
TEST(FlatWriters, openexr_holds_premultiplied_linear_light_and_reopens_exact) {
  constexpr int w = 16, h = 4;
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Red spans the full range, since 15 * 4369 = 65535. Green and blue stay inside it: green is
      // at least 17535 and blue at most 47000.
      samples.push_back(static_cast<std::uint16_t>(x * 4369));
      samples.push_back(static_cast<std::uint16_t>(65535 - x * 3000 - y * 1000));
      samples.push_back(static_cast<std::uint16_t>(20000 + y * 9000));
      // The first row is opaque, and below it alpha falls to 65535 - 24000 - 4500 = 37035, about
      // 0.57. It does not reach zero, where premultiplied colour would be lost and could not be
      // compared after reopening.
      samples.push_back(static_cast<std::uint16_t>(y == 0 ? 65535 : 65535 - y * 8000 - x * 300));
    }
  }
  photodoc::FlatImage image;
  image.width = w;
  image.height = h;
  image.channels = 4;
  image.bits = 16;
  image.samples = samples.data();
  if (!photodoc::flat_type_writable("com.ilm.openexr-image")) GTEST_SKIP() << "no OpenEXR writer on this system";
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(photodoc::encode_flat_file("com.ilm.openexr-image", image, 1, &bytes, &error)) << error;
  korvi::testing::TempDir dir;
  const auto path = dir / "linear.exr";
  ASSERT_TRUE(platform::write_file_atomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  // The sRGB decoding curve on values from 0 to 1: a straight line near black and a power curve
  // above it. An encoded 0.5 becomes about 0.214.
  const auto linear = [](double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
  };

  if (korvi::testing::program_on_path("oiiotool")) {
    std::string dump;
    ASSERT_TRUE(korvi::testing::run_program_output({"oiiotool", "--dumpdata", path.string()}, &dump, {}, &error))
        << error;
    std::size_t pixels = 0;
    // Each pixel line of the dump holds a position in brackets, then "):" and the values. Pixels
    // are matched to samples by counting, which relies on the dump running row by row from the top
    // left.
    for (std::size_t at = dump.find("Pixel ("); at != std::string::npos; at = dump.find("Pixel (", at + 1)) {
      const char* p = dump.data() + dump.find("):", at) + 2;
      const char* end = dump.data() + dump.size();
      double v[4] = {};
      // from_chars does not skip spaces, so they are stepped over before each number.
      for (double& value : v) {
        while (p < end && *p == ' ') ++p;
        p = std::from_chars(p, end, value).ptr;
      }
      const std::uint16_t* s = samples.data() + pixels * 4;
      const double a = s[3] / 65535.0;
      for (int c = 0; c < 3; ++c) {
        // The value in the file is the decoded colour times alpha. At x = 1, y = 1 red is 4369 /
        // 65535 = 0.0667, which decodes to about 0.0056; times an alpha of 0.873 that is about
        // 0.0049. The tolerance grows with the value because the rounding of a half float does.
        EXPECT_NEAR(v[c], linear(s[c] / 65535.0) * a, 1e-3 + 1e-3 * v[c]) << "pixel " << pixels << " channel " << c;
      }
      EXPECT_NEAR(v[3], a, 1e-3) << "pixel " << pixels;
      ++pixels;
    }
    // Without this count, a dump in which no pixel line was recognised would pass with nothing
    // compared.
    EXPECT_EQ(pixels, static_cast<std::size_t>(w * h)) << dump;
  } else {
    std::printf("skipped the OpenImageIO check: oiiotool is not installed\n");
  }

  auto doc = photodoc::open_file(path.string(), &error);
  ASSERT_TRUE(doc) << error;
  ASSERT_EQ(doc->depth, 16);
  const photodoc::PixelLayer* layer = doc->active_pixel_layer();
  // The loops below dereference the planes, so their presence is asserted first.
  ASSERT_TRUE(layer && layer->deep_planes.size() >= 3 && layer->deep_alpha);
  int worst = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint16_t* s = samples.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      // Colour is compared as 16-bit encoded samples, so the reader must have divided by alpha and
      // applied the sRGB curve again. Only the largest deviation is kept, for one check at the
      // end.
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(layer->deep_planes[c].row(y)[x] - int(s[c])));
      worst = std::max(worst, std::abs(layer->deep_alpha->row(y)[x] - int(s[3])));
    }
  }
  // Half keeps 11 significant bits of linear light: some 40 steps of 65,535
  // in the encoded values where alpha is near a half.
  EXPECT_LE(worst, 40);
}

// A picture of at most 256 colours (255 beside a transparent index) is
// written with its exact palette: PIL and ImageMagick read every pixel back.
TEST(FlatWriters, a_gif_of_few_colours_keeps_them_exact) {
  const char* const python = "/usr/bin/python3";
  const bool pil = korvi::testing::run_program({python, "-c", "import PIL"});
  const bool magick = korvi::testing::program_on_path("convert");
  if (!pil && !magick) GTEST_SKIP() << "neither PIL nor ImageMagick is installed";
  // 64 colours whose low bits are set, so a coarse colour cube moves them.
  const std::uint8_t levels[4] = {17, 93, 150, 231};
  for (const std::uint32_t channels : {3u, 4u}) {
    SCOPED_TRACE(channels);
    std::vector<std::uint8_t> samples;
    std::string expected;  // RGB of every pixel, transparent ones as PIL's (0, 0, 0)
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // n counts through the 64 colours, and its three base-4 digits pick the levels. At x = 20,
        // y = 5 it is 5 + 15 = 20, digits 0, 1, 1 from the lowest up, so the colour is 17, 93, 93.
        // The picture reaches each n from 0 to 63.
        const int n = (x / 4 + y * 3) % 64;
        const std::uint8_t rgb[3] = {levels[n % 4], levels[n / 4 % 4], levels[n / 16]};
        const bool clear = channels == 4 && x < 8 && y < 8;
        samples.insert(samples.end(), rgb, rgb + 3);
        if (channels == 4) samples.push_back(clear ? 0 : 255);
        // A clear pixel adds nothing, because both readers drop pixels with alpha under 128. With
        // four channels that leaves 3072 - 64 = 3008 pixels, or 9024 bytes.
        if (!clear) expected.append(reinterpret_cast<const char*>(rgb), 3);
      }
    }
    photodoc::FlatImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = channels;
    image.samples = samples.data();
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(photodoc::encode_flat_file("com.compuserve.gif", image, 1, &bytes, &error)) << error;
    korvi::testing::TempDir dir;
    const auto path = dir / "few.gif";
    ASSERT_TRUE(platform::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    // Each reader prints the RGB bytes of the pixels that show, as hex.
    std::vector<std::vector<std::string>> readers;
    if (pil) {
      readers.push_back({python, "-c",
                         "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGBA')\n"
                         "print(b''.join(bytes(p[:3]) for p in im.getdata() if p[3] >= 128).hex())",
                         path.string()});
    }
    if (magick) {
      readers.push_back({python, "-c",
                         "import sys, subprocess\nraw = subprocess.run(['convert', sys.argv[1], '-depth', '8', 'rgba:-'],"
                         " check=True, capture_output=True).stdout\n"
                         "print(b''.join(raw[i:i + 3] for i in range(0, len(raw), 4) if raw[i + 3] >= 128).hex())",
                         path.string()});
    }
    std::string hex;
    // unsigned char keeps the shift from giving a negative index for bytes of 128 and more.
    for (const unsigned char c : expected) {
      const char digits[] = "0123456789abcdef";
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    for (const auto& argv : readers) {
      std::string out;
      ASSERT_TRUE(korvi::testing::run_program_output(argv, &out, {}, &error)) << error;
      // Python's print ends its line with a newline, which would upset the length check that
      // follows.
      out = out.substr(0, out.find_last_not_of(" \n") + 1);
      // Equal lengths mean that as many pixels show as expected, and that the loop below stays
      // within both strings.
      ASSERT_EQ(out.size(), hex.size());
      std::size_t differing = 0;
      // Steps by two hex digits, so the count is of differing colour bytes.
      for (std::size_t i = 0; i < hex.size(); i += 2) differing += out.compare(i, 2, hex, i, 2) != 0;
      // Names the reader that failed by the start of its script, which differs between the two.
      EXPECT_EQ(differing, 0u) << argv[2].substr(0, 40);
    }
  }
}

// JPEG 2000 quality takes effect: 1 is the reversible wavelet and gives the
// samples back exact, below it the irreversible one in smaller files.
TEST(FlatWriters, jpeg_2000_quality_chooses_lossless_or_a_smaller_lossy_file) {
  if (!korvi::testing::program_on_path("opj_dump") || !korvi::testing::program_on_path("opj_decompress")) {
    GTEST_SKIP() << "OpenJPEG's tools are not installed";
  }
  std::vector<std::uint8_t> samples = gradient<std::uint8_t>(3, 255);
  std::uint32_t grain = 7;
  // Adds 0 to 7 to each sample, from the top three bits of a generator with a fixed seed, and
  // stops at 255. The grain gives the coder detail that costs bytes, and the fixed seed gives the
  // same picture on each run.
  for (std::uint8_t& v : samples) v = static_cast<std::uint8_t>(std::min(255, v + int((grain = grain * 1664525u + 1013904223u) >> 29)));
  photodoc::FlatImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.channels = 3;
  image.samples = samples.data();
  korvi::testing::TempDir dir;
  struct Level {
    double quality;
    const char* wavelet;  // in opj_dump's report
  };
  // Zero means that no file has been made yet. The levels run from the highest quality down, so
  // each later file must be strictly smaller than the one before.
  std::size_t previous = 0;
  for (const Level& level : {Level{1.0, "qmfbid=1"}, Level{0.85, "qmfbid=0"}, Level{0.5, "qmfbid=0"}}) {
    SCOPED_TRACE(level.quality);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(photodoc::encode_flat_file("public.jpeg-2000", image, level.quality, &bytes, &error)) << error;
    if (previous != 0) EXPECT_LT(bytes.size(), previous);
    previous = bytes.size();
    const auto path = dir / "q.jp2";
    const auto decoded = dir / "q.ppm";
    ASSERT_TRUE(platform::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    std::string dump;
    ASSERT_TRUE(korvi::testing::run_program_output({"opj_dump", "-i", path.string()}, &dump, {}, &error)) << error;
    // OpenJPEG reports qmfbid=1 for the reversible 5-3 wavelet and 0 for the irreversible 9-7 one.
    EXPECT_NE(dump.find(level.wavelet), std::string::npos) << dump;
    ASSERT_TRUE(korvi::testing::run_program({"opj_decompress", "-i", path.string(), "-o", decoded.string()}, {}, &error))
        << error;
    std::string ppm;
    ASSERT_TRUE(platform::read_file(decoded, &ppm));
    // Keeps the subtraction below from wrapping round if the decoded file is too short.
    ASSERT_GE(ppm.size(), samples.size());
    // The pixels are the last 9216 bytes of the PPM, so its text header need not be parsed.
    const std::string_view pixels = std::string_view(ppm).substr(ppm.size() - samples.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) differing += static_cast<std::uint8_t>(pixels[i]) != samples[i];
    if (level.quality >= 1) {
      EXPECT_EQ(differing, 0u);
    } else {
      EXPECT_GT(differing, 0u) << "a lossy quality gave the lossless file";
    }
  }
}

// A drawing of flat shapes, as ImageMagick makes one, compresses well
// without loss: each lower quality still gives a file no larger than a
// higher one, and the lossless file is the largest, the default 0.85 well
// below it.
TEST(FlatWriters, jpeg_2000_files_shrink_with_quality_below_the_lossless_one) {
  for (const char* tool : {"convert", "opj_dump", "opj_decompress"}) {
    if (!korvi::testing::program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  korvi::testing::TempDir dir;
  const auto raw = dir / "picture.rgb";
  std::string error;
  // The rgb: output has no header, so the file is the samples themselves: 160 x 120 x 3 = 57600
  // bytes, checked below before the encoder reads them through a pointer.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "160x120", "xc:white", "-fill", "red", "-draw",
                                           "circle 60,60 60,20", "-fill", "blue", "-draw", "rectangle 100,10 150,110",
                                           "-depth", "8", "rgb:" + raw.string()},
                                          {}, &error))
      << error;
  std::string samples;
  ASSERT_TRUE(platform::read_file(raw, &samples));
  ASSERT_EQ(samples.size(), 160u * 120 * 3);
  photodoc::FlatImage image;
  image.width = 160;
  image.height = 120;
  image.channels = 3;
  image.samples = reinterpret_cast<const std::uint8_t*>(samples.data());
  std::size_t lossless = 0, previous = 0;
  // The order matters: 1.0 comes first to set the lossless size that 0.85 is measured against, and
  // the rest descend so that each file is compared with the one of next higher quality.
  for (const double quality : {1.0, 0.95, 0.85, 0.6, 0.3, 0.1, 0.0}) {
    SCOPED_TRACE(quality);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(photodoc::encode_flat_file("public.jpeg-2000", image, quality, &bytes, &error)) << error;
    if (quality == 1.0) lossless = bytes.size();
    // The first file is compared with itself, as there is no earlier one. Equal sizes are allowed
    // here, unlike in the test with grain.
    EXPECT_LE(bytes.size(), previous == 0 ? bytes.size() : previous);
    // Below three quarters of the lossless size: if that were 4000 bytes, the file at 0.85 would
    // need fewer than 3000.
    if (quality == 0.85) EXPECT_LT(bytes.size(), lossless * 3 / 4) << "lossless: " << lossless;
    previous = bytes.size();
    const auto path = dir / "q.jp2";
    ASSERT_TRUE(platform::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    std::string dump;
    ASSERT_TRUE(korvi::testing::run_program_output({"opj_dump", "-i", path.string()}, &dump, {}, &error)) << error;
    EXPECT_NE(dump.find(quality == 1.0 ? "qmfbid=1" : "qmfbid=0"), std::string::npos) << dump;
    ASSERT_TRUE(korvi::testing::run_program({"opj_decompress", "-i", path.string(), "-o", (dir / "q.ppm").string()}, {},
                                            &error))
        << error;
  }
}

// A save hands large documents over in bands; the file must not depend on
// it. The deep PNG fills more than one of the encoder's 32 MiB stripes, the
// JPEGs several of its bands.
TEST(FlatWriters, banded_rows_give_the_file_of_whole_samples) {
  struct Banded {
    const char* uti;
    std::int32_t width, height;
    std::uint32_t channels, bits;
  };
  // The first picture holds 3000 x 2100 x 6 = 37,800,000 bytes, more than the 33,554,432 of one
  // stripe. The JPEG of 257 rows passes 256 by a single row, which leaves a very short last band.
  const Banded cases[] = {{"public.png", 3000, 2100, 3, 16}, {"public.png", 333, 129, 4, 8},
                          {"public.jpeg", 501, 300, 3, 8},   {"public.jpeg", 130, 257, 2, 16},
                          {"com.compuserve.gif", 64, 48, 4, 8}, {"public.heic", 64, 48, 3, 8}};
  for (const Banded& c : cases) {
    if (!photodoc::flat_type_writable(c.uti)) continue;
    SCOPED_TRACE(std::string(c.uti) + " " + std::to_string(c.channels) + "x" + std::to_string(c.bits));
    photodoc::FlatImage whole;
    whole.width = c.width;
    whole.height = c.height;
    whole.channels = c.channels;
    whole.bits = c.bits;
    // Smooth ramps with grain, so that every filter and deflate path runs.
    std::vector<std::uint8_t> samples(whole.row_bytes() * static_cast<std::uint64_t>(c.height));
    std::uint32_t grain = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      grain = grain * 1664525u + 1013904223u;
      // The ramp reaches 249 and the grain 7, so the sum can be 256, which the cast turns into 0.
      // That does no harm, as both encodings read the same buffer.
      samples[i] = static_cast<std::uint8_t>((i % 997) / 4 + (grain >> 29));
    }
    whole.samples = samples.data();
    // Copied after the fields are filled in, so the two images differ only in how they deliver
    // samples. The null pointer leaves the callback as the only source.
    photodoc::FlatImage banded = whole;
    banded.samples = nullptr;
    std::vector<std::int32_t> asked;
    // Must fill count rows at out, tightly packed, starting from row first. The first row of each
    // request is noted, to show later that the callback was used and how often.
    banded.rows = [&](std::int32_t first, std::int32_t count, void* out) {
      asked.push_back(first);
      const std::uint64_t bytes = whole.row_bytes();
      std::memcpy(out, samples.data() + bytes * first, bytes * count);
      return true;
    };
    std::vector<std::uint8_t> expected, got;
    ASSERT_TRUE(photodoc::encode_flat_file(c.uti, whole, 0.85, &expected));
    ASSERT_TRUE(photodoc::encode_flat_file(c.uti, banded, 0.85, &got));
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(asked.empty());
    // Holds for the large PNG and both JPEGs, which must be asked for in more than one piece. The
    // small pictures may come in a single request.
    if (c.height > 256 || c.width >= 3000) {
      EXPECT_GT(asked.size(), 1u);
    }
  }
}

TEST(FlatWriters, a_band_that_cannot_be_made_fails_the_encode) {
  for (const char* uti : {"public.png", "public.jpeg", "com.compuserve.gif"}) {
    photodoc::FlatImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = 3;
    // Refuses the first request, as a source would that cannot produce its rows.
    image.rows = [](std::int32_t, std::int32_t, void*) { return false; };
    // The 7 is a marker: a failed encode must leave the caller's buffer as it was, with no partial
    // file in it.
    std::vector<std::uint8_t> bytes = {7};
    std::string error;
    EXPECT_FALSE(photodoc::encode_flat_file(uti, image, 0.85, &bytes, &error)) << uti;
    EXPECT_EQ(bytes, std::vector<std::uint8_t>{7}) << uti;
    EXPECT_FALSE(error.empty()) << uti;
  }
}

TEST(FlatWriters, unknown_and_empty_types_are_refused_with_a_sentence) {
  const std::uint8_t pixel[3] = {1, 2, 3};
  photodoc::FlatImage image;
  image.width = image.height = 1;
  image.channels = 3;
  image.samples = pixel;
  // The marker is checked once near the end, after the refusals, so it covers the encode_flat_file
  // calls in between as well.
  std::vector<std::uint8_t> bytes = {7};
  std::string error;
  EXPECT_FALSE(photodoc::encode_flat_file("public.webp-nonsense", image, 1, &bytes, &error));
  EXPECT_EQ(error, "This system cannot write public.webp-nonsense files.");
  EXPECT_FALSE(photodoc::encode_flat_file("", image, 1, &bytes, &error));
  // An empty type is named "(no type)" in the message, so that the sentence does not have a gap.
  EXPECT_EQ(error, "This system cannot write (no type) files.");
  // OpenJPEG refuses images smaller than its resolution levels; OpenImageIO
  // answers success from close() all the same.
  if (photodoc::flat_type_writable("public.jpeg-2000")) {
    EXPECT_FALSE(photodoc::encode_flat_file("public.jpeg-2000", image, 1, &bytes, &error));
    EXPECT_NE(error.find("resolutions"), std::string::npos) << error;
  }
  // With no samples and no rows callback there is nothing to encode, which must be an error even
  // for a type that can be written.
  image.samples = nullptr;
  EXPECT_FALSE(photodoc::encode_flat_file("public.png", image, 1, &bytes, &error));
  EXPECT_EQ(bytes, std::vector<std::uint8_t>{7});
  // Type names are matched without regard to case.
  EXPECT_TRUE(photodoc::flat_type_writable("PUBLIC.PNG"));
}

// Writers that OpenImageIO runs through a file must not answer success for
// a file the disk cut short.
TEST(FlatWriters, a_write_the_disk_refuses_is_a_failure_not_a_short_file) {
  // 64 x 48 x 3 x 16 = 147456 bytes, exactly the 256 x 192 x 3 of the image below. Noise hardly
  // compresses, so a whole file is well over the 2048-byte limit.
  std::vector<std::uint8_t> noise(static_cast<std::size_t>(kWidth) * kHeight * 3 * 16);
  std::uint32_t seed = 99;
  for (std::uint8_t& v : noise) v = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  photodoc::FlatImage image;
  image.width = kWidth * 4;
  image.height = kHeight * 4;
  image.channels = 3;
  image.samples = noise.data();
  for (const char* uti : {"com.microsoft.bmp", "public.jpeg-2000", "com.ilm.openexr-image", "public.pbm"}) {
    SCOPED_TRACE(uti);
    if (!photodoc::flat_type_writable(uti)) continue;
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Declared outside the inner block, which confines the limit object to the encode, so that the
    // result can be judged after it is gone.
    bool ok = true;
    {
      korvi::testing::FileSizeLimit limit(2048);
      ok = photodoc::encode_flat_file(uti, image, 0.9, &bytes, &error);
    }
    // In memory the encoder is not limited; through a file it must fail.
    if (ok) {
      // Success is accepted only with more bytes than the limit lets a file hold; anything shorter
      // must have been cut off.
      EXPECT_GT(bytes.size(), 2048u) << "a short file passed as whole";
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// A PNG written to a file goes there a stripe of rows at a time: the file
// holds the bytes the same encoding makes in memory, and the write never
// holds the file (nor the image, handed out in bands) whole.
TEST(FlatWriters, a_png_goes_to_its_file_as_it_is_made) {
  // The samples come to 4000 x 3000 x 3 = 36,000,000 bytes, more than one 32 MiB stripe, so
  // holding the image or the file whole would show in the peak.
  photodoc::FlatImage image;
  image.width = 4000;
  image.height = 3000;
  image.channels = 3;
  // Grain deflate cannot shrink much, so the file is nearly the image's size.
  image.rows = [&](std::int32_t first, std::int32_t count, void* out) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::uint32_t seed = static_cast<std::uint32_t>(first) * 2654435761u + 1;
    for (std::uint64_t i = 0; i < image.row_bytes() * static_cast<std::uint64_t>(count); ++i)
      bytes[i] = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return true;
  };
  korvi::testing::TempDir dir;
  const std::filesystem::path path = dir / "streamed.png";
  std::size_t streamed_peak = 0, memory_peak = 0;
  {
    // Each way of writing gets a meter in its own block, and the peak is read before the block
    // ends. The buffer of the in-memory file is declared later, outside this measurement.
    fixtures::AllocationMeter meter;
    phototiff::FileSink sink;
    std::string error;
    ASSERT_TRUE(sink.open(path.string(), &error)) << error;
    ASSERT_TRUE(photodoc::write_flat_file("public.png", image, 1, sink, &error)) << error;
    // The sink is opened, written and then committed, and the file is read back only after the
    // commit has succeeded.
    ASSERT_TRUE(sink.commit(&error)) << error;
    streamed_peak = meter.peak_bytes();
  }
  std::vector<std::uint8_t> in_memory;
  {
    fixtures::AllocationMeter meter;
    ASSERT_TRUE(photodoc::encode_flat_file("public.png", image, 1, &in_memory));
    memory_peak = meter.peak_bytes();
  }
  std::string on_disk;
  ASSERT_TRUE(platform::read_file(path, &on_disk));
  // Checked first because std::equal takes its length from the first range alone and would read
  // past a shorter file.
  ASSERT_EQ(on_disk.size(), in_memory.size());
  // Compared as a single true or false, so a mismatch does not print millions of bytes.
  EXPECT_TRUE(std::equal(in_memory.begin(), in_memory.end(), reinterpret_cast<const std::uint8_t*>(on_disk.data())));
  if (fixtures::AllocationMeter::available()) {
    // The in-memory encode must peak higher by more than half the file's size. With a file of
    // about 36 MB, streaming has to save over 18 MB, a margin that small differences in other
    // allocations do not upset.
    EXPECT_LT(streamed_peak + in_memory.size() / 2, memory_peak)
        << "streamed " << streamed_peak << " bytes at most, in memory " << memory_peak << ", file " << in_memory.size();
  }
}

}  // namespace

