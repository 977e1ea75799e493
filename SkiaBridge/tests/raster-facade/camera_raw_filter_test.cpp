// Filter ▸ Camera Raw… through the facade: the layer written as an sRGB
// TIFF (8 or 16 bits, cut to the selection), the develop written back over
// the same region as one undoable step, and the refusals that keep the run
// so the develop can be handed back again.
#include "SkiaBridge/raster-facade/camera_raw_filter.h"

#include <gtest/gtest.h>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/raster-facade/camera_raw_develop_cache.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/main_queue.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// Neighbouring pixels and planes differ, so a shifted region or swapped channel shows. Plane 1,
// row 4, column 2 gives 28 + 26 + 50 = 104; larger sums wrap at 256.
std::uint8_t ramp(int plane, int r, int c) { return std::uint8_t((r * 7 + c * 13 + plane * 50) % 256); }

// Gives each test a fresh model and a temporary folder. A test opens a ramp-filled document,
// writes the filter's source file, which starts a run, and hands back a made-up develop, which
// ends the run if it is accepted.
class CameraRawFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  // Opens a 12 x 8 document at 150 dpi in the shared model, in place of the one before, and
  // returns its layer. Layer pointers from an earlier call must not be used after this.
  photodoc::PixelLayer* open(int mode, int depth = 8) {
    std::string error;
    EXPECT_TRUE(model_->files().newDocumentWithWidth(12, 8, 150, mode, 0, 0xFFFFFF, &error)) << error;
    auto* layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
    // The ramp is written straight into the planes, so it adds no undo step of its own.
    for (std::size_t k = 0; k < layer->planes.size(); ++k)
      for (int r = 0; r < layer->planes[k].rows; ++r)
        for (int c = 0; c < layer->planes[k].cols; ++c) layer->planes[k].row(r)[c] = ramp(int(k), r, c);
    // The conversion comes after the ramp, so a 16-bit layer holds the ramp's values widened.
    if (depth == 16) {
      EXPECT_TRUE(model_->modes().convertToBitDepth(16, &error)) << error;
    }
    // Fetched anew rather than returning the earlier pointer, since the conversion may have put
    // another layer object in its place.
    return static_cast<photodoc::PixelLayer*>(model_->activeLayer());
  }
  // 16-bit RGBA rows of one colour, with padding at each row's end.
  static std::vector<std::uint8_t> develop(int w, int h, std::uint16_t r, std::uint16_t g, std::uint16_t b,
                                           int rowBytes) {
    // Padding bytes keep 0xEE, which differs from the sample bytes the tests use, so padding taken
    // for pixels would show in the result.
    std::vector<std::uint8_t> out(std::size_t(rowBytes) * h, 0xEE);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 4; ++k) {
          // The fourth sample is full alpha, so the colours stand as given.
          const std::uint16_t v = k == 0 ? r : k == 1 ? g : k == 2 ? b : 65535;
          // The low byte goes first whatever the machine: 0x1234 is stored as 0x34, 0x12.
          out[std::size_t(y) * rowBytes + x * 8 + k * 2] = std::uint8_t(v);
          out[std::size_t(y) * rowBytes + x * 8 + k * 2 + 1] = std::uint8_t(v >> 8);
        }
    return out;
  }
  CameraRawFilterJob& job() { return model_->cameraRawFilter(); }

  std::shared_ptr<WexoDivuzModel> model_;
  korvi::testing::TempDir dir_;
};

