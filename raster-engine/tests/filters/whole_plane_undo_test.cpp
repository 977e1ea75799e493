// Undo of a filter whose results replace whole planes: the step keeps the
// very planes the layer had, swaps them back exactly, and spills them.

#include <gtest/gtest.h>

#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/history/tile_swap_change.h"
#include "raster-engine/tests/filter_scenes.h"
#include "raster-engine/tests/history_test_support.h"
#include "testing/temp_dir.h"

namespace photodoc::filters {
namespace {

using testing::args_of;
using testing::bytes_of;
using testing::FilterScene;
using testing::LayerBytes;

// The planes a filter replaces: the 8-bit ones, or the twins at 16 bits.
std::vector<const void*> replaced_blocks(const PixelLayer& layer, int depth) {
  std::vector<const void*> blocks;
  if (depth == 16) {
    for (const Plane16& p : layer.deep_planes) blocks.push_back(p.data);
    if (layer.deep_alpha) blocks.push_back(layer.deep_alpha->data);
  } else {
    for (const Plane8& p : layer.planes) blocks.push_back(p.data);
    if (layer.alpha) blocks.push_back(layer.alpha->data);
  }
  return blocks;
}

std::uint64_t replaced_bytes(const PixelLayer& layer, int depth) {
  std::uint64_t bytes = 0;
  if (depth == 16) {
    for (const Plane16& p : layer.deep_planes) bytes += 2 * p.sample_count();
    if (layer.deep_alpha) bytes += 2 * layer.deep_alpha->sample_count();
  } else {
    for (const Plane8& p : layer.planes) bytes += p.byte_size();
    if (layer.alpha) bytes += layer.alpha->byte_size();
  }
  return bytes;
}

std::vector<TileSwapChange*> swap_records(History& history) {
  std::vector<TileSwapChange*> out;
  for (auto& record : history.steps.back()->records)
    if (auto* swap = dynamic_cast<TileSwapChange*>(record.get())) out.push_back(swap);
  return out;
}

struct WholeCase {
  int depth;
  bool transparent;
  const char* filter;
};

// Transparent layers take a filter that is not premultiplied, which replaces
// alpha too; a blur of one is blended and saved by tiles.
const WholeCase kWholeCases[] = {
    {8, false, "gaussian_blur"}, {16, false, "gaussian_blur"}, {8, true, "despeckle"}, {16, true, "despeckle"}};

TEST(WholePlaneUndo, the_step_keeps_the_replaced_planes_themselves_and_undo_and_redo_are_exact) {
  for (const WholeCase& c : kWholeCases) {
    SCOPED_TRACE(std::string(c.filter) + " at " + std::to_string(c.depth) + (c.transparent ? " transparent" : ""));
    FilterScene scene(Mode::RGB, c.depth, 300, 520, c.transparent);
    const LayerBytes before = bytes_of(scene.layer());
    const std::vector<const void*> old_blocks = replaced_blocks(scene.layer(), c.depth);
    const std::uint64_t old_bytes = replaced_bytes(scene.layer(), c.depth);
    std::string error;
    ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, c.filter, args_of({{"radius", 3}}), &error)) << error;
    const LayerBytes after = bytes_of(scene.layer());
    ASSERT_NE(after, before);

    // Nothing was copied: the records hold the old planes and no tiles.
    const std::vector<TileSwapChange*> records = swap_records(scene.history);
    ASSERT_EQ(records.size(), old_blocks.size());
    std::uint64_t held = 0;
    for (const TileSwapChange* record : records) {
      EXPECT_TRUE(record->tiles.empty());
      held += record->payload_bytes();
    }
    EXPECT_EQ(held, old_bytes);

    ASSERT_TRUE(scene.history.undo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), before);
    EXPECT_EQ(replaced_blocks(scene.layer(), c.depth), old_blocks);
    ASSERT_TRUE(scene.history.redo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), after);
    ASSERT_TRUE(scene.history.undo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), before);
  }
}

TEST(WholePlaneUndo, held_planes_spill_and_come_back_exactly) {
  for (const int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    FilterScene scene(Mode::RGB, depth, 64, 90, false);
    const LayerBytes before = bytes_of(scene.layer());
    std::string error;
    ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "gaussian_blur", args_of({{"radius", 2}}), &error));
    std::vector<std::vector<std::uint8_t>> files;
    for (TileSwapChange* record : swap_records(scene.history)) {
      ASSERT_GT(record->payload_bytes(), 0u);
      testing::MemorySink sink;
      ASSERT_TRUE(record->spill(sink));
      EXPECT_TRUE(record->is_spilled());
      EXPECT_EQ(record->payload_bytes(), 0u);
      EXPECT_FALSE(record->spill(sink));  // nothing left to write
      files.push_back(sink.bytes);
    }
    // A short file leaves a record spilled; the whole one brings it back.
    TileSwapChange* first = swap_records(scene.history).front();
    std::vector<std::uint8_t> cut = files.front();
    cut.resize(cut.size() - 1);
    testing::MemorySource short_source(cut);
    EXPECT_FALSE(first->unspill(short_source));
    EXPECT_TRUE(first->is_spilled());
    std::size_t i = 0;
    for (TileSwapChange* record : swap_records(scene.history)) {
      testing::MemorySource source(files[i++]);
      ASSERT_TRUE(record->unspill(source));
      EXPECT_GT(record->payload_bytes(), 0u);
    }
    ASSERT_TRUE(scene.history.undo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), before);
  }
}

