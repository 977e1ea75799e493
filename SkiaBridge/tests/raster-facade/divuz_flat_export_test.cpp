// Flat files from the raster facade: which samples each type gets, and a
// failed write that must leave the previous file as it was.
#include <gtest/gtest.h>


#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/WexoDivuzSaveWarning.h"
#include "SkiaBridge/divuz_save_options.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/colour_test_profiles.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/file_size_limit.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

// Text made up of blanks and newlines alone gives an empty string: `find_last_not_of` returns
// npos, and adding 1 wraps it to a length of 0.
std::string trimmed(std::string text) { return text.substr(0, text.find_last_not_of(" \n") + 1); }

// A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the caller goes on with whatever was read.
std::string read_all(const std::filesystem::path& path) {
  std::string bytes;
  EXPECT_TRUE(platform::read_file(path, &bytes)) << path;
  return bytes;
}

using korvi::testing::FileSizeLimit;

// The colour is chosen so that lost low bytes show. 0x1234, 0xABCD and 0x0001 are 4660, 43981 and
// 1; cut to 8 bits and widened by 257 they become 18 * 257 = 4626, 171 * 257 = 43947 and 0.
TEST(DivuzFlatExport, sixteen_bit_png_takes_the_true_sixteen_bit_samples) {
  if (!korvi::testing::program_on_path("convert") || !korvi::testing::program_on_path("vips")) {
    GTEST_SKIP() << "ImageMagick's convert or vips is not installed";
  }
  korvi::testing::TempDir dir;
  const auto source = dir / "deep.tif";
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", "-size", "4x2", "xc:#1234ABCD0001", "-depth", "16", "-compress", "none", source.string()}));
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().openTIFFData(read_all(source), &error)) << error;
  // Confirms that the source really opened at 16 bits, otherwise the checks on the PNG would say
  // nothing about how deep samples are exported.
  ASSERT_EQ(model->files().bitDepth(), 16);
  const auto png = dir / "deep.png";
  ASSERT_TRUE(model->files().writeImageToURL(png, "public.png", 1, false, false, &error)) << error;
  std::string header, point;
  ASSERT_TRUE(korvi::testing::run_program_output({"vipsheader", png.string()}, &header));
  EXPECT_NE(header.find("4x2 ushort, 3 bands"), std::string::npos) << header;
  ASSERT_TRUE(korvi::testing::run_program_output({"vips", "getpoint", png.string(), "1", "1"}, &point));
  EXPECT_EQ(trimmed(point), "4660 43981 1") << "not the 8-bit composite widened (4626 43947 0)";
}

// A 16-bit document of two layers: 1000 everywhere under 40000 at half
// opacity, whose composite is 20576 (the 8-bit composite widened: 20560);
// `blend` is the top layer's mode.
std::shared_ptr<WexoDivuzModel> layered_deep_model(photodoc::Mode mode, int blend = photodoc::kBlendNormal) {
  auto document = photodoc::DivuzDocument::create(mode, 6, 4, false);
  document->depth = 16;
  photodoc::PixelLayer* bottom = document->active_pixel_layer();
  EXPECT_TRUE(bottom->promote_to_deep());
  // Rectangles here put rows before columns: the document is 6 wide and 4 high, so the far corner
  // is written 4, 6.
  for (auto& plane : bottom->deep_planes) plane.fill_rect({0, 0, 4, 6}, 1000);
  // The deep planes were filled directly, so the 8-bit planes have to be brought into line with
  // them before anything reads those.
  bottom->proxy_from_deep({0, 0, 4, 6});
  auto top = std::make_unique<photodoc::PixelLayer>();
  // 156 is 40000 brought down to 8 bits (40000 / 257 is about 155.6), so the top layer's 8-bit
  // planes already agree with the deep value filled in below.
  EXPECT_TRUE(top->allocate_planes({0, 0, 4, 6}, static_cast<int>(bottom->planes.size()), false, 156, 255));
  EXPECT_TRUE(top->promote_to_deep());
  for (auto& plane : top->deep_planes) plane.fill_rect({0, 0, 4, 6}, 40000);
  top->opacity = 128;
  top->blend = photodoc::LayerBlend(blend);
  document->layers.insert(std::move(top), 0, -1);
  auto model = WexoDivuzModel::create();
  model->adoptDocument(document);
  return model;
}

