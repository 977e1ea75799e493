// The system-decoder import's own rules: orientation, animations, icons,
// profiles and resolution.

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstring>

#include "raster-decode/image_source.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/assembly/document_assembly.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/assembly/system_import.h"
#include "raster-formats/tests/failing_allocations.h"
#include "raster-formats/tests/fixtures.h"
#include "testing/oiio_images.h"

namespace {

using fixtures::Bytes;
using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::PixelLayer;

// Reports a failed open together with its message but cannot stop the test, since fatal checks
// need a void function. Callers get null on failure and have to assert the result before using it.
std::unique_ptr<DivuzDocument> open(const std::filesystem::path& path) {
  std::string error;
  auto doc = photodoc::open_file(path.string(), &error);
  EXPECT_TRUE(doc) << path << ": " << error;
  return doc;
}

TEST(OrientPlane, every_orientation_maps_pixels_as_exif_says) {
  // 2 rows x 3 columns holding 1..6.
  photodoc::Plane8 src = photodoc::Plane8::allocate(2, 3);
  // Sample i lands in row i / 3, column i % 3, so the rows read 1 2 3 and 4 5 6. All six values
  // differ, which lets each orientation be told from the others.
  for (int i = 0; i < 6; ++i) src.row(i / 3)[i % 3] = static_cast<std::uint8_t>(i + 1);
  const std::vector<std::vector<int>> expected = {
      {1, 2, 3, 4, 5, 6},  // 1
      {3, 2, 1, 6, 5, 4},  // 2 mirrored
      {6, 5, 4, 3, 2, 1},  // 3 turned 180
      {4, 5, 6, 1, 2, 3},  // 4 mirrored top to bottom
      {1, 4, 2, 5, 3, 6},  // 5 transposed
      {4, 1, 5, 2, 6, 3},  // 6 turned clockwise
      {6, 3, 5, 2, 4, 1},  // 7 transversed
      {3, 6, 2, 5, 1, 4},  // 8 turned counter-clockwise
  };
  // EXIF numbers orientations from 1, hence the o - 1 into the table.
  for (int o = 1; o <= 8; ++o) {
    photodoc::Plane8 out = photodoc::orient_plane(src, o);
    ASSERT_TRUE(out.has_data());
    // Orientations 5 to 8 swap the axes, so two rows of three become three rows of two. For 6 the
    // first result row is 4 1, the left source column read from the bottom up.
    EXPECT_EQ(out.rows, o >= 5 ? 3 : 2);
    std::vector<int> got;
    for (int r = 0; r < out.rows; ++r) {
      for (int c = 0; c < out.cols; ++c) got.push_back(out.row(r)[c]);
    }
    EXPECT_EQ(got, expected[static_cast<std::size_t>(o - 1)]) << "orientation " << o;

    photodoc::Plane16 deep = photodoc::Plane16::allocate(2, 3);
    // Values up to 6000 do not fit a byte, so a turn that narrowed its samples would show.
    for (int i = 0; i < 6; ++i) deep.data[i] = static_cast<std::uint16_t>((i + 1) * 1000);
    photodoc::Plane16 deep_out = photodoc::orient_plane16(deep, o);
    // Index 1 is the second sample of the first row in both shapes. For orientation 6 the table
    // holds 1 there, so 1000 is expected.
    EXPECT_EQ(deep_out.data[1], expected[static_cast<std::size_t>(o - 1)][1] * 1000);
  }
}

TEST(BandedImport, documents_from_rows_in_flight_equal_the_whole_image_decode) {
  // Files of many decoder bands, as PIL and ImageMagick write them everyday:
  // the banded road (bands converting while the next ones decode) gives the
  // planes a whole decode drawn at once gives.
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "Debian's python3 with PIL is not installed";
  korvi::testing::TempDir dir;
  // The picture is 1111 rows by 301 columns. Neither is a multiple of 8, so the JPEG blocks at the
  // right and bottom edges are only partly filled. The PNG is the source for ImageMagick's copy.
  const std::string script =
      "import sys, numpy as np\n"
      "from PIL import Image\n"
      "y, x = np.mgrid[0:1111, 0:301]\n"
      "rgb = np.dstack([(x * 7 + y) % 256, (y * 3) % 256, (x ^ y) % 256]).astype(np.uint8)\n"
      "Image.fromarray(rgb, 'RGB').save(sys.argv[1] + '/pil.jpg', quality=90)\n"
      "Image.fromarray(rgb, 'RGB').convert('L').save(sys.argv[1] + '/gray.jpg')\n"
      "Image.fromarray(rgb, 'RGB').save(sys.argv[1] + '/src.png')\n";
  ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/python3", "-c", script, dir.path().string()}));
  std::vector<std::string> names = {"pil.jpg", "gray.jpg"};
  // ImageMagick's file is an extra: where the tool is not there or fails, the two files from PIL
  // are still compared.
  if (korvi::testing::program_on_path("convert") &&
      korvi::testing::run_program({"convert", (dir / "src.png").string(), "-quality", "92", (dir / "im.jpg").string()})) {
    names.push_back("im.jpg");
  }
  for (const std::string& name : names) {
    const Bytes bytes = fixtures::read(dir / name);
    std::string error;
    // The road under test, from bytes to document in one call.
    std::unique_ptr<DivuzDocument> banded = photodoc::open_image_forward(bytes.data(), bytes.size(), name, &error);
    ASSERT_TRUE(banded) << name << ": " << error;
    // The reference: the same bytes decoded whole first and only then drawn into a document.
    auto source = photodoc::ImageSource::from_bytes({bytes.data(), bytes.size()}, name);
    photodoc::DecodedImage whole;
    ASSERT_TRUE(source && source->decode(0, &whole, &error)) << name << ": " << error;
    // One colour component means gray, and the same flag sets both how the reference is drawn and
    // which mode the banded document must have.
    const bool gray = whole.color_components == 1;
    std::unique_ptr<DivuzDocument> drawn = photodoc::document_from_image(whole, gray, &error, nullptr, nullptr, 72);
    ASSERT_TRUE(drawn) << name << ": " << error;
    EXPECT_EQ(banded->mode, gray ? Mode::Grayscale : Mode::RGB) << name;
    const auto& a = banded->active_pixel_layer()->planes;
    const auto& b = drawn->active_pixel_layer()->planes;
    // Fatal, as the loop below indexes both lists with the same k.
    ASSERT_EQ(a.size(), b.size()) << name;
    for (std::size_t k = 0; k < a.size(); ++k) {
      for (int y = 0; y < banded->height; ++y) {
        // Rows are fetched one at a time and only the picture's width is compared, so bytes that
        // may pad a row do not count. The first difference ends the test instead of reporting
        // every row.
        ASSERT_EQ(std::memcmp(a[k].row(y), b[k].row(y), static_cast<std::size_t>(banded->width)), 0)
            << name << " plane " << k << " row " << y;
      }
    }
  }
}

// Memory running out while the rows of an image are copied off the decoder
// or converted on the pool is a refusal with a sentence, and the same bytes
// open once memory is there again.
TEST(BandedImport, memory_running_out_in_a_band_is_a_refusal) {
  // Each case picks a size limit that lets the earlier, smaller allocations through and fails the
  // one its label names.
  struct Case {
    const char* label;
    std::int32_t width, height;
    std::uint32_t channels;
    std::size_t smallest_failing;  // between what the road needs before and in the band
  };
  // For the first case 2048 x 64 x 4 is 524,288 bytes, well over the limit of 262,144. For the
  // second the limit of 102,400 lies between the 60,000 bytes of gray and alpha and the 120,000 of
  // RGBA, so only the latter is too big.
  const Case cases[] = {
      // The copy of a 512 KB band of rows off the decoder.
      {"band_copy", 2048, 64, 4, std::size_t(256) << 10},
      // Gray and alpha rows of 60 KB drawn through 120 KB of RGBA on the pool.
      {"band_conversion", 30000, 1, 2, std::size_t(100) << 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Widening the first factor makes the whole product a size_t computation.
    Bytes rows(static_cast<std::size_t>(c.width) * c.height * c.channels);
    // The bytes repeat every 251, which does not divide a row of 8192, so neighbouring rows
    // differ.
    for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = static_cast<std::uint8_t>(k * 7 % 251);
    Bytes png;
    ASSERT_TRUE(photodoc::encode_png(rows.data(), c.height, c.width, c.channels,
                                     static_cast<std::uint64_t>(c.width) * c.channels, {}, &png));
    std::string error;
    {
      // The limit holds for this block only. The PNG is encoded before it and the second open
      // comes after it, so neither is affected.
      fixtures::FailingAllocations failing(c.smallest_failing);
      EXPECT_FALSE(photodoc::open_image_forward(png.data(), png.size(), "a.png", &error));
      // Shows that an allocation was really turned down; without this, a refusal for some other
      // reason could pass for the one wanted.
      EXPECT_GT(failing.refused(), 0u);
    }
    EXPECT_EQ(error, photodoc::kNotEnoughMemory);
    // The very same bytes must open now, so the failed attempt may leave nothing behind that
    // hinders a later one.
    auto doc = photodoc::open_image_forward(png.data(), png.size(), "a.png", &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->width, c.width);
  }
}

TEST(Orientation, jpeg_with_orientation_6_opens_turned_clockwise) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm(dir, "src.ppm");
  ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), "-quality", "100", (dir / "a.jpg").string()}));
  // The tag is put into the finished JPEG's bytes, so the stored pixels stay unturned and only the
  // reader can turn them.
  fixtures::write(dir / "six.jpg", fixtures::with_exif_orientation(fixtures::read(dir / "a.jpg"), 6));
  auto doc = open(dir / "six.jpg");
  ASSERT_TRUE(doc);
  // A quarter turn swaps the sides, so the width is the source's height.
  EXPECT_EQ(doc->width, fixtures::kHeight);
  EXPECT_EQ(doc->height, fixtures::kWidth);
  PixelLayer* layer = doc->active_pixel_layer();
  // The turned document is kWidth high and kHeight wide, so the rectangle gives its height before
  // its width.
  EXPECT_EQ(layer->bounds, (photodoc::IRect{0, 0, fixtures::kWidth, fixtures::kHeight}));
  std::string reason;
  EXPECT_TRUE(doc->validate(&reason)) << reason;
  // Result (i, j) takes source (R - 1 - j, i): the green channel counts source rows.
  EXPECT_NEAR(layer->planes[1].row(0)[0], fixtures::pattern(0, fixtures::kHeight - 1, 1), 4);
  // The bottom left pixel comes from the last source column. Four levels are allowed because JPEG
  // loses a little even at quality 100.
  EXPECT_NEAR(layer->planes[0].row(fixtures::kWidth - 1)[0], fixtures::pattern(fixtures::kWidth - 1, 0, 0), 4);
}

