// The structure job of the vector facade: each command one labelled undo
// step that undoes and redoes byte for byte, refusals that leave no step,
// the ids it draws and the availability queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/structure.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// The nids are written into the markup, which lets the tests address elements as "1" to "7"
// without seeding. Rectangles 1 and 2 overlap in 20..40 by 20..40, only 1 has a stroke, 3 is a
// path of two subpaths, 4 is text and 5 is a group of two rectangles.
const std::string kShapes = in_layer(
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"40\" height=\"40\" fill=\"#f00\" stroke=\"#000\" "
    "stroke-width=\"2\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"20\" y=\"20\" width=\"40\" height=\"40\" fill=\"#00f\"/>"
    "<path id=\"c\" data-wexo-nid=\"3\" d=\"M100 0L140 0L140 40Z M110 10L120 10L120 20Z\" fill=\"#0f0\"/>"
    "<text id=\"t\" data-wexo-nid=\"4\" x=\"10\" y=\"90\" font-size=\"20\">Hi</text>"
    "<g id=\"g\" data-wexo-nid=\"5\" opacity=\"0.5\"><rect id=\"g1\" data-wexo-nid=\"6\" x=\"0\" y=\"100\" "
    "width=\"10\" height=\"10\"/><rect id=\"g2\" data-wexo-nid=\"7\" x=\"20\" y=\"100\" width=\"10\" "
    "height=\"10\"/></g>");

using StructureRun = std::function<std::vector<std::string>(VectorStructure&)>;

// The number of answers follows from the shapes. Releasing {"3", "1"} answers 2, one for each
// subpath of the path, as the plain rectangle adds nothing; ungrouping "5" answers its two
// children. The other rows each answer one element.
TEST(VectorStructure, commands_make_one_labelled_step_undone_and_redone_byte_for_byte) {
  struct Case {
    const char* label;
    StructureRun run;
    std::size_t answers;
  } cases[] = {
      {"Convert to Path", [](VectorStructure& s) { return s.convertToPath({"1"}); }, 1},
      {"Make compound path", [](VectorStructure& s) { return s.compoundMake({"2", "1"}); }, 1},
      {"Release compound path", [](VectorStructure& s) { return s.compoundRelease({"3", "1"}); }, 2},
      {"Make Blend", [](VectorStructure& s) { return s.blendMake({"1", "2"}, 3); }, 1},
      {"Make Crop Marks", [](VectorStructure& s) { return s.cropMarksMake({"1"}); }, 1},
      {"Group Elements", [](VectorStructure& s) { return s.group({"1", "2"}, std::nullopt); }, 1},
      {"Ungroup Elements", [](VectorStructure& s) { return s.ungroup({"5"}); }, 2},
      {"Make mask", [](VectorStructure& s) { return s.clipMake({"1", "2"}); }, 1},
      {"Create Symbol", [](VectorStructure& s) { return s.symbolCreate({"1"}); }, 1},
      {"Outline Stroke", [](VectorStructure& s) { return s.outlineStroke({"1"}); }, 1},
      {"Offset Path", [](VectorStructure& s) { return s.offsetPath({"2"}, 5, std::nullopt); }, 1},
      {"Expand", [](VectorStructure& s) { return s.expandSelection({"1"}, true); }, 1},
  };
  for (const Case& c : cases) {
    // A new model for each command, so the history may hold exactly one label afterwards.
    ModelFixture f(kShapes);
    const std::string before = *f.model.serializeMaster();
    const std::vector<std::string> answer = c.run(f.model.structure());
    ASSERT_EQ(answer.size(), c.answers) << c.label;
    // The answered nids have to resolve in the changed document, so that a caller can go on
    // working with the results.
    for (const std::string& nid : answer) EXPECT_NE(f.by_nid(nid), nullptr) << c.label << " answers a live nid";
    // The whole list is compared, not just the latest label, so a command that leaves a helper
    // step behind fails as well.
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{c.label});
    const std::string after = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.undo());
    // Nids handed to new elements are no part of the step.
    std::string undone = *f.model.serializeMaster();
    // Bytes are compared rather than structure, which also catches changed attribute order or
    // number formatting.
    EXPECT_EQ(undone, before) << c.label;
    ASSERT_TRUE(f.model.redo());
    EXPECT_EQ(*f.model.serializeMaster(), after) << c.label;
  }
}

TEST(VectorStructure, refusals_answer_empty_and_leave_no_step) {
  // Each row breaks one precondition: a compound path and a clip need two elements, an unknown nid
  // spoils the request even beside a valid one, an offset of 0 changes nothing, and ungroup,
  // compound release and outlines need a group, a compound path and a text, while "1" is a plain
  // rectangle.
  const StructureRun refused[] = {
      [](VectorStructure& s) { return s.compoundMake({"1"}); },
      [](VectorStructure& s) { return s.compoundMake({"1", "99"}); },
      [](VectorStructure& s) { return s.blendMake({"1", "99"}, 4); },
      [](VectorStructure& s) { return s.clipMake({"1"}); },
      [](VectorStructure& s) { return s.offsetPath({"1"}, 0, "round"); },
      [](VectorStructure& s) { return s.ungroup({"1"}); },
      [](VectorStructure& s) { return s.convertToPath({"99"}); },
      [](VectorStructure& s) { return s.compoundRelease({"1"}); },
      [](VectorStructure& s) { return s.createOutlines({"1"}); },
  };
  for (const StructureRun& run : refused) {
    ModelFixture f(kShapes);
    const std::string before = *f.model.serializeMaster();
    EXPECT_TRUE(run(f.model.structure()).empty());
    EXPECT_TRUE(f.model.undoStackLabels().empty());
    // An empty answer is not enough: a command that refuses halfway must not leave partial edits
    // in the document.
    EXPECT_EQ(*f.model.serializeMaster(), before);
  }
  // A model with no document loaded has to refuse as well instead of failing. A step count of -1
  // stands for "no blend here".
  WexoSkiaModel empty;
  EXPECT_TRUE(empty.structure().group({"1"}, std::nullopt).empty());
  EXPECT_FALSE(empty.structure().cropMarksRelease());
  EXPECT_EQ(empty.structure().blendCaps({"1"}), (VectorStructure::BlendCaps{false, false, -1}));
  EXPECT_EQ(empty.structure().clipCaps({"1"}), (VectorStructure::Caps{}));
}

