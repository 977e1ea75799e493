/*
 * These tests drive the geometry operations on whole documents: flips, quarter turns, rotations by
 * a free angle, straightening, and a rotation followed by a crop. A typical test builds a document
 * or a RecordScene, runs an operation against a History, and checks sizes, pixels, guides, layer
 * bounds and smart object placements. Undo and redo are judged by DocumentState, taken before and
 * after the operation and compared as text. The later tests look inside the history step: what the
 * exact moves keep for undo, which buffers a free rotation hands over, and what happens when plane
 * memory runs out. At 16 bits a layer holds deep planes, called twins here, beside its 8-bit
 * proxies, so many cases run at both depths.
 */
#include "raster-engine/geometry/orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

#include "raster-engine/document/plane_allocator.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/geometry/smart_placements.h"
#include "raster-engine/history/document_geometry_change.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"
#include "testing/temp_dir.h"

namespace photodoc::geometry_ops {
namespace {

using testing::DocumentState;
using testing::RecordScene;

// Angles are compared in whole tenths of a degree, folded into the range above -1800 up to and
// including 1800.
TEST(Orientation, angles_round_to_tenths_and_fold_into_one_turn) {
  struct Case {
    double degrees;
    std::int32_t tenths;
  };
  // Halves round away from zero, so -0.05 gives -1. 725.5 is 7255 tenths, less two turns of 3600
  // is 55. 270 folds to -900, and -180 takes the positive end of the range, 1800.
  for (const Case& c : {Case{90.04, 900}, Case{0.04, 0}, Case{360, 0}, Case{-0.05, -1}, Case{-180, 1800},
                        Case{270, -900}, Case{-270, 900}, Case{725.5, 55}, Case{17, 170}}) {
    EXPECT_EQ(normalised_tenths(c.degrees), c.tenths) << c.degrees;
  }
  // An angle that is not finite has no tenths at all, so callers must test the optional before
  // they use it.
  EXPECT_FALSE(normalised_tenths(std::nan("")).has_value());
  EXPECT_FALSE(normalised_tenths(INFINITY).has_value());
}

TEST(Orientation, rotate_refuses_zero_and_non_numbers_and_runs_exact_turns_under_its_own_label) {
  RecordScene s;
  History history;
  std::string error;
  // 0.04 rounds to 0 tenths, while 360 and -720 fold to 0. The test for zero therefore comes after
  // rounding and folding, not on the raw angle.
  for (double degrees : {0.04, 360.0, -720.0}) {
    EXPECT_FALSE(rotate_arbitrary(*s.doc, history, degrees, Interp::Bicubic, {}, &error));
    EXPECT_EQ(error, "angle is 0");
  }
  EXPECT_FALSE(rotate_arbitrary(*s.doc, history, std::nan(""), Interp::Bicubic, {}, &error));
  EXPECT_EQ(error, "angle is not a number");
  EXPECT_FALSE(rotate_quarter_cmd(*s.doc, history, 3, &error));
  EXPECT_EQ(error, "unknown rotation");
  // None of the refused calls may leave a step, or undo would have an entry that changes nothing.
  EXPECT_TRUE(history.steps.empty());

  // 90.04 rounds to 900 tenths, an exact quarter turn, so the scene of 40 rows by 30 columns swaps
  // its sides without growing. The label stays that of the free rotation.
  ASSERT_TRUE(rotate_arbitrary(*s.doc, history, 90.04, Interp::Bicubic, {}, &error));
  EXPECT_EQ(history.undo_label(), "Rotate");
  EXPECT_EQ(s.doc->height, 30);
  EXPECT_EQ(s.doc->width, 40);
  // 270 folds to a quarter turn the other way and brings the height back to 40. The last argument
  // replaces the default label.
  ASSERT_TRUE(rotate_arbitrary(*s.doc, history, 270, Interp::Bicubic, {}, &error, "Turn"));
  EXPECT_EQ(history.undo_label(), "Turn");
  EXPECT_EQ(s.doc->height, 40);
}

TEST(Orientation, rotated_and_straightened_sizes) {
  auto doc = DivuzDocument::create(Mode::RGB, 100, 200, false);
  History history;
  // The canvas grows to hold the turned image, rounded to whole pixels: the height is 100 cos 30°
  // + 200 sin 30° = 186.6, so 187, and the width is 200 cos 30° + 100 sin 30° = 223.2, so 223.
  ASSERT_TRUE(rotate_arbitrary(*doc, history, 30, Interp::Bilinear, {}, nullptr));
  EXPECT_EQ(doc->height, 187);
  EXPECT_EQ(doc->width, 223);
  EXPECT_TRUE(doc->validate());

  // The crop keeps the proportions of the image. The scale is 1000 / (1000 cos 2° + 1500 sin 2°) =
  // 0.9508, which gives 950.8 by 1426.2 before the floor.
  const auto k = straighten_crop_size(1000, 1500, 2);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(std::floor(k->first), 950);
  EXPECT_EQ(std::floor(k->second), 1426);
  // A side of zero or an angle that is not a number gives no size rather than a size of zero.
  EXPECT_FALSE(straighten_crop_size(0, 10, 2).has_value());
  EXPECT_FALSE(straighten_crop_size(10, 10, NAN).has_value());

  auto big = DivuzDocument::create(Mode::Grayscale, 1000, 1500, false);
  // The document takes the floored crop size, and the background plane must be cut to it as well
  // as the canvas.
  ASSERT_TRUE(straighten(*big, history, 2, Interp::Bicubic, {}, nullptr));
  EXPECT_EQ(big->height, 950);
  EXPECT_EQ(big->width, 1426);
  EXPECT_EQ(big->background_layer()->planes[0].rows, 950);
}

TEST(Orientation, a_half_turn_refuses_a_layer_taller_than_the_turn_limit) {
  auto doc = DivuzDocument::create(Mode::Grayscale, 100, 100, false);
  // The bounds run from row -100 to row 30901, which makes 31001 rows on a canvas of only 100. The
  // limit thus applies to the layer's own height, including what lies off the canvas.
  add_empty_pixel_layer(*doc, "Tall", {-100, 0, 30901, 1}, 0);
  History history;
  const std::string before = DocumentState::of(*doc);
  std::string error;
  EXPECT_FALSE(rotate_quarter_cmd(*doc, history, 2, &error));
  EXPECT_EQ(error, "layer taller than 30720 px cannot be turned");
  // The refusal must come before any plane is moved, or leave no trace of it: the state is
  // compared whole.
  EXPECT_EQ(DocumentState::of(*doc), before);
}

TEST(Orientation, guides_follow_flips_and_turns) {
  auto doc = DivuzDocument::create(Mode::Grayscale, 20, 50, false);
  History history;
  // A guide is a direction and a position: vertical at x = 10 and horizontal at y = 4, on a canvas
  // 50 wide and 20 high.
  doc->guides = {{true, 10}, {false, 4}};
  // A horizontal flip mirrors x, so the vertical guide goes to 50 - 10 = 40 and the horizontal one
  // stays where it is.
  ASSERT_TRUE(flip(*doc, history, 0, nullptr));
  EXPECT_EQ(doc->guides[0].pos, 40);
  EXPECT_EQ(doc->guides[1].pos, 4);
  // The direction 7 is taken as a vertical flip, as the label shows. The horizontal guide goes to
  // 20 - 4 = 16.
  ASSERT_TRUE(flip(*doc, history, 7, nullptr));
  EXPECT_EQ(history.undo_label(), "Flip Vertical");
  EXPECT_EQ(doc->guides[1].pos, 16);

  doc->guides = {{true, 10}, {false, 4}};
  // A clockwise turn sends x to y and y to 20 - y, so the guides swap direction: vertical 10
  // becomes horizontal 10, and horizontal 4 becomes vertical 16.
  ASSERT_TRUE(rotate_quarter_cmd(*doc, history, 0, nullptr));
  EXPECT_FALSE(doc->guides[0].vertical);
  EXPECT_EQ(doc->guides[0].pos, 10);
  EXPECT_TRUE(doc->guides[1].vertical);
  EXPECT_EQ(doc->guides[1].pos, 16);
  // The turn back starts from a canvas 20 wide: vertical 16 becomes horizontal 20 - 16 = 4, and
  // both guides are as they were set.
  ASSERT_TRUE(rotate_quarter_cmd(*doc, history, 1, nullptr));
  EXPECT_EQ(doc->guides[0].pos, 10);
  EXPECT_TRUE(doc->guides[0].vertical);
  EXPECT_EQ(doc->guides[1].pos, 4);

  // Under a free angle a guide cannot stay a straight row or column, so it keeps its direction and
  // moves by half the growth of the canvas. It therefore holds its distance from the centre, and
  // its position may be fractional.
  ASSERT_TRUE(rotate_arbitrary(*doc, history, 17, Interp::Bicubic, {}, nullptr));
  EXPECT_EQ(doc->guides[0].pos, 10 + (doc->width - 50) / 2.0);
  EXPECT_EQ(doc->guides[1].pos, 4 + (doc->height - 20) / 2.0);
}

TEST(Orientation, turns_move_pixels_and_layer_bounds) {
  auto doc = DivuzDocument::create(Mode::Grayscale, 2, 3, false);
  Plane8& plane = doc->background_layer()->planes[0];
  // The rows are 0 1 2 and 10 11 12, so each value tells the row and column it came from.
  for (std::int32_t r = 0; r < 2; ++r)
    for (std::int32_t c = 0; c < 3; ++c) plane.row(r)[c] = static_cast<std::uint8_t>(10 * r + c);
  add_empty_pixel_layer(*doc, "Corner", {0, 0, 1, 1}, 0);
  // The layer is found again by its id after the moves, so the test does not depend on its place
  // in the stack.
  const std::uint64_t corner = doc->layers.roots.back()->id;
  History history;
  ASSERT_TRUE(rotate_quarter_cmd(*doc, history, 0, nullptr));  // clockwise
  const Plane8& cw = doc->background_layer()->planes[0];
  // Clockwise, the bottom left pixel comes to the top left. The rows become 10 0, 11 1 and 12 2,
  // and the layer at the top left corner moves to the top right one.
  ASSERT_EQ(cw.rows, 3);
  EXPECT_EQ(cw.row(0)[0], 10);
  EXPECT_EQ(cw.row(0)[1], 0);
  EXPECT_EQ(cw.row(2)[0], 12);
  EXPECT_EQ(static_cast<PixelLayer&>(*doc->layers.find(corner)).bounds, (IRect{0, 1, 1, 2}));
  // Mirroring the turned canvas of two columns brings 0 to the front of the first row and the
  // corner layer back to column 0.
  ASSERT_TRUE(flip(*doc, history, 0, nullptr));
  EXPECT_EQ(doc->background_layer()->planes[0].row(0)[0], 0);
  EXPECT_EQ(static_cast<PixelLayer&>(*doc->layers.find(corner)).bounds, (IRect{0, 0, 1, 1}));
}

TEST(Orientation, smart_objects_turn_with_the_canvas) {
  RecordScene s;  // 40 x 30 at 72 dpi; the placement is {0.5, 0, 0, 0.5, 3, 4} over {4, 3, 14, 13}
  History history;
  // This reference is read after each operation and undo, so the layer object has to be changed in
  // place and not replaced.
  const auto& smart = static_cast<const SmartObjectLayer&>(s.layer(s.smart));
  ASSERT_TRUE(flip(*s.doc, history, 0, nullptr));
  // The matrix {a, b, c, d, tx, ty} maps to x = a·u + c·v + tx and y = b·u + d·v + ty. With x' =
  // 30 - x, a becomes -0.5 and tx becomes 30 - 3 = 27. The bounds, in the order top, left, bottom,
  // right, go from columns 3 to 13 to columns 17 to 27.
  EXPECT_EQ(smart.placement_matrix, (PlacementMatrix{-0.5, 0, 0, 0.5, 27, 4}));
  EXPECT_EQ(smart.placement_bounds, (IRect{4, 17, 14, 27}));
  // Undoing first lets the next turn start from the original placement, so the expected numbers do
  // not build on the flip.
  ASSERT_TRUE(history.undo(*s.doc));
  ASSERT_TRUE(rotate_quarter_cmd(*s.doc, history, 0, nullptr));
  // Clockwise: x' = 40 − y, y' = x.
  EXPECT_EQ(smart.placement_matrix, (PlacementMatrix{0, 0.5, -0.5, 0, 36, 3}));
  // The old columns 3 to 13 become the rows, and the old rows 4 to 14 become columns 40 - 14 = 26
  // to 40 - 4 = 36.
  EXPECT_EQ(smart.placement_bounds, (IRect{3, 26, 13, 36}));
  ASSERT_TRUE(history.undo(*s.doc));
  ASSERT_TRUE(rotate_arbitrary(*s.doc, history, 17, Interp::Bicubic, {}, nullptr));
  // 1.7 π / 18 is 17° in radians.
  const double c = std::cos(1.7 * M_PI / 18), n = std::sin(1.7 * M_PI / 18);
  // With y pointing down, a positive second entry means that a positive angle turns clockwise.
  EXPECT_NEAR(smart.placement_matrix[0], 0.5 * c, 1e-12);
  EXPECT_NEAR(smart.placement_matrix[1], 0.5 * n, 1e-12);
  EXPECT_FALSE(smart.placement_bounds.empty());
}

// A named operation for the tests that run the same checks over a table. The name goes into the
// failure message, and the result is what the operation itself returns.
struct GeometryCase {
  const char* name;
  std::function<bool(DivuzDocument&, History&)> op;
};

// The flips and quarter turns: exact moves of every plane.
std::vector<GeometryCase> exact_moves() {
  // A flip takes 0 for horizontal and 1 for vertical; a quarter turn takes 0 for clockwise, 1 for
  // counterclockwise and 2 for a half turn.
  return {
      {"flip horizontal", [](DivuzDocument& d, History& h) { return flip(d, h, 0, nullptr); }},
      {"flip vertical", [](DivuzDocument& d, History& h) { return flip(d, h, 1, nullptr); }},
      {"rotate cw", [](DivuzDocument& d, History& h) { return rotate_quarter_cmd(d, h, 0, nullptr); }},
      {"rotate ccw", [](DivuzDocument& d, History& h) { return rotate_quarter_cmd(d, h, 1, nullptr); }},
      {"rotate 180", [](DivuzDocument& d, History& h) { return rotate_quarter_cmd(d, h, 2, nullptr); }},
  };
}

TEST(Orientation, every_operation_undoes_and_redoes_byte_identically) {
  using Case = GeometryCase;
  std::vector<Case> cases = exact_moves();
  // These compute new pixels by interpolation, so undo cannot get the old ones back by turning
  // again and has to bring back what was there before.
  const Case resampled[] = {
      {"rotate 17", [](DivuzDocument& d, History& h) { return rotate_arbitrary(d, h, 17, Interp::Bicubic, {}, nullptr); }},
      {"rotate -33.3", [](DivuzDocument& d, History& h) {
         return rotate_arbitrary(d, h, -33.3, Interp::Bilinear, {9, 8, 7}, nullptr);
       }},
      {"straighten", [](DivuzDocument& d, History& h) { return straighten(d, h, 4, Interp::Automatic, {}, nullptr); }},
  };
  cases.insert(cases.end(), std::begin(resampled), std::end(resampled));
  for (int depth : {8, 16}) {
    for (const Case& c : cases) {
      // A fresh scene per case keeps one operation's result from becoming the next one's starting
      // point.
      RecordScene s(depth);
      // One guide of each direction, one of them at a fractional position, gives every operation
      // guides to move.
      s.doc->guides = {{true, 7}, {false, 11.5}};
      History history;
      const std::string before = DocumentState::of(*s.doc);
      ASSERT_TRUE(c.op(*s.doc, history)) << c.name;
      EXPECT_TRUE(s.doc->validate()) << c.name;
      // The state after the operation is taken before the undo, as redo has to arrive at the same
      // bytes, resampled pixels included.
      const std::string after = DocumentState::of(*s.doc);
      ASSERT_TRUE(history.undo(*s.doc));
      EXPECT_EQ(DocumentState::of(*s.doc), before) << c.name << " at " << depth;
      ASSERT_TRUE(history.redo(*s.doc));
      EXPECT_EQ(DocumentState::of(*s.doc), after) << c.name << " at " << depth;
    }
  }
}

// Adds up what the records of the newest step hold. The history must have at least one step, since
// the last one is read without a test.
std::uint64_t step_payload(const History& history) {
  std::uint64_t bytes = 0;
  for (const auto& record : history.steps.back()->records) bytes += record->payload_bytes();
  return bytes;
}

// Joins the 8-bit planes of a layer into one run of bytes, with the alpha last if there is one, so
// that two states of a layer compare in one step.
std::vector<std::uint8_t> proxies_of(const PixelLayer& layer) {
  std::vector<std::uint8_t> out;
  auto put = [&](const Plane8& p) {
    // Rows are copied one at a time and only up to their columns, so that any padding between rows
    // stays out of the comparison.
    for (int r = 0; r < p.rows; ++r) out.insert(out.end(), p.row(r), p.row(r) + p.cols);
  };
  for (const Plane8& p : layer.planes) put(p);
  if (layer.alpha) put(*layer.alpha);
  return out;
}

// Flips and quarter turns are exact: their undo turns the planes back and
// keeps only the selection, and a layer whose twins are out of line with
// its proxies, which cannot be turned back as it was.
TEST(Orientation, flips_and_turns_keep_no_planes_for_undo_but_those_they_cannot_turn_back) {
  using Case = GeometryCase;
  const std::vector<Case> cases = exact_moves();
  for (int depth : {8, 16}) {
    for (bool out_of_line : {false, true}) {
      // Only 16-bit layers have twins, so at 8 bits there is nothing that could be out of line.
      if (out_of_line && depth == 8) continue;
      for (const Case& c : cases) {
        RecordScene s(depth);
        PixelLayer& paint = s.pixels(s.paint);
        // A proxy that is no longer the one the twins were brought in line with.
        if (out_of_line) paint.planes[0] = paint.planes[0].clone();
        // The sizes are read before the operation, because they describe the planes that undo
        // might have to keep.
        const std::uint64_t paint_bytes = testing::plane_bytes_of(paint);
        const std::uint64_t selection_bytes = s.doc->selection.mask->byte_size();
        const std::string before = DocumentState::of(*s.doc);
        const std::vector<std::uint8_t> paint_proxies = proxies_of(paint);
        History history;
        ASSERT_TRUE(c.op(*s.doc, history)) << c.name;
        const std::string after = DocumentState::of(*s.doc);
        // Planes in line may cost nothing. A layer out of line may cost its own planes, once.
        const std::uint64_t held = out_of_line ? paint_bytes : 0;
        // The selection's mask is allowed for in both cases, and 4096 bytes leave room for the
        // small data of the records.
        EXPECT_LE(step_payload(history), held + selection_bytes + 4096) << c.name << " at " << depth;
        // The lower bound shows that the planes out of line were really kept; the upper bound
        // alone would also pass if they had been dropped.
        if (out_of_line) EXPECT_GE(step_payload(history), paint_bytes / 2) << c.name;
        // Twins out of line are made again from their proxies by the undo,
        // as on every step: the proxies come back, then every round is the same.
        ASSERT_TRUE(history.undo(*s.doc));
        // For a layer out of line this state may differ from the one before, since its twins are
        // made anew. It becomes the reference for the rounds below.
        const std::string undone = DocumentState::of(*s.doc);
        EXPECT_TRUE(out_of_line || undone == before) << c.name << " at " << depth;
        EXPECT_EQ(proxies_of(s.pixels(s.paint)), paint_proxies) << c.name << " at " << depth;
        // Two rounds show that going back and forth settles: each undo must give the state of the
        // first undo, with no drift.
        for (int round = 0; round < 2; ++round) {
          ASSERT_TRUE(history.redo(*s.doc));
          EXPECT_TRUE(out_of_line || DocumentState::of(*s.doc) == after) << c.name << " at " << depth;
          ASSERT_TRUE(history.undo(*s.doc));
          EXPECT_TRUE(DocumentState::of(*s.doc) == undone) << c.name << " at " << depth << " " << out_of_line;
        }
      }
    }
  }
}

// Memory for a turned plane runs out half way: the planes already turned
// go back and the document is as it was, with no step.
TEST(Orientation, a_turn_that_runs_out_of_memory_half_way_restores_everything) {
  // Static, so that the allocator function below can count down without a capture.
  static int allocations_left = 0;
  for (int depth : {8, 16}) {
    // The limits stop the turn at its second, fifth and tenth plane, so that different amounts of
    // finished work have to be taken back.
    for (int allowed : {1, 4, 9}) {
      RecordScene s(depth);
      History history;
      const std::string before = DocumentState::of(*s.doc);
      // The count is set after the scene and its state are built, so that only the turn draws on
      // it.
      allocations_left = allowed;
      set_plane_allocator(
          [](std::int32_t rows, std::int32_t cols, std::int32_t, PlaneBlock* block) {
            // Test first, then count down: with 4 allowed, calls one to four succeed and the fifth
            // finds 0 and is refused.
            if (allocations_left-- <= 0) return false;
            // The rows are packed without padding, which is why rows × cols bytes are enough for
            // the block.
            block->stride = cols;
            block->data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(rows) * cols));
            return block->data != nullptr;
          },
          [](PlaneBlock* block) { std::free(block->data); });
      std::string error;
      const bool done = rotate_quarter_cmd(*s.doc, history, 0, &error);
      // The counting allocator is taken out before the checks, and before the next scene is built,
      // so that neither runs into the spent limit.
      set_plane_allocator(nullptr, nullptr);
      EXPECT_FALSE(done) << allowed;
      // The failure has to be explained to the caller, but its wording is left open.
      EXPECT_FALSE(error.empty());
      EXPECT_TRUE(DocumentState::of(*s.doc) == before) << "after " << allowed << " planes at " << depth;
      EXPECT_TRUE(history.steps.empty());
    }
  }
}