// The History spills held planes to its files and reads them back for undo
// and redo as it does saved tiles.
TEST(WholePlaneUndo, the_history_spills_held_planes_and_undo_and_redo_read_them_back) {
  for (const int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    korvi::testing::TempDir dir;
    FilterScene scene(Mode::RGB, depth, 200, 260, false);
    scene.history.set_spill_directory(dir.path().string());
    scene.history.set_spill_limit(0);
    scene.history.set_resident_budget(1);
    std::vector<LayerBytes> states{bytes_of(scene.layer())};
    std::string error;
    for (const char* filter : {"gaussian_blur", "find_edges", "despeckle", "gaussian_blur"}) {
      ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, filter, args_of({{"radius", 2}}), &error)) << error;
      states.push_back(bytes_of(scene.layer()));
    }
    EXPECT_GT(scene.history.spilled_step_count(), 0u);
    for (int round = 0; round < 2; ++round) {
      for (std::size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(scene.history.undo(*scene.doc));
        ASSERT_EQ(bytes_of(scene.layer()), states[i]) << "undo to " << i;
      }
      for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(scene.history.redo(*scene.doc));
        ASSERT_EQ(bytes_of(scene.layer()), states[i]) << "redo to " << i;
      }
    }
  }
}

// Part of the layer blended in: the edit is saved by tiles, as before.
TEST(WholePlaneUndo, a_selection_a_channel_mask_or_mismatched_bytes_keep_the_tile_road) {
  enum class Limit { Selection, ChannelMask, OwnProxyBytes };
  for (const Limit limit : {Limit::Selection, Limit::ChannelMask, Limit::OwnProxyBytes}) {
    SCOPED_TRACE(static_cast<int>(limit));
    const int depth = limit == Limit::OwnProxyBytes ? 16 : 8;
    FilterScene scene(Mode::RGB, depth, 300, 520, false);
    FilterArgs args = args_of({{"radius", 3}});
    if (limit == Limit::Selection) scene.select({10, 20, 290, 500});
    if (limit == Limit::ChannelMask) {
      AlphaChannel mask;
      mask.name = "Depth";
      mask.plane = Plane8::allocate(300, 520, 0);
      mask.plane.fill_rect({0, 0, 300, 260}, 255);
      scene.doc->alpha_channels.push_back(std::move(mask));
      args.strings["__depth_channel"] = "Depth";
    }
    // A byte that is not its twin's high byte cannot be made again from it.
    if (limit == Limit::OwnProxyBytes) scene.layer().planes[1].row(5)[7] ^= 0x80;
    const LayerBytes before = bytes_of(scene.layer());
    std::string error;
    ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "gaussian_blur", args, &error)) << error;
    std::size_t tiled = 0;
    for (const TileSwapChange* record : swap_records(scene.history)) {
      const bool expect_tiles = limit != Limit::OwnProxyBytes || edit_target_index(record->target) == 1;
      EXPECT_EQ(record->holds_whole(), !expect_tiles);
      if (expect_tiles) {
        EXPECT_FALSE(record->tiles.empty());
        ++tiled;
      }
    }
    EXPECT_GT(tiled, 0u);
    const LayerBytes after = bytes_of(scene.layer());
    ASSERT_TRUE(scene.history.undo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), before);
    ASSERT_TRUE(scene.history.redo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), after);
  }
}

