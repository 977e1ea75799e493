// The tables road: refusals, the edit scope under rectangular and masked
// selections, the 8-bit and 16-bit blends, Indexed colour tables, and the
// per-plane preview tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/adjustments/mask_blend.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/tests/adjustment_fixtures.h"
#include "raster-engine/tests/filter_scenes.h"
#include "raster-engine/tests/history_test_support.h"
#include "raster-engine/tests/layer_fixtures.h"
#include "testing/temp_dir.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::snapshot;

// The tests below expect these tables to send v to 255 - v. Over a layer they change nearly any
// sample they reach, so a refused or misdirected call shows up in a snapshot.
TableSet inverting() {
  TableSet t;
  invert_rgb_tables_u8(&t);
  return t;
}

// A base for tables that touch one colour: a test overwrites r or g and the remaining channels
// still map a value to itself.
TableSet identity() {
  TableSet t;
  identity_rgb_tables_u8(&t);
  return t;
}

// The scene gains a group and a pixel layer without planes before the snapshot is taken, so the
// closing comparison covers a document that already holds the layers the refused calls name.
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
  // Channel -1 asks for no single channel. The RGB layer has planes 0 to 2, so 3 is the first
  // index past the end.
  for (const Case& c : {Case{999, -1, "layer not found"}, Case{group_id, -1, "the layer is not a pixel layer"},
                        Case{empty_id, -1, "the layer has no colour planes"},
                        Case{s.id, 3, "channel index out of range"}}) {
    // A fresh string for each case, so a sentence left by the previous refusal cannot satisfy this
    // one.
    std::string err;
    EXPECT_FALSE(apply_tables(*s.doc, s.history, c.id, inverting(), "Invert", &err, c.channel, false));
    EXPECT_EQ(err, c.sentence);
  }
  // apply_tables records a History step of its own, so it must refuse while another is open. The
  // layer and tables here would otherwise be accepted, which leaves the open step as the one
  // reason to fail.
  s.history.begin("Other");
  std::string err;
  EXPECT_FALSE(apply_tables(*s.doc, s.history, s.id, inverting(), "Invert", &err, -1, false));
  EXPECT_EQ(err, "a History step is already open");
  // The step opened by hand has to go before the final checks, which expect a History with no
  // steps at all.
  s.history.drop_open_step();
  EXPECT_EQ(snapshot(*s.doc), before);
  EXPECT_TRUE(s.history.steps.empty());
}

// Having nothing to do counts as success: the call returns true, yet the user gets no empty entry
// to undo. Both ways of having nothing to do are tried, tables that map v to v and a selection
// wholly off the 48 by 64 layer.
TEST(TableRoad, identity_tables_and_scopes_that_miss_the_layer_add_no_step) {
  for (Mode mode : {Mode::RGB, Mode::Indexed, Mode::Grayscale}) {
    AdjustScene s(mode, 8);
    EXPECT_TRUE(apply_tables(*s.doc, s.history, s.id, identity(), "Levels", nullptr, -1, false));
    s.doc->selection.bounds = {100, 100, 120, 120};
    // Indexed is left out because its colour table is mapped whatever the selection says, so
    // inverting would rightly add a step there.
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
    // A second scene built with the same arguments holds the same samples and serves as the
    // unedited reference, because invert changes the first one in place.
    AdjustScene original(Mode::RGB, depth);
    s.doc->selection.bounds = {10, 20, 30, 100};  // reaches past the right edge
    ASSERT_TRUE(invert(*s.doc, s.history, s.id));
    // Rectangles are top, left, bottom, right, with bottom and right exclusive. The selection's
    // right edge of 100 is clipped to the layer's width of 64.
    const IRect inside{10, 20, 30, 64};
    for (std::size_t p = 0; p < 3; ++p)
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          const bool in = y >= inside.top && y < inside.bottom && x >= inside.left && x < inside.right;
          const int old = original.layer().planes[p].row(y)[x];
          // One expectation serves both depths: the high byte of 65535 - v is 255 minus the high
          // byte of v, so the 8-bit planes of a 16-bit layer invert like plain bytes.
          ASSERT_EQ(s.layer().planes[p].row(y)[x], in ? 255 - old : old) << depth << " (" << y << ", " << x << ")";
        }
    // The step reports a single dirty rectangle, already clipped to the layer rather than the
    // selection as drawn.
    EXPECT_EQ(s.history.steps[0]->dirty.size(), 1u);
    EXPECT_EQ(s.history.steps[0]->dirty[0].second, inside);
  }
  AdjustScene covering(Mode::RGB, 8);
  covering.doc->selection.bounds = {-5, -5, 100, 100};
  ASSERT_TRUE(invert(*covering.doc, covering.history, covering.id));
  EXPECT_EQ(covering.history.steps[0]->dirty[0].second, (IRect{0, 0, 48, 64})) << "a covering selection edits it all";
}

