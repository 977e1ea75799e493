/*
 * Checks that resizing a document carries layers, masks, channels, selection, guides and smart
 * objects to the new size as one step that undoes exactly or is refused without a trace. The tests
 * run resample or image_size_meta on a small scene or document with its own History, and compare
 * whole-document state strings taken before the step, after it, after undo and after redo.
 * Expected pixels are worked out on copies before the step runs, since the step changes the sizes
 * they are derived from. One test swaps in its own plane allocator to see when memory is asked
 * for, and must put the default back.
 */
#include "raster-engine/geometry/image_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>

#include "raster-engine/document/plane_allocator.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/geometry/plane_resampling.h"
#include "raster-engine/geometry/smart_placements.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"
#include "testing/temp_dir.h"

namespace photodoc::geometry_ops {
namespace {

using testing::DocumentState;
using testing::RecordScene;

// Each axis is judged by its own ratio. Under Automatic, 1000 to 400 rows and 1000 to 500 columns
// both yield kind 4, while 1000 to 600, an enlargement or an unchanged axis yields 3, the kind an
// explicit Lanczos gives, so exactly half still counts as a strong reduction. An Interp value
// outside the named ones, 9 here, acts as Automatic. Indexed and Bitmap give 0 whatever is asked.
TEST(ImageSize, automatic_picks_area_or_lanczos_per_axis_and_palette_modes_stay_nearest) {
  struct Case {
    Mode mode;
    Interp interp;
    std::int32_t src_rows, src_cols, dst_rows, dst_cols;
    SamplingKinds expected;
  };
  const Case cases[] = {
      {Mode::RGB, Interp::Automatic, 1000, 100, 400, 100, {4, 3}},
      {Mode::RGB, Interp::Automatic, 1000, 100, 600, 300, {3, 3}},
      {Mode::RGB, Interp::Automatic, 100, 1000, 100, 500, {3, 4}},
      {Mode::RGB, static_cast<Interp>(9), 1000, 100, 400, 100, {4, 3}},
      {Mode::Grayscale, Interp::Lanczos, 10, 10, 5, 5, {3, 3}},
      {Mode::RGB, Interp::Bilinear, 10, 10, 5, 5, {1, 1}},
      {Mode::Indexed, Interp::Bicubic, 10, 10, 5, 5, {0, 0}},
      {Mode::Bitmap, Interp::Automatic, 10, 10, 5, 5, {0, 0}},
  };
  for (const Case& c : cases) {
    const SamplingKinds got = sampling_kinds_for(c.mode, c.interp, c.src_rows, c.src_cols, c.dst_rows, c.dst_cols);
    EXPECT_EQ(got.vertical, c.expected.vertical) << c.src_rows << " -> " << c.dst_rows;
    EXPECT_EQ(got.horizontal, c.expected.horizontal) << c.src_cols << " -> " << c.dst_cols;
  }
}

TEST(ImageSize, layer_rectangles_scale_with_floor_and_ceiling_and_keep_one_pixel) {
  EXPECT_EQ(map_rect_scaled({0, -3, 10, 7}, 10, 10, 10, 5), (IRect{0, -2, 10, 4}));
  EXPECT_EQ(map_rect_scaled({2, 5, 3, 6}, 100, 100, 10, 10), (IRect{0, 0, 1, 1}));
  EXPECT_EQ(map_rect_scaled({-7, -7, -1, -1}, 10, 10, 20, 20), (IRect{-14, -14, -2, -2}));
}

// The scene is 40 rows by 30 columns at 72 dpi. A dpi of 0 asks to keep the present resolution, so
// both 0 and 72 at the same size leave nothing to do. The two limits differ: 32767 for rows, 30720
// for columns, and each is tried one past its edge.
TEST(ImageSize, refusals_leave_the_document_alone) {
  RecordScene s;
  History history;
  const std::string before = DocumentState::of(*s.doc);
  struct Case {
    std::int64_t rows, cols;
    double dpi;
    const char* text;
  };
  for (const Case& c : {Case{40, 30, 0, "nothing to change"}, Case{40, 30, 72, "nothing to change"},
                        Case{0, 5, 0, "the size must be at least 1 x 1 px"},
                        Case{32768, 100, 0, "height exceeds 32767 px"}, Case{100, 30721, 0, "width exceeds 30720 px"}}) {
    std::string error;
    EXPECT_FALSE(resample(*s.doc, history, c.rows, c.cols, Interp::Bicubic, &error, c.dpi));
    EXPECT_EQ(error, c.text);
  }
  // Here 0 is an error, unlike in resample, because the resolution is all this call changes.
  // Infinity and NaN are refused with the same text; NaN fails every ordered comparison, so a
  // plain test for dpi <= 0 would let it through.
  for (double dpi : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    std::string error;
    EXPECT_FALSE(image_size_meta(*s.doc, history, dpi, &error));
    EXPECT_EQ(error, "resolution must be positive");
  }
  // One comparison after all the refusals is enough, since a change left by an earlier one would
  // still show here.
  EXPECT_EQ(DocumentState::of(*s.doc), before);
  EXPECT_TRUE(history.steps.empty());
}

// With the size unchanged, resample still succeeds when the resolution differs.
TEST(ImageSize, the_same_size_at_a_new_resolution_changes_only_the_resolution) {
  RecordScene s;
  History history;
  const std::string pixels = DocumentState::of(*s.doc);
  ASSERT_TRUE(resample(*s.doc, history, 40, 30, Interp::Bicubic, nullptr, 144));
  EXPECT_EQ(s.doc->dpi, 144);
  // The resolution and the matrix are set back by hand, not by undo, so that the state comparison
  // below proves nothing else moved.
  s.doc->dpi = 72;
  // Placements keep their pixels: their point matrix halves with the new resolution.
  auto& smart = static_cast<SmartObjectLayer&>(s.layer(s.smart));
  // The scene starts at 0.5, and going from 72 to 144 dpi multiplies it by 72/144, giving 0.25.
  EXPECT_DOUBLE_EQ(smart.placement_matrix[0], 0.25);
  smart.placement_matrix = {0.5, 0, 0, 0.5, 3, 4};
  EXPECT_EQ(DocumentState::of(*s.doc), pixels);

  ASSERT_TRUE(image_size_meta(*s.doc, history, 300, nullptr));
  EXPECT_EQ(s.doc->dpi, 300);
  EXPECT_EQ(history.undo_label(), "Image Size");
  // Undo takes back the latest step alone and returns to 72, the value the document held when
  // image_size_meta ran.
  ASSERT_TRUE(history.undo(*s.doc));
  EXPECT_EQ(s.doc->dpi, 72);
}

// Rows halve from 40 to 20 while columns grow by half from 30 to 45, so a mix-up of the two axes
// shows in every expected number.
TEST(ImageSize, layers_masks_channels_selection_guides_and_smart_objects_follow_and_undo_exactly) {
  for (int depth : {8, 16}) {
    RecordScene s(depth);
    s.doc->guides = {{true, 15}, {false, 10}};
    History history;
    const std::string before = DocumentState::of(*s.doc);
    ASSERT_TRUE(resample(*s.doc, history, 20, 45, Interp::Bicubic, nullptr));
    EXPECT_EQ(s.doc->height, 20);
    EXPECT_EQ(s.doc->width, 45);
    EXPECT_EQ(s.pixels(s.background).planes[0].cols, 45);
    // The old bounds are {5, 4, 25, 20}. Top 2.5 goes down to 2, bottom 12.5 goes up to 13, and
    // left and right become exactly 6 and 30. The planes must match that, hence 11 rows.
    EXPECT_EQ(s.pixels(s.paint).bounds, (IRect{2, 6, 13, 30}));
    EXPECT_EQ(s.pixels(s.paint).planes[0].rows, 11);
    EXPECT_EQ(s.layer(s.group).mask->plane.cols, 18);
    EXPECT_EQ(s.doc->alpha_channels[1].plane.rows, 20);
    EXPECT_EQ(s.doc->alpha_channels[1].plane.row(5)[5], 77);
    EXPECT_EQ(s.doc->selection.bounds, (IRect{1, 4, 6, 20}));
    // The guide flagged true follows the width, 15 * 1.5, and the one flagged false follows the
    // height, 10 * 0.5.
    EXPECT_EQ(s.doc->guides[0].pos, 22.5);
    EXPECT_EQ(s.doc->guides[1].pos, 5);
    const auto& smart = static_cast<const SmartObjectLayer&>(s.layer(s.smart));
    // The matrix starts as {0.5, 0, 0, 0.5, 3, 4}. Entry 0 and the offset in entry 4 scale with
    // the width, to 0.75 and 4.5, and entry 3 scales with the height, to 0.25.
    EXPECT_DOUBLE_EQ(smart.placement_matrix[0], 0.75);
    EXPECT_DOUBLE_EQ(smart.placement_matrix[3], 0.25);
    EXPECT_DOUBLE_EQ(smart.placement_matrix[4], 4.5);
    if (depth == 16) {
      const PixelLayer& paint = s.pixels(s.paint);
      ASSERT_TRUE(paint.deep_planes_consistent());
      // An 8-bit plane in a 16-bit document must stay the high byte of its twin, so both have to
      // describe the same resampled pixel.
      EXPECT_EQ(paint.planes[1].row(3)[3], paint.deep_planes[1].row(3)[3] >> 8);
    }
    EXPECT_TRUE(s.doc->validate());
    const std::string after = DocumentState::of(*s.doc);
    ASSERT_TRUE(history.undo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), before) << depth;
    ASSERT_TRUE(history.redo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), after) << depth;
  }
}