// Rotate moves the document's planes into its record and rotates them out
// of it: the record holds the very planes the layers held (their twins
// alone at 16 bits), never a copy; with a spill folder the step is written
// out as it is stored, and undo and redo still give back every byte.
TEST(Orientation, an_arbitrary_rotation_takes_the_planes_for_undo_instead_of_copying_them) {
  struct Case {
    GeometryCase step;
    bool spills;  // at 16 bits written out as it is stored, its proxies made after
  };
  const Case cases[] = {
      {{"rotate 17",
        [](DivuzDocument& d, History& h) { return rotate_arbitrary(d, h, 17, Interp::Bicubic, {}, nullptr); }},
       true},
      {{"straighten", [](DivuzDocument& d, History& h) { return straighten(d, h, 4, Interp::Automatic, {}, nullptr); }},
       false},
  };
  for (int depth : {8, 16}) {
    for (const Case& c : cases) {
      for (bool spilling : {false, true}) {
        // Straightening is left out of the spill runs by its flag, so only the plain rotation is
        // tried with a folder.
        if (spilling && !c.spills) continue;
        RecordScene s(depth);
        korvi::testing::TempDir spill;
        History history;
        if (spilling) {
          // The folder is set before the operation runs, since the step is expected on disk as
          // soon as it has been stored.
          history.set_spill_directory(spill.path().string());
          history.set_spill_limit(1);
        }
        // The addresses of the first plane of each layer before the operation: the twin at 16
        // bits, the 8-bit plane otherwise. An equal address later shows that the buffer was handed
        // over, which equal bytes would not.
        std::vector<std::pair<std::uint64_t, const void*>> held;
        for (PixelLayer* layer : pixel_layers_of(*s.doc))
          held.emplace_back(layer->id, depth == 16 ? static_cast<const void*>(layer->deep_planes[0].data)
                                                   : static_cast<const void*>(layer->planes[0].data));
        const std::string before = DocumentState::of(*s.doc);
        ASSERT_TRUE(c.step.op(*s.doc, history)) << c.step.name;
        EXPECT_TRUE(s.doc->validate()) << c.step.name;
        // At 16 bits the new proxies must agree with the new twins when the operation returns,
        // with the step spilled or not.
        for (PixelLayer* layer : pixel_layers_of(*s.doc))
          EXPECT_TRUE(depth == 8 || (layer->deep_planes_consistent() && layer->plane_cache_valid())) << layer->name;
        if (spilling) {
          // At 16 bits the planes before go out before the new proxies are made.
          EXPECT_EQ(history.spilled_step_count(), depth == 16 ? 1u : 0u) << depth;
        } else {
          // The record is looked up by its kind, since a step may hold others besides it. The cast
          // relies on that name belonging to this class alone.
          const DocumentGeometryChange* record = nullptr;
          for (const auto& r : history.steps.back()->records)
            if (std::string(r->kind()) == "DocumentGeometry")
              record = static_cast<const DocumentGeometryChange*>(r.get());
          ASSERT_NE(record, nullptr);
          for (const auto& [id, data] : held) {
            const LayerGeometrySnapshot* snapshot = record->layer_snapshot(id);
            ASSERT_NE(snapshot, nullptr);
            const void* kept = depth == 16 ? static_cast<const void*>(snapshot->copies.deep_planes[0].data)
                                           : static_cast<const void*>(snapshot->copies.planes[0].data);
            EXPECT_EQ(kept, data) << c.step.name << ", layer " << id << " at " << depth;
            // At 16 bits the record must hold no proxies, as they can be made again from the
            // twins. At 8 bits those planes are the image itself and have to be there.
            EXPECT_EQ(snapshot->copies.proxy_bytes() == 0, depth == 16) << "layer " << id;
          }
        }
        // When the step was spilled, the undo below has to read the planes back from the folder,
        // and the result must be the same as from memory.
        const std::string after = DocumentState::of(*s.doc);
        ASSERT_TRUE(history.undo(*s.doc));
        EXPECT_TRUE(DocumentState::of(*s.doc) == before) << c.step.name << " " << depth << " " << spilling;
        ASSERT_TRUE(history.redo(*s.doc));
        EXPECT_TRUE(DocumentState::of(*s.doc) == after) << c.step.name << " " << depth << " " << spilling;
      }
    }
  }
}

