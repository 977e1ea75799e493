// Every colour adjustment on an RGB layer at 8 and 16 bits: one History step
// with its label, the 8-bit planes agreeing with the pixel function (and in
// 16 bits the twins with the float function, the planes their high bytes),
// undo and redo byte for byte, the same bytes on one worker as on many, and
// a full-resolution preview equal to the committed result.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/adjustments/color_balance.h"
#include "raster-engine/adjustments/color_wheels.h"
#include "raster-engine/adjustments/hsl_curves.h"
#include "raster-engine/adjustments/hsl_curves_fn.h"
#include "raster-engine/adjustments/hue_saturation.h"
#include "raster-engine/adjustments/selective_color.h"
#include "raster-engine/adjustments/surrogate_preview.h"
#include "raster-engine/tests/adjustment_fixtures.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::snapshot;

// One adjustment with fixed settings: the edit as a document runs it, and the bare pixel functions
// that predict its result. The tests compare the two, so the functions must be built from the same
// parameters as the edit.
struct Case {
  const char* name;
  const char* label;
  std::function<bool(AdjustScene&, std::string*)> run;
  fast::ByteRowFn bytes;    // what the 8-bit planes go through
  fast::ColorRowFn floats;  // what the twins of 16-bit documents go through
};

// Combines the overall shifts with settings of two single colour ranges, so that both kinds take
// part in the result.
HueSaturationParams hue_sat() {
  HueSaturationParams p;
  p.hue = 40;
  p.saturation = 25;
  p.lightness = -10;
  p.range_hue[2] = -30;
  p.range_saturation[4] = 60;
  return p;
}

// Each tonal range shifts a different channel, because equal shifts on all three would cancel out.
// With preserve off the edit goes through its tables, with it on through the pixel function.
ColorBalanceParams balance(bool preserve) {
  ColorBalanceParams p;
  p.shadows[0] = -30;
  p.midtones[1] = 45;
  p.highlights[2] = 20;
  p.preserve_luminosity = preserve;
  return p;
}

HSLCurvesParams curves() {
  HSLCurvesParams p;
  for (int i = 0; i < 256; ++i) {
    // A sawtooth from -32 to 31 that starts again every 64 entries, so neighbouring entries 63 and
    // 64 jump from 31 to -32. The other two curves set here are smooth: one rises from 0.5 to 1.5,
    // the other falls from 1.2 to 0.9.
    p.curves[0][i] = static_cast<float>(i % 64) - 32.0f;
    p.curves[1][i] = 0.5f + static_cast<float>(i) / 255.0f;
    p.curves[5][i] = 1.2f - 0.3f * static_cast<float>(i) / 255.0f;
  }
  return p;
}

// The same four adjustments serve both methods; only the flag differs, so any difference between
// the two cases comes from the method.
SelectiveColorParams selective(bool relative) {
  SelectiveColorParams p;
  p.adjust[kReds][0] = -40;
  p.adjust[kBlues][3] = 30;
  p.adjust[kNeutrals][2] = 25;
  p.adjust[kBlacks][3] = -20;
  p.relative = relative;
  return p;
}

// Sets tone values and chroma values together, so the row function has to run both of its stages
// in the right order.
ColorWheelsParams wheels() {
  ColorWheelsParams p;
  p.x[0] = 0.3;
  p.y[2] = 0.4;
  p.exp[1] = 0.5;
  p.sat[0] = 1.5;
  p.sat[3] = 0.8;
  p.hue = 25;
  p.contrast = 1.2;
  return p;
}

fast::ColorRowFn curves_fn(const HSLCurvesParams& p) {
  fast::HslCurvesSpec spec;
  for (int c = 0; c < 6; ++c) spec.curves[c] = p.curves[c];
  return fast::hsl_curves_fn(spec);
}