TEST(TableRoad, selection_masks_blend_old_and_new_values) {
  // The mask weighs the new value out of 255, and the ends must be exact: 255 gives the new value,
  // 0 the old. Going down from 255 to 0 at 128 leaves 127. At 16 bits 65535 / 255 is 257, so
  // weight 128 gives 128 * 257 = 32896.
  EXPECT_EQ(blend_u8(0, 255, 128), 128);
  EXPECT_EQ(blend_u8(0, 255, 255), 255);
  EXPECT_EQ(blend_u8(17, 255, 0), 17);
  EXPECT_EQ(blend_u8(255, 0, 128), 127);
  EXPECT_EQ(blend_u16(0, 65535, 128), 32896);
  EXPECT_EQ(blend_u16(1000, 2000, 0), 1000);

  for (int depth : {8, 16}) {
    AdjustScene s(Mode::Grayscale, depth, 4, 4);
    // With black everywhere the inverted value is full white, so the result of the blend equals
    // the mask value itself. At 16 bits the twin is cleared too, so that both planes start from
    // the same picture.
    s.layer().planes[0].fill(0);
    if (depth == 16) s.layer().deep_planes[0].fill(0);
    Selection& sel = s.doc->selection;
    sel.bounds = {1, 1, 3, 3};
    // The mask has the size of the bounds and is addressed from their top left corner: mask (0, 0)
    // belongs to layer sample (1, 1) and mask (0, 1) to (1, 2). The second mask row stays 0.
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
      // The 8-bit plane follows the blended 16-bit sample: 32896 >> 8 is 128.
      EXPECT_EQ(layer.planes[0].row(1)[2], 128);
    }
    EXPECT_EQ(layer.planes[0].row(2)[1], 0) << "mask 0 keeps the old value";
    EXPECT_EQ(layer.planes[0].row(0)[0], 0) << "outside the selection";
  }
}

TEST(TableRoad, ignoring_the_selection_edits_the_whole_layer) {
  AdjustScene s(Mode::Grayscale, 8);
  s.doc->selection.bounds = {0, 0, 2, 2};
  // The last argument true sets the selection aside. Sample (40, 60) checked below lies far
  // outside the 2 by 2 selection, so it changes only if that flag is honoured.
  ASSERT_TRUE(apply_tables(*s.doc, s.history, s.id, inverting(), "Invert", nullptr, -1, true));
  EXPECT_EQ(s.layer().planes[0].row(40)[60], 255 - testing::pattern8(0, 40, 60));
}

TEST(TableRoad, indexed_documents_map_their_colour_table_and_undo_restores_it) {
  AdjustScene s(Mode::Indexed, 8);
  s.doc->selection.bounds = {0, 0, 2, 2};  // plays no part
  const ColorTable before = s.doc->color_table;
  const std::vector<std::uint8_t> pixels = snapshot(*s.doc);
  // Only green is altered, so the loop below can tell a table applied to its own channel from one
  // applied to the wrong channel or to all three.
  TableSet tables = identity();
  for (int i = 0; i < 256; ++i) tables.g[i] = static_cast<std::uint8_t>(i / 2);
  ASSERT_TRUE(apply_tables(*s.doc, s.history, s.id, tables, "Levels", nullptr, -1, false));
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(s.doc->color_table.r[k], before.r[k]);
    EXPECT_EQ(s.doc->color_table.g[k], before.g[k] / 2);
  }
  // The snapshot stays equal although the colour table has changed, so it says nothing about that
  // table. This is why the undo and redo checks below compare color_table itself.
  EXPECT_EQ(snapshot(*s.doc), pixels) << "indices do not change";
  const ColorTable after = s.doc->color_table;
  ASSERT_EQ(s.history.steps.size(), 1u);
  EXPECT_EQ(s.history.undo_label(), "Levels");
  ASSERT_TRUE(s.history.undo(*s.doc));
  EXPECT_EQ(s.doc->color_table, before);
  ASSERT_TRUE(s.history.redo(*s.doc));
  EXPECT_EQ(s.doc->color_table, after);
}

