// WebP and JPEG XL saves of raster documents, read back by libwebp's and
// libjxl's own tools: lossless files hold the composite (or the 16-bit
// samples) exactly, and the document's profile goes with its own colours only.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <string>
#include <tuple>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/divuz_file_functions.h"
#include "SkiaBridge/divuz_save_options.h"
#include "platform/atomic_file.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;

// The samples of a binary PAM file (8 or 16 bits); empty when it is not one.
std::vector<std::uint16_t> pam_samples(const std::filesystem::path& path, int* depth = nullptr) {
  std::string bytes;
  // Failure shows up as an empty result, so callers check the sample count before they compare
  // values.
  if (!platform::read_file(path, &bytes)) return {};
  // The text header ends with this line; the samples start 7 bytes later, the length of "ENDHDR"
  // and its newline.
  const std::size_t end = bytes.find("ENDHDR\n");
  if (bytes.rfind("P7\n", 0) != 0 || end == std::string::npos) return {};
  const std::size_t maxval_at = bytes.find("MAXVAL ");
  // Samples count as two bytes wide for a MAXVAL of exactly 65535, and as one byte otherwise. The
  // 7 skips "MAXVAL ".
  const bool wide = maxval_at != std::string::npos && bytes.compare(maxval_at + 7, 5, "65535") == 0;
  const std::size_t depth_at = bytes.find("DEPTH ");
  // Reads a single digit, enough for the 1 to 4 samples a pixel used here. Without a DEPTH line
  // the caller's value stays as it was.
  if (depth && depth_at != std::string::npos) *depth = bytes[depth_at + 6] - '0';
  std::vector<std::uint16_t> out;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + end + 7;
  const std::size_t size = bytes.size() - end - 7;
  // In wide files both bytes of a sample must lie inside the data, so a lone last byte is left
  // out.
  for (std::size_t i = 0; i + (wide ? 1 : 0) < size; i += wide ? 2 : 1) {
    // PAM stores the high byte first: 0x12 followed by 0x34 gives 0x1234.
    out.push_back(wide ? static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]) : data[i]);
  }
  return out;
}

// Serialises Little CMS's built-in sRGB profile. The first save call, with a null buffer, just
// reports the size; the second fills the vector.
std::vector<std::uint8_t> srgb_profile() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// GoogleTest's fatal assertions need a void function, so a failed open is recorded here and the
// model is returned all the same. Callers therefore assert hasDocument() before they touch the
// document.
std::shared_ptr<WexoDivuzModel> opened(const std::filesystem::path& path) {
  auto model = WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().openImageAtPath(path.string(), &error)) << error;
  return model;
}

