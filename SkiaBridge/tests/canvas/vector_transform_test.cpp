// The transform job of the vector facade, driven through its own interface:
// the one live preview it holds, and commits that answer the resulting
// elements, copies made through the edit job.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/edit.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/element_bounds.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Checks the transforms job by comparing drawn boxes, attributes and undo labels before and after
// a step. Most tests build a fresh model from an SVG string, work out the expected result from the
// untouched document, run the step as a commit, a preview or both, and compare. Clones get the
// most attention: a use element already follows its original, so a step that selects both must not
// add its change a second time. This string is the shared document of the simpler tests, two
// separate 10 by 10 rects with nids 1 and 2.
const std::string kTwo = in_layer(
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"20\" y=\"0\" width=\"10\" height=\"10\"/>");

TEST(VectorTransform, one_preview_at_a_time_and_whatever_ends_it_rolls_it_back) {
  struct Case {
    const char* what;
    // Receives the model while the preview on b is open, and must leave it with no preview,
    // whether it asks for that directly or does something else that ends it.
    std::function<void(ModelFixture&)> end;
  } cases[] = {
      {"closePreview", [](ModelFixture& f) { f.model.transforms().closePreview(); }},
      {"a commit", [](ModelFixture& f) { f.model.transforms().moveSelection({"2"}, 1, 0, false, std::nullopt); }},
      {"resetting the history", [](ModelFixture& f) { f.model.resetUndo(); }},
      {"a new master", [](ModelFixture& f) { f.model.loadMasterSVG(korvi::testing::svg_document(kTwo)); }},
  };
  for (const Case& c : cases) {
    ModelFixture f(kTwo);
    VectorTransform& transforms = f.model.transforms();
    // A move by (0, 0) is refused with false, so a caller can't take the return value for an open
    // preview.
    EXPECT_FALSE(transforms.movePreview({"1"}, 0, 0)) << "no move, no preview";
    ASSERT_TRUE(transforms.transformPreview({"1"}, "rotate", 100, 100, 90, std::nullopt, 4));
    EXPECT_TRUE(f.has("a", "transform"));
    // The second preview takes the other rect on purpose: if the first were not rolled back, a
    // would keep its rotation and the next check would show it.
    ASSERT_TRUE(transforms.movePreview({"2"}, 3, 4));
    EXPECT_FALSE(f.has("a", "transform")) << "the second preview replaced the first";
    EXPECT_EQ(f.attr("b", "transform"), "matrix(1,0,0,1,3,4)");
    c.end(f);
    EXPECT_FALSE(transforms.hasPreview()) << c.what;
    EXPECT_FALSE(f.has("a", "transform")) << c.what;
    // Compared by value and not by absence, because the commit case really moves b by (1, 0) and
    // may leave a transform of its own. What must be gone is the previewed (3, 4), also as a part
    // of the committed move.
    EXPECT_NE(f.attr("b", "transform"), "matrix(1,0,0,1,3,4)") << c.what;
    // A preview may not surface in the history, so no label may contain the word.
    for (const std::string& label : f.model.undoStackLabels()) EXPECT_EQ(label.find("preview"), std::string::npos);
  }
  ModelFixture f(kTwo);
  f.model.transforms().closePreview();
  EXPECT_FALSE(f.model.transforms().hasPreview()) << "closing without a preview is harmless";
}

// A dialog's live preview stays on the canvas while a palette reads the
// document, and the text read or saved never holds it.
TEST(VectorTransform, saving_writes_the_document_without_the_preview_and_leaves_the_preview_open) {
  ModelFixture f(kTwo);
  const std::optional<std::string> plain = f.model.serializeMasterForSave();
  // Needed before the comparisons below: two empty optionals are equal, so without it they would
  // pass even if nothing were ever serialized.
  ASSERT_TRUE(plain);
  VectorTransform& transforms = f.model.transforms();
  ASSERT_TRUE(transforms.movePreview({"2"}, 3, 4));
  EXPECT_EQ(f.model.serializeMasterForSave(), plain) << "the saved text leaves the preview out";
  EXPECT_TRUE(transforms.hasPreview()) << "and the preview stays open";
  // The canvas still holds the previewed matrix after the save, so saving must not close the
  // preview or leave it half undone.
  EXPECT_EQ(f.attr("b", "transform"), "matrix(1,0,0,1,3,4)");
  EXPECT_EQ(f.model.serializeMasterForSave(), plain) << "a second read alike";
  transforms.closePreview();
  EXPECT_FALSE(f.has("b", "transform")) << "closing still rolls the preview back";
  EXPECT_EQ(f.model.serializeMasterForSave(), plain);
  for (const std::string& label : f.model.undoStackLabels()) EXPECT_EQ(label.find("preview"), std::string::npos);
}

