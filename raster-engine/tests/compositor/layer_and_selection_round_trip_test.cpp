// Every layer, selection and clipboard command applied, undone and redone:
// undo gives back the document as it was before, byte for byte (16-bit
// samples included), and redo the document as the command left it.

#include <gtest/gtest.h>

#include <functional>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/edits/paste.h"
#include "raster-engine/layers/layer_arrangement.h"
#include "raster-engine/layers/layer_deletion.h"
#include "raster-engine/layers/layer_duplication.h"
#include "raster-engine/layers/layer_properties.h"
#include "raster-engine/layers/new_layers.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using namespace layer_ops;
using namespace selection_ops;

// Background, A (translucent, masked), G {C}, J (adjustment), H (hidden);
// A active; a soft elliptical selection, remembered for Reselect too.
struct Scene {
  std::unique_ptr<DivuzDocument> doc;
  History history;
  std::uint64_t bg, a, g, c, j, h;
  Clipboard clip;

  // Builds the same small document for each command at the given bit depth. The order matters: the
  // selection must exist before it is cloned and copied from, and the history is emptied last, so
  // that the test can count the steps of the command alone.
  explicit Scene(std::int32_t depth) : doc(testing::layered_doc(Mode::RGB, 24, 32, depth)) {
    auto* background = static_cast<PixelLayer*>(doc->layers.roots[0].get());
    testing::fill_pattern(*background, 1);
    bg = background->id;
    PixelLayer* layer_a = testing::add_pixels(*doc, "A", {2, 3, 20, 30}, {0, 0, 0}, 200);
    testing::fill_pattern(*layer_a, 2);
    // The mask plane is 4 by 4 and so is its rectangle, rows 5 to 9 and columns 5 to 9; the two
    // sizes have to agree.
    layer_a->mask = LayerMask{Plane8::allocate(4, 4, 90), {5, 5, 9, 9}, true, true, 255};
    a = layer_a->id;
    g = testing::add_group(*doc, "G")->id;
    PixelLayer* layer_c = testing::add_pixels(*doc, "C", {0, 0, 24, 32}, {0, 0, 0}, 255, g);
    testing::fill_pattern(*layer_c, 3);
    c = layer_c->id;
    j = testing::add_adjustment(*doc, "J", "levels")->id;
    PixelLayer* layer_h = testing::add_pixels(*doc, "H", {0, 0, 4, 4}, {9, 9, 9});
    layer_h->visible = false;
    h = layer_h->id;
    doc->active_layer = a;
    select_ellipse(*doc, history, {4, 4, 18, 26}, CombineMode::Replace, true, nullptr, 0);
    // Reselect reads this copy. Its case clears doc->selection first, so without a remembered
    // selection it would have nothing to bring back.
    doc->last_selection = doc->selection.clone();
    // Needs the ellipse and the id of A from the lines above; the three Paste cases take their
    // pixels from this clipboard.
    copy_selection(*doc, a, clip, false, nullptr);
    // Building the scene goes through a command that takes the history, so what it recorded is
    // dropped here. The test demands exactly one step after the command has run.
    history.clear();
  }
};

// One row of the table. run returns whether the command succeeded, and takes the scene as an
// argument because layer ids exist only once a scene is built. What prepare does is already part
// of the "before" text, so undo is not expected to revert it.
struct Command {
  const char* name;
  std::function<bool(Scene&)> run;
  std::function<void(Scene&)> prepare = {};  // outside the step, before it
};

// The first line where two document texts part, for a readable failure.
std::string first_difference(const std::string& a, const std::string& b) {
  // Stops at the first differing character, or at the end of the shorter text when one is the
  // beginning of the other.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // Searches backwards from the character before the difference, so that a difference sitting on a
  // line end still shows the line it ends. At i = 0 the subtraction would wrap round and search
  // from the end of the text, hence the special case.
  const std::size_t start = a.rfind('\n', i == 0 ? 0 : i - 1);
  // The texts are equal up to i, so a line start found in a holds for b too. For "x\nab" and
  // "x\nac", i is 3, the newline is at 1, and the lines shown are "ab" and "ac".
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  // On a last line without a newline, find returns npos; the length is then huge and substr cuts
  // it at the end of the text.
  return "\n  was: " + a.substr(from, a.find('\n', i) - from) + "\n  now: " + b.substr(from, b.find('\n', i) - from);
}

// Commands that create a layer return its id, with 0 for a refusal; this turns the id into the
// bool that Command::run returns.
bool ok(std::uint64_t id) { return id != 0; }

