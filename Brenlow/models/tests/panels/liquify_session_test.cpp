/*
 * Runs Liquify sessions through their life: begin with a picture and an optional stored mesh, make
 * strokes, undo or redo them, load or save the mesh, and render a preview. Most checks read the
 * displacement mesh, where zero everywhere means an unchanged picture. A stroke is begin, then
 * moves or ticks, then end, and the whole of it is one undo step. Rectangles are written top,
 * left, bottom, right, so a 100 by 60 picture is {0, 0, 60, 100}. The helpers open a session on a
 * patterned picture and build meshes with one constant shift.
 */
#include "Brenlow/models/warps/WexoLiquifySession.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_mesh_file.h"

namespace brenlow {
namespace {

namespace lq = photodoc::liquify;

// Neighbouring pixels differ, so a warp changes the bytes and shows in a comparison. Pixel 1, at k
// = 4, is 28, 1, 251, 255. Rows are packed with no padding, and the fourth byte is 255 throughout.
std::vector<std::uint8_t> opaque_picture(int cols, int rows) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(cols * rows * 4));
  for (std::size_t k = 0; k < p.size(); k += 4) {
    p[k] = static_cast<std::uint8_t>(k * 7);
    p[k + 1] = static_cast<std::uint8_t>(k / 3);
    p[k + 2] = static_cast<std::uint8_t>(255 - k % 256);
    p[k + 3] = 255;
  }
  return p;
}

// The picture is a local that dies on return, and tests render from the session later, so they
// count on begin having kept its own pixels. EXPECT is used because gtest's ASSERT cannot return
// from a function with a value.
WexoLiquifySession open(int cols, int rows, const std::string& mesh = {}) {
  WexoLiquifySession s;
  const std::vector<std::uint8_t> p = opaque_picture(cols, rows);
  std::string error;
  EXPECT_TRUE(s.begin(p.data(), p.size(), cols, rows, 0, 0, cols, rows, mesh, &error)) << error;
  return s;
}

// A constant shift makes rescaling easy to see: every entry must change by the same factor.
std::string shifted_mesh(int cols, int rows, float d) {
  lq::Mesh m;
  EXPECT_TRUE(lq::mesh_alloc(cols, rows, &m, nullptr));
  for (float& v : m.dx) v = d;
  for (float& v : m.dy) v = d;
  return lq::mesh_to_base64(m);
}

TEST(LiquifySession, a_session_starts_from_the_picture_and_the_effect_mesh) {
  WexoLiquifySession same = open(40, 30, shifted_mesh(40, 30, 4));
  EXPECT_EQ(same.mesh().fieldW, 40);
  EXPECT_EQ(same.mesh().dx[5], 4);
  // A mesh made for 80 by 60 is brought to the 40 by 30 picture. The shifts are lengths in pixels,
  // so they halve with it, from 4 to 2.
  WexoLiquifySession halved = open(40, 30, shifted_mesh(80, 60, 4));
  EXPECT_EQ(halved.mesh().cols, 40);
  EXPECT_FLOAT_EQ(halved.mesh().dx[5], 2);
  EXPECT_FLOAT_EQ(halved.mesh().dy[5], 2);
  // Mesh text that cannot be read does not stop the session. It opens with the identity mesh and
  // counts as having no changes.
  WexoLiquifySession unreadable = open(40, 30, "not-base64!");
  EXPECT_TRUE(lq::mesh_is_identity(unreadable.mesh()));
  EXPECT_FALSE(unreadable.isDirty());

  const std::vector<std::uint8_t> p = opaque_picture(10, 10);
  std::string error;
  // One byte short of 10 * 10 * 4 is refused before anything is replaced, so the running session
  // keeps its 40 columns and its mesh.
  EXPECT_FALSE(same.begin(p.data(), p.size() - 1, 10, 10, 0, 0, 10, 10, {}, &error));
  EXPECT_EQ(error, "The Liquify picture could not be created.");
  EXPECT_EQ(same.cols(), 40);
  EXPECT_EQ(same.mesh().dx[5], 4);
}

