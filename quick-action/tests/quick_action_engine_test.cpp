/*
 * Runs whole conversions on real picture files in a temporary folder and checks what lands on
 * disk, what is reported and what is logged. A typical test copies a fixture, passes its path to
 * run(), inspects the outcomes and errors of the BatchResult, and decodes the written file again
 * with read_back. Results either replace the source or appear beside it under a new name, so tests
 * that compare old and new take the old state before the run. A fixture or outside program that
 * can't be had leads to a skip, not a failure.
 */
#include "quick-action/engine/quick_action_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "quick-action/codecs/image_formats.h"
#include "quick-action/engine/quick_action_log.h"
#include "quick-action/tests/fixture_files.h"
#include "quick-action/tests/test_images.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace quickaction {
namespace {

using testing::file_bytes;
using testing::FixtureKind;
using K = KorviQuickActionKind;

// This has to be a macro because GTEST_SKIP returns from the function it stands in, which a helper
// could not do for the test. It expands to two statements and leaves the variable in the test's
// scope, so it can't be the sole body of an if. The last stream is ended by the caller's
// semicolon, and ## drops the comma when no file name is passed.
#define FIXTURE(var, kind, folder, ...)                                     \
  const testing::Fixture var = testing::fixture_copy(kind, folder, ##__VA_ARGS__); \
  if (!var) GTEST_SKIP() << var.missing

using testing::read_back;

// Hands the result straight back from convertAll, unlike convert, which delivers it through a
// callback. The engine is a temporary and lives only for this one batch.
BatchResult run(K kind, const std::vector<std::string>& items, ColorSpaceRef target = nullptr) {
  return KorviQuickActionEngine(kind, std::move(target), 0.9).convertAll(items);
}

// Collects log lines for as long as it is in scope. The sink holds a pointer to this object, so
// the object must not be copied or moved, and the destructor has to unhook it before the vector
// goes away. It installs an empty sink rather than the previous one, so captures can't be nested.
class LogCapture {
 public:
  LogCapture() {
    set_log_sink([this](LogLevel level, const std::string& line) {
      // The prefix lets a test compare level and text in one string: "E " for errors, "I " for
      // anything else.
      lines.push_back((level == LogLevel::error ? "E " : "I ") + line);
    });
  }
  ~LogCapture() { set_log_sink({}); }
  std::vector<std::string> lines;
};

TEST(Engine, jpeg_leaves_a_single_jpeg_untouched_and_refuses_a_multi_picture_one) {
  korvi::testing::TempDir dir;
  FIXTURE(photo, FixtureKind::photo_jpeg, dir.path());
  FIXTURE(mpo, FixtureKind::mpo_jpeg, dir.path());
  const std::vector<std::uint8_t> before = file_bytes(photo.file);
  const BatchResult result = run(K::jpeg, {photo.file.string(), mpo.file.string()});
  // One refused file does not stop the batch: the good picture is an outcome and the bad one an
  // error of the same run.
  ASSERT_EQ(result.outcomes.size(), 1u);
  EXPECT_TRUE(result.outcomes[0].inPlace);
  EXPECT_EQ(result.outcomes[0].destination, photo.file);
  // Equal bytes prove that nothing was encoded again, which would cost a JPEG quality. The file
  // still counts as converted in place.
  EXPECT_EQ(file_bytes(photo.file), before);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0], (KorviQuickActionError{"pair.mpo", "multi-frame images are not rewritten in place."}));
}

TEST(Engine, writable_multi_frame_files_are_refused_for_in_place_kinds) {
  korvi::testing::TempDir dir;
  FIXTURE(gif, FixtureKind::animated_gif, dir.path());
  FIXTURE(tiff, FixtureKind::two_page_tiff, dir.path());
  // Taken before the run, because an in-place conversion would write to this same path.
  const std::vector<std::uint8_t> gif_before = file_bytes(gif.file);
  LogCapture log;
  const BatchResult result = run(K::sRGB, {gif.file.string(), tiff.file.string()});
  const char* reason = "animated or multi-frame images are not rewritten in place.";
  EXPECT_EQ(result.errors, (std::vector<KorviQuickActionError>{{"anim.gif", reason}, {"pages.tiff", reason}}));
  EXPECT_EQ(file_bytes(gif.file), gif_before);
  // Each refusal is logged once, as level, raw value of the kind, file name and reason, in the
  // order of the items.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], std::string("E srgb: anim.gif: ") + reason);
}

