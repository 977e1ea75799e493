/*
 * Checks the commands that join layers: down, by selection, by visibility and into a single
 * Background. Most successful merges run through one helper that also undoes and redoes them,
 * comparing serialized documents. The tests then look up the result, by id or position, to check
 * its bounds, alpha and colours. Refusals must give a sentence and leave the document as it was.
 * At 16 bits the merge either keeps the full samples or reports through a notice that it worked at
 * 8 bits.
 */
#include "raster-engine/layers/layer_merging.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_group;
using testing::add_pixels;
using testing::at;
using testing::DocumentState;

std::string document_state(const DivuzDocument& doc) { return DocumentState::of(doc); }

// Runs `command`, checks it succeeded, then that undo gives back the state
// before and redo the state after, byte for byte.
template <typename Command>
void expect_round_trip(DivuzDocument& doc, History& history, Command command) {
  // The helper leaves the document in the redone state, so callers can go on to inspect the merged
  // result.
  const std::string before = document_state(doc);
  std::string error;
  // A fatal assertion returns from this helper alone; the calling test goes on with its own
  // checks.
  ASSERT_TRUE(command(&error)) << error;
  const std::string after = document_state(doc);
  // A command that succeeds without changing anything would make the undo comparison meaningless.
  ASSERT_NE(before, after);
  ASSERT_TRUE(history.undo(doc));
  EXPECT_EQ(document_state(doc), before);
  ASSERT_TRUE(history.redo(doc));
  EXPECT_EQ(document_state(doc), after);
}

TEST(MergeDown, an_upper_layer_outside_the_lower_one_widens_it_and_gives_it_alpha) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4, 8, true);
  History history;
  // Built with -1 and so without an alpha plane. The merged rectangle has corners that neither
  // layer covers, which is why the result needs one.
  PixelLayer* lower = add_pixels(*doc, "Lower", {0, 0, 2, 2}, {10, 20, 30}, -1);
  PixelLayer* upper = add_pixels(*doc, "Upper", {1, 1, 3, 3}, {200, 100, 0}, 255);
  upper->opacity = 128;
  const std::uint64_t lower_id = lower->id;
  doc->active_layer = upper->id;
  expect_round_trip(*doc, history, [&](std::string* e) { return merge_down(*doc, history, upper->id, e); });
  // Looked up again by id, because undo and redo may have replaced the object behind the old
  // pointer.
  auto* merged = static_cast<PixelLayer*>(doc->layers.find(lower_id));
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->name, "Lower");
  EXPECT_EQ(doc->active_layer, lower_id);
  EXPECT_EQ(merged->bounds, (IRect{0, 0, 3, 3}));
  ASSERT_TRUE(merged->alpha.has_value());
  EXPECT_EQ(at(*merged->alpha, 0, 0), 255);  // the old lower rectangle
  EXPECT_EQ(at(*merged->alpha, 2, 2), 128);  // the upper layer alone at half opacity
  // Inside the joined rectangle but outside both layers, so it has to stay transparent.
  EXPECT_EQ(at(*merged->alpha, 0, 2), 0);
  // In the overlap the upper layer weighs 128 and the lower one 127: (25600 + 1270 + 127) / 255 =
  // 105.
  EXPECT_EQ(at(merged->planes[0], 1, 1), (200 * 128 + 10 * 127 + 127) / 255);
  // Where the upper layer stands alone its colour stays 200. The half opacity goes into the alpha
  // and does not darken the colour.
  EXPECT_EQ(at(merged->planes[0], 2, 2), 200);
  EXPECT_EQ(doc->layers.roots.size(), 2u);
}