// The functions outlive this call, so they capture their parameters by value; a reference to a
// local here would dangle by the time a test runs the case.
std::vector<Case> cases() {
  const auto hs = hue_sat();
  const auto cb = balance(true);
  // The lambdas share the curves through this pointer: it keeps them alive after the return and
  // spares a copy of all six curves whenever a function object is copied.
  const auto hc = std::make_shared<HSLCurvesParams>(curves());
  const auto sc = selective(true);
  const auto sa = selective(false);
  const auto cw = wheels();
  return {
      {"Hue/Saturation", "Hue/Saturation",
       [=](AdjustScene& s, std::string* e) { return hue_saturation(*s.doc, s.history, s.id, hs, e); },
       [=](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) { hue_saturation_row_fn(hs, r, g, b, n); },
       fast::hue_saturation_fn(hs)},
      {"Color Balance keeping luminosity", "Color Balance",
       [=](AdjustScene& s, std::string* e) { return color_balance(*s.doc, s.history, s.id, cb, e); },
       [=](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) { color_balance_row(cb, r, g, b, n); },
       fast::color_balance_fn(cb)},
      {"Color Balance through its tables", "Color Balance",
       [=](AdjustScene& s, std::string* e) { return color_balance(*s.doc, s.history, s.id, balance(false), e); },
       [=](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
         color_balance_row(balance(false), r, g, b, n);
       },
       fast::color_balance_fn(balance(false))},
      {"HSL Curves", "HSL Curves",
       [=](AdjustScene& s, std::string* e) { return hsl_curves(*s.doc, s.history, s.id, *hc, e); },
       [=](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) { hsl_curves_row_fn(*hc, r, g, b, n); },
       curves_fn(*hc)},
      {"Selective Color, relative", "Selective Color",
       [=](AdjustScene& s, std::string* e) { return selective_color(*s.doc, s.history, s.id, sc, e); },
       [=](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
         selective_color_row_u8(sc, r, g, b, n);
       },
       selective_color_float(sc)},
      {"Selective Color, absolute", "Selective Color",
       [=](AdjustScene& s, std::string* e) { return selective_color(*s.doc, s.history, s.id, sa, e); },
       [=](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
         selective_color_row_u8(sa, r, g, b, n);
       },
       selective_color_float(sa)},
      {"Color Wheels", "Grade",
       [=](AdjustScene& s, std::string* e) { return color_wheels(*s.doc, s.history, s.id, cw, e, "Grade"); },
       [=](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) { color_wheels_row_fn(cw, r, g, b, n); },
       color_wheels_float(cw)},
  };
}

// The samples of three planes (or twins), row after row, after `fn` ran
// over every row.
template <class Sample, class Plane, class Fn>
std::vector<std::vector<Sample>> through(const std::vector<Plane>& planes, const Fn& fn) {
  std::vector<std::vector<Sample>> out(3);
  // With fewer than three planes the result is three empty lists, so the caller need not ask first
  // whether a document has twins.
  if (planes.size() < 3) return out;
  for (int y = 0; y < planes[0].rows; ++y) {
    std::vector<Sample> rows[3];
    // The rows are copied out before `fn` changes them in place, so the layer itself stays as it
    // is and can still be edited afterwards.
    for (std::size_t c = 0; c < 3; ++c) rows[c].assign(planes[c].row(y), planes[c].row(y) + planes[c].cols);
    fn(rows[0].data(), rows[1].data(), rows[2].data(), rows[0].size());
    for (std::size_t c = 0; c < 3; ++c) out[c].insert(out[c].end(), rows[c].begin(), rows[c].end());
  }
  return out;
}

// Reads the planes through the same walk with a function that does nothing, which gives the
// samples the same layout as the expected ones.
template <class Sample, class Plane>
std::vector<std::vector<Sample>> samples(const std::vector<Plane>& planes) {
  return through<Sample>(planes, [](Sample*, Sample*, Sample*, std::size_t) {});
}

TEST(ColourAdjustments, each_runs_as_one_step_through_its_pixel_function_and_undoes_exactly) {
  for (const Case& c : cases()) {
    for (int depth : {8, 16}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(depth) + " bits");
      AdjustScene s(Mode::RGB, depth, 40, 300);
      const std::vector<std::uint8_t> before = snapshot(*s.doc);
      // The expected samples have to be computed before the edit runs, since it changes the very
      // planes they are read from.
      const auto want8 = through<std::uint8_t>(s.layer().planes, c.bytes);
      const auto want16 = through<std::uint16_t>(
          s.layer().deep_planes, [&](std::uint16_t* r, std::uint16_t* g, std::uint16_t* b, std::size_t n) {
            // Takes the 16-bit rows through the float function, the way the twins are expected to
            // go. The result is compared only in the 16-bit case.
            map_rgb_planes_u16(c.floats, r, g, b, n);
          });
      std::string err;
      ASSERT_TRUE(c.run(s, &err)) << err;
      ASSERT_EQ(s.history.steps.size(), 1u);
      EXPECT_EQ(s.history.undo_label(), c.label);
      if (depth == 8) {
        EXPECT_TRUE(samples<std::uint8_t>(s.layer().planes) == want8)
            << "the 8-bit planes went through the byte function";
        // Makes sure the edit did something; otherwise the undo check below would pass for an
        // adjustment that left the document alone.
        EXPECT_NE(snapshot(*s.doc), before);
      } else {
        const auto twins = samples<std::uint16_t>(s.layer().deep_planes);
        const auto planes = samples<std::uint8_t>(s.layer().planes);
        EXPECT_TRUE(twins == want16) << "the twins went through the float function";
        // In RGB the twins lead and the planes follow by dropping the low byte, without rounding:
        // a twin of 0x64FF gives 0x64, although it lies nearer to 0x65.
        for (int p = 0; p < 3; ++p)
          for (std::size_t i = 0; i < twins[p].size(); ++i)
            ASSERT_EQ(planes[p][i], twins[p][i] >> 8) << "the 8-bit planes are the twins' high bytes";
      }
      // Taken between the edit and the undo, so that the redo can be compared with it byte for
      // byte.
      const std::vector<std::uint8_t> after = snapshot(*s.doc);
      ASSERT_TRUE(s.history.undo(*s.doc));
      EXPECT_EQ(snapshot(*s.doc), before);
      ASSERT_TRUE(s.history.redo(*s.doc));
      EXPECT_EQ(snapshot(*s.doc), after);
    }
  }
}

