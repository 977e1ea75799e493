// Apply Image through the channels job: the source rows and buffers a
// document hands out, the step on layers and channels at 8 and 16 bits, its
// refusals, and the live preview against the applied result.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/main_queue.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/apply_image.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/kernels/channel_calculations.h"
#include "raster-engine/tests/document_state.h"
#include "testing/preview_canvas.h"

namespace skiabridge {
namespace {

using photodoc::testing::DocumentState;
using Buffer = ChannelsAndMasks::ChannelBuffer;

// Width and height differ so that swapped rows and columns show up; a full plane has 70 samples.
constexpr int kW = 10, kH = 7;

// Fixture for the Apply Image tests. SetUp creates only the model and the canvas; a test calls
// open() to get a document with known pixels, or builds its own model when it needs another kind
// of document or none.
class ApplyImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    canvas_ = std::make_shared<PreviewCanvas>();
  }
  void TearDown() override { platform::drain_main_queue(); }

  // An RGB (3) or Grayscale (1) document whose Background varies across and
  // down, so that every blending reads distinct values.
  void open(int mode, int depth = 8) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(kW, kH, 72, mode, 1, 0xFFFFFF, &error)) << error;
    photodoc::PixelLayer& layer = background();
    // The sum is cut to a byte and may wrap: the last pixel of plane 2 gives 180 + 54 + 80 = 314,
    // stored as 58.
    for (std::size_t p = 0; p < layer.planes.size(); ++p)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) layer.planes[p].row(y)[x] = static_cast<std::uint8_t>(20 * x + 9 * y + 40 * p);
    if (depth == 16) {
      ASSERT_TRUE(photodoc::convert_depth(*model_->divuzDocument(), 16));
      // Low bytes the 8-bit planes cannot hold.
      for (photodoc::Plane16& plane : background().deep_planes)
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) plane.row(y)[x] = static_cast<std::uint16_t>(plane.row(y)[x] + x + 3);
    }
    // Cleared after the setup edits, so that a later canUndo() answers only for the call under
    // test.
    model_->history().clear();
    model_->bindToSkiaView(canvas_);
  }
  // Dereferences without a check, so it may be used only once a document with a Background is
  // open.
  photodoc::PixelLayer& background() { return *model_->divuzDocument()->background_layer(); }
  ChannelsAndMasks& job() { return model_->channelsAndMasks(); }
  std::string state() const { return DocumentState::of(*model_->divuzDocument()); }

  // One byte per pixel in row order, rising by 3 and wrapping at 256: ramp(9) starts 9, 12, 15,
  // and ramp(120) ends at 327 - 256 = 71.
  static Buffer ramp(std::uint8_t start) {
    Buffer b(kW * kH);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(start + 3 * i);
    return b;
  }
  // The 16-bit counterpart: two bytes per pixel in the machine's own byte order, copied with
  // memcpy because the buffer is typed as bytes. With a start of 1000 the last sample is 1000 +
  // 811 * 69 = 56959, so nothing wraps.
  static Buffer deep_ramp(std::uint16_t start) {
    Buffer b(kW * kH * 2);
    for (std::size_t i = 0; i < kW * kH; ++i) {
      const auto v = static_cast<std::uint16_t>(start + 811 * i);
      std::memcpy(b.data() + 2 * i, &v, 2);
    }
    return b;
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
};