TEST(Orientation, jpeg_xl_records_it_and_opens_turned) {
  if (!korvi::testing::program_on_path("cjxl")) GTEST_SKIP() << "cjxl is not installed";
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm(dir, "src.ppm");
  ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), "-quality", "100", (dir / "a.jpg").string()}));
  fixtures::write(dir / "six.jpg", fixtures::with_exif_orientation(fixtures::read(dir / "a.jpg"), 6));
  // The encoder is given the tagged JPEG, so the orientation has to survive the conversion and
  // then be applied once on opening: a lost turn or a double one would leave the sides unswapped.
  ASSERT_TRUE(korvi::testing::run_program({"cjxl", (dir / "six.jpg").string(), (dir / "six.jxl").string(), "--quiet"}));
  auto doc = open(dir / "six.jxl");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->width, fixtures::kHeight);
  EXPECT_EQ(doc->height, fixtures::kWidth);
  // The top left pixel comes from the bottom left of the source, as with the JPEG above.
  EXPECT_NEAR(doc->active_pixel_layer()->planes[1].row(0)[0], fixtures::pattern(0, fixtures::kHeight - 1, 1), 4);
}

TEST(Orientation, sixteen_bit_twins_turn_with_their_proxies) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm16(dir, "src.ppm");
  // The option only writes the tag and leaves the pixels where they are. BottomRight is
  // orientation 3, a half turn, so width and height stay as they were.
  ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), "-orient", "BottomRight", (dir / "a.tif").string()}));
  auto doc = open(dir / "a.tif");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->depth, 16);
  PixelLayer* layer = doc->active_pixel_layer();
  // After a half turn the first sample is the source's last column of its last row. TIFF keeps
  // 16-bit samples exactly, so no tolerance is needed.
  EXPECT_EQ(layer->deep_planes[0].row(0)[0], fixtures::pattern16(fixtures::kWidth - 1, fixtures::kHeight - 1, 0));
  // The 8-bit plane holds the high byte of its 16-bit twin: 0x1234 would show as 0x12. Had only
  // one of the two been turned, this line or the one above would fail.
  EXPECT_EQ(layer->planes[0].row(0)[0], fixtures::pattern16(fixtures::kWidth - 1, fixtures::kHeight - 1, 0) >> 8);
  std::string reason;
  EXPECT_TRUE(doc->validate(&reason)) << reason;
}