TEST(MergeDown, refuses_with_the_reason_and_changes_nothing) {
  using Setup = std::uint64_t (*)(testing::SampleTree&);
  struct Case {
    const char* sentence;
    Setup setup;  // returns the layer to merge down
  };
  // 'C' is the lowest child of its group. A root layer lies beneath that group, but it does not
  // count: the layer below is sought among siblings.
  const Case cases[] = {
      {"there is no layer below 'C'", [](testing::SampleTree& t) { return t.c; }},
      {"the layer below is not a pixel layer",
       [](testing::SampleTree& t) {
         // Puts the adjustment directly beneath the new top layer, so the merge meets it as its
         // target.
         testing::add_adjustment(*t.doc, "Adj", "levels");
         return add_pixels(*t.doc, "Top", {0, 0, 1, 1}, {1, 2, 3})->id;
       }},
      {"both layers must be visible to merge",
       [](testing::SampleTree& t) {
         // Hides the lower of the two. The layer being merged stays visible, which shows that both
         // are checked.
         t.doc->layers.find(t.c)->visible = false;
         return t.d;
       }},
      {"a locked layer cannot be merged",
       [](testing::SampleTree& t) {
         t.doc->layers.find(t.d)->locked = true;
         return t.d;
       }},
  };
  for (const Case& c : cases) {
    testing::SampleTree t;
    const std::uint64_t id = c.setup(t);
    // Taken after the setup, so the comparison covers what the merge did and not the preparation.
    const std::string before = document_state(*t.doc);
    std::string error;
    EXPECT_FALSE(merge_down(*t.doc, t.history, id, &error)) << c.sentence;
    EXPECT_EQ(error, c.sentence);
    EXPECT_EQ(document_state(*t.doc), before) << c.sentence;
    EXPECT_TRUE(t.history.steps.empty());
  }
}

TEST(MergeDown, into_the_background_keeps_it_canvas_sized_and_opaque) {
  auto doc = testing::layered_doc(Mode::RGB, 3, 5);
  History history;
  // One row high and reaching to column 7 on a canvas 5 wide, so a plain union of the rectangles
  // would widen the Background.
  PixelLayer* small = add_pixels(*doc, "Small", {1, 1, 2, 7}, {0, 0, 0}, 255);
  const std::uint64_t bg = doc->layers.roots[0]->id;
  expect_round_trip(*doc, history, [&](std::string* e) { return merge_down(*doc, history, small->id, e); });
  auto* background = doc->background_layer();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->id, bg);
  EXPECT_EQ(background->bounds, (IRect{0, 0, 3, 5}));
  EXPECT_FALSE(background->alpha.has_value());
  // Column 4 of row 1 lies under the small layer and turns black, while the same column in row 0
  // keeps the white of the Background. The part beyond the canvas is cut off.
  EXPECT_EQ(at(background->planes[1], 1, 4), 0);
  EXPECT_EQ(at(background->planes[1], 0, 4), 255);
}

TEST(MergeLayers, a_group_and_its_child_merge_once_into_a_new_layer_above_the_top_one) {
  testing::SampleTree t;
  // A under the group: pick A, the group and one of its children.
  expect_round_trip(*t.doc, t.history, [&](std::string* e) { return merge_layers(*t.doc, t.history, {t.c, t.g, t.a}, e); });
  // The merged layer takes the name and place of the topmost chosen one, the group. A and the old
  // group are gone, and B stays above.
  EXPECT_EQ(testing::names_of(t.doc->layers.roots), (std::vector<std::string>{"Background", "G", "B"}));
  const Layer& merged = *t.doc->layers.roots[1];
  EXPECT_TRUE(merged.is_pixel());
  EXPECT_EQ(t.doc->active_layer, merged.id);
  std::string error;
  // One id is not enough, and this is refused before any lock is looked at.
  EXPECT_FALSE(merge_layers(*t.doc, t.history, {t.b}, &error));
  EXPECT_EQ(error, "select at least two layers to merge");
  t.doc->layers.find(t.b)->locked = true;
  EXPECT_FALSE(merge_layers(*t.doc, t.history, {t.b, merged.id}, &error));
  EXPECT_EQ(error, "'B' is locked; a locked layer cannot be merged");
}