// The table of commands under test. A new entry has to succeed on a fresh Scene, change the
// document text, leave it valid and record exactly one history step, or the test below fails.
std::vector<Command> commands() {
  return {
      {"New Layer", [](Scene& s) { return ok(new_layer(*s.doc, s.history, "", 0, false, nullptr)); }},
      {"Add Pixel Layer",
       [](Scene& s) {
         // One plane for each RGB channel, filled with 0, 40 and 80. Each is 3 rows by 4 columns,
         // as is the rectangle {1, 1, 4, 5} they are placed in.
         std::vector<Plane8> planes;
         for (int i = 0; i < 3; ++i) planes.push_back(Plane8::allocate(3, 4, static_cast<std::uint8_t>(i * 40)));
         return ok(add_pixel_layer(*s.doc, s.history, "", std::move(planes), Plane8::allocate(3, 4, 99),
                                   {1, 1, 4, 5}, 0, "Place", nullptr));
       }},
      {"New Adjustment Layer",
       [](Scene& s) {
         return ok(new_adjustment_layer(*s.doc, s.history, "curves", {7}, "", 0, "New Adjustment Layer", nullptr));
       }},
      {"Adjustment parameters",
       [](Scene& s) { return update_adjustment_layer(*s.doc, s.history, s.j, "", {9, 9}, "Levels", nullptr); }},
      {"Duplicate Layer", [](Scene& s) { return ok(duplicate_layer(*s.doc, s.history, s.a, "", nullptr)); }},
      {"Duplicate moved", [](Scene& s) { return ok(duplicate_layer(*s.doc, s.history, s.a, 3, -2, nullptr)); }},
      {"Duplicate All Layers", [](Scene& s) { return ok(duplicate_all_layers(*s.doc, s.history, nullptr)); }},
      {"Delete Layer", [](Scene& s) { return delete_layer(*s.doc, s.history, s.a, nullptr); }},
      {"Delete Layers", [](Scene& s) { return delete_layers(*s.doc, s.history, {s.a, s.g}, nullptr); }},
      {"Delete Hidden Layers", [](Scene& s) { return delete_hidden_layers(*s.doc, s.history, nullptr); }},
      {"Rename", [](Scene& s) { return rename_layer(*s.doc, s.history, s.a, "Sky", nullptr); }},
      {"Hide", [](Scene& s) { return set_visible(*s.doc, s.history, s.a, false, nullptr); }},
      {"Lock", [](Scene& s) { return set_locked(*s.doc, s.history, s.c, true, nullptr); }},
      {"Opacity", [](Scene& s) { return set_opacity(*s.doc, s.history, s.a, 31, nullptr); }},
      {"Pass Through", [](Scene& s) { return set_blend(*s.doc, s.history, s.g, kBlendPassThrough, nullptr); }},
      {"Multiply", [](Scene& s) { return set_blend(*s.doc, s.history, s.a, kBlendMultiply, nullptr); }},
      {"Clip", [](Scene& s) { return set_clip_to_below(*s.doc, s.history, s.j, true, nullptr); }},
      {"Layer Style",
       [](Scene& s) {
         // Starts from the layer's present properties, so that the fill and the drop shadow are
         // the only things the step changes.
         LayerProps wanted = layer_props_of(*s.doc->layers.find(s.a));
         wanted.fill = 12;
         wanted.effects.dropShadow.on = true;
         return set_layer_props(*s.doc, s.history, s.a, wanted, "Layer Style", nullptr);
       }},
      {"Move into group", [](Scene& s) { return move_layer_to(*s.doc, s.history, s.a, s.g, 0, nullptr); }},
      {"Bring Forward", [](Scene& s) { return bring_forward(*s.doc, s.history, s.a, nullptr); }},
      {"Send Backward", [](Scene& s) { return send_backward(*s.doc, s.history, s.j, nullptr); }},
      {"Bring to Front", [](Scene& s) { return bring_to_front(*s.doc, s.history, s.a, nullptr); }},
      {"Send to Back", [](Scene& s) { return send_to_back(*s.doc, s.history, s.h, nullptr); }},
      {"Group Layers", [](Scene& s) { return ok(group_layers(*s.doc, s.history, {s.a, s.c}, "", nullptr)); }},
      {"Ungroup", [](Scene& s) { return ungroup(*s.doc, s.history, s.g, nullptr); }},
      {"Select All", [](Scene& s) { return select_all(*s.doc, s.history, nullptr); }},
      {"Deselect", [](Scene& s) { return deselect(*s.doc, s.history, nullptr); }},
      {"Reselect", [](Scene& s) { return reselect(*s.doc, s.history, nullptr); },
       [](Scene& s) { s.doc->selection = {}; }},
      {"Rectangular Marquee",
       [](Scene& s) { return select_rect(*s.doc, s.history, {1, 1, 9, 9}, CombineMode::Add, false, nullptr, 2.5f); }},
      {"Elliptical Marquee",
       [](Scene& s) {
         return select_ellipse(*s.doc, s.history, {0, 0, 12, 12}, CombineMode::Subtract, true, nullptr, 0);
       }},
      {"Lasso",
       [](Scene& s) {
         return select_lasso(*s.doc, s.history, {{2, 2}, {30, 4}, {16, 22}}, CombineMode::Intersect, true, nullptr, 0);
       }},
      {"Inverse", [](Scene& s) { return inverse(*s.doc, s.history, nullptr); }},
      {"Feather", [](Scene& s) { return feather(*s.doc, s.history, nullptr, 3.0f); }},
      {"Fringe", [](Scene& s) { return border(*s.doc, s.history, 3, nullptr); }},
      {"Move Selection", [](Scene& s) { return move_outline(*s.doc, s.history, 2, -3, nullptr); }},
      {"Load Selection",
       [](Scene& s) {
         Selection loaded;
         // The rectangle runs to row 30 although the canvas ends at row 24, so this also covers a
         // loaded selection reaching past the canvas; the document must still validate.
         loaded.bounds = {3, 3, 30, 30};
         return replace_selection(*s.doc, s.history, loaded, nullptr, nullptr);
       }},
      {"Cut",
       [](Scene& s) {
         // A throwaway clipboard: the test compares the document text, which the clipboard is not
         // part of.
         Clipboard out;
         return cut_selection(*s.doc, s.history, s.a, out, nullptr);
       }},
      {"Cut the Background",
       [](Scene& s) {
         Clipboard out;
         const std::vector<std::uint8_t> red{255, 0, 0};
         return cut_selection(*s.doc, s.history, s.bg, out, nullptr, &red);
       }},
      {"Paste", [](Scene& s) { return ok(paste_normal(*s.doc, s.history, s.clip, {}, nullptr)); }},
      {"Paste Into", [](Scene& s) { return ok(paste_into(*s.doc, s.history, s.clip, {}, nullptr)); }},
      {"Paste Behind", [](Scene& s) { return ok(paste_behind(*s.doc, s.history, s.clip, {}, nullptr)); }},
      {"Paint",
       [](Scene& s) {
         // Painting goes through a transaction opened before the first pixel changes. The early
         // return below leaves it without a commit.
         PixelTx tx(s.history, *s.doc, "Fill");
         // Declared outside the PaintSource so that the values stay alive until the paint call has
         // returned.
         const std::uint8_t colour[4] = {250, 10, 80, 0};
         PaintSource source;
         source.color = colour;
         Plane8 coverage;
         // Turns the soft selection into coverage for the whole 24 by 32 canvas, so the fill is
         // weighted by the selection rather than covering the full rectangle.
         selection_mask_for_rect(s.doc->selection, {0, 0, 24, 32}, coverage, nullptr);
         // The cast holds because the scene creates A as a pixel layer.
         auto* layer = static_cast<PixelLayer*>(s.doc->layers.find(s.a));
         // The call returns the area it changed; an empty one means nothing was painted, and the
         // case then reports failure.
         if (paint_mask_impl(*s.doc, tx, *layer, {0, 0, 24, 32}, &coverage, source, 180, kPaintScreen, false)
                 .empty())
           return false;
         // Has to come before the return, since the test looks for the finished step in the
         // history.
         tx.commit();
         return true;
       }},
  };
}