TEST(Orientation, tga_opens_upright_from_every_stored_corner) {
  // Bits 0x10 and 0x20 of the TGA descriptor say whether rows run from the right and whether they
  // start at the top, so the four values cover the four corners a file can start from.
  for (const std::uint8_t descriptor : {0x00, 0x10, 0x20, 0x30}) {
    const Bytes tga = fixtures::make_tga(descriptor);
    std::string error;
    auto doc = photodoc::open_image_forward(tga.data(), tga.size(), "a.tga", &error);
    ASSERT_TRUE(doc) << error;
    PixelLayer* layer = doc->active_pixel_layer();
    // Two top corners and a point on the bottom row: a picture left mirrored sideways fails at the
    // first two, one left upside down at the first and the last.
    for (const auto& [x, y] : {std::pair{0, 0}, {fixtures::kWidth - 1, 0}, {3, fixtures::kHeight - 1}}) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(layer->planes[static_cast<std::size_t>(c)].row(y)[x], fixtures::pattern(x, y, c))
            << "descriptor " << int(descriptor) << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// Shared by the animation tests. It returns nothing because ASSERT_EQ needs a void function, and
// the count is asserted first since the loop indexes that many roots.
void expect_frames(DivuzDocument& doc, int count, double delay) {
  ASSERT_EQ(doc.layers.count(), count);
  EXPECT_EQ(doc.mode, Mode::RGB);
  EXPECT_TRUE(doc.icc_profile.empty());
  for (int i = 0; i < count; ++i) {
    // The cast is unchecked: it relies on each root being a pixel layer, as the frames of an
    // animation are.
    const auto* layer = static_cast<const PixelLayer*>(doc.layers.roots[static_cast<std::size_t>(i)].get());
    // Layers follow the frames from the first root on, while the names count from 1, so root 0 is
    // "Frame 1".
    EXPECT_EQ(layer->name, "Frame " + std::to_string(i + 1));
    EXPECT_FALSE(layer->background);
    EXPECT_TRUE(layer->visible);
    // The delay is in seconds, whatever unit the file format uses.
    EXPECT_DOUBLE_EQ(layer->frameDelay, delay);
  }
  // The last frame is the active layer, not the first.
  EXPECT_EQ(doc.active_layer, doc.layers.roots.back()->id);
  std::string reason;
  EXPECT_TRUE(doc.validate(&reason)) << reason;
}

TEST(Animation, gif_webp_and_apng_open_one_layer_per_frame_with_delays) {
  korvi::testing::TempDir dir;
  std::vector<std::string> frames;
  for (int i = 0; i < 3; ++i) {
    // Each frame is shifted by 60 more than the one before, 0, 60 and 120, so that frames can be
    // told apart by their pixels.
    const auto ppm = fixtures::write_ppm(dir, "f" + std::to_string(i) + ".ppm", fixtures::kWidth, fixtures::kHeight, 60 * i);
    frames.push_back((dir / ("f" + std::to_string(i) + ".png")).string());
    ASSERT_TRUE(korvi::testing::run_program({"convert", ppm.string(), "PNG24:" + frames.back()}));
  }
  // GIF delays count hundredths of a second, so 10 must come out as 0.1.
  std::vector<std::string> gif = {"convert", "-delay", "10"};
  gif.insert(gif.end(), frames.begin(), frames.end());
  gif.push_back((dir / "a.gif").string());
  ASSERT_TRUE(korvi::testing::run_program(gif));
  auto doc = open(dir / "a.gif");
  ASSERT_TRUE(doc);
  expect_frames(*doc, 3, 0.1);
  // Each frame shows its own picture, not the first one.
  const auto* top = static_cast<const PixelLayer*>(doc->layers.roots[2].get());
  // The cast wraps the sum as a byte does: 200 + 120 would be 64. The wide tolerance is for GIF,
  // which has to fit the colours into a palette of at most 256.
  EXPECT_NEAR(top->planes[0].row(1)[1], std::uint8_t(fixtures::pattern(1, 1, 0) + 120), 24);

  if (korvi::testing::program_on_path("img2webp")) {
    // This tool takes milliseconds, so 250 is 0.25 seconds. Lossless frames allow the exact
    // comparison below.
    std::vector<std::string> webp = {"img2webp", "-lossless", "-d", "250"};
    webp.insert(webp.end(), frames.begin(), frames.end());
    webp.insert(webp.end(), {"-o", (dir / "a.webp").string()});
    ASSERT_TRUE(korvi::testing::run_program(webp));
    doc = open(dir / "a.webp");
    ASSERT_TRUE(doc);
    expect_frames(*doc, 3, 0.25);
    top = static_cast<const PixelLayer*>(doc->layers.roots[2].get());
    EXPECT_EQ(top->planes[0].row(1)[1], std::uint8_t(fixtures::pattern(1, 1, 0) + 120));
  }

  // Three frames of 5 x 4 pixels; the last argument, 20, must be read back as 0.2 seconds. The
  // name ends in plain .png, so the animation has to be noticed from the content.
  fixtures::write(dir / "a.png", fixtures::make_apng(5, 4, 3, 20));
  doc = open(dir / "a.png");
  ASSERT_TRUE(doc);
  expect_frames(*doc, 3, 0.2);
  top = static_cast<const PixelLayer*>(doc->layers.roots[2].get());
  // Row 3, column 4 is the last pixel of the picture, read in the third frame.
  EXPECT_EQ(top->planes[0].row(3)[4], 80);
  EXPECT_EQ(top->planes[1].row(3)[4], 175);
}

TEST(Animation, a_gif_frame_without_delay_gets_none_and_a_single_png_is_no_animation) {
  korvi::testing::TempDir dir;
  const auto a = fixtures::write_ppm(dir, "a.ppm");
  const auto b = fixtures::write_ppm(dir, "b.ppm", fixtures::kWidth, fixtures::kHeight, 30);
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-delay", "0", a.string(), b.string(), (dir / "z.gif").string()}));
  auto doc = open(dir / "z.gif");
  ASSERT_TRUE(doc);
  // A delay of zero is kept as zero and not replaced by some usual default.
  expect_frames(*doc, 2, 0.0);

  // The same maker with a frame count of 1: the file opens as an ordinary picture with a
  // Background layer, while frames of an animation must not be backgrounds.
  fixtures::write(dir / "one.png", fixtures::make_apng(5, 4, 1, 20));
  doc = open(dir / "one.png");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->layers.count(), 1);
  EXPECT_EQ(doc->active_pixel_layer()->name, "Background");
}

TEST(Icons, the_largest_image_opens_and_the_first_of_equals) {
  korvi::testing::TempDir dir;
  std::vector<std::string> argv = {"convert"};
  for (const int side : {16, 64, 32, 64}) {
    // The growing argument count serves twice. In the name it keeps the two 64-pixel files apart,
    // and as the shift it marks the pictures 1, 2, 3 and 4 in the order they are given.
    const auto ppm = fixtures::write_ppm(dir, "i" + std::to_string(side) + "_" + std::to_string(argv.size()) + ".ppm",
                                         side, side, static_cast<int>(argv.size()));
    argv.push_back(ppm.string());
  }
  argv.push_back((dir / "a.ico").string());
  ASSERT_TRUE(korvi::testing::run_program(argv));
  auto doc = open(dir / "a.ico");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->width, 64);
  // The first 64 x 64 image was made with shift 2, the second with 4.
  EXPECT_EQ(doc->active_pixel_layer()->planes[1].row(0)[0], 2);
}

