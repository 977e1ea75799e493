/*
 * Runs the filters that need several colour planes at once, and a few neighbours, through the real
 * entry points: apply_filter on layers, apply_to_plane on single channels, preview_into for
 * previews and run_plane for refusals. A shared table of filter ids and arguments feeds the tests
 * on selection, worker count and bit depth, so a new row is covered by those three together. Each
 * scene is painted with the same structure first, which makes results from separate scenes
 * comparable. One test changes the global band budget and has to put it back.
 */
#include "raster-engine/filters/joint_filters.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <tuple>

#include "platform/worker_pool.h"
#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/filters/apply_to_plane.h"
#include "raster-engine/filters/filter_preview.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::args_of;
using testing::bytes_of;
using testing::FilterScene;
using testing::LayerBytes;
using testing::samples_of;

// A layer with smooth structure under its grain, so that the enhance and
// deblur filters have something to work on.
void paint_structure(FilterScene& scene) {
  // Cells of 8x8 pixels alternate between 70 and 170, each plane is 10 brighter than the one
  // before, and the grain adds at most 15. The brightest sample of a three-plane layer is
  // therefore 170 + 20 + 15 = 205, well inside a byte. Only the 8-bit planes are painted, and the
  // alpha plane is left as the scene made it.
  PixelLayer& px = scene.layer();
  for (std::size_t p = 0; p < px.planes.size(); ++p)
    for (int y = 0; y < px.planes[p].rows; ++y)
      for (int x = 0; x < px.planes[p].cols; ++x)
        px.planes[p].row(y)[x] = static_cast<std::uint8_t>(
            ((x / 8 + y / 8) % 2 ? 170 : 70) + static_cast<int>(p) * 10 + testing::busy_sample(y, x) % 16);
}

// One filter call with the promises it must keep. The two flags are read by the selection test
// alone; the other tests use just the id and the arguments.
struct FilterRun {
  const char* id;
  FilterArgs args;
  bool keeps_alpha = true;  // joint filters and Descreen leave the alpha plane alone
  bool changes = true;      // false: a sharp picture has no blur to find
};

// Built once on first use and shared by reference. Filters with several methods or styles appear
// more than once, since each setting may take a different path through the kernel.
const std::vector<FilterRun>& enhance_runs() {
  static const std::vector<FilterRun> runs = {
      {"remove_object", args_of({{"method", 1}})},
      {"remove_object", args_of({{"method", 2}})},
      {"remove_object", args_of({{"method", 3}, {"patch", 5}, {"sample", 12}})},
      {"clarity", args_of({{"amount", 80}, {"radius", 8}})},
      {"texture", args_of({{"amount", -60}, {"radius", 3}})},
      {"dehaze", args_of({{"amount", 70}, {"radius", 4}})},
      {"descreen", args_of({{"screen", 4}, {"peak_count", 1}, {"peak0_fx", 0.125}, {"peak0_fy", 0.125}, {"radius", 20}})},
      {"smart_sharpen", args_of({{"amount", 150}, {"radius", 1.5}, {"fade_shadow", 40}}), false},
      {"deblur", args_of({{"mode", 1}, {"size", 1.5}}), false},
      {"deblur", args_of({{"mode", 0}, {"size", 3}}), false, false},
      {"palettize", args_of({{"colors", 4}, {"dither", 0}})},
      {"dither", args_of({{"output", 1}, {"levels", 2}})},
      {"denoise", args_of({{"strength", 8}, {"reduce_color_noise", 80}})},
      {"denoise", args_of({{"remove_jpeg_artifact", 1}, {"strength", 3}, {"sharpen_details", 60}})},
      {"reduce_jpeg_artifacts", args_of({{"blockiness", 100}, {"ringing", 100}}), false},
      {"oil_paint", args_of({{"scale", 0.5}})},
      {"oil_paint", args_of({{"shine", 4}, {"bristle_detail", 8}, {"seed", 9}})},
      {"cartoon", args_of({{"smoothing", 3}, {"levels", 6}})},
      {"line_art", args_of({{"style", 0}})},
      {"line_art", args_of({{"style", 2}, {"tone", 60}, {"sigma", 1.5}})},
      {"watercolor", args_of({{"seed", 7}})},
      {"skin_smoothing", args_of({{"amount", 80}, {"radius", 5}}), false},
      {"red_eye", args_of({{"pupil_size", 100}}), true, false},  // grey-ish planes are never red
  };
  return runs;
}

