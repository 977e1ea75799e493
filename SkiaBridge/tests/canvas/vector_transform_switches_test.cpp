// Rotation angle, Reset Transformation and the transform switches of the
// vector facade's transforms job, in a scale's commit and its live preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/transform.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Drives the transforms job of a model built from a small SVG string and reads the outcome back
// from attributes, returned nids and undo labels. Rotation and reset are checked as commits: they
// answer the nids they changed, and a call that changes nothing answers an empty list. The scale
// test runs one gesture as a preview and then as a commit under all four settings of the two
// switches, and compares what the rect shows. The switches are static state of VectorTransform, so
// the tests that set them read the old values first and write them back at the end.
TEST(VectorTransformSwitches, rotation_angle_replaces_only_a_leading_rotation) {
  struct Case {
    // The pivot is the rect's centre after the transforms that remain: the box from (10,20) to
    // (20,30) has its centre at (15,25), and a remaining translate(5 0) moves that to (20,25).
    const char* transform;
    double angle;
    const char* written;  // null: the attribute is gone
  } cases[] = {
      {"", 30, "rotate(30 15 25)"},
      {"rotate(10 1 2)", 45, "rotate(45 15 25)"},
      {" rotate(10 1 2), translate(5 0)", 90, "rotate(90 20 25) translate(5 0)"},
      {"translate(5 0) scale(1)", 90, "rotate(90 20 25) translate(5 0) scale(1)"},
      {"rotate(10 1 2)", 0, nullptr},
  };
  for (const Case& c : cases) {
    // An empty case string leaves the attribute out altogether, so the first case starts without a
    // transform rather than with an empty one.
    ModelFixture f(in_layer(std::string("<rect id=\"r\" data-wexo-nid=\"1\" x=\"10\" y=\"20\" width=\"10\" "
                                        "height=\"10\"") +
                            (*c.transform ? std::string(" transform=\"") + c.transform + "\"" : std::string()) +
                            "/>"));
    const std::string before = *f.model.serializeMaster();
    EXPECT_EQ(f.model.transforms().setRotationAngle({"1"}, c.angle), std::vector<std::string>{"1"}) << c.transform;
    if (c.written) {
      EXPECT_EQ(f.attr("r", "transform"), c.written);
    } else {
      // Angle 0 with nothing behind the old rotation must remove the attribute, not write rotate(0
      // 15 25).
      EXPECT_FALSE(f.has("r", "transform"));
    }
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"transform"});
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before);
  }
  // A group and an unknown nid both answer an empty list, and neither may leave an undo step
  // behind.
  ModelFixture f(in_layer("<g id=\"g\" data-wexo-nid=\"1\"><rect width=\"1\" height=\"1\"/></g>"));
  EXPECT_TRUE(f.model.transforms().setRotationAngle({"1"}, 30).empty());
  EXPECT_TRUE(f.model.transforms().setRotationAngle({"9"}, 30).empty());
  EXPECT_FALSE(f.model.canUndo());
}

TEST(VectorTransformSwitches, reset_transform_takes_the_area_partner_along) {
  ModelFixture f(in_layer(
      "<rect id=\"frame\" data-wexo-nid=\"1\" width=\"50\" height=\"20\" transform=\"scale(2)\" "
      "data-wexo-area-text=\"#t\"/><text id=\"t\" data-wexo-nid=\"2\" data-wexo-area-shape=\"#frame\" "
      "transform=\"scale(2)\">Hi</text><rect id=\"p\" data-wexo-nid=\"3\" width=\"5\" height=\"5\"/>"));
  // The plain rect has no transform to reset, so nothing is answered. For the frame only its own
  // nid is answered, although the linked text loses its scale(2) as well.
  EXPECT_TRUE(f.model.transforms().resetTransform({"3"}).empty());
  EXPECT_EQ(f.model.transforms().resetTransform({"1"}), std::vector<std::string>{"1"});
  EXPECT_EQ(f.model.undoLabel(), "Reset Transformation");
  EXPECT_FALSE(f.has("frame", "transform"));
  EXPECT_FALSE(f.has("t", "transform"));
}