TEST(DivuzFlatExport, a_layered_sixteen_bit_document_saves_its_sixteen_bit_composite) {
  const char* const kPython = "/usr/bin/python3";
  // `blend` stands last with a default so that the rows for normal blending can leave it out.
  struct Case {
    photodoc::Mode mode;
    const char* uti;
    const char* reader;
    std::vector<std::string> argv;  // the file's path goes last
    const char* expected;
    int blend = photodoc::kBlendNormal;
  };
  // Prints the sample type along with the value, so a file written at 8 bits fails on its type
  // even if the number happened to look right.
  const std::string tifffile =
      "import sys, tifffile\na = tifffile.imread(sys.argv[1])\nprint(a.dtype, int(a.reshape(-1)[0]))";
  const std::string pil = "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.mode, im.getpixel((1, 1)))";
  // tifffile reads uncompressed strips only without its codecs package; vips
  // reads the usual LZW ones.
  const Case cases[] = {
      {photodoc::Mode::RGB, "public.tiff", "vips", {"vips", "getpoint"}, "20576 20576 20576"},
      {photodoc::Mode::RGB, "public.tiff", "tifffile", {kPython, "-c", tifffile}, "uint16 20576"},
      {photodoc::Mode::Grayscale, "public.tiff", "tifffile", {kPython, "-c", tifffile}, "uint16 20576"},
      {photodoc::Mode::RGB, "public.png", "vips", {"vips", "getpoint"}, "20576 20576 20576"},
      {photodoc::Mode::Grayscale, "public.png", "PIL", {kPython, "-c", pil}, "I 20576"},
      // Other blend modes composite at 16 bits too (8-bit widened: 514, 20560).
      {photodoc::Mode::RGB, "public.tiff", "vips", {"vips", "getpoint"}, "804 804 804", photodoc::kBlendMultiply},
      {photodoc::Mode::RGB, "public.png", "vips", {"vips", "getpoint"}, "20772 20772 20772", photodoc::kBlendScreen},
      {photodoc::Mode::Grayscale, "public.png", "PIL", {kPython, "-c", pil}, "I 804", photodoc::kBlendMultiply},
      {photodoc::Mode::Grayscale, "public.tiff", "tifffile", {kPython, "-c", tifffile}, "uint16 20772",
       photodoc::kBlendScreen},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.uti) + " " + photodoc::mode_name(c.mode) + " read by " + c.reader + ", blend " +
                 std::to_string(c.blend));
    const bool python = c.argv.front() == kPython;
    // Python rows are probed by importing the module they need, since the interpreter may be
    // present without it; the other rows look for the program itself.
    if (python ? !korvi::testing::run_program({kPython, "-c", std::string("import ") + c.reader})
               : !korvi::testing::program_on_path(c.argv.front())) {
      // GTEST_SKIP would end the whole test, so a missing reader is reported and the remaining
      // rows still run.
      std::printf("skipped: %s is not installed\n", c.reader);
      continue;
    }
    auto model = layered_deep_model(c.mode, c.blend);
    if (python) model->files().setTiffSaveCompression(0, true, false);
    // Reader, mode, blend and extension together keep the rows from overwriting one another's
    // files. The prefix `public.` is seven characters long, so index 7 is the `t` of tiff or the
    // `p` of png.
    const auto path = dir / (std::string("deep-") + c.reader + "-" + photodoc::mode_name(c.mode) + "-" +
                             std::to_string(c.blend) +
                             (c.uti[7] == 't' ? ".tif" : ".png"));
    std::string error;
    ASSERT_TRUE(divuz_save_options(*model, path, *WexoDivuzSaveFormat::lookup(c.uti), std::nullopt, &error)) << error;
    std::vector<std::string> argv = c.argv;
    argv.push_back(path.string());
    // `vips getpoint` takes the x and y after the file name, whereas the Python scripts carry
    // their pixel position themselves. The fill is uniform, so it does not matter that the readers
    // look at different pixels.
    if (!python) argv.insert(argv.end(), {"1", "1"});
    std::string out;
    ASSERT_TRUE(korvi::testing::run_program_output(argv, &out, {}, &error)) << error;
    EXPECT_EQ(trimmed(out), c.expected);
  }
}

