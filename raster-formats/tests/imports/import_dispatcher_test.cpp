/*
 * Drives the import entry points from outside and checks which reader answers, or which exact
 * sentence comes back in the error string. Name and byte tests are called directly first; then
 * bytes, hints and files go through the open functions, where both content and name decide the
 * route. The ImportGuard tests cover the pixel allowance that live ImportScope objects share, so
 * the order in which scopes begin and end there matters. Pictures that are awkward to spell out as
 * bytes are made with ImageMagick's convert in a temporary directory.
 */
#include "raster-formats/import/import_dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "raster-decode/decode_limits.h"
#include "raster-formats/tests/fixtures.h"

namespace {

using fixtures::Bytes;
using photodoc::DivuzDocument;

// One call of a name test: the function itself is stored, so a single loop can run tests of
// different formats.
struct NameCase {
  photodoc::NameTest test;
  const char* name;
  bool expected;
};

// A name passes either by its suffix, compared without case, or by a whole type identifier, where
// case counts for some tests and not for others. The dot belongs to the suffix: "dcm" fails while
// ".tub" passes.
TEST(NameTests, suffixes_ignore_case_and_identifiers_follow_each_tests_rule) {
  const NameCase cases[] = {
      {photodoc::name_is_dicom, "DIVUZ.DCM", true},
      {photodoc::name_is_dicom, "scan.dicom", true},
      {photodoc::name_is_dicom, "ORG.NEMA.DICOM", true},  // tests 1 to 8 fold case
      {photodoc::name_is_dicom, "dcm", false},
      {photodoc::name_is_xcf, "org.gimp.xcf", true},
      {photodoc::name_is_qoi, "org.korvi.qoi", true},
      {photodoc::name_is_cineon, "film.CIN", true},
      {photodoc::name_is_kra, "org.krita.kra", true},
      {photodoc::name_is_psp, ".tub", true},
      {photodoc::name_is_psp, "x.PspImage", true},
      {photodoc::name_is_psp, "COM.COREL.PAINTSHOPPRO.IMAGE", false},  // tests 9 to 15 compare exactly
      {photodoc::name_is_pdn, "COM.GETPAINT.PDN", true},                // ... but the suffix still matches
      {photodoc::name_is_xbm, "public.xbitmap-image", true},
      {photodoc::name_is_xbm, "PUBLIC.XBITMAP-IMAGE", false},
      {photodoc::name_is_sun_raster, "a.im24", true},
      {photodoc::name_is_sun_raster, "org.korvi.sunraster", true},
      {photodoc::name_is_xpm, "icon.pm", true},
      {photodoc::name_is_wbmp, "x.wbmp", true},
      {photodoc::name_is_pcx, "picture.png", false},
  };
  for (const NameCase& c : cases) EXPECT_EQ(c.test(c.name), c.expected) << c.name;
  EXPECT_TRUE(photodoc::ends_with_nocase("A.PNG", ".png"));
  // The name is shorter than the suffix here, so the comparison has to fail without reaching
  // before the start of the name.
  EXPECT_FALSE(photodoc::ends_with_nocase("png", ".png"));
}

// The marker occupies bytes 128 to 131, so 132 is the smallest size that can pass; one byte less
// must fail although the buffer itself still holds the marker.
TEST(ByteTests, dicom_needs_132_bytes_with_dicm_at_128) {
  Bytes b(132, 0);
  std::memcpy(b.data() + 128, "DICM", 4);
  EXPECT_TRUE(photodoc::is_dicom(b.data(), b.size()));
  EXPECT_FALSE(photodoc::is_dicom(b.data(), 131));
  EXPECT_FALSE(photodoc::is_dicom(nullptr, 132));
}

// The sentences are compared whole, so rewording one in the importer means changing it here too.
TEST(Dispatcher, refusals_carry_their_sentences) {
  std::string error;
  EXPECT_FALSE(photodoc::open_bytes(nullptr, 10, "", &error, true));
  EXPECT_EQ(error, "no bytes");
  // A valid pointer with length 0 is refused just like a null pointer with a length.
  const std::uint8_t one = 0;
  EXPECT_FALSE(photodoc::open_bytes(&one, 0, "", &error, true));
  EXPECT_EQ(error, "no bytes");
  // The name is not a known forced format either, as the next call shows, so this sentence proves
  // that emptiness is checked before the name.
  EXPECT_FALSE(photodoc::open_forced_format(nullptr, 0, "public.png", &error));
  EXPECT_EQ(error, "the file is empty");
  EXPECT_FALSE(photodoc::open_forced_format(&one, 1, "public.png", &error));
  EXPECT_EQ(error, "unknown forced format \"public.png\"");
  // A known format hands the byte to its reader, and the refusal is then the reader's own.
  EXPECT_FALSE(photodoc::open_forced_format(&one, 1, "org.korvi.pcx", &error));
  EXPECT_EQ(error, "PCX: file too short for the 128-byte header");
  EXPECT_FALSE(photodoc::open_file("", &error));
  EXPECT_EQ(error, "bad path");
  EXPECT_FALSE(photodoc::open_file("/nonexistent/korvi/none.png", &error));
  EXPECT_EQ(error, "The file could not be read.");
  // Passing no error string is allowed everywhere.
  EXPECT_FALSE(photodoc::open_bytes(&one, 1, "x.png", nullptr, true));
}

// The same twelve bytes go in under different names, so a difference between the sentences comes
// from the name alone.
TEST(Dispatcher, unreadable_content_names_the_missing_reader_or_says_no_image) {
  const Bytes junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  std::string error;
  // A name alone does not make junk a PCX file: the system decoder has the last word.
  EXPECT_FALSE(photodoc::open_image_forward(junk.data(), junk.size(), "picture.pcx", &error));
  EXPECT_EQ(error, "no image in the source");
  // A reader that is built refuses what it does not recognise by name alone.
  EXPECT_FALSE(photodoc::open_image_forward(junk.data(), junk.size(), "drawing.xcf", &error));
  EXPECT_EQ(error, "no image in the source");
  EXPECT_FALSE(photodoc::open_image_forward(junk.data(), junk.size(), "x.wbmp", &error));
  EXPECT_EQ(error, "WBMP: the file does not have the shape of a type-0 wireless bitmap");
  // A Targa name is the Targa reader's, whose refusal is the answer.
  EXPECT_FALSE(photodoc::open_image_forward(junk.data(), junk.size(), "x.tga", &error));
  EXPECT_EQ(error, "the file is too short to be a Targa file");
  EXPECT_FALSE(photodoc::open_image_forward(junk.data(), junk.size(), "notes.txt", &error));
  EXPECT_EQ(error, "no image in the source");

  // An empty file on disk gets the sentence for unrecognised content, not the "no bytes" that
  // open_bytes gives for an empty buffer.
  korvi::testing::TempDir dir;
  fixtures::write(dir / "empty.png", {});
  EXPECT_FALSE(photodoc::open_file((dir / "empty.png").string(), &error));
  EXPECT_EQ(error, "no image in the source");
}

TEST(Dispatcher, a_png_named_like_an_own_format_still_opens) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm(dir, "src.ppm");
  // The "PNG24:" prefix makes convert write PNG whatever the extension says, so name and content
  // disagree on purpose.
  ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), "PNG24:" + (dir / "picture.pcx").string()}));
  std::string error;
  std::unique_ptr<DivuzDocument> doc = photodoc::open_file((dir / "picture.pcx").string(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->width, fixtures::kWidth);
}

