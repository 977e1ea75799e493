/*
 * Checks the step between stored filter arguments and the pixel kernels. make_request turns a
 * filter spec and its arguments into a KernelRequest, callers may then set channel, alpha, canvas
 * or provider fields, and run_plane executes it for one rectangle, returning 0 or a negative
 * status with a message. A request can change while it runs: its seed moves on and a fetched depth
 * plane is kept, so several tests reuse one request for successive planes. Channel masks, seeds,
 * 16-bit support, lighting and the min/max pass are covered beside it.
 */
#include "raster-engine/filters/kernel_request.h"

#include <gtest/gtest.h>

#include <limits>

#include "raster-engine/filters/lighting_args.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::filters {
namespace {

using testing::busy_sample;
using testing::Plane16T;
using testing::Plane8T;

// A stored seed counts from 1 up to 4294967295 and is cut to a whole number, so 7.9 gives 7. Zero,
// negatives, 4294967296, NaN and a missing seed lead to a fresh one, seen here by two requests
// from the same arguments getting different seeds.
TEST(KernelRequest, seeds_come_from_a_stored_seed_in_range_or_fresh) {
  struct Case {
    bool stored;
    double value;
    bool kept;
  } cases[] = {{true, 7, true},   {true, 7.9, true}, {true, 4294967295.0, true}, {true, 0, false},
               {true, -3, false}, {true, 4294967296.0, false}, {true, std::numeric_limits<double>::quiet_NaN(), false},
               {false, 0, false}};
  const FilterSpec& noise = *find_filter("add_noise");
  for (const Case& c : cases) {
    FilterArgs args;
    if (c.stored) args.values["seed"] = c.value;
    KernelRequest a, b;
    make_request(noise, args, a);
    make_request(noise, args, b);
    EXPECT_GE(a.seed, 2u);
    if (c.kept) {
      EXPECT_EQ(a.seed, static_cast<std::uint32_t>(c.value));
    } else {
      EXPECT_NE(a.seed, b.seed) << c.value;
    }
  }
  const FilterArgs none;
  KernelRequest blur;
  make_request(*find_filter("blur"), none, blur);
  // A filter that uses no random numbers gets seed 0 rather than a fresh one.
  EXPECT_EQ(blur.seed, 0u);
  EXPECT_EQ(blur.command, 4007u);
  // The step is done in unsigned 32-bit arithmetic, so larger seeds wrap around. For 7 it gives
  // 11651675 + 1013904223 = 1025555898.
  EXPECT_EQ(advance_seed(7), 7u * 1664525u + 1013904223u);
}

TEST(KernelRequest, offset_shifts_are_rounded_and_clamped) {
  FilterArgs args;
  args.values["horizontal"] = 1e9;
  args.values["vertical"] = -2.5;
  KernelRequest r;
  make_request(*find_filter("offset"), args, r);
  EXPECT_EQ(r.horizontal_shift, 30000);
  // Halves round away from zero, so -2.5 becomes -3 and not -2.
  EXPECT_EQ(r.vertical_shift, -3);
}

TEST(KernelRequest, channel_masks_match_exact_names_before_ignoring_case) {
  auto doc = DivuzDocument::create(Mode::RGB, 4, 4, false);
  for (const char* name : {"DEPTH", "Depth", "empty"}) {
    AlphaChannel c;
    c.name = name;
    // The plane is filled with the name's second letter, which tells the two similar channels
    // apart: 'E' is 69 in DEPTH and 'e' is 101 in Depth. The channel called empty gets no plane at
    // all.
    if (std::string(name) != "empty") c.plane = Plane8::allocate(4, 4, static_cast<std::uint8_t>(name[1]));
    doc->alpha_channels.push_back(std::move(c));
  }
  FilterArgs args;
  EXPECT_FALSE(channel_mask(*doc, args).present);
  args.strings["__depth_channel"] = "Depth";
  ChannelMask exact = channel_mask(*doc, args);
  ASSERT_TRUE(exact.present);
  // DEPTH comes first in the list, so a search that ignored case from the start would have
  // returned index 0 here.
  EXPECT_EQ(exact.plane, &doc->alpha_channels[1].plane);
  args.strings["__depth_channel"] = "depth";
  // No channel is spelled exactly like this, so the first one that matches without regard to case
  // is taken.
  EXPECT_EQ(channel_mask(*doc, args).plane, &doc->alpha_channels[0].plane);
  // Any value other than zero would be expected to act as a switch; 0.5 shows that it is not cut
  // to 0 first.
  args.values["__depth_inverse"] = 0.5;
  const ChannelMask inverse = channel_mask(*doc, args);
  EXPECT_TRUE(inverse.inverse);
  // The plane holds 69 throughout, so the inverted factor is 255 - 69 = 186.
  EXPECT_EQ(inverse.factor(1, 1), 255 - 'E');
  EXPECT_EQ(inverse.factor(9, 1), 255);  // outside the channel counts as 0
  args.strings["__depth_channel"] = "empty";
  // The name is found, but a channel without samples cannot mask anything and counts as absent.
  EXPECT_FALSE(channel_mask(*doc, args).present);
}

// Dither shows that the answer depends on the arguments and not on the id alone: output 0 works
// plane by plane and has a 16-bit kernel, output 1 joins the planes and has none.
TEST(KernelRequest, sixteen_bit_kernels_exclude_joint_filters) {
  struct Case {
    const char* id;
    double output;
    bool deep;
  } cases[] = {{"gaussian_blur", 0, true}, {"custom", 0, true},     {"palettize", 0, false},
               {"dither", 0, true},        {"dither", 1, false},    {"motion_blur", 0, true},
               {"crystallize", 0, false}};
  for (const Case& c : cases) {
    FilterArgs args;
    args.values["output"] = c.output;
    KernelRequest r;
    make_request(*find_filter(c.id), args, r);
    EXPECT_EQ(has_kernel16(r), c.deep) << c.id << " " << c.output;
  }
  // A request that was never resolved has no kernel, and asking must give false rather than fail.
  EXPECT_FALSE(has_kernel16(KernelRequest{}));
}

TEST(KernelRequest, planes_run_through_the_table_with_the_engines_own_arguments) {
  Plane8T src(6, 6), dst(6, 6, 1);
  src.fill([](int y, int x) { return busy_sample(y, x); });
  const FilterSpec& noise = *find_filter("add_noise");
  FilterArgs args;
  args.values["seed"] = 5;
  KernelRequest r;
  make_request(noise, args, r);
  std::string error;
  ASSERT_EQ(run_plane(r, src.view(), dst.view(), {0, 0, 6, 6}, 255, &error), 0) << error;
  // The run moves the seed on by one step, so the next plane filtered with this request does not
  // repeat the same noise.
  EXPECT_EQ(r.seed, advance_seed(5));

  KernelRequest unresolved;
  EXPECT_EQ(run_plane(unresolved, src.view(), dst.view(), {0, 0, 6, 6}, 255, &error), -1);
  EXPECT_EQ(error, "the filter was not resolved");
  unresolved.pass_through = true;
  EXPECT_EQ(run_plane(unresolved, src.view(), dst.view(), {1, 2, 4, 6}, 255, &error), 0);
  // The destination starts at the rectangle's corner, not at the source's: row 1, column 2 of the
  // source lands at (0, 0).
  EXPECT_EQ(dst.at(0, 0), src.at(1, 2));

  const FilterArgs none;  // a request keeps a pointer to its arguments
  FilterArgs broken_mesh;
  broken_mesh.strings["mesh"] = "not-a-mesh";
  KernelRequest liquify;
  make_request(*find_filter("liquify"), broken_mesh, liquify);
  EXPECT_EQ(run_plane(liquify, src.view(), dst.view(), {0, 0, 6, 6}, 255, &error), -1);
  EXPECT_EQ(error, "kernel \"liquify\": liquify: the mesh argument is not base64");

  KernelRequest contour;
  make_request(*find_filter("blur"), none, contour);
  // The bottom edge of 7 is one row past the 6-row source, which must be refused before the kernel
  // reads it.
  EXPECT_EQ(run_plane(contour, src.view(), dst.view(), {0, 0, 7, 6}, 255, &error), -1);
  EXPECT_EQ(error, "kernel \"blur\": the filter rect is not inside the source plane");

  Plane16T s16(4, 4, 100), d16(4, 4);
  KernelRequest palette;
  make_request(*find_filter("palettize"), none, palette);
  EXPECT_FALSE(run_plane16(palette, s16.view(), d16.view(), {0, 0, 4, 4}, 0, &error));
  EXPECT_EQ(error, "fast kernel \"palettize\" (16 bit): no 16-bit kernel for \"palettize\"");
}

TEST(KernelRequest, browser_thumbnails_run_one_plane_and_name_the_filter_on_failure) {
  Plane8T src(5, 5, 60), dst(5, 5);
  std::string error;
  // The thumbnail path takes an id and arguments directly and builds the request itself. Blurring
  // a plane of 60 must give 60 again.
  EXPECT_TRUE(preview_for_browser("blur", {}, src.view(), dst.view(), {0, 0, 5, 5}, 255, &error));
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(25, 60));
  FilterArgs broken_mesh;
  broken_mesh.strings["mesh"] = "not-a-mesh";
  EXPECT_FALSE(preview_for_browser("liquify", broken_mesh, src.view(), dst.view(), {0, 0, 5, 5}, 255, &error));
  EXPECT_EQ(error, "Liquify: kernel \"liquify\": liquify: the mesh argument is not base64");
  // Filter ids are matched by exact case, so the display name is not accepted in place of "blur".
  EXPECT_FALSE(preview_for_browser("Blur", {}, src.view(), dst.view(), {0, 0, 5, 5}, 255, &error));
  EXPECT_EQ(error, "unknown filter id \"Blur\"");
  // With no text from the kernel the status alone decides the wording: -2 for memory, -1 for
  // arguments.
  EXPECT_EQ(kernel_failure("", -2), "allocation failed");
  EXPECT_EQ(kernel_failure("", -1), "invalid argument");