TEST(MergeLayers, with_the_background_at_the_bottom_keeps_its_id_and_size) {
  testing::SampleTree t;
  expect_round_trip(*t.doc, t.history, [&](std::string* e) { return merge_layers(*t.doc, t.history, {t.bg, t.b}, e); });
  // The Background survives as the target and keeps its id, so references to it stay good; B is
  // the one that disappears.
  EXPECT_EQ(t.doc->layers.roots.front()->id, t.bg);
  EXPECT_EQ(static_cast<PixelLayer&>(*t.doc->layers.roots.front()).bounds, (IRect{0, 0, 3, 3}));
  EXPECT_EQ(at(static_cast<PixelLayer&>(*t.doc->layers.roots.front()).planes[0], 0, 0), 0);
  EXPECT_EQ(t.doc->layers.find(t.b), nullptr);
}

TEST(MergeVisible, with_the_background_hidden_makes_a_layer_named_after_the_active_one) {
  testing::SampleTree t;
  t.doc->layers.find(t.bg)->visible = false;
  // The active layer sits inside the group, yet it gives the new root layer its name.
  t.doc->active_layer = t.c;
  expect_round_trip(*t.doc, t.history, [&](std::string* e) { return merge_visible(*t.doc, t.history, e); });
  // The hidden Background takes no part and stays where it was.
  EXPECT_EQ(testing::names_of(t.doc->layers.roots), (std::vector<std::string>{"Background", "C"}));
  const auto& merged = static_cast<PixelLayer&>(*t.doc->layers.roots[1]);
  EXPECT_EQ(merged.bounds, (IRect{0, 0, 3, 3}));
  ASSERT_TRUE(merged.alpha.has_value());
  // No visible layer covers this corner. With the Background hidden, nothing fills it, so the
  // result has to carry alpha.
  EXPECT_EQ(at(*merged.alpha, 2, 2), 0);
}

TEST(Flatten, all_hidden_layers_give_a_white_background_and_a_lone_background_records_nothing) {
  testing::SampleTree t;
  // Visits the children of groups as well as the roots.
  t.doc->layers.for_each([](Layer& layer) { layer.visible = false; });
  expect_round_trip(*t.doc, t.history, [&](std::string* e) { return flatten(*t.doc, t.history, e); });
  ASSERT_EQ(t.doc->layers.roots.size(), 1u);
  const auto& flat = static_cast<PixelLayer&>(*t.doc->layers.roots[0]);
  EXPECT_TRUE(flat.background);
  EXPECT_EQ(flat.name, "Background");
  EXPECT_EQ(at(flat.planes[2], 1, 1), 255);
  // Flattening a lone Background succeeds but has nothing to do, so the count must not grow; a
  // step here would give the user an undo without effect.
  const std::size_t steps = t.history.steps.size();
  EXPECT_TRUE(flatten(*t.doc, t.history, nullptr));
  EXPECT_EQ(t.history.steps.size(), steps);
}

TEST(Flatten, in_cmyk_a_layer_the_plain_composite_would_misdraw_refuses_by_name) {
  auto doc = testing::layered_doc(Mode::CMYK, 2, 2);
  History history;
  // Multiply on a CMYK document is what the default composite cannot draw. The refusal names the
  // layer, so the user can find it.
  add_pixels(*doc, "Shade", {0, 0, 2, 2}, {10, 20, 30, 40})->blend = kBlendMultiply;
  const std::string before = document_state(*doc);
  std::string error;
  EXPECT_FALSE(flatten(*doc, history, &error));
  EXPECT_EQ(error, "'Shade' uses a blend mode other than Normal, which this composite cannot draw");
  EXPECT_EQ(document_state(*doc), before);
}