TEST(Engine, jpeg_kinds_write_animations_beside_them_from_the_first_frame) {
  korvi::testing::TempDir dir;
  FIXTURE(gif, FixtureKind::animated_gif, dir.path());
  // The same animation that sRGB refuses is accepted here, since the result goes to a new file,
  // anim.jpg, and no frames of the source are overwritten.
  const BatchResult result = run(K::sRGBJPEG, {gif.file.string()});
  ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
  const DecodedFrame out = read_back(dir / "anim.jpg");
  ASSERT_TRUE(out.image.pixels);
  // JPEG is lossy, so the colour is checked by bounds and not by equality: red must be nearly full
  // and blue nearly absent on a scale of 0 to 255.
  const std::vector<std::uint32_t> p = testing::pixel(out.image, 16, 16);
  EXPECT_GT(p[0], 240u) << "the first frame is red";
  EXPECT_LT(p[2], 20u);
}

TEST(Engine, srgb_rewrites_a_sixteen_bit_png_in_place_keeping_depth_and_alpha) {
  korvi::testing::TempDir dir;
  FIXTURE(png, FixtureKind::rgba16_png, dir.path());
  const BatchResult result = run(K::sRGB, {png.file.string()});
  ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
  ASSERT_EQ(result.outcomes.size(), 1u);
  EXPECT_TRUE(result.outcomes[0].inPlace);
  std::string type;
  const DecodedFrame out = read_back(png.file, &type);
  // The type comes from decoding the written file, so a result in another format under the old
  // .png name would be noticed.
  EXPECT_EQ(type, "public.png");
  // Guards against a pass through an 8-bit buffer, which would still look right but lose
  // precision.
  EXPECT_EQ(out.image.bits, 16);
  EXPECT_TRUE(out.image.alpha);
  EXPECT_EQ(out.image.space->description(), "sRGB IEC61966-2.1");
}

TEST(Engine, srgb_jpeg_of_a_transparent_png_is_a_sibling_with_white_where_it_was_clear) {
  korvi::testing::TempDir dir;
  FIXTURE(png, FixtureKind::rgba16_png, dir.path());
  const BatchResult result = run(K::sRGBJPEG, {png.file.string()});
  ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
  EXPECT_EQ(result.outcomes[0].destination, dir / "rgba16.jpg");
  EXPECT_FALSE(result.outcomes[0].inPlace);
  const DecodedFrame out = read_back(dir / "rgba16.jpg");
  // JPEG has no alpha channel, so the clear pixels must be laid over some colour. Each channel at
  // x = 0, y = 32 has to exceed 245, which means white with some room for lossy coding.
  EXPECT_FALSE(out.image.alpha);
  // The left edge is fully transparent in the fixture.
  for (std::uint32_t v : testing::pixel(out.image, 0, 32)) EXPECT_GT(v, 245u);
}

TEST(Engine, grayscale_keeps_sixteen_bit_gray_with_alpha) {
  korvi::testing::TempDir dir;
  FIXTURE(png, FixtureKind::gray_alpha16_png, dir.path());
  const BatchResult result = run(K::grayscale, {png.file.string()});
  ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
  const DecodedFrame out = read_back(png.file);
  // Depth and alpha are checked together with the colour model because going to gray must change
  // only the last of them.
  EXPECT_EQ(out.image.bits, 16);
  EXPECT_TRUE(out.image.alpha);
  EXPECT_EQ(out.image.model(), ColorModel::gray);
  EXPECT_EQ(out.image.space->description(), "Generic Gray Gamma 2.2");
}