TEST_F(ApplyImageTest, source_rows_name_the_composite_colours_alpha_channels_and_selection_by_code) {
  struct Case {
    int mode;
    bool alpha, selection;
    std::vector<std::string> names;
    std::vector<std::int64_t> codes;
  };
  // The composite is -1 and the selection -2; colour channels count from 0 and alpha channels
  // follow them. "Alpha 1" is therefore 3 in RGB but 1 in Grayscale, where the single colour
  // channel gets no row besides the composite.
  const Case cases[] = {
      {3, true, true, {"RGB", "Red", "Green", "Blue", "Alpha 1", "Selection"}, {-1, 0, 1, 2, 3, -2}},
      {3, false, false, {"RGB", "Red", "Green", "Blue"}, {-1, 0, 1, 2}},
      {1, true, false, {"Gray", "Alpha 1"}, {-1, 1}},
      {4, false, true, {"CMYK", "Cyan", "Magenta", "Yellow", "Black", "Selection"}, {-1, 0, 1, 2, 3, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // A fresh model for each case, so that channels and selections of the previous one cannot add
    // rows.
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(kW, kH, 72, c.mode, 1, 0xFFFFFF, &error)) << error;
    if (c.alpha) {
      ASSERT_TRUE(model_->channelsAndMasks().newAlphaChannel("", &error)) << error;
    }
    // Bounds without a mask are enough for the selection to be listed.
    if (c.selection) model_->divuzDocument()->selection.bounds = {1, 1, 3, 3};
    std::vector<std::int64_t> codes;
    EXPECT_EQ(job().applyImageChannelRows(&codes), c.names);
    EXPECT_EQ(codes, c.codes);
    // The call that returns only codes must agree with the one that fills them in beside the
    // names.
    EXPECT_EQ(job().applyImageChannelCodes(), c.codes);
  }
  // Without a document the list is empty.
  EXPECT_TRUE(WexoDivuzModel::create()->channelsAndMasks().applyImageChannelNames().empty());
}

TEST_F(ApplyImageTest, source_planes_place_a_layer_at_its_offset_and_read_channels_and_the_selection) {
  open(3);
  std::string error;
  photodoc::DivuzDocument& doc = *model_->divuzDocument();
  const std::uint64_t layer = model_->layers().newLayer("", "normal", 255, &error);
  ASSERT_NE(layer, 0u) << error;
  auto& top = static_cast<photodoc::PixelLayer&>(*doc.layers.find(layer));
  // Bounds run top, left, bottom, right: rows 2 and 3, columns 3 and 4. The planes and the alpha
  // below must be 2 by 2 to match, which validate() then confirms.
  top.bounds = {2, 3, 4, 5};
  for (photodoc::Plane8& p : top.planes) p = photodoc::Plane8::allocate(2, 2, 77);
  top.alpha = photodoc::Plane8::allocate(2, 2, 255);
  ASSERT_TRUE(doc.validate(&error)) << error;

  auto red = job().applyImageSourcePlanes(layer, 0);
  ASSERT_TRUE(red && red->size() == 1);
  // The buffer covers the whole document, not just the layer; pixels the layer does not reach read
  // 0.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      EXPECT_EQ((*red)[0][y * kW + x], y >= 2 && y < 4 && x >= 3 && x < 5 ? 77 : 0) << x << "," << y;
  auto all = job().applyImageSourcePlanes(layer, -1);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 3u);
  // The document has no alpha channel yet, so code 5 names nothing; -3 lies below the two special
  // codes, and 999 is no layer's id.
  EXPECT_FALSE(job().applyImageSourcePlanes(layer, 5));
  EXPECT_FALSE(job().applyImageSourcePlanes(layer, -3));
  EXPECT_FALSE(job().applyImageSourcePlanes(999, 0));
  EXPECT_FALSE(job().applyImageSourcePlanes(0, -2)) << "no selection";

  doc.selection.bounds = {1, 1, 3, 4};
  auto sel = job().applyImageSourcePlanes(0, -2);
  ASSERT_TRUE(sel && sel->size() == 1);
  // A selection without a mask reads as full coverage inside its bounds and 0 outside.
  EXPECT_EQ((*sel)[0][1 * kW + 1], 255);
  EXPECT_EQ((*sel)[0][0], 0);

  // The merged composite at the origin: the opaque square over the ramp.
  auto merged = job().applyImageSourcePlanes(0, 1);
  ASSERT_TRUE(merged && merged->size() == 1);
  // Layer 0 stands for the merged image and code 1 for its green plane. The opaque square hides
  // the ramp at row 2, column 3, while the corner shows the ramp's own 40 * 1 = 40.
  EXPECT_EQ((*merged)[0][2 * kW + 3], 77);
  EXPECT_EQ((*merged)[0][0], 40);

  ASSERT_TRUE(model_->channelsAndMasks().newAlphaChannel("", &error)) << error;
  // The first alpha channel of an RGB document has code 3, which is read back below as 255 * 257 =
  // 65535.
  doc.alpha_channels[0].plane.row(0)[0] = 255;
  auto deep = job().applyImageSourceDeepPlanes(0, 3);
  ASSERT_TRUE(deep && (*deep)[0].size() == kW * kH * 2u);
  std::uint16_t first = 0;
  std::memcpy(&first, (*deep)[0].data(), 2);
  EXPECT_EQ(first, 65535) << "8-bit values widen by 257";
}