// plane_table yields the byte table for one plane. Its third argument picks between the plane's
// own colour table and a weighted mix of the three, which is what layers of other modes get.
TEST(TableRoad, channel_tables_mix_unless_an_rgb_layer_takes_them_per_channel) {
  TableSet tables = identity();
  for (int i = 0; i < 256; ++i) tables.r[i] = 0;
  std::uint8_t t[256];
  plane_table(tables, 0, true, t);
  EXPECT_EQ(t[200], 0);
  plane_table(tables, 5, true, t);
  EXPECT_EQ(t[200], 200) << "planes past green take blue";
  plane_table(tables, 0, false, t);
  // The red table is all zero, so its share of the mix vanishes. Green and blue give 59 * 200 + 11
  // * 200 + 50 = 14050, and dividing by 100 leaves 140; the 50 rounds to the nearest level.
  EXPECT_EQ(t[200], (59 * 200 + 11 * 200 + 50) / 100);

  AdjustScene rgb(Mode::RGB, 8);
  std::vector<std::vector<std::uint8_t>> lut;
  // The preview gets one table per plane, and an empty one means the plane is shown as it is. A
  // caller must test for empty before indexing.
  ASSERT_TRUE(preview_plane_lut(*rgb.doc, rgb.id, tables, -1, &lut));
  ASSERT_EQ(lut.size(), 3u);
  EXPECT_EQ(lut[0], std::vector<std::uint8_t>(256, 0));
  EXPECT_TRUE(lut[1].empty() && lut[2].empty()) << "identity planes stay empty";

  AdjustScene cmyk(Mode::CMYK, 8);
  // Naming channel 2 gives that plane the mixed table and leaves the others empty. The same vector
  // is passed again, so a size of 4 also shows that the three earlier entries were replaced.
  ASSERT_TRUE(preview_plane_lut(*cmyk.doc, cmyk.id, tables, 2, &lut));
  ASSERT_EQ(lut.size(), 4u);
  EXPECT_EQ(lut[2][200], t[200]);
  EXPECT_TRUE(lut[0].empty());

  AdjustScene indexed(Mode::Indexed, 8);
  std::string err;
  EXPECT_FALSE(preview_plane_lut(*indexed.doc, indexed.id, tables, -1, &lut, &err));
  EXPECT_EQ(err, "Indexed maps its colour table, not its planes");
  // The vector still held four entries from the CMYK call, so a refusal has to clear it; otherwise
  // a caller could go on showing stale tables.
  EXPECT_TRUE(lut.empty());
}

// Byte tables are used on 16-bit samples without deep tables. A plane whose table is the identity
// must be skipped or mapped exactly, since a detour through 8 bits would lose the low byte.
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
  // 100 * 257 is byte 100 widened to 16 bits. The red table sends 100 to 155, so the sample
  // becomes 155 * 257 = 39835, with no rounding error between the table's entries.
  EXPECT_EQ(s.layer().deep_planes[0].row(0)[0], 155 * 257);
}

