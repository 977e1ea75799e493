/*
 * Drives DabEngine through whole strokes on small in-memory planes and checks the pixels, dab
 * counts and dirty rectangles that come out. A test builds a Target, passes its planes to begin,
 * lays the first dab with first_point, extends the stroke with stroke_to and reads the same
 * buffers back. The engine paints through raw pointers into the Target's vectors, so those vectors
 * must stay alive and keep their size while a stroke runs. Points are given as row, column, time
 * in milliseconds and pressure, and expected values are worked out by hand or by the same rounded
 * integer formula.
 */
#include "raster-engine/painting/dab_engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/plane_blend.h"

namespace photodoc {
namespace {

// Owned planes for the engine: `count` colour planes and optionally a
// transparency plane, with optional 16-bit twins.
struct Target {
  std::int32_t rows, cols;
  std::vector<std::vector<std::uint8_t>> bytes;
  // Either empty or one entry per colour plane; planes() tests only whether it is empty before
  // indexing it in step with bytes.
  std::vector<std::vector<std::uint16_t>> deep;
  std::vector<std::uint8_t> alpha;
  std::vector<std::uint16_t> alpha16;
  std::vector<std::int32_t> rects;  // dirty rectangles, four numbers each

  // A 16-bit twin is filled with 257 times the byte, which repeats the byte in both halves: 180
  // becomes 46260, and 46260 >> 8 is 180 again. An alpha_fill of -1 means no transparency plane at
  // all, while 0 makes one that is fully transparent.
  Target(std::int32_t r, std::int32_t c, int count, std::uint8_t fill, bool twins = false, int alpha_fill = -1)
      : rows(r), cols(c) {
    const std::size_t n = static_cast<std::size_t>(r) * c;
    for (int i = 0; i < count; ++i) {
      bytes.emplace_back(n, fill);
      if (twins) deep.emplace_back(n, static_cast<std::uint16_t>(fill * 257));
    }
    if (alpha_fill >= 0) {
      alpha.assign(n, static_cast<std::uint8_t>(alpha_fill));
      if (twins) alpha16.assign(n, static_cast<std::uint16_t>(alpha_fill * 257));
    }
  }
  // Builds fresh descriptors that point into this Target's storage, with the same foreground and
  // background on every plane. A test that needs a different colour per plane, or a deliberately
  // wrong size, edits the returned vector and leaves the Target alone.
  std::vector<PaintPlane> planes(std::uint8_t fg = 255, std::uint8_t bg = 0) {
    std::vector<PaintPlane> out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      PaintPlane p{bytes[i].data(), rows, cols, cols};
      if (!deep.empty()) {
        p.data16 = deep[i].data();
        p.rows16 = rows;
        p.cols16 = cols;
        p.stride16 = cols;
      }
      p.foreground = fg;
      p.background = bg;
      out.push_back(p);
    }
    return out;
  }
  // Without a transparency plane this returns a default PaintPlane, the same value the tests pass
  // as {} when they call begin directly.
  PaintPlane alpha_plane() {
    if (alpha.empty()) return {};
    PaintPlane p{alpha.data(), rows, cols, cols};
    if (!alpha16.empty()) {
      p.data16 = alpha16.data();
      p.rows16 = rows;
      p.cols16 = cols;
      p.stride16 = cols;
    }
    return p;
  }
  std::uint8_t at(int k, int r, int c) const { return bytes[k][static_cast<std::size_t>(r) * cols + c]; }
  std::uint8_t& px(int k, int r, int c) { return bytes[k][static_cast<std::size_t>(r) * cols + c]; }
  std::uint8_t alpha_at(int r, int c) const { return alpha[static_cast<std::size_t>(r) * cols + c]; }
};

// Leaves every other brush setting at its default, so a test sets only what it is about. The
// default spacing of 1 px makes a moving stroke lay a dab at each pixel of distance.
BrushParams params_of(PaintTool tool, BrushTip tip, std::int32_t spacing = 1) {
  BrushParams p;
  p.tool = tool;
  p.tip = std::move(tip);
  p.spacing = spacing;
  return p;
}

// Begins a stroke with no selection mask and a clip covering the whole plane. The dirty-rectangle
// callback holds a reference to the Target, so the Target must outlive any painting done by this
// stroke.
bool start(DabEngine& engine, Target& t, const BrushParams& p, std::uint8_t fg = 255, std::uint8_t bg = 0,
           std::string* err = nullptr) {
  return engine.begin(p, t.planes(fg, bg), t.alpha_plane(), nullptr, 0, {}, {0, 0, t.rows, t.cols},
                      [&t](const IRect& r) { t.rects.insert(t.rects.end(), {r.top, r.left, r.bottom, r.right}); },
                      err);
}

// Counts a column as painted when plane 0 is nonzero there, so it needs a Target filled with 0 and
// a nonzero foreground.
std::vector<int> painted_columns(const Target& t, int row) {
  std::vector<int> out;
  for (int c = 0; c < t.cols; ++c)
    if (t.at(0, row, c) != 0) out.push_back(c);
  return out;
}

// Each refusal is matched by its message, because begin returning false would not show which check
// fired. The cases break one thing at a time and leave the rest valid.
TEST(DabEngine, begin_refuses_bad_planes_tips_and_spacing) {
  Target t(8, 8, 1, 0);
  auto engine = DabEngine::create();
  std::string err;
  // Nine descriptors of the same buffer are enough here, since the plane count alone must cause
  // the refusal.
  std::vector<PaintPlane> nine(9, t.planes()[0]);
  EXPECT_FALSE(engine->begin(params_of(PaintTool::paintbrush, make_solid_tip(1, 1)), nine, {}, nullptr, 0, {},
                             {0, 0, 8, 8}, nullptr, &err));
  EXPECT_EQ(err, "brush: 1 … 8 planes");
  EXPECT_FALSE(engine->begin(params_of(PaintTool::paintbrush, make_solid_tip(1, 1)), {}, {}, nullptr, 0, {},
                             {0, 0, 8, 8}, nullptr, &err));
  EXPECT_EQ(err, "brush: 1 … 8 planes");
  EXPECT_FALSE(start(*engine, t, params_of(PaintTool::paintbrush, BrushTip{}), 255, 0, &err));
  EXPECT_EQ(err, "brush: no tip");
  EXPECT_FALSE(start(*engine, t, params_of(PaintTool::paintbrush, make_solid_tip(1, 1), 0), 255, 0, &err));
  EXPECT_EQ(err, "brush: spacing must be >= 1 px");

  Target two(8, 8, 2, 0);
  auto planes = two.planes();
  planes[1].cols = 7;
  EXPECT_FALSE(engine->begin(params_of(PaintTool::paintbrush, make_solid_tip(1, 1)), planes, {}, nullptr, 0, {},
                             {0, 0, 8, 8}, nullptr, &err));
  EXPECT_EQ(err, "brush: planes differ in size");

  Target with_alpha(8, 8, 1, 0, false, 255);
  PaintPlane short_alpha = with_alpha.alpha_plane();
  short_alpha.rows = 7;
  EXPECT_FALSE(engine->begin(params_of(PaintTool::paintbrush, make_solid_tip(1, 1)), with_alpha.planes(),
                             short_alpha, nullptr, 0, {}, {0, 0, 8, 8}, nullptr, &err));
  EXPECT_EQ(err, "brush: alpha differs in size");
  // After a run of refused begins the engine must not be left holding a half-started stroke.
  EXPECT_FALSE(engine->active());

  // A missing twin on one plane only turns deep painting off.
  Target deep(8, 8, 2, 0, true);
  auto deep_planes = deep.planes();
  // Plane 0 still has its twin, so this checks that deep painting needs a twin on every colour
  // plane and not just on the first.
  deep_planes[1].data16 = nullptr;
  ASSERT_TRUE(engine->begin(params_of(PaintTool::paintbrush, make_solid_tip(1, 1)), deep_planes, {}, nullptr, 0, {},
                            {0, 0, 8, 8}, nullptr, &err));
  EXPECT_FALSE(engine->has_deep_planes());
  // The same engine begins again without end() in between, and the deep flag must be worked out
  // afresh from the new planes.
  ASSERT_TRUE(start(*engine, deep, params_of(PaintTool::paintbrush, make_solid_tip(1, 1))));
  EXPECT_TRUE(engine->has_deep_planes());
}

// Distance left over at the end of one move counts towards the next dab. From column 0 to 25 with
// spacing 10, dabs fall at 10 and 20 and 5 px are carried. The move to 32 needs only 5 more, so
// its dab lands at 30 and 2 px are carried.
TEST(DabEngine, places_dabs_by_spacing_with_the_distance_carried) {
  Target t(3, 60, 1, 0);
  auto engine = DabEngine::create();
  ASSERT_TRUE(start(*engine, t, params_of(PaintTool::paintbrush, make_solid_tip(1, 1), 10)));
  engine->first_point(1, 0, 0, 1);
  engine->stroke_to(1, 25, 10, 1);
  EXPECT_EQ(painted_columns(t, 1), (std::vector<int>{0, 10, 20}));
  EXPECT_DOUBLE_EQ(engine->carried_distance(), 5);
  engine->stroke_to(1, 32, 20, 1);
  EXPECT_EQ(painted_columns(t, 1), (std::vector<int>{0, 10, 20, 30}));
  // A move shorter than the spacing lays nothing and carries on.
  engine->stroke_to(1, 35, 30, 1);
  // Carried distance is now 2 + 3 = 5, still under 10, so the count stays at the four dabs already
  // laid. The next 5 px complete the spacing exactly and put a dab at 40.
  EXPECT_EQ(engine->dab_count(), 4);
  engine->stroke_to(1, 40, 40, 1);
  EXPECT_EQ(painted_columns(t, 1), (std::vector<int>{0, 10, 20, 30, 40}));
  // A resting paintbrush lays nothing.
  engine->stroke_to(1, 40, 500, 1);
  EXPECT_EQ(engine->dab_count(), 5);
}

// With pixel stepping the spacing counts pixels along the line and not its length. The diagonal
// from (0, 0) to (10, 10) passes 11 pixels, so every third one gives 0, 3, 6 and 9. Measured as a
// length of about 14.1 px, the same stroke would get five dabs.
TEST(DabEngine, pixel_stepping_counts_down_from_the_first_dab) {
  Target t(12, 12, 1, 0);
  auto engine = DabEngine::create();
  BrushParams p = params_of(PaintTool::pencil, make_solid_tip(1, 1), 3);
  p.pixel_stepping = true;
  p.hard_edge = true;
  ASSERT_TRUE(start(*engine, t, p));
  engine->first_point(0, 0, 0, 1);
  engine->stroke_to(10, 10, 5, 1);
  std::vector<int> diagonal;
  for (int k = 0; k <= 10; ++k)
    if (t.at(0, k, k) != 0) diagonal.push_back(k);
  EXPECT_EQ(diagonal, (std::vector<int>{0, 3, 6, 9}));
  EXPECT_EQ(engine->dab_count(), 4);
}

// The pointer never moves, so every dab after the first comes from elapsed time. At rate 10 the
// interval is 1000 / 10 = 100 ms: 50 and 99 are too early, 100 and 200 each lay one, and the late
// 350 lays one more.
TEST(DabEngine, airbrush_rate_lays_dabs_on_the_timer) {
  struct Case {
    std::int32_t rate;
    std::vector<std::uint64_t> times;
    std::int32_t dabs;  // after the first
  };
  // For rate 2000 the integer division 1000 / 2000 gives 0, which has to be raised to 1 ms; the
  // repeated time 1 then lays no second dab. Rate 0 turns the timer off.
  const Case cases[] = {
      {10, {50, 99, 100, 150, 199, 200, 350}, 3},  // 100 ms apart
      {2000, {1, 1, 2, 3}, 3},                     // 1 ms, not 0
      {0, {100, 1000}, 0},
  };
  for (const Case& c : cases) {
    Target t(5, 5, 1, 0);
    auto engine = DabEngine::create();
    BrushParams p = params_of(PaintTool::airbrush, make_solid_tip(1, 1));
    p.airbrush_rate = c.rate;
    ASSERT_TRUE(start(*engine, t, p));
    engine->first_point(2, 2, 0, 1);
    for (std::uint64_t time : c.times) engine->stroke_to(2, 2, time, 1);
    // Subtracts the dab that first_point laid, leaving only those made by the timer.
    EXPECT_EQ(engine->dab_count() - 1, c.dabs) << "rate " << c.rate;
  }
}

// The tip side is 100 times the pressure, so 0.3 gives 30, and pressure 0 still leaves a 1 px tip.
// The size is checked twice: on the tip the engine returns and on the pixels it actually paints.
TEST(DabEngine, pressure_sizes_the_paintbrush_tip) {
  struct Case {
    float pressure;
    std::int32_t side;
  };
  for (const Case& c : {Case{0.3f, 30}, Case{0.0f, 1}, Case{1.0f, 100}}) {
    auto engine = DabEngine::create();
    Target t(120, 120, 1, 0);
    BrushParams p = params_of(PaintTool::paintbrush, make_solid_tip(100, 100));
    p.recipe = TipRecipe{};
    p.pressure = true;
    ASSERT_TRUE(start(*engine, t, p));
    EXPECT_EQ(engine->tip_for_pressure(c.pressure).rows, c.side);
    engine->first_point(60, 60, 0, c.pressure);
    int painted = 0;
    // The row through the dab's centre shows the full tip width. Even the 100 px tip centred at 60
    // fits inside the 120 columns, so no edge cuts the count short.
    for (int col = 0; col < 120; ++col) painted += t.at(0, 60, col) != 0;
    EXPECT_EQ(painted, c.side) << c.pressure;
  }
}

// With fade 4 each dab loses a quarter of 255, beginning with the first one: 191.25, 127.5 and
// 63.75 round to 191, 128 and 64, and the fourth reaches 0. Dabs five and six check that the alpha
// stays at 0 and does not wrap. White on black makes the pixel equal to the dab alpha.
TEST(DabEngine, fade_lowers_the_dab_alpha_over_its_length) {
  Target t(1, 80, 1, 0);
  auto engine = DabEngine::create();
  BrushParams p = params_of(PaintTool::paintbrush, make_solid_tip(1, 1), 10);
  p.fade = 4;
  ASSERT_TRUE(start(*engine, t, p));
  engine->first_point(0, 0, 0, 1);
  engine->stroke_to(0, 50, 1, 1);
  const std::uint8_t want[] = {191, 128, 64, 0, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(t.at(0, 0, k * 10), want[k]) << "dab " << k + 1;
}

// Neighbouring 7 px dabs overlap at spacing 2, yet each pixel must look as if one dab had hit it.
// Strength 128 with colour 200 over black gives (25600 + 127) / 255 = 100 in integer arithmetic.
TEST(DabEngine, overlapping_dabs_never_pass_the_stroke_opacity) {
  Target t(10, 30, 1, 0);
  auto engine = DabEngine::create();
  BrushParams p = params_of(PaintTool::paintbrush, make_solid_tip(7, 7), 2);
  p.strength = 128;
  ASSERT_TRUE(start(*engine, t, p, 200));
  engine->first_point(5, 5, 0, 1);
  engine->stroke_to(5, 20, 1, 1);
  const std::uint8_t single = static_cast<std::uint8_t>((127 * 0 + 128 * 200 + 127) / 255);
  // Centres run from 5 to 19 in steps of 2, because 21 would pass the end at 20. With 3 px on
  // either side the painted columns are 2 to 22, so column 23 must stay black.
  for (int c = 2; c < 23; ++c) EXPECT_EQ(t.at(0, 5, c), single) << c;
  EXPECT_EQ(t.at(0, 5, 23), 0);
}

// Unlike the paintbrush, the airbrush adds coverage when dabs land on the same pixel. Each dab
// covers a share of what is still uncovered: 128 first, then 128 * 127 / 255, rounded to 64, for a
// total of 192.
TEST(DabEngine, airbrush_builds_up_where_it_rests) {
  Target t(5, 5, 1, 0);
  auto engine = DabEngine::create();
  BrushParams p = params_of(PaintTool::airbrush, make_solid_tip(1, 1));
  p.strength = 128;
  ASSERT_TRUE(start(*engine, t, p, 255));
  engine->first_point(2, 2, 0, 1);
  EXPECT_EQ(t.at(0, 2, 2), 128);
  engine->stroke_to(2, 2, 100, 1);
  EXPECT_EQ(t.at(0, 2, 2), 192);  // coverage 128 + mul(128, 127)
  engine->stroke_to(2, 2, 200, 1);
  EXPECT_GT(t.at(0, 2, 2), 192);
}

// A hard-edged pencil turns soft tip samples into full paint or none. Without pressure any nonzero
// sample paints, and at pressure 0.5 only samples of 128 and up do.
TEST(DabEngine, pencil_thresholds_soft_tips_by_pressure) {
  BrushTip soft;
  make_round_tip(21, 0, 100, soft, 300, 0);
  for (bool pressure : {false, true}) {
    Target t(21, 21, 1, 0);
    auto engine = DabEngine::create();
    BrushParams p = params_of(PaintTool::pencil, soft);
    p.hard_edge = true;
    p.pixel_stepping = true;
    p.pressure = pressure;
    ASSERT_TRUE(start(*engine, t, p));
    // The 21 px tip centred at (10, 10) covers the plane exactly, so the tip sample at (r, c)
    // lands on pixel (r, c) and the two can be compared without an offset.
    engine->first_point(10, 10, 0, 0.5f);
    for (int r = 0; r < 21; ++r) {
      for (int c = 0; c < 21; ++c) {
        const std::uint8_t tip = soft.at(r, c);
        const bool paints = pressure ? tip >= 128 : tip >= 1;
        ASSERT_EQ(t.at(0, r, c), paints ? 255 : 0) << r << "," << c;
      }
    }
  }
}

// Erasing to transparency clears alpha and keeps the colour underneath. Otherwise the background
// is painted as ordinary colour, which also raises alpha from 200 to 255. Foreground 0 and
// background 250 differ so that using the wrong one would show.
TEST(DabEngine, eraser_lowers_transparency_or_paints_the_background) {
  for (bool to_transparency : {true, false}) {
    Target t(5, 5, 3, 40, false, 200);
    auto engine = DabEngine::create();
    BrushParams p = params_of(PaintTool::eraser, make_solid_tip(1, 1));
    p.erase_to_transparency = to_transparency;
    ASSERT_TRUE(start(*engine, t, p, 0, 250));
    engine->first_point(2, 2, 0, 1);
    if (to_transparency) {
      EXPECT_EQ(t.at(0, 2, 2), 40);
      EXPECT_EQ(t.alpha_at(2, 2), 0);
    } else {
      EXPECT_EQ(t.at(0, 2, 2), 250);
      EXPECT_EQ(t.alpha_at(2, 2), 255);
    }
  }
}

// The mode compares the paint with the pixel only as far as the pixel is opaque. With alpha 0
// there is nothing to compare against, so 200 replaces 100 even in darken mode.
TEST(DabEngine, darken_and_lighten_keep_what_is_already_darker_or_lighter) {
  struct Case {
    BrushPaintMode mode;
    std::uint8_t pixel, colour, alpha, want;
  };
  const Case cases[] = {
      {BrushPaintMode::darken, 100, 200, 255, 100},  // lighter colour: unchanged
      {BrushPaintMode::darken, 100, 50, 255, 50},
      {BrushPaintMode::darken, 100, 200, 0, 200},  // transparent: the colour
      {BrushPaintMode::lighten, 100, 50, 255, 100},
      {BrushPaintMode::lighten, 100, 200, 255, 200},
  };
  for (const Case& c : cases) {
    Target t(3, 3, 1, c.pixel, false, c.alpha);
    auto engine = DabEngine::create();
    BrushParams p = params_of(PaintTool::paintbrush, make_solid_tip(1, 1));
    p.mode = c.mode;
    ASSERT_TRUE(start(*engine, t, p, c.colour));
    engine->first_point(1, 1, 0, 1);
    EXPECT_EQ(t.at(0, 1, 1), c.want) << static_cast<int>(c.mode) << " " << int(c.pixel) << " " << int(c.colour);
  }
}

// Color mode needs three planes that are flagged as RGB. With the flag off, the same stroke has to
// fall back to laying the plain foreground on each plane.
TEST(DabEngine, color_mode_applies_only_to_three_rgb_planes) {
  const std::uint8_t colour[3] = {200, 30, 60};
  for (bool rgb : {true, false}) {
    Target t(3, 3, 3, 0);
    for (int k = 0; k < 3; ++k) t.px(k, 1, 1) = static_cast<std::uint8_t>(90 + 20 * k);
    auto engine = DabEngine::create();
    BrushParams p = params_of(PaintTool::paintbrush, make_solid_tip(1, 1));
    p.mode = BrushPaintMode::color;
    p.rgb_planes = rgb;
    auto planes = t.planes();
    for (int k = 0; k < 3; ++k) planes[k].foreground = colour[k];
    ASSERT_TRUE(engine->begin(p, planes, {}, nullptr, 0, {}, {0, 0, 3, 3}, nullptr));
    engine->first_point(1, 1, 0, 1);
    if (rgb) {
      // The expected backdrop is the pixel's luminance with weights 77, 151 and 28, which add up
      // to 256. For 90, 110 and 130 that is 27308 / 256 = 106, used on all three channels before
      // the colour is blended in.
      const std::uint32_t grey = (77u * 90 + 151u * 110 + 28u * 130 + 128) / 256;
      const std::uint8_t g[3] = {static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
                                 static_cast<std::uint8_t>(grey)};
      std::uint8_t want[3];
      blend::color_u8(g, colour, want);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(t.at(k, 1, 1), want[k]);
    } else {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(t.at(k, 1, 1), colour[k]);
    }
  }
}

// The 5 x 5 dab at (2, 4) covers rows 0 to 4 and columns 2 to 6. With a row offset of -3, rows 0
// to 2 would read above the plane and keep their pixels, while rows 3 and 4 copy rows 0 and 1.
// Source columns 3 to 7 are all inside, so only the row decides.
TEST(DabEngine, clone_rows_whose_source_leaves_the_plane_stay_unchanged) {
  Target t(10, 10, 1, 0);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) t.px(0, r, c) = static_cast<std::uint8_t>(r * 10 + c + 1);
  // Copying the Target copies its vectors, which preserves the source pixels the stroke is about
  // to overwrite. Values 1 to 100 are unique, so a copy from the wrong place cannot match.
  const Target before = t;
  auto engine = DabEngine::create();
  BrushParams p = params_of(PaintTool::clone_stamp, make_solid_tip(5, 5));
  p.clone_row_offset = -3;
  p.clone_col_offset = 1;
  ASSERT_TRUE(start(*engine, t, p));
  engine->first_point(2, 4, 0, 1);
  for (int r = 0; r < 5; ++r) {
    for (int c = 2; c < 7; ++c) {
      const bool source_inside = r - 3 >= 0;
      EXPECT_EQ(t.at(0, r, c), source_inside ? before.at(0, r - 3, c + 1) : before.at(0, r, c)) << r << "," << c;
    }
  }
}

// When 16-bit twins exist, the 8-bit plane must remain exactly the high byte of its twin, whatever
// the tool. A soft tip and strength 170 produce partial blends, where rounding the two depths
// separately would make them drift apart.
TEST(DabEngine, deep_targets_keep_proxies_equal_to_the_high_bytes) {
  for (PaintTool tool : {PaintTool::paintbrush, PaintTool::eraser, PaintTool::blur, PaintTool::smudge,
                         PaintTool::clone_stamp}) {
    Target t(24, 24, 2, 0, true, 180);
    for (int k = 0; k < 2; ++k) {
      for (std::size_t i = 0; i < t.deep[k].size(); ++i) {
        // Steps of 977 wrap through the 16-bit range and give varied low bytes, which the
        // constructor's even fill would not. The bytes are derived from the twins straight away so
        // that the rule already holds when the stroke begins.
        t.deep[k][i] = static_cast<std::uint16_t>((i * 977 + k * 31) % 65536);
        t.bytes[k][i] = static_cast<std::uint8_t>(t.deep[k][i] >> 8);
      }
    }
    auto engine = DabEngine::create();
    BrushTip soft;
    make_round_tip(9, 30, 100, soft, 300, 0);
    BrushParams p = params_of(tool, soft, 2);
    p.strength = 170;
    p.clone_col_offset = 3;
    ASSERT_TRUE(start(*engine, t, p, 40, 220));
    ASSERT_TRUE(engine->has_deep_planes());
    engine->first_point(8, 6, 0, 1);
    engine->stroke_to(14, 16, 1, 1);
    engine->end();
    for (int k = 0; k < 2; ++k)
      for (std::size_t i = 0; i < t.deep[k].size(); ++i)
        ASSERT_EQ(t.bytes[k][i], t.deep[k][i] >> 8) << paint_tool_name(tool) << " plane " << k << " at " << i;
    // The transparency plane follows the same rule, including for the eraser and the clone stamp.
    for (std::size_t i = 0; i < t.alpha.size(); ++i) ASSERT_EQ(t.alpha[i], t.alpha16[i] >> 8);
  }
}

TEST(DabEngine, blur_sharpen_and_smudge_dabs) {
  {  // blur of a single white pixel
    Target t(5, 5, 1, 0);
    t.px(0, 2, 2) = 255;
    auto engine = DabEngine::create();
    ASSERT_TRUE(start(*engine, t, params_of(PaintTool::blur, make_solid_tip(3, 3))));
    engine->first_point(2, 2, 0, 1);
    // The centre weighs one half and each of the four side neighbours one eighth: 127.5 rounds to
    // 128 and 31.9 to 32. Diagonal neighbours have no weight, so the corner pixel stays at 0.
    EXPECT_EQ(t.at(0, 2, 2), 128);
    EXPECT_EQ(t.at(0, 1, 2), 32);
    EXPECT_EQ(t.at(0, 2, 3), 32);
    EXPECT_EQ(t.at(0, 1, 1), 0);
  }
  {  // sharpen applies at most half the filter difference
    Target t(5, 5, 1, 100);
    t.px(0, 2, 2) = 140;
    auto engine = DabEngine::create();
    ASSERT_TRUE(start(*engine, t, params_of(PaintTool::sharpen, make_solid_tip(1, 1))));
    engine->first_point(2, 2, 0, 1);
    // The filter takes 8 times the centre minus the four neighbours of 100, divided by 4 with
    // rounding: 722 / 4 = 180. At full strength only 128 / 255 of the step is applied, which
    // brings the pixel from 140 to 160.
    const std::uint32_t filtered = std::min(255, (8 * 140 - 400 + 2) / 4);
    EXPECT_EQ(t.at(0, 2, 2), (127 * 140 + 128 * filtered + 127) / 255);
  }
  {  // smudge with strength 0 changes nothing; 255 with finger painting lays the foreground
    for (std::uint8_t strength : {std::uint8_t{0}, std::uint8_t{255}}) {
      Target t(9, 20, 1, 0);
      for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 9; ++r) t.px(0, r, c) = static_cast<std::uint8_t>(c * 10);
      // The ramp holds only multiples of ten, so 77 in the result can come from nothing but the
      // foreground.
      const Target before = t;
      auto engine = DabEngine::create();
      BrushParams p = params_of(PaintTool::smudge, make_solid_tip(3, 3));
      p.strength = strength;
      p.finger_painting = strength == 255;
      ASSERT_TRUE(start(*engine, t, p, 77));
      engine->first_point(4, 3, 0, 1);
      engine->stroke_to(4, 12, 1, 1);
      if (strength == 0) {
        EXPECT_EQ(t.bytes, before.bytes);
      } else {
        // Centres from column 3 to 12 with a 3 px tip cover columns 2 to 13. At strength 255 the
        // finger's paint is never diluted by what it passes over.
        for (int c = 2; c <= 13; ++c) EXPECT_EQ(t.at(0, 4, c), 77) << c;
      }
    }
  }
}

