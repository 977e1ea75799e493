// The tables road: refusals, the edit scope under rectangular and masked
// selections, the 8-bit and 16-bit blends, Indexed colour tables, and the
// per-plane preview tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/adjustments/mask_blend.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/tests/adjustment_fixtures.h"
#include "raster-engine/tests/history_test_support.h"
#include "testing/temp_dir.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::snapshot;

TableSet inverting() {
  TableSet t;
  invert_rgb_tables_u8(&t);
  return t;
}

TableSet identity() {
  TableSet t;
  identity_rgb_tables_u8(&t);
  return t;
}

TEST(TableRoad, refusals_name_the_problem_and_change_nothing) {
  AdjustScene s(Mode::RGB, 8);
  auto group = std::make_unique<GroupLayer>();
  const std::uint64_t group_id = s.doc->layers.insert(std::move(group), 0, -1);
  auto empty = std::make_unique<PixelLayer>();
  const std::uint64_t empty_id = s.doc->layers.insert(std::move(empty), 0, -1);
  const std::vector<std::uint8_t> before = snapshot(*s.doc);

  struct Case {
    std::uint64_t id;
    std::int32_t channel;
    const char* sentence;
  };
  for (const Case& c : {Case{999, -1, "layer not found"}, Case{group_id, -1, "the layer is not a pixel layer"},
                        Case{empty_id, -1, "the layer has no colour planes"},
                        Case{s.id, 3, "channel index out of range"}}) {
    std::string err;
    EXPECT_FALSE(apply_tables(*s.doc, s.history, c.id, inverting(), "Invert", &err, c.channel, false));
    EXPECT_EQ(err, c.sentence);
  }
  s.history.begin("Other");
  std::string err;
  EXPECT_FALSE(apply_tables(*s.doc, s.history, s.id, inverting(), "Invert", &err, -1, false));
  EXPECT_EQ(err, "a History step is already open");
  s.history.drop_open_step();
  EXPECT_EQ(snapshot(*s.doc), before);
  EXPECT_TRUE(s.history.steps.empty());
}

TEST(TableRoad, identity_tables_and_scopes_that_miss_the_layer_add_no_step) {
  for (Mode mode : {Mode::RGB, Mode::Indexed, Mode::Grayscale}) {
    AdjustScene s(mode, 8);
    EXPECT_TRUE(apply_tables(*s.doc, s.history, s.id, identity(), "Levels", nullptr, -1, false));
    s.doc->selection.bounds = {100, 100, 120, 120};
    if (mode != Mode::Indexed) {
      EXPECT_TRUE(apply_tables(*s.doc, s.history, s.id, inverting(), "Invert", nullptr, -1, false));
    }
    EXPECT_TRUE(s.history.steps.empty()) << mode_name(mode);
  }
  AdjustScene indexed(Mode::Indexed, 8);
  std::string err;
  EXPECT_FALSE(apply_tables(*indexed.doc, indexed.history, indexed.id, inverting(), "Invert", &err, 5, false))
      << "the channel is checked although only the colour table would change";
  EXPECT_EQ(err, "channel index out of range");
}

TEST(TableRoad, a_rectangular_selection_changes_exactly_its_part_of_the_layer) {
  for (int depth : {8, 16}) {
    AdjustScene s(Mode::RGB, depth);
    AdjustScene original(Mode::RGB, depth);
    s.doc->selection.bounds = {10, 20, 30, 100};  // reaches past the right edge
    ASSERT_TRUE(invert(*s.doc, s.history, s.id));
    const IRect inside{10, 20, 30, 64};
    for (std::size_t p = 0; p < 3; ++p)
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          const bool in = y >= inside.top && y < inside.bottom && x >= inside.left && x < inside.right;
          const int old = original.layer().planes[p].row(y)[x];
          ASSERT_EQ(s.layer().planes[p].row(y)[x], in ? 255 - old : old) << depth << " (" << y << ", " << x << ")";
        }
    EXPECT_EQ(s.history.steps[0]->dirty.size(), 1u);
    EXPECT_EQ(s.history.steps[0]->dirty[0].second, inside);
  }
  AdjustScene covering(Mode::RGB, 8);
  covering.doc->selection.bounds = {-5, -5, 100, 100};
  ASSERT_TRUE(invert(*covering.doc, covering.history, covering.id));
  EXPECT_EQ(covering.history.steps[0]->dirty[0].second, (IRect{0, 0, 48, 64})) << "a covering selection edits it all";
}