// The size goes in front so that planes with equal bytes but different shapes compare unequal.
// Reading row by row through row() keeps any padding between rows out of the result.
std::string samples_of_plane(const Plane8& p) {
  std::string out = std::to_string(p.rows) + "x" + std::to_string(p.cols) + ":";
  for (std::int32_t r = 0; r < p.rows; ++r) out.append(reinterpret_cast<const char*>(p.row(r)), p.cols);
  return out;
}

// A layer's samples, twins included, row by row.
std::string samples_of(const PixelLayer& layer) {
  std::string out;
  const auto add8 = [&](const Plane8& p) { out += samples_of_plane(p); };
  // Takes the samples as one run of two bytes each, in the machine's own byte order, which is
  // enough since both sides of a comparison come from the same process.
  const auto add16 = [&](const Plane16& p) {
    out += std::to_string(p.rows) + "x" + std::to_string(p.cols) + ":";
    out.append(reinterpret_cast<const char*>(p.data), p.sample_count() * 2);
  };
  for (const Plane8& p : layer.planes) add8(p);
  if (layer.alpha) add8(*layer.alpha);
  for (const Plane16& p : layer.deep_planes) add16(p);
  if (layer.deep_alpha) add16(*layer.deep_alpha);
  return out;
}

// Copies the planes alone. Bounds, id and mask keep their defaults, so callers must pass the
// target size themselves and take the id from the source layer.
std::unique_ptr<PixelLayer> planes_copy(const PixelLayer& layer) {
  auto copy = std::make_unique<PixelLayer>();
  for (const Plane8& p : layer.planes) copy->planes.push_back(p.clone());
  if (layer.alpha) copy->alpha = layer.alpha->clone();
  for (const Plane16& p : layer.deep_planes) copy->deep_planes.push_back(p.clone());
  if (layer.deep_alpha) copy->deep_alpha = layer.deep_alpha->clone();
  return copy;
}

