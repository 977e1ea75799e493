// Every tone adjustment on a pixel layer at 8 and 16 bits: which planes
// change, to what, as one History step with the adjustment's label; undo
// gives back planes and twins byte for byte and redo the adjusted state.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/adjustments/arbitrary_map.h"
#include "raster-engine/adjustments/brightness_contrast.h"
#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/function_roads.h"
#include "raster-engine/adjustments/histogram.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/adjustments/posterize.h"
#include "raster-engine/adjustments/threshold.h"
#include "raster-engine/tests/adjustment_fixtures.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc {
namespace {

using testing::AdjustScene;
using testing::snapshot;
using Pixel = std::array<int, 4>;
// The expected sample of `plane` from the old samples of its pixel.
using Expect = std::function<int(int plane, const Pixel& old)>;

// Runs tone adjustments through a document and its History and compares the resulting samples with
// expectations, most of them formulas written out here; the curve and 8-bit posterize ones read
// the engine's own tables. A row of the case list couples a call with one expectation per depth.
// The main test walks these rows, compares each result with a second, unedited scene, then undoes
// and redoes. The later tests build their own scenes for double inversion, Bitmap layers, identity
// settings, the exact threshold cut, and equal results on one worker or many.
struct Case {
  const char* name;
  Mode mode;
  const char* label;
  // Returns false on failure with the reason in the string, which the main test then prints.
  std::function<bool(AdjustScene&, std::string*)> run;
  Expect at8;   // on 8-bit planes
  Expect at16;  // on the twins of 16-bit documents
};

// The weights add up to 100 and the 50 rounds to nearest: pure red 255 gives 7700 / 100 = 77, and
// three equal samples give back their own value. The formula also serves 16-bit samples, where the
// sum stays near 6.5 million and fits an int.
int lum(const Pixel& p) { return (30 * p[0] + 59 * p[1] + 11 * p[2] + 50) / 100; }

// The 16-bit pass of a byte table without 16-bit tables: linear between the
// entries, which sit at the widened levels i x 257.
int interpolated(const std::uint8_t* t, int v) {
  // Sample 300 lies in step 1 with remainder 43. With an inverting table that gives 254 * 257 - 43
  // = 65235, which is 65535 - 300.
  const int i = v / 257, r = v - 257 * i;
  // The top sample 65535 is 255 * 257 with remainder 0, so repeating the last entry there changes
  // nothing and avoids a read past the table.
  const int a = t[i], b = i < 255 ? t[i + 1] : a;
  return a * 257 + r * (b - a);
}

// The vector has its full size before fill runs, so fill can write all 256 entries through the
// bare pointer.
std::vector<std::uint8_t> table_of(const std::function<void(std::uint8_t*)>& fill) {
  std::vector<std::uint8_t> t(256);
  fill(t.data());
  return t;
}
std::vector<std::uint16_t> table16_of(const std::function<void(std::uint16_t*)>& fill) {
  std::vector<std::uint16_t> t(kTable16Size);
  fill(t.data());
  return t;
}

// Limits a formula to one plane. For the other planes the expected value is the old sample, so a
// case fails if the adjustment touches them. The captures are copies, because the returned
// function outlives the arguments.
Expect unchanged_except(int plane, Expect f) {
  return [=](int p, const Pixel& old) { return p == plane ? f(p, old) : old[static_cast<std::size_t>(p)]; };
}

const pixel_ops::Curve kLift = {{0, 0}, {128, 200}, {255, 255}};
const pixel_ops::Curve kInvert = {{0, 255}, {255, 0}};

// The tables are captured by value in the lambdas that read them, since those run after this
// function has returned. In the threshold rows the 16-bit cut for a byte level is level * 257 -
// 128, the lowest sample that rounds to that level: 25572 for 100 and 32768 for 128.
std::vector<Case> cases() {
  const auto lift8 = table_of([](std::uint8_t* t) { pixel_ops::curve_table_from_points(kLift, t); });
  const auto lift16 = table16_of([](std::uint16_t* t) { pixel_ops::curve_table_u16_from_points(kLift, t); });
  // Only the 8-bit expectation reads this table. The 16-bit one finds the band as old * 3 / 65792,
  // which is 0, 1 or 2, turns it into 0, 128 or 255 and widens that by 257: old 30000 falls in
  // band 1 and gives 32896.
  const auto post8 = table_of([](std::uint8_t* t) { posterize_table_u8(3, t); });
  const auto invert8 = table_of([](std::uint8_t* t) {
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(255 - i);
  });
  MapTables red_off;
  identity_map_tables_u8(&red_off);
  // Red goes to 0 at every level while the other maps stay identities, so the RGB case expects
  // plane 0 alone to change.
  std::fill_n(red_off.r, 256, 0);
  // The zeroed red map stays in place under the inverting master. If the grey or CMYK case applied
  // it too, the first plane would come out constant instead of inverted.
  MapTables inverted_master = red_off;
  std::copy(invert8.begin(), invert8.end(), inverted_master.master);

  return {
      {"Invert RGB", Mode::RGB, "Invert",
       [](AdjustScene& s, std::string* e) { return pixel_ops::invert(*s.doc, s.history, s.id, e); },
       [](int p, const Pixel& o) { return 255 - o[p]; }, [](int p, const Pixel& o) { return 65535 - o[p]; }},
      {"Invert Lab inverts every plane", Mode::Lab, "Invert",
       [](AdjustScene& s, std::string* e) { return pixel_ops::invert(*s.doc, s.history, s.id, e); },
       [](int p, const Pixel& o) { return 255 - o[p]; }, [](int p, const Pixel& o) { return 65535 - o[p]; }},
      {"Levels 10..20 on grey", Mode::Grayscale, "Levels",
       [](AdjustScene& s, std::string* e) {
         // Doubling numerator and divisor lets the integer division round half up: old 15 gives
         // (510 * 5 + 10) / 20 = 128 for an exact 127.5. At 16 bits the limits 10 and 20 become
         // 2570 and 5140.
         return pixel_ops::levels_apply(*s.doc, s.history, s.id, {10, 20, 1.0, 0, 255, -1}, e);
       },
       [](int, const Pixel& o) { return o[0] <= 10 ? 0 : o[0] >= 20 ? 255 : (510 * (o[0] - 10) + 10) / 20; },
       [](int, const Pixel& o) {
         return o[0] <= 2570 ? 0 : o[0] >= 5140 ? 65535 : static_cast<int>((2LL * 65535 * (o[0] - 2570) + 2570) / 5140);
       }},
      {"Levels on the green channel only", Mode::RGB, "Levels",
       [](AdjustScene& s, std::string* e) {
         // The last value picks the plane, here green; the grey case passes -1 instead. Old 64
         // gives (510 * 64 + 127) / 254 = 129, and samples above 127 are held at 255 by the
         // minimum.
         return pixel_ops::levels_apply(*s.doc, s.history, s.id, {0, 127, 1.0, 0, 255, 1}, e);
       },
       unchanged_except(1, [](int, const Pixel& o) { return std::min(255, (510 * o[1] + 127) / 254); }),
       unchanged_except(1, [](int, const Pixel& o) {
         // With old up to 65535 the product reaches about 8.6 billion, more than a 32-bit int
         // holds, hence the long long. The white limit 127 is 127 * 257 = 32639 at this depth.
         return static_cast<int>(std::min<long long>(65535, (2LL * 65535 * o[1] + 32639) / (2 * 32639)));
       })},
      {"Brightness +20 on grey", Mode::Grayscale, "Brightness/Contrast",
       [](AdjustScene& s, std::string* e) {
         // One byte level is 257 at 16 bits, so +20 becomes +5140. Sums stop at white: old 240
         // gives 255, not 260.
         return pixel_ops::brightness_contrast(*s.doc, s.history, s.id, {20, 0, 128, -1}, e);
       },
       [](int, const Pixel& o) { return std::min(o[0] + 20, 255); },
       [](int, const Pixel& o) { return std::min(o[0] + 20 * 257, 65535); }},
      {"Threshold RGB decides by luminance", Mode::RGB, "Threshold",
       [](AdjustScene& s, std::string* e) { return pixel_ops::threshold(*s.doc, s.history, s.id, 128, e); },
       [](int, const Pixel& o) { return lum(o) >= 128 ? 255 : 0; },
       [](int, const Pixel& o) { return lum(o) >= 32768 ? 65535 : 0; }},
      {"Threshold Lab changes only lightness", Mode::Lab, "Threshold",
       [](AdjustScene& s, std::string* e) { return pixel_ops::threshold(*s.doc, s.history, s.id, 100, e); },
       unchanged_except(0, [](int, const Pixel& o) { return o[0] >= 100 ? 255 : 0; }),
       unchanged_except(0, [](int, const Pixel& o) { return o[0] >= 100 * 257 - 128 ? 65535 : 0; })},
      {"Threshold CMYK thresholds each plane", Mode::CMYK, "Threshold",
       [](AdjustScene& s, std::string* e) { return pixel_ops::threshold(*s.doc, s.history, s.id, 100, e); },
       [](int p, const Pixel& o) { return o[p] >= 100 ? 255 : 0; },
       [](int p, const Pixel& o) { return o[p] >= 100 * 257 - 128 ? 65535 : 0; }},
      {"Posterize 3 on every Lab plane", Mode::Lab, "Posterize",
       [](AdjustScene& s, std::string* e) { return pixel_ops::posterize(*s.doc, s.history, s.id, 3, e); },
       [=](int p, const Pixel& o) { return int{post8[static_cast<std::size_t>(o[p])]}; },
       [](int p, const Pixel& o) { return 257 * ((o[p] * 3 / 65792 * 510 + 2) / 4); }},
      {"Arbitrary Map on grey uses only the master", Mode::Grayscale, "Arbitrary Map",
       [=](AdjustScene& s, std::string* e) { return pixel_ops::arbitrary_map(*s.doc, s.history, s.id, inverted_master, e); },
       [](int, const Pixel& o) { return 255 - o[0]; },
       [=](int, const Pixel& o) { return interpolated(invert8.data(), o[0]); }},
      {"Arbitrary Map red map on RGB", Mode::RGB, "Arbitrary Map",
       [=](AdjustScene& s, std::string* e) { return pixel_ops::arbitrary_map(*s.doc, s.history, s.id, red_off, e); },
       unchanged_except(0, [](int, const Pixel&) { return 0; }), unchanged_except(0, [](int, const Pixel&) { return 0; })},
      {"Arbitrary Map master on every CMYK plane", Mode::CMYK, "Arbitrary Map",
       [=](AdjustScene& s, std::string* e) { return pixel_ops::arbitrary_map(*s.doc, s.history, s.id, inverted_master, e); },
       [](int p, const Pixel& o) { return 255 - o[p]; },
       [=](int p, const Pixel& o) { return interpolated(invert8.data(), o[p]); }},
      {"Curves master on RGB", Mode::RGB, "Curves",
       [](AdjustScene& s, std::string* e) { return pixel_ops::curves(*s.doc, s.history, s.id, {kLift}, e); },
       [=](int p, const Pixel& o) { return int{lift8[static_cast<std::size_t>(o[p])]}; },
       [=](int p, const Pixel& o) { return int{lift16[static_cast<std::size_t>(o[p])]}; }},
      {"Curves on grey: master then band 1, bands 2 and 3 ignored", Mode::Grayscale, "Curves",
       [](AdjustScene& s, std::string* e) {
         // The expectation subtracts the lifted value from white, so the master has to run before
         // band 1; the other order would give lift8[255 - old]. Bands 2 and 3 hold a real curve,
         // so using them on grey would spoil the result.
         return pixel_ops::curves(*s.doc, s.history, s.id, {kLift, kInvert, kLift, kLift}, e);
       },
       [=](int, const Pixel& o) { return 255 - lift8[static_cast<std::size_t>(o[0])]; },
       [=](int, const Pixel& o) { return 65535 - lift16[static_cast<std::size_t>(o[0])]; }},
      {"Curves band 4 maps only the black plane", Mode::CMYK, "Curves",
       [](AdjustScene& s, std::string* e) { return pixel_ops::curves(*s.doc, s.history, s.id, {{}, {}, {}, {}, kInvert}, e); },
       unchanged_except(3, [](int, const Pixel& o) { return 255 - o[3]; }),
       unchanged_except(3, [](int, const Pixel& o) { return 65535 - o[3]; })},
  };
}

// Gathers one pixel across the planes, from the 16-bit twins when deep is set. Entries beyond the
// layer's plane count stay 0, and the layer may have at most four planes, the size of the array.
Pixel pixel_at(const PixelLayer& layer, bool deep, int y, int x) {
  Pixel px{};
  for (std::size_t p = 0; p < layer.planes.size(); ++p)
    px[p] = deep ? layer.deep_planes[p].row(y)[x] : layer.planes[p].row(y)[x];
  return px;
}

TEST(ToneAdjustments, each_adjustment_changes_the_planes_its_mode_asks_for_in_one_step) {
  for (const Case& c : cases()) {
    for (int depth : {8, 16}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(depth) + " bits");
      AdjustScene s(c.mode, depth);
      // Built with the same arguments and left unedited, this scene supplies the old samples once
      // the adjustment has overwritten those in s.
      AdjustScene original(c.mode, depth);
      const std::vector<std::uint8_t> before = snapshot(*s.doc);
      std::string err;
      ASSERT_TRUE(c.run(s, &err)) << err;
      ASSERT_EQ(s.history.steps.size(), 1u);
      EXPECT_EQ(s.history.undo_label(), c.label);

      const bool deep = depth == 16;
      const Expect& expect = deep ? c.at16 : c.at8;
      PixelLayer& layer = s.layer();
      PixelLayer& old_layer = original.layer();
      int mismatches = 0;
      // Both loops stop once five mismatches are counted. The count is tested per pixel and not
      // per plane, so a four-plane layer can report up to eight.
      for (int y = 0; y < layer.bounds.height() && mismatches < 5; ++y) {
        for (int x = 0; x < layer.bounds.width() && mismatches < 5; ++x) {
          const Pixel old = pixel_at(old_layer, deep, y, x);
          const Pixel now = pixel_at(layer, deep, y, x);
          for (int p = 0; p < static_cast<int>(layer.planes.size()); ++p) {
            if (now[static_cast<std::size_t>(p)] != expect(p, old)) {
              ADD_FAILURE() << "plane " << p << " at (" << y << ", " << x << ") from " << old[static_cast<std::size_t>(p)]
                            << ": " << now[static_cast<std::size_t>(p)] << " instead of " << expect(p, old);
              ++mismatches;
            }
            // The high byte truncates and does not round: a twin of 25572 shows as 99 in the 8-bit
            // plane, although the threshold cut counts it as level 100.
            if (deep) {
              ASSERT_EQ(layer.planes[static_cast<std::size_t>(p)].row(y)[x], now[static_cast<std::size_t>(p)] >> 8)
                  << "the 8-bit plane is the twin's high byte";
            }
          }
        }
      }

      // Taken before the undo, because this is the state that redo has to bring back.
      const std::vector<std::uint8_t> after = snapshot(*s.doc);
      ASSERT_TRUE(s.history.undo(*s.doc));
      EXPECT_EQ(snapshot(*s.doc), before) << "undo restores planes and twins byte for byte";
      ASSERT_TRUE(s.history.redo(*s.doc));
      EXPECT_EQ(snapshot(*s.doc), after);
    }
  }
}

