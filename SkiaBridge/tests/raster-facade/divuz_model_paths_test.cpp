// The raster facade's paths scene, path list, path commands, shape layers
// and vector masks, and how their steps share one History with pixel edits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-engine/paths/path_records.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// A square from 2 to 12. Several tests compare stored path data with this text as a string, so its
// exact spelling matters as well as its shape.
constexpr const char* kSquare = "M2,2L12,2L12,12L2,12z";
constexpr const char* kTriangle = "M1,1L15,1L8,14z";

// Drives path commands through the model and checks them from two sides: the path records in the
// document's paths text, and the history's labels and step count. records(), steps() and state()
// are the readers for this. Tests that expect a command to act on paths must call open() or
// adoptDocument first, as there is no scene before that.
class DivuzModelPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    // The callback captures the fixture, so it must not run after the fixture is gone; TearDown
    // drains the main queue in time.
    model_->setDocumentDidChange([this] { ++changes_; });
  }
  void TearDown() override { platform::drain_main_queue(); }
  // The mode is passed on as a number. Shape layers made with 3 get three planes; the mode test
  // passes the other values.
  void open(int mode = 3) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(16, 16, 72, mode, 1, 0xFFFFFF, &error)) << error;
  }
  // Parses the document's text instead of asking the live scene, so a scene change that was not
  // written back to the document would show up here.
  std::vector<photodoc::PathRecord> records() const {
    return photodoc::parse_paths_scene(model_->divuzDocument()->paths_svg);
  }
  // Counts the entries of the history list. Comparing it before and after a command shows how many
  // steps the command took.
  std::size_t steps() const { return model_->historyLabels().size(); }
  photodoc::Layer* layer(std::uint64_t id) const { return model_->divuzDocument()->layers.find(id); }

  // Everything an undo must bring back: the tree, layer properties, planes
  // and the paths text.
  std::string state() const {
    // Joins the compared parts into one string, so two states can be checked with a single
    // comparison. Layer masks and the selection are not part of it, so differences there would go
    // unnoticed.
    const photodoc::DivuzDocument& doc = *model_->divuzDocument();
    std::string out = doc.paths_svg + "|" + doc.clipping_path + "|" + std::to_string(doc.active_layer) + "\n";
    doc.layers.for_each([&](const photodoc::Layer& l) {
      // A missing mask path is written as "-". A missing fill becomes 0x1000000, one above the
      // largest 24-bit colour, so it cannot be mistaken for white, 0xFFFFFF.
      out += std::to_string(l.id) + ":" + l.name + ":" + l.vectorMaskPathId.value_or("-") +
             (l.vectorMaskEnabled ? "+" : "!") + std::to_string(l.shapeFill.value_or(0x1000000)) + ":";
      if (l.is_pixel()) {
        const auto& p = static_cast<const photodoc::PixelLayer&>(l);
        for (const photodoc::Plane8& plane : p.planes) {
          // Copies row by row and takes just cols bytes of each, so bytes between the end of one
          // row and the start of the next cannot make equal planes differ.
          for (int r = 0; r < plane.rows; ++r) out.append(reinterpret_cast<const char*>(plane.row(r)), plane.cols);
        }
        // A pixel layer may have no alpha plane, or one without data; neither adds anything to the
        // text.
        if (p.alpha && p.alpha->has_data()) {
          for (int r = 0; r < p.alpha->rows; ++r) {
            out.append(reinterpret_cast<const char*>(p.alpha->row(r)), p.alpha->cols);
          }
        }
      }
      out += "\n";
    });
    return out;
  }

  std::shared_ptr<WexoDivuzModel> model_;
  int changes_ = 0;
};