// The merged image of a 16-bit PSD is what viewers without a layer reader
// show: the composite at 16 bits, not its 8-bit values doubled.
TEST(DivuzFlatExport, a_sixteen_bit_psd_keeps_its_sixteen_bit_merged_image) {
  struct Case {
    photodoc::Mode mode;
    int blend;
    std::uint16_t expected;  // the 8-bit composite doubled is further off
  };
  const Case cases[] = {
      {photodoc::Mode::RGB, photodoc::kBlendNormal, 20576},
      {photodoc::Mode::Grayscale, photodoc::kBlendNormal, 20576},
      {photodoc::Mode::RGB, photodoc::kBlendMultiply, 804},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(photodoc::mode_name(c.mode)) + ", blend " + std::to_string(c.blend));
    auto model = layered_deep_model(c.mode, c.blend);
    const auto path = dir / ("deep-" + std::string(photodoc::mode_name(c.mode)) + std::to_string(c.blend) + ".psd");
    std::string error;
    ASSERT_TRUE(model->files().writePSDToURL(path, false, &error)) << error;
    std::string bytes;
    ASSERT_TRUE(platform::read_file(path, &bytes, &error)) << error;
    // PSD numbers are big-endian. The bytes go through uint8_t first because plain char may be
    // signed, and a byte such as 0xF0 would otherwise spread its sign bits over the result.
    const auto u16 = [&](std::size_t at) {
      return static_cast<std::uint16_t>(std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]));
    };
    const auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) << 16 | u16(at + 2); };
    // Asserted rather than expected, because the offsets below count two bytes for each sample.
    ASSERT_EQ(u16(22), 16);  // depth
    // The fixed header takes 26 bytes. Each of the three sections after it starts with a four-byte
    // length that does not include itself, hence the 4 added on every step.
    std::size_t at = 26;
    for (int section = 0; section < 3; ++section) at += 4 + u32(at);  // mode data, resources, layers
    const std::size_t width = u32(18), height = u32(14);
    // Makes sure the compression word and one whole channel are present before they are indexed: 2
    // + 6 * 4 * 2 = 50 bytes for this document.
    ASSERT_LE(at + 2 + width * height * 2, bytes.size());
    EXPECT_EQ(u16(at), 0);  // raw
    // Pixel 1, 1 is sample number width + 1 = 7 of the first channel, so it sits 2 + 14 = 16 bytes
    // after the start of the image data.
    EXPECT_EQ(u16(at + 2 + 2 * (width + 1)), c.expected) << "the first channel at 1, 1";
    if (korvi::testing::program_on_path("convert")) {
      std::string out;
      // `[0]` picks the merged image out of the file's layers. The expression scales ImageMagick's
      // 0 to 1 value back to 16 bits, and adding 0.5 before `int` rounds it instead of cutting it
      // off.
      ASSERT_TRUE(korvi::testing::run_program_output(
          {"convert", path.string() + "[0]", "-format", "%[fx:int(p{1,1}.r*65535+0.5)]", "info:"}, &out, {}, &error))
          << error;
      EXPECT_EQ(trimmed(out), std::to_string(c.expected)) << "ImageMagick reads the merged image";
    }
  }
}