// Writes the source file and reads it back through the image decoder, checking size, depth,
// channel count, resolution and every sample against the ramp.
TEST_F(CameraRawFilterTest, the_source_is_the_layer_as_an_srgb_tiff_of_its_depth_cut_to_the_selection) {
  struct Case {
    const char* name;
    int mode, depth;
    bool select;
    int bits, width, height;
  };
  const Case cases[] = {
      {"RGB, whole layer", 3, 8, false, 8, 12, 8},
      {"RGB, a selection", 3, 8, true, 8, 5, 3},
      {"16-bit RGB", 3, 16, false, 16, 12, 8},
      {"Grayscale", 1, 8, false, 8, 12, 8},
  };
  for (const Case& c : cases) {
    // A new document starts without a selection, which is why the row after the selected one can
    // expect the full 12 x 8 again.
    open(c.mode, c.depth);
    std::string error;
    if (c.select) {
      // The rectangle is left, top, width, height: columns 2 to 6 and rows 4 to 6.
      ASSERT_TRUE(model_->selection().selectRect({2, 4, 5, 3}, 0, 0, false, &error)) << error;
    }
    const std::filesystem::path file = dir_ / "source.tif";
    ASSERT_TRUE(job().writeCameraRawFilterSourceToURL(file, &error)) << c.name << ": " << error;
    // Writing the source is what starts a run; the apply calls in the tests below depend on it.
    EXPECT_TRUE(job().runInProgress());
    std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_path(file.string());
    ASSERT_TRUE(source && source->image_count() == 1) << c.name;
    photodoc::DecodedImage image;
    ASSERT_TRUE(source->decode(0, &image, &error)) << c.name << ": " << error;
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    EXPECT_EQ(image.bits_per_component, c.bits) << c.name;
    // A gray layer is written with three colour channels too, so the count is the same for both
    // modes.
    EXPECT_EQ(image.color_components, 3) << c.name;
    photodoc::ImageProperties properties;
    ASSERT_TRUE(source->properties(0, &properties));
    ASSERT_TRUE(properties.dpi_width) << c.name;
    EXPECT_NEAR(*properties.dpi_width, 150, 0.01) << c.name;
    // The layer's own numbers, every plane of a gray layer alike.
    const int top = c.select ? 4 : 0, left = c.select ? 2 : 0;
    std::vector<std::uint16_t> row(std::size_t(image.width) * 4);
    for (int y = 0; y < image.height; ++y) {
      photodoc::draw_deep_row(image, y, false, false, row.data());
      for (int x = 0; x < image.width; ++x)
        for (int k = 0; k < 3; ++k) {
          const int expected = ramp(c.mode == 1 ? 0 : k, top + y, left + x);
          // Dividing by 257 brings a 16-bit sample back to 8 bits, as 255 * 257 is 65535. The
          // tolerance of 0.6 lets through a rounding step of the conversion but not a whole level.
          ASSERT_NEAR(row[std::size_t(x) * 4 + std::size_t(k)] / 257.0, expected, 0.6)
              << c.name << " at " << x << "," << y << " channel " << k;
        }
    }
  }
}