TEST(LiquifySession, warp_dabs_follow_movement_and_stationary_tools_repeat_on_ticks) {
  WexoLiquifySession s = open(60, 60);
  s.setBrushSize(20);
  // A warp needs a direction, so pressing, or moving to the same point, lays no dab. A stroke
  // without dabs must not leave an undo step either.
  EXPECT_TRUE(s.strokeBegin(30, 30, 1).empty());
  EXPECT_TRUE(s.strokeMove(30, 30, 1).empty());
  s.strokeEnd();
  EXPECT_TRUE(lq::mesh_is_identity(s.mesh()));
  EXPECT_FALSE(s.canUndo());

  s.strokeBegin(30, 30, 1);
  // Brush 20 has radius 10, so a drag from x = 30 to 33 touches at least 20 to 43, and the
  // reported rectangle must cover that span.
  const photodoc::IRect changed = s.strokeMove(33, 30, 1);
  s.strokeEnd();
  EXPECT_FALSE(changed.empty());
  EXPECT_TRUE(changed.left <= 20 && changed.right >= 43) << changed.left << " " << changed.right;
  EXPECT_TRUE(s.isDirty());
  EXPECT_TRUE(s.canUndo());

  WexoLiquifySession t = open(60, 60);
  t.setTool(lq::kTwirlClockwise);
  t.setBrushSize(30);
  t.strokeBegin(30, 30, 1);
  EXPECT_TRUE(t.wantsTicks());
  // Taken after the press and before the ticks, so the difference below comes from the ticks
  // alone, with the pointer at rest.
  const std::vector<float> one = t.mesh().dy;
  t.strokeTick();
  t.strokeTick();
  EXPECT_NE(t.mesh().dy, one);
  t.strokeEnd();
  EXPECT_FALSE(t.wantsTicks());
  const std::vector<float> done = t.mesh().dy;
  // A tick can still arrive after the stroke has ended. It must change nothing, or the mesh would
  // drift outside any undo step.
  t.strokeTick();
  EXPECT_EQ(t.mesh().dy, done);
  // One undo removes the dabs of every tick in the stroke, not just the last one.
  t.undoStroke();
  EXPECT_TRUE(lq::mesh_is_identity(t.mesh()));
}

TEST(LiquifySession, brush_keys_and_zoom_keep_their_ranges) {
  WexoLiquifySession s = open(100, 80);
  struct Case {
    double size;
    bool grow;
    double after;
  } cases[] = {{5, true, 7}, {1, false, 1}, {15000, true, 15000}, {150, true, 165}, {150, false, 136}};
  for (const Case& c : cases) {
    s.setBrushSize(c.size);
    c.grow ? s.growBrush() : s.shrinkBrush();
    EXPECT_EQ(s.brushSize(), c.after) << c.size;
  }
  // A margin of 24 is left on each side: (548 - 48) / 100 = 5 and (448 - 48) / 80 = 5, so both
  // directions give zoom 5 and a pan of 24.
  s.zoomToFit(548, 448);
  EXPECT_DOUBLE_EQ(s.view().zoom, 5);
  EXPECT_DOUBLE_EQ(s.view().panX, 24);
  EXPECT_DOUBLE_EQ(s.view().panY, 24);
  // The picture point under the pointer stays put.
  const double qx = (300 - s.view().panX) / s.view().zoom;
  s.zoomBy(3, 300, 200);
  EXPECT_NEAR(qx * s.view().zoom + s.view().panX, 300, 1e-9);
  // Zoom stops at 64 and 0.02, which keeps later divisions by it away from zero.
  s.zoomBy(1000, 0, 0);
  EXPECT_EQ(s.view().zoom, 64);
  s.zoomBy(1e-9, 0, 0);
  EXPECT_EQ(s.view().zoom, 0.02);
}

TEST(LiquifySession, whole_mesh_commands_and_mesh_loads_undo_in_one_step) {
  WexoLiquifySession s = open(40, 30, shifted_mesh(40, 30, 3));
  s.restoreAll();
  EXPECT_TRUE(lq::mesh_is_identity(s.mesh()));
  // Undo brings back the mesh the session was opened with, shift 3, and not an empty one.
  s.undoStroke();
  EXPECT_EQ(s.mesh().dx[0], 3);
  s.redoStroke();
  EXPECT_TRUE(lq::mesh_is_identity(s.mesh()));

  lq::Mesh big;
  ASSERT_TRUE(lq::mesh_alloc(80, 60, &big, nullptr));
  for (float& v : big.dx) v = 6;
  std::string error;
  // Loading a file rescales like begin does, so 6 on an 80 wide mesh becomes 3 on this one. It is
  // one undo step, and undoing it returns to the identity left by the redo above.
  ASSERT_TRUE(s.loadMeshFileData(lq::mesh_to_file(big), &error)) << error;
  EXPECT_FLOAT_EQ(s.mesh().dx[7], 3);
  EXPECT_EQ(s.mesh().fieldW, 40);
  s.undoStroke();
  EXPECT_TRUE(lq::mesh_is_identity(s.mesh()));

  EXPECT_FALSE(s.loadMeshFileData({1, 2, 3}, &error));
  EXPECT_EQ(error, "liquify: not a mesh file (too short)");
  // Never begun, so there is no picture size to fit a mesh to, and even a good file is turned
  // down.
  WexoLiquifySession none;
  EXPECT_FALSE(none.loadMeshFileData(lq::mesh_to_file(big), &error));
  EXPECT_EQ(error, "There is no Liquify session.");

  // The mesh file and text round trip.
  WexoLiquifySession back = open(40, 30, s.meshBase64());
  EXPECT_EQ(back.mesh().dx, s.mesh().dx);
  EXPECT_EQ(back.meshFileData(), s.meshFileData());
}

