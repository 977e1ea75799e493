/*
 * Runs apply_filter and apply_last_filter on small generated scenes and compares samples, error
 * sentences and History steps with what is expected. A scene bundles a document, its History and a
 * pixel layer; a test typically snapshots the layer with bytes_of, applies a filter by id, checks
 * the result and undoes it to get the snapshot back. Expected values come from a second scene
 * built alike, a direct kernel call, or arithmetic in the test. The displacement map and the band
 * budget live outside the scenes, so tests that set them also reset them. Rectangles read top,
 * left, bottom, right.
 */
#include "raster-engine/filters/apply_filter.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/worker_pool.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/filters/driver_rules.h"
#include "raster-engine/kernels/displacement_map.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::args_of;
using testing::bytes_of;
using testing::FilterScene;
using testing::LayerBytes;
using testing::sample_at;

// Displace warps by a map picture: a neutral one moves nothing.
std::shared_ptr<DisplacementMap> neutral_map() {
  auto neutral = std::make_shared<DisplacementMap>();
  neutral->width = neutral->height = 2;
  // 128 stands for no shift, and 4 samples fill the 2 by 2 picture.
  neutral->horizontal.assign(4, 128);
  neutral->vertical.assign(4, 128);
  return neutral;
}

// Runs a table of calls that must fail, then two refusals that do not fit the table. The cases
// share two scenes, so a step left behind by one refusal would also fail the later cases on that
// scene.
TEST(ApplyFilter, refusals_name_what_is_wrong_and_make_no_step) {
  FilterScene rgb(Mode::RGB, 8, 20, 20, true);
  auto group = std::make_unique<GroupLayer>();
  // The document takes ownership of the group; the returned id lets a case aim a pixel filter at a
  // layer that holds no pixels.
  const std::uint64_t group_id = rgb.doc->layers.insert(std::unique_ptr<Layer>(std::move(group)), 0, -1);
  FilterScene indexed(Mode::Indexed, 8, 8, 8, false);
  struct Case {
    FilterScene* scene;
    std::uint64_t layer;
    const char* filter;
    const char* message;
  } cases[] = {
      {&rgb, rgb.id, "gaussian_blurr", "unknown filter id \"gaussian_blurr\""},
      {&indexed, indexed.id, "blur",
       "Could not complete the Blur command because the document is in Indexed mode (filters need a Grayscale, RGB, "
       "CMYK, Lab or Multichannel document)"},
      {&rgb, 999, "blur", "layer not found"},
      {&rgb, group_id, "blur", "the layer is not a pixel layer"},
      {&rgb, rgb.id, "remove_object", "Remove Object needs a selection: select the object to remove first"},
      {&rgb, rgb.id, "liquify",
       "Liquify (channel 0): kernel \"liquify\": liquify: the mesh argument is not base64"},
  };
  // Every case gets this argument set, but only the liquify case gets far enough to decode it: the
  // messages of the other rows show a refusal over the id, mode, layer or selection.
  FilterArgs broken_mesh;
  broken_mesh.strings["mesh"] = "not-a-mesh";
  for (const Case& c : cases) {
    // The snapshot is of the scene's own pixel layer, even where the case names id 999 or the
    // group, so a wrong target is shown to leave that layer alone too.
    const LayerBytes before = bytes_of(c.scene->layer());
    std::string error;
    EXPECT_FALSE(apply_filter(*c.scene->doc, c.scene->history, c.layer, c.filter, broken_mesh, &error)) << c.filter;
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(c.scene->history.steps.empty());
    EXPECT_EQ(bytes_of(c.scene->layer()), before);
  }
  std::string error;
  EXPECT_FALSE(apply_last_filter(*rgb.doc, rgb.history, rgb.id, {}, &error));
  EXPECT_EQ(error, "no filter has been applied yet");
  // The step stays open, which is why this comes last: a later filter call on this History would
  // be refused for that reason and not for its own.
  rgb.history.begin("open");
  EXPECT_FALSE(apply_filter(*rgb.doc, rgb.history, rgb.id, "blur", {}, &error));
  EXPECT_EQ(error, "a History step is already open");
}

