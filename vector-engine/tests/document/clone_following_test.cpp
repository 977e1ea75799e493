#include "vector-engine/commands/clone_following.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// The step of the transform commands: `world` about the root, put in front
// of each unit's transform in its parent's coordinates.
void transform_once(Fixture& f, const std::vector<std::uint64_t>& ids, const Mat3& world) {
  Transaction tx = f.scene.begin("Transform");
  const auto local = [&](std::uint64_t id) {
    const Mat3 parent = parent_world(f.scene, id);
    return *renderer::inverse_of(parent) * world * parent;
  };
  change_clones_once(
      f.scene, tx, ids, [&](std::size_t) { return world; },
      [&] {
        for (std::uint64_t id : ids) {
          const std::string old = f.scene.find(id)->attr("transform");
          const std::string m = format_matrix(local(id));
          tx.set_attr(id, "transform", old.empty() ? m : m + " " + old);
        }
      });
  f.scene.commit(tx);
}

// What maps the shape at the end of the element's clone chain to the world.
Mat3 drawn(Fixture& f, const char* id) {
  const Node* node = f.scene.find(f.id(id));
  Mat3 m = world_transform(f.scene, node->id);
  for (int depth = 0; node->kind == ElementKind::use && depth < 8; ++depth) {
    m = m * Mat3::translate(node->num_attr("x", 0), node->num_attr("y", 0));
    node = testing::by_element_id(f.scene.root, node->href().substr(1));
    m = m * node->transform();
  }
  return m;
}

void expect_matrix(const Mat3& now, const Mat3& want, const std::string& what) {
  const double n[] = {now.a, now.b, now.c, now.d, now.e, now.f};
  const double w[] = {want.a, want.b, want.c, want.d, want.e, want.f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(n[i], w[i], 1e-9) << what << " [" << i << "]";
}

// Each listed element ends where the step would put it alone, whatever
// transforms sit above the original or the clone; what the step changes
// above an original carries none of its clones, so nothing is taken off.
TEST(ChangeClonesOnce, each_clone_ends_as_if_transformed_alone) {
  const std::string art =
      R"~(<g id="turned" transform="rotate(30 50 50)"><rect id="o" x="40" y="40" width="20" height="10"/></g>)~"
      R"~(<g id="scaled" transform="translate(100,0) scale(2)"><use id="c" href="#o"/></g>)~"
      R"~(<use id="cc" href="#c" x="0" y="150"/>)~"
      R"~(<g id="holder"><rect id="h" x="0" y="200" width="5" height="5"/></g><use id="hc" href="#h" x="50"/>)~";
  struct Case {
    const char* what;
    std::vector<const char*> listed;
    std::vector<const char*> moved;  // drawn through the step
  } cases[] = {
      {"an original in a turned group with its clone in a scaled one", {"o", "c"}, {"o", "c"}},
      {"the clone listed first", {"c", "o"}, {"o", "c"}},
      {"a clone of a clone with both before it", {"cc", "c", "o"}, {"o", "c", "cc"}},
      {"an original inside a listed group", {"hc", "holder"}, {"h", "hc"}},
  };
  const Mat3 world = Mat3::rotate_about(-90, 60, 60) * Mat3::scale(1, 1.5);
  for (const Case& c : cases) {
    Fixture f(art);
    std::vector<std::uint64_t> ids;
    for (const char* id : c.listed) ids.push_back(f.id(id));
    std::vector<Mat3> want;
    for (const char* id : c.moved) want.push_back(world * drawn(f, id));
    const std::string before = f.scene.to_xml();
    transform_once(f, ids, world);
    for (std::size_t i = 0; i < want.size(); ++i) {
      expect_matrix(drawn(f, c.moved[i]), want[i], std::string(c.what) + ": " + c.moved[i]);
    }
    ASSERT_EQ(f.scene.history.size(), 1u) << c.what;
    testing::expect_undo_redo_exact(f.scene, before);
  }
}

}  // namespace
}  // namespace svgscene