// The mask has its own 4 x 4 grid placed at the selection's top-left corner (2, 2). Index 5 is
// therefore plane pixel (3, 3), left unpainted, and index 6 is (3, 4), painted at half strength to
// 100.
TEST(DabEngine, selection_mask_and_clip_bound_every_dab) {
  Target t(10, 10, 1, 0);
  std::vector<std::uint8_t> mask(4 * 4, 255);
  mask[5] = 0;
  mask[6] = 128;
  auto engine = DabEngine::create();
  std::vector<IRect> seen;
  ASSERT_TRUE(engine->begin(params_of(PaintTool::paintbrush, make_solid_tip(9, 9)), t.planes(200), {}, mask.data(), 4,
                            {2, 2, 6, 6}, {0, 0, 10, 10}, [&](const IRect& r) { seen.push_back(r); }));
  engine->first_point(4, 4, 0, 1);
  ASSERT_EQ(seen.size(), 1u);
  // The 9 x 9 dab spans rows and columns 0 to 8, but the reported rectangle is already cut down to
  // the selection. Pixel (1, 1) lies under the tip and outside the selection, so it stays 0.
  EXPECT_EQ(seen[0], (IRect{2, 2, 6, 6}));
  EXPECT_EQ(t.at(0, 3, 3), 0);
  EXPECT_EQ(t.at(0, 3, 4), (128 * 200 + 127) / 255);
  EXPECT_EQ(t.at(0, 2, 2), 200);
  EXPECT_EQ(t.at(0, 1, 1), 0);
  // Dabs wholly outside the clip call nobody and change nothing.
  engine->stroke_to(4, 40, 1, 1);
  engine->stroke_to(40, 40, 2, 1);
  EXPECT_EQ(seen.size(), 2u);  // only the dabs reaching the clip
}