// Compares has_kernel with what happens when the filter runs on its default arguments. A fresh
// scene per filter keeps one result from feeding the next. The checks use EXPECT because a failed
// ASSERT would leave the test at once, with the neutral map still set for the tests that follow.
TEST(ApplyFilter, the_catalogue_answers_which_filters_have_a_kernel_and_exactly_those_run) {
  set_displacement_map(neutral_map());
  for (const FilterSpec& spec : effect_catalog()) {
    FilterScene scene(Mode::RGB, 8, 12, 12, true);
    // Remove Object needs pixels around its hole to fill from.
    scene.select(spec.id == "remove_object" ? IRect{3, 3, 9, 9} : IRect{0, 0, 12, 12});
    std::string error;
    const bool ran = apply_filter(*scene.doc, scene.history, scene.id, spec.id, default_args(spec), &error);
    if (has_kernel(spec.id)) {
      EXPECT_TRUE(ran) << spec.id << ": " << error;
    } else {
      EXPECT_FALSE(ran) << spec.id << " runs, yet the catalogue says it has no kernel";
      EXPECT_NE(error.find(spec.label + " is not available yet"), std::string::npos) << spec.id << ": " << error;
    }
  }
  set_displacement_map(nullptr);
  // Ids are matched exactly, so one that differs only in capitals has no kernel.
  for (const char* id : {"", "no_such_filter", "Gaussian_Blur"}) EXPECT_FALSE(has_kernel(id)) << id;
}

// Crosses the catalogue with 4 modes and 2 depths, 8 runs per filter, and accepts two outcomes:
// success with at most one step and no error text, or a refusal with a sentence, no step and an
// unchanged layer.
TEST(ApplyFilter, every_filter_at_every_depth_and_mode_ends_in_one_step_or_a_sentence) {
  set_displacement_map(neutral_map());
  std::vector<std::string> without_kernel;
  for (const FilterSpec& spec : effect_catalog()) {
    if (!has_kernel(spec.id)) without_kernel.push_back(spec.id);
    for (const Mode mode : {Mode::RGB, Mode::Grayscale, Mode::CMYK, Mode::Lab})
      for (const int depth : {8, 16}) {
        FilterScene scene(mode, depth, 14, 16, true);
        // The hole covers rows 4 to 9 and columns 4 to 10 of a 14 by 16 layer, which leaves pixels
        // on all four sides to fill from.
        if (spec.id == "remove_object") scene.select({4, 4, 10, 11});
        const LayerBytes before = bytes_of(scene.layer());
        std::string error;
        const bool ran = apply_filter(*scene.doc, scene.history, scene.id, spec.id, default_args(spec), &error);
        const std::string where = spec.id + " in " + mode_name(mode) + " at " + std::to_string(depth) + " bits";
        if (ran) {
          // At most one, not exactly one: a filter whose defaults change nothing may succeed
          // without recording a step.
          EXPECT_LE(scene.history.steps.size(), 1u) << where;
          EXPECT_TRUE(error.empty()) << where << ": " << error;
          if (depth == 16) EXPECT_TRUE(scene.layer().deep_planes_consistent()) << where;
        } else {
          EXPECT_FALSE(error.empty()) << where << " refused without a sentence";
          EXPECT_TRUE(scene.history.steps.empty()) << where;
          EXPECT_EQ(bytes_of(scene.layer()), before) << where;
        }
        // A filter with a kernel may still refuse a mode or depth, but not with the sentence kept
        // for filters that lack one.
        if (has_kernel(spec.id))
          EXPECT_EQ(error.find("is not available yet"), std::string::npos) << where << ": " << error;
      }
  }
  set_displacement_map(nullptr);
  // A catalogue entry added without a kernel fails here, although the previous test accepts it as
  // long as the refusal is worded properly.
  EXPECT_TRUE(without_kernel.empty()) << "every filter has its kernel";
}