// The step moves the planes into its undo record instead of copying them,
// and resamples from there; every plane must come out as the in-place road
// makes it from a copy, byte for byte, and undo and redo must be exact. A
// layer whose 8-bit planes are not its twins narrowed sends the whole step
// down the copying road, after the layers taken before it went back.
TEST(ImageSize, planes_taken_for_undo_come_out_as_the_in_place_road_makes_them) {
  struct Case {
    const char* name;
    int depth;
    bool proxies_apart;
    std::int32_t rows, cols;
    Interp interp;
  };
  // The scene is 40 x 30, so 17 x 12 is below half on both axes and Automatic takes its
  // strong-reduction kind, while 40 x 61 leaves the rows untouched.
  const Case cases[] = {
      {"8-bit enlarged", 8, false, 57, 41, Interp::Bicubic},
      {"8-bit shrunk", 8, false, 17, 12, Interp::Automatic},
      {"16-bit enlarged", 16, false, 57, 41, Interp::Lanczos},
      {"16-bit shrunk", 16, false, 17, 12, Interp::Automatic},
      {"16-bit nearest, one axis", 16, false, 40, 61, Interp::NearestNeighbor},
      {"16-bit, proxies apart from their twins", 16, true, 23, 50, Interp::Bilinear},
  };
  for (const Case& c : cases) {
    RecordScene s(c.depth);
    // Flipping the lowest bit of one 8-bit sample is enough to make it differ from its twin's high
    // byte.
    if (c.proxies_apart) s.pixels(s.paint).planes[1].row(2)[3] ^= 1;
    // Kept by value because resample overwrites the document's size, and the mapping needs the old
    // one.
    const std::int32_t old_rows = s.doc->height, old_cols = s.doc->width;
    const auto mapped = [&](const IRect& r) { return map_rect_scaled(r, old_rows, old_cols, c.rows, c.cols); };
    // The kinds depend on a plane's own size and its rounded target, not on the document's ratio.
    // Rounding outwards can make the two differ slightly for a small mask.
    const auto kinds = [&](const Plane8& p, const IRect& to) {
      return sampling_kinds_for(s.doc->mode, c.interp, p.rows, p.cols, to.height(), to.width());
    };

    std::vector<std::pair<std::uint64_t, std::string>> layers;
    for (PixelLayer* layer : pixel_layers_of(*s.doc)) {
      // A background layer fills the whole canvas, so its target is the new document size and not
      // its mapped bounds.
      const IRect to = layer->background ? IRect{0, 0, c.rows, c.cols} : mapped(layer->bounds);
      std::unique_ptr<PixelLayer> copy = planes_copy(*layer);
      ASSERT_TRUE(resample_layer_planes(*copy, to.height(), to.width(), s.doc->mode, c.interp, nullptr)) << c.name;
      // Results are keyed by id and stored as strings, so they hold no reference to planes that
      // the step will move away.
      layers.emplace_back(layer->id, samples_of(*copy));
    }
    std::vector<std::pair<std::uint64_t, Plane8>> masks;
    for (Layer* layer : s.doc->layers.flatten_order()) {
      if (!layer->mask || !layer->mask->plane.has_data()) continue;
      Plane8 mask = layer->mask->plane.clone();
      const IRect to = mapped(layer->mask->bounds);
      ASSERT_TRUE(resample_plane8(mask, to.height(), to.width(), kinds(mask, to)));
      masks.emplace_back(layer->id, std::move(mask));
    }
    std::vector<Plane8> channels;
    for (const AlphaChannel& channel : s.doc->alpha_channels) {
      channels.push_back(channel.plane.clone());
      const IRect to{0, 0, c.rows, c.cols};
      ASSERT_TRUE(resample_plane8(channels.back(), c.rows, c.cols, kinds(channels.back(), to)));
    }
    // The selection mask is resampled through the by-mode call, which takes the mode and
    // interpolation and not ready-made kinds.
    Plane8 selection = s.doc->selection.mask->clone();
    const IRect selection_to = mapped(s.doc->selection.bounds);
    ASSERT_TRUE(resample_plane8_by_mode(selection, selection_to.height(), selection_to.width(), s.doc->mode,
                                        c.interp, nullptr));

    const std::string before = DocumentState::of(*s.doc);
    History history;
    ASSERT_TRUE(resample(*s.doc, history, c.rows, c.cols, c.interp, nullptr)) << c.name;
    for (const auto& [id, expected] : layers) EXPECT_EQ(samples_of(s.pixels(id)), expected) << c.name;
    for (const auto& [id, expected] : masks) {
      const Plane8& got = s.layer(id).mask->plane;
      EXPECT_EQ(samples_of_plane(got), samples_of_plane(expected)) << c.name << ", mask of layer " << id;
    }
    for (std::size_t i = 0; i < channels.size(); ++i)
      EXPECT_EQ(samples_of_plane(s.doc->alpha_channels[i].plane), samples_of_plane(channels[i])) << c.name;
    EXPECT_EQ(samples_of_plane(*s.doc->selection.mask), samples_of_plane(selection)) << c.name;
    EXPECT_TRUE(s.doc->validate()) << c.name;
    // Matching pixels are not enough at 16 bits: the layer must also regard its twins and cached
    // planes as current, or later edits would work from stale data.
    if (c.depth == 16) {
      for (PixelLayer* layer : pixel_layers_of(*s.doc))
        EXPECT_TRUE(layer->deep_planes_consistent() && layer->plane_cache_valid()) << c.name << ": " << layer->name;
    }

    const std::string after = DocumentState::of(*s.doc);
    ASSERT_TRUE(history.undo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), before) << c.name;
    ASSERT_TRUE(history.redo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), after) << c.name;
  }
}

