/*
 * Exercises the layer mask commands: adding, deleting, applying, enabling and linking. The tests
 * share one small document with a translucent layer and an opaque one, and reach layers by id
 * through its helpers. A table checks which commands record a history step and which refuse, and
 * with what sentence. Further tests check the mask and alpha values to the unit, then compare
 * serialized documents across undo and redo. Masks here are laid out in canvas coordinates, while
 * a layer's alpha starts at the layer's own corner.
 */
#include "raster-engine/layers/layer_masks.h"

#include <functional>

#include <gtest/gtest.h>

#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_pixels;
using testing::DocumentState;

// A canvas of 6 rows and 8 columns with three layers. "Layer 1" starts at row 1, column 1 with an
// alpha of 200, so canvas and layer coordinates differ by one; "Opaque" covers the canvas and is
// built with -1, which leaves it without an alpha plane. Ids are kept instead of pointers, so a
// lookup gives the current object.
struct Doc {
  explicit Doc(std::int32_t depth = 8) : doc(testing::layered_doc(Mode::RGB, 6, 8, depth)) {
    bg = doc->layers.roots[0]->id;
    PixelLayer* pixels = add_pixels(*doc, "Layer 1", {1, 1, 5, 7}, {10, 20, 30}, 200);
    testing::fill_pattern(*pixels);
    layer = pixels->id;
    opaque = add_pixels(*doc, "Opaque", {0, 0, 6, 8}, {90, 80, 70}, -1)->id;
  }
  Layer& at(std::uint64_t id) { return *doc->layers.find(id); }
  PixelLayer& pixels(std::uint64_t id) { return static_cast<PixelLayer&>(at(id)); }
  void select(const IRect& rect) { doc->selection.bounds = rect; }

  std::unique_ptr<DivuzDocument> doc;
  History history;
  std::uint64_t bg = 0;
  std::uint64_t layer = 0;
  std::uint64_t opaque = 0;
};

using Command = std::function<bool(Doc&, std::string*)>;

// Goes through the real command, so it also leaves an "Add Layer Mask" step in the history. On a
// layer that already has a mask it intersects the two.
bool masked(Doc& d, std::uint64_t id, std::int32_t init = kRevealAll) {
  return add_mask(*d.doc, d.history, id, init, nullptr);
}