// Targa data starts with no signature, so the reader is found through a type identifier or a
// suffix; the last call shows the same bytes refused once the hint is empty.
TEST(Dispatcher, a_hint_routes_content_without_a_signature) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm(dir, "src.ppm");
  ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), "-type", "TrueColor", (dir / "a.tga").string()}));
  const Bytes tga = fixtures::read(dir / "a.tga");
  std::string error;
  EXPECT_TRUE(photodoc::paste_kind_forward(tga.data(), tga.size(), "com.truevision.tga-image", &error)) << error;
  EXPECT_TRUE(photodoc::open_image_forward(tga.data(), tga.size(), "layer.TGA", &error)) << error;
  EXPECT_FALSE(photodoc::open_image_forward(tga.data(), tga.size(), "", &error));
}

// 30000 x 30000 is 900 million pixels, within the 2^30 allowance, so only the comparison with the
// file's size can refuse it. The 30721 case is one column over the widest document.
TEST(ImportGuard, declared_sizes_are_checked_against_the_data_before_allocating) {
  // 30000 x 30000 pixels declared over a few bytes of data.
  const Bytes bomb = fixtures::make_png_header_only(30000, 30000);
  std::string error;
  EXPECT_FALSE(photodoc::open_image_forward(bomb.data(), bomb.size(), "bomb.png", &error));
  EXPECT_NE(error.find("more than its"), std::string::npos) << error;
  // Sizes no document can hold are refused before decoding, with the builders' sentence.
  const Bytes wide = fixtures::make_png_header_only(30721, 1);
  EXPECT_FALSE(photodoc::open_image_forward(wide.data(), wide.size(), "wide.png", &error));
  EXPECT_EQ(error, "image size unsupported (max 30720 wide / 32767)");
  // A size past the allowance is refused whatever the data.
  EXPECT_FALSE(photodoc::check_import_pixels(40000, 40000, 1, std::uint64_t(1) << 40, &error));
  EXPECT_NE(error.find("more than can be opened"), std::string::npos) << error;
  // The product is 2^80, which wraps to 0 in 64 bits; a check that multiplied first would let it
  // through.
  EXPECT_FALSE(photodoc::check_import_pixels(std::int64_t(1) << 40, std::int64_t(1) << 40, 1, 100, &error));
  EXPECT_TRUE(photodoc::check_import_pixels(16, 12, 3, 100, &error));
}