TEST(VectorTransform, commits_answer_the_resulting_elements_and_copies_leave_the_sources) {
  ModelFixture f(kTwo);
  VectorTransform& transforms = f.model.transforms();
  EXPECT_TRUE(transforms.moveSelection({"1"}, 0, 0, false, std::nullopt).empty()) << "a move by nothing";
  // A label that is passed in names the undo step. Without one the job uses its own, Move for a
  // move and Transform for a transform commit, as the later checks show.
  EXPECT_EQ(transforms.moveSelection({"1"}, 5, 0, false, "Nudge It"), std::vector<std::string>{"1"});
  EXPECT_EQ(f.model.undoLabel(), "Nudge It");

  // The fourth argument asks for a copy. The answer then holds the nid of the copy instead of the
  // source, and the selection changes to the copy.
  const std::vector<std::string> copies = transforms.moveSelection({"2"}, 0, 10, true, std::nullopt);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NE(copies[0], "2") << "the copy's own nid";
  EXPECT_EQ(f.model.undoLabel(), "Move");
  EXPECT_EQ(f.attr("b", "y"), "0") << "the source stays";
  EXPECT_EQ(f.model.masterSelectionNids(), copies);

  const std::vector<std::string> scaled =
      transforms.transformCommit({"1"}, "scale", 200, 200, 0, std::nullopt, 0, 0, 0, false, false, std::nullopt);
  EXPECT_EQ(scaled, std::vector<std::string>{"1"});
  EXPECT_EQ(f.model.undoLabel(), "Transform");
  // Scales of 100 with no shift and no angle change nothing, so the answer is empty and no step is
  // recorded.
  EXPECT_EQ(transforms.transformEach({"1"}, 100, 100, 0, 0, 0, false, false), std::vector<std::string>{})
      << "an identity Transform Each makes no step";
  // Three steps: the nudge, the copy and the scale. The move by nothing and the identity Transform
  // Each added none.
  EXPECT_EQ(f.model.undoStackLabels().size(), 3u);
  // With the master gone, a commit answers an empty list and a preview answers false.
  f.model.discardMaster();
  EXPECT_TRUE(transforms.moveSelection({"1"}, 1, 1, false, std::nullopt).empty());
  EXPECT_FALSE(transforms.movePreview({"1"}, 1, 1));
}

TEST(VectorTransform, moves_transforms_and_copies_keep_an_area_frame_where_they_put_it) {
  // The frame is narrower than its area box says: a refit would make it 299.
  const std::string art = in_layer(
      "<text id=\"t\" data-wexo-nid=\"1\" x=\"10\" y=\"20\" data-wexo-area=\"300,150\" "
      "data-wexo-area-shape=\"#f\">Hi</text><rect id=\"f\" data-wexo-nid=\"2\" x=\"10.5\" y=\"20.5\" "
      "width=\"199\" height=\"99\" data-wexo-area-text=\"#t\"/>");
  struct Case {
    const char* what;
    std::vector<std::string> (*step)(VectorTransform&);
    // The x of the original frame after the step. A move adds 10 to 10.5 and gives 20.5, a
    // duplicate leaves the source frame at 10.5, and the rotation leaves x as written.
    const char* frame_x;
  } cases[] = {
      {"move", [](VectorTransform& t) { return t.moveSelection({"1"}, 10, 0, false, std::nullopt); }, "20.5"},
      {"duplicate", [](VectorTransform& t) { return t.moveSelection({"1"}, 10, 0, true, "Duplicate"); }, "10.5"},
      {"rotate",
       [](VectorTransform& t) {
         return t.transformCommit({"1"}, "rotate", 100, 100, 90, std::nullopt, -1, 0, 0, false, false, "Rotate");
       },
       "10.5"},
  };
  for (const Case& c : cases) {
    ModelFixture f(art);
    // Only the text's nid is passed in. The frame is reached through the link between the two, and
    // both changes have to share one undo step.
    ASSERT_FALSE(c.step(f.model.transforms()).empty()) << c.what;
    EXPECT_EQ(f.attr("f", "width"), "199") << c.what;
    EXPECT_EQ(f.attr("f", "x"), c.frame_x) << c.what << ": the frame goes with its text";
    EXPECT_EQ(f.model.undoStackLabels().size(), 1u) << c.what;
  }
}

