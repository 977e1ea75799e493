/*
 * Checks which layers a deletion removes, which layer becomes active afterwards and what goes into
 * the history. Tests run on a small sample tree whose group holds two layers, so root, child and
 * whole-group deletions can all be tried. Single, multiple and hidden deletions share one limit:
 * the document must keep at least one root layer. Refused calls are checked by their error text,
 * successful ones by the remaining tree and the history labels.
 */
#include "raster-engine/layers/layer_deletion.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_group;
using testing::add_pixels;

using Doc = testing::SampleTree;

TEST(DeleteLayer, the_active_layer_passes_below_then_above_then_to_the_parent) {
  struct Case {
    const char* what;
    // Pointers to members are used because every case builds its own tree, and the ids are known
    // only once that tree exists.
    std::uint64_t Doc::*active;
    std::uint64_t Doc::*deleted;
    std::uint64_t Doc::*expected;
  };
  const Case cases[] = {
      {"below", &Doc::d, &Doc::d, &Doc::c},     {"above at the bottom", &Doc::c, &Doc::c, &Doc::d},
      {"unaffected", &Doc::b, &Doc::a, &Doc::b}, {"group holding it", &Doc::c, &Doc::g, &Doc::a},
  };
  for (const Case& c : cases) {
    Doc t;
    t.doc->active_layer = t.*c.active;
    ASSERT_TRUE(delete_layer(*t.doc, t.history, t.*c.deleted, nullptr)) << c.what;
    EXPECT_EQ(t.doc->active_layer, t.*c.expected) << c.what;
    // One undo has to bring back both the layer and the active id from before the deletion.
    ASSERT_TRUE(t.history.undo(*t.doc));
    EXPECT_EQ(t.doc->active_layer, t.*c.active) << c.what;
    EXPECT_NE(t.doc->layers.find(t.*c.deleted), nullptr);
  }
  Doc t;
  // Removing c first leaves d as the group's only child, so d has no sibling left to take over.
  ASSERT_TRUE(delete_layer(*t.doc, t.history, t.c, nullptr));
  t.doc->active_layer = t.d;
  ASSERT_TRUE(delete_layer(*t.doc, t.history, t.d, nullptr));
  EXPECT_EQ(t.doc->active_layer, t.g);  // the only child went
}

TEST(DeleteLayer, the_last_root_layer_stays_but_the_only_child_may_go) {
  auto doc = testing::layered_doc(Mode::RGB, 3, 3);
  History history;
  std::string error;
  EXPECT_FALSE(delete_layer(*doc, history, doc->layers.roots[0]->id, &error));
  EXPECT_EQ(error, "the last layer of the document cannot be deleted");
  auto grouped = testing::layered_doc(Mode::RGB, 3, 3, 8, true);
  // With the fixture's layer gone the group is the only root. Its child can still be deleted,
  // because the limit counts roots and an empty group is a valid one.
  grouped->layers.take(grouped->layers.roots[0]->id);
  GroupLayer* g = add_group(*grouped, "G");
  const std::uint64_t only = add_pixels(*grouped, "only", {0, 0, 1, 1}, {0, 0, 0}, 255, g->id)->id;
  EXPECT_TRUE(delete_layer(*grouped, history, only, nullptr));
  EXPECT_TRUE(g->children.empty());
}

TEST(DeleteLayers, removes_roots_once_and_keeps_the_document_from_emptying) {
  Doc t;
  t.doc->active_layer = t.c;
  // c lies inside g, so it goes with the group and must not be removed a second time. The active
  // layer c passes to a, and the whole call makes one history entry.
  ASSERT_TRUE(delete_layers(*t.doc, t.history, {t.c, t.g, t.b}, nullptr));
  EXPECT_EQ(testing::names_of(t.doc->layers.roots), (std::vector<std::string>{"Background", "A"}));
  EXPECT_EQ(t.doc->active_layer, t.a);
  EXPECT_EQ(t.history.labels(), std::vector<std::string>{"Delete Layers"});
  Doc u;
  std::string error;
  // These are the four roots, so nothing would be left.
  EXPECT_FALSE(delete_layers(*u.doc, u.history, {u.bg, u.a, u.g, u.b}, &error));
  EXPECT_EQ(error, "deleting every layer would empty the document");
  EXPECT_FALSE(delete_layers(*u.doc, u.history, {}, &error));
  EXPECT_EQ(error, "no layers to delete");
  // One unknown id refuses the whole call; a is not deleted on its own.
  EXPECT_FALSE(delete_layers(*u.doc, u.history, {u.a, 999}, &error));
  EXPECT_EQ(error, "layer not found");
  ASSERT_TRUE(delete_layers(*u.doc, u.history, {u.c}, nullptr));
  // Exactly one label also shows that the three refused calls above left nothing in the history.
  EXPECT_EQ(u.history.labels(), std::vector<std::string>{"Delete Layer"});  // handed over
}

TEST(HiddenLayerRoots, take_hidden_groups_whole_and_look_inside_visible_ones) {
  Doc t;
  t.doc->layers.find(t.d)->visible = false;
  EXPECT_EQ(hidden_layer_roots(*t.doc), std::vector<std::uint64_t>{t.d});
  t.doc->layers.find(t.g)->visible = false;
  // d is still hidden, but its group now covers it, so only g is listed and d is not deleted
  // twice.
  EXPECT_EQ(hidden_layer_roots(*t.doc), std::vector<std::uint64_t>{t.g});
  EXPECT_TRUE(can_delete_hidden(*t.doc));
  ASSERT_TRUE(delete_hidden_layers(*t.doc, t.history, nullptr));
  EXPECT_EQ(t.history.labels(), std::vector<std::string>{"Delete Hidden Layers"});
  std::string error;
  EXPECT_FALSE(delete_hidden_layers(*t.doc, t.history, &error));
  EXPECT_EQ(error, "there are no hidden layers to delete");
  for (const auto& root : t.doc->layers.roots) root->visible = false;
  // Hidden layers exist again, but they are now all the roots, and deleting them would empty the
  // document.
  EXPECT_FALSE(can_delete_hidden(*t.doc));
}

}  // namespace
}  // namespace photodoc::layer_ops