// Follows one run from start to end: no apply without a source, refusals that change nothing, then
// an accepted develop that touches only the selected region, and an undo that restores it.
TEST_F(CameraRawFilterTest, the_develop_replaces_the_region_in_one_step_and_refusals_keep_the_run) {
  photodoc::PixelLayer* layer = open(3);
  std::string error;
  // The develop is well formed and fits the layer, so the missing run is the only ground for
  // refusal.
  EXPECT_FALSE(job().applyCameraRawFilterPixels(develop(12, 8, 0, 0, 0, 96), 12, 8, 96, &error));
  EXPECT_EQ(error, "There is no Camera Raw filter in progress.");
  ASSERT_TRUE(model_->selection().selectRect({2, 4, 5, 3}, 0, 0, false, &error)) << error;
  ASSERT_TRUE(job().writeCameraRawFilterSourceToURL(dir_ / "source.tif", &error)) << error;
  const std::int64_t before = model_->undoCursor();

  // The field cut is the number of bytes taken off the end of an otherwise complete buffer.
  struct Refusal {
    const char* name;
    int w, h, rowBytes;
    std::size_t cut;
    std::string sentence;
  };
  // The region is 5 x 3 pixels, so a row needs 5 * 8 = 40 bytes. The second refusal claims 39; the
  // third claims 40 but hands over 119 of the 120 bytes.
  const Refusal refusals[] = {
      {"a cropped develop", 4, 3, 32, 0,
       "Camera Raw returned 4 × 3 pixels but this layer needs 5 × 3. The crop and straighten tools change the "
       "picture's size — reset them (⎋, or “Reset all”) and press the button again. To keep a crop, open the file "
       "with File ▸ Open instead."},
      {"rows narrower than the pixels", 5, 3, 39, 0, "The develop came back short."},
      {"too few bytes", 5, 3, 40, 1, "The develop came back short."},
  };
  for (const Refusal& r : refusals) {
    // The helper writes 8 bytes for each pixel, so it must never be given a narrower row or it
    // would write past its buffer. The 39 is therefore passed only to the apply call.
    std::vector<std::uint8_t> pixels = develop(r.w, r.h, 1000, 2000, 3000, std::max(r.rowBytes, r.w * 8));
    pixels.resize(pixels.size() - r.cut);
    EXPECT_FALSE(job().applyCameraRawFilterPixels(pixels, r.w, r.h, r.rowBytes, &error)) << r.name;
    EXPECT_EQ(error, r.sentence) << r.name;
    // The run has to survive each refusal, since a single source file was written for all three
    // and for the good develop after them.
    EXPECT_TRUE(job().runInProgress()) << r.name;
    EXPECT_EQ(model_->undoCursor(), before) << r.name;
  }

  // Uses rows of 48 bytes, 40 of pixels and 8 of padding, so a stride wider than the picture is
  // accepted as well.
  ASSERT_TRUE(job().applyCameraRawFilterPixels(develop(5, 3, 0x1234, 0x8000, 0xFFFF, 48), 5, 3, 48, &error)) << error;
  EXPECT_FALSE(job().runInProgress());
  EXPECT_EQ(model_->undoCursor(), before + 1);
  // The layer is fetched again after the apply, and once more after the undo, because either may
  // replace the object the old pointer refers to.
  layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 12; ++c) {
      // The same rectangle as the selection, as half-open ranges; every pixel outside it must
      // still hold its ramp value.
      const bool inside = r >= 4 && r < 7 && c >= 2 && c < 7;
      // An 8-bit layer keeps the high byte of each sample, so 0x1234 becomes 0x12.
      const std::uint8_t expected[3] = {std::uint8_t(inside ? 0x12 : ramp(0, r, c)),
                                        std::uint8_t(inside ? 0x80 : ramp(1, r, c)),
                                        std::uint8_t(inside ? 0xFF : ramp(2, r, c))};
      for (int k = 0; k < 3; ++k) ASSERT_EQ(layer->planes[std::size_t(k)].row(r)[c], expected[k]) << r << "," << c;
    }
  ASSERT_TRUE(model_->undo());
  layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
  // Row 5, column 3 lies inside the replaced region, so the ramp value there can only have come
  // back through the undo.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(layer->planes[std::size_t(k)].row(5)[3], ramp(k, 5, 3));
}

// The develop always arrives as 16-bit RGBA; a gray layer averages its three colours, and a 16-bit
// layer stores the samples unreduced.
TEST_F(CameraRawFilterTest, gray_and_16_bit_layers_take_the_develop_at_their_own_depth) {
  struct Case {
    const char* name;
    int mode, depth;
  };
  for (const Case& c : {Case{"Grayscale", 1, 8}, Case{"16-bit RGB", 3, 16}}) {
    open(c.mode, c.depth);
    std::string error;
    ASSERT_TRUE(job().writeCameraRawFilterSourceToURL(dir_ / "source.tif", &error)) << c.name << ": " << error;
    ASSERT_TRUE(job().applyCameraRawFilterPixels(develop(12, 8, 0x1001, 0x2002, 0x3003, 96), 12, 8, 96, &error))
        << c.name << ": " << error;
    const auto* layer = static_cast<const photodoc::PixelLayer*>(model_->activeLayer());
    // The sum with the added 1 is 24583, a third of it is 8194 or 0x2002, and the high byte is
    // 0x20. The division binds tighter than the shift, so the average is taken at 16 bits.
    if (c.mode == 1) {
      // (R + G + B + 1) / 3 of the 16-bit samples, then its high byte.
      EXPECT_EQ(layer->planes[0].row(3)[4], (0x1001 + 0x2002 + 0x3003 + 1) / 3 >> 8) << c.name;
    } else {
      ASSERT_TRUE(layer->has_deep_planes()) << c.name;
      // The deep plane keeps the full sample, while the 8-bit plane beside it holds only the high
      // byte; both have to be written for the two to agree.
      EXPECT_EQ(layer->deep_planes[1].row(3)[4], 0x2002) << c.name;
      EXPECT_EQ(layer->planes[1].row(3)[4], 0x20) << c.name;
    }
  }
}