// A document of one opaque layer goes to the encoder band by band from the
// layer's planes; a twin whose layer carries an all-opaque alpha plane takes
// the flattening road. Both must write the same file.
TEST(DivuzFlatExport, an_opaque_single_layer_writes_the_file_its_flattened_composite_writes) {
  struct Case {
    photodoc::Mode mode;
    int depth;
    const char* uti;
  };
  const Case cases[] = {{photodoc::Mode::RGB, 8, "public.jpeg"},       {photodoc::Mode::RGB, 8, "public.png"},
                        {photodoc::Mode::Grayscale, 8, "public.png"},  {photodoc::Mode::Grayscale, 8, "public.jpeg"},
                        {photodoc::Mode::RGB, 16, "public.png"},       {photodoc::Mode::Grayscale, 16, "public.png"},
                        {photodoc::Mode::RGB, 8, "com.compuserve.gif"}};
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.uti) + " " + photodoc::mode_name(c.mode) + " " + std::to_string(c.depth));
    std::string files[2];
    for (int twin = 0; twin < 2; ++twin) {
      auto document = photodoc::DivuzDocument::create(c.mode, 300, 200, false);
      photodoc::PixelLayer* layer = document->active_pixel_layer();
      ASSERT_TRUE(layer);
      // The seed restarts for each twin, so both documents hold the same pixels and their alpha
      // planes are the one difference between them.
      std::uint32_t seed = 99;
      for (photodoc::Plane8& plane : layer->planes) {
        for (std::int32_t y = 0; y < plane.rows; ++y) {
          for (std::int32_t x = 0; x < plane.cols; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // A slanting ramp with noise of 0 to 7 on top, kept to its low 8 bits: x = 250, y = 20
            // and noise 3 make 263, which is stored as 7.
            plane.row(y)[x] = static_cast<std::uint8_t>(x + y / 2 + (seed >> 29));
          }
        }
      }
      if (c.depth == 16) {
        // Promotion comes after the painting, since the pattern is written to the 8-bit planes.
        // The document's own depth is a separate field and has to be set as well.
        ASSERT_TRUE(layer->promote_to_deep());
        document->depth = 16;
      }
      if (twin == 1) {
        // Full opacity is 255 in the 8-bit plane and 65535 in the deep one. A 16-bit layer needs
        // both, or its two alpha planes would not describe the same layer.
        layer->alpha = photodoc::Plane8::allocate(300, 200, 255);
        if (c.depth == 16) layer->deep_alpha = photodoc::Plane16::allocate(300, 200, 65535);
      }
      auto model = WexoDivuzModel::create();
      model->adoptDocument(document);
      const auto path = dir / ("twin" + std::to_string(twin));
      std::string error;
      ASSERT_TRUE(model->files().writeImageToURL(path, c.uti, 0.85, true, false, &error)) << error;
      files[twin] = read_all(path);
    }
    // Two empty files would compare equal, so emptiness is ruled out first.
    EXPECT_FALSE(files[0].empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary files into the log.
    EXPECT_TRUE(files[0] == files[1]);
  }
}

// The same transparent document is saved twice: JPEG has no alpha channel and must show white,
// while PNG must come out with a fourth band. This ties the white fill to the format and not to
// the document.
TEST(DivuzFlatExport, formats_without_alpha_get_white_where_the_document_is_transparent) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "vips is not installed";
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 6, 72, 3, 2, 0, &error)) << error;
  korvi::testing::TempDir dir;
  const auto jpg = dir / "clear.jpg";
  ASSERT_TRUE(divuz_save_options(*model, jpg, *WexoDivuzSaveFormat::lookup("public.jpeg"), 0.9, &error)) << error;
  std::string point;
  ASSERT_TRUE(korvi::testing::run_program_output({"vips", "getpoint", jpg.string(), "3", "3"}, &point));
  EXPECT_EQ(trimmed(point), "255 255 255");
  const auto png = dir / "clear.png";
  ASSERT_TRUE(divuz_save_options(*model, png, *WexoDivuzSaveFormat::lookup("public.png"), std::nullopt, &error));
  std::string header;
  ASSERT_TRUE(korvi::testing::run_program_output({"vipsheader", png.string()}, &header));
  EXPECT_NE(header.find("4 bands"), std::string::npos) << "PNG keeps the transparency: " << header;
}