TEST(TableRoad, selection_masks_blend_old_and_new_values) {
  EXPECT_EQ(blend_u8(0, 255, 128), 128);
  EXPECT_EQ(blend_u8(0, 255, 255), 255);
  EXPECT_EQ(blend_u8(17, 255, 0), 17);
  EXPECT_EQ(blend_u8(255, 0, 128), 127);
  EXPECT_EQ(blend_u16(0, 65535, 128), 32896);
  EXPECT_EQ(blend_u16(1000, 2000, 0), 1000);

  for (int depth : {8, 16}) {
    AdjustScene s(Mode::Grayscale, depth, 4, 4);
    s.layer().planes[0].fill(0);
    if (depth == 16) s.layer().deep_planes[0].fill(0);
    Selection& sel = s.doc->selection;
    sel.bounds = {1, 1, 3, 3};
    sel.mask = Plane8::allocate(2, 2, 0);
    sel.mask->row(0)[0] = 255;
    sel.mask->row(0)[1] = 128;
    ASSERT_TRUE(invert(*s.doc, s.history, s.id));
    const PixelLayer& layer = s.layer();
    if (depth == 8) {
      EXPECT_EQ(layer.planes[0].row(1)[1], 255);
      EXPECT_EQ(layer.planes[0].row(1)[2], 128);
    } else {
      EXPECT_EQ(layer.deep_planes[0].row(1)[1], 65535);
      EXPECT_EQ(layer.deep_planes[0].row(1)[2], 32896);
      EXPECT_EQ(layer.planes[0].row(1)[2], 128);
    }
    EXPECT_EQ(layer.planes[0].row(2)[1], 0) << "mask 0 keeps the old value";
    EXPECT_EQ(layer.planes[0].row(0)[0], 0) << "outside the selection";
  }
}

TEST(TableRoad, ignoring_the_selection_edits_the_whole_layer) {
  AdjustScene s(Mode::Grayscale, 8);
  s.doc->selection.bounds = {0, 0, 2, 2};
  ASSERT_TRUE(apply_tables(*s.doc, s.history, s.id, inverting(), "Invert", nullptr, -1, true));
  EXPECT_EQ(s.layer().planes[0].row(40)[60], 255 - testing::pattern8(0, 40, 60));
}

TEST(TableRoad, indexed_documents_map_their_colour_table_and_undo_restores_it) {
  AdjustScene s(Mode::Indexed, 8);
  s.doc->selection.bounds = {0, 0, 2, 2};  // plays no part
  const ColorTable before = s.doc->color_table;
  const std::vector<std::uint8_t> pixels = snapshot(*s.doc);
  TableSet tables = identity();
  for (int i = 0; i < 256; ++i) tables.g[i] = static_cast<std::uint8_t>(i / 2);
  ASSERT_TRUE(apply_tables(*s.doc, s.history, s.id, tables, "Levels", nullptr, -1, false));
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(s.doc->color_table.r[k], before.r[k]);
    EXPECT_EQ(s.doc->color_table.g[k], before.g[k] / 2);
  }
  EXPECT_EQ(snapshot(*s.doc), pixels) << "indices do not change";
  const ColorTable after = s.doc->color_table;
  ASSERT_EQ(s.history.steps.size(), 1u);
  EXPECT_EQ(s.history.undo_label(), "Levels");
  ASSERT_TRUE(s.history.undo(*s.doc));
  EXPECT_EQ(s.doc->color_table, before);
  ASSERT_TRUE(s.history.redo(*s.doc));
  EXPECT_EQ(s.doc->color_table, after);
}