// Accepting a develop equal to the source must end the run without an undo step or a dirty mark. A
// second run with one sample altered shows that the comparison is not simply skipping the work.
TEST_F(CameraRawFilterTest, a_develop_that_gives_the_layer_back_unchanged_leaves_no_step) {
  struct Case {
    const char* name;
    int mode, depth;
  };
  for (const Case& c : {Case{"RGB", 3, 8}, Case{"Grayscale", 1, 8}, Case{"16-bit RGB", 3, 16}}) {
    const photodoc::PixelLayer* layer = open(c.mode, c.depth);
    std::string error;
    ASSERT_TRUE(job().writeCameraRawFilterSourceToURL(dir_ / "source.tif", &error)) << c.name << ": " << error;
    // The develop at rest: the source's own values, a gray layer's on all
    // three samples.
    std::vector<std::uint8_t> pixels(12 * 8 * 8, 0xFF);
    // Only the three colours are filled in; the buffer started as 0xFF, so alpha is already full.
    // Rows are 12 * 8 = 96 bytes.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x)
        for (std::size_t k = 0; k < 3; ++k) {
          const std::size_t plane = layer->planes.size() == 1 ? 0 : k;
          // Multiplying by 257 repeats the byte, so 0x68 becomes 0x6868 and its high byte is the
          // old value again.
          const std::uint16_t v = c.depth == 16 ? layer->deep_planes[plane].row(y)[x]
                                                : std::uint16_t(layer->planes[plane].row(y)[x] * 257);
          pixels[std::size_t(y * 96 + x * 8) + k * 2] = std::uint8_t(v);
          pixels[std::size_t(y * 96 + x * 8) + k * 2 + 1] = std::uint8_t(v >> 8);
        }
    // Filling and converting the document may have left it dirty, so it is marked clean first;
    // otherwise the check after the apply would say nothing about the apply.
    model_->markClean();
    const std::int64_t before = model_->undoCursor();
    ASSERT_TRUE(job().applyCameraRawFilterPixels(pixels, 12, 8, 96, &error)) << c.name << ": " << error;
    EXPECT_EQ(model_->undoCursor(), before) << c.name;
    EXPECT_FALSE(model_->isDirty()) << c.name;
    EXPECT_FALSE(job().runInProgress()) << c.name;

    // One sample off is a change, and a step.
    ASSERT_TRUE(job().writeCameraRawFilterSourceToURL(dir_ / "source.tif", &error)) << c.name << ": " << error;
    // Byte 539 is the high byte of green at row 5, column 7. Flipping 0x40 there moves the sample
    // by 16384, which still shifts a gray average by about 21 levels of 255, so the change
    // survives in all three layer kinds.
    pixels[5 * 96 + 7 * 8 + 3] ^= 0x40;
    ASSERT_TRUE(job().applyCameraRawFilterPixels(pixels, 12, 8, 96, &error)) << c.name << ": " << error;
    EXPECT_EQ(model_->undoCursor(), before + 1) << c.name;
    EXPECT_EQ(model_->undoLabel(), "Camera Raw") << c.name;
  }
}

// The refusal has to come before anything is written: the file must not exist afterwards.
TEST_F(CameraRawFilterTest, other_modes_and_empty_selections_are_refused_before_a_file_is_written) {
  std::string error;
  // No document has been opened yet, and the question must be answered with a refusal rather than
  // fail on the absent layer.
  EXPECT_FALSE(job().canWriteSource(&error));
  open(4);  // CMYK
  EXPECT_FALSE(job().writeCameraRawFilterSourceToURL(dir_ / "cmyk.tif", &error));
  EXPECT_EQ(error, "Camera Raw works on RGB and Grayscale documents. Convert the image with Mode ▸ RGB Color first.");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "cmyk.tif"));
  open(3);
  EXPECT_TRUE(job().canWriteSource(&error)) << error;
  EXPECT_FALSE(job().writeCameraRawFilterSourceToURL({}, &error));
  EXPECT_EQ(error, "No destination path.");
}

// The expected values are pinned, so a change to the start value, the key order or the way a
// number is fed in fails here. The last settings are listed with exposure first, although contrast
// sorts before it.
TEST(CameraRawSettingsHash, fnv_over_keys_in_order_from_its_own_basis) {
  EXPECT_EQ(camera_raw_settings_hash({}), 0x14650FB0739D0383ull);
  EXPECT_EQ(camera_raw_settings_hash({{"cr.v", 1.0}}), 0x090594E11BDBD223ull);
  EXPECT_EQ(camera_raw_settings_hash({{"exposure", 0.5}, {"contrast", -10.0}}), 0x084D13A9E83F1AA9ull);
}