TEST(LayerMasks, commands_record_one_labelled_step_or_refuse_with_their_sentence) {
  struct Case {
    // The error and the label are independent: enabling a mask that is already enabled succeeds
    // without a sentence, yet records no step.
    const char* what;
    Command run;
    const char* error;
    const char* label;  // null: no step
  };
  const Case cases[] = {
      {"add reveal all", [](Doc& d, std::string* e) { return add_mask(*d.doc, d.history, d.layer, 0, e); }, "",
       "Add Layer Mask"},
      {"add with an unknown init",
       [](Doc& d, std::string* e) { return add_mask(*d.doc, d.history, d.layer, -1, e); }, "", "Add Layer Mask"},
      {"add from no selection",
       [](Doc& d, std::string* e) { return add_mask(*d.doc, d.history, d.layer, kRevealSelection, e); },
       "no selection", nullptr},
      {"add to the Background", [](Doc& d, std::string* e) { return add_mask(*d.doc, d.history, d.bg, 0, e); },
       "the Background cannot have a layer mask; convert it to a layer first", nullptr},
      {"add to a locked layer",
       [](Doc& d, std::string* e) {
         // The lock is set inside the case, because every case starts from a fresh, unlocked
         // document.
         d.at(d.layer).locked = true;
         return add_mask(*d.doc, d.history, d.layer, 0, e);
       },
       "a locked layer cannot take a mask", nullptr},
      {"add to no layer", [](Doc& d, std::string* e) { return add_mask(*d.doc, d.history, 999, 0, e); },
       "layer not found", nullptr},
      {"add in Indexed",
       [](Doc& d, std::string* e) {
         d.doc->mode = Mode::Indexed;
         return add_mask(*d.doc, d.history, d.layer, 0, e);
       },
       "Indexed documents hold a single Background layer; convert the mode first", nullptr},
      {"delete", [](Doc& d, std::string* e) { return masked(d, d.layer) && delete_mask(*d.doc, d.history, d.layer, e); },
       "", "Delete Layer Mask"},
      {"delete on a locked layer",
       [](Doc& d, std::string* e) {
         // The mask has to be added before the lock, since a locked layer refuses a new one.
         // Deleting is still allowed under the lock, as is disabling.
         masked(d, d.layer);
         d.at(d.layer).locked = true;
         return delete_mask(*d.doc, d.history, d.layer, e);
       },
       "", "Delete Layer Mask"},
      {"delete without a mask", [](Doc& d, std::string* e) { return delete_mask(*d.doc, d.history, d.layer, e); },
       "'Layer 1' has no layer mask", nullptr},
      {"apply", [](Doc& d, std::string* e) { return masked(d, d.layer) && apply_mask(*d.doc, d.history, d.layer, e); },
       "", "Apply Layer Mask"},
      {"apply without a mask", [](Doc& d, std::string* e) { return apply_mask(*d.doc, d.history, d.layer, e); },
       "'Layer 1' has no layer mask", nullptr},
      {"apply on a locked layer",
       [](Doc& d, std::string* e) {
         // Applying rewrites the layer's alpha, so unlike deleting it is refused under a lock.
         masked(d, d.layer);
         d.at(d.layer).locked = true;
         return apply_mask(*d.doc, d.history, d.layer, e);
       },
       "a locked layer cannot be changed", nullptr},
      {"disable",
       [](Doc& d, std::string* e) { return masked(d, d.layer) && enable_mask(*d.doc, d.history, d.layer, false, e); },
       "", "Disable Layer Mask"},
      {"enable an enabled mask",
       [](Doc& d, std::string* e) { return masked(d, d.layer) && enable_mask(*d.doc, d.history, d.layer, true, e); },
       "", nullptr},
      {"disable on a locked layer",
       [](Doc& d, std::string* e) {
         masked(d, d.layer);
         d.at(d.layer).locked = true;
         return enable_mask(*d.doc, d.history, d.layer, false, e);
       },
       "", "Disable Layer Mask"},
      {"unlink",
       [](Doc& d, std::string* e) { return masked(d, d.layer) && set_mask_linked(*d.doc, d.history, d.layer, false, e); },
       "", "Unlink Layer Mask"},
      {"unlink on a locked layer",
       [](Doc& d, std::string* e) {
         // Unlinking is refused under a lock, although disabling the same mask is not.
         masked(d, d.layer);
         d.at(d.layer).locked = true;
         return set_mask_linked(*d.doc, d.history, d.layer, false, e);
       },
       "a locked layer cannot be changed", nullptr},
      {"link without a mask",
       [](Doc& d, std::string* e) { return set_mask_linked(*d.doc, d.history, d.layer, true, e); },
       "'Layer 1' has no layer mask", nullptr},
  };
  // A new document per case keeps locks, masks and history steps from leaking into the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d;
    std::string error;
    const bool ok = c.run(d, &error);
    EXPECT_EQ(ok, std::string(c.error).empty());
    EXPECT_EQ(error, c.error);
    // A setup mask is the only other step a case records.
    const std::vector<std::string> labels = d.history.labels();
    // Applying takes the mask away, so its absence afterwards does not show that none was set up.
    // Cases whose name begins with "apply" are therefore allowed one setup step as well.
    const bool had_mask = d.at(d.layer).mask.has_value() || std::string(c.what).rfind("apply", 0) == 0;
    if (c.label) {
      // Must hold before back() is called, which is undefined on an empty list.
      ASSERT_FALSE(labels.empty());
      EXPECT_EQ(labels.back(), c.label);
    } else {
      // Steps left by the setup are tolerated here, but a label from the command under test is
      // not.
      for (const std::string& label : labels) EXPECT_EQ(label, "Add Layer Mask") << "no step was expected";
      EXPECT_LE(labels.size(), had_mask ? 1u : 0u);
    }
  }
}