TEST_F(DivuzModelPathsTest, adoption_builds_the_scene_and_picks_the_active_path) {
  // Before any document is adopted the scene is null and the list is empty; neither call fails.
  EXPECT_EQ(model_->pathsJob().scene(), nullptr);
  EXPECT_TRUE(model_->pathsJob().list().empty());
  open();
  ASSERT_NE(model_->pathsJob().scene(), nullptr);
  EXPECT_EQ(model_->divuzDocument()->paths_svg, photodoc::empty_paths_scene());
  EXPECT_EQ(model_->pathsJob().activePathId(), "");
  // The root node exists even when the document has no paths, so there is a parent for the first
  // one.
  EXPECT_NE(model_->pathsJob().rootNodeId(), 0u);

  struct Case {
    // Documents to adopt and the path that must become active. A work path wins although it comes
    // second; without one the first in order wins, path-4 before path-2, whatever the numbers;
    // with no paths the id is empty.
    std::vector<photodoc::PathRecord> records;
    const char* active;
  };
  const Case cases[] = {
      {{{"path-1", "A", "saved", kSquare}, {"path-2", "W", "work", kSquare}}, "path-2"},
      {{{"path-4", "A", "saved", kSquare}, {"path-2", "B", "saved", kSquare}}, "path-4"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 16, 16, false);
    // The text has to be in place before adoption, because that is when the scene is built from
    // it.
    doc->paths_svg = photodoc::paths_scene_markup(c.records);
    // The same model adopts all three documents in turn, so the last case also shows that path-4
    // does not stay active from the one before.
    model_->adoptDocument(doc);
    EXPECT_EQ(model_->pathsJob().activePathId(), c.active);
  }
}

TEST_F(DivuzModelPathsTest, scene_commits_become_labelled_steps_that_undo_the_paths_text) {
  open();
  const std::string before = model_->divuzDocument()->paths_svg;
  // Empty kind, name and label select the defaults: a saved path, the next free "Path 1" and the
  // step "New Path".
  const std::string id = model_->pathsJob().createPathWithData(kSquare, "", "", "");
  ASSERT_EQ(id, "path-1");
  EXPECT_EQ(model_->undoLabel(), "New Path");
  EXPECT_EQ(records().at(0), (photodoc::PathRecord{"path-1", "Path 1", "saved", kSquare}));
  EXPECT_EQ(model_->pathsJob().activePathId(), "path-1");

  // A bare scene transaction, as the canvas makes them.
  svgscene::Scene& scene = *model_->pathsJob().scene();
  {
    svgscene::Transaction txn = scene.begin("Move Anchor");
    // Scene attributes are set on node ids, so the path id is translated first.
    txn.set_attr(model_->pathsJob().nodeIdFor(id), "d", std::string_view(kTriangle));
    scene.commit(txn);
  }
  EXPECT_EQ(model_->undoLabel(), "Move Anchor");
  EXPECT_EQ(model_->pathsJob().pathDataFor(id), kTriangle);
  {
    // A commit without a label still makes a step, which is then called "Path".
    svgscene::Transaction txn = scene.begin("");
    txn.set_attr(model_->pathsJob().nodeIdFor(id), "d", std::string_view(kSquare));
    scene.commit(txn);
  }
  EXPECT_EQ(model_->undoLabel(), "Path");
  // The data went square, triangle, square. Two undos pass the triangle and reach the first
  // square, the redo gives the triangle again, and two more undos also remove the path itself.
  ASSERT_TRUE(model_->undo());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->pathsJob().pathDataFor(id), kSquare);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(model_->pathsJob().pathDataFor(id), kTriangle);
  ASSERT_TRUE(model_->undo());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->divuzDocument()->paths_svg, before);
  // The change callback is checked after draining, so notifications that wait on the main queue
  // are counted too.
  platform::drain_main_queue();
  EXPECT_GT(changes_, 0);
}

TEST_F(DivuzModelPathsTest, node_lookups_see_only_direct_path_children) {
  open();
  const std::string id = model_->pathsJob().createPathWithData(kSquare, "", "", "");
  // Guides live in the same scene and make history steps as paths do, so the path lookups have to
  // leave them out.
  ASSERT_TRUE(model_->pathsJob().createRulerGuide("h", 120));
  EXPECT_EQ(model_->undoLabel(), "Create Guide");
  EXPECT_NE(model_->pathsJob().nodeIdFor(id), 0u);
  EXPECT_EQ(model_->pathsJob().nodeIdFor(""), 0u);
  // The guides' group has an id in the scene but is not a path, so it gives 0 just like an unknown
  // id.
  EXPECT_EQ(model_->pathsJob().nodeIdFor("wexo_guides_layer"), 0u);
  EXPECT_EQ(records().size(), 1u);
  // A model without a document has no scene to put a guide in, so the call reports false.
  auto empty = WexoDivuzModel::create();
  EXPECT_FALSE(empty->pathsJob().createRulerGuide("h", 120));
}