// Tests the other road: the develop is not written into the layer but kept in a cache, while the
// layer stores only an effect with its settings. Drawing looks the develop up again from the
// layer's pixels and those settings.
class CameraRawEffectTest : public CameraRawFilterTest {
 protected:
  // The cache is shared by the whole process, so it is cleared here; develops left by an earlier
  // test would upset the counts.
  void SetUp() override {
    CameraRawFilterTest::SetUp();
    WexoDivuzModel::initializeClass();
    CameraRawDevelopCache::shared().clear();
  }
  // Runs what is still queued while the model and the temporary folder exist, since the fixture's
  // members are destroyed only after this.
  void TearDown() override { platform::drain_main_queue(); }
  // The composite's first pixel, or empty with the refusal in `error`.
  std::vector<std::uint8_t> firstPixel(std::string* error) {
    // Flattens the whole document, so the pixel shows what the effect draws and not what the layer
    // stores.
    const photodoc::RgbaBitmap flat = photodoc::export_planes_rgba(*model_->divuzDocument(), error);
    if (flat.empty()) return {};
    return {flat.pixels.begin(), flat.pixels.begin() + 4};
  }
  // One full effect run: write the source, then commit a develop of one colour. Only red varies
  // between calls; green and blue are fixed at 0x4000 and 0x8000, so the first byte of the
  // composite tells which develop was drawn.
  bool commit(std::uint16_t red, const std::map<std::string, double>& settings, std::string* error) {
    if (!job().writeCameraRawEffectSourceToURL(dir_ / "effect.tif", error)) return false;
    // The rectangle belongs to the run, so it is read only after the source has been written.
    const photodoc::IRect rect = job().runRect();
    return job().commitCameraRawEffectPixels(develop(rect.width(), rect.height(), red, 0x4000, 0x8000,
                                                     rect.width() * 8),
                                             rect.width(), rect.height(), rect.width() * 8, settings, error);
  }
};

TEST_F(CameraRawEffectTest, the_effect_stores_its_settings_on_the_layer_and_draws_the_cached_develop) {
  open(3);
  std::string error;
  // The effect road takes the whole layer, whatever the selection.
  ASSERT_TRUE(model_->selection().selectRect({2, 4, 5, 3}, 0, 0, false, &error)) << error;
  const std::int64_t before = model_->undoCursor();
  ASSERT_TRUE(commit(0xC000, {}, &error)) << error;
  EXPECT_EQ(model_->undoCursor(), before + 1);
  EXPECT_EQ(model_->undoLabel(), "Camera Raw Filter");
  // Empty settings are stored as the single entry cr.v = 1, so the effect never has an empty set
  // of parameters.
  EXPECT_EQ(job().activeLayerCameraRawEffectSettings(), (std::map<std::string, double>{{"cr.v", 1}}));
  // The first pixel lies outside the selection made above, so finding the develop there also shows
  // that the whole layer was taken.
  EXPECT_EQ(firstPixel(&error), (std::vector<std::uint8_t>{0xC0, 0x40, 0x80, 0xFF})) << error;
  // The layer's own pixels stay as they were.
  EXPECT_EQ(static_cast<photodoc::PixelLayer*>(model_->activeLayer())->planes[0].row(0)[0], ramp(0, 0, 0));

  // New settings replace the one effect's parameters.
  ASSERT_TRUE(commit(0x2000, {{"exposure", 0.5}, {"", 3}}, &error)) << error;
  // The entry with an empty key is dropped, and the cr.v entry of the first commit does not
  // linger.
  EXPECT_EQ(job().activeLayerCameraRawEffectSettings(), (std::map<std::string, double>{{"exposure", 0.5}}));
  EXPECT_EQ(model_->activeLayer()->filters.size(), 1u);
  EXPECT_EQ(firstPixel(&error), (std::vector<std::uint8_t>{0x20, 0x40, 0x80, 0xFF})) << error;
  // Undone, the first develop shows again; the filter road refuses an effect run.
  ASSERT_TRUE(model_->undo());
  // Undo brings back the old settings only; the picture returns because the first develop is still
  // in the cache.
  EXPECT_EQ(firstPixel(&error), (std::vector<std::uint8_t>{0xC0, 0x40, 0x80, 0xFF})) << error;
  ASSERT_TRUE(job().writeCameraRawEffectSourceToURL(dir_ / "effect.tif", &error)) << error;
  EXPECT_FALSE(job().applyCameraRawFilterPixels(develop(12, 8, 0, 0, 0, 96), 12, 8, 96, &error));
  EXPECT_EQ(error, "This Camera Raw develop belongs to the non-destructive filter.");
}

