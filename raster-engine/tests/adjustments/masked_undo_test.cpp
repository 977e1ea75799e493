// What the undo of an adjustment under a selection mask keeps: the tiles
// the mask selects something of, and still every byte back.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/adjustments/color_balance.h"
#include "raster-engine/adjustments/function_roads.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/adjustments/threshold.h"
#include "raster-engine/history/tile_swap_change.h"
#include "raster-engine/tests/adjustment_fixtures.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::snapshot;

// A 600 x 600 picture is 3 x 3 tiles; the mask spans it all but selects
// three small patches, in tiles (0, 0), (1, 1) and (2, 2); the middle one
// is a single faint pixel.
void select_three_patches(DivuzDocument& doc) {
  Selection& selection = doc.selection;
  selection.bounds = {0, 0, 600, 600};
  selection.mask = Plane8::allocate(600, 600, 0);
  selection.mask->fill_rect({5, 5, 15, 15}, 255);
  // A mask value of 1 out of 255 may hardly move the pixel, but its tile counts as selected and
  // has to be kept.
  selection.mask->row(300)[300] = 1;
  selection.mask->fill_rect({580, 585, 600, 600}, 128);
}

TEST(MaskedUndo, an_adjustment_keeps_only_the_tiles_its_mask_selects_and_undoes_exactly) {
  using Op = std::function<bool(DivuzDocument&, History&, std::uint64_t)>;
  struct Case {
    const char* name;
    Op op;
  };
  const Case cases[] = {
      {"invert", [](DivuzDocument& d, History& h, std::uint64_t id) { return invert(d, h, id); }},
      {"threshold", [](DivuzDocument& d, History& h, std::uint64_t id) { return threshold(d, h, id, 100); }},
      {"color balance",
       [](DivuzDocument& d, History& h, std::uint64_t id) {
         ColorBalanceParams params;
         params.midtones[0] = 40;
         params.preserve_luminosity = true;
         return color_balance(d, h, id, params);
       }},
      {"rgb rows", [](DivuzDocument& d, History& h, std::uint64_t id) {
         // Exchanges red and blue in place over n samples and ignores green, which is enough to
         // exercise the row callback.
         const fast::ByteRowFn swap = [](std::uint8_t* r, std::uint8_t*, std::uint8_t* b, std::size_t n) {
           for (std::size_t k = 0; k < n; ++k) std::swap(r[k], b[k]);
         };
         return apply_rgb_triple(d, h, id, swap, "Swap");
       }},
  };
  for (int depth : {8, 16}) {
    for (const Case& c : cases) {
      AdjustScene s(Mode::RGB, depth, 600, 600);
      select_three_patches(*s.doc);
      const std::vector<std::uint8_t> before = snapshot(*s.doc);
      ASSERT_TRUE(c.op(*s.doc, s.history, s.id)) << c.name;
      const std::vector<std::uint8_t> after = snapshot(*s.doc);
      // Without a visible change the undo check below would pass even if nothing were restored.
      ASSERT_NE(after, before) << c.name;
      std::size_t planes = 0;
      for (const auto& record : s.history.steps.back()->records) {
        // The kind is tested first because the static_cast below checks nothing. Records of other
        // kinds are passed over.
        if (std::string(record->kind()) != "TileSwap") continue;
        ++planes;
        const auto& tiles = static_cast<const TileSwapChange&>(*record).tiles;
        // Three of the nine tiles are kept for a plane. The patches lie on the diagonal, so a kept
        // tile must have equal tx and ty.
        ASSERT_EQ(tiles.size(), 3u) << c.name << " at " << depth;
        for (std::size_t i = 0; i < tiles.size(); ++i) EXPECT_EQ(tiles[i].tx, tiles[i].ty) << c.name;
      }
      // The loop above proves nothing if no TileSwap record turned up, so at least one is
      // required.
      EXPECT_GE(planes, 1u) << c.name;
      ASSERT_TRUE(s.history.undo(*s.doc));
      EXPECT_TRUE(snapshot(*s.doc) == before) << c.name << " at " << depth;
      // Redo must rebuild the adjusted picture from the same few tiles, so the exchange has to
      // work in both directions.
      ASSERT_TRUE(s.history.redo(*s.doc));
      EXPECT_TRUE(snapshot(*s.doc) == after) << c.name << " at " << depth;
    }
  }
}

}  // namespace
}  // namespace photodoc::pixel_ops