TEST(ApplyFilter, nothing_to_do_returns_true_without_a_step) {
  FilterScene scene(Mode::RGB, 8, 20, 30, true);
  const LayerBytes before = bytes_of(scene.layer());
  std::string error;
  // A shift of 0.4 comes to no whole pixel, so the layer would stay as it is and the call succeeds
  // with nothing to undo.
  EXPECT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "offset", args_of({{"horizontal", 0.4}}), &error));
  // Rows and columns 40 to 49 lie outside the 20 by 30 layer. For remove_object that is nothing to
  // do, unlike having no selection at all, which is refused.
  scene.select({40, 40, 50, 50});
  EXPECT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "remove_object", {}, &error));
  EXPECT_TRUE(scene.history.steps.empty());
  EXPECT_EQ(bytes_of(scene.layer()), before);
}

// Filters one scene whole and an identical one through a feathered selection, then predicts the
// second from the first. They agree only if the kernel sees the pixels beyond the selection's edge
// as it does on the whole layer, with the mask applied to its result.
TEST(ApplyFilter, one_step_changes_only_the_selection_and_a_feathered_one_blends_by_its_mask) {
  for (const char* filter : {"gaussian_blur", "sharpen", "find_edges", "unsharp_mask", "custom", "facet"}) {
    FilterScene whole(Mode::RGB, 8, 40, 50, false);
    FilterArgs args = default_args(*find_filter(filter));
    args.values["radius"] = 2;
    std::string error;
    ASSERT_TRUE(apply_filter(*whole.doc, whole.history, whole.id, filter, args, &error)) << error;
    ASSERT_EQ(whole.history.steps.size(), 1u);
    EXPECT_EQ(whole.history.steps[0]->label, find_filter(filter)->label);

    FilterScene part(Mode::RGB, 8, 40, 50, false);
    const LayerBytes before = bytes_of(part.layer());
    const IRect sel{5, 8, 30, 41};
    part.select_feathered(sel);
    ASSERT_TRUE(apply_filter(*part.doc, part.history, part.id, filter, args, &error)) << error;
    for (std::size_t k = 0; k < 3; ++k)
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
          const int old = before.planes[k][static_cast<std::size_t>(y * 50 + x)];
          // The mask has its own origin at the selection's top left: layer row 5, column 8 reads
          // mask row 0, column 0. Outside the rectangle there is no mask sample to read, and the
          // coverage is 0.
          const int m = y >= sel.top && y < sel.bottom && x >= sel.left && x < sel.right
                            ? part.doc->selection.mask->row(y - sel.top)[x - sel.left]
                            : 0;
          const int filtered = sample_at(whole.layer(), k, y, x);
          // Coverage 0 gives back the old sample and 255 the filtered one, both exactly; the added
          // 127 rounds to nearest. With old 100, filtered 200 and m 128 the sum is 12700 + 25600 +
          // 127 = 38427, and dividing by 255 gives 150.
          ASSERT_EQ(sample_at(part.layer(), k, y, x), ((255 - m) * old + m * filtered + 127) / 255)
              << filter << " plane " << k << " at " << y << "," << x;
        }
    ASSERT_TRUE(part.history.undo(*part.doc));
    EXPECT_EQ(bytes_of(part.layer()), before) << filter;
  }
}