// Subtracting from the maximum twice gives the old sample back exactly, so the comparison needs no
// tolerance at either depth. The second inversion is still a step of its own and does not cancel
// the first in the History, hence two steps.
TEST(ToneAdjustments, invert_twice_restores_a_layer_at_either_depth) {
  for (int depth : {8, 16}) {
    AdjustScene s(Mode::RGB, depth);
    const std::vector<std::uint8_t> before = snapshot(*s.doc);
    ASSERT_TRUE(pixel_ops::invert(*s.doc, s.history, s.id));
    ASSERT_TRUE(pixel_ops::invert(*s.doc, s.history, s.id));
    EXPECT_EQ(snapshot(*s.doc), before) << depth;
    EXPECT_EQ(s.history.steps.size(), 2u);
  }
}

// The curve and the Levels settings keep their ends at 0 and 255, but brightness -30 on its own
// would take white to 225. The plane must hold nothing except 0 and 255 after each of them.
TEST(ToneAdjustments, a_bitmap_layer_stays_black_and_white) {
  for (const auto& run : std::vector<std::function<bool(AdjustScene&)>>{
           [](AdjustScene& s) { return pixel_ops::curves(*s.doc, s.history, s.id, {{{0, 0}, {100, 200}, {255, 255}}}); },
           [](AdjustScene& s) {
             return pixel_ops::levels_apply(*s.doc, s.history, s.id, {0, 255, 3.0, 0, 255, -1});
           },
           [](AdjustScene& s) { return pixel_ops::brightness_contrast(*s.doc, s.history, s.id, {-30, 10, 128, -1}); },
       }) {
    AdjustScene s(Mode::Bitmap, 8);
    ASSERT_TRUE(run(s));
    const Plane8& plane = s.layer().planes[0];
    for (int y = 0; y < plane.rows; ++y)
      for (int x = 0; x < plane.cols; ++x) ASSERT_TRUE(plane.row(y)[x] == 0 || plane.row(y)[x] == 255);
  }
}

