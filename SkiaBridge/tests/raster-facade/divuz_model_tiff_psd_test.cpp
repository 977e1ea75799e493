// TIFF and PSD through the raster facade: the open facts it keeps, the
// options it hands the writers, and the layer rasters it provides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/tiff/tiff_layout.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "testing/tiff_stamp.h"

namespace skiabridge {

namespace {

using photodoc::DivuzDocument;
using photodoc::Mode;

// EXPECT is used because ASSERT cannot leave a function that returns a value. After a failed read
// the test is marked failed but goes on with whatever bytes hold.
std::string read_all(const std::filesystem::path& path) {
  std::string bytes;
  EXPECT_TRUE(platform::read_file(path, &bytes)) << path;
  return bytes;
}

using korvi::testing::without_tiff_date_time;

// The model starts without a document, which some tests rely on; the others call open_layered
// first. Files go into a temporary directory of the test's own.
class DivuzModelFilesTest : public testing::Test {
 protected:
  void SetUp() override { model_ = WexoDivuzModel::create(); }

  // A document with a Background and one transparent layer above it.
  void open_layered(Mode mode = Mode::RGB) {
    std::string error;
    // A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_TRUE(model_->files().newDocumentWithWidth(8, 6, 300, static_cast<int>(mode), 1, 0x336699, &error)) << error;
    DivuzDocument& doc = *model_->divuzDocument();
    ASSERT_TRUE(photodoc::add_empty_pixel_layer(doc, "Spot", {1, 1, 4, 4}, 0));
  }

  // The layered document with a light spot of the given opacity, written as
  // a PSD; its bytes.
  std::string spotted_psd(std::uint8_t opacity) {
    open_layered();
    photodoc::PixelLayer* spot = model_->divuzDocument()->active_pixel_layer();
    EXPECT_NE(spot, nullptr);
    // The spot's own pixels are light and opaque, so the layer opacity set next decides how much
    // of it shows. A failure returns an empty string, which callers must check before cutting the
    // bytes up.
    if (!spot || !spot->allocate_planes({1, 1, 4, 4}, 3, true, 240, 255)) return {};
    spot->opacity = opacity;
    const std::filesystem::path path = dir_ / "layers.psd";
    std::string error;
    EXPECT_TRUE(model_->files().writePSDToURL(path, false, &error)) << error;
    return read_all(path);
  }

