/*
 * Exercises the vector mask operations of layers: setting, enabling, deleting, dropping by path
 * and collecting under a group. Most tests build the same small document and call an operation
 * with its History, then read back the layer and the recorded steps. Undo is checked by what the
 * layer holds afterwards. Refused calls must return false with an exact sentence and leave the
 * history empty. The last test only walks the layers and sets path ids directly, without any
 * history.
 */
#include "raster-engine/layers/vector_masks.h"

#include <gtest/gtest.h>

#include "raster-engine/paths/path_records.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

// A 20 by 20 document with two saved paths and three pixel layers. It keeps ids and looks a layer
// up on each use, so no pointer has to survive an undo.
struct VectorMaskDoc {
  std::unique_ptr<DivuzDocument> doc = testing::layered_doc(Mode::RGB, 20, 20);
  History history;
  std::uint64_t a = 0, b = 0, c = 0;

  VectorMaskDoc() {
    doc->paths_svg = paths_scene_markup({{"path-1", "One", "saved", "M0 0L9 0L9 9z"},
                                         {"path-2", "Two", "saved", "M1 1L5 1L5 5z"}});
    a = testing::add_pixels(*doc, "A", {0, 0, 20, 20}, {1, 2, 3})->id;
    b = testing::add_pixels(*doc, "B", {0, 0, 20, 20}, {1, 2, 3})->id;
    c = testing::add_pixels(*doc, "C", {0, 0, 20, 20}, {1, 2, 3})->id;
  }
  // The lookup is dereferenced unchecked, so the id must belong to the document.
  Layer& layer(std::uint64_t id) { return *doc->layers.find(id); }
};

TEST(VectorMasks, set_enable_and_delete_each_record_one_step) {
  VectorMaskDoc f;
  std::string error;
  // With a null label the step gets the default name; the later calls that pass "Mask" are
  // recorded under that name instead.
  ASSERT_TRUE(layer_ops::set_vector_mask(*f.doc, f.history, f.a, "path-1", nullptr, &error)) << error;
  EXPECT_EQ(f.history.undo_label(), "Add Vector Mask");
  EXPECT_EQ(f.layer(f.a).vectorMaskPathId.value_or(""), "path-1");
  // The same mask again records nothing.
  ASSERT_TRUE(layer_ops::set_vector_mask(*f.doc, f.history, f.a, "path-1", "Mask", &error));
  EXPECT_EQ(f.history.steps.size(), 1u);

  ASSERT_TRUE(layer_ops::enable_vector_mask(*f.doc, f.history, f.a, false, &error));
  EXPECT_EQ(f.history.undo_label(), "Disable Vector Mask");
  // Another path over a disabled mask enables it.
  ASSERT_TRUE(layer_ops::set_vector_mask(*f.doc, f.history, f.a, "path-2", "Mask", &error));
  EXPECT_TRUE(f.layer(f.a).vectorMaskEnabled);
  EXPECT_EQ(f.history.undo_label(), "Mask");

  ASSERT_TRUE(layer_ops::delete_vector_mask(*f.doc, f.history, f.a, &error));
  EXPECT_EQ(f.history.undo_label(), "Delete Vector Mask");
  EXPECT_FALSE(f.layer(f.a).vectorMaskPathId.has_value());
  // Undo takes back the deletion alone, so the layer returns to path-2, the path set last, and not
  // to path-1.
  ASSERT_TRUE(f.history.undo(*f.doc));
  EXPECT_EQ(f.layer(f.a).vectorMaskPathId.value_or(""), "path-2");
}