// A side x side RGBA PNG of the pattern, with its transparent pixels.
std::filesystem::path write_pattern_png(const korvi::testing::TempDir& dir, int side) {
  // Four bytes per pixel, row by row, in the order red, green, blue, alpha that the header below
  // announces.
  Bytes body;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      for (int c = 0; c < 3; ++c) body.push_back(fixtures::pattern(x, y, c));
      body.push_back(fixtures::pattern_alpha(x, y));
    }
  }
  const std::string name = "s" + std::to_string(side);
  // PAM is used because PPM has no place for alpha. The header must end with ENDHDR and a newline,
  // straight after which the pixels begin.
  const std::string head = "P7\nWIDTH " + std::to_string(side) + "\nHEIGHT " + std::to_string(side) +
                           "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  Bytes file(head.begin(), head.end());
  file.insert(file.end(), body.begin(), body.end());
  fixtures::write(dir / (name + ".pam"), file);
  const std::filesystem::path png = dir / (name + ".png");
  // A failed conversion is reported here, but the path is still returned, as a fatal check is not
  // possible in a function that returns a value.
  EXPECT_TRUE(korvi::testing::run_program({"convert", (dir / (name + ".pam")).string(), png.string()}));
  return png;
}

// Tab thumbnails and placed pictures take the plain decoder, not the open
// road: an icon is a picture there too, its first image.
TEST(Icons, the_plain_decoder_reads_an_icon_as_its_first_image) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const std::filesystem::path icon = dir / "a.ico";
  std::string why;
  // The two sizes are stored in the order given, so the first image is the 48-pixel one and needs
  // no scaling from its 48-pixel source.
  ASSERT_TRUE(korvi::testing::run_program({"convert", write_pattern_png(dir, 48).string(), "-define",
                                           "icon:auto-resize=48,16", icon.string()},
                                          {}, &why))
      << why;
  const Bytes bytes = fixtures::read(icon);
  // The first two are names passed along with the bytes, and the empty one leaves only the content
  // to go by. "path" is no name but makes the loop open the file itself.
  for (const char* hint : {"", "a.ico", "path"}) {
    SCOPED_TRACE(hint);
    const std::unique_ptr<photodoc::ImageSource> source =
        std::string_view(hint) == "path" ? photodoc::ImageSource::from_path(icon.string())
                                         : photodoc::ImageSource::from_bytes(bytes, hint);
    ASSERT_TRUE(source);
    // A source object can exist without holding an image, so the count is checked before image 0
    // is decoded.
    ASSERT_GE(source->image_count(), 1) << source->open_failure();
    photodoc::DecodedImage image;
    std::string error;
    ASSERT_TRUE(source->decode(0, &image, &error)) << error;
    ASSERT_EQ(image.width, 48);
    ASSERT_EQ(image.height, 48);
    ASSERT_EQ(image.bits_per_component, 8);
    ASSERT_EQ(image.components(), 4);
    int worst = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        // Only fully opaque pixels are compared; the colour stored under partial transparency is
        // not held to the source.
        if (fixtures::pattern_alpha(x, y) != 255) continue;
        // Samples are interleaved, so pixel x starts at 4 * x in its row. Keeping just the largest
        // difference gives one check instead of thousands.
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(image.row(y)[4 * x + c] - fixtures::pattern(x, y, c)));
      }
    EXPECT_LE(worst, 1);
  }
}