// Stroke buffers follow the area touched and not the plane size: begin captures nothing, and one
// dab captures 2 x 2 cells. The count is not multiplied by the two colour planes, the transparency
// plane or the twins.
TEST(DabEngine, stroke_buffers_are_made_only_where_dabs_reach) {
  Target t(300, 2000, 2, 0, true, 255);
  auto engine = DabEngine::create();
  ASSERT_TRUE(start(*engine, t, params_of(PaintTool::paintbrush, make_solid_tip(20, 20))));
  EXPECT_EQ(engine->captured_cells(), 0);
  engine->first_point(40, 1020, 0, 1);  // rows 30-49, columns 1010-1029: two bands, two cells across
  EXPECT_EQ(engine->captured_cells(), 4);
}

// One dab of 20 x 600 centred at column 350 covers columns 50 to 649, so source and destination
// lie in different buffer cells. Offset -37 always reads inside the plane; the other offsets run
// past an edge, and those columns must keep both colour and alpha.
TEST(DabEngine, clone_across_buffer_cells_copies_the_source) {
  for (std::int32_t offset : {-37, 300, 255, -256}) {
    Target t(40, 700, 1, 0, false, 200);
    for (int c = 0; c < 700; ++c)
      for (int r = 0; r < 40; ++r) {
        // This pattern repeats every 256 columns, while the alpha pattern below repeats every 7.
        // At offset -256 the colours therefore match anyway, and alpha is what shows that the
        // pixels were moved.
        t.px(0, r, c) = static_cast<std::uint8_t>((c * 3 + r) & 255);
        t.alpha[static_cast<std::size_t>(r) * 700 + c] = static_cast<std::uint8_t>(100 + (c % 7) * 20);
      }
    const Target before = t;
    auto engine = DabEngine::create();
    BrushParams p = params_of(PaintTool::clone_stamp, make_solid_tip(20, 600));
    p.clone_col_offset = offset;
    ASSERT_TRUE(start(*engine, t, p));
    engine->first_point(20, 350, 0, 1);
    for (int c = 50; c < 650; ++c) {
      const int sc = c + offset;
      const bool inside = sc >= 0 && sc < 700;
      ASSERT_EQ(t.at(0, 15, c), inside ? before.at(0, 15, sc) : before.at(0, 15, c)) << offset << " col " << c;
      ASSERT_EQ(t.alpha_at(15, c), inside ? before.alpha_at(15, sc) : before.alpha_at(15, c)) << offset << " col " << c;
    }
  }
}