// What the allocator saw of the 8-bit planes at the new size: whether the
// step's record was in its spill file by then, and whether to refuse them.
struct ProxyWatch {
  // The state is static because the allocator hooks are installed as plain functions, which have
  // no object to read it from.
  static inline const History* history = nullptr;
  static inline std::int32_t rows = 0;
  static inline int made = 0, made_while_resident = 0;
  static inline bool refuse = false;

  static bool allocate(std::int32_t r, std::int32_t cols, std::int32_t, PlaneBlock* block) {
    // Counts only planes of exactly the watched height, and only while a step is open. Requests
    // for other heights or outside a step are served but leave the counters alone.
    if (r == rows && history != nullptr && history->open) {
      ++made;
      if (history->open->spill_path.empty()) ++made_while_resident;
      // Refuses before the block is filled in, so there is nothing to release. The request is
      // already counted, which lets the test tell that the refusal was reached.
      if (refuse) return false;
    }
    // Rows are packed without padding, so the block needs exactly r * cols bytes.
    block->stride = cols;
    block->data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(r) * cols));
    return block->data != nullptr;
  }
  static void release(PlaneBlock* block) { std::free(block->data); }
};

// At 16 bits the twins are resampled, the planes before written to the
// spill file as the step is stored, and only then are the new proxies
// made: the two are never in memory together. Undo reads them back.
TEST(ImageSize, sixteen_bit_proxies_are_made_after_the_planes_before_leave_memory) {
  for (bool refuse : {false, true}) {
    korvi::testing::TempDir spill;
    RecordScene s(16);
    History history;
    history.set_spill_directory(spill.path().string());
    // A limit of 1 is so low that this single step goes to its spill file.
    history.set_spill_limit(1);
    const std::string before = DocumentState::of(*s.doc);
    ProxyWatch::history = &history;
    // The old height is 40, so a plane 83 rows high can only belong to the new size.
    ProxyWatch::rows = 83;
    ProxyWatch::made = ProxyWatch::made_while_resident = 0;
    ProxyWatch::refuse = refuse;
    set_plane_allocator(ProxyWatch::allocate, ProxyWatch::release);
    std::string error;
    const bool done = resample(*s.doc, history, 83, 61, Interp::Bicubic, &error);
    // The default allocator returns before any check, so the state strings, undo and redo below do
    // not run through the watch.
    set_plane_allocator(nullptr, nullptr);
    // The History lives for one pass of the loop, and the static pointer must not outlast it.
    ProxyWatch::history = nullptr;
    // Without this check the zero below would also hold if the watch had seen no plane at all.
    EXPECT_GT(ProxyWatch::made, 0);
    EXPECT_EQ(ProxyWatch::made_while_resident, 0) << "proxies made beside the planes before";
    if (refuse) {
      // Memory for the proxies ran out: the whole step is taken back.
      EXPECT_FALSE(done);
      EXPECT_EQ(error, "resample: allocation failed");
      // Comparing inside EXPECT_TRUE keeps a failure from printing two whole document states.
      EXPECT_TRUE(DocumentState::of(*s.doc) == before);
      EXPECT_TRUE(history.steps.empty());
      EXPECT_TRUE(std::filesystem::is_empty(spill.path())) << "the spill file is gone";
      continue;
    }
    ASSERT_TRUE(done) << error;
    EXPECT_EQ(history.spilled_step_count(), 1u);
    EXPECT_TRUE(s.doc->validate());
    for (PixelLayer* layer : pixel_layers_of(*s.doc)) {
      EXPECT_TRUE(layer->deep_planes_consistent() && layer->plane_cache_valid()) << layer->name;
      // Goes through the planes by index, since colour plane i and twin i belong together.
      for (std::size_t i = 0; i < layer->planes.size(); ++i)
        EXPECT_TRUE(proxy_matches_twin(layer->planes[i], layer->deep_planes[i])) << layer->name << " " << i;
    }
    const std::string after = DocumentState::of(*s.doc);
    ASSERT_TRUE(history.undo(*s.doc));
    EXPECT_TRUE(DocumentState::of(*s.doc) == before);
    ASSERT_TRUE(history.redo(*s.doc));
    EXPECT_TRUE(DocumentState::of(*s.doc) == after);
  }
}

