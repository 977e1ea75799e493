#include "raster-engine/kernels/liquify_undo.h"

#include <gtest/gtest.h>

#include <string>

#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/tests/liquify_meshes.h"

namespace photodoc::liquify {
namespace {

// One stroke of dabs as the session view runs it: record the widened rect,
// then dab.
void stroke(StrokeUndo& undo, Mesh& m, const Dab& first, int dabs, const Brush& brush) {
  undo.begin();
  Dab d = first;
  for (int k = 0; k < dabs; ++k) {
    undo.record(m, dab_node_rect(m, 1, d.x, d.y, brush.size / 2));
    apply_dab(m, d, brush);
    d.x += d.vx;
    d.y += d.vy;
  }
  undo.end();
}

TEST(LiquifyUndo, edge_tiles_are_cut_to_the_grid) {
  Mesh m = testing::identity_mesh(70, 40);
  for (std::size_t k = 0; k < m.dx.size(); ++k) m.dx[k] = static_cast<float>(k);
  StrokeUndo undo;
  undo.begin();
  undo.record_all(m);
  undo.end();
  ASSERT_TRUE(undo.can_undo());
  // 3 x 2 tiles of 32: 32 + 32 + 6 across, 32 + 8 down.
  const std::size_t nodes = 70 * 40;
  EXPECT_EQ(undo.bytes_held(), 6 * sizeof(UndoTile) + 3 * sizeof(float) * nodes);
  const Mesh before = m;
  restore_all(m);
  undo.undo(m);
  EXPECT_EQ(m.dx, before.dx);
}

TEST(LiquifyUndo, undo_and_redo_restore_strokes_and_whole_mesh_commands_exactly) {
  Mesh m = testing::identity_mesh(90, 70);
  const Brush brush{30, 50, 100, 80};
  StrokeUndo undo;
  const Mesh start = m;
  stroke(undo, m, {kForwardWarp, 20, 20, 3, 2, 1}, 12, brush);
  stroke(undo, m, {kFreezeMask, 60, 30, 0, 0, 1}, 4, brush);
  const Mesh two = m;
  // The second stroke overlaps itself: each tile is saved once, before the first dab.
  stroke(undo, m, {kTwirlClockwise, 58, 32, 0, 0, 1}, 30, brush);
  const Mesh three = m;
  undo.begin();
  undo.record_all(m);
  reconstruct_all(m, 60);
  undo.end();
  const Mesh four = m;
  ASSERT_NE(four.dx, three.dx);

  undo.undo(m);
  EXPECT_EQ(m.dx, three.dx);
  EXPECT_EQ(m.dy, three.dy);
  undo.undo(m);
  EXPECT_EQ(m.dx, two.dx);
  EXPECT_EQ(m.freeze, two.freeze);
  undo.redo(m);
  undo.redo(m);
  EXPECT_EQ(m.dx, four.dx);
  EXPECT_EQ(m.dy, four.dy);
  EXPECT_FALSE(undo.can_redo());
  for (int k = 0; k < 4; ++k) undo.undo(m);
  EXPECT_EQ(m.dx, start.dx);
  EXPECT_EQ(m.freeze, start.freeze);
  EXPECT_FALSE(undo.can_undo());
}

TEST(LiquifyUndo, an_empty_step_keeps_redo_and_a_new_stroke_clears_it) {
  Mesh m = testing::identity_mesh(40, 40);
  const Brush brush{10, 50, 100, 80};
  StrokeUndo undo;
  stroke(undo, m, {kForwardWarp, 20, 20, 2, 0, 1}, 3, brush);
  undo.undo(m);
  ASSERT_TRUE(undo.can_redo());
  // A stroke entirely off the mesh saves nothing.
  stroke(undo, m, {kForwardWarp, -500, -500, 2, 0, 1}, 3, brush);
  EXPECT_TRUE(undo.can_redo());
  EXPECT_FALSE(undo.can_undo());
  stroke(undo, m, {kForwardWarp, 10, 10, 2, 0, 1}, 3, brush);
  EXPECT_FALSE(undo.can_redo());
  EXPECT_TRUE(undo.can_undo());
  // Records outside an open step are ignored.
  undo.record(m, {0, 0, 40, 40});
  undo.end();
  undo.undo(m);
  EXPECT_TRUE(mesh_is_identity(m));
  EXPECT_FALSE(undo.can_undo());
}

TEST(LiquifyUndo, the_byte_cap_drops_the_oldest_steps_first) {
  Mesh m = testing::identity_mesh(64, 64);
  // One whole-mesh step is four full tiles.
  const std::size_t step = 4 * (sizeof(UndoTile) + 3 * sizeof(float) * 32 * 32);
  StrokeUndo undo(2 * step + step / 2);
  std::vector<std::vector<float>> states;
  for (int k = 1; k <= 5; ++k) {
    states.push_back(m.dx);
    undo.begin();
    undo.record_all(m);
    for (float& v : m.dx) v = static_cast<float>(k);
    undo.end();
    EXPECT_LE(undo.bytes_held(), 2 * step + step / 2);
  }
  undo.undo(m);
  undo.undo(m);
  EXPECT_EQ(m.dx, states[3]);
  EXPECT_FALSE(undo.can_undo());
  // Redo is not lost to the cap.
  undo.redo(m);
  undo.redo(m);
  EXPECT_EQ(m.dx, std::vector<float>(m.dx.size(), 5.0f));

  // A single step larger than the cap is still kept.
  StrokeUndo tiny(1);
  tiny.begin();
  tiny.record_all(m);
  restore_all(m);
  tiny.end();
  tiny.undo(m);
  EXPECT_EQ(m.dx[0], 5.0f);
}

}  // namespace
}  // namespace photodoc::liquify