TEST(Flatten, in_16_bits_composites_the_twins_keeping_their_low_bytes) {
  auto doc = testing::layered_doc(Mode::RGB, 2, 3, 16);
  History history;
  PixelLayer* top = add_pixels(*doc, "Top", {0, 0, 2, 3}, {0, 0, 0}, 255);
  testing::fill_pattern(*top, 3);
  // Read before flattening, since the layer is gone from the tree afterwards. The sample comes
  // from the 16-bit plane, low byte included.
  const std::uint16_t expected = top->deep_planes[1].row(1)[2];
  std::string notice;
  expect_round_trip(*doc, history, [&](std::string* e) { return flatten(*doc, history, e, {}, &notice); });
  // An empty notice shows that the merge stayed at 16 bits; the fallback would have filled it.
  EXPECT_TRUE(notice.empty()) << notice;
  const auto& flat = static_cast<PixelLayer&>(*doc->layers.roots[0]);
  ASSERT_TRUE(flat.deep_planes_consistent());
  EXPECT_EQ(flat.deep_planes[1].row(1)[2], expected);
  EXPECT_EQ(at(flat.planes[1], 1, 2), expected >> 8);
}

TEST(Flatten, in_16_bits_a_layer_with_effects_falls_back_to_8_bits_and_says_so) {
  auto doc = testing::layered_doc(Mode::RGB, 2, 2, 16);
  History history;
  PixelLayer* top = add_pixels(*doc, "Glow", {0, 0, 2, 2}, {100, 100, 100}, 255);
  top->outerGlow.on = true;
  std::string notice;
  ASSERT_TRUE(flatten(*doc, history, nullptr, {}, &notice));
  EXPECT_EQ(notice, "'Glow' has layer effects, which 16-bit merging cannot draw yet; this merge was made at 8 bits");
  const auto& flat = static_cast<PixelLayer&>(*doc->layers.roots[0]);
  // The 8-bit result 100 is widened by repeating its byte: 100 * 256 + 100 = 25700. That fills the
  // range evenly, as 255 becomes 65535.
  EXPECT_EQ(flat.deep_planes[0].row(0)[0], 100 * 257);
}

// The composite is supplied by the caller, so its output is checked before use: the return value,
// the number of colour planes, their sizes and the size of the alpha plane.
TEST(MergeRoutines, run_composite_rejects_what_a_composite_leaves_wrong) {
  auto doc = testing::layered_doc(Mode::RGB, 2, 2);
  const IRect rect{0, 0, 2, 2};
  struct Case {
    const char* sentence;
    CompositeFn fn;
  };
  // Each function spoils one thing and leaves the rest as allocated, so the sentence shows which
  // check fired. The first one writes no error itself; run_composite supplies the text.
  const Case cases[] = {
      {"composite failed", [](auto&, auto&, auto&, auto&, auto&, std::string*) { return false; }},
      {"composite returned the wrong number of colour planes",
       [](auto&, auto&, auto&, std::vector<Plane8>& p, auto&, std::string*) {
         p.pop_back();
         return true;
       }},
      {"composite returned a plane of the wrong size",
       [](auto&, auto&, auto&, std::vector<Plane8>& p, auto&, std::string*) {
         p[1] = Plane8::allocate(1, 2);
         return true;
       }},
      {"composite returned an alpha plane of the wrong size",
       [](auto&, auto&, auto&, auto&, std::optional<Plane8>& a, std::string*) {
         a = Plane8::allocate(3, 3);
         return true;
       }},
  };
  for (const Case& c : cases) {
    std::vector<Plane8> planes;
    // Allocates three 2 by 2 planes afresh for each case, because the functions shrink or replace
    // the ones they are given.
    ASSERT_TRUE(allocate_merge_planes(rect, 3, planes));
    std::optional<Plane8> alpha;
    std::string error;
    EXPECT_FALSE(run_composite(c.fn, *doc, {}, rect, planes, alpha, &error));
    EXPECT_EQ(error, c.sentence);
  }
}

}  // namespace
}  // namespace photodoc::layer_ops