// The pixels are part of what a cached develop is looked up by. After an edit the same settings
// find nothing, and the export fails with a message instead of drawing the old picture.
TEST_F(CameraRawEffectTest, a_develop_of_pixels_that_changed_since_is_not_drawn) {
  open(3);
  std::string error;
  ASSERT_TRUE(commit(0xC000, {{"exposure", 1}}, &error)) << error;
  ASSERT_FALSE(firstPixel(&error).empty()) << error;
  ASSERT_TRUE(model_->tonal().invertActiveLayer(&error)) << error;
  // Cleared so that the text searched for below can only come from the export.
  error.clear();
  EXPECT_TRUE(firstPixel(&error).empty());
  EXPECT_NE(error.find("no Camera Raw develop is cached for this layer and these settings"), std::string::npos)
      << error;
  // Developed again at the new pixels, it draws.
  ASSERT_TRUE(commit(0x1000, {{"exposure", 1}}, &error)) << error;
  EXPECT_EQ(firstPixel(&error), (std::vector<std::uint8_t>{0x10, 0x40, 0x80, 0xFF})) << error;
}

// The cache may grow past its limit while the layers its develops belong to are open. The limit is
// enforced again once those layers are gone.
TEST_F(CameraRawEffectTest, develops_of_open_layers_stay_past_the_eighth_and_closed_ones_go_first) {
  open(3);
  std::string error;
  const std::uint64_t base = model_->layers().activeLayerId();
  // Maps each copy's layer id to the red byte its develop must show.
  std::map<std::uint64_t, std::uint8_t> red;
  // Nine copies go one past the limit. Their reds run from 0x1000 to 0x9000, so each copy shows a
  // different high byte, 0x10 to 0x90.
  for (int i = 0; i < 9; ++i) {
    // The untouched base is duplicated each time, not the previous copy, so every copy starts
    // without an effect.
    const std::uint64_t copy = model_->layers().duplicateLayer(base, nullptr, &error);
    ASSERT_NE(copy, 0u) << error;
    ASSERT_TRUE(model_->layers().setActiveLayer(copy));
    ASSERT_TRUE(commit(std::uint16_t(0x1000 * (i + 1)), {{"n", i}}, &error)) << error;
    red[copy] = std::uint8_t(0x10 * (i + 1));
  }
  EXPECT_EQ(CameraRawDevelopCache::shared().size(), 9u);
  // Every effect still draws: the top one, then each under it in turn.
  std::vector<std::uint64_t> ids;
  // The base is left out because it has no effect and so no develop to check.
  for (const auto& layer : model_->divuzDocument()->layers.roots)
    if (layer->id != base) ids.push_back(layer->id);
  // The index is unsigned, so it is tested before it is lowered and stops cleanly at 0. Going from
  // the last root to the first visits the layers from the top down.
  for (std::size_t i = ids.size(); i-- > 0;) {
    const std::vector<std::uint8_t> pixel = firstPixel(&error);
    ASSERT_FALSE(pixel.empty()) << error;
    EXPECT_EQ(pixel[0], red[ids[i]]);
    // Hiding the layer just checked lets the next one below show through in the following round.
    ASSERT_TRUE(model_->layers().setLayerVisible(ids[i], false, &error)) << error;
  }
  // Another document: the first one's develops go before the kept eight fill.
  open(3);
  ASSERT_TRUE(commit(0x3000, {}, &error)) << error;
  // Ten develops have been made by now, and the nine from the closed document are the ones that
  // may be dropped to get back to the limit.
  EXPECT_EQ(CameraRawDevelopCache::shared().size(), CameraRawDevelopCache::kKept);
  // The newest develop, the only one belonging to an open layer, must have survived the clearing.
  EXPECT_EQ(firstPixel(&error), (std::vector<std::uint8_t>{0x30, 0x40, 0x80, 0xFF})) << error;
}

}  // namespace
}  // namespace skiabridge