TEST_F(DivuzModelPathsTest, work_paths_replace_each_other_in_one_step) {
  open();
  ASSERT_EQ(model_->pathsJob().createPathWithData(kSquare, "work", "", ""), "path-1");
  // A document keeps one work path, so the second takes the place of the first. It gets the new id
  // path-2, as path-1 is not used again while it is being replaced.
  ASSERT_EQ(model_->pathsJob().createPathWithData(kTriangle, "work", "", "Pen"), "path-2");
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (photodoc::PathRecord{"path-2", "Work Path", "work", kTriangle}));
  // Two creations, two steps: removing the old path belongs to the step that adds the new one, and
  // one undo brings path-1 back.
  EXPECT_EQ(steps(), 2u);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(records().at(0).id, "path-1");
}

TEST_F(DivuzModelPathsTest, names_with_markup_characters_survive_the_scene) {
  open();
  // The last name already looks escaped. If its ampersand were not escaped once more, it would
  // come back as R&D.
  for (const std::string name : {"R&D", "a<b>", "say \"hi\"", "R&amp;D"}) {
    const std::string id = model_->pathsJob().createPathWithData(kSquare, "saved", name, "");
    ASSERT_FALSE(id.empty());
    bool found = false;
    for (const WexoDivuzPathInfo& info : model_->pathsJob().list()) found = found || (info.pathId == id && info.name == name);
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(DivuzModelPathsTest, list_commands_record_their_labels) {
  open();
  const std::string work = model_->pathsJob().createPathWithData(kSquare, "work", "", "");
  // Saving a work path keeps its id and data; the kind changes, and an empty name is replaced by
  // the next default one.
  ASSERT_TRUE(model_->pathsJob().savePath(work, ""));
  EXPECT_EQ(model_->undoLabel(), "Save Path");
  EXPECT_EQ(records().at(0), (photodoc::PathRecord{work, "Path 1", "saved", kSquare}));

  const std::size_t before = steps();
  // Renaming to the current name counts as success but leaves no step, so History does not fill
  // with entries that change nothing.
  EXPECT_TRUE(model_->pathsJob().renamePath(work, "Path 1"));
  EXPECT_EQ(steps(), before);
  // An empty name is refused, unlike in createPathWithData and savePath, where it asks for a
  // default.
  EXPECT_FALSE(model_->pathsJob().renamePath(work, ""));
  ASSERT_TRUE(model_->pathsJob().renamePath(work, "Outline"));
  EXPECT_EQ(model_->undoLabel(), "Rename Path");

  const std::string copy = model_->pathsJob().duplicatePath(work);
  EXPECT_EQ(model_->undoLabel(), "Duplicate Path");
  // Copying a copy gives "Outline copy" again, not "Outline copy copy". Names may therefore
  // repeat, and paths must be told apart by id.
  const std::string copy2 = model_->pathsJob().duplicatePath(copy);
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].name, "Outline copy");
  EXPECT_EQ(r[2].name, "Outline copy");
  EXPECT_EQ(model_->pathsJob().activePathId(), copy2);
  EXPECT_EQ(model_->pathsJob().duplicatePath("path-99"), "");

  ASSERT_TRUE(model_->pathsJob().setClippingPath(work, 0.5));
  EXPECT_EQ(model_->undoLabel(), "Clipping Path");
  EXPECT_EQ(model_->pathsJob().clippingPathName(), "Outline");
  auto info = model_->pathsJob().list().at(0);
  // A clipping path still counts as saved: being the clipping path is an addition, not a different
  // state.
  EXPECT_TRUE(info.isClipping && info.isSaved);
  // An empty id means no clipping path. The former one goes back to the kind saved, and the
  // flatness is stored all the same.
  ASSERT_TRUE(model_->pathsJob().setClippingPath("", 2.5));
  EXPECT_EQ(model_->pathsJob().clippingPathName(), "");
  EXPECT_EQ(records().at(0).kind, "saved");
  EXPECT_EQ(model_->pathsJob().clippingFlatness(), 2.5);
  // The flatness comes back with the step.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->pathsJob().clippingFlatness(), 0.5);
  EXPECT_EQ(model_->pathsJob().clippingPathName(), "Outline");
  // A negative flatness is raised to 0 instead of being refused.
  ASSERT_TRUE(model_->pathsJob().setClippingPath("", -3));
  EXPECT_EQ(model_->pathsJob().clippingFlatness(), 0.0);

  // Deleting a path that is not active leaves the active one alone.
  ASSERT_TRUE(model_->pathsJob().deletePath(copy));
  EXPECT_EQ(model_->undoLabel(), "Delete Path");
  EXPECT_FALSE(model_->pathsJob().deletePath(copy));
  EXPECT_EQ(model_->pathsJob().activePathId(), copy2);
  // Deleting the active path leaves none active, even though "Outline" is still in the list; no
  // other path moves up.
  ASSERT_TRUE(model_->pathsJob().deletePath(copy2));
  EXPECT_EQ(model_->pathsJob().activePathId(), "");
}

