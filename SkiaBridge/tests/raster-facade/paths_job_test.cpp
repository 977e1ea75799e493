// The raster facade's paths job driven through its own interface: rebuilding
// its scene and undo bridge when a document is adopted, and steps that change
// layers and the scene together.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "platform/main_queue.h"
#include "raster-engine/history/clipping_flatness_change.h"
#include "raster-engine/paths/path_records.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// The tests compare path data as text, so these strings must be in exactly the form that
// pathDataFor hands back.
constexpr const char* kSquare = "M2,2L12,2L12,12L2,12z";
constexpr const char* kTriangle = "M1,1L15,1L8,14z";

class PathsJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  void TearDown() override { platform::drain_main_queue(); }
  // This may be called again on the same model: each call puts a new 16 by 16 document in place of
  // the last.
  void open() {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(16, 16, 72, 3, 1, 0xFFFFFF, &error)) << error;
  }
  PathsJob& job() { return model_->pathsJob(); }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  // Tests compare this count before and after an action rather than with a fixed number, so labels
  // already in the history do not matter.
  std::size_t steps() const { return model_->historyLabels().size(); }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(PathsJobTest, adoption_rebuilds_the_scene_and_its_bridge_from_the_paths_text) {
  // With no document there is no scene, and node id 0 stands for no node; ids looked up later are
  // checked against that 0.
  EXPECT_EQ(job().scene(), nullptr);
  EXPECT_TRUE(job().list().empty());
  EXPECT_EQ(job().rootNodeId(), 0u);
  open();

  struct Case {
    const char* name;
    std::vector<photodoc::PathRecord> records;
    const char* active;
  };
  const Case cases[] = {
      {"the work path wins", {{"path-1", "A", "saved", kSquare}, {"path-2", "W", "work", kTriangle}}, "path-2"},
      {"else the first path", {{"path-4", "A", "saved", kSquare}, {"path-2", "B", "clipping", kTriangle}}, "path-4"},
      {"no paths, no active path", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The paths text below is replaced without a history step, so steps recorded against the
    // previous scene are dropped first.
    model_->history().clear();
    // Without records the text is left empty, and adoption itself has to write the empty scene
    // into the document, as checked below.
    doc().paths_svg = c.records.empty() ? std::string() : photodoc::paths_scene_markup(c.records);
    // An active path of the document before is forgotten.
    job().setActivePathId("path-9");
    // Adoption reads paths_svg, so the text has to be in place before this call. It also chooses
    // the active path: in the first case the work path wins although it is second in the list.
    job().documentAdopted();
    ASSERT_NE(job().scene(), nullptr);
    EXPECT_EQ(job().activePathId(), c.active);
    if (c.records.empty()) EXPECT_EQ(doc().paths_svg, photodoc::empty_paths_scene());
    const std::vector<WexoDivuzPathInfo> listed = job().list();
    ASSERT_EQ(listed.size(), c.records.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i].pathId, c.records[i].id);
      EXPECT_EQ(listed[i].isActive, c.records[i].id == c.active);
      EXPECT_NE(job().nodeIdFor(c.records[i].id), 0u);
    }
    EXPECT_EQ(job().nodeIdFor("path-9"), 0u);

    // The new scene reports to this model once: a bare commit is one step
    // and is written back into the document.
    const std::size_t before = steps();
    // The returned value is the new path's id, and an empty one means that nothing was created.
    const std::string created = job().createPathWithData(kSquare, "", "Fresh", "");
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(model_->undoLabel(), "New Path");
    EXPECT_EQ(job().pathDataFor(created), kSquare);
    EXPECT_EQ(photodoc::parse_paths_scene(doc().paths_svg).size(), c.records.size() + 1);
  }
}

TEST_F(PathsJobTest, a_paths_step_keeps_layer_and_scene_changes_together_or_makes_none) {
  // The first four flags say what the two callbacks do and answer; made is the expected result. A
  // step needs both sides to accept and at least one of them to change something.
  struct Case {
    const char* name;
    bool rasterChanges;
    bool rasterAccepts;
    bool sceneChanges;
    bool sceneAccepts;
    bool made;
  };
  const Case cases[] = {
      {"both change", true, true, true, true, true},
      {"only the layers change", true, true, false, true, true},
      {"only the scene changes", false, true, true, true, true},
      {"nothing changes", false, true, false, true, false},
      {"the layer side refuses", true, false, true, true, false},
      {"the scene side refuses", true, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own document, so the flatness starts at 0.0 and no path is left from the
    // case before.
    open();
    const std::string id = job().createPathWithData(kSquare, "", "P", "");
    ASSERT_FALSE(id.empty());
    const std::string textBefore = doc().paths_svg;
    const std::size_t before = steps();

    // Each side gets its own transaction and answers whether it accepts. A false from either one
    // must cancel both, including changes that a callback has already applied.
    const bool made = job().runStep(
        "Combined",
        [&](photodoc::PixelTx& tx) {
          // The change carries its old and new values, 0.0 and 3.0, which is why undo can be
          // checked against exactly 0.0 below.
          if (c.rasterChanges) tx.apply(std::make_unique<photodoc::ClippingFlatnessChange>(0.0, 3.0));
          return c.rasterAccepts;
        },
        [&](svgscene::Transaction& txn) {
          if (c.sceneChanges) txn.set_attr(job().nodeIdFor(id), "d", std::string_view(kTriangle));
          return c.sceneAccepts;
        });
    EXPECT_EQ(made, c.made);
    // A refused case expects the starting values. When the scene side refuses, for example, the
    // layer callback has applied 3.0, yet the flatness must read 0.0 again.
    const double flatnessAfter = c.made && c.rasterChanges ? 3.0 : 0.0;
    const std::string dataAfter = c.made && c.sceneChanges ? kTriangle : kSquare;
    EXPECT_EQ(doc().clipping_flatness, flatnessAfter);
    EXPECT_EQ(job().pathDataFor(id), dataAfter);
    if (!c.made) {
      EXPECT_EQ(steps(), before);
      // Comparing the whole text also catches leftovers that the one path's data would not show.
      EXPECT_EQ(doc().paths_svg, textBefore);
      continue;
    }
    // One step, not one for the layers and another for the scene.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(model_->undoLabel(), "Combined");
    // A single undo has to bring back both the flatness and the scene text, and a single redo both
    // new values.
    ASSERT_TRUE(model_->undo());
    EXPECT_EQ(doc().clipping_flatness, 0.0);
    EXPECT_EQ(doc().paths_svg, textBefore);
    ASSERT_TRUE(model_->redo());
    EXPECT_EQ(doc().clipping_flatness, flatnessAfter);
    EXPECT_EQ(job().pathDataFor(id), dataAfter);
  }
}

}  // namespace

}  // namespace skiabridge