// Each subpath becomes an element of its own, so 80 ids are needed from one command while the
// original path goes away.
TEST(VectorStructure, release_of_a_compound_path_of_many_subpaths_draws_an_id_for_each) {
  std::string d;
  // Builds separate triangles three units apart and two wide, for example "M3 0L3 2L5 2Z" for i =
  // 1. They neither touch nor nest, so each one counts as a piece.
  for (int i = 0; i < 80; ++i) {
    const std::string x = std::to_string(i * 3);
    d += "M" + x + " 0L" + x + " 2L" + std::to_string(i * 3 + 2) + " 2Z";
  }
  ModelFixture f(in_layer("<path id=\"p\" data-wexo-nid=\"1\" d=\"" + d + "\"/>"));
  const std::vector<std::string> released = f.model.structure().compoundRelease({"1"});
  EXPECT_EQ(released.size(), 80u);
  EXPECT_EQ(f.node("p"), nullptr);
}

// The capabilities are read back after each command: two plain shapes can be blended, the finished
// blend can only be released, and its step count is reported as it was set.
TEST(VectorStructure, blend_steps_and_caps_follow_the_blend) {
  ModelFixture f(kShapes);
  EXPECT_EQ(f.model.structure().blendCaps({}), (VectorStructure::BlendCaps{false, false, -1}));
  EXPECT_TRUE(f.model.structure().blendCaps({"1", "2"}).make);
  const std::vector<std::string> blend = f.model.structure().blendMake({"1", "2"}, 5);
  ASSERT_EQ(blend.size(), 1u);
  EXPECT_EQ(f.model.structure().blendCaps(blend), (VectorStructure::BlendCaps{false, true, 5}));
  ASSERT_FALSE(f.model.structure().blendSetSteps(blend, 1000).empty());
  // The requested 1000 is held to the upper limit of 256. The command still succeeds and leaves
  // its own step.
  EXPECT_EQ(f.model.structure().blendCaps(blend).steps, 256);
  EXPECT_EQ(f.model.undoLabel(), "Blend Options");
  EXPECT_FALSE(f.model.structure().blendRelease(blend).empty());
  EXPECT_EQ(f.model.undoLabel(), "Release Blend");
}

// The text and its frame point at each other through their data attributes, and separating them
// would break that link. Only the text is named here, yet the frame has to move along.
TEST(VectorStructure, group_goes_into_the_named_or_current_layer_with_an_area_text_frame) {
  ModelFixture f(in_layer("<rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>") +
                 "<g id=\"L2\"><title>Layer 2</title><rect id=\"frame\" data-wexo-nid=\"2\" x=\"0\" y=\"0\" "
                 "width=\"50\" height=\"20\" data-wexo-area-text=\"#txt\"/><text id=\"txt\" data-wexo-nid=\"3\" "
                 "data-wexo-area-shape=\"#frame\" data-wexo-area=\"50,20\">x</text></g>");
  // The target is given by the layer's title, and it is not the layer the text is in, so this also
  // covers the move between layers.
  const std::vector<std::string> grouped = f.model.structure().group({"3"}, "Layer 1");
  ASSERT_EQ(grouped.size(), 1u);
  const svgscene::Node* group = f.by_nid(grouped.front());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->children.size(), 2u) << "the frame came with its text";
  // The group goes to the end of the target layer, on top of what was there.
  EXPECT_EQ(f.node("L1")->children.back().id, group->id);
}

TEST(VectorStructure, caps_queries_answer_what_the_commands_would_do) {
  ModelFixture f(kShapes);
  VectorStructure& s = f.model.structure();
  // One element with a stroke is enough: "2" has none, but "1" does. The next line shows "2"
  // failing on its own.
  EXPECT_TRUE(s.canOutlineStroke({"2", "1"}));
  EXPECT_FALSE(s.canOutlineStroke({"2"})) << "no stroke";
  EXPECT_EQ(s.clipCaps({"1", "2"}), (VectorStructure::Caps{true, false}));
  EXPECT_EQ(s.cropMarksCaps({"1"}), (VectorStructure::Caps{true, false}));
  EXPECT_EQ(s.cropMarksCaps({}), (VectorStructure::Caps{false, false}));
  // The answer names the element the marks were made for, not the marks themselves.
  EXPECT_EQ(s.cropMarksMake({"1"}), std::vector<std::string>{"1"});
  // Releasing depends on the document and not on the selection: the same query with no nids was
  // false before the marks were made and is true now.
  EXPECT_TRUE(s.cropMarksCaps({}).release);
  EXPECT_TRUE(s.cropMarksRelease());
  EXPECT_FALSE(s.canExpandAppearance({"1"}));
  EXPECT_FALSE(s.flattenTransparency({"99"}, std::nullopt));
}

}  // namespace

}  // namespace skiabridge