TEST_F(DivuzModelPathsTest, an_unnamed_clipping_path_reports_its_id) {
  open();
  const std::string id = model_->pathsJob().createPathWithData(kSquare, "work", "", "");
  // Clears the name directly through the attribute, because renamePath refuses an empty one.
  ASSERT_TRUE(model_->pathsJob().setPathAttribute(id, "data-bq-name", "", ""));
  ASSERT_TRUE(model_->pathsJob().setClippingPath(id, 0));
  EXPECT_EQ(records().at(0).kind, "clipping");
  // With no name to show, the id stands in, so an empty result keeps its meaning of no clipping
  // path.
  EXPECT_EQ(model_->pathsJob().clippingPathName(), id);
}

TEST_F(DivuzModelPathsTest, shape_layers_are_one_step_with_their_path) {
  open();
  // The top byte of the colour is dropped: 0x7F336699 is stored as 0x336699. The empty label gives
  // the step the name "Pen".
  const std::string id = model_->pathsJob().createShapeLayerWithPathData(kSquare, 0x7F336699, "");
  ASSERT_EQ(id, "path-1");
  EXPECT_EQ(model_->undoLabel(), "Pen");
  EXPECT_EQ(steps(), 1u);
  // Points into the document's layer tree, so it is used only up to the undo below, which takes
  // the layer out.
  photodoc::Layer* shape = model_->activeLayer();
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->name, "Shape 1");
  EXPECT_EQ(shape->vectorMaskPathId.value_or(""), id);
  EXPECT_EQ(shape->shapeFill.value_or(0), 0x336699u);
  ASSERT_TRUE(shape->is_pixel());
  EXPECT_EQ(static_cast<photodoc::PixelLayer*>(shape)->planes.size(), 3u);
  const WexoDivuzPathInfo info = model_->pathsJob().list().at(0);
  EXPECT_EQ(info.name, "Shape 1 Shape Path");
  EXPECT_TRUE(info.isVectorMask);
  // The link can be read both ways: the layer names its path, and the path's entry names the
  // layer.
  EXPECT_EQ(info.vectorMaskLayerId, shape->id);
  EXPECT_EQ(model_->pathsJob().activePath()->pathId, id);

  // One undo takes both layer and path away, leaving the Background; a path left without its layer
  // would show in the records.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->layerCount(), 1);
  EXPECT_TRUE(records().empty());
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(model_->layerCount(), 2);
  EXPECT_EQ(records().size(), 1u);

  // Without path data nothing is made, and the empty id is the sign of failure.
  EXPECT_EQ(model_->pathsJob().createShapeLayerWithPathData("", -1, ""), "");
  // An id that no path has may be set, but activePath() then finds nothing and returns an empty
  // optional.
  model_->pathsJob().setActivePathId("path-9");
  EXPECT_FALSE(model_->pathsJob().activePath().has_value());
}