// Icon files as the icon tools write them: a 256-px image stored as PNG
// beside bitmap ones, icotool's bitmaps of 256 (full colour, and a few
// colours kept as a palette with a mask), and icns families of PNG, JPEG 2000 and run-length
// elements with their masks. The largest image opens with the pixels of the
// picture it was made from.
TEST(Icons, files_of_the_icon_tools_open_at_their_largest_image) {
  // "IN" and "OUT" stand as whole arguments in a command and are replaced when it is run, so one
  // table can serve tools that want the output first or last.
  struct Case {
    const char* name;
    std::vector<int> sides;  // the pictures given, the largest last
    std::vector<std::string> command;  // "IN" the pictures, "OUT" the icon
    const char* file;
    bool few_colours = false;  // a gradient of the two first colours
  };
  const std::vector<std::string> ico = {"convert", "IN", "-define", "icon:auto-resize=256,48,32,16", "OUT"};
  const std::vector<Case> cases = {
      {"ico with a 256 png entry", {256}, ico, "a.ico"},
      {"icotool's 256 and 48 bitmaps", {48, 256}, {"icotool", "-c", "-o", "OUT", "IN"}, "b.ico"},
      {"icotool's 256 palette bitmap", {256}, {"icotool", "-c", "-o", "OUT", "IN"}, "c.ico", true},
      {"icns jpeg 2000 element", {256}, {"png2icns", "OUT", "IN"}, "a.icns"},
      {"icns run-length elements and masks", {16, 32, 48}, {"png2icns", "OUT", "IN"}, "b.icns"},
      {"icns 128 run-length element", {128}, {"png2icns", "OUT", "IN"}, "c.icns"},
      {"icns png element", {512}, {"png2icns", "OUT", "IN"}, "d.icns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case skips by itself, since GTEST_SKIP would end the test and with it the cases whose
    // tools are there.
    if (!korvi::testing::program_on_path(c.command[0])) {
      std::printf("skipped \"%s\": %s is not installed\n", c.name, c.command[0].c_str());
      continue;
    }
    korvi::testing::TempDir dir;
    std::vector<std::string> argv;
    std::filesystem::path largest;
    // "IN" grows into one argument per side: {48, 256} gives two files. The variable largest keeps
    // the last one written, which is why the sides must end with the biggest.
    for (const std::string& arg : c.command) {
      if (arg == "OUT") {
        argv.push_back((dir / c.file).string());
      } else if (arg == "IN") {
        for (const int side : c.sides) {
          if (c.few_colours) {
            largest = dir / "gradient.png";
            const std::string size = std::to_string(side) + "x" + std::to_string(side);
            ASSERT_TRUE(korvi::testing::run_program(
                {"convert", "-size", size, "gradient:red-blue", "PNG24:" + largest.string()}));
          } else {
            largest = write_pattern_png(dir, side);
          }
          argv.push_back(largest.string());
        }
      } else {
        argv.push_back(arg);
      }
    }
    std::string why;
    ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;
    std::string error;
    auto doc = photodoc::open_file((dir / c.file).string(), &error);
    ASSERT_TRUE(doc) << error;
    // The source picture is opened by the same function as the icon, so both sides of the
    // comparison are documents of the same kind.
    auto picture = photodoc::open_file(largest.string(), &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(doc->width, picture->width);
    ASSERT_EQ(doc->height, picture->height);
    PixelLayer* layer = doc->active_pixel_layer();
    PixelLayer* expected = picture->active_pixel_layer();
    // Both layers are checked before the loops read their planes; the sizes were matched above so
    // that one pair of loop bounds fits both.
    ASSERT_TRUE(layer && expected);
    ASSERT_EQ(layer->planes.size(), 3u);
    int worst = 0;
    for (int y = 0; y < doc->height; ++y) {
      for (int x = 0; x < doc->width; ++x) {
        // A picture without an alpha plane counts as opaque throughout.
        const int alpha = expected->alpha ? expected->alpha->row(y)[x] : 255;
        // Where nothing shows, the stored colour is free to differ, so such pixels are left out.
        if (alpha == 0) continue;
        if (layer->alpha) worst = std::max(worst, std::abs(layer->alpha->row(y)[x] - alpha));
        for (int k = 0; k < 3; ++k) {
          worst = std::max(worst, std::abs(layer->planes[k].row(y)[x] - expected->planes[k].row(y)[x]));
        }
      }
    }
    EXPECT_LE(worst, 1);
    // The loop compares alpha only if the icon has some, so its presence is demanded here whenever
    // the source has it. The pixel at column 3, row 2 must then be fully transparent.
    if (expected->alpha) {
      ASSERT_TRUE(layer->alpha.has_value());
      EXPECT_EQ(layer->alpha->row(2)[3], 0);
    }
    // Cut and damaged copies are refused with a sentence or open whole.
    const Bytes bytes = fixtures::read(dir / c.file);
    // Spreads 48 positions evenly over the file. For 4800 bytes they are 0, 100 and so on up to
    // 4700, so the index stays inside the file, and step 0 gives an empty copy.
    for (std::size_t step = 0; step < 48; ++step) {
      const std::size_t at = bytes.size() * step / 48;
      Bytes damaged = bytes;
      // XOR with a value other than zero always changes the byte, whatever it was.
      damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ 0xA5);
      // Each position is tried twice, once with the file cut off there and once at full length
      // with that byte changed.
      for (const Bytes& copy : {Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at)), damaged}) {
        std::string why;
        auto opened = photodoc::open_image_forward(copy.data(), copy.size(), c.file, &why);
        // Opening is allowed, since a changed byte may not matter to the picture; a refusal only
        // has to come with a message.
        if (!opened) {
          EXPECT_FALSE(why.empty()) << at;
        }
      }
    }
  }
}