// Three promises are checked per row of the table: the alpha plane stays where keeps_alpha says
// so, something changes where changes says so, and pixels outside the selection are left exact.
TEST(JointFilters, colour_planes_change_together_and_alpha_stays) {
  for (const FilterRun& run : enhance_runs()) {
    FilterScene scene(Mode::RGB, 8, 48, 56, true);
    paint_structure(scene);
    // Rectangles are top, left, bottom, right with the last two exclusive: rows 10 to 29 and
    // columns 12 to 35.
    scene.select({10, 12, 30, 36});
    const LayerBytes before = bytes_of(scene.layer());
    std::string error;
    ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, run.id, run.args, &error)) << run.id << ": " << error;
    const LayerBytes after = bytes_of(scene.layer());
    // Equal bounds are needed before anything else, because the loop below indexes the old bytes
    // as y * 56 + x at the same positions.
    ASSERT_EQ(after.bounds, before.bounds) << run.id;
    // The layer was made with alpha, and bytes_of lists it after the three colour planes, at index
    // 3.
    if (run.keeps_alpha) EXPECT_TRUE(after.planes[3] == before.planes[3]) << run.id << " changed the alpha plane";
    if (run.changes) EXPECT_FALSE(after.planes == before.planes) << run.id << " changed nothing";
    // Outside the selection nothing moves.
    const PixelLayer& px = scene.layer();
    for (std::size_t p = 0; p < 3; ++p)
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 56; ++x)
          if (y < 10 || y >= 30 || x < 12 || x >= 36)
            ASSERT_EQ(px.planes[p].row(y)[x], before.planes[p][static_cast<std::size_t>(y) * 56 + x]) << run.id;
  }
}

TEST(JointFilters, palettize_and_colour_dither_see_all_planes_at_once) {
  FilterScene scene(Mode::RGB, 8, 32, 32, false);
  std::string error;
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "palettize", args_of({{"colors", 4}, {"dither", 0}}), &error))
      << error;
  // Collects whole RGB triples. Four levels chosen separately per plane could combine into as many
  // as 64 triples, so a limit of 4 proves that the planes were quantised together.
  std::set<std::tuple<int, int, int>> colours;
  const PixelLayer& px = scene.layer();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) colours.emplace(px.planes[0].row(y)[x], px.planes[1].row(y)[x], px.planes[2].row(y)[x]);
  EXPECT_LE(colours.size(), 4u);  // one palette of colours, not four levels per plane

  FilterScene dithered(Mode::RGB, 8, 32, 32, false);
  ASSERT_TRUE(apply_filter(*dithered.doc, dithered.history, dithered.id, "dither", args_of({{"output", 1}}), &error));
  const LayerBytes b = bytes_of(dithered.layer());
  // With output 1 the three planes must come out identical, which holds only if one decision per
  // pixel is written to all of them.
  EXPECT_EQ(b.planes[0], b.planes[1]);
  EXPECT_EQ(b.planes[1], b.planes[2]);
}

// The whole layer must match bit for bit between one worker and sixteen, so band borders may not
// influence a result.
TEST(JointFilters, results_do_not_depend_on_the_number_of_workers) {
  for (const FilterRun& run : enhance_runs()) {
    std::vector<LayerBytes> results;
    for (int budget : {1, 16}) {
      // The budget is global to the process, so it is set before each scene is filtered.
      platform::set_band_budget(budget);
      FilterScene scene(Mode::RGB, 8, 64, 72, false);
      paint_structure(scene);
      scene.select({6, 8, 50, 60});
      std::string error;
      // This is an EXPECT on purpose of flow: the loop goes on after a failure and still reaches
      // the line that resets the budget.
      EXPECT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, run.id, run.args, &error)) << error;
      results.push_back(bytes_of(scene.layer()));
    }
    platform::set_band_budget(0);
    EXPECT_TRUE(results[0] == results[1]) << run.id;
  }
}