TEST_F(DivuzModelPathsTest, shape_layers_follow_the_mode) {
  struct Case {
    int mode;
    bool made;
    std::size_t planes;
  };
  // The numbers are document modes. 1 and 4 give layers with one and four planes; 0 and 2 are
  // refused.
  const Case cases[] = {{1, true, 1}, {4, true, 4}, {0, false, 0}, {2, false, 0}};
  for (const Case& c : cases) {
    // Each round opens a new document, so the step count is taken afterwards and not carried over.
    open(c.mode);
    const std::size_t before = steps();
    // A fill of -1 means no fill colour, which the layer stores as an absent value.
    const std::string id = model_->pathsJob().createShapeLayerWithPathData(kSquare, -1, "Rectangle");
    EXPECT_EQ(!id.empty(), c.made) << c.mode;
    if (!c.made) {
      // A refused shape layer must leave nothing behind, not even an empty history step.
      EXPECT_EQ(steps(), before);
      continue;
    }
    auto* shape = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
    EXPECT_EQ(shape->planes.size(), c.planes);
    EXPECT_FALSE(shape->shapeFill.has_value());
    EXPECT_EQ(model_->undoLabel(), "Rectangle");
  }
}

TEST_F(DivuzModelPathsTest, deleting_paths_takes_their_vector_masks_in_the_same_step) {
  open();
  const std::string a = model_->pathsJob().createPathWithData(kSquare, "", "A", "");
  const std::string b = model_->pathsJob().createPathWithData(kTriangle, "", "B", "");
  std::string error;
  const std::uint64_t l1 = model_->layers().newLayer("", "normal", 255, &error);
  const std::uint64_t l2 = model_->layers().newLayer("", "normal", 255, &error);
  ASSERT_TRUE(model_->pathsJob().setVectorMask(l1, a, "", &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Add Vector Mask");
  ASSERT_TRUE(model_->pathsJob().setVectorMask(l2, a, "", &error)) << error;

  // One path used by two layers: one step, one undo.
  std::size_t before = steps();
  // Both layers point at this path. Their links are cleared in the same step, since a mask would
  // otherwise name a path that no longer exists.
  ASSERT_TRUE(model_->pathsJob().deletePath(a));
  EXPECT_EQ(steps(), before + 1);
  EXPECT_FALSE(layer(l1)->vectorMaskPathId.has_value());
  EXPECT_FALSE(layer(l2)->vectorMaskPathId.has_value());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(layer(l1)->vectorMaskPathId.value_or(""), a);
  EXPECT_EQ(layer(l2)->vectorMaskPathId.value_or(""), a);

  // Moves the second layer to path b, so the next deletion has to clear a different link on each
  // layer.
  ASSERT_TRUE(model_->pathsJob().setVectorMask(l2, b, "", &error));
  before = steps();
  // The unknown id in the middle is skipped and the paths on either side of it are still deleted.
  ASSERT_TRUE(model_->pathsJob().deletePaths({a, "path-77", b}));
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(model_->undoLabel(), "Delete Paths");
  EXPECT_TRUE(records().empty());
  EXPECT_FALSE(layer(l1)->vectorMaskPathId.has_value());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(records().size(), 2u);
  EXPECT_EQ(layer(l1)->vectorMaskPathId.value_or(""), a);
  EXPECT_EQ(layer(l2)->vectorMaskPathId.value_or(""), b);
  // When none of the ids exists there is nothing to do, which is reported as false.
  EXPECT_FALSE(model_->pathsJob().deletePaths({"path-77", "path-78"}));

  // Holds a transaction open on the same history, and deletePaths refuses to start another. It
  // comes last because it stays open until the test ends.
  photodoc::PixelTx open(model_->history(), *model_->divuzDocument(), "Open");
  EXPECT_FALSE(model_->pathsJob().deletePaths({a, b}));
}

TEST_F(DivuzModelPathsTest, vector_mask_commands_report_their_sentences) {
  std::string error;
  EXPECT_FALSE(model_->pathsJob().setVectorMask(1, "path-1", "", &error));
  EXPECT_EQ(error, "There is no raster document.");
  open();
  const std::string a = model_->pathsJob().createPathWithData(kSquare, "", "", "");
  struct Case {
    // Each row has a single fault: an unknown layer with a real path, a real layer with an unknown
    // path, then a removal where there is no mask.
    std::uint64_t layer;
    const char* path;
    const char* sentence;
  };
  const std::uint64_t background = model_->layers().activeLayerId();
  const Case cases[] = {{999, "path-1", "layer not found"},
                        {background, "path-5", "no path has the id 'path-5'"},
                        {background, "", "'Background' has no vector mask"}};
  for (const Case& c : cases) {
    // Cleared in every round, so a sentence from the round before cannot pass for a new one.
    error.clear();
    EXPECT_FALSE(model_->pathsJob().setVectorMask(c.layer, c.path, "", &error));
    EXPECT_EQ(error, c.sentence);
  }
  // A given label replaces the default "Add Vector Mask".
  ASSERT_TRUE(model_->pathsJob().setVectorMask(background, a, "Link", &error));
  EXPECT_EQ(model_->undoLabel(), "Link");
  ASSERT_TRUE(model_->pathsJob().enableVectorMask(background, false, &error));
  EXPECT_EQ(model_->undoLabel(), "Disable Vector Mask");
  // An empty path id removes the mask. The same call was refused in the table above, when the
  // layer had none yet.
  ASSERT_TRUE(model_->pathsJob().setVectorMask(background, "", "", &error));
  EXPECT_EQ(model_->undoLabel(), "Delete Vector Mask");
}

TEST_F(DivuzModelPathsTest, a_mixed_sequence_undoes_and_redoes_to_identical_states) {
  open();
  // Starts with the opened document, so states[i] is the state after i commands and states[0] is
  // where the undos must end.
  std::vector<std::string> states{state()};
  // Checks one command and records its result. The ASSERT leaves just this lambda, so after a
  // failure the test goes on with one state fewer.
  auto did = [&](bool ok) {
    ASSERT_TRUE(ok);
    states.push_back(state());
  };
  const std::string shape = model_->pathsJob().createShapeLayerWithPathData(kSquare, 0xFF0000, "Pen");
  did(!shape.empty());
  const std::string a = model_->pathsJob().createPathWithData(kTriangle, "", "", "");
  did(!a.empty());
  const std::string b = model_->pathsJob().createPathWithData(kSquare, "work", "", "");
  did(!b.empty());
  // Deletes the triangle and the shape layer's own path, so the layer loses its vector mask but
  // stays in the tree, with its pixels.
  did(model_->pathsJob().deletePaths({a, shape}));
  std::string error;
  // Into the shape layer's own (transparent) pixels.
  did(model_->pathsJob().strokePath(b, 2, 0x00FF00, &error));
  did(model_->pathsJob().renamePath(b, "Edge"));
  did(model_->pathsJob().setClippingPath(b, 1));
  // Seven commands after the opening state make eight entries, so both loops below take seven
  // steps.
  const std::size_t n = states.size();
  // If a command changed nothing visible, the undo check for it would pass without proving
  // anything, so neighbouring states have to differ.
  for (std::size_t i = 1; i < n; ++i) EXPECT_NE(states[i], states[i - 1]) << "step " << i << " changed nothing";
  // Stops at 1, as the body reads states[i - 1]; the unsigned counter would wrap if it went below
  // 0.
  for (std::size_t i = n - 1; i > 0; --i) {
    ASSERT_TRUE(model_->undo());
    EXPECT_EQ(state(), states[i - 1]) << "after undo to " << i - 1;
  }
  for (std::size_t i = 1; i < n; ++i) {
    ASSERT_TRUE(model_->redo());
    EXPECT_EQ(state(), states[i]) << "after redo to " << i;
  }
}

TEST_F(DivuzModelPathsTest, masks_naming_no_path_are_cleared_on_adoption) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 16, 16, false);
  doc->paths_svg = photodoc::paths_scene_markup({{"path-1", "A", "saved", kSquare}});
  // Points every layer at path-7, while the scene holds only path-1. Adoption has to drop such
  // links, as there is no path they could follow.
  doc->layers.for_each([](photodoc::Layer& l) { l.vectorMaskPathId = "path-7"; });
  model_->adoptDocument(doc);
  model_->divuzDocument()->layers.for_each(
      [](const photodoc::Layer& l) { EXPECT_FALSE(l.vectorMaskPathId.has_value()); });
}

}  // namespace

}  // namespace skiabridge

