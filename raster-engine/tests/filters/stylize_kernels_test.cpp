/*
 * Checks the cartoon, line art and watercolour kernels on stripes, ramps and flat planes. run()
 * turns the planes into views, gives the kernel a destination the size of the rect and returns the
 * output, result flag and error together. Output (0, 0) therefore belongs to source (rect.top,
 * rect.left), while the source stays whole so that a kernel can read around the rect. The band
 * budget outlives a single run, so the test that changes it sets it back.
 */
#include "raster-engine/filters/stylize_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// Soft diagonal stripes with a little grain.
Plane8T stripes(int rows, int cols, unsigned salt) {
  Plane8T p(rows, cols);
  p.fill([&](int y, int x) {
    // The wave of 90 and the grain of -8 to 7 keep v between 30 and 225, inside the clamp. salt
    // shifts the phase, which makes the planes of one picture differ.
    const double v = 128 + 90 * std::sin((x + 0.7 * y) * 0.3 + salt) + testing::busy_sample(y, x, salt) % 16 - 8;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  });
  return p;
}

struct KernelRun {
  std::vector<Plane8T> out;
  bool ok = false;
  std::string error;
};

template <typename Options, typename Kernel>
KernelRun run(Kernel kernel, std::vector<Plane8T>& src, const IRect& rect, const Options& o, StylizeSpace space) {
  // The 7 is a marker: a kernel that refuses must leave it in place, and the failure test looks
  // for it.
  KernelRun r{std::vector<Plane8T>(src.size(), Plane8T(rect.height(), rect.width(), 7)), false, {}};
  // The views point into src and r.out, so neither vector may be resized before the kernel
  // returns.
  std::vector<View8> s, d;
  for (Plane8T& p : src) s.push_back(p.view());
  for (Plane8T& p : r.out) d.push_back(p.view());
  r.ok = kernel(s.data(), d.data(), static_cast<std::int32_t>(src.size()), rect, o, space, &r.error);
  return r;
}

CartoonOptions flat_cartoon(std::int32_t levels) {
  CartoonOptions o;
  o.smoothing = 0;
  o.levels = levels;
  o.softness = 0;
  o.edge_strength = 0;
  return o;
}

TEST(Cartoon, without_smoothing_or_edges_the_luminance_snaps_to_its_levels) {
  std::vector<Plane8T> src = {stripes(20, 24, 1), stripes(20, 24, 2), stripes(20, 24, 3)};
  const IRect rect{2, 3, 18, 21};
  KernelRun r = run(cartoon_planes, src, rect, flat_cartoon(256), StylizeSpace::Rgb);
  ASSERT_TRUE(r.ok) << r.error;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      float v[3];
      for (int k = 0; k < 3; ++k) v[k] = stylize_sample(src[static_cast<std::size_t>(k)].at(y, x));
      const double h = stylize_luminance(v, 3, StylizeSpace::Rgb);
      // 256 levels lie 1 / 255 apart, so h = 0.5 is 127.5 steps, rounds to 128 and gives a delta
      // of about 0.002. The same delta goes to the three planes, which keeps their differences.
      const double delta = std::round(h * 255) / 255 - h;
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(r.out[static_cast<std::size_t>(k)].at(y - rect.top, x - rect.left),
                  stylize_byte(static_cast<float>(delta + v[k])))
            << y << "," << x;
    }

  // Two levels split at one half, which rounds up.
  std::vector<Plane8T> ramp = {Plane8T(4, 256)};
  ramp[0].fill([](int, int x) { return static_cast<std::uint8_t>(x); });
  // Column 127 has luminance 0.498 and goes to black; column 128 has 0.502 and goes to white.
  KernelRun two = run(cartoon_planes, ramp, {0, 0, 4, 256}, flat_cartoon(2), StylizeSpace::Generic);
  ASSERT_TRUE(two.ok) << two.error;
  for (int x = 0; x < 256; ++x) EXPECT_EQ(two.out[0].at(1, x), x < 128 ? 0 : 255) << x;
}