// Runs each filter on two scenes with the same picture at different depths. A difference of 1 at
// the high byte is allowed, since the deep path may round at a finer step.
TEST(JointFilters, sixteen_bit_documents_match_eight_bit_ones_at_the_high_byte) {
  for (const FilterRun& run : enhance_runs()) {
    FilterScene eight(Mode::RGB, 8, 40, 44, false), deep(Mode::RGB, 16, 40, 44, false);
    paint_structure(eight);
    paint_structure(deep);
    // Painting filled just the 8-bit planes, so the deep ones are filled here. Multiplying by 257
    // repeats the byte: 170 becomes 43690, or 0xAAAA, whose high byte is 170 again.
    PixelLayer& d = deep.layer();
    for (std::size_t p = 0; p < d.planes.size(); ++p)
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 44; ++x) d.deep_planes[p].row(y)[x] = static_cast<std::uint16_t>(d.planes[p].row(y)[x] * 257);
    eight.select({4, 4, 36, 40});
    deep.select({4, 4, 36, 40});
    std::string error;
    ASSERT_TRUE(apply_filter(*eight.doc, eight.history, eight.id, run.id, run.args, &error)) << error;
    ASSERT_TRUE(apply_filter(*deep.doc, deep.history, deep.id, run.id, run.args, &error)) << error;
    const PixelLayer& e = eight.layer();
    for (std::size_t p = 0; p < 3; ++p)
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 44; ++x)
          ASSERT_NEAR(d.deep_planes[p].row(y)[x] >> 8, e.planes[p].row(y)[x], 1) << run.id << " @" << y << "," << x;
  }
}

// Applies to one scene and previews on its twin, then compares whole planes, so the untouched area
// outside the selection has to appear in the preview as well.
TEST(JointFilters, previews_show_what_applying_makes) {
  for (const char* id : {"remove_object", "clarity", "palettize", "denoise", "oil_paint"}) {
    FilterScene applied(Mode::RGB, 8, 36, 40, false), previewed(Mode::RGB, 8, 36, 40, false);
    paint_structure(applied);
    paint_structure(previewed);
    applied.select({8, 8, 24, 30});
    previewed.select({8, 8, 24, 30});
    // One set of arguments serves five filters: method is there for remove_object, amount for
    // clarity and colors for palettize.
    const FilterArgs args = args_of({{"method", 1}, {"amount", 60}, {"colors", 6}});
    std::string error;
    ASSERT_TRUE(apply_filter(*applied.doc, applied.history, applied.id, id, args, &error)) << error;
    std::vector<Plane8> planes;
    std::optional<Plane8> alpha;
    ASSERT_TRUE(preview_into(*previewed.doc, previewed.id, id, args, {0, 0, 36, 40}, planes, alpha, &error, nullptr)) << error;
    ASSERT_EQ(planes.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p) EXPECT_TRUE(samples_of(planes[p]) == samples_of(applied.layer().planes[p])) << id;
  }
}

// The channel is a ramp of 4 per column, so the right filling for the hole is known at every
// pixel. Rows and columns 12 to 17 are overwritten with 255 as the object to remove.
TEST(JointFilters, remove_object_on_one_channel_fills_the_selection_only) {
  FilterScene scene(Mode::RGB, 8, 30, 30, false);
  AlphaChannel channel;
  channel.name = "Mask";
  channel.plane = Plane8::allocate(30, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) channel.plane.row(y)[x] = static_cast<std::uint8_t>(4 * x);
  scene.doc->alpha_channels.push_back(std::move(channel));
  // Taken after the push_back, because the local channel has been moved from and the edit must
  // reach the document's own plane.
  Plane8& plane = scene.doc->alpha_channels[0].plane;
  for (int y = 12; y < 18; ++y)
    for (int x = 12; x < 18; ++x) plane.row(y)[x] = 255;  // the object
  // The selection is one pixel wider than the object on each side, so its border lies on clean
  // ramp values and no 255 remains next to the fill.
  scene.select({11, 11, 19, 19});
  std::string error;
  ASSERT_TRUE(apply_to_plane(*scene.doc, scene.history, 0, make_edit_target(kAlphaChannelTarget, 0), plane,
                             {0, 0, 30, 30}, "remove_object", args_of({{"method", 1}}), &error))
      << error;
  // Column 15 should read about 60 after the fill, where the object had 255. The loop covers the
  // entire plane, so damage outside the selection would show too.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) EXPECT_NEAR(plane.row(y)[x], 4 * x, 3) << y << "," << x;
}