// Where paint touches an edge the spread of the blur would be cut off, so the layer must grow to
// hold it. Undo then has to take back the bounds as well as the samples, and redo has to reach the
// same bytes again.
TEST(ApplyFilter, a_blur_grows_a_layer_whose_paint_reaches_its_edge_and_undo_restores_bounds_and_bytes) {
  FilterScene scene(Mode::RGB, 8, 60, 80, true);
  PixelLayer& layer = scene.layer();
  layer.alpha->fill(0);
  layer.alpha->fill_rect({20, 0, 30, 10}, 255);  // paint touching the left edge
  const LayerBytes before = bytes_of(layer);
  std::string error;
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "gaussian_blur", args_of({{"radius", 3}}), &error))
      << error;
  const std::int32_t margin = 13;  // the kernel radius of sigma 3
  // The layer grows by 13 + 64 = 77 on all four sides, though the paint touches just the left one:
  // rows 0 to 59 become -77 to 136, and columns 0 to 79 become -77 to 156.
  EXPECT_EQ(layer.bounds, (IRect{-margin - 64, -margin - 64, 60 + margin + 64, 80 + margin + 64}));
  // Coordinates keep their old origin after the growth, so column -3 is new ground beside the
  // painted rows 20 to 29. Plane 3 is the alpha, after the three colour planes.
  EXPECT_GT(sample_at(layer, 3, 25, -3), 0);  // the blur spread past the old edge
  const LayerBytes after = bytes_of(layer);
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(bytes_of(scene.layer()), before);
  ASSERT_TRUE(scene.history.redo(*scene.doc));
  EXPECT_EQ(bytes_of(scene.layer()), after);

  // Transparent edges, or the Background, keep their bounds.
  FilterScene inner(Mode::RGB, 8, 60, 80, true);
  inner.layer().alpha->fill(0);
  // The paint begins 20 pixels in from the nearest edges, farther than the blur's reach of 13, so
  // its spread fits without growth.
  inner.layer().alpha->fill_rect({20, 20, 30, 30}, 255);
  ASSERT_TRUE(apply_filter(*inner.doc, inner.history, inner.id, "gaussian_blur", args_of({{"radius", 3}}), &error));
  EXPECT_EQ(inner.layer().bounds, (IRect{0, 0, 60, 80}));
  FilterScene background(Mode::RGB, 8, 60, 80, false);
  ASSERT_TRUE(apply_filter(*background.doc, background.history, background.id, "gaussian_blur", args_of({{"radius", 3}}), &error));
  EXPECT_EQ(background.layer().bounds, (IRect{0, 0, 60, 80}));
}

TEST(ApplyFilter, blurs_work_premultiplied_so_transparent_colour_does_not_bleed) {
  FilterScene scene(Mode::RGB, 8, 30, 30, true);
  PixelLayer& layer = scene.layer();
  layer.alpha->fill(0);
  layer.alpha->fill_rect({0, 0, 30, 15}, 255);
  layer.planes[0].fill(0);
  layer.planes[1].fill(255);  // hidden green everywhere
  // Columns 0 to 14 become opaque red; from column 15 on, green stays under alpha 0.
  layer.planes[0].fill_rect({0, 0, 30, 15}, 255);
  layer.planes[1].fill_rect({0, 0, 30, 15}, 0);
  std::string error;
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "blur_more", {}, &error)) << error;
  // The average is weighted by alpha: the hidden green has weight 0 and the paint to the left full
  // weight, so the colour stays pure red and the spread shows in the alpha. An unweighted average
  // would mix green in here.
  EXPECT_EQ(sample_at(layer, 0, 10, 15), 255);  // just outside the paint: red, partly transparent
  EXPECT_EQ(sample_at(layer, 1, 10, 15), 0);
  EXPECT_GT(sample_at(layer, 3, 10, 15), 0);
  EXPECT_LT(sample_at(layer, 3, 10, 14), 255);
}