TEST(LayerMasks, add_fills_by_init_and_intersects_with_an_older_mask) {
  Doc d;
  ASSERT_TRUE(masked(d, d.layer, kHideAll));
  LayerMask& hidden = *d.at(d.layer).mask;
  // The mask covers the canvas, not the smaller rectangle of the layer.
  EXPECT_EQ(hidden.bounds, (IRect{0, 0, 6, 8}));
  EXPECT_EQ(hidden.default_value, 0);
  EXPECT_EQ(hidden.value_at(3, 3), 0);

  Doc s;
  // Bottom and right are exclusive: rows 1 and 2 and columns 2 to 4 are selected. The checks read
  // the first and last pixel inside, then (3, 2), which lies just below the selection.
  s.select({1, 2, 3, 5});
  ASSERT_TRUE(masked(s, s.layer, kRevealSelection));
  const LayerMask& reveal = *s.at(s.layer).mask;
  EXPECT_EQ(reveal.value_at(1, 2), 255);
  EXPECT_EQ(reveal.value_at(2, 4), 255);
  EXPECT_EQ(reveal.value_at(0, 0), 0);
  EXPECT_EQ(reveal.value_at(3, 2), 0);
  EXPECT_EQ(reveal.default_value, 0);

  // Hide selection over an unlinked, disabled mask: the minimum, old flags.
  Doc o;
  ASSERT_TRUE(masked(o, o.layer));
  LayerMask& old = *o.at(o.layer).mask;
  // At (0, 0) the old mask has 40 and the new one 0, so the minimum is 0. At (5, 7), outside the
  // selection, both have 255 and the pixel stays revealed.
  old.plane.row(0)[0] = 40;
  old.enabled = false;
  old.linked = false;
  o.select({0, 0, 2, 2});
  ASSERT_TRUE(masked(o, o.layer, kHideSelection));
  // Looked up again, since adding over an old mask may put a new one in its place.
  const LayerMask& both = *o.at(o.layer).mask;
  EXPECT_EQ(both.value_at(0, 0), 0);
  EXPECT_EQ(both.value_at(5, 7), 255);
  EXPECT_FALSE(both.enabled);
  EXPECT_FALSE(both.linked);
  EXPECT_EQ(both.default_value, 255);
}

TEST(LayerMasks, apply_scales_alpha_rounding_and_gives_an_opaque_layer_alpha) {
  Doc d;
  PixelLayer& layer = d.pixels(d.layer);
  // With a mask of 128 an alpha of 255 becomes (255 * 128 + 127) / 255 = 128. Adding 127 before
  // the division rounds to the nearest value instead of down.
  layer.alpha->row(0)[0] = 255;
  layer.alpha->row(0)[1] = 1;
  ASSERT_TRUE(masked(d, d.layer));
  layer.mask->plane.fill(128);
  // The layer starts at (1, 1), so row 1, column 2 of the mask falls on row 0, column 1 of the
  // layer. Without that shift the zero would land on another pixel.
  layer.mask->plane.row(1)[2] = 0;  // layer pixel (0, 1)
  ASSERT_TRUE(apply_mask(*d.doc, d.history, d.layer, nullptr));
  EXPECT_FALSE(layer.mask.has_value());
  EXPECT_EQ(layer.alpha->row(0)[0], 128);  // document (1, 1)
  EXPECT_EQ(layer.alpha->row(0)[1], 0);
  // 200 * 128 + 127 is 25727, and dividing by 255 gives 100.
  EXPECT_EQ(layer.alpha->row(1)[0], (200 * 128 + 127) / 255);

  PixelLayer& opaque = d.pixels(d.opaque);
  ASSERT_FALSE(opaque.alpha.has_value());
  // Selects rows 2 and 3 and columns 3 to 5. This layer starts at the canvas corner, so the same
  // numbers index its alpha.
  d.select({2, 3, 4, 6});
  ASSERT_TRUE(masked(d, d.opaque, kRevealSelection));
  ASSERT_TRUE(apply_mask(*d.doc, d.history, d.opaque, nullptr));
  ASSERT_TRUE(opaque.alpha.has_value());
  EXPECT_EQ(opaque.alpha->row(2)[3], 255);
  EXPECT_EQ(opaque.alpha->row(0)[0], 0);
  // Applying is one step: a single undo removes the alpha plane that was created and brings the
  // mask back.
  ASSERT_TRUE(d.history.undo(*d.doc));
  EXPECT_FALSE(opaque.alpha.has_value());
  EXPECT_TRUE(opaque.mask.has_value());
}