TEST(Engine, metadata_survives_without_thumbnail_or_colour_space_tag) {
  korvi::testing::TempDir dir;
  FIXTURE(photo, FixtureKind::photo_jpeg, dir.path());
  // The converted picture is looked for under the source's own path, so the old size has to be
  // read first.
  const DecodedFrame before = read_back(photo.file);
  const BatchResult result = run(K::sRGBJPEG, {photo.file.string()});
  ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
  const DecodedFrame after = read_back(photo.file);
  // Orientation 6 asks the viewer for a quarter turn. Had the pixels been turned as well, a 40 x
  // 30 picture would come out as 30 x 40 and, with the tag still in place, be shown turned twice.
  EXPECT_EQ(after.image.width, before.image.width) << "orientation is carried, not applied";
  EXPECT_EQ(after.image.height, before.image.height);
  auto image = Exiv2::ImageFactory::open(photo.file.string());
  image->readMetadata();
  const Exiv2::ExifData& exif = image->exifData();
  ASSERT_NE(exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")), exif.end());
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"))->toLong(), 6);
  EXPECT_NE(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude")), exif.end());
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Korvi Test Camera");
  // These two must not be carried over: a copied colour space tag could contradict the new pixels,
  // and a copied thumbnail would still show the old colours.
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.ColorSpace")), exif.end());
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")), exif.end());
}

TEST(Engine, heif_and_jpeg_xl_metadata_is_carried_although_exiv2_cannot_read_it_there) {
  // The whole test depends on this program, which both plants the tags and reads them back.
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  korvi::testing::TempDir dir;
  for (FixtureKind kind : {FixtureKind::heic, FixtureKind::jxl}) {
    const testing::Fixture f = testing::fixture_copy(kind, dir.path());
    if (!f) {
      // Goes on with the next format instead of skipping the test, so one missing fixture does not
      // hide the other.
      std::printf("skipped: %s\n", f.missing.c_str());
      continue;
    }
    // Plants a position in EXIF and a title in XMP, so that losing either block shows. The file is
    // changed in place, before the engine sees it.
    ASSERT_TRUE(korvi::testing::run_program({"exiftool", "-q", "-m", "-overwrite_original", "-GPSLatitude=10.5",
                                             "-GPSLatitudeRef=N", "-XMP-dc:Title=Harbour", f.file.string()}));
    const BatchResult result = run(K::sRGB, {f.file.string()});
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
    const std::string tags =
        testing::tool_output({"exiftool", "-s", "-s", "-n", "-GPSLatitude", "-Title", f.file.string()});
    // With -n the tool prints plain numbers, so 10.5 comes back as 10.5 and not as degrees and
    // minutes.
    EXPECT_NE(tags.find("GPSLatitude: 10.5"), std::string::npos) << f.file << "\n" << tags;
    EXPECT_NE(tags.find("Title: Harbour"), std::string::npos) << f.file << "\n" << tags;
  }
}

TEST(Engine, cmyk_jpeg_turns_rgb_under_srgb_and_stays_as_it_is_under_jpeg) {
  korvi::testing::TempDir dir;
  FIXTURE(cmyk, FixtureKind::cmyk_jpeg, dir.path());
  const std::vector<std::uint8_t> before = file_bytes(cmyk.file);
  // Must run before the sRGB conversion, which overwrites the same file. An existing
  // single-picture JPEG is left alone under this kind even when its colours are CMYK.
  EXPECT_TRUE(run(K::jpeg, {cmyk.file.string()}).errors.empty());
  EXPECT_EQ(file_bytes(cmyk.file), before);
  EXPECT_TRUE(run(K::sRGB, {cmyk.file.string()}).errors.empty());
  EXPECT_EQ(read_back(cmyk.file).image.model(), ColorModel::rgb);
}

TEST(Engine, every_codec_library_format_converts_in_place) {
  korvi::testing::TempDir dir;
  // Pairs each fixture with the type its file must still have after the conversion.
  struct Case {
    FixtureKind kind;
    const char* type;
  };
  const Case cases[] = {{FixtureKind::heic, "public.heic"},
                        {FixtureKind::webp_lossless, "org.webmproject.webp"},
                        {FixtureKind::jxl, "public.jpeg-xl"},
                        {FixtureKind::tiff16, "public.tiff"}};
  for (const Case& c : cases) {
    const testing::Fixture f = testing::fixture_copy(c.kind, dir.path());
    if (!f) {
      std::printf("skipped: %s\n", f.missing.c_str());
      continue;
    }
    // Read before the run, as the converted picture takes the same path.
    const DecodedFrame before = read_back(f.file);
    const BatchResult result = run(K::invert, {f.file.string()});
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
    std::string type;
    const DecodedFrame after = read_back(f.file, &type);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(after.image.width, before.image.width) << c.type;
    // Lossy JPEG XL hands pixels back in a space of the decoder's choosing.
    if (c.kind == FixtureKind::jxl) continue;
    // Inverted: a dark pixel became light or the other way round.
    const double b = testing::pixel(before.image, 5, 5)[0] / (before.image.bits == 16 ? 65535.0 : 255.0);
    // Dividing by the largest value puts both samples on a scale of 0 to 1, so they stay
    // comparable if the bit depth changes on the way.
    const double a = testing::pixel(after.image, 5, 5)[0] / (after.image.bits == 16 ? 65535.0 : 255.0);
    // A sample of 51 in 8 bits is 0.2, so the inverted one must lie between 0.74 and 0.86. The
    // margin leaves room for lossy coding.
    EXPECT_NEAR(a, 1.0 - b, 0.06) << c.type;
  }
}

TEST(Engine, formats_without_a_codec_library_are_read_through_openimageio) {
  korvi::testing::TempDir dir;
  FIXTURE(bmp, FixtureKind::bmp, dir.path());
  FIXTURE(psd, FixtureKind::psd, dir.path());
  const Bitmap before = read_back(bmp.file).image;
  const BatchResult result = run(K::invert, {bmp.file.string(), psd.file.string()});
  ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
  // The two formats part here: the BMP is written back to its own path, while the PSD gets a PNG
  // beside it.
  EXPECT_TRUE(result.outcomes[0].inPlace);
  EXPECT_EQ(result.outcomes[1].destination, dir / "photo.png");
  std::string type;
  const Bitmap after = read_back(bmp.file, &type).image;
  EXPECT_EQ(type, "com.microsoft.bmp");
  // The comparison can be exact because nothing lossy is involved: a sample of 200 must become 255
  // - 200 = 55.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(testing::pixel(after, 7, 3)[c], 255 - testing::pixel(before, 7, 3)[c]);
  // Relies on the PSD and BMP fixtures being equally wide, as no size is read from the PSD itself.
  EXPECT_EQ(read_back(dir / "photo.png").image.width, before.width);
}

// A DICOM file (a format the Quick Action does not read) named or begun like
// one it hands to OpenImageIO is refused: only the readers of those formats
// are tried, never OpenImageIO's DICOM parser, which recursed through these
// 6000 nested sequences until the stack ran out.
TEST(Engine, a_deep_dicom_file_taken_for_an_openimageio_format_is_refused) {
  // Builds the file in memory: a preamble, the DICM mark, one header element naming the transfer
  // syntax, then the nested sequences. The given preamble is padded with zeros to the 128 bytes
  // that DICOM puts before its mark.
  const auto deep_dicom = [](std::string preamble) {
    std::vector<std::uint8_t> b(preamble.begin(), preamble.end());
    b.resize(128, 0);
    // Appends the low n bytes of v, lowest first, so put(0x1234, 2) adds 34 12.
    const auto put = [&b](std::uint64_t v, int n) {
      for (int k = 0; k < n; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    b.insert(b.end(), {'D', 'I', 'C', 'M', 0x02, 0x00, 0x10, 0x00, 'U', 'I'});
    // The explicit length keeps the closing zero byte, which brings the 19 characters to the even
    // length DICOM requires of a value.
    const std::string syntax("1.2.840.10008.1.2.5\0", 20);  // RLE
    put(syntax.size(), 2);
    b.insert(b.end(), syntax.begin(), syntax.end());
    constexpr int kDepth = 6000;
    for (int i = 0; i < kDepth; ++i) {
      // A sequence of one item holding the next, lengths given.
      const std::uint64_t item = std::uint64_t(kDepth - 1 - i) * 20;
      // A level takes 20 bytes, 12 for the sequence header and 8 for the item header, and each
      // length counts what follows it. The outermost item holds 5999 * 20 = 119980 bytes and its
      // sequence 119988; the innermost item holds 0 and its sequence 8. Wrong lengths would let a
      // parser stop early without going deep.
      b.insert(b.end(), {0x08, 0x00, 0x15, 0x11, 'S', 'Q', 0, 0});
      put(item + 8, 4);
      b.insert(b.end(), {0xFE, 0xFF, 0x00, 0xE0});
      put(item, 4);
    }
    return b;
  };
  struct Case {
    const char* name;
    const char* file;
    const char* preamble;
  };
  // Covers two ways a file can be mistaken for another format: by its extension, with nothing
  // telling in the preamble, and by its first bytes, under an extension that says something else.
  const Case cases[] = {
      {"named as a Targa file", "scan.tga", ""},
      {"its preamble reads as a PNM header", "scan.dcm", "P5\n"},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = deep_dicom(c.preamble);
    std::ofstream(dir / c.file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const BatchResult result = run(K::invert, {(dir / c.file).string()});
    // Getting this far is part of the check, since running out of stack would end the whole test
    // program.
    EXPECT_TRUE(result.outcomes.empty());
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].fileName, c.file);
  }
}

// Files Korvi opens that OpenImageIO does not read: run-length BMPs as
// ImageMagick writes them, and QOI files of qoiconv. Each reads as the PNG
// it was made from and converts.
TEST(Engine, run_length_bmp_and_qoi_files_read_as_their_source_and_convert) {
  korvi::testing::TempDir dir;
  const std::filesystem::path png = dir / "source.png", rgba = dir / "source-rgba.png";
  if (!korvi::testing::program_on_path(testing::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  // With at most 12 colours the picture fits an 8-bit palette, so the BMP can hold it without loss
  // and the pixels can be compared exactly.
  ASSERT_TRUE(korvi::testing::run_program(
      {testing::kConvert, "-size", "37x21", "gradient:red-blue", "-colors", "12", "PNG24:" + png.string()}));
  // Makes the columns x = 0 to 4 fully transparent and the rest opaque, so both alpha values occur
  // in every row.
  ASSERT_TRUE(korvi::testing::run_program({testing::kConvert, png.string(), "-alpha", "set", "-channel", "A",
                                           "-fx", "i<5?0:1", "PNG32:" + rgba.string()}));
  struct Case {
    const char* name;
    std::vector<std::string> make;  // IN the source PNG, OUT the file
    const char* file;
    bool alpha;
  };
  const Case cases[] = {
      {"8-bit run-length BMP", {testing::kConvert, "IN", "-type", "Palette", "-compress", "RLE", "BMP3:OUT"}, "a.bmp",
       false},
      {"QOI of RGB", {"qoiconv", "IN", "OUT"}, "a.qoi", false},
      {"QOI with alpha", {"qoiconv", "IN", "OUT"}, "b.qoi", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tool differs from case to case, so a missing one drops its own case only.
    if (!korvi::testing::program_on_path(c.make[0])) {
      std::printf("skipped \"%s\": %s is not installed\n", c.name, c.make[0].c_str());
      continue;
    }
    const std::filesystem::path source = c.alpha ? rgba : png, file = dir / c.file;
    std::vector<std::string> argv;
    for (const std::string& arg : c.make) {
      std::string a = arg;
      // IN has to be a whole argument, while OUT may sit inside one: "BMP3:OUT" becomes "BMP3:"
      // followed by the path.
      if (a == "IN") a = source.string();
      if (const std::size_t at = a.find("OUT"); at != std::string::npos) a.replace(at, 3, file.string());
      argv.push_back(a);
    }
    std::string why;
    ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;
    // Bytes 30 to 33 of a BMP hold the compression method, hence the minimum of 34, and 1 means
    // 8-bit run-length. Without this check an uncompressed file would pass and leave the
    // run-length reader untested.
    if (std::string(c.file).ends_with(".bmp")) {
      const std::vector<std::uint8_t> head = file_bytes(file);
      ASSERT_GE(head.size(), 34u);
      ASSERT_EQ(head[30], 1) << "ImageMagick wrote no RLE8";
    }
    const Bitmap expected = read_back(source).image;
    const Bitmap ours = read_back(file).image;
    // Sizes are asserted before the loop so that a wrong one ends the test here instead of
    // indexing outside the expected picture.
    ASSERT_EQ(ours.width, 37);
    ASSERT_EQ(ours.height, 21);
    ASSERT_EQ(ours.alpha, c.alpha);
    for (int y = 0; y < ours.height; ++y) {
      for (int x = 0; x < ours.width; ++x) ASSERT_EQ(testing::pixel(ours, x, y), testing::pixel(expected, x, y)) << x << "," << y;
    }
    const BatchResult result = run(K::invert, {file.string()});
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
    ASSERT_EQ(result.outcomes.size(), 1u);
    // Every cut of the file is refused with a sentence, never read past its end.
    const std::vector<std::uint8_t> whole = file_bytes(file);
    // Identified once from the whole file, so that the cuts below go straight to this decoder even
    // when too little is left to recognise the format.
    const ImageFormat* format = identify_format(whole, c.file);
    ASSERT_NE(format, nullptr);
    for (std::size_t n = 0; n + 1 < whole.size(); ++n) {
      // Each cut gets a vector of its own instead of a view into the whole file, so reading past
      // its end leaves the buffer rather than finding the missing bytes.
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      DecodedFrame frame;
      // Declared inside the loop, so a message left by an earlier cut can't pass for this one.
      std::string err;
      if (!format->decode({cut, file}, &frame, &err)) {
        EXPECT_FALSE(err.empty()) << n;
      }
    }
  }
}

TEST(Engine, damaged_and_foreign_files_are_refused_with_a_sentence) {
  korvi::testing::TempDir dir;
  FIXTURE(photo, FixtureKind::photo_jpeg, dir.path());
  FIXTURE(png, FixtureKind::rgba16_png, dir.path());
  std::vector<std::string> items;
  // Writes the first bytes of a file under a new name and adds it to the batch. The min keeps
  // resize from padding a shorter file with zeros.
  auto cut = [&](const std::filesystem::path& from, const char* name, std::size_t keep) {
    std::vector<std::uint8_t> bytes = file_bytes(from);
    bytes.resize(std::min(bytes.size(), keep));
    testing::write_bytes(dir / name, bytes);
    items.push_back((dir / name).string());
  };
  // Enough is kept for the format to be recognised, so these files fail in decoding. The text file
  // below fails one step earlier and gets a different sentence.
  cut(photo.file, "cut.jpg", 2000);
  cut(png.file, "cut.png", 300);
  std::ofstream(dir / "notes.jpg") << "this is text, not a picture";
  items.push_back((dir / "notes.jpg").string());
  // A PNG header claiming 100000 x 100000 pixels.
  std::vector<std::uint8_t> liar = file_bytes(png.file);
  // PNG stores the width in bytes 16 to 19 and the height in 20 to 23, high byte first: 00 01 86
  // A0 is 65536 + 34464 = 100000.
  liar[16] = 0, liar[17] = 1, liar[18] = 0x86, liar[19] = 0xA0;
  liar[20] = 0, liar[21] = 1, liar[22] = 0x86, liar[23] = 0xA0;
  testing::write_bytes(dir / "liar.png", liar);
  items.push_back((dir / "liar.png").string());
  const BatchResult result = run(K::sRGB, items);
  EXPECT_TRUE(result.outcomes.empty());
  // The errors must come in the order in which the items were added, as they are compared by
  // position.
  ASSERT_EQ(result.errors.size(), 4u);
  EXPECT_EQ(result.errors[0], (KorviQuickActionError{"cut.jpg", "the image could not be decoded."}));
  EXPECT_EQ(result.errors[1], (KorviQuickActionError{"cut.png", "the image could not be decoded."}));
  EXPECT_EQ(result.errors[2], (KorviQuickActionError{"notes.jpg", "not an image Korvi can read."}));
  EXPECT_EQ(result.errors[3], (KorviQuickActionError{"liar.png", "the image could not be decoded."}));
}

TEST(Engine, only_local_regular_files_are_converted) {
  korvi::testing::TempDir dir;
  // The space in the name is there for the file URL below, where it is written as %20.
  FIXTURE(png, FixtureKind::rgba16_png, dir.path(), "My Picture.png");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink(png.file, dir / "link.png");
  // Opening a pipe for reading normally blocks until someone writes, so it must be turned away by
  // its file type and not by trying to read it.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  const char* copy = "the file was provided as a copy and cannot be rewritten in place.";
  LogCapture log;
  const BatchResult result = run(K::invert, {"", (dir / "missing.png").string(), (dir / "folder").string(),
                                             (dir / "link.png").string(), (dir / "pipe.png").string(),
                                             "sftp://host/photos/remote.png",
                                             "file://" + dir.path().string() + "/My%20Picture.png"});
  // An empty path has no name to show and is reported as "item"; the remote address is reported by
  // its last component.
  EXPECT_EQ(result.errors, (std::vector<KorviQuickActionError>{{"item", "no file was provided."},
                                                               {"missing.png", "no such file or directory."},
                                                               {"folder", copy},
                                                               {"link.png", copy},
                                                               {"pipe.png", copy},
                                                               {"remote.png", copy}}));
  ASSERT_EQ(result.outcomes.size(), 1u);
  // Only the file URL gets through, and its source is the plain path with %20 turned back into a
  // space.
  EXPECT_EQ(result.outcomes[0].source, png.file);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"I invert: wrote My Picture.png (in place)"}))
      << "refusals of items are not logged";
}

TEST(Engine, siblings_of_one_batch_never_overwrite_each_other) {
  korvi::testing::TempDir dir;
  FIXTURE(png, FixtureKind::rgba16_png, dir.path(), "a.png");
  FIXTURE(tiff, FixtureKind::tiff16, dir.path(), "a.tiff");
  const BatchResult result = run(K::grayscaleJPEG, {png.file.string(), tiff.file.string()});
  ASSERT_EQ(result.outcomes.size(), 2u);
  EXPECT_EQ(result.outcomes[0].destination, dir / "a.jpg");
  // Both sources ask for a.jpg. The first item gets it and the second moves on to a_1.jpg, so
  // neither result is lost.
  EXPECT_EQ(result.outcomes[1].destination, dir / "a_1.jpg");
  EXPECT_EQ(read_back(dir / "a.jpg").image.model(), ColorModel::gray);
}

TEST(Engine, convert_calls_back_once_through_the_main_queue_with_everything) {
  korvi::testing::TempDir dir;
  FIXTURE(png, FixtureKind::rgba16_png, dir.path());
  FIXTURE(gif, FixtureKind::animated_gif, dir.path());
  std::mutex mutex;
  std::condition_variable posted;
  // Stands in for a main loop: work is stored here and runs only when the test calls it. The mutex
  // guards the queue because the posting may happen on another thread.
  std::vector<std::function<void()>> queue;
  int calls = 0;
  BatchResult got;
  auto engine = std::make_shared<KorviQuickActionEngine>(K::invert, nullptr, 0.9);
  engine->convert({png.file.string(), gif.file.string(), png.file.string()},
                  [&](BatchResult r) {
                    ++calls;
                    got = std::move(r);
                  },
                  [&](std::function<void()> work) {
                    std::lock_guard lock(mutex);
                    queue.push_back(std::move(work));
                    posted.notify_one();
                  });
  // Drops the test's only reference while the conversion may still be running, so the pending work
  // has to keep alive whatever it needs.
  engine.reset();
  std::unique_lock lock(mutex);
  // The predicate also covers work posted before the wait began. The time limit turns a callback
  // that never comes into a failure instead of a hang.
  ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(60), [&] { return !queue.empty(); }));
  EXPECT_EQ(calls, 0) << "nothing runs before the main queue does";
  // The mutex is still held here, so the work must not post again from inside this call, or it
  // would block on its own lock.
  queue[0]();
  EXPECT_EQ(calls, 1);
  // The PNG is listed twice and counts twice: duplicates are not merged, and the refused GIF
  // between them does not stop the second one.
  EXPECT_EQ(got.outcomes.size(), 2u);
  ASSERT_EQ(got.errors.size(), 1u);
  EXPECT_EQ(got.errors[0].fileName, "anim.gif");
}

}  // namespace
}  // namespace quickaction