TEST(ApplyFilter, sixteen_bit_documents_filter_the_twins_and_derive_the_bytes) {
  FilterScene scene(Mode::RGB, 16, 32, 40, false);
  PixelLayer& layer = scene.layer();
  std::vector<Plane16> originals;
  // The filter changes the deep planes, so the direct kernel call that computes the expected
  // samples needs copies taken beforehand.
  for (const Plane16& p : layer.deep_planes) originals.push_back(p.clone());
  const LayerBytes before = bytes_of(layer);
  std::string error;
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "gaussian_blur", args_of({{"radius", 1.5}}), &error));
  for (std::size_t k = 0; k < 3; ++k) {
    Plane16 expected = Plane16::allocate(32, 40);
    ASSERT_TRUE(fast::run_kernel_sigma(fast::to_view(originals[k]), fast::to_view(expected), {0, 0, 32, 40}, 1.5, nullptr));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(layer.deep_planes[k].row(y)[x], expected.row(y)[x]);
        // The byte is the high half of the 16-bit result, not a separate blur of the old bytes: a
        // sample of 40000 gives 40000 >> 8 = 156.
        ASSERT_EQ(layer.planes[k].row(y)[x], expected.row(y)[x] >> 8);
      }
  }
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(bytes_of(scene.layer()), before);

  // A filter without a 16-bit kernel runs on the bytes; the twins follow them.
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "palettize", args_of({{"colors", 4}}), &error)) << error;
  // Only the high half is compared, because a result computed on bytes says nothing about the low
  // half.
  for (int x = 0; x < 40; ++x) EXPECT_EQ(layer.deep_planes[1].row(7)[x] >> 8, layer.planes[1].row(7)[x]);
}

// How the work is shared out must not show in the samples, even where a kernel reads neighbours
// that another worker handles.
TEST(ApplyFilter, the_same_bytes_come_out_with_one_and_sixteen_workers) {
  for (const char* filter : {"gaussian_blur", "unsharp_mask", "despeckle"}) {
    std::vector<LayerBytes> results;
    for (int workers : {1, 16}) {
      // The budget outlasts the loop. The filter call is checked with EXPECT, so a failure still
      // reaches the line that sets the budget back to 0.
      platform::set_band_budget(workers);
      FilterScene scene(Mode::RGB, 8, 300, 700, true);
      std::string error;
      EXPECT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, filter, args_of({{"radius", 4}}), &error)) << error;
      results.push_back(bytes_of(scene.layer()));
    }
    platform::set_band_budget(0);
    EXPECT_EQ(results[0], results[1]) << filter;
  }
}

// Pages of [data, data + bytes) not yet backed by memory.
std::size_t unbacked_pages(const void* data, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // mincore takes a page-aligned address, so the start is rounded down; the mask works because a
  // page size is a power of two.
  const auto first = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
  // One entry per page, rounded up so that a partly used last page counts. With 4096-byte pages,
  // data at 4100 and 5000 bytes, first is 4096 and end is 9100; the span of 5004 needs 2 entries.
  std::vector<unsigned char> resident((end - first + page - 1) / page);
  // When the query fails the whole range is reported as missing, so a caller that expects 0 fails
  // instead of passing unmeasured.
  if (::mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0) return resident.size();
  std::size_t missing = 0;
  // The low bit of an entry tells whether the page is in memory; the other bits carry no
  // dependable meaning and are masked off.
  for (unsigned char r : resident) missing += (r & 1) == 0 ? 1 : 0;
  return missing;
}

// Kernels write their result in column strips from every worker: the
// driver's result planes come backed, in rows, and zeroed.
TEST(ApplyFilter, result_planes_are_backed_and_zero_before_a_kernel_writes_them) {
  Plane8 bytes = result_plane8(1500, 1400);
  ASSERT_TRUE(bytes.has_data());
  // This has to be measured before the rows are read below, because reading a page brings it in
  // and would hide a plane that came unbacked. Using the stride includes any padding at the row
  // ends.
  EXPECT_EQ(unbacked_pages(bytes.data, static_cast<std::size_t>(bytes.stride) * bytes.rows), 0u);
  Plane16 deep = result_plane16(1500, 1400);
  ASSERT_TRUE(deep.has_data());
  // sample_count counts 16-bit samples, so it is scaled to bytes.
  EXPECT_EQ(unbacked_pages(deep.data, deep.sample_count() * sizeof(std::uint16_t)), 0u);
  // The first, a middle and the last of the 1500 rows are sampled. Samples are unsigned, so a
  // maximum of 0 means the whole row is zero.
  for (int y : {0, 749, 1499}) {
    EXPECT_EQ(*std::max_element(bytes.row(y), bytes.row(y) + bytes.cols), 0);
    EXPECT_EQ(*std::max_element(deep.row(y), deep.row(y) + deep.cols), 0);
  }
  // Small ones come from the heap as before.
  EXPECT_TRUE(result_plane8(3, 5).has_data());
  EXPECT_TRUE(result_plane16(3, 5).has_data());
}