TEST(OwnFlatWriters, lossless_webp_holds_the_composite_and_the_profile_only_when_unbaked) {
  for (const char* tool : {"convert", "dwebp", "webpmux"}) {
    // GTEST_SKIP returns from the test, so a machine without the tool reports a skip and not a
    // failure.
    if (!program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  korvi::testing::TempDir dir;
  const auto source = dir / "source.png";
  // The gradient runs from opaque to alpha A0, so the file has to carry partial transparency as
  // well as colour.
  ASSERT_TRUE(run_program({"convert", "-size", "40x30", "gradient:#FF8000-#0040FFA0", "-alpha", "on", source.string()}));
  auto model = opened(source);
  ASSERT_TRUE(model->hasDocument());
  // Set on the document directly, so that the save certainly has a profile to embed.
  model->divuzDocument()->icc_profile = srgb_profile();
  std::vector<std::uint8_t> composite;
  std::string error;
  ASSERT_TRUE(wexo_render_composite_rgba(*model->divuzDocument(), &composite, &error)) << error;
  const auto webp = dir / "out.webp";
  // The low 0.2 must not cost any precision while the lossless flag is true; the comparison below
  // demands equal samples.
  ASSERT_TRUE(model->files().writeWebPToURL(webp, 0.2, true, &error)) << error;
  std::string why;
  ASSERT_TRUE(run_program({"dwebp", webp.string(), "-pam", "-o", (dir / "out.pam").string()}, {}, &why)) << why;
  const std::vector<std::uint16_t> decoded = pam_samples(dir / "out.pam");
  // Both sides hold RGBA: 40 x 30 x 4 = 4800 samples.
  ASSERT_EQ(decoded.size(), composite.size());
  for (std::size_t i = 0; i < composite.size(); ++i) {
    // i - i % 4 + 3 is the index of the pixel's alpha: sample 6 belongs to the pixel that starts
    // at 4, whose alpha is sample 7.
    if (composite[i - i % 4 + 3] == 0) continue;  // colour under clear pixels is the encoder's to keep
    ASSERT_EQ(decoded[i], composite[i]) << "sample " << i;
  }
  std::string report;
  ASSERT_TRUE(korvi::testing::run_program_output({"webpmux", "-info", webp.string()}, &report, {}, &why)) << why;
  EXPECT_NE(report.find("ICC profile"), std::string::npos) << report;
  EXPECT_NE(report.find("EXIF"), std::string::npos) << "the resolution: " << report;

  // Baked pixels are sRGB and go without a profile, through the save road.
  FileRoad::setExportBakeEnabled(true, srgb_profile(), {});
  ASSERT_TRUE(model->files().writeWebPToURL(webp, 0.8, false, &error)) << error;
  // The bake setting belongs to the FileRoad class and not to this model, so it has to be switched
  // off before the next save.
  FileRoad::setExportBakeEnabled(false, {}, {});
  ASSERT_TRUE(korvi::testing::run_program_output({"webpmux", "-info", webp.string()}, &report, {}, &why)) << why;
  EXPECT_EQ(report.find("ICC profile"), std::string::npos) << report;
  const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup("org.webmproject.webp");
  ASSERT_NE(row, nullptr);
  // The same format through its save row. The lossy result is not compared; it is enough that
  // dwebp can decode it.
  ASSERT_TRUE(divuz_save_options(*model, dir / "road.webp", *row, 0.75, &error)) << error;
  EXPECT_TRUE(run_program({"dwebp", (dir / "road.webp").string(), "-pam", "-o", (dir / "road.pam").string()}, {}, &why))
      << why;
}

TEST(OwnFlatWriters, jpeg_xl_keeps_sixteen_bit_samples_and_drops_alpha_when_opaque) {
  for (const char* tool : {"convert", "djxl"}) {
    if (!program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  korvi::testing::TempDir dir;
  // One source image, made by ImageMagick, and what its decoded JPEG XL file should look like.
  struct Case {
    const char* name;
    std::vector<std::string> make;  // ImageMagick's arguments before the output
    int depth;                      // samples a pixel in the decoded file
    bool sixteen;
  };
  // The 16-bit ends have low bytes that an 8-bit detour would lose: 0x1234 cut to 0x12 comes back
  // as 0x1212. The first two sources are opaque and must decode without an alpha sample, to 3 and
  // 1 samples a pixel; the third ends at alpha 80 and must keep its fourth.
  const Case cases[] = {
      {"rgb16", {"-size", "33x21", "gradient:#123456789ABC-#FEDCBA987654", "-depth", "16"}, 3, true},
      {"gray16", {"-size", "33x21", "gradient:gray(5%)-gray(95%)", "-colorspace", "Gray", "-depth", "16"}, 1, true},
      {"rgba8", {"-size", "33x21", "gradient:#FF8000-#0040FF80", "-alpha", "on", "-depth", "8"}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = dir / (std::string(c.name) + ".tif");
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), c.make.begin(), c.make.end());
    argv.push_back(source.string());
    ASSERT_TRUE(run_program(argv));
    auto model = opened(source);
    ASSERT_TRUE(model->hasDocument());
    const auto jxl = dir / (std::string(c.name) + ".jxl");
    std::string error, why;
    // The lossless flag is true here too, which is why the samples can be compared for equality.
    ASSERT_TRUE(model->files().writeJXLToURL(jxl, 0.5, true, &error)) << error;
    const auto png = dir / (std::string(c.name) + ".png");
    ASSERT_TRUE(run_program({"djxl", jxl.string(), png.string()}, {}, &why)) << why;
    // Decoded file and source go through the same converter to PAM, so a difference between the
    // two comes from the save and not from the way they are read.
    ASSERT_TRUE(run_program({"convert", png.string(), (dir / "ours.pam").string()}, {}, &why)) << why;
    ASSERT_TRUE(run_program({"convert", source.string(), (dir / "theirs.pam").string()}, {}, &why)) << why;
    int ours_depth = 0;
    const std::vector<std::uint16_t> ours = pam_samples(dir / "ours.pam", &ours_depth);
    const std::vector<std::uint16_t> theirs = pam_samples(dir / "theirs.pam");
    // The depth is checked apart from the samples, so that an unwanted alpha sample is reported by
    // its own number.
    EXPECT_EQ(ours_depth, c.depth);
    ASSERT_EQ(ours.size(), theirs.size());
    // Two PAM files that could not be read would both be empty and compare equal.
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs);
  }
}

TEST(OwnFlatWriters, qoi_has_alpha_only_when_some_pixel_is_not_opaque) {
  for (const char* tool : {"convert", "qoiconv"}) {
    if (!program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  korvi::testing::TempDir dir;
  const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup("org.korvi.brenlow.qoi");
  ASSERT_NE(row, nullptr);
  // The second gradient starts at alpha FE, one step below opaque. That smallest departure must
  // already switch the file to four channels.
  for (const auto& [name, colours, channels] :
       {std::tuple{"opaque", "gradient:#FF8000-#0040FF", 3}, std::tuple{"clear", "gradient:#FF8000FE-#0040FF", 4}}) {
    SCOPED_TRACE(name);
    const auto source = dir / (std::string(name) + ".png");
    // PNG32 writes an alpha channel even for the opaque gradient, so the writer must go by the
    // pixel values and not by the presence of an alpha channel in the source.
    ASSERT_TRUE(run_program({"convert", "-size", "21x13", colours, "PNG32:" + source.string()}));
    auto model = opened(source);
    ASSERT_TRUE(model->hasDocument());
    std::vector<std::uint8_t> composite;
    std::string error, why;
    ASSERT_TRUE(wexo_render_composite_rgba(*model->divuzDocument(), &composite, &error)) << error;
    const auto qoi = dir / (std::string(name) + ".qoi");
    ASSERT_TRUE(divuz_save_options(*model, qoi, *row, std::nullopt, &error)) << error;
    std::string bytes;
    ASSERT_TRUE(platform::read_file(qoi, &bytes));
    // A QOI header is 14 bytes long: the magic, width and height take 12, and byte 12 holds the
    // number of channels.
    ASSERT_GT(bytes.size(), 14u);
    EXPECT_EQ(bytes[12], channels);
    const auto back = dir / (std::string(name) + ".back.png");
    ASSERT_TRUE(run_program({"qoiconv", qoi.string(), back.string()}, {}, &why)) << why;
    // Forcing alpha on gives four samples a pixel in both cases. Without it the opaque file would
    // yield 21 x 13 x 3 = 819 samples against the composite's 1092.
    ASSERT_TRUE(run_program({"convert", back.string(), "-alpha", "on", (dir / "back.pam").string()}, {}, &why)) << why;
    const std::vector<std::uint16_t> decoded = pam_samples(dir / "back.pam");
    ASSERT_EQ(decoded.size(), composite.size());
    for (std::size_t i = 0; i < composite.size(); ++i) ASSERT_EQ(decoded[i], composite[i]) << i;
  }
}

TEST(OwnFlatWriters, pfm_flattens_transparency_onto_white) {
  if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const auto source = dir / "clear.png";
  // One opaque pixel at 0,0 and 23 clear ones with the same colour under them. A writer that
  // merely dropped the alpha would store that dark colour everywhere, not white.
  ASSERT_TRUE(run_program({"convert", "-size", "6x4", "xc:#20406000", "-fill", "#204060", "-draw", "point 0,0",
                           "PNG32:" + source.string()}));
  auto model = opened(source);
  ASSERT_TRUE(model->hasDocument());
  const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup("org.korvi.brenlow.pfm");
  ASSERT_NE(row, nullptr);
  const auto pfm = dir / "out.pfm";
  std::string error, why;
  ASSERT_TRUE(divuz_save_options(*model, pfm, *row, std::nullopt, &error)) << error;
  ASSERT_TRUE(run_program({"convert", pfm.string(), "-depth", "16", (dir / "out.pam").string()}, {}, &why)) << why;
  const std::vector<std::uint16_t> decoded = pam_samples(dir / "out.pam");
  // Three samples for each of the 24 pixels: the alpha is gone.
  ASSERT_EQ(decoded.size(), 6u * 4 * 3);
  // An 8-bit value widens to 16 bits by repeating its byte: 0x20 becomes 0x2020.
  EXPECT_EQ(std::vector<std::uint16_t>(decoded.begin(), decoded.begin() + 3),
            (std::vector<std::uint16_t>{0x2020, 0x4040, 0x6060}));
  // The clear pixels start at sample 3. One step below 65535 is accepted for the rounding from
  // float to 16 bits.
  for (std::size_t i = 3; i < decoded.size(); ++i) EXPECT_GE(decoded[i], 65534) << i;
}

TEST(OwnFlatWriters, dpx_and_cineon_take_the_asked_depth_or_ten_bits) {
  if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const auto source = dir / "clear.png";
  // The same picture as in the PFM test: one opaque pixel, with the same colour hidden under the
  // clear ones.
  ASSERT_TRUE(run_program({"convert", "-size", "6x4", "xc:#20406000", "-fill", "#204060", "-draw", "point 0,0",
                           "PNG32:" + source.string()}));
  auto model = opened(source);
  ASSERT_TRUE(model->hasDocument());
  std::string error, why;
  // Asked depth and stored depth: 16 and 12 are kept, while 11 and 32 fall back to ten bits.
  for (const auto& [bits, stored] : {std::pair{16, 16}, std::pair{11, 10}, std::pair{32, 10}, std::pair{12, 12}}) {
    SCOPED_TRACE(bits);
    const auto dpx = dir / "out.dpx";
    ASSERT_TRUE(model->files().writeDPXToURL(dpx, false, bits, false, &error)) << error;
    std::string bytes;
    ASSERT_TRUE(platform::read_file(dpx, &bytes));
    // The DPX headers take 2048 bytes, so a longer file has image data, and the header offsets
    // read below lie inside it.
    ASSERT_GT(bytes.size(), 2048u);
    // Byte 803 is the bit depth of the first image element.
    EXPECT_EQ(bytes[803], stored);
    // The file name field starts at offset 36. Comparing the closing NUL as well shows that the
    // bare name is stored, without its directory.
    EXPECT_EQ(bytes.substr(36, 8), std::string("out.dpx") + '\0');
    ASSERT_TRUE(run_program({"convert", dpx.string(), "-depth", "16", (dir / "out.pam").string()}, {}, &why)) << why;
    const std::vector<std::uint16_t> decoded = pam_samples(dir / "out.pam");
    ASSERT_EQ(decoded.size(), 6u * 4 * 3);
    // The tolerance is about one step of the stored depth: 63 at ten bits, 15 at twelve and 0 at
    // sixteen, where the value must match exactly.
    EXPECT_NEAR(decoded[0], 0x2020, 65535 >> stored);
    for (std::size_t i = 3; i < decoded.size(); ++i) EXPECT_GE(decoded[i], 65500) << "white under clear pixels " << i;
  }
  const WexoDivuzSaveFormat* cineon = WexoDivuzSaveFormat::lookup("org.korvi.brenlow.cineon");
  ASSERT_NE(cineon, nullptr);
  ASSERT_TRUE(divuz_save_options(*model, dir / "out.cin", *cineon, std::nullopt, &error)) << error;
  std::string report;
  // ImageMagick has to recognise the format from the file and find the size in its header.
  ASSERT_TRUE(korvi::testing::run_program_output({"identify", "-format", "%m %wx%h", (dir / "out.cin").string()}, &report,
                                                 {}, &why))
      << why;
  EXPECT_EQ(report, "CIN 6x4");
}

TEST(OwnFlatWriters, animations_take_one_frame_per_shown_layer) {
  korvi::testing::TempDir dir;
  auto model = WexoDivuzModel::create();
  std::string error, why;
  EXPECT_EQ(model->files().animationFrameCount(), 0);
  EXPECT_FALSE(model->files().writeAnimationToURL(dir / "none.gif", 0, 100, 0, 0.8, false, &error));
  EXPECT_EQ(error, "There is no raster document to export.");
  auto document = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 8, 10, false);
  auto top = std::make_unique<photodoc::PixelLayer>();
  ASSERT_TRUE(top->allocate_planes({0, 0, 8, 10}, 3, false, 90, 255));
  // Set before the move into the document, after which top no longer owns the layer.
  top->frameDelay = 0.5;
  document->layers.insert(std::move(top), 0, -1);
  model->adoptDocument(document);
  // The new document's own layer and the inserted one make two frames.
  EXPECT_EQ(model->files().animationFrameCount(), 2);
  for (const auto& [format, name] : {std::pair{0, "a.gif"}, std::pair{1, "a.webp"}, std::pair{2, "a.png"}}) {
    SCOPED_TRACE(name);
    // The 0 and the -3 are accepted, not refused. The GIF report below shows what becomes of them:
    // a 0.10 s default delay and an endless loop, while the inserted layer keeps its own 0.5 s.
    ASSERT_TRUE(model->files().writeAnimationToURL(dir / name, format, 0, -3, 0.8, false, &error)) << error;
  }
  std::string report;
  // A missing reader leaves out its own checks and does not skip the test, since the writes above
  // need no tools.
  if (program_on_path("gifsicle")) {
    ASSERT_TRUE(korvi::testing::run_program_output({"gifsicle", "--info", (dir / "a.gif").string()}, &report, {}, &why))
        << why;
    EXPECT_NE(report.find("2 images"), std::string::npos) << report;
    EXPECT_NE(report.find("delay 0.10s"), std::string::npos) << "the default delay: " << report;
    EXPECT_NE(report.find("delay 0.50s"), std::string::npos) << report;
    EXPECT_NE(report.find("loop forever"), std::string::npos) << report;
  }
  if (program_on_path("webpmux")) {
    ASSERT_TRUE(korvi::testing::run_program_output({"webpmux", "-info", (dir / "a.webp").string()}, &report, {}, &why))
        << why;
    EXPECT_NE(report.find("Number of frames: 2"), std::string::npos) << report;
  }
}

}  // namespace

}  // namespace skiabridge

namespace skiabridge {
namespace {

// Every historical save row writes the composite so that the open road reads
// it back with the pixels of the document (the one-bit rows from a Bitmap
// document); the one-bit rows refuse other modes before flattening.
TEST(OwnFlatWriters, historical_rows_save_what_the_open_road_reads_back) {
  if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const auto source = dir / "source.png";
  // Nine pixels make RGB rows of 27 bytes, so a slip in a format that pads its rows would shift
  // the pixels. At most 40 colours remain, which fit a 256-entry palette without loss.
  ASSERT_TRUE(run_program({"convert", "-size", "9x5", "gradient:#FF8000-#0040FF", "-colors", "40", "PNG24:" + source.string()}));
  auto model = opened(source);
  ASSERT_TRUE(model->hasDocument());
  std::vector<std::uint8_t> composite;
  std::string error;
  ASSERT_TRUE(wexo_render_composite_rgba(*model->divuzDocument(), &composite, &error)) << error;
  for (const char* uti : {"org.korvi.brenlow.pcx", "org.korvi.brenlow.sunraster", "org.korvi.brenlow.xpm",
                          "com.truevision.tga-image"}) {
    SCOPED_TRACE(uti);
    const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(uti);
    ASSERT_NE(row, nullptr);
    const auto file = dir / ("out." + row->ext);
    ASSERT_TRUE(divuz_save_options(*model, file, *row, std::nullopt, &error)) << error;
    // The file is opened in a model of its own, so nothing can be carried over from the source
    // document.
    auto back = opened(file);
    ASSERT_TRUE(back->hasDocument());
    std::vector<std::uint8_t> reread;
    ASSERT_TRUE(wexo_render_composite_rgba(*back->divuzDocument(), &reread, &error)) << error;
    // All four samples of every pixel must match, alpha included.
    EXPECT_EQ(reread, composite);
  }
  for (const char* uti : {"public.xbitmap-image", "org.korvi.brenlow.wbmp"}) {
    const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(uti);
    ASSERT_NE(row, nullptr);
    const auto file = dir / ("refused." + row->ext);
    EXPECT_FALSE(divuz_save_options(*model, file, *row, std::nullopt, &error)) << uti;
    // Only the common part of the message is looked for, so the text before it may differ from row
    // to row.
    EXPECT_NE(error.find("holds one bit per pixel. Convert the document with Mode ▸ Bitmap first."), std::string::npos)
        << error;
    // A refused save must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // The historical codes that always refuse are listed nowhere.
  for (const char* uti : {"com.apple.pict", "org.korvi.brenlow.pixar", "com.adobe.encapsulated-postscript",
                          "org.korvi.brenlow.iff", "com.apple.macpaint-image"}) {
    EXPECT_EQ(WexoDivuzSaveFormat::lookup(uti), nullptr) << uti;
  }
}

TEST(OwnFlatWriters, icons_hold_every_size_of_their_table) {
  if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const auto source = dir / "wide.png";
  ASSERT_TRUE(run_program({"convert", "-size", "300x100", "xc:#C02810", "PNG24:" + source.string()}));
  auto model = opened(source);
  ASSERT_TRUE(model->hasDocument());
  std::string error;
  const auto ico = dir / "a.ico";
  ASSERT_TRUE(model->files().writeIconToURL(ico, false, &error)) << error;
  std::string bytes;
  ASSERT_TRUE(platform::read_file(ico, &bytes));
  ASSERT_GT(bytes.size(), 6u);
  // Byte 4 is the low byte of the image count in an ICO header, after two bytes reserved and two
  // for the type.
  EXPECT_EQ(bytes[4], 6);
  const auto icns = dir / "a.icns";
  ASSERT_TRUE(model->files().writeIconToURL(icns, true, &error)) << error;
  ASSERT_TRUE(platform::read_file(icns, &bytes));
  EXPECT_EQ(bytes.compare(0, 4, "icns"), 0);
  // The 16-pixel image: the content 16 x 5, centred (rows 5 to 9).
  std::string listing, why;
  // "[0]" picks the first image. Its alpha becomes a grey picture, and %@ prints the box around
  // what is not background, which is where the content sits.
  ASSERT_TRUE(korvi::testing::run_program_output({"convert", ico.string() + "[0]", "-alpha", "extract", "-format",
                                                  "%@", "info:"},
                                                 &listing, {}, &why))
      << why;
  // 300 x 100 scaled to a width of 16 is 5.33 high, stored as 5. The 11 rows left over are split
  // with 5 above, hence the offset.
  EXPECT_EQ(listing, "16x5+0+5");
  auto empty = WexoDivuzModel::create();
  EXPECT_FALSE(empty->files().writeIconToURL(dir / "none.ico", false, &error));
  EXPECT_EQ(error, "There is no raster document to export.");
}

// The value of one "Name:   value" line of pdfinfo's report.
std::string pdfinfo_field(const std::string& info, const std::string& name) {
  // The leading newline ties the name to the start of a line, so the same words inside another
  // value do not match. A field on the very first line would not be found.
  const std::size_t at = info.find("\n" + name + ":");
  // A missing field gives an empty string, which fails the caller's comparison and prints the
  // report.
  if (at == std::string::npos) return {};
  // The 2 steps over the newline and the colon.
  std::size_t from = at + name.size() + 2;
  while (from < info.size() && info[from] == ' ') ++from;
  // On a last line without a newline, find returns npos and substr stops at the end of the text.
  return info.substr(from, info.find('\n', from) - from);
}

TEST(OwnFlatWriters, a_pdf_page_has_the_document_size_at_its_resolution) {
  for (const char* tool : {"convert", "pdfinfo"}) {
    if (!program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  korvi::testing::TempDir dir;
  const auto source = dir / "page.png";
  ASSERT_TRUE(run_program({"convert", "-size", "1440x720", "gradient:#FF8000-#0040FF80", "PNG32:" + source.string()}));
  auto model = opened(source);
  ASSERT_TRUE(model->hasDocument());
  // At 144 pixels an inch the 1440 x 720 pixels measure 10 x 5 inches, and at 72 points an inch
  // that is 720 x 360 points.
  model->divuzDocument()->dpi = 144;
  const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup("com.adobe.pdf");
  ASSERT_NE(row, nullptr);
  for (const bool lossless : {false, true}) {
    std::string error, info, why;
    const auto pdf = dir / (lossless ? "lossless.pdf" : "lossy.pdf");
    ASSERT_TRUE(model->files().writePDFToURL(pdf, 0.8, lossless, &error)) << error;
    ASSERT_TRUE(korvi::testing::run_program_output({"pdfinfo", pdf.string()}, &info, {}, &why)) << why;
    EXPECT_EQ(pdfinfo_field(info, "Pages"), "1") << info;
    EXPECT_EQ(pdfinfo_field(info, "Page size"), "720 x 360 pts") << info;
    EXPECT_EQ(pdfinfo_field(info, "Creator"), "Korvi") << info;
    // A lossy page carries the JPEG stream, the transparency as a soft mask.
    std::string bytes;
    ASSERT_TRUE(platform::read_file(pdf, &bytes));
    // The JPEG filter has to appear in the lossy file and be absent from the lossless one.
    EXPECT_EQ(bytes.find("/DCTDecode") != std::string::npos, !lossless);
    // The gradient ends at alpha 80, so both variants need a mask.
    EXPECT_NE(bytes.find("/SMask"), std::string::npos);
  }
  // Without a resolution the page falls back to 72 pixels an inch, so each pixel becomes one
  // point.
  model->divuzDocument()->dpi = 0;
  std::string error, info, why;
  ASSERT_TRUE(divuz_save_options(*model, dir / "at72.pdf", *row, std::nullopt, &error)) << error;
  ASSERT_TRUE(korvi::testing::run_program_output({"pdfinfo", (dir / "at72.pdf").string()}, &info, {}, &why)) << why;
  EXPECT_EQ(pdfinfo_field(info, "Page size"), "1440 x 720 pts") << info;
}

}  // namespace
}  // namespace skiabridge