// A drag's live preview shows what its release leaves, whichever way the
// two switches stand: the same geometry, stroke width and pattern tiles.
TEST(VectorTransformSwitches, a_scale_preview_leaves_the_element_as_its_commit_does) {
  const bool strokes = VectorTransform::scaleStrokes();
  const bool tiles = VectorTransform::transformPatternTiles();
  VectorTransform::Gesture g;
  g.scale = true;
  g.sx = 3;
  g.sy = 1;
  g.anchor = {10, 10};
  // Maps x to 3x - 20 and keeps y, so x = 10 of the anchor stays put while the rect's right edge
  // goes from 30 to 70.
  g.world = svgscene::Mat3{3, 0, 0, 1, -20, 0};
  g.label = "Scale";
  for (const bool scale_strokes : {false, true}) {
    for (const bool pattern_tiles : {false, true}) {
      SCOPED_TRACE(std::string(scale_strokes ? "strokes scale" : "strokes stay") +
                   (pattern_tiles ? ", tiles scale" : ", tiles stay"));
      VectorTransform::setScaleStrokes(scale_strokes);
      VectorTransform::setTransformPatternTiles(pattern_tiles);
      ModelFixture f(in_layer(
          "<defs><pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"8\" height=\"8\"><rect width=\"4\" "
          "height=\"4\"/></pattern></defs><rect id=\"r\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" "
          "height=\"20\" fill=\"url(#p)\" stroke=\"#000\" stroke-width=\"4\"/>"));
      // What is drawn of the rect: its own attributes and the tiles its fill names.
      const auto drawn = [&f] {
        std::string text;
        for (const char* name : {"x", "y", "width", "height", "transform", "stroke-width", "fill"})
          text += std::string(name) + "=" + (f.has("r", name) ? f.attr("r", name) : "none") + " ";
        const std::string fill = f.attr("r", "fill");
        // Cuts the id out of url(#id): for the seven characters of url(#p) it takes one character
        // from index 5, which is p. The fill is read anew on each call, so the tiles come from
        // whichever pattern it names at that moment.
        const std::string pattern = fill.size() > 6 ? fill.substr(5, fill.size() - 6) : std::string();
        return text + "tiles=" + (f.has(pattern.c_str(), "patternTransform")
                                      ? f.attr(pattern.c_str(), "patternTransform")
                                      : "none");
      };
      ASSERT_TRUE(f.model.transforms().gesturePreview({"1"}, g));
      // The preview has to be read before closePreview rolls it back. The commit then starts from
      // the untouched rect, so the scale is not applied twice.
      const std::string preview = drawn();
      f.model.transforms().closePreview();
      ASSERT_EQ(f.model.transforms().gestureCommit({"1"}, g), std::vector<std::string>{"1"});
      EXPECT_EQ(preview, drawn());
      // The factor 3 goes into the width itself, 20 to 60, under all four settings.
      EXPECT_EQ(f.attr("r", "width"), "60");
    }
  }
  VectorTransform::setScaleStrokes(strokes);
  VectorTransform::setTransformPatternTiles(tiles);
}

TEST(VectorTransformSwitches, switches_are_process_wide) {
  const bool strokes = VectorTransform::scaleStrokes();
  const bool tiles = VectorTransform::transformPatternTiles();
  // Setting the opposite of the current values makes the check hold whatever the switches were
  // before. No model is needed, since the switches belong to the class.
  VectorTransform::setScaleStrokes(!strokes);
  VectorTransform::setTransformPatternTiles(!tiles);
  EXPECT_EQ(VectorTransform::scaleStrokes(), !strokes);
  EXPECT_EQ(VectorTransform::transformPatternTiles(), !tiles);
  VectorTransform::setScaleStrokes(strokes);
  VectorTransform::setTransformPatternTiles(tiles);
}

}  // namespace

}  // namespace skiabridge
