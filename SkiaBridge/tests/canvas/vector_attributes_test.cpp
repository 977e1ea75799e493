// The attributes job of the vector facade: appearance attributes and
// recolouring as one undo step each that undoes byte for byte, refusals that
// leave no step, and the names callers may set.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/attributes.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Rectangle a keeps blend mode and opacity together in its style, so a command that rewrites one
// can be checked for sparing the other. The group carries data-knockout, the older flag, which
// setting the knockout has to remove. Commands use the nid numbers, lookups the ids.
const std::string kArt = in_layer(
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"40\" height=\"40\" fill=\"#ff0000\" "
    "style=\"mix-blend-mode:screen;opacity:0.3\"/>"
    "<path id=\"p\" data-wexo-nid=\"2\" d=\"M0 0L10 10\" stroke=\"#000000\"/>"
    "<g id=\"g\" data-wexo-nid=\"3\" data-knockout=\"true\"><rect id=\"g1\" data-wexo-nid=\"4\" x=\"0\" y=\"50\" "
    "width=\"10\" height=\"10\" fill=\"#00ff00\"/><circle id=\"g2\" data-wexo-nid=\"5\" cx=\"30\" cy=\"55\" "
    "r=\"5\" fill=\"#0000ff\"/></g>");

using AttributeRun = std::function<bool(VectorAttributes&)>;

// Undo and redo are compared on the serialised text, so even a change in spacing or attribute
// order that undo left behind would fail.
TEST(VectorAttributes, each_command_writes_its_attribute_in_one_step_undone_byte_for_byte) {
  // Opacity is given in percent, so 70 is written as 0.7. Names are trimmed and lower-cased where
  // needed: " Inside " is stored as inside, and XOR goes to data-wexo-blend instead of the style.
  // Inverting takes each channel from 255, turning #ff0000 into #00FFFF. Knockout with a group and
  // a path named succeeds and marks the group.
  struct Case {
    const char* what;
    AttributeRun run;
    const char* element;
    const char* name;
    const char* value;  // null: the attribute is gone
  } cases[] = {
      {"opacity 50", [](VectorAttributes& a) { return a.setOpacity({"1"}, 50); }, "a", "opacity", "0.5"},
      {"opacity 70", [](VectorAttributes& a) { return a.setOpacity({"1"}, 70); }, "a", "opacity", "0.7"},
      {"stroke-width 2", [](VectorAttributes& a) { return a.changeAttribute({"2"}, "stroke-width", 2); }, "p",
       "stroke-width", "2"},
      {"stroke-width 0.1", [](VectorAttributes& a) { return a.changeAttribute({"2"}, "stroke-width", 0.1); }, "p",
       "stroke-width", "0.1"},
      {"dash on a group's shape", [](VectorAttributes& a) { return a.setStrokeAttr({"3"}, "stroke-dasharray", "4 2"); },
       "g2", "stroke-dasharray", "4 2"},
      {"align Inside", [](VectorAttributes& a) { return a.setStrokeAlign({"2"}, " Inside "); }, "p",
       "data-wexo-stroke-align", "inside"},
      {"multiply over screen", [](VectorAttributes& a) { return a.setBlendMode({"1"}, "multiply"); }, "a", "style",
       "opacity: 0.3; mix-blend-mode: multiply;"},
      {"xor", [](VectorAttributes& a) { return a.setBlendMode({"1"}, "XOR"); }, "a", "data-wexo-blend", "xor"},
      {"normal", [](VectorAttributes& a) { return a.setBlendMode({"1"}, "normal"); }, "a", "style", "opacity: 0.3;"},
      {"knockout", [](VectorAttributes& a) { return a.setKnockout({"3", "2"}, true); }, "g", "data-wexo-knockout",
       "1"},
      {"knockout drops the older flag", [](VectorAttributes& a) { return a.setKnockout({"3"}, true); }, "g",
       "data-knockout", nullptr},
      {"invert", [](VectorAttributes& a) { return a.filterColors({"1"}, true); }, "a", "fill", "#00FFFF"},
  };
  for (const Case& c : cases) {
    // Each case gets its own model, so the one-step check counts that command alone.
    ModelFixture f(kArt);
    const std::string before = *f.model.serializeMaster();
    ASSERT_TRUE(c.run(f.model.attributes())) << c.what;
    if (c.value) {
      EXPECT_EQ(f.attr(c.element, c.name), c.value) << c.what;
    } else {
      EXPECT_FALSE(f.has(c.element, c.name)) << c.what;
    }
    EXPECT_EQ(f.model.undoStackLabels().size(), 1u) << c.what;
    // Taken before the undo, as the text that redo has to reproduce.
    const std::string after = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before) << c.what;
    ASSERT_TRUE(f.model.redo());
    EXPECT_EQ(*f.model.serializeMaster(), after) << c.what;
  }
}

