/*
 * Checks the decisions that come before any pixel is converted: which format a file has, what type
 * is written, and where. The engine's plan works from the kind, path, type identifier and frame
 * count, and gives either a destination or an error. These tests pass type and frame count by
 * hand, so the source images they name need not exist. The format tests cover the table behind
 * such decisions, comparing it with the shared catalogue and checking how content and file name
 * together select a row.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <vector>

#include "quick-action/codecs/image_formats.h"
#include "quick-action/engine/quick_action_engine.h"
#include "raster-decode/system_formats.h"
#include "testing/temp_dir.h"

namespace quickaction {
namespace {

using K = KorviQuickActionKind;

TEST(Plan, kind_type_and_frames_decide_what_is_written_and_where) {
  korvi::testing::TempDir dir;
  // The loop decides by `refusal`: when it is set, the destination, type and in_place fields are
  // not looked at.
  struct Case {
    K kind;
    const char* file;
    const char* type;
    int frames;
    const char* destination;  // empty: refused
    const char* uti;
    bool in_place;
    const char* refusal;
  };
  // Of the two wordings, the shorter is expected when a JPEG kind refuses a multi-picture JPEG,
  // the longer when sRGB refuses a GIF or TIFF.
  const char* multi_jpeg = "multi-frame images are not rewritten in place.";
  const char* multi = "animated or multi-frame images are not rewritten in place.";
  // A file is rewritten in place when the output type equals its own, and only then do several
  // frames cause a refusal: the 12-frame GIF is fine as a JPEG sibling but refused for sRGB. Kinds
  // that do not make JPEGs keep a writable type and fall back to PNG for camera raw, PSD and
  // unknown types. In place, the name stays as it was, so divuz.jpeg does not become divuz.jpg.
  const Case cases[] = {
      {K::jpeg, "divuz.jpeg", "public.jpeg", 1, "divuz.jpeg", "public.jpeg", true, nullptr},
      {K::sRGBJPEG, "divuz.jpeg", "public.jpeg", 1, "divuz.jpeg", "public.jpeg", true, nullptr},
      {K::grayscaleJPEG, "pair.mpo", "public.jpeg", 2, "", "", false, multi_jpeg},
      {K::jpeg, "divuz.heic", "public.heic", 1, "divuz.jpg", "public.jpeg", false, nullptr},
      {K::jpeg, "anim.gif", "com.compuserve.gif", 12, "anim.jpg", "public.jpeg", false, nullptr},
      {K::jpeg, "archive", "public.tiff", 1, "archive.jpg", "public.jpeg", false, nullptr},
      {K::sRGB, "anim.gif", "com.compuserve.gif", 12, "", "", false, multi},
      {K::sRGB, "pages.tiff", "public.tiff", 2, "", "", false, multi},
      {K::sRGB, "photo.png", "public.png", 1, "photo.png", "public.png", true, nullptr},
      {K::invert, "photo.webp", "org.webmproject.webp", 1, "photo.webp", "org.webmproject.webp", true, nullptr},
      {K::grayscale, "still.jxl", "public.jpeg-xl", 1, "still.jxl", "public.jpeg-xl", true, nullptr},
      {K::convertColorProfile, "shot.CR2", "public.camera-raw-image", 1, "shot.png", "public.png", false, nullptr},
      {K::invert, "layers.psd", "com.adobe.photoshop-image", 3, "layers.png", "public.png", false, nullptr},
      {K::sRGB, "pic.bmp", "com.microsoft.bmp", 1, "pic.bmp", "com.microsoft.bmp", true, nullptr},
      {K::sRGB, "made-up", "org.example.nothing", 1, "made-up.png", "public.png", false, nullptr},
  };
  for (const Case& c : cases) {
    const KorviQuickActionEngine engine(c.kind, nullptr, 0.9);
    KorviQuickActionError error;
    const std::optional<Plan> plan = engine.plan(dir / c.file, c.type, c.frames, &error);
    const std::string label = std::string(raw_value(c.kind)) + " " + c.file;
    if (c.refusal) {
      EXPECT_FALSE(plan) << label;
      // The error carries only the file's own name, not the path in the temporary folder.
      EXPECT_EQ(error, (KorviQuickActionError{c.file, c.refusal})) << label;
      continue;
    }
    // Has to be an ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(plan) << label;
    EXPECT_EQ(plan->destination, dir / c.destination) << label;
    EXPECT_EQ(plan->uti, c.uti) << label;
    EXPECT_EQ(plan->inPlace, c.in_place) << label;
  }
}

TEST(Plan, a_sibling_takes_a_free_name_instead_of_replacing_a_file) {
  korvi::testing::TempDir dir;
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // plan looks for a free name.
  std::ofstream(dir / "a.jpg") << "taken";
  std::ofstream(dir / "a_1.jpg") << "taken too";
  const KorviQuickActionEngine engine(K::jpeg, nullptr, 0.9);
  KorviQuickActionError error;
  // a.jpg and a_1.jpg are both taken, so counting goes on to a_2.jpg. For b.png nothing is in the
  // way and the plain name is used.
  EXPECT_EQ(engine.plan(dir / "a.png", kPngType, 1, &error)->destination, dir / "a_2.jpg");
  EXPECT_EQ(engine.plan(dir / "b.png", kPngType, 1, &error)->destination, dir / "b.jpg");
}

TEST(ImageFormats, writable_and_lossy_types_come_from_the_one_table) {
  const std::set<std::string> writable{"public.jpeg", "public.png", "public.tiff", "com.compuserve.gif",
                                       "com.microsoft.bmp", "org.webmproject.webp", "public.heic", "public.heif",
                                       "public.avif", "public.jpeg-xl"};
  // Camera raw and PSD are absent from this set, which is why the plan cases above send them to
  // PNG.
  EXPECT_EQ(writable_types(), writable);
  // WebP and JPEG XL are writable but not marked lossy in this table, although both formats also
  // have lossy modes.
  EXPECT_EQ(lossy_types(), (std::set<std::string>{"public.jpeg", "public.heic", "public.heif", "public.avif"}));
}

// The formats are the catalogue's rows with a Quick Action use, in its
// order, each with a reader and the catalogue's name, signature, extensions
// and writer traits.
TEST(ImageFormats, rows_are_the_catalogues_quick_action_formats_each_with_a_reader) {
  std::vector<const photodoc::SystemFormat*> taken;
  for (const photodoc::SystemFormat& f : photodoc::system_formats()) {
    // An empty extension string marks a catalogue row without a Quick Action use. The test reads
    // the first character, so the pointer must not be null. The kept addresses also need the
    // catalogue's storage to outlive this loop.
    if (*f.quick_action.extensions) taken.push_back(&f);
  }
  const std::span<const ImageFormat> formats = image_formats();
  // Stops the test on a mismatch, since the loop below indexes `taken` by the size of `formats`.
  ASSERT_EQ(formats.size(), taken.size());
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const ImageFormat& q = formats[i];
    const photodoc::SystemFormat& f = *taken[i];
    EXPECT_STREQ(q.type_identifier, f.type_identifier);
    EXPECT_STREQ(q.name, f.name) << f.type_identifier;
    EXPECT_EQ(q.signature, f.signature) << f.type_identifier;
    EXPECT_STREQ(q.extensions, f.quick_action.extensions) << f.type_identifier;
    EXPECT_EQ(q.lossy, f.quick_action.lossy) << f.type_identifier;
    EXPECT_EQ(q.stores_metadata, f.quick_action.stores_metadata) << f.type_identifier;
    // A usable reader needs both functions, one to count frames and one to decode. An encoder is
    // demanded only of lossy rows.
    EXPECT_TRUE(q.count && q.decode) << f.type_identifier << " has no reader";
    if (q.lossy) EXPECT_NE(q.encode, nullptr) << f.type_identifier;
  }
}

TEST(ImageFormats, camera_raw_names_win_over_their_tiff_content) {
  // A little-endian TIFF header: the II byte order mark, the number 42 (an asterisk) and the first
  // directory at offset 8. Some raw formats begin the same way, so only the name can tell them
  // apart.
  const std::vector<std::uint8_t> tiff_head{'I', 'I', '*', 0, 8, 0, 0, 0};
  EXPECT_STREQ(identify_format(tiff_head, "IMG_0001.CR2")->type_identifier, "public.camera-raw-image");
  EXPECT_STREQ(identify_format(tiff_head, "scan.dng")->type_identifier, "public.camera-raw-image");
  EXPECT_STREQ(identify_format(tiff_head, "archive")->type_identifier, "public.tiff");
  // Outside the raw names, content wins over the extension.
  EXPECT_STREQ(identify_format(tiff_head, "fake.jpg")->type_identifier, "public.tiff");
  const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
  // A known extension alone is not enough. Bytes that match no signature give null, so callers
  // must check before using the row.
  EXPECT_EQ(identify_format(text, "notes.jpg"), nullptr);
}

}  // namespace
}  // namespace quickaction