TEST(Cartoon, edges_ink_only_lightness_in_lab_and_nothing_on_a_flat_picture) {
  std::vector<Plane8T> lab = {stripes(30, 30, 4), stripes(30, 30, 5), stripes(30, 30, 6)};
  CartoonOptions inked;
  inked.edge_strength = 100;
  CartoonOptions bare = inked;
  // Copied from inked with just the edge strength changed, so a difference between the two runs
  // comes from the edges.
  bare.edge_strength = 0;
  const IRect rect{0, 0, 30, 30};
  KernelRun a = run(cartoon_planes, lab, rect, inked, StylizeSpace::Lab);
  KernelRun b = run(cartoon_planes, lab, rect, bare, StylizeSpace::Lab);
  ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
  EXPECT_NE(a.out[0].pixels(), b.out[0].pixels());
  EXPECT_EQ(a.out[1].pixels(), b.out[1].pixels());
  EXPECT_EQ(a.out[2].pixels(), b.out[2].pixels());

  // Without edges there is nothing to ink: full strength must give the same bytes as strength 0.
  std::vector<Plane8T> flat = {Plane8T(16, 16, 90)};
  KernelRun f = run(cartoon_planes, flat, {0, 0, 16, 16}, inked, StylizeSpace::Generic);
  KernelRun g = run(cartoon_planes, flat, {0, 0, 16, 16}, bare, StylizeSpace::Generic);
  ASSERT_TRUE(f.ok && g.ok);
  EXPECT_EQ(f.out[0].pixels(), g.out[0].pixels());
}

TEST(PainterlyKernels, halos_follow_the_catalogue_defaults) {
  EXPECT_EQ(cartoon_halo(CartoonOptions{}), 50);
  EXPECT_EQ(xdog_halo(XDoGOptions{}), 10);
  EXPECT_EQ(watercolor_halo(WatercolorOptions{}), 13);
  CartoonOptions c;
  c.smoothing = 0;
  // Converting NaN to an integer is undefined in C++, so the halo needs a number in its place. The
  // edges then take ceil(1.92) + 1 = 3 pixels.
  c.edge_width = std::nan("");
  EXPECT_EQ(cartoon_halo(c), 2 + 3);  // ceil(4 * 0.48) + 1
  WatercolorOptions w;
  // A negative wobble and a smoothing that is not a number must still give a usable halo.
  w.wobble = -3;
  w.smoothing = std::nan("");
  EXPECT_EQ(watercolor_halo(w), 5);
}

TEST(PainterlyKernels, failures_name_the_filter_and_leave_the_destination) {
  std::vector<Plane8T> src = {stripes(8, 8, 1)};
  KernelRun c = run(cartoon_planes, src, {0, 0, 0, 8}, CartoonOptions{}, StylizeSpace::Generic);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "the filter rect is empty");
  std::vector<Plane8T> nine(9, stripes(8, 8, 1));
  KernelRun x = run(xdog_planes, nine, {0, 0, 8, 8}, XDoGOptions{}, StylizeSpace::Generic);
  EXPECT_FALSE(x.ok);
  EXPECT_EQ(x.error, "the joint filter needs 1\u20268 planes");
  for (const Plane8T& p : x.out) EXPECT_EQ(p.pixels(), std::vector<std::uint8_t>(64, 7));
}

TEST(LineArt, styles_on_flat_and_shaded_pictures) {
  std::vector<Plane8T> flat = {Plane8T(12, 12, 200)};
  const IRect all{0, 0, 12, 12};
  // A flat picture has an edge response of 0. Threshold 0 lets it through as white and 0.1 stops
  // it as black. Style 1 falls off softly instead: 1 + tanh(-1) is about 0.238, or 61 of 255.
  struct Case {
    std::int32_t style;
    double threshold;
    int expected;
  } cases[] = {
      {0, 0, 255},
      {0, 0.1, 0},
      {1, 0.1, static_cast<int>(std::round((1 + std::tanh(-0.1 * 10)) * 255))},
      {3, 0, 255},  // light enough for a woodcut
  };
  for (const Case& c : cases) {
    XDoGOptions o;
    o.style = c.style;
    o.threshold = c.threshold;
    KernelRun r = run(xdog_planes, flat, all, o, StylizeSpace::Generic);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.out[0].at(5, 5), c.expected) << c.style << " " << c.threshold;
  }
  // A woodcut is black wherever the blurred luminance is dark, edges or not.
  std::vector<Plane8T> dark = {Plane8T(12, 12, 100)};
  XDoGOptions wood;
  wood.style = 3;
  EXPECT_EQ(run(xdog_planes, dark, all, wood, StylizeSpace::Generic).out[0].pixels(), std::vector<std::uint8_t>(144, 0));
  // Pencil Sketch with tone 0 is Soft; with tone 100 it takes the blurred luminance.
  std::vector<Plane8T> busy = {stripes(24, 24, 3)};
  XDoGOptions soft;
  soft.style = 1;
  // pencil keeps its default tone for the first comparison; 100 is set after it.
  XDoGOptions pencil = soft;
  pencil.style = 2;
  EXPECT_EQ(run(xdog_planes, busy, {0, 0, 24, 24}, soft, StylizeSpace::Generic).out[0].pixels(),
            run(xdog_planes, busy, {0, 0, 24, 24}, pencil, StylizeSpace::Generic).out[0].pixels());
  pencil.tone = 100;
  const KernelRun shaded = run(xdog_planes, dark, all, pencil, StylizeSpace::Generic);
  EXPECT_NEAR(shaded.out[0].at(6, 6), 100, 1);  // white times the blurred 100/255
}