// A whole-layer step at 16 bits keeps only what its tables drop: undo and
// redo must still give back every sample, for tables that merge, clip,
// reverse or scramble levels, on a layer whose edge tiles are cut short and
// whose 8-bit planes were not all the high bytes of their twins, through a
// History that spills the older steps.
TEST(TableRoad, whole_layer_sixteen_bit_steps_undo_and_redo_to_the_exact_samples) {
  // Captureless lambdas convert to these plain function pointers. Blue has no entry because its
  // table is the identity in each case, so one plane must come through unchanged beside two that
  // are mapped.
  struct Case {
    const char* name;
    std::uint16_t (*red)(std::uint32_t);
    std::uint16_t (*green)(std::uint32_t);
  };
  // The results stay within 16 bits or are meant to wrap: v / 2 + 1000 ends at 33767 and v % 977 *
  // 67 at 65392, while the scrambling product is cut to its low 16 bits. Reversing red loses
  // nothing; the green threshold keeps just two levels.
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
    // The noise stays in the upper 200 rows and a smooth ramp fills the rest, so the step has to
    // store both irregular and regular tiles. The largest ramp value, 516 * 120 + 299 = 62219,
    // does not wrap.
    for (Plane16& twin : layer.deep_planes)
      for (int y = 200; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) twin.row(y)[x] = static_cast<std::uint16_t>(x * 120 + y);
    // The bytes are derived from the final 16-bit samples first, so that the next line is what
    // sets some of them apart.
    layer.proxy_from_deep({0, 0, kRows, kCols});
    // These 13 green bytes no longer equal the high byte of their twins. Undo cannot recompute
    // them from the restored 16-bit samples, so the step has to remember them separately.
    for (int x = 7; x < 20; ++x) layer.planes[1].row(5)[x] = static_cast<std::uint8_t>(layer.planes[1].row(5)[x] + 1);
    const std::vector<std::uint8_t> before = snapshot(*s.doc);
    // The layer is edited in place, so the red samples are copied now to work out the expected
    // values later.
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
    // A limit of 0 and a budget of 1 leave next to no room in memory, which makes the History
    // write older steps to the directory. The count checked after the edits confirms that it did.
    s.history.set_spill_directory(dir.path().string());
    s.history.set_spill_limit(0);
    s.history.set_resident_budget(1);
    // states[i] is the document after i steps, with states[0] the unedited one. The undo and redo
    // loops below index it by the same number.
    std::vector<std::vector<std::uint8_t>> states{before};
    for (int step = 0; step < 4; ++step) {
      // Byte tables and deep tables are passed together and disagree on purpose: the check below
      // expects the deep red table's value, not an inversion. Each pass maps the result of the one
      // before.
      ASSERT_TRUE(apply_tables(*s.doc, s.history, s.id, inverting(), "Curves", nullptr, -1, false,
                               DeepTables(red.data(), green.data(), blue.data())))
          << c.name;
      states.push_back(snapshot(*s.doc));
      // reds holds the samples from before the first step, so the check sample by sample is valid
      // for that step alone. Later steps are covered by their snapshots.
      if (step > 0) continue;
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
          const std::uint16_t mapped = red[reds[static_cast<std::size_t>(y) * kCols + x]];
          ASSERT_EQ(layer.deep_planes[0].row(y)[x], mapped) << c.name << " (" << y << ", " << x << ")";
          // This also holds for the 13 bytes set apart above: mapping a plane derives its 8-bit
          // samples anew from the 16-bit results.
          ASSERT_EQ(layer.planes[1].row(y)[x], layer.deep_planes[1].row(y)[x] >> 8) << c.name;
        }
    }
    EXPECT_GT(s.history.spilled_step_count(), 0u) << c.name;
    // The second round starts from what the first redo left behind, so a step must survive being
    // read back from disk, undone and redone without losing what it stores.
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