TEST(RotateAndCrop, turns_as_a_rotate_step_then_crops_around_the_turned_centre) {
  // A 120 × 80 image, black but for a white 2 × 2 mark at the box centre (70, 30).
  auto doc = DivuzDocument::create(Mode::Grayscale, 80, 120, false);
  PixelLayer& background = *doc->background_layer();
  background.planes[0].fill(0);
  background.planes[0].fill_rect({29, 69, 31, 71}, 255);
  History history;
  std::string error;
  // The box is given by its centre (70, 30) and its half sides 10 and 6, so the crop is 20 wide
  // and 12 high.
  ASSERT_TRUE(rotate_and_crop(*doc, history, 30, Interp::Bilinear, {0}, 70, 30, 10, 6, &error)) << error;
  EXPECT_EQ(history.labels(), (std::vector<std::string>{"Rotate", "Crop"}));
  EXPECT_EQ(doc->width, 20);
  EXPECT_EQ(doc->height, 12);
  // The mark lands within the box's rounding of its centre (10, 6); a turn
  // the other way would carry it some ten pixels off.
  int brightest = 0;
  // The centre of the crop lies between columns 9 and 10 and rows 5 and 6, so the brightest of
  // these four pixels is taken to allow for rounding.
  for (int r = 5; r <= 6; ++r)
    for (int c = 9; c <= 10; ++c) brightest = std::max<int>(brightest, doc->background_layer()->planes[0].row(r)[c]);
  EXPECT_GT(brightest, 200);
  // A pixel near the corner has to stay dark, or a wholly white crop would pass as well.
  EXPECT_LT(doc->background_layer()->planes[0].row(1)[1], 50);
  const std::string cropped = DocumentState::of(*doc);
  ASSERT_TRUE(history.undo(*doc));
  // The first undo takes back the crop alone and shows the turned canvas, about 120 cos 30° + 80
  // sin 30° = 144 wide. The second takes back the turn.
  EXPECT_GT(doc->width, 120) << "the turned canvas";
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(doc->width, 120);
  ASSERT_TRUE(history.redo(*doc));
  ASSERT_TRUE(history.redo(*doc));
  EXPECT_EQ(DocumentState::of(*doc), cropped);
}