TEST_F(ApplyImageTest, refusals_leave_the_document_and_history_untouched) {
  open(3);
  const std::string before = state();
  const Buffer good = ramp(5);
  // A null sentence means that the exact wording is not checked, only that some message was given.
  struct Case {
    std::vector<Buffer> sources;
    std::int64_t code, opacity, percent;
    const char* sentence;
  };
  // One fault per row: no source, a source one byte short, two sources for three planes, opacity
  // just outside either end of its range, and an unknown blending code. The last row fails on its
  // pairing of code 0 with 100 percent.
  const Case cases[] = {
      {{}, 3, 100, 50, "Apply Image: the source channels do not match the document size."},
      {{Buffer(kW * kH - 1)}, 3, 100, 50, "Apply Image: the source channels do not match the document size."},
      {{good, good}, 3, 100, 50,
       "Apply Image: that source does not fit this layer's channels \u2014 pick a single channel."},
      {{good}, 3, 0, 50, "Apply Image: Opacity must be from 1 to 100 %."},
      {{good}, 3, 101, 50, "Apply Image: Opacity must be from 1 to 100 %."},
      {{good}, 20, 100, 50, "Apply Image: unknown blending operation."},
      {{good}, 0, 100, 100, nullptr},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a message from an earlier case cannot satisfy the check
    // that one was set.
    std::string error;
    EXPECT_FALSE(job().applyImagePlanes(c.sources, c.code, false, c.opacity, 1000, 0, c.percent, &error));
    if (c.sentence) {
      EXPECT_EQ(error, c.sentence);
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(model_->canUndo());
  }
  std::string error;
  // The selection covers columns 0 to 2 and the moved layer begins at column 5, so they share no
  // pixel.
  model_->divuzDocument()->selection.bounds = {0, 0, 3, 3};
  background().bounds = {0, 5, kH, kW + 5};  // the layer starts right of the selection
  for (photodoc::Plane8& p : background().planes) p = photodoc::Plane8::allocate(kH, kW, 1);
  EXPECT_FALSE(job().applyImagePlanes({good}, 3, false, 100, 1000, 0, 50, &error));
  EXPECT_EQ(error, "The selection does not touch this layer.");

  auto indexed = WexoDivuzModel::create();
  ASSERT_TRUE(indexed->files().newDocumentWithWidth(kW, kH, 72, 2, 1, 0xFFFFFF, &error)) << error;
  // The source has the right size, which leaves the colour mode as the reason for the refusal.
  EXPECT_FALSE(indexed->channelsAndMasks().applyImagePlanes({good}, 3, false, 100, 1000, 0, 50, &error));
  EXPECT_EQ(error, "Apply Image is not available in Bitmap or Indexed Color mode.");
  EXPECT_FALSE(WexoDivuzModel::create()->channelsAndMasks().applyImagePlanes({good}, 3, false, 100, 1000, 0, 50,
                                                                             &error));
  EXPECT_EQ(error, "There is no raster document.");
}

TEST_F(ApplyImageTest, each_plane_takes_its_source_by_the_kernel_inside_the_selection_in_one_undoable_step) {
  open(3);
  photodoc::DivuzDocument& doc = *model_->divuzDocument();
  doc.selection.bounds = {1, 2, 5, 8};
  // A mask value of 128 is partial coverage, so the result must mix old and new pixels rather than
  // merely switch between them.
  doc.selection.mask = photodoc::Plane8::allocate(4, 6, 128);
  const std::string before = state();
  const std::vector<Buffer> sources = {ramp(0), ramp(60), ramp(120)};
  std::vector<std::vector<std::uint8_t>> expected;
  // Builds the expected planes without the job: copy the whole plane, then run the kernel only on
  // the selected rows 1 to 4, six pixels from column 2. Pixels outside keep their old values, so
  // the full-row comparison below also catches writes beyond the selection.
  for (std::size_t p = 0; p < 3; ++p) {
    std::vector<std::uint8_t> plane(kW * kH);
    for (int y = 0; y < kH; ++y) std::memcpy(plane.data() + y * kW, background().planes[p].row(y), kW);
    for (int y = 1; y < 5; ++y) {
      std::vector<std::uint8_t> mask(6, 128);
      // Offset y * kW + 2 is the first selected pixel of the row, in source and target alike,
      // since the source is as large as the document.
      ASSERT_TRUE(photodoc::apply_image_planes(8, sources[p].data() + y * kW + 2, true, plane.data() + y * kW + 2,
                                               6, 1000, 0, 50, 70, mask.data()));
    }
    expected.push_back(plane);
  }
  std::string error;
  ASSERT_TRUE(job().applyImagePlanes(sources, 8, true, 70, 1000, 0, 50, &error)) << error;
  for (std::size_t p = 0; p < 3; ++p)
    for (int y = 0; y < kH; ++y)
      EXPECT_EQ(0, std::memcmp(background().planes[p].row(y), expected[p].data() + y * kW, kW)) << p << "," << y;
  EXPECT_EQ(model_->history().undo_label(), "Apply Image");
  const std::string after = state();
  // The state strings cover undo and redo, so a step that restored only part of the document would
  // show.
  model_->undo();
  EXPECT_EQ(state(), before);
  model_->redo();
  EXPECT_EQ(state(), after);
}

TEST_F(ApplyImageTest, a_16_bit_layer_blends_on_its_16_bit_samples_and_undoes_them) {
  open(3, 16);
  const std::string before = state();
  const Buffer source = deep_ramp(1000);
  // The job takes bytes while the kernel takes words, so the same samples are needed in both
  // forms.
  std::vector<std::uint16_t> words(kW * kH);
  std::memcpy(words.data(), source.data(), source.size());
  std::vector<std::vector<std::uint16_t>> expected;
  for (const photodoc::Plane16& plane : background().deep_planes) {
    // Reads the plane as one run of kW * kH samples, which relies on its rows lying back to back
    // without padding.
    std::vector<std::uint16_t> out(plane.data, plane.data + kW * kH);
    ASSERT_TRUE(photodoc::apply_image_planes16(3, words.data(), false, out.data(), out.size(), 1000, 0, 50, 100,
                                               nullptr));
    expected.push_back(out);
  }
  std::string error;
  // The trailing true marks the source as 16-bit samples; the single source is applied to each of
  // the three colour planes.
  ASSERT_TRUE(job().applyImagePlanes({source}, 3, false, 100, 1000, 0, 50, &error, true)) << error;
  for (std::size_t p = 0; p < 3; ++p) {
    const photodoc::Plane16& deep = background().deep_planes[p];
    EXPECT_EQ(std::vector<std::uint16_t>(deep.data, deep.data + kW * kH), expected[p]) << p;
    // A deep layer also keeps 8-bit planes, and they must follow the edit as the high byte of each
    // 16-bit sample.
    for (int i = 0; i < kW * kH; ++i)
      ASSERT_EQ(background().planes[p].row(i / kW)[i % kW], expected[p][static_cast<std::size_t>(i)] >> 8) << p << " " << i;
  }
  model_->undo();
  EXPECT_EQ(state(), before);

  // 8-bit sources widen by 257 into the same 16-bit arithmetic.
  ASSERT_TRUE(job().applyImagePlanes({ramp(9)}, -1, false, 100, 1000, 0, 50, &error)) << error;
  // With code -1 at full opacity the source value itself arrives: ramp(9) holds 12 at index 1,
  // widened to 12 * 257 = 3084.
  EXPECT_EQ(background().deep_planes[0].row(0)[1], 12 * 257);
}

TEST_F(ApplyImageTest, a_targeted_alpha_channel_takes_one_source_or_the_gray_mix_of_three) {
  open(3);
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().newAlphaChannel("", &error)) << error;
  // As a target the alpha channel of an RGB document is number 4, although as a source its code is
  // 3. The plane count of 1 confirms that the channel, not the layer, is targeted.
  model_->channelsAndMasks().setActiveChannel(4);
  ASSERT_EQ(job().applyImageTargetPlaneCount(), 1);
  const std::string before = state();
  // Two sources are neither a single channel nor a full set of three to mix, so the call is
  // refused.
  EXPECT_FALSE(job().applyImagePlanes({ramp(0), ramp(1)}, -1, false, 100, 1000, 0, 50, &error));
  EXPECT_EQ(error, "Apply Image: pick a single source channel for this target.");
  EXPECT_EQ(state(), before);
  const Buffer r = ramp(0), g = ramp(50), b = ramp(100);
  ASSERT_TRUE(job().applyImagePlanes({r, g, b}, -1, false, 100, 1000, 0, 50, &error)) << error;
  const photodoc::Plane8& plane = model_->divuzDocument()->alpha_channels[0].plane;
  // The weights add up to 256 and 128 rounds before the shift. For i = 0 the sources are 0, 50 and
  // 100: (7550 + 2800 + 128) >> 8 = 40.
  for (int i = 0; i < kW * kH; ++i)
    ASSERT_EQ(plane.row(i / kW)[i % kW], (77 * r[i] + 151 * g[i] + 28 * b[i] + 128) >> 8) << i;
  model_->undo();
  EXPECT_EQ(state(), before);
  EXPECT_FALSE(job().previewApplyImagePlanes({r}, -1, false, 100, 1000, 0, 50)) << "no preview on a channel";
}