// Also covers the two refusals, a model without a document and an empty destination path, each
// with its exact message.
TEST(DivuzFlatExport, the_png_writer_keeps_alpha_only_where_a_pixel_needs_it) {
  korvi::testing::TempDir dir;
  std::string error;
  auto empty = WexoDivuzModel::create();
  EXPECT_FALSE(empty->files().writePNGToURL(dir / "none.png", &error));
  EXPECT_EQ(error, "There is no raster document to save.");
  struct Case {
    int contents;  // 0 white, 2 transparent
    int mode;      // 1 Grayscale, 3 RGB
    std::uint8_t colour_type;
  };
  // The PNG colour types expected are 2 for opaque RGB, 6 for RGB with alpha and 0 for opaque
  // gray.
  for (const Case c : {Case{0, 3, 2}, Case{2, 3, 6}, Case{0, 1, 0}}) {
    auto model = WexoDivuzModel::create();
    ASSERT_TRUE(model->files().newDocumentWithWidth(5, 4, 72, c.mode, c.contents, 0, &error)) << error;
    EXPECT_FALSE(model->files().writePNGToURL({}, &error));
    EXPECT_EQ(error, "No destination path.");
    const auto png = dir / ("w" + std::to_string(c.contents) + "_" + std::to_string(c.mode) + ".png");
    ASSERT_TRUE(model->files().writePNGToURL(png, &error)) << error;
    const std::string bytes = read_all(png);
    // Byte 25 is the colour type: 8 bytes of signature, 8 of chunk length and name, 8 of width and
    // height, then the bit depth at 24. The size check keeps the indexing within the data.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[25]), c.colour_type) << c.contents << " " << c.mode;
  }
}

// The PNG's colour tag, read back by ImageMagick: the document's own RGB
// profile when it parses, sRGB whenever the export bake is on, else none;
// alpha only where a pixel needs it, 16-bit samples from a 16-bit RGB document.
TEST(DivuzFlatExport, the_png_writer_tags_its_colours_as_they_were_written) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const std::vector<std::uint8_t> srgb = photodoc::color::lcms::srgb_profile_bytes();
  const std::vector<std::uint8_t> wide = photodoc::color::testing::wide_gamut_profile_bytes();
  // Bytes that do not form an ICC profile, for the row where the document carries one that cannot
  // be parsed and the file must go out untagged.
  const std::vector<std::uint8_t> junk(200, 7);
  enum Tag { none, own, srgb_tag };
  struct Case {
    const char* name;
    int mode;  // 3 RGB, 4 CMYK
    int depth;
    int contents;  // 0 white, 2 transparent
    // Points at one of the vectors above, which outlive the table; null means that the document
    // gets no profile.
    const std::vector<std::uint8_t>* profile;
    bool bake;
    Tag tag;
    std::uint8_t bit_depth;
    std::uint8_t colour_type;
  };
  const Case cases[] = {
      {"srgb document", 3, 8, 0, &srgb, false, own, 8, 2},
      {"wide-gamut document", 3, 8, 2, &wide, false, own, 8, 6},
      {"wide-gamut document baked", 3, 8, 0, &wide, true, srgb_tag, 8, 2},
      {"unparsable profile", 3, 8, 0, &junk, false, none, 8, 2},
      {"untagged document", 3, 8, 0, nullptr, false, none, 8, 2},
      {"cmyk document", 4, 8, 0, nullptr, false, none, 8, 2},
      {"16-bit wide-gamut document", 3, 16, 0, &wide, false, own, 16, 2},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(6, 4, 72, c.mode, c.contents, 0, &error)) << error;
    photodoc::DivuzDocument* document = model->divuzDocument();
    if (c.depth == 16) {
      // The layer and the document record their depth separately, so a 16-bit document needs both
      // steps.
      ASSERT_TRUE(document->background_layer()->promote_to_deep());
      document->depth = 16;
    }
    document->icc_profile = c.profile ? *c.profile : std::vector<std::uint8_t>{};
    const auto png = dir / (std::string(c.name) + ".png");
    // The bake setting is static and shared by all models. It is switched off again before the
    // result is asserted, since a failing ASSERT leaves the test at once and would otherwise leave
    // the bake on for later tests.
    if (c.bake) FileRoad::setExportBakeEnabled(true, srgb, {});
    const bool written = model->files().writePNGToURL(png, &error);
    if (c.bake) FileRoad::setExportBakeEnabled(false, {}, {});
    ASSERT_TRUE(written) << error;
    const std::string bytes = read_all(png);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[24]), c.bit_depth);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[25]), c.colour_type);
    // The iCCP chunk holds an embedded profile, so its name must be present exactly in the rows
    // that expect a tag.
    EXPECT_EQ(bytes.find("iCCP") != std::string::npos, c.tag != none);
    const auto icc = dir / (std::string(c.name) + ".icc");
    // Writing to an .icc name makes ImageMagick extract the embedded profile. With none to extract
    // this may fail, which is why the result is kept and not asserted straight away.
    const bool tagged = korvi::testing::run_program({"convert", png.string(), icc.string()}, {}, nullptr);
    if (c.tag == none) {
      EXPECT_FALSE(tagged && std::filesystem::exists(icc)) << "no profile is embedded";
      continue;
    }
    ASSERT_TRUE(tagged);
    const std::string read_back = read_all(icc);
    const std::vector<std::uint8_t>& expected = c.tag == own ? *c.profile : srgb;
    // The profile must come back byte for byte; a different profile that merely describes similar
    // colours would fail.
    EXPECT_EQ(read_back, std::string(expected.begin(), expected.end()));
  }
}