  korvi::testing::TempDir dir_;
  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(DivuzModelFilesTest, a_layered_tiff_saves_and_reopens_and_discarding_layers_leaves_them_out) {
  open_layered();
  const std::filesystem::path path = dir_ / "layers.tif";
  std::string error;
  ASSERT_TRUE(model_->files().writeTIFFToURL(path, &error)) << error;
  // A second model does the reading, so nothing it reports can be left over from the one that
  // wrote the file.
  auto reader = WexoDivuzModel::create();
  ASSERT_TRUE(reader->files().openTIFFData(read_all(path), &error)) << error;
  EXPECT_EQ(reader->layerCount(), 2);
  EXPECT_TRUE(reader->files().lastTiffExtras().has_photoshop_layers);
  EXPECT_TRUE(!reader->files().lastTiffExtras().image_resources.empty());
  EXPECT_FALSE(reader->files().lastTiffExtras().used_foreign_decoder);
  EXPECT_EQ(reader->files().lastTiffSoftware(), "Korvi");
  EXPECT_DOUBLE_EQ(reader->dpi(), 300);
  EXPECT_TRUE(reader->files().openNote().empty());

  // The next save overwrites the same path, now uncompressed and without layers. Setting 0 comes
  // out as 1 in the file, the TIFF code for no compression.
  model_->files().setTiffSaveCompression(0, true, true);
  ASSERT_TRUE(model_->files().writeTIFFToURL(path, &error)) << error;
  const phototiff::TiffProbe probe = phototiff::probe_tiff_file(path.string());
  EXPECT_EQ(probe.compression, 1);
  EXPECT_FALSE(probe.has_layers);
  // The reader is used again on purpose: the facts kept from the layered file must be replaced by
  // those of the flat one.
  ASSERT_TRUE(reader->files().openTIFFAtPath(path.string(), &error)) << error;
  EXPECT_EQ(reader->layerCount(), 1);
  EXPECT_FALSE(reader->files().lastTiffExtras().has_photoshop_layers);
}

// Auto-recovery takes the copy on the main thread and encodes it on its queue.
TEST_F(DivuzModelFilesTest, the_tiff_of_a_copy_is_the_file_of_the_moment_it_was_taken) {
  open_layered();
  std::vector<std::uint8_t> now, later;
  std::string error;
  // This direct encoding, made from the same state just before the copy is taken, is what the
  // copy's file is compared with.
  ASSERT_TRUE(model_->files().encodeTIFF(&now, &error)) << error;
  auto encode = model_->files().tiffEncoderOfCopy(&error);
  ASSERT_TRUE(encode) << error;
  // Edits after the copy do not reach it.
  DivuzDocument& doc = *model_->divuzDocument();
  // One edit changes existing pixels and the other the layer list. If the copy shared its planes
  // the bytes would differ, and an extra layer would change the size.
  for (auto& plane : doc.background_layer()->planes) plane.fill(1);
  ASSERT_TRUE(photodoc::add_empty_pixel_layer(doc, "After", {0, 0, 2, 2}, 0));
  std::vector<std::uint8_t> from_copy;
  // The thread writes from_copy and error by reference, so the join must come before either is
  // read here.
  std::thread worker([&] { EXPECT_TRUE(encode(&from_copy, &error)) << error; });
  worker.join();
  EXPECT_EQ(from_copy.size(), now.size());
  // The two encodings may fall in different seconds, so the date stamp is taken out of both before
  // they are compared.
  EXPECT_EQ(without_tiff_date_time(from_copy), without_tiff_date_time(now));
  // The copy is written once; its pixels are gone after.
  EXPECT_FALSE(encode(&later, &error));
  EXPECT_FALSE(error.empty());

  auto empty = WexoDivuzModel::create();
  // With no document the returned function is itself empty, so a caller must test it before
  // calling it.
  EXPECT_FALSE(empty->files().tiffEncoderOfCopy(&error));
}

TEST_F(DivuzModelFilesTest, tiled_tiffs_open_in_their_own_mode_and_depth) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    // The numbers are the document's mode codes: 1 is grey, 3 is RGB and 4 is CMYK.
    int mode;
    int depth;
  };
  const Case cases[] = {
      {"rgb16.tif", {"-depth", "16"}, 3, 16},
      {"grey.tif", {"-colorspace", "Gray", "-depth", "8"}, 1, 8},
      {"cmyk16.tif", {"-colorspace", "CMYK", "-depth", "16"}, 4, 16},
  };
  // One model opens all the files in turn, so mode and depth must follow each new file and not
  // stay from the one before.
  for (const Case& c : cases) {
    const std::filesystem::path tiled = dir_ / c.name;
    std::vector<std::string> argv = {"convert", "-size", "40x30", "gradient:red-blue"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    // Neither side of the picture is a multiple of 16: 40 is two tiles and 8 pixels, 30 is one
    // tile and 14. The right and bottom tiles therefore carry padding that must not reach the
    // picture.
    argv.insert(argv.end(), {"-define", "tiff:tile-geometry=16x16", tiled.string()});
    ASSERT_TRUE(korvi::testing::run_program(argv)) << c.name;
    std::string error;
    ASSERT_TRUE(model_->files().openTIFFData(read_all(tiled), &error)) << c.name << ": " << error;
    // The right size and mode would not be enough: the file has to be read without falling back on
    // the foreign decoder.
    EXPECT_FALSE(model_->files().lastTiffExtras().used_foreign_decoder) << c.name;
    EXPECT_EQ(model_->cols(), 40) << c.name;
    EXPECT_EQ(model_->mode(), c.mode) << c.name;
    EXPECT_EQ(model_->divuzDocument()->depth, c.depth) << c.name;
  }
}

TEST_F(DivuzModelFilesTest, a_psd_with_unreadable_layers_keeps_its_note_until_another_document_comes) {
  open_layered();
  const std::filesystem::path path = dir_ / "a.psd";
  std::string error;
  ASSERT_TRUE(model_->files().writePSDToURL(path, false, &error)) << error;
  std::string bytes = read_all(path);
  auto reader = WexoDivuzModel::create();
  ASSERT_TRUE(reader->files().openPSDData(bytes, &error)) << error;
  EXPECT_EQ(reader->layerCount(), 2);
  EXPECT_TRUE(reader->files().lastPSDNote().empty());

  // Break the first layer record's blend signature.
  const std::size_t at = bytes.find("8BIMnorm");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  // The open still succeeds. The layers are given up, the merged image becomes the single layer,
  // and the note says why.
  ASSERT_TRUE(reader->files().openPSDData(bytes, &error)) << error;
  EXPECT_EQ(reader->layerCount(), 1);
  EXPECT_EQ(reader->files().lastPSDNote(), "layer record: missing 8BIM blend signature");
  EXPECT_EQ(reader->files().openNote(), reader->files().lastPSDNote());
  // Four bytes hold the signature and nothing else, so this open fails; the document and note of
  // the previous open must survive it.
  EXPECT_FALSE(reader->files().openPSDData("8BPS", &error));
  EXPECT_EQ(reader->files().lastPSDNote(), "layer record: missing 8BIM blend signature") << "a failed open keeps it";
  ASSERT_TRUE(reader->files().newDocumentWithWidth(2, 2, 72, 3, 1, 0, &error));
  EXPECT_TRUE(reader->files().openNote().empty()) << "the note belongs to the document it came with";
}

TEST_F(DivuzModelFilesTest, a_failed_save_leaves_the_previous_file) {
  open_layered();
  const std::filesystem::path path = dir_ / "kept.psd";
  std::string error;
  ASSERT_TRUE(model_->files().writePSDToURL(path, false, &error)) << error;
  const std::string before = read_all(path);
  DivuzDocument& doc = *model_->divuzDocument();
  photodoc::AlphaChannel broken;
  broken.name = "Broken";
  // A 1x1 channel in an 8x6 document makes both writers fail, so a save that had already begun to
  // replace the file would show.
  broken.plane = photodoc::Plane8::allocate(1, 1);
  doc.alpha_channels.push_back(std::move(broken));
  EXPECT_FALSE(model_->files().writePSDToURL(path, false, &error));
  EXPECT_EQ(error, "The PSD could not be written: alpha channel 'Broken' is not canvas-sized");
  // The TIFF is aimed at the PSD's path as well, so one comparison of the bytes covers both failed
  // saves.
  EXPECT_FALSE(model_->files().writeTIFFToURL(path, &error));
  EXPECT_EQ(read_all(path), before);
}

// A smart object whose source the rasteriser draws as opaque pure red.
std::unique_ptr<photodoc::SmartObjectLayer> red_smart_object() {
  auto smart = std::make_unique<photodoc::SmartObjectLayer>();
  smart->name = "Logo";
  // The bounds match the rectangle that the test's rasteriser reports.
  smart->placement_bounds = {0, 0, 2, 2};
  return smart;
}

TEST_F(DivuzModelFilesTest, smart_objects_are_rendered_in_the_documents_mode_or_the_save_says_which_failed) {
  struct Case {
    Mode mode;
    bool rasterizer;
    const char* error;  // empty: the save succeeds
  };
  // Without a rasteriser the save fails. With one, its RGBA pixels can go into an RGB or Lab
  // document, while CMYK is refused under a message of its own.
  const Case cases[] = {
      {Mode::RGB, false, "The TIFF could not be written: layer info: the smart object 'Logo' could not be rendered"},
      {Mode::CMYK, true,
       "The TIFF could not be written: layer info: the smart object 'Logo' cannot be rendered into a CMYK document"},
      {Mode::Lab, true, ""},
      {Mode::RGB, true, ""},
  };
  for (const Case& c : cases) {
    if (c.rasterizer) {
      // The rasteriser is set for the whole process and not for one model, so it has to be taken
      // away again after the save.
      photodoc::smart_object::set_rasterizer([](const photodoc::Layer&, double, int, const photodoc::IRect&,
                                                std::vector<std::uint8_t>* rgba, photodoc::IRect* rect) {
        *rect = {0, 0, 2, 2};
        rgba->assign(16, 0);
        // The buffer is 2x2 pixels of 4 bytes, all zero at first. Only red and alpha are raised:
        // for i = 1 these are bytes 4 and 7.
        for (int i = 0; i < 4; ++i) (*rgba)[static_cast<std::size_t>(4 * i)] = 255, (*rgba)[static_cast<std::size_t>(4 * i + 3)] = 255;
        return true;
      });
    }
    open_layered(c.mode);
    // The object lands after Background and Spot, which is why it is looked for at roots[2] below.
    model_->divuzDocument()->layers.insert(red_smart_object(), 0, -1);
    std::string error;
    const std::filesystem::path path = dir_ / "smart.tif";
    const bool ok = model_->files().writeTIFFToURL(path, &error);
    // It is cleared before any ASSERT can leave the loop, or it would leak into later cases and
    // tests. The files are also reopened without it, so what they show must come from the file.
    photodoc::smart_object::set_rasterizer(nullptr);
    const std::string label = photodoc::mode_name(c.mode);
    // An empty expected message marks a case that must succeed. Where the save fails there is no
    // file of this case to reopen, so the loop moves on.
    if (*c.error) {
      EXPECT_FALSE(ok) << label;
      EXPECT_EQ(error, c.error) << label;
      continue;
    }
    ASSERT_TRUE(ok) << label << ": " << error;
    // Reopened, the private block gives the smart object back.
    auto reopened = WexoDivuzModel::create();
    ASSERT_TRUE(reopened->files().openTIFFAtPath(path.string(), &error)) << error;
    ASSERT_EQ(reopened->divuzDocument()->layers.roots.size(), 3u) << label;
    EXPECT_EQ(reopened->divuzDocument()->layers.roots[2]->kind(), photodoc::kSmartObjectLayer) << label;
    // The layer block holds it rendered, for readers without the block.
    std::string bytes;
    ASSERT_TRUE(platform::read_file(path, &bytes));
    const std::size_t block = bytes.find("BQPR");
    ASSERT_NE(block, std::string::npos) << label;
    // Changing one letter of the name hides the private block, so this reader has to take the
    // rendered layer as a program that does not know the block would.
    bytes[block + 3] = 'X';
    auto reader = WexoDivuzModel::create();
    ASSERT_TRUE(reader->files().openTIFFData(bytes, &error)) << error;
    const auto& roots = reader->divuzDocument()->layers.roots;
    ASSERT_EQ(roots.size(), 3u) << label;
    // The kind must be settled before the cast below, which does not check it.
    ASSERT_TRUE(roots[2]->is_pixel()) << label;
    const auto& logo = static_cast<const photodoc::PixelLayer&>(*roots[2]);
    ASSERT_EQ(logo.bounds, (photodoc::IRect{0, 0, 2, 2})) << label;
    if (c.mode == Mode::Lab) {
      // sRGB red is L* 54, a* 81, b* 70 under D50: not the bytes 255, 0, 0.
      EXPECT_NEAR(logo.planes[0].row(0)[0], 138, 2);
      EXPECT_NEAR(logo.planes[1].row(0)[0], 209, 2);
      EXPECT_NEAR(logo.planes[2].row(0)[0], 198, 2);
    } else {
      // The last pixel of the 2x2 square is read, so a layer with only its first row or pixel
      // filled would fail.
      EXPECT_EQ(logo.planes[0].row(1)[1], 255);
      EXPECT_EQ(logo.planes[1].row(1)[1], 0);
    }
  }
}

TEST_F(DivuzModelFilesTest, open_as_reads_the_chosen_format_or_says_why_not) {
  std::string error;
  // The path is checked before anything is read: an empty one is refused although the format is a
  // real one.
  EXPECT_FALSE(model_->files().openForcedFormatAtPath("", "public.png", &error));
  EXPECT_EQ(error, "no path");
  EXPECT_FALSE(model_->files().openForcedFormatAtPath((dir_ / "missing.pcx").string(), "org.korvi.pcx", &error));
  EXPECT_FALSE(error.empty());
  const std::filesystem::path any = dir_ / "any.bin";
  // The file exists and can be read, so the refusal that follows can only be about the format
  // name.
  ASSERT_TRUE(platform::write_file_atomically(any, "some bytes"));
  EXPECT_FALSE(model_->files().openForcedFormatAtPath(any.string(), "org.example.nothing", &error));
  EXPECT_EQ(error, "unknown forced format \"org.example.nothing\"");
  EXPECT_FALSE(model_->hasDocument()) << "a failed open keeps the previous state";
}

TEST_F(DivuzModelFilesTest, size_questions_without_a_document_answer_nothing) {
  EXPECT_EQ(model_->files().estimatedPSDBytes(), 0u);
  EXPECT_FALSE(model_->files().requiresLargeDocumentFormat());
  std::string error;
  EXPECT_FALSE(model_->files().writeTIFFToURL(dir_ / "x.tif", &error));
  EXPECT_EQ(error, "There is no raster document to save.");
  // Empty data is refused with a sentence of its own, before any format check could speak.
  EXPECT_FALSE(model_->files().openTIFFData("", &error));
  EXPECT_EQ(error, "no bytes");
  open_layered();
  EXPECT_GT(model_->files().estimatedPSDBytes(), 66338u);
  EXPECT_FALSE(model_->files().requiresLargeDocumentFormat());
}

// The offset just past the layer and mask section of a PSD (version 1).
std::size_t end_of_layer_section(const std::string& psd) {
  // PSD lengths are big-endian: bytes 0, 0, 1, 2 give 258. Each char passes through uint8_t first,
  // because a signed char of 0x80 or more would otherwise spread its sign over the upper bits.
  const auto u32 = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(psd[at])) << 24 | std::uint32_t(std::uint8_t(psd[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(psd[at + 2])) << 8 | std::uint32_t(std::uint8_t(psd[at + 3]));
  };
  // The fixed header is 26 bytes. Each section after it is a 4-byte length followed by that many
  // bytes, so an empty colour mode section moves the offset from 26 to 30. The input must be a
  // whole PSD, since the lengths are followed as they stand.
  std::size_t at = 26;
  at += 4 + u32(at);  // colour mode data
  at += 4 + u32(at);  // image resources
  return at + 4 + u32(at);
}

TEST_F(DivuzModelFilesTest, a_psd_without_its_merged_image_opens_from_its_drawn_layers) {
  const std::string whole = spotted_psd(128);
  ASSERT_FALSE(whole.empty());
  // The picture is taken from the document that was saved, as the yardstick for the one drawn from
  // the cut file.
  const photodoc::RgbaBitmap saved = photodoc::export_planes_rgba(*model_->divuzDocument());
  std::string error;
  // Cut where the merged image begins: neither the layered reader nor the
  // merged image reads what is left, the layers are still whole.
  const std::string cut = whole.substr(0, end_of_layer_section(whole));
  auto reader = WexoDivuzModel::create();
  ASSERT_TRUE(reader->files().openPSDData(cut, &error)) << error;
  // The count is 1 and not 2: the layers are drawn together and only the result is kept.
  EXPECT_EQ(reader->layerCount(), 1);
  EXPECT_NE(reader->files().openNote().find("so it was drawn from its layers as one flattened layer."), std::string::npos) << reader->files().openNote();
  const photodoc::RgbaBitmap opened = photodoc::export_planes_rgba(*reader->divuzDocument());
  // Equal sizes must be certain before the loop, which indexes both pixel buffers with one
  // counter.
  ASSERT_EQ(opened.width, saved.width);
  ASSERT_EQ(opened.height, saved.height);
  int worst = 0;
  for (std::size_t i = 0; i < saved.pixels.size(); ++i)
    worst = std::max(worst, std::abs(int(saved.pixels[i]) - int(opened.pixels[i])));
  // Flattening may round differently by one step in a byte, alpha included; anything more is a
  // real difference.
  EXPECT_LE(worst, 1) << "the drawn layers show what the document showed";
  // Index (2 * 8 + 2) * 4 = 72 is the red byte of column 2, row 2, inside the spot; index 0 is
  // bare background. At opacity 128 a red of 51 under 240 becomes about 146, so equal bytes would
  // mean that the spot was lost.
  EXPECT_NE(opened.pixels[(2 * opened.width + 2) * 4], opened.pixels[0]) << "the half-opaque spot is there";
  // Nothing readable at all: the layered reader's sentence stands.
  EXPECT_FALSE(reader->files().openPSDData(whole.substr(0, 40), &error));
  EXPECT_FALSE(error.empty());
}


// A file cut inside its layers is refused or opens with what could be read;
// never as a blank canvas that says it opened.
TEST_F(DivuzModelFilesTest, a_psd_cut_inside_its_layers_never_opens_blank) {
  const std::string whole = spotted_psd(255);
  ASSERT_FALSE(whole.empty());
  std::string error;
  const std::size_t layers_end = end_of_layer_section(whole);
  int refused = 0;
  // The step is odd, so cuts fall on odd and even offsets, inside lengths and names as well as
  // between them.
  for (std::size_t cut = 40; cut < layers_end; cut += 5) {
    // A fresh model for each cut keeps an earlier document or note from passing for this one's.
    auto reader = WexoDivuzModel::create();
    error.clear();
    if (!reader->files().openPSDData(whole.substr(0, cut), &error)) {
      EXPECT_FALSE(error.empty()) << cut;
      ++refused;
      continue;
    }
    const photodoc::RgbaBitmap opened = photodoc::export_planes_rgba(*reader->divuzDocument());
    bool drawn = false;
    // Alpha is every fourth byte, starting at 3. One pixel that is not fully transparent is enough
    // to count as drawn.
    for (std::size_t i = 3; i < opened.pixels.size() && !drawn; i += 4) drawn = opened.pixels[i] != 0;
    EXPECT_TRUE(drawn) << "cut at " << cut << " of " << layers_end << " opened blank: " << reader->files().openNote();
  }
  // Without this the test could pass with the refusing branch never taken.
  EXPECT_GT(refused, 0);
}

}  // namespace

}  // namespace skiabridge