TEST(LayerMasks, undo_and_redo_give_back_identical_documents_at_8_and_16_bits) {
  // "add" hides the same selection that the setup revealed. One of the two masks is then 0 at
  // every pixel, so the result hides the whole layer and surely differs from the state before.
  const std::pair<const char*, Command> commands[] = {
      {"add", [](Doc& d, std::string* e) { return add_mask(*d.doc, d.history, d.layer, kHideSelection, e); }},
      {"delete", [](Doc& d, std::string* e) { return delete_mask(*d.doc, d.history, d.layer, e); }},
      {"apply over alpha", [](Doc& d, std::string* e) { return apply_mask(*d.doc, d.history, d.layer, e); }},
      {"apply without alpha", [](Doc& d, std::string* e) { return apply_mask(*d.doc, d.history, d.opaque, e); }},
      {"disable", [](Doc& d, std::string* e) { return enable_mask(*d.doc, d.history, d.layer, false, e); }},
      {"unlink", [](Doc& d, std::string* e) { return set_mask_linked(*d.doc, d.history, d.layer, false, e); }},
  };
  for (const std::int32_t depth : {8, 16}) {
    for (const auto& [what, run] : commands) {
      SCOPED_TRACE(std::string(what) + " at " + std::to_string(depth));
      Doc d(depth);
      d.select({1, 1, 4, 5});
      ASSERT_TRUE(masked(d, d.layer, kRevealSelection));
      ASSERT_TRUE(masked(d, d.opaque, kRevealSelection));
      // A value inside the selection that is neither 0 nor 255. A mask rebuilt from the selection,
      // instead of restored from the history, would lose it.
      d.at(d.layer).mask->plane.row(2)[3] = 77;
      // Taken after both masks are in place, so one undo has to return exactly here and not to the
      // bare layers.
      const std::string before = DocumentState::of(*d.doc);
      std::string error;
      ASSERT_TRUE(run(d, &error)) << error;
      const std::string after = DocumentState::of(*d.doc);
      // Without a real change the undo and redo comparisons would pass trivially.
      EXPECT_NE(after, before);
      ASSERT_TRUE(d.history.undo(*d.doc));
      EXPECT_EQ(DocumentState::of(*d.doc), before);
      ASSERT_TRUE(d.history.redo(*d.doc));
      EXPECT_EQ(DocumentState::of(*d.doc), after);
      EXPECT_TRUE(d.doc->validate());
    }
  }
}

TEST(LayerMasks, apply_at_16_bits_scales_the_deep_alpha) {
  Doc d(16);
  PixelLayer& layer = d.pixels(d.layer);
  ASSERT_TRUE(layer.deep_alpha.has_value());
  // The low byte 0x40 is what an 8-bit calculation would drop.
  layer.deep_alpha->row(0)[0] = 0x8040;
  // The sample was written directly, so the 8-bit planes have to be brought back in step before a
  // command reads the layer.
  layer.refresh_plane_cache();
  ASSERT_TRUE(masked(d, d.layer));
  layer.mask->plane.fill(128);
  ASSERT_TRUE(apply_mask(*d.doc, d.history, d.layer, nullptr));
  // 0x8040 is 32832; times 128 plus 127, divided by 255, gives 16480, or 0x4060. The 8-bit alpha
  // is then its high byte, 0x40.
  EXPECT_EQ(layer.deep_alpha->row(0)[0], (0x8040 * 128 + 127) / 255);
  EXPECT_EQ(layer.alpha->row(0)[0], layer.deep_alpha->row(0)[0] >> 8);
}

}  // namespace
}  // namespace photodoc::layer_ops