// Columns go from 200 to 300, so 100.5 becomes 150.75, and rows double, so 3 becomes 6. Guide
// positions are fractional and must not snap to pixels.
TEST(ImageSize, guides_scale_without_rounding) {
  auto doc = DivuzDocument::create(Mode::RGB, 10, 200, false);
  doc->guides = {{true, 100.5}, {false, 3}};
  History history;
  ASSERT_TRUE(resample(*doc, history, 20, 300, Interp::Automatic, nullptr));
  EXPECT_EQ(doc->guides[0].pos, 150.75);
  EXPECT_EQ(doc->guides[1].pos, 6);
}

TEST(ImageSize, indexed_documents_keep_only_their_own_indices) {
  auto doc = DivuzDocument::create(Mode::Indexed, 16, 16, false);
  Plane8& plane = doc->background_layer()->planes[0];
  // Blocks of 4 x 4 alternate between the two indices: (0, 0) holds 200 and (0, 4) holds 7. The
  // many edges give a blending filter plenty of chances to produce a value in between.
  for (std::int32_t r = 0; r < 16; ++r)
    for (std::int32_t c = 0; c < 16; ++c) plane.row(r)[c] = static_cast<std::uint8_t>((r / 4 + c / 4) % 2 ? 7 : 200);
  History history;
  ASSERT_TRUE(resample(*doc, history, 23, 11, Interp::Bicubic, nullptr));
  const Plane8& out = doc->background_layer()->planes[0];
  std::set<int> seen;
  for (std::int32_t r = 0; r < out.rows; ++r)
    for (std::int32_t c = 0; c < out.cols; ++c) seen.insert(out.row(r)[c]);
  // Indices name palette entries, so an average such as 100 would be an unrelated colour. Bicubic
  // was asked for, but the mode has to win.
  EXPECT_EQ(seen, (std::set<int>{7, 200}));
}