TEST(TableRoad, channel_tables_mix_unless_an_rgb_layer_takes_them_per_channel) {
  TableSet tables = identity();
  for (int i = 0; i < 256; ++i) tables.r[i] = 0;
  std::uint8_t t[256];
  plane_table(tables, 0, true, t);
  EXPECT_EQ(t[200], 0);
  plane_table(tables, 5, true, t);
  EXPECT_EQ(t[200], 200) << "planes past green take blue";
  plane_table(tables, 0, false, t);
  EXPECT_EQ(t[200], (59 * 200 + 11 * 200 + 50) / 100);

  AdjustScene rgb(Mode::RGB, 8);
  std::vector<std::vector<std::uint8_t>> lut;
  ASSERT_TRUE(preview_plane_lut(*rgb.doc, rgb.id, tables, -1, &lut));
  ASSERT_EQ(lut.size(), 3u);
  EXPECT_EQ(lut[0], std::vector<std::uint8_t>(256, 0));
  EXPECT_TRUE(lut[1].empty() && lut[2].empty()) << "identity planes stay empty";

  AdjustScene cmyk(Mode::CMYK, 8);
  ASSERT_TRUE(preview_plane_lut(*cmyk.doc, cmyk.id, tables, 2, &lut));
  ASSERT_EQ(lut.size(), 4u);
  EXPECT_EQ(lut[2][200], t[200]);
  EXPECT_TRUE(lut[0].empty());

  AdjustScene indexed(Mode::Indexed, 8);
  std::string err;
  EXPECT_FALSE(preview_plane_lut(*indexed.doc, indexed.id, tables, -1, &lut, &err));
  EXPECT_EQ(err, "Indexed maps its colour table, not its planes");
  EXPECT_TRUE(lut.empty());
}

TEST(TableRoad, an_identity_byte_table_leaves_sixteen_bit_samples_exact) {
  AdjustScene s(Mode::RGB, 16);
  AdjustScene original(Mode::RGB, 16);
  TableSet tables = identity();
  for (int i = 0; i < 256; ++i) tables.r[i] = static_cast<std::uint8_t>(255 - i);
  ASSERT_TRUE(apply_tables(*s.doc, s.history, s.id, tables, "Curves", nullptr, -1, false));
  for (std::size_t p = 1; p < 3; ++p)
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(s.layer().deep_planes[p].row(y)[x], original.layer().deep_planes[p].row(y)[x]);
  // A widened byte maps to the widened table entry.
  s.layer().deep_planes[0].row(0)[0] = 100 * 257;
  ASSERT_TRUE(apply_tables(*s.doc, s.history, s.id, tables, "Curves", nullptr, -1, false));
  EXPECT_EQ(s.layer().deep_planes[0].row(0)[0], 155 * 257);
}