// Takes the document text before the command, after it, after undo and after redo, and compares
// them in pairs. Both depths run the whole table, since 16-bit samples must survive the trip as
// well.
TEST(LayerAndSelectionCommands, undo_and_redo_give_back_identical_documents) {
  for (std::int32_t depth : {8, 16}) {
    for (const Command& command : commands()) {
      // A new scene for each command, so that no case depends on what an earlier one left behind.
      Scene s(depth);
      // Runs before the "before" text is taken; otherwise undo would be expected to restore the
      // selection that the Reselect case clears.
      if (command.prepare) command.prepare(s);
      const std::string before = testing::DocumentState::of(*s.doc);
      // An ASSERT, because undo and redo mean nothing for a command that did not run; it ends the
      // whole test. The comparisons use EXPECT, so that the remaining commands still run.
      ASSERT_TRUE(command.run(s)) << command.name << " at " << depth;
      ASSERT_EQ(s.history.steps.size(), 1u) << command.name;
      const std::string after = testing::DocumentState::of(*s.doc);
      // Guards the two comparisons below: a command that changed nothing would pass both of them
      // without proving anything.
      EXPECT_TRUE(after != before) << command.name << " at " << depth << " changed nothing";
      EXPECT_TRUE(s.doc->validate()) << command.name << " at " << depth;
      ASSERT_TRUE(s.history.undo(*s.doc));
      const std::string undone = testing::DocumentState::of(*s.doc);
      // Compares with == inside EXPECT_TRUE so that a failure prints the differing line and not
      // both whole texts. first_difference runs only when the check fails.
      EXPECT_TRUE(undone == before) << command.name << " undo at " << depth << first_difference(before, undone);
      ASSERT_TRUE(s.history.redo(*s.doc));
      const std::string redone = testing::DocumentState::of(*s.doc);
      EXPECT_TRUE(redone == after) << command.name << " redo at " << depth << first_difference(after, redone);
    }
  }
}

}  // namespace
}  // namespace photodoc