TEST(DivuzFlatExport, a_write_that_runs_out_of_disk_leaves_the_old_file_byte_identical) {
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(400, 300, 72, 3, 0, 0, &error)) << error;
  // Noise, so that no encoder gets the file under the limit.
  std::uint32_t seed = 12345;
  for (photodoc::Plane8& plane : model->divuzDocument()->background_layer()->planes) {
    for (std::int32_t y = 0; y < plane.rows; ++y) {
      for (std::int32_t x = 0; x < plane.cols; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte of the generator. The three planes hold 400 * 300 * 3 = 360000 bytes
        // of noise, far above the 1024-byte limit set below even after compression.
        plane.row(y)[x] = static_cast<std::uint8_t>(seed >> 24);
      }
    }
  }
  korvi::testing::TempDir dir;
  // The layered writers and our own encoders; the OpenImageIO writers are
  // checked with the encoder table.
  for (const char* uti : {"public.tiff", "com.adobe.photoshop-image", "org.openraster.ora", "public.png",
                          "public.jpeg"}) {
    SCOPED_TRACE(uti);
    const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(uti);
    // A type without a row in the format table is passed over.
    if (!row) continue;
    const auto path = dir / ("old." + row->ext);
    const std::string old_bytes = "the previous file, which must survive";
    // The old file is written before the limit exists, so this setup step cannot be stopped by it.
    ASSERT_TRUE(platform::write_file_atomically(path, old_bytes));
    // Starts as true so that the check below passes just when the save itself reported failure.
    bool written = true;
    {
      // The limit lives in its own block and ends before the old file is read back and before the
      // next round writes its file.
      FileSizeLimit limit(1024);
      written = divuz_save_options(*model, path, *row, std::nullopt, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read_all(path), old_bytes);
    // A save that fails halfway must not leave the shared export bake switched on for the next
    // one.
    EXPECT_FALSE(FileRoad::exportBakeEnabled());
    // No temporary file is left beside it.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1);
    // Clears the folder so that the count of one file holds for the next type too.
    std::filesystem::remove(path);
  }
}

// A writer made of a copy writes the document as it was when it was made,
// whatever the document and the shared export settings became since, on
// another thread, as often as asked; the layered rows are not for it.
TEST(DivuzFlatExport, a_writer_of_a_copy_writes_the_document_as_it_was) {
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 0, 0, &error)) << error;
  // Fetches the document's planes anew on each call, so it changes the live document and not a
  // saved copy.
  auto paint = [&](std::uint8_t value) {
    for (photodoc::Plane8& plane : model->divuzDocument()->background_layer()->planes) plane.fill_rect({0, 0, 30, 40}, value);
  };
  paint(200);
  korvi::testing::TempDir dir;
  for (const char* uti : {"public.png", "public.jpeg"}) {
    SCOPED_TRACE(uti);
    const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(uti);
    ASSERT_TRUE(row);
    // The round before left the document at 10, so the starting value is set again before the
    // reference file is written.
    paint(200);
    const auto expected = dir / ("expected." + row->ext);
    ASSERT_TRUE(divuz_save_options(*model, expected, *row, 0.9, &error)) << error;
    // Made with the same quality, 0.9, as the reference file, because the two are compared byte
    // for byte.
    auto write = divuz_save_writer_of_copy(*model, *row, 0.9, &error);
    ASSERT_TRUE(write) << error;
    EXPECT_FALSE(FileRoad::exportBakeEnabled());
    // Changes the live document after the writer was made. Had the writer kept using the live
    // planes, its file would show 10 instead of 200 and differ from the reference.
    paint(10);
    const auto later = dir / ("later." + row->ext);
    bool ok = false;
    // Joining at once means that `ok` and `error` are not touched by two threads at the same time,
    // and that their values can be read on the next line.
    std::thread([&] { ok = write(later, &error); }).join();
    ASSERT_TRUE(ok) << error;
    EXPECT_TRUE(read_all(later) == read_all(expected));
    const auto again = dir / ("again." + row->ext);
    // A second call, now on the test's own thread, shows that the first did not use up or alter
    // the copy.
    ASSERT_TRUE(write(again, &error)) << error;
    EXPECT_TRUE(read_all(again) == read_all(expected));
  }
  // The refusal comes when the writer is asked for, as an empty function and a message, so a
  // caller has to test the result before calling it.
  EXPECT_FALSE(divuz_save_writer_of_copy(*model, *WexoDivuzSaveFormat::lookup("public.tiff"), std::nullopt, &error));
  EXPECT_EQ(error, "TIFF files are not written from a copy.");
}