// Builds the profile from Display P3 chromaticities: x and y pairs for red, green and blue, then
// the white point. An empty result means that the colour space could not be made, so the caller
// checks for that first.
std::vector<std::uint8_t> wide_gamut_profile() {
  static constexpr double kP3[8] = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};
  auto space = photodoc::rgb_color_space_from_primaries(kP3, 0);
  return space ? space->icc : std::vector<std::uint8_t>();
}

TEST(Profiles, embedded_profiles_are_kept_and_untagged_files_open_untagged) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm(dir, "src.ppm");
  const std::vector<std::uint8_t> icc = wide_gamut_profile();
  // An empty profile would make the comparisons below meaningless, as an untagged document has an
  // empty one too.
  ASSERT_FALSE(icc.empty());
  fixtures::write(dir / "p3.icc", icc);
  for (const char* name : {"t.png", "t.jpg", "t.tif", "t.webp"}) {
    const std::string out = (dir / name).string();
    // PNG24: a palette PNG would open Indexed, without profile.
    const std::string target = std::string(name) == "t.png" ? "PNG24:" + out : out;
    ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), "-type", "TrueColor", "-profile", (dir / "p3.icc").string(),
                               target}));
    auto doc = open(out);
    ASSERT_TRUE(doc);
    // The bytes must match exactly: the profile is carried over as it is, not rebuilt from its
    // values.
    EXPECT_EQ(doc->icc_profile, icc) << name;
  }
  // Untagged: none when opened as a file, the decoded space's when pasted.
  ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), "PNG24:" + (dir / "u.png").string()}));
  auto doc = open(dir / "u.png");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->icc_profile.empty());
  const Bytes bytes = fixtures::read(dir / "u.png");
  std::string error;
  // The bytes of the same file take the paste road, where a type identifier is passed in place of
  // a file name.
  doc = photodoc::paste_kind_forward(bytes.data(), bytes.size(), "public.png", &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->icc_profile, photodoc::srgb_color_space()->icc);
}