// A whole-layer filter without a selection hands each result plane to the
// layer instead of copying it in; the bytes are those a selection of
// everything blends in, and undo and redo hold.
TEST(ApplyFilter, a_whole_layer_result_replaces_each_plane_and_undo_and_redo_hold) {
  // A blur grows a transparent layer past a selection's reach, so that one
  // is compared on the Background only.
  const std::pair<const char*, bool> cases[] = {{"gaussian_blur", false}, {"despeckle", false}, {"despeckle", true}};
  for (const auto& [filter, transparent] : cases) {
    FilterScene scene(Mode::RGB, 8, 90, 130, transparent);
    const LayerBytes before = bytes_of(scene.layer());
    FilterScene selected(Mode::RGB, 8, 90, 130, transparent);
    selected.select_feathered({0, 0, 90, 130});
    // The feathered selection brings a mask, and filling it with 255 makes the blend run at full
    // coverage. There it yields the filtered sample exactly, so both roads must agree to the byte.
    selected.doc->selection.mask->fill(255);
    std::string error;
    ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, filter, args_of({{"radius", 3}}), &error)) << error;
    ASSERT_TRUE(apply_filter(*selected.doc, selected.history, selected.id, filter, args_of({{"radius", 3}}), &error))
        << error;
    const LayerBytes after = bytes_of(scene.layer());
    EXPECT_EQ(after, bytes_of(selected.layer())) << filter << transparent;
    // Without this check, undo and redo would also seem to hold for a filter that did nothing.
    EXPECT_NE(after, before) << filter;
    ASSERT_TRUE(scene.history.undo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), before) << filter << transparent;
    ASSERT_TRUE(scene.history.redo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), after) << filter << transparent;
  }
}

TEST(ApplyFilter, edge_filters_invert_colour_and_keep_alpha_as_computed) {
  FilterScene scene(Mode::Grayscale, 8, 10, 10, true);
  // Constant planes have no edges, so the kernel gives 0 for both and the results differ by the
  // inversion alone. With a single colour plane in Grayscale, the alpha is plane 1.
  scene.layer().planes[0].fill(90);
  scene.layer().alpha->fill(200);
  std::string error;
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "find_edges", {}, &error));
  EXPECT_EQ(sample_at(scene.layer(), 0, 4, 4), 255);  // no edge: 0, inverted
  EXPECT_EQ(sample_at(scene.layer(), 1, 4, 4), 0);    // alpha: no edge, not inverted
}

TEST(ApplyFilter, noise_seeds_decide_repeatability_and_plane_differences) {
  auto noisy = [](FilterArgs args) {
    FilterScene scene(Mode::RGB, 8, 16, 16, false);
    // The planes start out equal, so a difference between them afterwards can come from the noise
    // alone.
    for (Plane8& p : scene.layer().planes) p.fill(128);
    std::string error;
    EXPECT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "add_noise", args, &error)) << error;
    return bytes_of(scene.layer());
  };
  // Without a seed two runs must differ; with the same seed, below, they must repeat.
  EXPECT_NE(noisy({}), noisy({}));
  const LayerBytes seven = noisy(args_of({{"seed", 7}, {"amount", 50}}));
  EXPECT_EQ(seven, noisy(args_of({{"seed", 7}, {"amount", 50}})));
  EXPECT_NE(seven.planes[0], seven.planes[1]);
  const LayerBytes mono = noisy(args_of({{"seed", 7}, {"amount", 50}, {"monochromatic", 1}}));
  EXPECT_EQ(mono.planes[0], mono.planes[1]);
  // The seed gives the first plane the same noise in both settings; monochromatic repeats that
  // noise in the second plane instead of drawing another.
  EXPECT_EQ(mono.planes[0], seven.planes[0]);
}