// A style declaration outranks the attribute of the same name, so the 0.3 left in the style would
// hide the new 0.5; it has to be taken out while the blend mode stays.
TEST(VectorAttributes, opacity_moves_out_of_style_and_a_repeat_adds_no_step) {
  ModelFixture f(kArt);
  ASSERT_TRUE(f.model.attributes().setOpacity({"1"}, 50));
  EXPECT_EQ(f.attr("a", "style"), "mix-blend-mode: screen;");
  // The value is already there, so the answer is false and no empty step is added.
  EXPECT_FALSE(f.model.attributes().setOpacity({"1"}, 50));
  // changeAttribute takes the value as it will be written, 0.5, where setOpacity takes 50 for the
  // same result.
  EXPECT_FALSE(f.model.attributes().changeAttribute({"1"}, "opacity", 0.5));
  EXPECT_EQ(f.model.undoStackLabels().size(), 1u);
}

TEST(VectorAttributes, group_stroke_attributes_skip_the_group_and_center_alignment_is_accepted_unchanged) {
  ModelFixture f(kArt);
  // Naming the group reaches the shapes inside it; the attribute is written on those and not on
  // the group itself.
  ASSERT_TRUE(f.model.attributes().setStrokeAttr({"3"}, "stroke-linecap", "round"));
  EXPECT_EQ(f.attr("g1", "stroke-linecap"), "round");
  EXPECT_FALSE(f.has("g", "stroke-linecap"));
  // Nothing had an alignment: the answer is yes, the history unchanged.
  ASSERT_TRUE(f.model.attributes().setStrokeAlign({"2"}, "center"));
  // The single step is the line cap from above; the centre alignment added none.
  EXPECT_EQ(f.model.undoStackLabels().size(), 1u);
}

// A refused command has to answer false, change no byte and record no step. The three are checked
// separately, because a command could roll its text back and still leave an entry in the history.
TEST(VectorAttributes, refusals_leave_the_text_and_the_history_alone) {
  // Several kinds of refusal are mixed: knockout with no group among the objects, unknown or
  // missing names and values, an id that matches nothing, an empty selection, and a colour change
  // of zero. The capitals in ONmouseover show that the check on event names ignores case.
  const AttributeRun refused[] = {
      [](VectorAttributes& a) { return a.setKnockout({"1", "2"}, true); },
      [](VectorAttributes& a) { return a.setStrokeAlign({"2"}, "sideways"); },
      [](VectorAttributes& a) { return a.setBlendMode({"1"}, "burn-it"); },
      [](VectorAttributes& a) { return a.setBlendMode({"1"}, std::nullopt); },
      [](VectorAttributes& a) { return a.setOpacity({"99"}, 50); },
      [](VectorAttributes& a) { return a.changeAttribute({"1"}, std::nullopt, 1); },
      [](VectorAttributes& a) { return a.setStrokeAttr({"2"}, "stroke-width", std::nullopt); },
      [](VectorAttributes& a) { return a.adjustColors({"1"}, 0, 0, 0); },
      [](VectorAttributes& a) { return a.filterColors({}, false); },
      // Event handlers and prefixed links are no appearance attributes.
      [](VectorAttributes& a) { return a.changeAttribute({"1"}, "onclick", 1); },
      [](VectorAttributes& a) { return a.setStrokeAttr({"2"}, "ONmouseover", "alert(1)"); },
      [](VectorAttributes& a) { return a.setStrokeAttr({"2"}, "xlink:href", "javascript:alert(1)"); },
      [](VectorAttributes& a) { return a.changeAttribute({"1"}, "", 1); },
      [](VectorAttributes& a) { return a.changeAttribute({"1"}, "x y", 1); },
  };
  // The index is the only label these cases have, so a failure is found by counting down the list
  // from 0.
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    ModelFixture f(kArt);
    const std::string before = *f.model.serializeMaster();
    EXPECT_FALSE(refused[i](f.model.attributes())) << i;
    EXPECT_EQ(*f.model.serializeMaster(), before) << i;
    EXPECT_FALSE(f.model.canUndo()) << i;
  }
}