TEST(Resolution, comes_from_the_file_and_defaults_to_72) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm(dir, "src.ppm");
  for (const char* name : {"r.png", "r.jpg", "r.tif"}) {
    const std::string out = (dir / name).string();
    ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), "-units", "PixelsPerInch", "-density", "300", out}));
    auto doc = open(out);
    ASSERT_TRUE(doc);
    // PNG keeps whole pixels per metre: 300 per inch becomes 11811, which reads back as 299.9994,
    // hence the small tolerance.
    EXPECT_NEAR(doc->dpi, 300, 0.1) << name;
  }
  // This file is written without any resolution being given, so the default applies and can be
  // compared exactly.
  ASSERT_TRUE(korvi::testing::run_program({"cwebp", "-quiet", src.string(), "-o", (dir / "r.webp").string()}));
  auto doc = open(dir / "r.webp");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->dpi, 72);
}

// A resolution about zero (or past any printer's) is no resolution: the
// document keeps 72 rather than printing miles wide. Per-centimetre units
// count 2.54 times.
TEST(Resolution, one_about_zero_or_absurdly_high_keeps_72) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm(dir, "src.ppm");
  struct Case {
    const char* name;
    const char* units;
    const char* density;
    double dpi;
  };
  // The cases pin both ends: 1 per inch is still too low, while 400000 per centimetre, or
  // 1,016,000 per inch, is too high. The last two rows stay in range, and 118.11 x 2.54 gives
  // 299.9994.
  const Case cases[] = {
      {"tiny.png", "PixelsPerCentimeter", "0.01", 72},   // pHYs of 1 pixel per metre
      {"tiny.tif", "PixelsPerInch", "0.0001", 72},
      {"one.tif", "PixelsPerInch", "1", 72},
      {"huge.tif", "PixelsPerInch", "2000000", 72},
      {"huge.png", "PixelsPerCentimeter", "400000", 72},
      {"cm.tif", "PixelsPerCentimeter", "118.11", 299.9994},
      {"cm.png", "PixelsPerCentimeter", "118.11", 299.9994},
  };
  for (const Case& c : cases) {
    const std::string out = (dir / c.name).string();
    ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), "-units", c.units, "-density", c.density, out}));
    auto doc = open(out);
    ASSERT_TRUE(doc) << c.name;
    // The tolerance is tight enough to tell a converted resolution from an unconverted one, such
    // as 118.11 from 299.9994.
    EXPECT_NEAR(doc->dpi, c.dpi, 0.05) << c.name;
  }
}