TEST(ColourAdjustments, one_worker_and_every_worker_give_the_same_bytes) {
  // 512 x 512 pixels split into as many row pieces as there are workers.
  for (const Case& c : cases()) {
    for (int depth : {8, 16}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(depth) + " bits");
      AdjustScene many(Mode::RGB, depth, 512, 512);
      AdjustScene one(Mode::RGB, depth, 512, 512);
      many.doc->selection.bounds = {10, 20, 500, 490};
      // The mask has the size of the bounds, 500 - 10 = 490 rows and 490 - 20 = 470 columns. Its
      // value of 200 is neither 0 nor 255, so each selected pixel is a mix of old and new and the
      // blending is compared as well.
      many.doc->selection.mask = Plane8::allocate(490, 470, 200);
      one.doc->selection.bounds = many.doc->selection.bounds;
      // The second document gets a mask of its own, so both edits start from equal but separate
      // data.
      one.doc->selection.mask = many.doc->selection.mask->clone();
      ASSERT_TRUE(c.run(many, nullptr));
      bool ran = false;
      // The outcome is carried out in `ran` and asserted afterwards, because a failing ASSERT
      // inside the lambda would leave only the lambda and let the test go on.
      testing::on_one_worker([&] { ran = c.run(one, nullptr); });
      ASSERT_TRUE(ran);
      EXPECT_EQ(snapshot(*many.doc), snapshot(*one.doc));
    }
  }
}

TEST(ColourAdjustments, a_full_resolution_preview_equals_the_committed_result) {
  struct Selection {
    // Empty bounds mean that nothing is selected and the whole layer is edited. The mask flag adds
    // a mask of uneven strength to the bounds.
    const char* name;
    IRect bounds;
    bool mask;
  };
  const Selection selections[] = {
      {"no selection", {}, false},
      {"a rectangle inside the layer", {5, 30, 35, 200}, false},
      {"a feathered mask", {3, 10, 38, 290}, true},
  };
  for (const Case& c : cases()) {
    for (const Selection& sel : selections) {
      SCOPED_TRACE(std::string(c.name) + ", " + sel.name);
      AdjustScene s(Mode::RGB, 8, 40, 300);
      s.doc->selection.bounds = sel.bounds;
      if (sel.mask) {
        // The mask starts at the corner of the selection, not of the document, so its rows and
        // columns count from there. The values wrap past 255, as at x = 86 in row 0, where 258
        // becomes 2, which puts strong and weak pixels side by side.
        s.doc->selection.mask = Plane8::allocate(sel.bounds.height(), sel.bounds.width());
        for (int y = 0; y < sel.bounds.height(); ++y)
          for (int x = 0; x < sel.bounds.width(); ++x)
            s.doc->selection.mask->row(y)[x] = static_cast<std::uint8_t>(x * 3 + y);
      }
      const IRect wanted{0, 0, 40, 150};  // the preview asks for the left half only
      IRect rect;
      std::vector<Plane8> planes;
      std::optional<Plane8> alpha;
      std::string err;
      // The preview must come before the edit: it reads the same document, and after the edit it
      // would apply the adjustment a second time.
      ASSERT_TRUE(rgb_fn_preview(*s.doc, s.id, c.bytes, wanted, &rect, &planes, &alpha, &err)) << err;
      ASSERT_EQ(planes.size(), 3u);
      ASSERT_TRUE(c.run(s, &err)) << err;
      const PixelLayer& layer = s.layer();
      // The preview planes begin at the corner of `rect`, while the layer is read at document
      // positions, hence the subtraction. Only pixels inside `rect` are compared, as the preview
      // holds no others.
      for (int p = 0; p < 3; ++p)
        for (int y = rect.top; y < rect.bottom; ++y)
          for (int x = rect.left; x < rect.right; ++x)
            ASSERT_EQ(planes[p].row(y - rect.top)[x - rect.left], layer.planes[p].row(y)[x])
                << "plane " << p << " at (" << y << ", " << x << ")";
    }
  }
}

}  // namespace
}  // namespace photodoc::pixel_ops
