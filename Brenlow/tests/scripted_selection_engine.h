/*
 * Answers the window's selection queries from plain fields, so a test decides what the engine says
 * and can see how often it was asked. The test sets the answers, lets the code under test query,
 * then reads the counters. Nothing here resets a counter, so a test with several steps compares
 * against an earlier reading or zeroes it. The capability queries without an answer field return
 * false and leave their out parameter unwritten.
 */
#pragma once

// A vector engine for the window's selection queries that answers from
// fields the test sets and counts what it is asked.

#include <string>

#include "Brenlow/models/window-controller/WexoSelectionQueries.h"

namespace brenlow {

class ScriptedSelectionEngine : public WexoSelectionQueries {
 public:
  bool outline = true;
  WexoMakeReleaseCaps crop_marks{true, false};
  std::string undo_name = "Step";
  int syncs = 0;
  int outline_queries = 0;
  int crop_mark_queries = 0;
  int undo_name_queries = 0;

  bool sync_selection_color() override {
    ++syncs;
    return true;
  }
  bool can_outline_stroke(bool* out) override {
    ++outline_queries;
    *out = outline;
    return true;
  }
  bool can_reset_bounding_box(bool*) override { return false; }
  bool pathfinder_operands(WexoPathfinderOperands*) override { return false; }
  bool clip_caps(WexoMakeReleaseCaps*) override { return false; }
  bool blend_caps(WexoBlendCaps*) override { return false; }
  bool blend_colors_caps(WexoBlendColorsCaps*) override { return false; }
  bool crop_marks_caps(WexoMakeReleaseCaps* out) override {
    ++crop_mark_queries;
    *out = crop_marks;
    return true;
  }
  bool can_expand_appearance(bool*) override { return false; }
  bool can_flatten_transparency(bool*) override { return false; }
  bool mesh_seed_fill(std::string*) override { return false; }
  bool mosaic_target(std::optional<WexoSize>*) override { return false; }
  bool selection_is_area_text(bool*) override { return false; }
  bool selection_is_text_on_path(bool*) override { return false; }
  // The redo name is cleared on each call, so a string the caller reuses keeps no old name.
  bool undo_names(std::string* undo, std::string* redo) override {
    ++undo_name_queries;
    *undo = undo_name;
    redo->clear();
    return true;
  }
};

}  // namespace brenlow