TEST(DeepSources, openexr_float_opens_at_16_bits_in_srgb) {
  korvi::testing::TempDir dir;
  const std::string path = (dir / "a.exr").string();
  // Four pixels wide, two high, four channels, with all 32 samples at 1. Samples 0 to 3 are the
  // first pixel and 4 to 7 the second, so index 7 is the second pixel's alpha.
  korvi::testing::FloatImage exr{4, 2, 4, std::vector<float>(4 * 2 * 4, 1.0f)};
  exr.samples[0] = 0.214041f;  // sRGB 0.5 in linear light
  exr.samples[1] = 0.0f;
  exr.samples[2] = 4.0f;       // brighter than white
  exr.samples[7] = 0.5f;       // second pixel half transparent, premultiplied
  std::string why;
  ASSERT_TRUE(korvi::testing::oiio_write(path, "openexr", exr, true, &why)) << why;
  auto doc = open(path);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->depth, 16);
  // The file's linear light values are converted on the way in, and the document is tagged with
  // the space they were converted to.
  EXPECT_EQ(doc->icc_profile, photodoc::srgb_color_space()->icc);
  PixelLayer* layer = doc->active_pixel_layer();
  // Half of 65535 is about 32768. Had the linear value been scaled without the sRGB curve, it
  // would come out near 14027.
  EXPECT_NEAR(layer->deep_planes[0].row(0)[0], 32768, 200);
  // A value of 4.0 has no room in 16 bits and ends at the maximum instead of wrapping round.
  EXPECT_EQ(layer->deep_planes[2].row(0)[0], 65535);
  EXPECT_EQ(layer->name, "Layer 0");
  // Alpha is coverage and not light, so 0.5 goes to about 32768 without the curve that the colours
  // pass through.
  EXPECT_NEAR(layer->deep_alpha->row(0)[1], 32768, 40);
}

TEST(ImageSourceProbe, reports_type_count_and_declared_size_without_decoding) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm(dir, "src.ppm");
  ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), (dir / "a.jpg").string()}));
  auto source = photodoc::ImageSource::from_path((dir / "a.jpg").string());
  ASSERT_TRUE(source);
  // The type is given as a uniform type identifier, not as a file extension or a MIME type.
  EXPECT_EQ(source->type_identifier(), "public.jpeg");
  EXPECT_EQ(source->image_count(), 1);
  photodoc::ImageProperties p;
  ASSERT_TRUE(source->properties(0, &p));
  EXPECT_EQ(p.pixel_width, fixtures::kWidth);
  // With one image, index 1 is the first past the end and has to be refused.
  EXPECT_FALSE(source->properties(1, &p));
  // Null in place of a source and of the place for the message gives no document.
  EXPECT_FALSE(photodoc::import_image_source(nullptr, nullptr, true));
}

}  // namespace