TEST(RotateAndCrop, a_small_angle_crops_only_and_a_failed_crop_leaves_the_image_unturned) {
  auto doc = DivuzDocument::create(Mode::RGB, 40, 60, false);
  History history;
  std::string error;
  // 0.04 rounds to 0 tenths, which the plain rotation refuses; here it means that no Rotate step
  // is made and the crop goes ahead.
  ASSERT_TRUE(rotate_and_crop(*doc, history, 0.04, Interp::Bicubic, {}, 30, 20, 10.2, 5.4, &error)) << error;
  EXPECT_EQ(doc->width, 20);  // round(19.8) to round(40.2)
  EXPECT_EQ(doc->height, 10);  // round(14.6) to round(25.4)
  EXPECT_EQ(history.undo_label(), "Crop");
  const std::string before = DocumentState::of(*doc);
  // The angle is a real one this time, so the turn must not remain once the crop is found
  // impossible.
  EXPECT_FALSE(rotate_and_crop(*doc, history, 20, Interp::Bicubic, {}, 500, 500, 4, 4, &error));
  EXPECT_EQ(error, "crop: the box lies outside the image");
  EXPECT_EQ(DocumentState::of(*doc), before);
  // Only the crop from the first call is in the history; the failed call added nothing and left no
  // Rotate behind.
  EXPECT_EQ(history.labels().size(), 1u);
}

}  // namespace
}  // namespace photodoc::geometry_ops