TEST(ApplyFilter, a_channel_mask_scales_the_coverage_and_last_filter_repeats) {
  FilterScene scene(Mode::Grayscale, 8, 12, 12, false);
  AlphaChannel mask;
  mask.name = "Depth";
  mask.plane = Plane8::allocate(12, 12, 0);
  // Coverage is full in columns 0 to 5 and zero in 6 to 11, so column 9 must keep its samples.
  // With the inverse set, further down, column 2 must keep them instead.
  mask.plane.fill_rect({0, 0, 12, 6}, 255);
  scene.doc->alpha_channels.push_back(std::move(mask));
  const LayerBytes before = bytes_of(scene.layer());
  FilterArgs args;
  args.strings["__depth_channel"] = "depth";  // no exact name: matched ignoring case
  std::string error;
  const LastFilter last{"sharpen_more", args};
  ASSERT_TRUE(apply_last_filter(*scene.doc, scene.history, scene.id, last, &error)) << error;
  EXPECT_EQ(scene.history.steps.back()->label, "Sharpen More");
  for (int y = 0; y < 12; ++y) {
    EXPECT_EQ(sample_at(scene.layer(), 0, y, 9), before.planes[0][static_cast<std::size_t>(y * 12 + 9)]);
  }
  EXPECT_NE(bytes_of(scene.layer()), before);

  args.values["__depth_inverse"] = 1;
  // Undone first, so that the second run starts from the samples held in before.
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "sharpen_more", args, &error));
  for (int y = 0; y < 12; ++y) EXPECT_EQ(sample_at(scene.layer(), 0, y, 2), before.planes[0][static_cast<std::size_t>(y * 12 + 2)]);
}

TEST(ApplyFilter, a_16_bit_offset_fills_with_the_background_colour_at_16_bits_and_undoes) {
  FilterScene scene(Mode::RGB, 16, 12, 20, false);
  const LayerBytes before = bytes_of(scene.layer());
  FilterArgs args = args_of({{"horizontal", 5}, {"vertical", -2}});
  args.background = {10, 20, 250};
  std::string error;
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "offset", args, &error)) << error;
  const PixelLayer& layer = scene.layer();
  for (std::size_t k = 0; k < 3; ++k)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) {
        // Moving 5 right and 2 up leaves columns 0 to 4 and rows 10 and 11 without a source;
        // elsewhere row y, column x comes from row y + 2, column x - 5.
        const bool filled = x < 5 || y >= 10;
        // Multiplying by 257 puts the byte in both halves, so 255 becomes 65535 and the high half
        // is the colour again: 250 becomes 64250, and 64250 >> 8 is 250.
        const std::uint16_t expected =
            filled ? static_cast<std::uint16_t>(257 * args.background[k])
                   : before.deep[k][static_cast<std::size_t>((y + 2) * 20 + x - 5)];
        ASSERT_EQ(layer.deep_planes[k].row(y)[x], expected) << k << " " << y << "," << x;
        ASSERT_EQ(layer.planes[k].row(y)[x], expected >> 8);
      }
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(bytes_of(scene.layer()), before);
}

TEST(ApplyFilter, local_contrast_takes_the_luminance_road_in_rgb) {
  // Every colour plane moves by the change Local Contrast makes to the
  // luminance, so the differences between planes survive where nothing clips.
  FilterScene scene(Mode::RGB, 8, 40, 40, false);
  const LayerBytes before = bytes_of(scene.layer());
  std::string error;
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "local_contrast", {}, &error)) << error;
  const LayerBytes after = bytes_of(scene.layer());
  int compared = 0;
  for (std::size_t i = 0; i < after.planes[0].size(); ++i) {
    auto moved = [&](int p) { return after.planes[p][i] - before.planes[p][i]; };
    auto clipped = [&](int p) { return after.planes[p][i] == 0 || after.planes[p][i] == 255; };
    // A plane that ended at 0 or 255 may have moved less than the others, so its pixel cannot be
    // compared.
    if (clipped(0) || clipped(1) || clipped(2)) continue;
    EXPECT_EQ(moved(0), moved(1)) << i;
    EXPECT_EQ(moved(0), moved(2)) << i;
    ++compared;
  }
  // More than half of the 1600 pixels must have been compared, or the loop could pass by skipping
  // them.
  EXPECT_GT(compared, 800);
  EXPECT_NE(after, before);
}