TEST(LiquifySession, an_untouched_mesh_previews_the_picture_unchanged) {
  WexoLiquifySession s = open(24, 16);
  const std::vector<std::uint8_t> picture = opaque_picture(24, 16);
  std::vector<std::uint8_t> out(picture.size());
  std::string error;
  // The stride is 24 * 4 bytes, the packed row length, so the output can be compared with the
  // picture byte for byte.
  ASSERT_TRUE(s.renderPreview({0, 0, 16, 24}, out.data(), 24 * 4, &error)) << error;
  EXPECT_EQ(out, picture);
  s.setBrushSize(10);
  s.strokeBegin(12, 8, 1);
  s.strokeMove(15, 8, 1);
  s.strokeEnd();
  ASSERT_TRUE(s.renderPreview({0, 0, 16, 24}, out.data(), 24 * 4, &error));
  EXPECT_NE(out, picture);
}

TEST(LiquifySession, dialog_texts_and_the_smart_filter_start) {
  EXPECT_EQ(WexoLiquifySession::meshFileName("Portrait"), "Portrait.msh");
  EXPECT_EQ(WexoLiquifySession::meshFileName(""), "Liquify.msh");
  // The prefix stays even when the message already names Liquify.
  EXPECT_EQ(WexoLiquifySession::commitFailureText("Liquify needs a pixel layer."),
            "Liquify: Liquify needs a pixel layer.");
  EXPECT_EQ(WexoLiquifySession::commitFailureText(""), "Liquify: the filter could not be applied");
  // Smart filter needs a mesh already there and a picture that is not grey, so just one of the
  // four combinations gives true.
  struct Case {
    bool hasMesh, grey, smart;
  } const cases[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
  for (const Case& c : cases)
    EXPECT_EQ(WexoLiquifySession::startsAsSmartFilter(c.hasMesh, c.grey), c.smart) << c.hasMesh << c.grey;
}


TEST(LiquifySession, the_mesh_grid_thins_with_the_zoom_and_follows_the_warp) {
  struct Case {
    double spacing, zoom, lineSpacing;
  };
  // Doubled until lines are 6 view points apart; the spacing holds to 2 ... 1000.
  for (const Case& c : {Case{24, 1, 24}, Case{24, 0.1, 96}, Case{1, 1, 8}, Case{5000, 1, 1000}, Case{24, 8, 24}}) {
    WexoLiquifySession s = open(100, 60);
    s.setMeshSpacing(c.spacing);
    // A new session stands at zoom 1, so this factor becomes the zoom itself. At 0.1 a spacing of
    // 24 is 2.4 view points, 48 is 4.8 and 96 is 9.6, the first to reach 6. A spacing of 1 is
    // raised to 2 and then doubled to 8.
    s.zoomBy(c.zoom, 0, 0);
    EXPECT_DOUBLE_EQ(s.meshLineSpacing(), c.lineSpacing) << c.spacing << " at " << c.zoom;
  }

  WexoLiquifySession s = open(100, 60);
  const std::vector<WexoLiquifySession::Polyline> straight = s.meshLines({0, 0, 60, 100});
  // x = 0, 24, 48, 72, 96 down, then y = 0, 24, 48 across.
  ASSERT_EQ(straight.size(), 8u);
  // The five vertical lines come first, so index 1 is x = 24 and index 6 is the second horizontal
  // line, y = 24.
  EXPECT_EQ(straight[1].front(), (std::array<double, 2>{24, 0}));
  EXPECT_EQ(straight[1].back(), (std::array<double, 2>{24, 60}));
  EXPECT_EQ(straight[6].front(), (std::array<double, 2>{0, 24}));
  // Points lie at most 12 apart, half the spacing, so a line can bend between crossings. A
  // straight line changes in one coordinate, so the sum of the two differences is the step length.
  for (const auto& line : straight)
    for (std::size_t k = 1; k < line.size(); ++k)
      EXPECT_LE(std::abs(line[k][0] - line[k - 1][0]) + std::abs(line[k][1] - line[k - 1][1]), 12.0 + 1e-9);

  s.setBrushSize(40);
  s.strokeBegin(48, 30, 1);
  s.strokeMove(56, 30, 1);
  s.strokeEnd();
  // Each point sits where the warp shows the straight grid's point.
  const std::vector<WexoLiquifySession::Polyline> warped = s.meshLines({0, 0, 60, 100});
  // Warping moves points but never adds or removes any, which is what allows the two grids to be
  // paired by index.
  ASSERT_EQ(warped.size(), straight.size());
  bool moved = false;
  for (std::size_t k = 0; k < warped.size(); ++k) {
    ASSERT_EQ(warped[k].size(), straight[k].size());
    for (std::size_t i = 0; i < warped[k].size(); ++i) {
      const auto& q = straight[k][i];
      const lq::Displacement d = lq::sample_displacement(s.mesh(), static_cast<float>(q[0]), static_cast<float>(q[1]));
      EXPECT_DOUBLE_EQ(warped[k][i][0], q[0] - d.dx);
      EXPECT_DOUBLE_EQ(warped[k][i][1], q[1] - d.dy);
      // Without this flag the loop would also pass if the stroke had left the mesh untouched.
      moved = moved || d.dx != 0 || d.dy != 0;
    }
  }
  EXPECT_TRUE(moved);
}

TEST(LiquifySession, a_dab_redraws_a_spacing_further_while_the_grid_shows_and_reports_its_preview_damage) {
  WexoLiquifySession s = open(200, 200);
  // Taking the damage also clears it, so the second call finds nothing until a dab or an undo adds
  // more.
  EXPECT_EQ(s.takePreviewDamage(), (photodoc::IRect{0, 0, 200, 200}));  // a new session
  EXPECT_TRUE(s.takePreviewDamage().empty());
  s.setBrushSize(20);
  s.setTool(lq::kBloat);
  s.strokeBegin(100, 100, 1);
  const photodoc::IRect bare = s.strokeTick();
  const photodoc::IRect damage = s.takePreviewDamage();
  EXPECT_FALSE(damage.empty());
  // The rectangle to redraw may be larger than the part of the preview that changed, but never
  // smaller.
  EXPECT_TRUE(bare.contains(damage));
  s.setShowMesh(true);
  s.setMeshSpacing(30);
  // Same place, tool and brush as the tick before, so the growth comes from the grid. Lines up to
  // a spacing away can bend with the dab; 29 and not 30 leaves room for rounding.
  const photodoc::IRect withGrid = s.strokeTick();
  s.strokeEnd();
  EXPECT_GE(bare.top - withGrid.top, 29);
  EXPECT_GE(withGrid.right - bare.right, 29);
  s.undoStroke();
  EXPECT_EQ(s.takePreviewDamage(), (photodoc::IRect{0, 0, 200, 200}));
}

TEST(LiquifySession, a_backdrop_needs_all_its_bytes_and_a_new_session_drops_it) {
  WexoLiquifySession s = open(20, 10);
  const std::vector<std::uint8_t> composite = opaque_picture(30, 20);
  // The buffer must hold 30 * 20 * 4 = 2400 bytes, and one fewer is ignored. The backdrop has its
  // own size, unrelated to the 20 by 10 picture.
  s.setBackdrop(composite.data(), composite.size() - 1, 30, 20);
  EXPECT_TRUE(s.backdrop().empty());
  s.setBackdrop(composite.data(), composite.size(), 30, 20);
  EXPECT_EQ(s.backdrop(), composite);
  EXPECT_EQ(s.backdropWidth(), 30);
  const std::vector<std::uint8_t> p = opaque_picture(20, 10);
  // begin runs again on the same object, and the old backdrop must not show behind the new
  // picture.
  ASSERT_TRUE(s.begin(p.data(), p.size(), 20, 10, 0, 0, 20, 10, {}, nullptr));
  EXPECT_TRUE(s.backdrop().empty());
}

}  // namespace
}  // namespace brenlow