// Covers modes with other plane counts and meanings than RGB, then a lone alpha channel, where no
// sibling colour planes exist to work with.
TEST(JointFilters, denoise_and_oil_paint_run_in_every_mode_and_on_channels) {
  const FilterRun runs[] = {
      {"denoise", args_of({{"strength", 7}, {"reduce_color_noise", 60}})},
      {"reduce_jpeg_artifacts", args_of({{"blockiness", 100}, {"ringing", 100}})},
      {"oil_paint", args_of({{"shine", 3}})},
  };
  for (const FilterRun& run : runs) {
    for (Mode mode : {Mode::Grayscale, Mode::CMYK, Mode::Lab, Mode::Multichannel}) {
      FilterScene scene(mode, 8, 40, 44, false);
      paint_structure(scene);
      const LayerBytes before = bytes_of(scene.layer());
      std::string error;
      ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, run.id, run.args, &error))
          << run.id << " in " << mode_name(mode) << ": " << error;
      EXPECT_FALSE(bytes_of(scene.layer()).planes == before.planes) << run.id << " in " << mode_name(mode);
    }
    // An alpha channel alone, as the per-plane kernel sees it.
    FilterScene scene(Mode::RGB, 8, 30, 34, false);
    AlphaChannel channel;
    channel.name = "Grain";
    channel.plane = Plane8::allocate(30, 34);
    // Samples lie between 100 and 149, so a filter can move them either way without hitting 0 or
    // 255.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 34; ++x) channel.plane.row(y)[x] = static_cast<std::uint8_t>(100 + testing::busy_sample(y, x) % 50);
    scene.doc->alpha_channels.push_back(std::move(channel));
    Plane8& plane = scene.doc->alpha_channels[0].plane;
    const std::vector<std::uint8_t> before = samples_of(plane);
    std::string error;
    ASSERT_TRUE(apply_to_plane(*scene.doc, scene.history, 0, make_edit_target(kAlphaChannelTarget, 0), plane,
                               {0, 0, 30, 34}, run.id, run.args, &error))
        << run.id << ": " << error;
    EXPECT_NE(samples_of(plane), before) << run.id;
  }
}

// A NaN compares false with everything, so an ordinary range clamp can let it through. Each
// declared parameter is set to NaN, and the layer must equal the one filtered with no arguments.
TEST(JointFilters, arguments_that_are_not_numbers_read_as_the_defaults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const char* id : {"denoise", "reduce_jpeg_artifacts", "oil_paint"}) {
    FilterScene defaults(Mode::RGB, 8, 40, 36, false), odd(Mode::RGB, 8, 40, 36, false);
    paint_structure(defaults);
    paint_structure(odd);
    FilterArgs nans;
    for (const FilterParam& p : find_filter(id)->params) nans.values[p.key] = nan;
    // The seed is set separately, so it is covered whether or not the filter lists it among its
    // parameters.
    nans.values["seed"] = nan;
    std::string error;
    ASSERT_TRUE(apply_filter(*defaults.doc, defaults.history, defaults.id, id, {}, &error)) << error;
    ASSERT_TRUE(apply_filter(*odd.doc, odd.history, odd.id, id, nans, &error)) << error;
    EXPECT_TRUE(bytes_of(defaults.layer()) == bytes_of(odd.layer())) << id;
  }
}

TEST(JointFilters, refusals_name_the_joint_step) {
  FilterScene scene(Mode::RGB, 8, 10, 10, false);
  KernelRequest request;
  const FilterArgs args;
  make_request(*find_filter("clarity"), args, request);
  request.channel_index = 0;
  // The hook stands for a layer whose planes cannot be read: it fails on each call and writes
  // nothing.
  request.joint_hook = [](int, Plane8&, fast::View8&) { return false; };
  Plane8 out = Plane8::allocate(10, 10);
  std::string error;
  // The plane count is still unset here, so the run stops before the hook is of any use. Setting
  // it to 3 below gets as far as asking for plane 0.
  EXPECT_EQ(run_plane(request, fast::to_view(scene.layer().planes[0]), fast::to_view(out), {0, 0, 10, 10}, 255, &error), -1);
  EXPECT_EQ(error, "the joint filter has no source planes");
  request.colour_plane_count = 3;
  EXPECT_EQ(run_plane(request, fast::to_view(scene.layer().planes[0]), fast::to_view(out), {0, 0, 10, 10}, 255, &error), -1);
  EXPECT_EQ(error, "could not read colour plane 0");
  // A kernel's own refusal is prefixed by the filter's name.
  FilterArgs broken;
  broken.strings["mesh"] = "not-a-mesh";
  // Messages are nested from the outside in: the filter's display name and channel, then the
  // kernel, then the kernel's own text.
  EXPECT_FALSE(apply_filter(*scene.doc, scene.history, scene.id, "liquify", broken, &error));
  EXPECT_EQ(error, "Liquify (channel 0): kernel \"liquify\": liquify: the mesh argument is not base64");
}

}  // namespace
}  // namespace photodoc::filters