TEST(ApplyFilter, lens_blur_reads_its_depth_from_an_alpha_channel_or_the_transparency) {
  // A depth equal to the focal distance keeps every pixel sharp; far depth
  // blurs. The depth channel is found by its number.
  FilterScene scene(Mode::RGB, 8, 24, 30, false);
  AlphaChannel depth;
  depth.name = "Depth";
  depth.plane = Plane8::allocate(24, 30, 180);
  scene.doc->alpha_channels.push_back(std::move(depth));
  const LayerBytes before = bytes_of(scene.layer());
  std::string error;
  // Source 3 takes an alpha channel by its index. That channel is a constant 180, the same as the
  // focal distance, so no pixel is out of focus.
  const FilterArgs sharp = args_of({{"radius", 5}, {"depth_source", 3}, {"depth_channel", 0}, {"focal_distance", 180}});
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "lens_blur", sharp, &error)) << error;
  EXPECT_EQ(bytes_of(scene.layer()), before);
  // A channel number beyond the document's channels: no depth, the whole radius.
  const FilterArgs missing = args_of({{"radius", 5}, {"depth_source", 3}, {"depth_channel", 4}, {"focal_distance", 180}});
  // The sharp run left the layer as it was, so before still describes the starting point of this
  // one.
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "lens_blur", missing, &error)) << error;
  EXPECT_NE(bytes_of(scene.layer()), before);

  // Transparency as depth: opaque pixels stay sharp at focal distance 255.
  FilterScene layered(Mode::RGB, 8, 24, 30, true);
  // Alpha 255 everywhere makes the depth constant and equal to the focal distance passed below.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) layered.layer().alpha->row(y)[x] = 255;
  const LayerBytes opaque = bytes_of(layered.layer());
  ASSERT_TRUE(apply_filter(*layered.doc, layered.history, layered.id, "lens_blur",
                           args_of({{"radius", 6}, {"depth_source", 1}, {"focal_distance", 255}}), &error))
      << error;
  EXPECT_EQ(bytes_of(layered.layer()), opaque);
}

TEST(ApplyFilter, lighting_effects_lights_a_relief_of_the_chosen_channel) {
  // The two scenes are built alike, so the texture argument alone accounts for a difference
  // between them.
  FilterScene flat(Mode::RGB, 8, 30, 30, false), bumped(Mode::RGB, 8, 30, 30, false);
  std::string error;
  ASSERT_TRUE(apply_filter(*flat.doc, flat.history, flat.id, "lighting_effects", args_of({{"texture", 0}}), &error))
      << error;
  ASSERT_TRUE(
      apply_filter(*bumped.doc, bumped.history, bumped.id, "lighting_effects", args_of({{"texture", 2}}), &error))
      << error;
  EXPECT_NE(bytes_of(flat.layer()), bytes_of(bumped.layer()));
  // Coloured lights light each RGB plane with its own component.
  FilterScene grey(Mode::RGB, 8, 20, 20, false);
  // Three equal planes of 150 have no colour of their own, so blue ending above red can come only
  // from the light.
  for (Plane8& p : grey.layer().planes)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) p.row(y)[x] = 150;
  ASSERT_TRUE(apply_filter(*grey.doc, grey.history, grey.id, "lighting_effects",
                           args_of({{"preset", 2}, {"ambience", -100}}), &error))
      << error;  // Blue Omni
  EXPECT_GT(sample_at(grey.layer(), 2, 10, 10), sample_at(grey.layer(), 0, 10, 10));
}

}  // namespace
}  // namespace photodoc::filters