// A whole-layer step at 16 bits keeps only what its tables drop: undo and
// redo must still give back every sample, for tables that merge, clip,
// reverse or scramble levels, on a layer whose edge tiles are cut short and
// whose 8-bit planes were not all the high bytes of their twins, through a
// History that spills the older steps.
TEST(TableRoad, whole_layer_sixteen_bit_steps_undo_and_redo_to_the_exact_samples) {
  struct Case {
    const char* name;
    std::uint16_t (*red)(std::uint32_t);
    std::uint16_t (*green)(std::uint32_t);
  };
  const Case cases[] = {
      {"merging", [](std::uint32_t v) { return static_cast<std::uint16_t>(v / 3 * 3); },
       [](std::uint32_t v) { return static_cast<std::uint16_t>(v / 2 + 1000); }},
      {"clipping", [](std::uint32_t v) { return static_cast<std::uint16_t>(std::clamp<std::uint32_t>(v, 20000, 40000)); },
       [](std::uint32_t v) { return static_cast<std::uint16_t>(v < 32768 ? 0 : 65535); }},
      {"reversing", [](std::uint32_t v) { return static_cast<std::uint16_t>(65535 - v); },
       [](std::uint32_t v) { return static_cast<std::uint16_t>(65535 - v / 4); }},
      {"scrambling", [](std::uint32_t v) { return static_cast<std::uint16_t>((v * 40503u) ^ (v >> 3)); },
       [](std::uint32_t v) { return static_cast<std::uint16_t>(v % 977 * 67); }},
  };
  constexpr int kRows = 300, kCols = 517;
  for (const Case& c : cases) {
    AdjustScene s(Mode::RGB, 16, kRows, kCols);
    PixelLayer& layer = s.layer();
    testing::fill_with_noise(layer, 7);
    for (Plane16& twin : layer.deep_planes)
      for (int y = 200; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) twin.row(y)[x] = static_cast<std::uint16_t>(x * 120 + y);
    layer.proxy_from_deep({0, 0, kRows, kCols});
    for (int x = 7; x < 20; ++x) layer.planes[1].row(5)[x] = static_cast<std::uint8_t>(layer.planes[1].row(5)[x] + 1);
    const std::vector<std::uint8_t> before = snapshot(*s.doc);
    std::vector<std::uint16_t> reds;
    for (int y = 0; y < kRows; ++y) reds.insert(reds.end(), layer.deep_planes[0].row(y), layer.deep_planes[0].row(y) + kCols);

    std::vector<std::uint16_t> red(kTable16Size), green(kTable16Size), blue(kTable16Size);
    for (std::uint32_t v = 0; v < kTable16Size; ++v) {
      red[v] = c.red(v);
      green[v] = c.green(v);
      blue[v] = static_cast<std::uint16_t>(v);
    }
    // Four steps: the History keeps the steps beside its position and
    // spills the oldest.
    korvi::testing::TempDir dir;
    s.history.set_spill_directory(dir.path().string());
    s.history.set_spill_limit(0);
    s.history.set_resident_budget(1);
    std::vector<std::vector<std::uint8_t>> states{before};
    for (int step = 0; step < 4; ++step) {
      ASSERT_TRUE(apply_tables(*s.doc, s.history, s.id, inverting(), "Curves", nullptr, -1, false,
                               DeepTables(red.data(), green.data(), blue.data())))
          << c.name;
      states.push_back(snapshot(*s.doc));
      if (step > 0) continue;
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
          const std::uint16_t mapped = red[reds[static_cast<std::size_t>(y) * kCols + x]];
          ASSERT_EQ(layer.deep_planes[0].row(y)[x], mapped) << c.name << " (" << y << ", " << x << ")";
          ASSERT_EQ(layer.planes[1].row(y)[x], layer.deep_planes[1].row(y)[x] >> 8) << c.name;
        }
    }
    EXPECT_GT(s.history.spilled_step_count(), 0u) << c.name;
    for (int round = 0; round < 2; ++round) {
      for (int i = 3; i >= 0; --i) {
        ASSERT_TRUE(s.history.undo(*s.doc));
        ASSERT_TRUE(snapshot(*s.doc) == states[static_cast<std::size_t>(i)]) << c.name << " undo to " << i;
      }
      for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(s.history.redo(*s.doc));
        ASSERT_TRUE(snapshot(*s.doc) == states[static_cast<std::size_t>(i)]) << c.name << " redo to " << i;
      }
    }
  }
}

// Curves on the per-plane road (Grayscale, CMYK) over a smooth picture: the
// step holds far less than the 16-bit planes and undoes to the exact samples.
TEST(TableRoad, per_plane_sixteen_bit_curves_hold_what_they_drop_not_the_planes) {
  const CurveBands bands = {{{0, 0}, {128, 60}, {255, 255}}};
  for (Mode mode : {Mode::Grayscale, Mode::CMYK}) {
    constexpr int kRows = 520, kCols = 600;
    AdjustScene s(mode, 16, kRows, kCols);
    PixelLayer& layer = s.layer();
    for (Plane16& twin : layer.deep_planes)
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) twin.row(y)[x] = static_cast<std::uint16_t>(x * 200 + y * 13);
    layer.proxy_from_deep({0, 0, kRows, kCols});
    const std::vector<std::uint8_t> before = snapshot(*s.doc);
    ASSERT_TRUE(curves(*s.doc, s.history, s.id, bands)) << static_cast<int>(mode);
    const std::vector<std::uint8_t> after = snapshot(*s.doc);
    ASSERT_NE(after, before);
    // Less than half the 16-bit planes it changed.
    EXPECT_LT(s.history.steps.back()->byte_size(), std::uint64_t{kRows} * kCols * layer.deep_planes.size())
        << static_cast<int>(mode);
    ASSERT_TRUE(s.history.undo(*s.doc));
    EXPECT_TRUE(snapshot(*s.doc) == before) << static_cast<int>(mode);
    ASSERT_TRUE(s.history.redo(*s.doc));
    EXPECT_TRUE(snapshot(*s.doc) == after) << static_cast<int>(mode);
  }
}

}  // namespace
}  // namespace photodoc::pixel_ops