// Pixels are counted over all frames: 2000 x 2000 x 5000 is 20 billion and refused, while five
// frames make 20 million and pass for the same 60000 bytes.
TEST(ImportGuard, animation_frames_count_against_the_allowance) {
  // 5000 frames of 2000 x 2000 declared in a small file.
  EXPECT_FALSE(photodoc::check_import_pixels(2000, 2000, 5000, 60000));
  EXPECT_TRUE(photodoc::check_import_pixels(2000, 2000, 5, 60000));
}

TEST(ImportGuard, scopes_bound_nesting_and_share_one_allowance) {
  std::vector<std::unique_ptr<photodoc::ImportScope>> scopes;
  // The bound is inclusive, so kMaxImportNesting + 1 scopes are admitted: the outermost one and
  // that many nested in it.
  for (int i = 0; i <= photodoc::kMaxImportNesting; ++i) {
    scopes.push_back(std::make_unique<photodoc::ImportScope>());
    EXPECT_TRUE(scopes.back()->admitted()) << i;
  }
  {
    photodoc::ImportScope too_deep;
    EXPECT_FALSE(too_deep.admitted());
  }
  // Keeps the outermost scope alone, so the allowance it holds stays in force for the reservations
  // below.
  scopes.resize(1);
  // Nested imports draw from the outer one's allowance.
  const std::int64_t side = std::int64_t(1) << 15;  // 2^30 pixels in all
  // Takes 2^15 x 2^14 = 2^29 pixels, half of the allowance. The data size passed is huge, so that
  // the file-size check cannot be what refuses.
  EXPECT_TRUE(photodoc::reserve_import_pixels(side, side / 2, 1, std::uint64_t(1) << 40));
  {
    photodoc::ImportScope inner;
    // Another 2^28 brings the total to three quarters of the allowance; the 2^29 asked for next
    // would make five quarters and is refused.
    EXPECT_TRUE(photodoc::reserve_import_pixels(side, side / 4, 1, std::uint64_t(1) << 40));
    EXPECT_FALSE(photodoc::reserve_import_pixels(side, side / 2, 1, std::uint64_t(1) << 40));
  }
  scopes.clear();
  // Outside a scope nothing is drawn from the allowance.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(photodoc::reserve_import_pixels(side, side / 2, 1, std::uint64_t(1) << 40));
  // A new outermost scope starts with a full allowance, whatever was reserved before it.
  photodoc::ImportScope fresh;
  EXPECT_TRUE(photodoc::reserve_import_pixels(side, side / 2, 1, std::uint64_t(1) << 40));
}

}  // namespace

namespace {

// PNG files are streamed from disk rather than read whole; a cut one is still refused.
TEST(Dispatcher, a_streamed_png_file_cut_short_is_refused) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm16(dir, "src.ppm");
  ASSERT_TRUE(korvi::testing::run_program({"convert", src.string(), (dir / "a.png").string()}));
  Bytes bytes = fixtures::read(dir / "a.png");
  // Cut in the middle of the first image data chunk.
  const auto idat = std::search(bytes.begin(), bytes.end(), std::begin("IDAT"), std::begin("IDAT") + 4);
  ASSERT_NE(idat, bytes.end());
  const std::size_t at = static_cast<std::size_t>(idat - bytes.begin());
  // A PNG chunk stores its length as four big-endian bytes just before its type, so the length is
  // read from the bytes ahead of "IDAT".
  const std::size_t length = (std::size_t(bytes[at - 4]) << 24) | (std::size_t(bytes[at - 3]) << 16) |
                             (std::size_t(bytes[at - 2]) << 8) | bytes[at - 1];
  // Keeps the four type bytes and half of the data: with the type at 41 and a length of 1000, the
  // file ends after 545 bytes.
  bytes.resize(at + 4 + length / 2);
  fixtures::write(dir / "cut.png", bytes);
  std::string error;
  EXPECT_FALSE(photodoc::open_file((dir / "cut.png").string(), &error));
  EXPECT_EQ(error, "The PNG file is cut short.");
}

}  // namespace