// A name must start with a letter, and colons, blanks and quotes are refused. Names starting with
// "on" in any case are refused as a whole, so One fails along with onload, while Tone passes
// because its "on" is not at the start.
TEST(VectorAttributes, plain_attribute_names) {
  for (const char* name : {"stroke-width", "opacity", "data-wexo-stroke-align", "font_x", "x1", "Tone"}) {
    EXPECT_TRUE(wexo_plain_attribute_name(name)) << name;
  }
  for (const char* name : {"", "on", "onload", "OnClick", "One", "1x", "-x", "xlink:href", "a b", "st\"yle"}) {
    EXPECT_FALSE(wexo_plain_attribute_name(name)) << name;
  }
}

TEST(VectorAttributes, recolouring_a_group_reaches_its_shapes) {
  ModelFixture f(kArt);
  ASSERT_TRUE(f.model.attributes().filterColors({"3"}, false));
  EXPECT_EQ(f.model.undoLabel(), "Convert to Grayscale");
  const std::string green = f.attr("g1", "fill");
  EXPECT_NE(green, "#00ff00");
  // Seven characters means the form #RRGGBB, which the comparison of digit pairs below depends on.
  EXPECT_EQ(green.size(), 7u);
  // Equal red and green pairs are the mark of a grey here; the exact shade is left open.
  EXPECT_EQ(green.substr(1, 2), green.substr(3, 2));
  // The first number turns the hue in degrees: red at 0 plus 120 is pure green. The other two are
  // 0 and leave the colour otherwise alone.
  ASSERT_TRUE(f.model.attributes().adjustColors({"1"}, 120, 0, 0));
  EXPECT_EQ(f.model.undoLabel(), "Adjust Colors");
  EXPECT_EQ(f.attr("a", "fill"), "#00FF00");
}

// A preview changes the live scene without touching the history, so the values can be read back
// through the same lookups as after a real command.
TEST(VectorAttributes, recolour_preview_shows_without_a_step_and_its_clear_restores_every_byte) {
  ModelFixture f(kArt);
  const std::string before = *f.model.serializeMaster();
  ASSERT_TRUE(f.model.attributes().previewAdjustColors({"1", "3"}, 120, 0, 0));
  EXPECT_EQ(f.attr("a", "fill"), "#00FF00");
  EXPECT_TRUE(f.model.hasPreview());
  EXPECT_FALSE(f.model.canUndo());
  // A second preview replaces the first rather than adding to it.
  ASSERT_TRUE(f.model.attributes().previewAdjustColors({"1"}, -120, 0, 0));
  // Starting from the original red, -120 gives blue. Had it been added to the first preview's
  // green, the result would be red again.
  EXPECT_EQ(f.attr("a", "fill"), "#0000FF");
  // Clearing puts back the text from before the first preview, although two were shown in between.
  f.model.masterTransformClearPreview();
  EXPECT_FALSE(f.model.hasPreview());
  EXPECT_EQ(*f.model.serializeMaster(), before);
  EXPECT_FALSE(f.model.canUndo());
  // Nothing to recolour opens nothing worth showing.
  EXPECT_FALSE(f.model.attributes().previewAdjustColors({"99"}, 30, 0, 0));
  EXPECT_FALSE(f.model.attributes().previewAdjustColors({"1"}, 0, 0, 0));
  // Clearing after refused previews must be harmless and leave the text as it was.
  f.model.masterTransformClearPreview();
  EXPECT_EQ(*f.model.serializeMaster(), before);
  // The command after a preview is one step of its own values only.
  ASSERT_TRUE(f.model.attributes().previewAdjustColors({"1"}, 120, 0, 0));
  // The preview is cleared before the real command runs, so adjustColors starts from the original
  // red and its step holds only its own change.
  f.model.masterTransformClearPreview();
  ASSERT_TRUE(f.model.attributes().adjustColors({"1"}, -120, 0, 0));
  EXPECT_EQ(f.attr("a", "fill"), "#0000FF");
  // One undo returns to the text from before all the previews, so none of them slipped into the
  // recorded step.
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

}  // namespace

}  // namespace skiabridge