  Plane16 deep = Plane16::allocate(2, 2, 1000);
  invert_plane16(deep);
  // Inversion is against the full 16-bit range: 65535 - 1000 = 64535.
  EXPECT_EQ(deep.row(1)[1], 64535);
}

TEST(KernelRequest, lens_blur_asks_for_its_depth_once_and_coloured_grain_moves_the_seed) {
  Plane8T src(16, 18), dst(16, 18), second(16, 18);
  src.fill([](int y, int x) { return busy_sample(y, x); });
  const FilterSpec& spec = *find_filter("lens_blur");
  FilterArgs args;
  args.values = {{"radius", 4}, {"depth_source", 1}, {"focal_distance", 200}};
  KernelRequest r;
  make_request(spec, args, r);
  int asked = 0;
  // Counts its calls, to show that the request keeps the plane after the first run instead of
  // fetching it again.
  r.depth.provider = [&](Plane8& out) {
    ++asked;
    out = Plane8::allocate(16, 18, 200);
    return out.has_data();
  };
  std::string error;
  ASSERT_EQ(run_plane(r, src.view(), dst.view(), {0, 0, 16, 18}, 0, &error), 0) << error;
  ASSERT_EQ(run_plane(r, src.view(), second.view(), {0, 0, 16, 18}, 0, &error), 0) << error;
  EXPECT_EQ(asked, 1);
  // The depth is 200 everywhere and so is the focal distance, so each pixel is in focus and the
  // radius of 4 has no effect.
  EXPECT_EQ(dst.pixels(), src.pixels());
  // A depth plane of another size is not used: the whole radius blurs.
  KernelRequest wrong;
  make_request(spec, args, wrong);
  // Reports success with a 3x3 plane, so the size has to be checked apart from the returned value.
  wrong.depth.provider = [](Plane8& out) {
    out = Plane8::allocate(3, 3, 200);
    return true;
  };
  ASSERT_EQ(run_plane(wrong, src.view(), dst.view(), {0, 0, 16, 18}, 0, &error), 0) << error;
  EXPECT_NE(dst.pixels(), src.pixels());

  // Grain: each colour plane its own unless monochromatic; none on alpha.
  const Plane8T grey(16, 18, 120);
  for (double mono : {0.0, 1.0}) {
    FilterArgs grain;
    grain.values = {{"radius", 4}, {"noise_amount", 80}, {"noise_mono", mono}, {"seed", 5}};
    KernelRequest g;
    make_request(spec, grain, g);
    Plane8T a(16, 18), b(16, 18), in = grey;
    // The same request runs for two colour planes with just the channel index changed. From a flat
    // grey input, the outputs can differ by their grain alone.
    g.channel_index = 0;
    ASSERT_EQ(run_plane(g, in.view(), a.view(), {0, 0, 16, 18}, 0, &error), 0);
    g.channel_index = 1;
    ASSERT_EQ(run_plane(g, in.view(), b.view(), {0, 0, 16, 18}, 0, &error), 0);
    EXPECT_EQ(a.pixels() == b.pixels(), mono == 1.0);
    EXPECT_NE(a.pixels(), grey.pixels());
    g.is_alpha = true;
    g.channel_index = -1;
    ASSERT_EQ(run_plane(g, in.view(), a.view(), {0, 0, 16, 18}, 0, &error), 0);
    // Blurring flat grey changes nothing, so an exact match means that no grain was added to
    // alpha.
    EXPECT_EQ(a.pixels(), grey.pixels());
  }
}