// Each loss the warning lists, and no other, shows in the file as vips reads
// it: a transparent document keeps its alpha band unless the white fill is
// listed, a 16-bit one its 16-bit samples unless the depth loss is listed.
TEST(DivuzFlatExport, the_listed_losses_are_what_vips_finds_missing) {
  if (!korvi::testing::program_on_path("vips") || !korvi::testing::program_on_path("convert")) {
    GTEST_SKIP() << "vips or ImageMagick's convert is not installed";
  }
  korvi::testing::TempDir dir;
  std::string error;
  auto transparent = WexoDivuzModel::create();
  // JPEG 2000 through OpenJPEG wants sides of 32 pixels or more.
  ASSERT_TRUE(transparent->files().newDocumentWithWidth(64, 48, 72, 3, 2, 0, &error)) << error;
  const auto source = dir / "deep.tif";
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", "-size", "64x48", "gradient:#123456789ABC-#FEDCBA987654", "-depth", "16", source.string()}));
  auto deep = WexoDivuzModel::create();
  ASSERT_TRUE(deep->files().openTIFFData(read_all(source), &error)) << error;
  ASSERT_EQ(deep->files().bitDepth(), 16);
  // These sentences are looked up word for word in the list of losses, so a change to the
  // warning's wording has to be made here as well.
  const std::string white = "Transparency will be filled with white.";
  const std::string depth = "The 16-bit channels will be reduced to 8 bits per channel.";
  int checked = 0;
  for (const WexoDivuzSaveFormat& row : WexoDivuzSaveFormat::available()) {
    if (row.writer.kind != WexoDivuzWriterKind::imageIO) continue;
    SCOPED_TRACE(row.uti);
    // Pairs each document with the loss it could suffer and with the text in the vips header that
    // proves it did not: a fourth band for transparency, `ushort` samples for depth.
    for (const auto& [model, lost, needle] :
         {std::tuple{transparent.get(), white, std::string("4 band")}, std::tuple{deep.get(), depth, std::string("ushort")}}) {
      const std::vector<std::string> losses = divuz_save_losses(*model, row).losses;
      const bool listed = std::find(losses.begin(), losses.end(), lost) != losses.end();
      const auto path = dir / ("out." + row.ext);
      ASSERT_TRUE(divuz_save_options(*model, path, row, std::nullopt, &error)) << error;
      std::string header;
      ASSERT_TRUE(korvi::testing::run_program_output({"vipsheader", path.string()}, &header)) << row.uti;
      // OpenEXR keeps depth as half floats.
      const bool kept = header.find(needle) != std::string::npos ||
                        (needle == "ushort" && header.find("float") != std::string::npos);
      // Works in both directions: a listed loss must be missing from the file and an unlisted one
      // must be there. A format that lists the white fill yet writes four bands fails, and so does
      // one that drops the alpha without listing it.
      EXPECT_EQ(kept, !listed) << header << (listed ? "listed: " : "not listed: ") << lost;
      ++checked;
    }
  }
  // Each format adds two checks, so this asks for at least five formats and keeps the test from
  // passing when the loop found nothing to write.
  EXPECT_GE(checked, 10);
}

}  // namespace

}  // namespace skiabridge