TEST(VectorMasks, refusals_name_their_reason) {
  VectorMaskDoc f;
  // Each row runs one call that must fail and gives the full sentence expected, including the
  // layer name or path id it quotes.
  struct Case {
    const char* what;
    std::function<bool(std::string*)> run;
    const char* sentence;
  };
  const Case cases[] = {
      {"unknown layer", [&](std::string* e) { return layer_ops::set_vector_mask(*f.doc, f.history, 999, "path-1", nullptr, e); },
       "layer not found"},
      {"empty path", [&](std::string* e) { return layer_ops::set_vector_mask(*f.doc, f.history, f.a, "", nullptr, e); },
       "no path was given for the vector mask"},
      {"unknown path", [&](std::string* e) { return layer_ops::set_vector_mask(*f.doc, f.history, f.a, "path-9", nullptr, e); },
       "no path has the id 'path-9'"},
      {"disable without mask", [&](std::string* e) { return layer_ops::enable_vector_mask(*f.doc, f.history, f.b, false, e); },
       "'B' has no vector mask"},
      {"delete without mask", [&](std::string* e) { return layer_ops::delete_vector_mask(*f.doc, f.history, f.b, e); },
       "'B' has no vector mask"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.run(&error)) << c.what;
    EXPECT_EQ(error, c.sentence) << c.what;
  }
  // The refusals come before any step is recorded, so a failed call gives the user nothing to
  // undo.
  EXPECT_TRUE(f.history.steps.empty());
  // This call would succeed on its own, as the first test shows; the open transaction is the only
  // reason for it to fail.
  PixelTx open(f.history, *f.doc, "Open");
  std::string error;
  EXPECT_FALSE(layer_ops::set_vector_mask(*f.doc, f.history, f.a, "path-1", nullptr, &error));
  EXPECT_EQ(error, "a History step is already open");
}

TEST(VectorMasks, dropping_masks_of_paths_is_undone_with_the_callers_step) {
  VectorMaskDoc f;
  ASSERT_TRUE(layer_ops::set_vector_mask(*f.doc, f.history, f.a, "path-1", nullptr));
  ASSERT_TRUE(layer_ops::set_vector_mask(*f.doc, f.history, f.b, "path-2", nullptr));
  ASSERT_TRUE(layer_ops::set_vector_mask(*f.doc, f.history, f.c, "path-1", nullptr));
  // The ids come back in a fixed order, the lower layer first, and the layer masked by the other
  // path is left out.
  EXPECT_EQ(layer_ops::layers_masked_by_path(*f.doc, "path-1"), (std::vector<std::uint64_t>{f.a, f.c}));
  {
    // The caller's transaction is handed in, so dropping the masks adds no step of its own. The
    // block ends the transaction before undo is called.
    PixelTx tx(f.history, *f.doc, "Delete Paths");
    // Counts layers and not paths: two paths were masking three layers.
    EXPECT_EQ(layer_ops::drop_vector_masks_of_paths(*f.doc, tx, {"path-1", "path-2"}), 3u);
    tx.commit();
  }
  for (std::uint64_t id : {f.a, f.b, f.c}) EXPECT_FALSE(f.layer(id).vectorMaskPathId.has_value());
  // One undo is enough to bring back all three masks, since they were dropped within a single
  // step.
  ASSERT_TRUE(f.history.undo(*f.doc));
  EXPECT_EQ(f.layer(f.a).vectorMaskPathId.value_or(""), "path-1");
  EXPECT_EQ(f.layer(f.b).vectorMaskPathId.value_or(""), "path-2");
  EXPECT_EQ(f.layer(f.c).vectorMaskPathId.value_or(""), "path-1");
}

}  // namespace
}  // namespace photodoc

namespace photodoc {
namespace {

TEST(VectorMasks, walks_collect_a_group_before_its_children_and_skip_empty_ids) {
  VectorMaskDoc f;
  GroupLayer* group = testing::add_group(*f.doc, "G");
  const std::uint64_t inner1 = testing::add_pixels(*f.doc, "S1", {0, 0, 5, 5}, {0, 0, 0}, 0, group->id)->id;
  const std::uint64_t inner2 = testing::add_pixels(*f.doc, "S2", {0, 0, 5, 5}, {0, 0, 0}, 0, group->id)->id;
  // These ids name no path in the document. The walks only read what the layers hold, so that does
  // not matter here.
  group->vectorMaskPathId = "g-path";
  f.layer(inner1).vectorMaskPathId = "s1-path";
  f.layer(inner2).vectorMaskPathId = "s2-path";
  f.layer(f.a).vectorMaskPathId = "";  // present but empty
  // The group is named but its children are not, and they are found through it. The empty id and
  // the unknown layer 999 add nothing and cause no failure.
  EXPECT_EQ(layer_ops::vector_mask_paths_under(*f.doc, {group->id, f.a, 999}),
            (std::vector<std::string>{"g-path", "s1-path", "s2-path"}));
  // Starting from a child yields that child alone; its masked group above is not added.
  const std::vector<Layer*> layers = layer_ops::vector_masked_layers_under(*f.doc, {inner2});
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0]->id, inner2);
}

}  // namespace
}  // namespace photodoc