// A clone moved together with its original moves once, as its original
// does, whichever of the two the selection lists first.
TEST(VectorTransform, a_clone_moved_with_its_original_moves_once) {
  // The first clone is drawn at (50, 0) and the one inside the group at (0, 50), both shifted from
  // the original at (0, 0). Selecting the group therefore moves a clone that is not itself in the
  // selection.
  const std::string doc = in_layer(
      "<rect id=\"o\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
      "<use id=\"c\" data-wexo-nid=\"2\" href=\"#o\" x=\"50\"/>"
      "<g id=\"g\" data-wexo-nid=\"3\"><use id=\"gc\" href=\"#o\" y=\"50\"/></g>");
  struct Case {
    const char* what;
    std::vector<std::string> nids;
    std::function<void(ModelFixture&, const std::vector<std::string>&)> move;
  } cases[] = {
      {"Move", {"1", "2", "3"},
       [](ModelFixture& f, const std::vector<std::string>& n) { f.model.transforms().moveSelection(n, 10, 5, false, "Move"); }},
      {"a drag, clone first", {"3", "2", "1"},
       [](ModelFixture& f, const std::vector<std::string>& n) { f.model.transforms().moveSelection(n, 10, 5, false, "Move"); }},
      {"the drag's preview", {"2", "1", "3"},
       [](ModelFixture& f, const std::vector<std::string>& n) { f.model.transforms().movePreview(n, 10, 5); }},
      {"a nudge", {"1", "2", "3"},
       [](ModelFixture& f, const std::vector<std::string>& n) { f.model.edits().nudgeSelection(n, 10, 5); }},
      {"Transform Each", {"2", "1", "3"},
       [](ModelFixture& f, const std::vector<std::string>& n) {
         f.model.transforms().transformEach(n, 100, 100, 10, 5, 0, false, false);
       }},
  };
  for (const Case& c : cases) {
    ModelFixture f(doc);
    c.move(f, c.nids);
    // Bounds are measured on the current scene at each call, so the preview case is checked while
    // its preview is still open.
    const auto box = [&f](const char* id) { return svgscene::visual_bounds(f.scene(), *f.node(id)); };
    EXPECT_DOUBLE_EQ(box("o").x0, 10) << c.what;
    EXPECT_DOUBLE_EQ(box("o").y0, 5) << c.what;
    // The clone starts at x = 50 and gains 10 from its original. A second move of its own would
    // put it at 70.
    EXPECT_DOUBLE_EQ(box("c").x0, 60) << c.what;
    EXPECT_DOUBLE_EQ(box("c").y0, 5) << c.what;
    EXPECT_DOUBLE_EQ(box("gc").x0, 10) << c.what;
    EXPECT_DOUBLE_EQ(box("gc").y0, 55) << c.what;
  }
}