// Table steps on a layer offset in its document, with edge tiles cut short,
// at 8 and 16 bits, over the whole layer, a rectangle, a rectangle reaching
// past the layer and a masked selection, with tables whose remainders take
// every kind of width: the samples are the tables' inside the scope
// (blended by the mask) and the old ones outside, the steps without a mask
// hold remainders instead of copies, and undo and redo give back the exact
// document, also once the History spilled the older steps.
TEST(TableRoad, table_steps_map_their_scope_and_undo_exactly_at_both_depths) {
  enum class Scope { whole, rect, past_the_edge, masked };
  struct Case {
    Mode mode;
    int depth;
    Scope scope;
  };
  const Case cases[] = {
      {Mode::RGB, 8, Scope::whole},          {Mode::RGB, 8, Scope::rect},    {Mode::RGB, 8, Scope::past_the_edge},
      {Mode::RGB, 8, Scope::masked},         {Mode::RGB, 16, Scope::whole},  {Mode::RGB, 16, Scope::rect},
      {Mode::RGB, 16, Scope::past_the_edge}, {Mode::RGB, 16, Scope::masked}, {Mode::Grayscale, 8, Scope::whole},
      {Mode::CMYK, 8, Scope::rect},          {Mode::CMYK, 16, Scope::rect},  {Mode::Grayscale, 16, Scope::masked},
  };
  // Two sets of red, green and blue tables, of `top` + 1 entries: their
  // remainders take 2 bits, 6 or more and none; then 1, 4 and 8.
  using TableFn = std::uint32_t (*)(std::uint32_t v, std::uint32_t top);
  // A remainder is what tells apart the old levels that share one new level. v / 3 * 3 leaves 0 to
  // 2, which takes 2 bits; top - v is one to one and takes none. The clamp at 255 runs from 42 to
  // 204 and folds the 52 levels from 204 up into one, hence 6 bits. The constant 0 at 8 bits drops
  // the whole byte.
  const TableFn sets[2][3] = {
      {[](std::uint32_t v, std::uint32_t) { return v / 3 * 3; },
       [](std::uint32_t v, std::uint32_t top) { return std::clamp(v, top / 6, top * 4 / 5); },
       [](std::uint32_t v, std::uint32_t top) { return top - v; }},
      {[](std::uint32_t v, std::uint32_t) { return v / 2 * 2; },
       [](std::uint32_t v, std::uint32_t) { return v / 16 * 16; },
       [](std::uint32_t v, std::uint32_t top) { return top == 255 ? 0 : v / 256 * 256; }},
  };
  // The layer is 290 rows by 520 columns inside a 300 by 540 document. Its corner is not (0, 0),
  // so mixing up document and layer coordinates gives wrong samples.
  const IRect layer_rect{6, 9, 296, 529};
  for (const Case& c : cases)
    for (const auto& set : sets) {
      const std::string name = std::string(mode_name(c.mode)) + " " + std::to_string(c.depth) + " scope " +
                               std::to_string(static_cast<int>(c.scope)) + " set " + std::to_string(&set - sets);
      TableSet tables;
      for (std::uint32_t v = 0; v < 256; ++v) {
        tables.r[v] = static_cast<std::uint8_t>(set[0](v, 255));
        tables.g[v] = static_cast<std::uint8_t>(set[1](v, 255));
        tables.b[v] = static_cast<std::uint8_t>(set[2](v, 255));
      }
      std::vector<std::uint16_t> red(kTable16Size), green(kTable16Size), blue(kTable16Size);
      for (std::uint32_t v = 0; v < kTable16Size; ++v) {
        red[v] = static_cast<std::uint16_t>(set[0](v, 65535));
        green[v] = static_cast<std::uint16_t>(set[1](v, 65535));
        blue[v] = static_cast<std::uint16_t>(set[2](v, 65535));
      }
      auto doc = testing::layered_doc(c.mode, 300, 540, c.depth);
      // The cases use RGB, CMYK and Grayscale only; a new mode with more than one plane needs its
      // count added here.
      const std::size_t plane_count = c.mode == Mode::RGB ? 3 : c.mode == Mode::CMYK ? 4 : 1;
      PixelLayer& layer = *testing::add_pixels(*doc, "Layer 1", layer_rect, std::vector<std::uint8_t>(plane_count, 0));
      testing::fill_pattern(layer, 3);
      // Rows of levels every table but the last keeps apart, among them the
      // whole band of the bottom tiles: their remainders take no bits.
      for (int y = 0; y < layer_rect.height(); ++y) {
        // Rows 100 to 139 and 256 to 289 of the layer get the special levels; the others keep the
        // pattern.
        if (!(y >= 100 && y < 140) && y < 256) continue;
        for (std::size_t p = 0; p < plane_count; ++p)
          for (int x = 0; x < layer_rect.width(); ++x) {
            // 768 is 3 * 256, so these levels are multiples of 2, 3, 16 and 256 and pass the
            // rounding tables unchanged. From 11520 up they also lie inside the 16-bit clamp,
            // which starts at 10922. The 8-bit levels 48, 96, 144 and 192 do the same for the byte
            // tables.
            const auto deep = static_cast<std::uint16_t>(768 * (15 + (x / 64 + static_cast<int>(p)) % 50));
            layer.planes[p].row(y)[x] = c.depth == 16 ? static_cast<std::uint8_t>(deep >> 8)
                                                      : static_cast<std::uint8_t>(48 * (1 + (x / 64 + p) % 4));
            if (c.depth == 16) layer.deep_planes[p].row(y)[x] = deep;
          }
      }
      const std::uint64_t id = layer.id;
      Selection& sel = doc->selection;
      if (c.scope == Scope::rect) sel.bounds = {40, 30, 280, 300};
      // In document coordinates this runs past the layer's bottom at 296 and its right edge at
      // 529, so the scope has to be clipped to {100, 200, 296, 529}.
      if (c.scope == Scope::past_the_edge) sel.bounds = {100, 200, 400, 700};
      if (c.scope == Scope::masked) {
        sel.bounds = {20, 20, 120, 220};
        // The mask must match the bounds, 120 - 20 rows by 220 - 20 columns. Its values wrap at
        // 256, so full, empty and partial weights lie close together: in row 0, column 0 holds 0,
        // column 85 holds 255 and column 86 holds 2.
        sel.mask = Plane8::allocate(100, 200, 0);
        for (int y = 0; y < 100; ++y)
          for (int x = 0; x < 200; ++x) sel.mask->row(y)[x] = static_cast<std::uint8_t>(y * 7 + x * 3);
      }
      // 8-bit samples that are not the high bytes of their twins come back too.
      if (c.depth == 16) layer.planes[0].row(50)[40] = static_cast<std::uint8_t>(layer.planes[0].row(50)[40] + 1);
      const bool per_channel = c.mode == Mode::RGB;
      // Outside RGB one 16-bit table serves all planes, so just red is handed over. The byte
      // tables are still passed as three and mixed by plane_table.
      const DeepTables deep = per_channel ? DeepTables(red.data(), green.data(), blue.data()) : DeepTables(red.data());
      std::vector<std::vector<std::uint8_t>> bytes_before;
      std::vector<std::vector<std::uint16_t>> deep_before;
      for (std::size_t p = 0; p < plane_count; ++p) {
        const Plane8& plane = layer.planes[p];
        bytes_before.emplace_back();
        for (int y = 0; y < plane.rows; ++y)
          bytes_before.back().insert(bytes_before.back().end(), plane.row(y), plane.row(y) + plane.cols);
        // The 16-bit plane is copied as one block but read back below at r * width + x, which
        // relies on its rows lying next to each other without padding.
        if (c.depth == 16)
          deep_before.emplace_back(layer.deep_planes[p].data,
                                   layer.deep_planes[p].data + layer.deep_planes[p].sample_count());
      }

      // Declared before the History and so destroyed after it, which keeps the directory in place
      // for as long as the History may hold spilled steps.
      korvi::testing::TempDir dir;
      History history;
      history.set_spill_directory(dir.path().string());
      history.set_spill_limit(0);
      history.set_resident_budget(1);
      std::vector<std::vector<std::uint8_t>> states{snapshot(*doc)};
      ASSERT_TRUE(
          apply_tables(*doc, history, id, tables, "Curves", nullptr, -1, false, c.depth == 16 ? deep : DeepTables()))
          << name;
      states.push_back(snapshot(*doc));

      // Empty bounds mean there is no selection, and the whole layer is in scope. Otherwise the
      // scope is the part of the selection that lies on the layer.
      const IRect scope = sel.bounds.empty() ? layer_rect : intersect(sel.bounds, layer_rect);
      for (std::size_t p = 0; p < plane_count; ++p) {
        std::uint8_t t8[256];
        plane_table(tables, static_cast<std::int32_t>(p), per_channel, t8);
        const std::uint16_t* t16 = !per_channel || p == 0 ? deep.red : p == 1 ? deep.green : deep.blue;
        for (int r = 0; r < layer_rect.height(); ++r)
          for (int x = 0; x < layer_rect.width(); ++x) {
            const int dy = r + layer_rect.top, dx = x + layer_rect.left;
            const bool inside = dy >= scope.top && dy < scope.bottom && dx >= scope.left && dx < scope.right;
            // Without a mask the weight is 255, at which the blend returns the new value exactly,
            // so one formula covers the four scopes. The mask is indexed from the corner of the
            // selection, not of the layer.
            const std::uint8_t m =
                c.scope == Scope::masked && inside ? sel.mask->row(dy - sel.bounds.top)[dx - sel.bounds.left] : 255;
            const std::size_t at = static_cast<std::size_t>(r) * layer_rect.width() + x;
            if (c.depth == 8) {
              const std::uint8_t old = bytes_before[p][at];
              ASSERT_EQ(layer.planes[p].row(r)[x], inside ? blend_u8(old, t8[old], m) : old)
                  << name << " (" << r << ", " << x << ")";
              continue;
            }
            const std::uint16_t old = deep_before[p][at];
            const std::uint16_t now = layer.deep_planes[p].row(r)[x];
            ASSERT_EQ(now, inside ? blend_u16(old, t16[old], m) : old) << name << " (" << r << ", " << x << ")";
            // Inside the scope the byte is derived from the new 16-bit sample even where the mask
            // is 0. Outside it must stay as it was, including the byte at row 50, column 40, which
            // the rectangle past the edge does not reach.
            ASSERT_EQ(layer.planes[p].row(r)[x], inside ? now >> 8 : bytes_before[p][at])
                << name << " (" << r << ", " << x << ")";
          }
      }
      // Without a mask the step holds the remainders, not a copy of the tiles.
      ASSERT_FALSE(history.steps.back()->records.empty()) << name;
      // Under a mask, equal old samples can end up different depending on their weight, so a
      // remainder per table entry no longer identifies the old value and the tiles themselves are
      // kept. The check for emptiness above stops this loop from passing with nothing to look at.
      for (const auto& record : history.steps.back()->records)
        EXPECT_STREQ(record->kind(), c.scope == Scope::masked ? "TileSwap" : "TableMap") << name;

      // Three undos follow, so both of these calls must add a step, even where a table such as v /
      // 2 * 2 has nothing left to drop after the first pass.
      for (int step = 2; step <= 3; ++step) {
        ASSERT_TRUE(
            apply_tables(*doc, history, id, tables, "Curves", nullptr, -1, false, c.depth == 16 ? deep : DeepTables()))
            << name;
        states.push_back(snapshot(*doc));
      }
      EXPECT_GT(history.spilled_step_count(), 0u) << name;
      for (int round = 0; round < 2; ++round) {
        for (int i = 2; i >= 0; --i) {
          ASSERT_TRUE(history.undo(*doc));
          ASSERT_TRUE(snapshot(*doc) == states[static_cast<std::size_t>(i)]) << name << " undo to " << i;
        }
        for (int i = 1; i <= 3; ++i) {
          ASSERT_TRUE(history.redo(*doc));
          ASSERT_TRUE(snapshot(*doc) == states[static_cast<std::size_t>(i)]) << name << " redo to " << i;
        }
      }
    }
}