// A filter blends its result by the selection: the step saves the tiles
// where the mask selects something and no other, the halo's included, and
// undo and redo still give back every byte (twins too, at 16 bits).
TEST(WholePlaneUndo, a_filter_under_a_selection_mask_saves_only_the_tiles_it_selects) {
  for (const int depth : {8, 16}) {
    for (const bool alpha : {false, true}) {
      SCOPED_TRACE(std::to_string(depth) + (alpha ? " bits, transparent layer" : " bits"));
      FilterScene scene(Mode::RGB, depth, 700, 900, alpha);
      // The selection's bounds span the layer; its mask picks two small discs.
      const IRect sel{0, 0, 700, 900};
      scene.doc->selection.bounds = sel;
      scene.doc->selection.mask = Plane8::allocate(sel.height(), sel.width(), 0);
      for (int y = 0; y < sel.height(); ++y)
        for (int x = 0; x < sel.width(); ++x) {
          const bool first = (y - 100) * (y - 100) + (x - 120) * (x - 120) < 40 * 40;
          const bool second = (y - 560) * (y - 560) + (x - 700) * (x - 700) < 30 * 30;
          scene.doc->selection.mask->row(y)[x] = first || second ? 255 : 0;
        }
      const LayerBytes before = bytes_of(scene.layer());
      std::string error;
      ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "gaussian_blur", args_of({{"radius", 8}}), &error))
          << error;
      const LayerBytes after = bytes_of(scene.layer());
      const std::vector<TileSwapChange*> records = swap_records(scene.history);
      ASSERT_FALSE(records.empty());
      for (const TileSwapChange* record : records) {
        ASSERT_FALSE(record->holds_whole());
        // A tile or two around each disc, where a grown layer's grid cuts it.
        EXPECT_LE(record->tiles.size(), 4u);
        for (const SwapTile& tile : record->tiles) {
          bool selects = false;
          for (int y = std::max(tile.rect.top, 0); y < std::min(tile.rect.bottom, sel.bottom) && !selects; ++y)
            for (int x = std::max(tile.rect.left, 0); x < std::min(tile.rect.right, sel.right) && !selects; ++x)
              selects = scene.doc->selection.mask->row(y)[x] != 0;
          EXPECT_TRUE(selects) << "tile " << tile.tx << "," << tile.ty;
        }
      }
      EXPECT_NE(after, before);
      ASSERT_TRUE(scene.history.undo(*scene.doc));
      EXPECT_EQ(bytes_of(scene.layer()), before);
      ASSERT_TRUE(scene.history.redo(*scene.doc));
      EXPECT_EQ(bytes_of(scene.layer()), after);
    }
  }
}

// A blur of a transparent layer painted in one small disc changes only the
// tiles the disc's blur reaches: the step saves those and no other, and undo
// and redo give back every byte (twins too, at 16 bits).
TEST(WholePlaneUndo, a_blur_of_a_transparent_layer_saves_only_the_tiles_it_changes) {
  for (const int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    FilterScene scene(Mode::RGB, depth, 700, 900, true);
    PixelLayer& layer = scene.layer();
    const auto in_disc = [](int y, int x) { return (y - 100) * (y - 100) + (x - 120) * (x - 120) < 40 * 40; };
    for (int y = 0; y < 700; ++y)
      for (int x = 0; x < 900; ++x) {
        if (in_disc(y, x)) continue;
        for (Plane8& p : layer.planes) p.row(y)[x] = 0;
        layer.alpha->row(y)[x] = 0;
        for (Plane16& p : layer.deep_planes) p.row(y)[x] = 0;
        if (layer.deep_alpha) layer.deep_alpha->row(y)[x] = 0;
      }
    const LayerBytes before = bytes_of(layer);
    std::string error;
    ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "gaussian_blur", args_of({{"radius", 8}}), &error))
        << error;
    const LayerBytes after = bytes_of(scene.layer());
    ASSERT_NE(after, before);
    const std::vector<TileSwapChange*> records = swap_records(scene.history);
    ASSERT_EQ(records.size(), 4u);
    for (const TileSwapChange* record : records) {
      ASSERT_FALSE(record->holds_whole());
      ASSERT_FALSE(record->tiles.empty());
      // The disc and its blur lie in the first tile of the 3 x 4 grid.
      for (const SwapTile& tile : record->tiles) EXPECT_TRUE(tile.tx == 0 && tile.ty == 0) << tile.tx << "," << tile.ty;
    }
    ASSERT_TRUE(scene.history.undo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), before);
    ASSERT_TRUE(scene.history.redo(*scene.doc));
    EXPECT_EQ(bytes_of(scene.layer()), after);
  }
}

// A chain that writes a plane whole twice keeps the oldest plane, and
// gives what the filters give one step after another.
TEST(WholePlaneUndo, a_second_whole_write_in_one_step_keeps_the_first_planes) {
  FilterScene scene(Mode::RGB, 8, 120, 140, false);
  FilterScene steps(Mode::RGB, 8, 120, 140, false);
  const LayerBytes before = bytes_of(scene.layer());
  const std::vector<const void*> old_blocks = replaced_blocks(scene.layer(), 8);
  const FilterArgs args = args_of({{"radius", 2}});
  const char* const filters[] = {"gaussian_blur", "despeckle", "find_edges"};
  std::string error;
  {
    PixelTx tx(scene.history, *scene.doc, "Twice", &error);
    for (const char* filter : filters) {
      const FilterSpec* spec = find_filter(filter);
      ASSERT_NE(spec, nullptr);
      ASSERT_TRUE(apply_in_tx(*scene.doc, tx, &scene.layer(), *spec, args, true, &error)) << error;
      ASSERT_TRUE(apply_filter(*steps.doc, steps.history, steps.id, filter, args, &error)) << error;
    }
    tx.commit();
  }
  EXPECT_EQ(bytes_of(scene.layer()), bytes_of(steps.layer()));
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(bytes_of(scene.layer()), before);
  EXPECT_EQ(replaced_blocks(scene.layer(), 8), old_blocks);
}

}  // namespace
}  // namespace photodoc::filters