// A clone turned, scaled, mirrored or slanted together with its original
// changes once: it lands where the step would put it alone about the same
// centre, beside its original or inside a group with another member,
// whichever the selection lists first; undo gives everything back.
TEST(VectorTransform, a_clone_transformed_with_its_original_changes_once) {
  using svgscene::Mat3;
  // Drawn boxes: o from (0,0) to (20,10), c from (50,5) to (70,15), r from (0,60) to (10,70), gc
  // from (30,70) to (50,80). Together they span (0,0) to (70,80), so the centre is (35,40).
  const std::string doc = in_layer(
      "<rect id=\"o\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"20\" height=\"10\"/>"
      "<use id=\"c\" data-wexo-nid=\"2\" href=\"#o\" x=\"50\" y=\"5\"/>"
      "<g id=\"g\" data-wexo-nid=\"3\"><rect id=\"r\" x=\"0\" y=\"60\" width=\"10\" height=\"10\"/>"
      "<use id=\"gc\" href=\"#o\" x=\"30\" y=\"70\"/></g>");
  struct Kind {
    const char* kind;
    // The scales are percentages and the angle is in degrees. A rotation counts the opposite way
    // to Mat3::rotate, so 90 is paired with rotate(-90), while a shear of 30 is paired with
    // skew_x(30).
    double sx, sy, angle;
    const char* axis;
    Mat3 core;  // the step's matrix about the origin
  } kinds[] = {
      {"rotate", 100, 100, 90, "", Mat3::rotate(-90)},
      {"scale", 200, 200, 0, "", Mat3::scale(2, 2)},
      {"reflect", 100, 100, 0, "vertical", Mat3::scale(-1, 1)},
      {"shear", 100, 100, 30, "horizontal", Mat3::skew_x(30)},
  };
  // Carries p to the origin, applies m there and carries it back, so p itself stays fixed. The
  // rightmost matrix acts first.
  const auto about = [](const Mat3& m, svgscene::Point p) {
    return Mat3::translate(p.x, p.y) * m * Mat3::translate(-p.x, -p.y);
  };
  const auto gesture = [&about](const Kind& k, svgscene::Point p) {
    VectorTransform::Gesture g;
    g.world = about(k.core, p);
    // The kind is a plain character pointer, so it is wrapped in a string_view to compare the text
    // and not the address.
    g.scale = std::string_view(k.kind) == "scale";
    g.sx = k.sx / 100;
    g.sy = k.sy / 100;
    g.anchor = p;
    g.rotate = std::string_view(k.kind) == "rotate";
    g.angle = -k.angle;
    g.label = k.kind;
    return g;
  };
  using Road = std::function<bool(ModelFixture&, const std::vector<std::string>&, const Kind&, svgscene::Point)>;
  struct Way {
    const char* what;
    // Answers whether the step did anything: a non-empty list from a commit, or true from a
    // preview.
    Road run;
    bool step;  // a commit, undone at the end
  } ways[] = {
      {"the dialog",
       [](ModelFixture& f, const std::vector<std::string>& n, const Kind& k, svgscene::Point) {
         // The dialog gets no point. With 4 as the anchor argument it has to find the centre of
         // the selection by itself, and the expected boxes test that against the pivot worked out
         // below.
         return !f.model.transforms()
                     .transformCommit(n, k.kind, k.sx, k.sy, k.angle, k.axis, 4, 0, 0, false, false, k.kind)
                     .empty();
       },
       true},
      {"the dialog's preview",
       [](ModelFixture& f, const std::vector<std::string>& n, const Kind& k, svgscene::Point) {
         return f.model.transforms().transformPreview(n, k.kind, k.sx, k.sy, k.angle, k.axis, 4);
       },
       false},
      {"a tool",
       [&gesture](ModelFixture& f, const std::vector<std::string>& n, const Kind& k, svgscene::Point p) {
         return !f.model.transforms().gestureCommit(n, gesture(k, p)).empty();
       },
       true},
      {"a tool's preview",
       [&gesture](ModelFixture& f, const std::vector<std::string>& n, const Kind& k, svgscene::Point p) {
         return f.model.transforms().gesturePreview(n, gesture(k, p));
       },
       false},
  };
  // The group is left out, since its joint box could hide a wrong member. Its two members are
  // measured one by one instead.
  const char* const drawn[] = {"o", "c", "r", "gc"};
  for (const std::vector<std::string>& nids : {std::vector<std::string>{"1", "2", "3"}, {"3", "2", "1"}}) {
    for (const Way& way : ways) {
      for (const Kind& k : kinds) {
        ModelFixture f(doc);
        const auto box = [&f](const char* id) { return svgscene::visual_bounds(f.scene(), *f.node(id)); };
        svgscene::Rect all;
        for (const char* id : {"o", "c", "g"}) all.unite(box(id));
        const svgscene::Point pivot{(all.x0 + all.x1) / 2, (all.y0 + all.y1) / 2};
        std::vector<svgscene::Rect> before;
        std::vector<svgscene::Rect> alone;
        for (const char* id : drawn) {
          before.push_back(box(id));
          // Where the step would put this element alone, worked out before the step runs. Scaling
          // by 2 about (35,40) takes o to (-35,-40) to (5,-20) and c to (65,-30) to (105,-10).
          alone.push_back(svgscene::renderer::mapRect(before.back(), about(k.core, pivot)));
        }
        const std::string what = std::string(way.what) + ", " + k.kind + ", " + nids.front() + " first: ";
        ASSERT_TRUE(way.run(f, nids, k, pivot)) << what;
        const auto expect_boxes = [&](const std::vector<svgscene::Rect>& want, const std::string& when) {
          for (std::size_t i = 0; i < std::size(drawn); ++i) {
            // Boxes are matched by position, so the expected list must be in the order of drawn.
            const svgscene::Rect now = box(drawn[i]);
            EXPECT_NEAR(now.x0, want[i].x0, 1e-6) << when << drawn[i];
            EXPECT_NEAR(now.y0, want[i].y0, 1e-6) << when << drawn[i];
            EXPECT_NEAR(now.x1, want[i].x1, 1e-6) << when << drawn[i];
            EXPECT_NEAR(now.y1, want[i].y1, 1e-6) << when << drawn[i];
          }
        };
        expect_boxes(alone, what);
        if (way.step) {
          // Shapes, clones and group members change in one step, so a single undo has to bring
          // everything back.
          EXPECT_EQ(f.model.undoStackLabels().size(), 1u) << what;
          ASSERT_TRUE(f.model.undo()) << what;
        } else {
          f.model.transforms().closePreview();
        }
        expect_boxes(before, what + "undone: ");
        // Equal boxes are not enough: a leftover identity transform would look the same on the
        // canvas but change the document.
        for (const char* id : {"o", "c", "g", "r", "gc"}) EXPECT_FALSE(f.has(id, "transform")) << what << id;
      }
    }
  }
}