TEST(ToneAdjustments, curves_on_bitmap_refuse_a_second_plane_and_identities_add_no_step) {
  AdjustScene bitmap(Mode::Bitmap, 8);
  std::string err;
  // A band for a second plane changes nothing on a one-plane Bitmap layer...
  EXPECT_TRUE(pixel_ops::curves(*bitmap.doc, bitmap.history, bitmap.id, {{}, {}, kInvert}, &err));
  EXPECT_TRUE(bitmap.history.steps.empty());
  // ...and is refused on a damaged one that holds two.
  bitmap.layer().allocate_planes(bitmap.layer().bounds, 2, false, 0, 0);
  // A refused call has to give its reason and leave the History empty, even though the master
  // curve alone would have been a real change.
  EXPECT_FALSE(pixel_ops::curves(*bitmap.doc, bitmap.history, bitmap.id, {kLift, {}, kInvert}, &err));
  EXPECT_EQ(err, "Curves: Bitmap has one plane");
  EXPECT_TRUE(bitmap.history.steps.empty());

  for (Mode mode : {Mode::Grayscale, Mode::RGB, Mode::CMYK, Mode::Indexed}) {
    AdjustScene s(mode, 8);
    // Three forms of an identity: a straight line from corner to corner, a single point on the
    // diagonal and an empty curve. The call reports success but must not leave a step that undoes
    // nothing.
    ASSERT_TRUE(pixel_ops::curves(*s.doc, s.history, s.id, {{{0, 0}, {255, 255}}, {{40, 40}}, {}}));
    EXPECT_TRUE(s.history.steps.empty()) << mode_name(mode);
    // With the first two values at 0 the third, 17 here, must have no effect.
    ASSERT_TRUE(pixel_ops::brightness_contrast(*s.doc, s.history, s.id, {0, 0, 17, -1}));
    ASSERT_TRUE(pixel_ops::levels_apply(*s.doc, s.history, s.id, {}));
    MapTables identity;
    identity_map_tables_u8(&identity);
    ASSERT_TRUE(pixel_ops::arbitrary_map(*s.doc, s.history, s.id, identity));
    // Steps stay in the list, so one check after three calls catches a step added by any of them.
    EXPECT_TRUE(s.history.steps.empty()) << mode_name(mode);
  }
}