// The new width of 30720 is itself allowed, so only the mask can cause the refusal. Its right edge
// at 101 maps to 101 * 307.2 = 31027.2, rounded up to 31028.
TEST(ImageSize, a_mask_that_would_grow_too_wide_fails_the_whole_step) {
  // The layers' planes are resampled before the masks: they must come back.
  for (int depth : {8, 16}) {
    auto doc = DivuzDocument::create(Mode::RGB, 4, 100, false);
    doc->guides = {{true, 50}};
    PixelLayer* layer = add_empty_pixel_layer(*doc, "Wide mask", {0, 0, 2, 10}, 0);
    layer->mask.emplace();
    ASSERT_TRUE(layer->mask->ensure_covers({0, 0, 1, 101}));
    if (depth == 16) ASSERT_TRUE(convert_depth(*doc, 16));
    doc->background_layer()->planes[0].row(3)[99] = 201;
    // 201 * 257 is 51657, whose high and low bytes are both 201, so the twin still agrees with the
    // 8-bit sample set above.
    if (depth == 16) doc->background_layer()->deep_planes[0].row(3)[99] = 201 * 257;
    History history;
    const std::string before = DocumentState::of(*doc);
    std::string error;
    // A resolution of 300 is passed as well, so the check on dpi below shows that it is not left
    // behind when the step fails.
    EXPECT_FALSE(resample(*doc, history, 4, 30720, Interp::Bilinear, &error, 300));
    EXPECT_EQ(error, "a mask would exceed 30720 px");
    EXPECT_EQ(DocumentState::of(*doc), before) << depth;
    EXPECT_EQ(doc->dpi, 72);
    EXPECT_TRUE(history.steps.empty());
    EXPECT_TRUE(doc->validate());
  }
}

}  // namespace
}  // namespace photodoc::geometry_ops