TEST_F(ApplyImageTest, the_preview_changes_nothing_and_ok_shows_what_the_last_preview_showed) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    open(3, depth);
    model_->divuzDocument()->selection.bounds = {1, 1, 6, 9};
    const std::string before = state();
    const Buffer source = ramp(30);
    // The view without a preview, kept to show later that the preview really altered something.
    const photodoc::RgbaBitmap plain =
        photodoc::view_flatten_with_previews(canvas_->compositor, *model_->divuzDocument());
    ASSERT_TRUE(job().previewApplyImagePlanes({source}, 0, false, 100, 1000, 0, 60));
    // Follows the first preview without clearing it. The final comparison uses only these
    // settings, so it would fail if the second preview were built on top of the first.
    ASSERT_TRUE(job().previewApplyImagePlanes({source}, 8, false, 55, 1000, 0, 50));
    EXPECT_TRUE(model_->tonal().previewArmed());
    EXPECT_EQ(state(), before) << "a preview leaves the document alone";
    const photodoc::RgbaBitmap previewed =
        photodoc::view_flatten_with_previews(canvas_->compositor, *model_->divuzDocument());
    // Without this check the equality at the end could hold simply because neither call had any
    // effect.
    EXPECT_NE(previewed.pixels, plain.pixels);
    EXPECT_FALSE(job().previewApplyImagePlanes({source}, 8, false, 0, 1000, 0, 50)) << "bad opacity";

    // Cleared before applying, so that the later view shows the document's own pixels and not a
    // leftover preview.
    model_->tonal().clearPreview();
    EXPECT_EQ(state(), before) << "Cancel";
    EXPECT_FALSE(model_->canUndo());

    std::string error;
    ASSERT_TRUE(job().applyImagePlanes({source}, 8, false, 55, 1000, 0, 50, &error)) << error;
    const photodoc::RgbaBitmap applied =
        photodoc::view_flatten_with_previews(canvas_->compositor, *model_->divuzDocument());
    EXPECT_EQ(applied.pixels, previewed.pixels);
  }
}