// Each run paints with three tools in turn on one Target, so a difference from an earlier tool is
// carried into the later ones. The bytes must match exactly between a budget of 1 and one of 16.
TEST(DabEngine, results_do_not_depend_on_the_worker_count) {
  auto run = [](int budget) {
    platform::set_band_budget(budget);
    Target t(200, 200, 3, 0);
    for (int k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < t.bytes[k].size(); ++i) t.bytes[k][i] = static_cast<std::uint8_t>(i * 7 + k * 40);
    for (PaintTool tool : {PaintTool::blur, PaintTool::sharpen, PaintTool::paintbrush}) {
      auto engine = DabEngine::create();
      BrushTip tip;
      make_round_tip(61, 50, 100, tip, 300, 0);
      // EXPECT_TRUE is used because ASSERT_TRUE needs a function returning void, and this lambda
      // returns the planes.
      EXPECT_TRUE(start(*engine, t, params_of(tool, tip, 5), 90));
      engine->first_point(40, 40, 0, 1);
      engine->stroke_to(160, 150, 1, 1);
    }
    // The budget outlives this call, so it is set back to 0 before the pixels are returned.
    platform::set_band_budget(0);
    return t.bytes;
  };
  EXPECT_EQ(run(1), run(16));
}

}  // namespace
}  // namespace photodoc
