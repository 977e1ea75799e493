// The availability flags of the selection-dependent vector commands.
#include <gtest/gtest.h>

#include "Brenlow/models/window-controller/WexoMenuAvailability.h"

namespace brenlow {

namespace {

// An engine that answers every query, or fails the one named.
class AnsweringEngine : public WexoSelectionQueries {
 public:
  // Holds the short name of the query that should fail. It starts empty, which matches none of the
  // names, so a new engine answers everything.
  std::string failing;
  bool sync_selection_color() override { return true; }
  bool can_outline_stroke(bool* out) override { return answer("outline", out, true); }
  bool can_reset_bounding_box(bool* out) override { return answer("reset", out, true); }
  // T is taken from the out pointer alone, because a braced list plays no part in deduction; the
  // braces then build the right record. The mesh and mosaic answers name their types in full,
  // since a bare literal or size would deduce a conflicting T.
  bool pathfinder_operands(WexoPathfinderOperands* out) override { return answer("pathfinder", out, {3, 2, true}); }
  bool clip_caps(WexoMakeReleaseCaps* out) override { return answer("clip", out, {true, true}); }
  bool blend_caps(WexoBlendCaps* out) override { return answer("blend", out, {true, false, 12}); }
  bool blend_colors_caps(WexoBlendColorsCaps* out) override { return answer("colors", out, {true, true, false}); }
  bool crop_marks_caps(WexoMakeReleaseCaps* out) override { return answer("crop", out, {false, true}); }
  bool can_expand_appearance(bool* out) override { return answer("expand", out, true); }
  bool can_flatten_transparency(bool* out) override { return answer("flatten", out, true); }
  bool mesh_seed_fill(std::string* out) override { return answer("mesh", out, std::string("#ff0000")); }
  bool mosaic_target(std::optional<WexoSize>* out) override {
    return answer("mosaic", out, std::optional<WexoSize>(WexoSize{40, 30}));
  }
  bool selection_is_area_text(bool* out) override { return answer("area", out, true); }
  bool selection_is_text_on_path(bool* out) override { return answer("onpath", out, false); }
  bool undo_names(std::string*, std::string*) override { return false; }

 private:
  template <class T>
  bool answer(const char* name, T* out, T value) {
    // A failed query overwrites the output before returning false, so a caller that relies on its
    // earlier value being left alone gets caught. It has to put in its own defaults.
    if (failing == name) {
      *out = T{};  // a failed query may leave anything behind
      return false;
    }
    *out = value;
    return true;
  }
};

// The step count starts at -1, which keeps "not known" apart from a real count of 0. A null engine
// is accepted and leaves the record at its defaults.
TEST(MenuAvailability, a_new_record_knows_nothing) {
  WexoMenuAvailability flags;
  EXPECT_EQ(flags.blend_selected_steps, -1);
  EXPECT_FALSE(flags.create_gradient_mesh_available());
  EXPECT_FALSE(flags.object_mosaic_available());
  flags.store_engine_answers(nullptr);
  EXPECT_EQ(flags, WexoMenuAvailability{}) << "without an engine every flag is its default";
}

TEST(MenuAvailability, answers_are_stored_and_a_failed_query_stores_its_defaults) {
  AnsweringEngine engine;
  WexoMenuAvailability flags;
  flags.store_engine_answers(&engine);
  EXPECT_TRUE(flags.outline_stroke_available);
  EXPECT_EQ(flags.pathfinder_operand_total, 3);
  EXPECT_TRUE(flags.pathfinder_operand_expanded);
  // The 12 is the third value of the engine's blend answer, far from the default of -1.
  EXPECT_EQ(flags.blend_selected_steps, 12);
  EXPECT_TRUE(flags.crop_marks_release_available);
  EXPECT_TRUE(flags.create_gradient_mesh_available());
  ASSERT_TRUE(flags.object_mosaic_available());
  EXPECT_EQ(flags.object_mosaic_size->width, 40);
  for (const char* failing : {"blend", "mosaic", "pathfinder"}) {
    engine.failing = failing;
    // A fresh record is used for each failing query, so no answer from an earlier round can hide a
    // missing default.
    WexoMenuAvailability partial;
    partial.store_engine_answers(&engine);
    EXPECT_TRUE(partial.outline_stroke_available) << failing << ": the other steps still run";
    // The flag must be -1, the record's own default, and not whatever the failed query left in its
    // output.
    if (engine.failing == std::string("blend")) EXPECT_EQ(partial.blend_selected_steps, -1);
    if (engine.failing == std::string("mosaic")) EXPECT_FALSE(partial.object_mosaic_available());
    if (engine.failing == std::string("pathfinder")) EXPECT_FALSE(partial.pathfinder_operand_expanded);
  }
}

TEST(MenuAvailability, without_a_selection_every_flag_falls_including_expand_and_flatten) {
  AnsweringEngine engine;
  WexoMenuAvailability flags;
  flags.store_engine_answers(&engine);
  // Every canvas flag is switched on first, so each one has to be actively cleared by the reset.
  flags.store_canvas_caps({true, true, true, true, true, true, true});
  flags.reset_without_selection();
  EXPECT_FALSE(flags.pathfinder_operand_expanded);
  EXPECT_FALSE(flags.expand_appearance_available);
  EXPECT_FALSE(flags.flatten_transparency_available);
  EXPECT_FALSE(flags.text_wrap_release_available);
  EXPECT_EQ(flags.blend_selected_steps, -1);
  EXPECT_TRUE(flags.crop_marks_release_available) << "crop marks are asked again on their own";
  // Crop marks are left out of the reset, so they need this separate call; null stands for no
  // engine. The full comparison after it also catches any flag not checked by name above.
  flags.store_crop_marks(nullptr);
  EXPECT_EQ(flags, WexoMenuAvailability{});
}

}  // namespace

}  // namespace brenlow