// Objects inside a group that was moved and scaled (as Group and then a
// resize leave it) turn about the same world point on every road, with
// their clone changed once, and a preview shows what its commit leaves.
TEST(VectorTransform, objects_inside_a_transformed_group_turn_about_the_same_point_on_every_road) {
  using svgscene::Mat3;
  // The group scales x by 2 and y by 1.5, so r is drawn 40 by 15. A quarter turn has to give 15 by
  // 40. Turning it in the group's own coordinates would give 20 by 30 instead, which is why the
  // uneven scale is used.
  const std::string doc = in_layer(
      "<g id=\"g\" transform=\"translate(30,20) scale(2,1.5)\">"
      "<rect id=\"r\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"20\" height=\"10\"/>"
      "<use id=\"u\" data-wexo-nid=\"2\" href=\"#r\" x=\"30\" y=\"20\"/></g>");
  struct Kind {
    const char* kind;
    double sx, sy, angle;
    const char* axis;
    Mat3 core;
  } kinds[] = {
      {"rotate", 100, 100, 90, "", Mat3::rotate(-90)},
      {"scale", 50, 300, 0, "", Mat3::scale(0.5, 3)},
      {"reflect", 100, 100, 0, "horizontal", Mat3::scale(1, -1)},
      {"shear", 100, 100, 20, "vertical", Mat3::skew_y(20)},
  };
  const auto about = [](const Mat3& m, svgscene::Point p) {
    return Mat3::translate(p.x, p.y) * m * Mat3::translate(-p.x, -p.y);
  };
  using Road = std::function<bool(VectorTransform&, const Kind&, svgscene::Point)>;
  // Only the world matrix tells a turn, mirror or slant here; the rotate flag, angle and label
  // keep their defaults.
  const auto gesture = [&about](const Kind& k, svgscene::Point p) {
    VectorTransform::Gesture g;
    g.world = about(k.core, p);
    g.scale = std::string_view(k.kind) == "scale";
    g.sx = k.sx / 100;
    g.sy = k.sy / 100;
    g.anchor = p;
    return g;
  };
  const struct {
    const char* what;
    Road run;
  } roads[] = {
      {"the dialog",
       [](VectorTransform& t, const Kind& k, svgscene::Point) {
         return !t.transformCommit({"1", "2"}, k.kind, k.sx, k.sy, k.angle, k.axis, 4, 0, 0, false, false, "T").empty();
       }},
      {"the dialog's preview",
       [](VectorTransform& t, const Kind& k, svgscene::Point) {
         return t.transformPreview({"1", "2"}, k.kind, k.sx, k.sy, k.angle, k.axis, 4);
       }},
      {"a tool", [&](VectorTransform& t, const Kind& k, svgscene::Point p) {
         return !t.gestureCommit({"1", "2"}, gesture(k, p)).empty();
       }},
      {"a tool's preview", [&](VectorTransform& t, const Kind& k, svgscene::Point p) {
         return t.gesturePreview({"1", "2"}, gesture(k, p));
       }},
  };
  for (const auto& road : roads) {
    for (const Kind& k : kinds) {
      const std::string what = std::string(road.what) + ", " + k.kind + ": ";
      ModelFixture f(doc);
      const auto box = [&f](const char* id) { return svgscene::visual_bounds(f.scene(), *f.node(id)); };
      svgscene::Rect all = box("r");
      all.unite(box("u"));
      // The drawn boxes are (30,20) to (70,35) and (90,50) to (130,65), so the pivot is (80,42.5)
      // in world coordinates, outside the group's own scale.
      const svgscene::Point pivot{(all.x0 + all.x1) / 2, (all.y0 + all.y1) / 2};
      // Both expected boxes are taken before the step, because box reads the scene as it stands.
      // For the scale of 0.5 by 3, r should land on (55,-25) to (75,20).
      const svgscene::Rect want_r = svgscene::renderer::mapRect(box("r"), about(k.core, pivot));
      const svgscene::Rect want_u = svgscene::renderer::mapRect(box("u"), about(k.core, pivot));
      ASSERT_TRUE(road.run(f.model.transforms(), k, pivot)) << what;
      for (const auto& [id, want] : {std::pair{"r", want_r}, std::pair{"u", want_u}}) {
        const svgscene::Rect now = box(id);
        EXPECT_NEAR(now.x0, want.x0, 1e-6) << what << id;
        EXPECT_NEAR(now.y0, want.y0, 1e-6) << what << id;
        EXPECT_NEAR(now.x1, want.x1, 1e-6) << what << id;
        EXPECT_NEAR(now.y1, want.y1, 1e-6) << what << id;
      }
    }
  }
  // Transform Each turns each about its own centre, and a move previews where it lands.
  ModelFixture f(doc);
  const auto box = [&f](const char* id) { return svgscene::visual_bounds(f.scene(), *f.node(id)); };
  const svgscene::Rect r = box("r");
  const svgscene::Point centre{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  // Here r turns about its own centre (50,27.5) and not the joint pivot, so it should span
  // (42.5,7.5) to (57.5,47.5).
  const svgscene::Rect turned = svgscene::renderer::mapRect(r, about(Mat3::rotate(-90), centre));
  ASSERT_FALSE(f.model.transforms().transformEach({"1"}, 100, 100, 0, 0, 90, false, false).empty());
  EXPECT_NEAR(box("r").x0, turned.x0, 1e-6);
  EXPECT_NEAR(box("r").y1, turned.y1, 1e-6);
  const svgscene::Rect placed = box("r");
  // The distance is meant in world units: inside the group, 7 by 3 has to become 3.5 by 2 for the
  // box to shift by just 7 and 3.
  ASSERT_TRUE(f.model.transforms().movePreview({"1"}, 7, 3));
  EXPECT_NEAR(box("r").x0, placed.x0 + 7, 1e-6);
  EXPECT_NEAR(box("r").y0, placed.y0 + 3, 1e-6);
  // Closing puts r back at placed, so the commit starts where the preview did and must reach the
  // same two numbers.
  f.model.transforms().closePreview();
  ASSERT_FALSE(f.model.transforms().moveSelection({"1"}, 7, 3, false, std::nullopt).empty());
  EXPECT_NEAR(box("r").x0, placed.x0 + 7, 1e-6);
  EXPECT_NEAR(box("r").y0, placed.y0 + 3, 1e-6);
}

// Transform Each turns and scales a clone about its own centre, also when
// its original is turned with it about another.
TEST(VectorTransform, transform_each_turns_a_clone_about_its_own_centre_beside_its_original) {
  using svgscene::Mat3;
  // The centres differ: (10,5) for the original and (60,10) for the clone. The clone inherits the
  // original's change about the wrong centre, and the step has to make up for that.
  const std::string doc = in_layer(
      "<rect id=\"o\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"20\" height=\"10\"/>"
      "<use id=\"c\" data-wexo-nid=\"2\" href=\"#o\" x=\"50\" y=\"5\"/>");
  struct Case {
    const char* what;
    double scale, angle;
    Mat3 core;
  } cases[] = {{"rotate", 100, 90, Mat3::rotate(-90)}, {"scale", 200, 0, Mat3::scale(2, 2)}};
  for (const Case& c : cases) {
    ModelFixture f(doc);
    const auto box = [&f](const char* id) { return svgscene::visual_bounds(f.scene(), *f.node(id)); };
    std::vector<svgscene::Rect> alone;
    for (const char* id : {"o", "c"}) {
      const svgscene::Rect b = box(id);
      const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
      // At 200 percent the original should span (-10,-5) to (30,15) and the clone (40,0) to
      // (80,20).
      alone.push_back(svgscene::renderer::mapRect(b, Mat3::translate(cx, cy) * c.core * Mat3::translate(-cx, -cy)));
    }
    // The clone is listed first, so its result may not depend on the original having been handled
    // before it. The expected boxes stay in the order o, c.
    ASSERT_FALSE(f.model.transforms().transformEach({"2", "1"}, c.scale, c.scale, 0, 0, c.angle, false, false).empty());
    for (int i = 0; i < 2; ++i) {
      const svgscene::Rect now = box(i == 0 ? "o" : "c");
      EXPECT_NEAR(now.x0, alone[i].x0, 1e-6) << c.what << i;
      EXPECT_NEAR(now.y0, alone[i].y0, 1e-6) << c.what << i;
      EXPECT_NEAR(now.x1, alone[i].x1, 1e-6) << c.what << i;
      EXPECT_NEAR(now.y1, alone[i].y1, 1e-6) << c.what << i;
    }
  }
}

// A scale reaches every member of a group exactly once: a clone beside a
// rewritten shape takes the matrix, and a transformed group takes it alone,
// not again on its members.
TEST(VectorTransform, a_scale_changes_each_member_of_a_group_once) {
  using svgscene::Mat3;
  // The original o lies outside both groups and is not selected, so u1 gets nothing from it and
  // needs the matrix itself. The first group has no transform, while the second has one and also
  // holds a nested group.
  const std::string doc = in_layer(
      "<rect id=\"o\" x=\"100\" y=\"100\" width=\"10\" height=\"10\"/>"
      "<g id=\"g1\" data-wexo-nid=\"1\"><rect id=\"r1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
      "<use id=\"u1\" href=\"#o\" x=\"-80\" y=\"-100\"/></g>"
      "<g id=\"g2\" data-wexo-nid=\"2\" transform=\"translate(5,40)\"><rect id=\"r2\" width=\"10\" height=\"10\"/>"
      "<g id=\"g3\"><rect id=\"r3\" x=\"20\" width=\"10\" height=\"10\"/></g></g>");
  struct Case {
    const char* what;
    std::function<bool(VectorTransform&)> scale;
  } cases[] = {
      {"the dialog",
       [](VectorTransform& t) {
         // The anchor arguments 9, 0, 0 have to scale about the origin here, as the expected plain
         // Mat3::scale(2, 2) demands.
         return !t.transformCommit({"1", "2"}, "scale", 200, 200, 0, std::nullopt, 9, 0, 0, true, false, "Scale")
                     .empty();
       }},
      {"a tool",
       [](VectorTransform& t) {
         VectorTransform::Gesture g;
         g.world = Mat3::scale(2, 2);
         g.scale = true;
         g.sx = g.sy = 2;
         return !t.gestureCommit({"1", "2"}, g).empty();
       }},
  };
  for (const Case& c : cases) {
    ModelFixture f(doc);
    const auto box = [&f](const char* id) { return svgscene::visual_bounds(f.scene(), *f.node(id)); };
    const char* const drawn[] = {"o", "r1", "u1", "r2", "r3"};
    std::vector<svgscene::Rect> want;
    for (const char* id : drawn) {
      // The original must stay where it is. The others double about the origin: r3 goes from
      // (25,40) to (35,50) to (50,80) to (70,100), and a second scaling would make it 40 wide
      // instead of 20.
      want.push_back(std::string_view(id) == "o" ? box(id) : svgscene::renderer::mapRect(box(id), Mat3::scale(2, 2)));
    }
    ASSERT_TRUE(c.scale(f.model.transforms())) << c.what;
    for (std::size_t i = 0; i < std::size(drawn); ++i) {
      const svgscene::Rect now = box(drawn[i]);
      EXPECT_NEAR(now.x0, want[i].x0, 1e-6) << c.what << " " << drawn[i];
      EXPECT_NEAR(now.y0, want[i].y0, 1e-6) << c.what << " " << drawn[i];
      EXPECT_NEAR(now.x1, want[i].x1, 1e-6) << c.what << " " << drawn[i];
      EXPECT_NEAR(now.y1, want[i].y1, 1e-6) << c.what << " " << drawn[i];
    }
  }
}

}  // namespace

}  // namespace skiabridge