TEST(KernelRequest, lighting_takes_its_relief_colours_and_the_light_offset) {
  const FilterSpec& spec = *find_filter("lighting_effects");
  Plane8T src(20, 20, 140), flat(20, 20), bumped(20, 20), alpha(20, 20);
  FilterArgs args;
  args.values = {{"texture", 1}, {"height", 100}};
  KernelRequest r;
  make_request(spec, args, r);
  // The relief is a ramp from 0 to 228 across the columns, which gives the surface a steady slope
  // for the light to catch.
  r.texture.provider = [](Plane8& out) {
    out = Plane8::allocate(20, 20, 0);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) out.row(y)[x] = static_cast<std::uint8_t>(x * 12);
    return true;
  };
  std::string error;
  r.channel_index = 0;
  ASSERT_EQ(run_plane(r, src.view(), bumped.view(), {0, 0, 20, 20}, 255, &error), 0) << error;
  FilterArgs none;
  // Same height but texture 0, so the relief is the one difference between the two runs.
  none.values = {{"texture", 0}, {"height", 100}};
  KernelRequest plain;
  make_request(spec, none, plain);
  ASSERT_EQ(run_plane(plain, src.view(), flat.view(), {0, 0, 20, 20}, 255, &error), 0) << error;
  EXPECT_NE(bumped.pixels(), flat.pixels());
  // The flat run is the kernel with the reader's lights.
  Plane8T direct(20, 20);
  const fast::LightingOptions o = lighting_effects_args(spec, none, 20, 20, 0, 0xFFFFFF);
  ASSERT_TRUE(fast::lighting_u8({}, src.view(), direct.view(), {0, 0, 20, 20}, o, &error));
  EXPECT_EQ(direct.pixels(), flat.pixels());
  // A crop 10 px into a layer twice as wide sees the lights 10 px to the left.
  KernelRequest crop;
  make_request(spec, none, crop);
  crop.canvas_cols = 40;
  crop.canvas_rows = 20;
  crop.light_offset_x = 10;
  ASSERT_EQ(run_plane(crop, src.view(), bumped.view(), {0, 0, 20, 20}, 255, &error), 0) << error;
  fast::LightingOptions shifted = lighting_effects_args(spec, none, 40, 20, 0, 0xFFFFFF);
  // The expected lights are computed for the full 40-pixel canvas and then moved by hand, which is
  // what light_offset_x has to do inside the request.
  shifted.lights[0].x -= 10;
  ASSERT_TRUE(fast::lighting_u8({}, src.view(), direct.view(), {0, 0, 20, 20}, shifted, &error));
  EXPECT_EQ(direct.pixels(), bumped.pixels());
  // The alpha plane is kept; Clouds makes it opaque.
  crop.is_alpha = true;
  ASSERT_EQ(run_plane(crop, src.view(), alpha.view(), {0, 0, 20, 20}, 0, &error), 0);
  EXPECT_EQ(alpha.pixels(), src.pixels());
  KernelRequest clouds;
  make_request(*find_filter("clouds"), none, clouds);
  clouds.is_alpha = true;
  ASSERT_EQ(run_plane(clouds, src.view(), alpha.view(), {2, 2, 12, 12}, 0, &error), 0);
  // The rectangle from 2 to 12 is 10x10, so 100 samples must be opaque whatever the source held.
  EXPECT_EQ(alpha.pixels(10, 10), std::vector<std::uint8_t>(100, 255));
}