// A preview cut to a view and thinned to a sample budget holds, at each kept
// sample, what applying leaves at that pixel, under a partial selection.
TEST_F(ApplyImageTest, a_bounded_preview_samples_what_applying_leaves_in_view) {
  struct Case {
    int depth;
    photodoc::IRect within;
    std::int64_t maxPixels;
    photodoc::IRect area;
    std::int32_t rows, cols;
  };
  // An empty rectangle means no view limit and a budget of 0 means no thinning. The selected area
  // is 5 by 8, or 40 samples; for a budget of 12, step 2 keeps 3 by 4, exactly 12. In the last
  // case the cut area is 4 by 6: step 2 would keep 2 by 3 = 6, above the budget of 4, so step 3
  // keeps 2 by 2.
  const Case cases[] = {
      {8, {0, 0, 0, 0}, 0, {1, 1, 6, 9}, 5, 8},   // no bounds: the selected part of the layer
      {8, {2, 3, 9, 20}, 0, {2, 3, 6, 9}, 4, 6},  // cut to the view
      {8, {0, 0, 0, 0}, 12, {1, 1, 6, 9}, 3, 4},  // step 2
      {16, {2, 0, 7, 7}, 4, {2, 1, 6, 7}, 2, 2},  // 16-bit, cut and step 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth * 1000 + c.maxPixels);
    open(3, c.depth);
    photodoc::DivuzDocument& doc = *model_->divuzDocument();
    doc.selection.bounds = {1, 1, 6, 9};
    // The mask is addressed from the selection's own corner. Its values run from 0 to 30 * 7 + 11
    // * 4 = 254, so coverage differs from pixel to pixel without wrapping.
    doc.selection.mask = photodoc::Plane8::allocate(5, 8, 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) doc.selection.mask->row(y)[x] = static_cast<std::uint8_t>(30 * x + 11 * y);
    const Buffer bytes = ramp(30);
    std::vector<std::uint16_t> words(kW * kH);
    // Adding i gives low bytes that plain widening would not produce. The largest value is 237 *
    // 257 + 69 = 60978, which still fits.
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(bytes[i] * 257 + i);
    // Holds bare pointers into the buffers above, which must outlive both the preview and the
    // apply call; only the pointer for the layer's depth is set.
    photodoc::ApplyImageSource source;
    if (c.depth == 16)
      source.values16 = words.data();
    else
      source.values8 = bytes.data();
    photodoc::ApplyImageSettings settings;
    settings.op = 8;
    settings.opacity = 55;
    photodoc::IRect area;
    std::vector<photodoc::Plane8> planes;
    std::optional<photodoc::Plane8> alpha;
    std::string error;
    // The preview must run first, on untouched pixels; after the apply below it would blend a
    // second time and no longer match.
    ASSERT_TRUE(photodoc::apply_image_preview(doc, doc.active_layer, {source}, settings, {c.within, c.maxPixels}, area,
                                              planes, alpha, &error))
        << error;
    EXPECT_EQ(area, c.area);
    ASSERT_EQ(planes.size(), 3u);
    // Repeats the steps worked out for the table, so a new case with another step needs a change
    // here too.
    const std::int32_t step = c.maxPixels == 0 ? 1 : (c.depth == 16 ? 3 : 2);
    photodoc::History history;
    ASSERT_TRUE(photodoc::apply_image_to_layer(doc, history, doc.active_layer, {source}, settings, &error)) << error;
    for (std::size_t p = 0; p < 3; ++p) {
      ASSERT_EQ(planes[p].rows, c.rows);
      ASSERT_EQ(planes[p].cols, c.cols);
      for (std::int32_t r = 0; r < c.rows; ++r)
        for (std::int32_t col = 0; col < c.cols; ++col) {
          // Maps a kept sample back to its document pixel: in the step 2 case, row 2 and column 3
          // stand for y = 1 + 4 = 5 and x = 1 + 6 = 7. The Background starts at the origin, so
          // these index its planes directly.
          const std::int32_t y = area.top + r * step, x = area.left + col * step;
          // Previews are 8-bit at either depth, so a 16-bit result is compared by its high byte.
          const std::uint8_t applied = c.depth == 16 ? background().deep_planes[p].row(y)[x] >> 8
                                                     : background().planes[p].row(y)[x];
          EXPECT_EQ(planes[p].row(r)[col], applied) << p << " at " << y << "," << x;
        }
    }
  }
  // A view beside the layer leaves nothing to preview.
  open(3);
  photodoc::DivuzDocument& doc = *model_->divuzDocument();
  const Buffer bytes = ramp(30);
  photodoc::ApplyImageSource source;
  source.values8 = bytes.data();
  photodoc::IRect area;
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  std::string error;
  // The view begins at row 20 and column 20, beyond the 7 by 10 document. An empty overlap is
  // refused with a message instead of yielding empty planes.
  EXPECT_FALSE(photodoc::apply_image_preview(doc, doc.active_layer, {source}, photodoc::ApplyImageSettings{8},
                                             {{20, 20, 30, 30}, 0}, area, planes, alpha, &error));
  EXPECT_EQ(error, "Apply Image: nothing of the layer is in view.");
}

}  // namespace
}  // namespace skiabridge