TEST(ToneAdjustments, threshold_rgb_meets_the_luminance_cut_exactly) {
  struct Probe {
    std::array<int, 3> rgb;
    int level;
    int expected;
  };
  // Red 255 has luminance 77 and falls below 128. Grey 200 is white at level 200 and black at 201,
  // so a sample on the cut counts as white. Black at level 0 is expected to stay black although 0
  // >= 0, and grey 1 at level -4 turns white; both fit a level that is never taken as lower than
  // 1.
  for (const Probe& p : {Probe{{255, 0, 0}, 128, 0}, Probe{{200, 200, 200}, 200, 255}, Probe{{200, 200, 200}, 201, 0},
                         Probe{{0, 0, 0}, 0, 0}, Probe{{1, 1, 1}, -4, 255}, Probe{{254, 254, 254}, 300, 0}}) {
    AdjustScene s(Mode::RGB, 8, 2, 2);
    // Flat planes make all pixels alike, so reading back one of them is enough.
    for (int c = 0; c < 3; ++c) s.layer().planes[static_cast<std::size_t>(c)].fill(static_cast<std::uint8_t>(p.rgb[c]));
    ASSERT_TRUE(pixel_ops::threshold(*s.doc, s.history, s.id, p.level));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s.layer().planes[static_cast<std::size_t>(c)].row(1)[1], p.expected) << p.level;
  }
  // 32768 is 128 * 257 - 128, the lowest 16-bit luminance that counts as level 128, and 32767 lies
  // one below it. Writing the same value to each twin makes the luminance equal to that value.
  AdjustScene deep(Mode::RGB, 16, 1, 2);
  for (Plane16& twin : deep.layer().deep_planes) {
    twin.row(0)[0] = 32768;
    twin.row(0)[1] = 32767;
  }
  // The twins were written directly, so the 8-bit planes must be refreshed from them before the
  // adjustment runs.
  deep.layer().proxy_from_deep({0, 0, 1, 2});
  ASSERT_TRUE(pixel_ops::threshold(*deep.doc, deep.history, deep.id, 128));
  EXPECT_EQ(deep.layer().deep_planes[1].row(0)[0], 65535);
  EXPECT_EQ(deep.layer().deep_planes[1].row(0)[1], 0);
}

