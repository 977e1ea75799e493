// Jumps across spilled pixel steps, those that saved tiles and those that
// handed whole planes over as a filter does: each lands byte for byte where
// the same history kept in memory lands, reads into the planes the steps it
// wrote back let go of, and a file that cannot be read stops it whole.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/tests/history_test_support.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using testing::snapshot;

// Planes from the allocator hook: rows of cols plus a few spare bytes, so
// rows are read one run each, and a count of the planes it made.
std::atomic<int> hook_planes{0};

bool hook_allocate(std::int32_t rows, std::int32_t cols, std::int32_t, PlaneBlock* block) {
  const std::int32_t stride = cols + 24;
  block->data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(rows) * stride));
  block->stride = stride;
  block->owner = 1;
  if (block->data != nullptr) ++hook_planes;
  return block->data != nullptr;
}

void hook_release(PlaneBlock* block) { std::free(block->data); }

struct PlaneHook {
  PlaneHook() { set_plane_allocator(hook_allocate, hook_release); }
  ~PlaneHook() { set_plane_allocator(nullptr, nullptr); }
};

enum class Kind { Tiles, WholePlanes, Both };

constexpr std::int32_t kRows = 70;
constexpr std::int32_t kCols = 300;  // two tile columns, the second cut
constexpr int kSteps = 12;

// Step `i` writes sample (r, c) of plane k from i, r, c and k; at 16 bits
// the twins are written, with low bytes, and the planes narrowed from them.
std::uint16_t sample(int i, std::int32_t r, std::int32_t c, std::size_t k) {
  return static_cast<std::uint16_t>((i * 7919 + r * 131 + c * 17 + static_cast<int>(k) * 4001) * 2654435761u >> 11);
}

struct Scene {
  korvi::testing::TempDir folder;
  std::unique_ptr<DivuzDocument> doc;
  History history;
  std::vector<std::string> warnings;

  Scene(int depth, bool spilled) : doc(DivuzDocument::create(Mode::RGB, kRows, kCols, false)) {
    if (depth == 16) convert_depth(*doc, 16);
    history.warning_sink = [this](const std::string& w) { warnings.push_back(w); };
    if (!spilled) return;
    history.set_spill_directory(folder.path().string());
    history.set_spill_limit(0);
    history.set_resident_budget(1);
  }

  PixelLayer& layer() { return *doc->background_layer(); }

  void whole_step(int i) {
    PixelTx tx(history, *doc, "Whole " + std::to_string(i));
    PixelLayer& px = layer();
    for (std::size_t k = 0; k < px.planes.size(); ++k) {
      const EditTarget key = make_edit_target(kColourPlaneTarget, static_cast<std::int32_t>(k));
      if (px.deep_planes.empty()) {
        Plane8 made = Plane8::allocate_unwritten(kRows, kCols);
        for (std::int32_t r = 0; r < kRows; ++r) {
          std::uint8_t* row = made.row_to_write(r);
          for (std::int32_t c = 0; c < kCols; ++c) row[c] = static_cast<std::uint8_t>(sample(i, r, c, k));
        }
        std::swap(px.planes[k], made);
        ASSERT_TRUE(tx.hold_whole_plane(px.id, key, std::move(made)));
        continue;
      }
      Plane16 made = Plane16::allocate(kRows, kCols);
      for (std::int32_t r = 0; r < kRows; ++r)
        for (std::int32_t c = 0; c < kCols; ++c) made.row(r)[c] = sample(i, r, c, k);
      std::swap(px.deep_planes[k], made);
      narrow_rect(px.deep_planes[k], px.planes[k], {0, 0, kRows, kCols});
      ASSERT_TRUE(tx.hold_whole_plane(px.id, key, Plane8{}, std::move(made)));
    }
    px.refresh_plane_cache();
    tx.deep_written = true;
    tx.commit();
  }

  // A band that moves with i, across both tile columns.
  void tile_step(int i) {
    PixelTx tx(history, *doc, "Tiles " + std::to_string(i));
    PixelLayer& px = layer();
    const IRect band{i % 20, 0, i % 20 + 40, kCols};
    tx.touch_layer(px.id, band);
    for (std::size_t k = 0; k < px.planes.size(); ++k) {
      for (std::int32_t r = band.top; r < band.bottom; ++r) {
        for (std::int32_t c = band.left; c < band.right; ++c) {
          if (px.deep_planes.empty()) px.planes[k].row(r)[c] = static_cast<std::uint8_t>(sample(i, r, c, k));
          else px.deep_planes[k].row(r)[c] = sample(i, r, c, k);
        }
      }
      if (!px.deep_planes.empty()) narrow_rect(px.deep_planes[k], px.planes[k], band);
    }
    px.refresh_plane_cache();
    tx.deep_written = !px.deep_planes.empty();
    tx.commit();
  }

  void build(Kind kind) {
    for (int i = 0; i < kSteps; ++i) {
      const bool whole = kind == Kind::WholePlanes || (kind == Kind::Both && i % 2 == 0);
      if (whole) whole_step(i);
      else tile_step(i);
    }
  }
};

struct JumpCase {
  int depth;
  Kind kind;
  const char* name;
};