// The channel name lives among the string arguments. A number stored under the same key must not
// count as a name, and neither must an empty string.
TEST(KernelRequest, a_depth_channel_is_asked_for_only_by_a_non_empty_string) {
  struct Case {
    const char* what;
    bool as_string;
    const char* text;
    bool as_value;
    bool expected;
  } cases[] = {{"named", true, "Depth", false, true},
               {"empty name", true, "", false, false},
               {"numeric only", false, "", true, false},
               {"absent", false, "", false, false}};
  EXPECT_EQ(depth_channel_key(), "__depth_channel");
  EXPECT_EQ(depth_inverse_key(), "__depth_inverse");
  for (const Case& c : cases) {
    FilterArgs args;
    if (c.as_string) args.strings[depth_channel_key()] = c.text;
    if (c.as_value) args.values[depth_channel_key()] = 1;
    EXPECT_EQ(has_depth_channel(args), c.expected) << c.what;
  }
}

// Refusals return -1 through the status alone, as this call takes no error string. The table
// breaks one thing per row: the rectangle, the radius or one of the two views.
TEST(KernelRequest, the_min_max_status_refuses_bad_views_and_rects_and_otherwise_runs_the_pass) {
  Plane8T source(6, 8);
  // One sample of 200 at row 2, column 3 on a ground of 10 makes the reach of the pass easy to
  // read.
  source.fill([](std::int32_t y, std::int32_t x) { return static_cast<std::uint8_t>(y == 2 && x == 3 ? 200 : 10); });
  Plane8T destination(6, 8);
  const fast::View8 none{};
  struct Case {
    const char* what;
    IRect rect;
    int radius;
    bool no_source, no_destination, small_destination;
  } refusals[] = {
      {"zero width", {0, 2, 4, 2}, 1, false, false, false},
      {"negative top", {-1, 0, 4, 4}, 1, false, false, false},
      {"past the source", {0, 0, 7, 4}, 1, false, false, false},
      {"negative radius", {0, 0, 4, 4}, -1, false, false, false},
      {"no source", {0, 0, 4, 4}, 1, true, false, false},
      {"no destination", {0, 0, 4, 4}, 1, false, true, false},
      {"destination smaller than the rect", {0, 0, 6, 8}, 1, false, false, true},
  };
  Plane8T small(3, 3);
  for (const Case& c : refusals) {
    const fast::View8 s = c.no_source ? none : source.view();
    // The 3x3 view has data but cannot hold the 6x8 rectangle.
    const fast::View8 d = c.no_destination ? none : c.small_destination ? small.view() : destination.view();
    EXPECT_EQ(fast::mm_pass_status(s, d, c.rect, c.radius, 1, 0), -1) << c.what;
  }
  ASSERT_EQ(fast::mm_pass_status(source.view(), destination.view(), {0, 0, 6, 8}, 1, 1, 0), 0);
  // A maximum of radius 1 carries the 200 to the diagonal neighbour (1, 2), while (0, 0) is too
  // far away and keeps 10.
  EXPECT_EQ(destination.at(1, 2), 200);
  EXPECT_EQ(destination.at(0, 0), 10);
  ASSERT_EQ(fast::mm_pass_status(source.view(), destination.view(), {0, 0, 6, 8}, 0, 1, 0), 0);
  // Radius 0 copies the source. The same pixel held 200 from the pass before, so 10 proves that
  // the destination was written again.
  EXPECT_EQ(destination.at(1, 2), 10);
}

}  // namespace
}  // namespace photodoc::filters