// Each road runs on two identical scenes, once as usual and once held to one worker, and the
// documents must match. How the rows are divided among threads may not show in the samples.
TEST(ToneAdjustments, one_worker_and_all_workers_give_the_same_bytes) {
  // Large enough that every road cuts its rows into several pieces.
  const int rows = 700, cols = 900;
  const pixel_ops::Curve lift = kLift;
  // Red and blue change places and green is left alone, hence the unnamed second row.
  const fast::ByteRowFn swap = [](std::uint8_t* r, std::uint8_t*, std::uint8_t* b, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) std::swap(r[k], b[k]);
  };
  // Only red is halved; green is inverted and blue is raised with a cap at 1.0. Samples from 0 to
  // 1 therefore stay within 0 to 1.
  const fast::ColorRowFn halve = [](float* r, float* g, float* b, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      r[k] *= 0.5f;
      g[k] = 1 - g[k];
      b[k] = std::min(1.0f, b[k] * 1.7f);
    }
  };
  // Some of these capture locals by reference, so they can be called only inside this test body.
  const std::vector<std::pair<const char*, std::function<void(AdjustScene&)>>> roads = {
      {"curves", [&](AdjustScene& s) { pixel_ops::curves(*s.doc, s.history, s.id, {lift, kInvert}); }},
      {"threshold", [](AdjustScene& s) { pixel_ops::threshold(*s.doc, s.history, s.id, 90); }},
      {"function", [&](AdjustScene& s) { pixel_ops::apply_rgb_triple(*s.doc, s.history, s.id, swap, "Swap", nullptr, &halve); }},
      {"arbitrary map", [](AdjustScene& s) {
         MapTables maps;
         identity_map_tables_u8(&maps);
         // The values run from 0 to 255 with the middle pulled down, 128 giving 64, so each one
         // fits a byte.
         for (int i = 0; i < 256; ++i) maps.g[i] = static_cast<std::uint8_t>(i * i / 255);
         pixel_ops::arbitrary_map(*s.doc, s.history, s.id, maps);
       }},
  };
  for (int depth : {8, 16}) {
    for (bool masked : {false, true}) {
      for (const auto& [name, road] : roads) {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(depth) + (masked ? " bits, masked" : " bits"));
        AdjustScene all(Mode::RGB, depth, rows, cols);
        AdjustScene one(Mode::RGB, depth, rows, cols);
        for (AdjustScene* s : {&all, &one}) {
          // The selection keeps clear of all four edges by uneven amounts. From 5 to rows - 3 is
          // rows - 8 rows, and from 7 to cols - 11 is cols - 18 columns; the mask below must have
          // exactly this size.
          s->doc->selection.bounds = {5, 7, rows - 3, cols - 11};
          if (masked) {
            s->doc->selection.mask = Plane8::allocate(rows - 8, cols - 18);
            // The cast wraps at 256, so the mask takes on all values from 0 to 255 and not just
            // fully on or off.
            for (int y = 0; y < rows - 8; ++y)
              for (int x = 0; x < cols - 18; ++x) s->doc->selection.mask->row(y)[x] = static_cast<std::uint8_t>(x * 3 + y);
          }
        }
        road(all);
        testing::on_one_worker([&] { road(one); });
        // The roads drop their return values, so this count shows that the adjustment took place.
        // Without it, two untouched scenes would compare equal and pass.
        ASSERT_EQ(all.history.steps.size(), 1u);
        EXPECT_TRUE(snapshot(*all.doc) == snapshot(*one.doc));
      }
    }
  }
  std::uint64_t many[256], single[256];
  AdjustScene big(Mode::RGB, 8, rows, cols);
  bool empty = false;
  // Counts are whole numbers, so adding up the counts of separate pieces gives the same total in
  // any order, and the two arrays can be compared exactly.
  pixel_ops::layer_histogram(*big.doc, big.layer(), -1, true, false, many, &empty);
  testing::on_one_worker([&] { pixel_ops::layer_histogram(*big.doc, big.layer(), -1, true, false, single, &empty); });
  EXPECT_TRUE(std::equal(many, many + 256, single));
}

}  // namespace
}  // namespace photodoc