const JumpCase kCases[] = {
    {8, Kind::Tiles, "8-bit tiles"},   {8, Kind::WholePlanes, "8-bit whole planes"}, {8, Kind::Both, "8-bit mixed"},
    {16, Kind::Tiles, "16-bit tiles"}, {16, Kind::WholePlanes, "16-bit whole planes"}, {16, Kind::Both, "16-bit mixed"},
};

TEST(SpilledJump, every_jump_lands_where_the_history_kept_in_memory_lands) {
  const PlaneHook hook;
  for (const JumpCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Scene spilled(c.depth, true), resident(c.depth, false);
    spilled.build(c.kind);
    resident.build(c.kind);
    ASSERT_GT(spilled.history.spilled_step_count(), static_cast<std::uint64_t>(kSteps / 2));
    ASSERT_EQ(resident.history.spilled_step_count(), 0u);
    ASSERT_EQ(snapshot(*spilled.doc), snapshot(*resident.doc));
    for (const std::uint64_t target : {0, kSteps, 3, kSteps - 2, 1, kSteps, 0, 6, 5, 7}) {
      ASSERT_TRUE(spilled.history.jump_to(*spilled.doc, target)) << target;
      ASSERT_TRUE(resident.history.jump_to(*resident.doc, target)) << target;
      ASSERT_EQ(snapshot(*spilled.doc), snapshot(*resident.doc)) << "after the jump to " << target;
    }
    // Undo and redo one step at a time agree with the jumps.
    while (spilled.history.position > 0) {
      ASSERT_TRUE(spilled.history.undo(*spilled.doc));
      ASSERT_TRUE(resident.history.undo(*resident.doc));
      ASSERT_EQ(snapshot(*spilled.doc), snapshot(*resident.doc)) << "undo to " << spilled.history.position;
    }
    EXPECT_TRUE(spilled.warnings.empty());
  }
}

TEST(SpilledJump, a_jump_reads_whole_planes_into_the_planes_the_steps_it_wrote_back_let_go_of) {
  const PlaneHook hook;
  Scene scene(8, true);
  scene.build(Kind::WholePlanes);
  ASSERT_TRUE(scene.history.jump_to(*scene.doc, 0));
  ASSERT_TRUE(scene.history.jump_to(*scene.doc, kSteps));
  hook_planes = 0;
  ASSERT_TRUE(scene.history.jump_to(*scene.doc, 0));
  // The first two steps read are made before any step is written back;
  // from then on a read takes the planes a write let go of, unless a later
  // write finished first and found the pool full (a thread scheduled late).
  // Made and freed per step, they would be three for every step crossed.
  EXPECT_LE(hook_planes.load(), 3 * kSteps / 2);
  EXPECT_GE(scene.history.spilled_step_count(), static_cast<std::uint64_t>(kSteps - 4));
  EXPECT_TRUE(scene.warnings.empty());
}

// The file of a step on the way is cut short: the jump stops before that
// step with the document as the steps before it left it, says which file
// failed, and drops what lies beyond; what is left is whole.
TEST(SpilledJump, a_file_that_cannot_be_read_stops_the_jump_before_its_step) {
  constexpr std::uint64_t kBroken = 5;
  for (const JumpCase& c : {kCases[1], kCases[2], kCases[4]}) {
    for (const bool undoing : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (undoing ? ", undoing" : ", redoing"));
      Scene spilled(c.depth, true), resident(c.depth, false);
      spilled.build(c.kind);
      resident.build(c.kind);
      if (!undoing) {
        ASSERT_TRUE(spilled.history.jump_to(*spilled.doc, 0));
        ASSERT_TRUE(resident.history.jump_to(*resident.doc, 0));
      }
      const History::Step& broken = *spilled.history.steps[kBroken];
      const std::string file = broken.spill_path, label = broken.label;
      ASSERT_FALSE(file.empty());
      std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);

      EXPECT_FALSE(spilled.history.jump_to(*spilled.doc, undoing ? 0 : kSteps));
      ASSERT_EQ(spilled.warnings.size(), 1u);
      EXPECT_EQ(spilled.warnings[0], "unspill: " + file + " is truncated or corrupt (step '" + label + "')");
      EXPECT_FALSE(std::filesystem::exists(file));
      // Stopped where the step would have started.
      ASSERT_TRUE(resident.history.jump_to(*resident.doc, undoing ? kBroken + 1 : kBroken));
      EXPECT_EQ(snapshot(*spilled.doc), snapshot(*resident.doc));
      const std::uint64_t left = undoing ? kSteps - kBroken - 1 : kBroken;
      ASSERT_EQ(spilled.history.steps.size(), left);
      EXPECT_EQ(spilled.history.position, undoing ? 0 : left);
      // The steps left go both ways, as they did.
      const std::uint64_t far = undoing ? left : 0;
      ASSERT_TRUE(spilled.history.jump_to(*spilled.doc, far));
      ASSERT_TRUE(resident.history.jump_to(*resident.doc, undoing ? kSteps : 0));
      EXPECT_EQ(snapshot(*spilled.doc), snapshot(*resident.doc));
      ASSERT_TRUE(spilled.history.jump_to(*spilled.doc, undoing ? 0 : left));
      ASSERT_TRUE(resident.history.jump_to(*resident.doc, undoing ? kBroken + 1 : kBroken));
      EXPECT_EQ(snapshot(*spilled.doc), snapshot(*resident.doc));
      EXPECT_EQ(spilled.warnings.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace photodoc