// Curves on the per-plane road (Grayscale, CMYK) over a smooth picture: the
// step holds far less than the 16-bit planes and undoes to the exact samples.
TEST(TableRoad, per_plane_sixteen_bit_curves_hold_what_they_drop_not_the_planes) {
  // Below 128 the curve rises by 60 for 128 levels, so roughly two old levels share a new one and
  // a small remainder must be stored. Above it the curve stretches, and levels stay apart.
  const CurveBands bands = {{{0, 0}, {128, 60}, {255, 255}}};
  for (Mode mode : {Mode::Grayscale, Mode::CMYK}) {
    constexpr int kRows = 520, kCols = 600;
    AdjustScene s(mode, 16, kRows, kCols);
    PixelLayer& layer = s.layer();
    // Neighbouring samples differ by 200, and a row wraps past 65535 at most once, so the picture
    // is smooth apart from one jump.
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

namespace photodoc::pixel_ops {
namespace {

// A 16-bit table step on some of the planes, inside a rectangle or a soft
// selection, leaves the other planes' 8-bit samples alone, also where they
// are not their twins' high bytes, and undo gives back every byte of every
// plane and twin.
TEST(TableRoad, sixteen_bit_steps_on_some_planes_leave_the_others_and_undo_exactly) {
  struct Case {
    const char* name;
    Mode mode;
    bool soft;  // a feathered selection: the blending road
    std::function<bool(DivuzDocument&, History&, std::uint64_t)> step;
  };
  LevelsParams darker;
  darker.in_black = 40;
  darker.gamma = 0.7;
  // Copied after in_black and gamma are set, so the two parameter sets differ in their channel
  // alone.
  LevelsParams second = darker;
  second.channel = 1;
  const Curve lift = {{0, 0}, {128, 190}, {255, 255}};
  // The parameters are captured by value because the returned function is stored in a Case and
  // runs after this call has ended. The curve below is captured the same way.
  const auto levels_of = [](LevelsParams p) {
    return [p](DivuzDocument& d, History& h, std::uint64_t id) { return levels_apply(d, h, id, p); };
  };
  // Three empty bands come before the curve, so a single plane is mapped, as the count of
  // untouched planes below requires.
  const auto yellow_curve = [lift](DivuzDocument& d, History& h, std::uint64_t id) {
    return curves(d, h, id, CurveBands{{}, {}, {}, lift});
  };
  const Case cases[] = {
      {"Lab Levels", Mode::Lab, false, levels_of(darker)},
      {"Lab Levels, soft", Mode::Lab, true, levels_of(darker)},
      {"CMYK yellow Curves", Mode::CMYK, false, yellow_curve},
      {"CMYK yellow Curves, soft", Mode::CMYK, true, yellow_curve},
      {"Multichannel Levels on one channel", Mode::Multichannel, false, levels_of(second)},
  };
  for (const Case& c : cases) {
    auto doc = testing::layered_doc(c.mode, 40, 70, 16);
    History history;
    // A Multichannel document's layer of three channels.
    const std::uint64_t id = c.mode == Mode::Multichannel
                                 ? testing::add_pixels(*doc, "Channels", {0, 0, 40, 70}, {30, 90, 150})->id
                                 : doc->active_layer;
    PixelLayer& layer = *static_cast<PixelLayer*>(doc->layers.find(id));
    ASSERT_GE(layer.planes.size(), 3u) << c.name;
    testing::fill_with_noise(layer, 11);
    // Selecting adds a History step of its own. The snapshot is taken after it, so one undo later
    // must lead back to that snapshot and not past the selection.
    ASSERT_TRUE(selection_ops::select_rect(*doc, history, {5, 8, 30, 50}, CombineMode::Replace, false,
                                           nullptr, c.soft ? 3.0f : 0.0f))
        << c.name;
    // 8-bit samples off their twins' high bytes on every plane in the rectangle.
    for (Plane8& plane : layer.planes)
      for (int y = 10; y < 20; ++y) plane.row(y)[20] = static_cast<std::uint8_t>(plane.row(y)[20] ^ 1);
    const std::vector<std::uint8_t> before = snapshot(*doc);
    std::vector<std::vector<std::uint8_t>> planes_before;
    for (const Plane8& plane : layer.planes) planes_before.push_back(testing::samples_of(plane));

    ASSERT_TRUE(c.step(*doc, history, id)) << c.name;
    // One step for the selection and one for the tables: an adjustment must not split into several
    // undo entries.
    ASSERT_EQ(history.steps.size(), 2u) << c.name;
    const std::vector<std::uint8_t> after = snapshot(*doc);
    ASSERT_NE(after, before) << c.name;
    // The step maps one plane: the others keep every 8-bit sample.
    std::size_t untouched = 0;
    // Each equal comparison adds 1. The bytes flipped above make this strict: a plane whose 8-bit
    // samples were merely derived again from its twins would lose the flipped bits and count as
    // changed.
    for (std::size_t p = 0; p < layer.planes.size(); ++p) untouched += testing::samples_of(layer.planes[p]) == planes_before[p];
    EXPECT_EQ(untouched, layer.planes.size() - 1) << c.name;
    ASSERT_TRUE(history.undo(*doc)) << c.name;
    EXPECT_TRUE(snapshot(*doc) == before) << c.name << ": undo";
    ASSERT_TRUE(history.redo(*doc)) << c.name;
    EXPECT_TRUE(snapshot(*doc) == after) << c.name << ": redo";
  }
}

// An RGB layer with a plane beyond the three colours: a per-channel step
// maps red, green and blue alone, over the whole layer as inside a
// rectangle, at 8 and 16 bits, as the preview's tables say.
TEST(TableRoad, per_channel_steps_map_the_three_colour_planes_whatever_the_scope) {
  TableSet tables;
  for (int v = 0; v < 256; ++v) {
    tables.r[v] = static_cast<std::uint8_t>(255 - v);
    tables.g[v] = static_cast<std::uint8_t>(v / 2);
    tables.b[v] = static_cast<std::uint8_t>(v / 4 * 4 + 3);
  }
  std::vector<std::vector<std::uint8_t>> preview;
  // plane_table gives blue's table to any plane past green, so the fourth plane must be left out
  // before that function is asked. Here that shows as an empty entry.
  ASSERT_TRUE(mode_plane_lut(Mode::RGB, 4, tables, -1, &preview));
  ASSERT_EQ(preview.size(), 4u);
  EXPECT_TRUE(preview[3].empty());
  for (int depth : {8, 16})
    for (bool whole : {true, false}) {
      const std::string name = std::to_string(depth) + (whole ? " whole" : " rectangle");
      auto doc = testing::layered_doc(Mode::RGB, 30, 40, depth);
      PixelLayer& layer = *testing::add_pixels(*doc, "Four", {0, 0, 30, 40}, {10, 60, 110, 160});
      testing::fill_pattern(layer, 5);
      // The twins are rebuilt from the bytes just filled, so both depths start from the same
      // picture and the 8-bit expectation for red holds for either.
      if (depth == 16) layer.deep_from_proxy({0, 0, 30, 40});
      if (!whole) doc->selection.bounds = {4, 4, 20, 30};
      History history;
      const std::vector<std::uint8_t> fourth = testing::samples_of(layer.planes[3]);
      // Row 10, column 10 lies inside the rectangle as well as the whole layer, so the same sample
      // proves the mapping for both scopes.
      const std::uint8_t red = layer.planes[0].row(10)[10];
      const std::vector<std::uint8_t> before = snapshot(*doc);
      // No deep tables are passed, so at 16 bits the byte tables are what maps the samples.
      ASSERT_TRUE(apply_tables(*doc, history, layer.id, tables, "Curves", nullptr, -1, false)) << name;
      EXPECT_EQ(testing::samples_of(layer.planes[3]), fourth) << name;
      EXPECT_EQ(layer.planes[0].row(10)[10], 255 - red) << name;
      ASSERT_TRUE(history.undo(*doc)) << name;
      EXPECT_TRUE(snapshot(*doc) == before) << name;
    }
}

}  // namespace
}  // namespace photodoc::pixel_ops