#include "raster-engine/layers/layer_deletion.h"
#include "raster-engine/layers/layer_duplication.h"

namespace skiabridge {
namespace {

TEST_F(DivuzModelPathsTest, copies_of_shape_layers_get_their_own_moved_path_in_the_same_step) {
  open();
  const std::string source = model_->pathsJob().createShapeLayerWithPathData(kSquare, 0x00FF00, "");
  const std::uint64_t shape = model_->layers().activeLayerId();
  const std::size_t before = steps();
  std::string error;
  // The offsets 2 and 1 are given twice: here for the path copies, and inside the callback for the
  // layer. They must agree, or the mask would no longer lie over its pixels.
  const std::uint64_t copy = model_->pathsJob().duplicateInOneStep(
      "Duplicate Layer", 2, 1,
      [&](photodoc::PixelTx& tx, std::vector<std::uint64_t>& made, std::string* e) {
        // The callback works in the transaction it is given and does not open its own; that is how
        // layer and path end up in one step.
        const std::uint64_t id =
            photodoc::layer_ops::duplicate_layer(*model_->divuzDocument(), tx, shape, "", 2, 1, e);
        // New layer ids are listed here so that their paths can be copied as well. A failed copy
        // gives 0, which must not be listed.
        if (id != 0) made.push_back(id);
        return id;
      },
      "The layer could not be duplicated.", &error);
  ASSERT_NE(copy, 0u) << error;
  EXPECT_EQ(steps(), before + 1);
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].name, layer(copy)->name + " Shape Path");
  // The kind is built from the copy's id, so the new path belongs to the copy and not to the
  // source layer.
  EXPECT_EQ(r[1].kind, photodoc::vector_mask_kind(copy));
  // Both coordinates move by the offset: x from 2..12 to 4..14 and y from 2..12 to 3..13. Parsing
  // and writing the data again evens out the spelling before the comparison.
  EXPECT_EQ(photodoc::path_geometry_data(photodoc::parse_path_geometry(r[1].data)), "M4,3L14,3L14,13L4,13z");
  EXPECT_EQ(layer(copy)->vectorMaskPathId.value_or(""), r[1].id);
  // The source keeps its own path; if they shared one, editing the copy would change the original
  // too.
  EXPECT_EQ(layer(shape)->vectorMaskPathId.value_or(""), source);
  EXPECT_EQ(model_->pathsJob().activePathId(), r[1].id);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(records().size(), 1u);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(records().size(), 2u);