TEST(LineArt, every_plane_gets_the_grey_and_lab_chroma_stays_neutral) {
  std::vector<Plane8T> src = {stripes(20, 20, 1), stripes(20, 20, 2), stripes(20, 20, 3)};
  const IRect rect{1, 1, 19, 19};
  KernelRun rgb = run(xdog_planes, src, rect, XDoGOptions{}, StylizeSpace::Rgb);
  KernelRun lab = run(xdog_planes, src, rect, XDoGOptions{}, StylizeSpace::Lab);
  ASSERT_TRUE(rgb.ok && lab.ok);
  EXPECT_EQ(rgb.out[0].pixels(), rgb.out[1].pixels());
  EXPECT_EQ(rgb.out[0].pixels(), rgb.out[2].pixels());
  // 128 is the neutral value of a and b in 8-bit Lab. The output is 18 x 18 because the rect
  // leaves out a border of one.
  EXPECT_EQ(lab.out[1].pixels(), std::vector<std::uint8_t>(18 * 18, 128));
  EXPECT_EQ(lab.out[2].pixels(), std::vector<std::uint8_t>(18 * 18, 128));
  // The stripes have edges: both black and white come out.
  const std::vector<std::uint8_t> v = rgb.out[0].pixels();
  EXPECT_NE(std::count(v.begin(), v.end(), 0), 0);
  EXPECT_NE(std::count(v.begin(), v.end(), 255), 0);
}

TEST(Watercolor, without_effects_it_copies_and_white_paper_stays_white) {
  std::vector<Plane8T> src = {stripes(20, 22, 1), stripes(20, 22, 2)};
  WatercolorOptions none;
  none.smoothing = 0;
  none.wobble = 0;
  none.edge_darkening = 0;
  none.granulation = 0;
  // The rect starts at row 3, column 2, so the copy also checks the offset.
  const IRect rect{3, 2, 17, 20};
  KernelRun r = run(watercolor_planes, src, rect, none, StylizeSpace::Generic);
  ASSERT_TRUE(r.ok) << r.error;
  for (std::size_t k = 0; k < 2; ++k)
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x)
        ASSERT_EQ(r.out[k].at(y - rect.top, x - rect.left), src[k].at(y, x));

  std::vector<Plane8T> white(3, Plane8T(16, 16, 255));
  // On blank white, full darkening and granulation must change nothing, and moving white samples
  // about yields white again.
  WatercolorOptions strong;
  strong.edge_darkening = 100;
  strong.granulation = 100;
  strong.wobble = 20;
  KernelRun w = run(watercolor_planes, white, {0, 0, 16, 16}, strong, StylizeSpace::Rgb);
  ASSERT_TRUE(w.ok);
  for (const Plane8T& p : w.out) EXPECT_EQ(p.pixels(), std::vector<std::uint8_t>(256, 255));
}

TEST(Watercolor, seeds_repeat_for_any_band_split_and_lab_chroma_is_only_moved) {
  std::vector<Plane8T> src = {stripes(90, 80, 1), stripes(90, 80, 2), stripes(90, 80, 3)};
  const IRect rect{0, 0, 90, 80};
  WatercolorOptions o;
  o.seed = 5;
  std::vector<std::vector<std::uint8_t>> results;
  for (int budget : {1, 16}) {
    // Budgets 1 and 16 must give the same bytes, so the noise may depend on the seed but not on
    // how rows are split.
    platform::set_band_budget(budget);
    KernelRun r = run(watercolor_planes, src, rect, o, StylizeSpace::Rgb);
    ASSERT_TRUE(r.ok) << r.error;
    results.push_back(r.out[0].pixels());
  }
  // Set back before the runs below and before later tests.
  platform::set_band_budget(0);
  EXPECT_EQ(results[0], results[1]);
  o.seed = 6;
  EXPECT_NE(run(watercolor_planes, src, rect, o, StylizeSpace::Rgb).out[0].pixels(), results[0]);

  // Same seed and wobble as o, so both runs move the chroma alike; darkening and granulation may
  // then show in lightness alone.
  WatercolorOptions plain = o;
  plain.edge_darkening = 0;
  plain.granulation = 0;
  KernelRun a = run(watercolor_planes, src, rect, o, StylizeSpace::Lab);
  KernelRun b = run(watercolor_planes, src, rect, plain, StylizeSpace::Lab);
  EXPECT_NE(a.out[0].pixels(), b.out[0].pixels());
  EXPECT_EQ(a.out[1].pixels(), b.out[1].pixels());
  EXPECT_EQ(a.out[2].pixels(), b.out[2].pixels());
}

}  // namespace
}  // namespace photodoc::fast