  error.clear();
  // The callback fails without setting an error, so the sentence passed as fallback is reported.
  EXPECT_EQ(model_->pathsJob().duplicateInOneStep(
                "Duplicate Layer", 0, 0,
                [](photodoc::PixelTx&, std::vector<std::uint64_t>&, std::string*) { return std::uint64_t{0}; },
                "The layer could not be duplicated.", &error),
            0u);
  EXPECT_EQ(error, "The layer could not be duplicated.");
}

TEST_F(DivuzModelPathsTest, deleting_a_group_takes_the_paths_of_its_shape_layers_in_the_same_step) {
  open();
  std::string error;
  const std::uint64_t group = model_->layers().newGroup("", &error);
  ASSERT_NE(group, 0u) << error;
  // Both shape layers are made after the group, so that they go into it, while the path "Kept"
  // belongs to no layer.
  const std::string p1 = model_->pathsJob().createShapeLayerWithPathData(kSquare, 0xFF0000, "");
  const std::string p2 = model_->pathsJob().createShapeLayerWithPathData(kTriangle, 0x0000FF, "");
  const std::string kept = model_->pathsJob().createPathWithData(kSquare, "", "Kept", "");
  ASSERT_EQ(records().size(), 3u);
  const std::size_t before = steps();
  // The list names just the group. The paths to remove belong to layers inside it, so they have to
  // be collected from its contents as well.
  ASSERT_TRUE(model_->pathsJob().deleteInOneStep(
      "Delete Layer", {group},
      [&](photodoc::PixelTx& tx, std::string* e) {
        return photodoc::layer_ops::delete_layer(*model_->divuzDocument(), tx, group, e);
      },
      "The layer could not be deleted.", &error))
      << error;
  EXPECT_EQ(steps(), before + 1);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].id, kept);
  // One undo brings back the group and both shape paths, as they were removed in the same step.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(records().size(), 3u);
  EXPECT_NE(layer(group), nullptr);
  (void)p1;
  (void)p2;
}

}  // namespace
}  // namespace skiabridge
