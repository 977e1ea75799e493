/*
 * Checks the commands that change a layer's name, visibility, lock, opacity, blend mode and
 * clipping, and the one that stores a whole property record. A command either changes the layer
 * and records one labelled history step, succeeds without a step because nothing would change, or
 * refuses with a sentence and leaves the history alone. The table test covers these three outcomes
 * command by command; the later tests look at the stored values, above all how Pass Through is
 * kept apart from the blend mode.
 */
#include "raster-engine/layers/layer_properties.h"

#include <gtest/gtest.h>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_group;
using testing::add_pixels;

// The initialisers run in declaration order, so `doc` has to stay first and `group` before
// `inner`, which needs the group's id. `bg` is read from the first root, `inner` is the only layer
// in the group, and `layer` sits at the top level with something below it to clip to.
struct Doc {
  std::unique_ptr<DivuzDocument> doc = testing::layered_doc(Mode::RGB, 3, 3);
  History history;
  std::uint64_t bg = doc->layers.roots[0]->id;
  GroupLayer* group = add_group(*doc, "G");
  std::uint64_t inner = add_pixels(*doc, "inner", {0, 0, 1, 1}, {0, 0, 0}, 255, group->id)->id;
  std::uint64_t layer = add_pixels(*doc, "Layer 1", {0, 0, 1, 1}, {0, 0, 0})->id;
};

// Each command on one layer: whether it succeeds, its sentence, and the
// label of the step it records (none when nothing changes).
TEST(LayerProperties, commands_record_one_labelled_step_or_refuse) {
  struct Case {
    const char* what;
    std::function<bool(Doc&, std::string*)> run;
    const char* error;
    const char* label;
  };
  // An empty error means success, and a null label means no step. The Background accepts the
  // values it already has (opacity 255, Normal, unclipped) as successful no-ops and refuses
  // others, while a duplicate name is allowed. The opacity 256 + 40 = 296 does not fit in a byte
  // and is still accepted, with one step.
  const Case cases[] = {
      {"rename", [](Doc& d, std::string* e) { return rename_layer(*d.doc, d.history, d.layer, "Sky", e); }, "",
       "Layer Properties"},
      {"rename to the same name",
       [](Doc& d, std::string* e) { return rename_layer(*d.doc, d.history, d.layer, "Layer 1", e); }, "", nullptr},
      {"rename to another layer's name",
       [](Doc& d, std::string* e) { return rename_layer(*d.doc, d.history, d.layer, "inner", e); }, "",
       "Layer Properties"},
      {"hide", [](Doc& d, std::string* e) { return set_visible(*d.doc, d.history, d.layer, false, e); }, "",
       "Layer Visibility"},
      {"lock", [](Doc& d, std::string* e) { return set_locked(*d.doc, d.history, d.layer, true, e); }, "",
       "Lock Layer"},
      {"opacity keeps the low byte",
       [](Doc& d, std::string* e) { return set_opacity(*d.doc, d.history, d.layer, 256 + 40, e); }, "",
       "Layer Opacity"},
      {"background opacity 255",
       [](Doc& d, std::string* e) { return set_opacity(*d.doc, d.history, d.bg, 255, e); }, "", nullptr},
      {"background opacity 254",
       [](Doc& d, std::string* e) { return set_opacity(*d.doc, d.history, d.bg, 254, e); },
       "the Background is always opaque", nullptr},
      {"multiply", [](Doc& d, std::string* e) { return set_blend(*d.doc, d.history, d.layer, kBlendMultiply, e); },
       "", "Blending Change"},
      {"pass through on a pixel layer",
       [](Doc& d, std::string* e) { return set_blend(*d.doc, d.history, d.layer, kBlendPassThrough, e); },
       "Pass Through is a group blend mode", nullptr},
      {"background normal", [](Doc& d, std::string* e) { return set_blend(*d.doc, d.history, d.bg, 0, e); }, "",
       nullptr},
      {"background screen",
       [](Doc& d, std::string* e) { return set_blend(*d.doc, d.history, d.bg, kBlendScreen, e); },
       "the Background is always Normal", nullptr},
      {"clip", [](Doc& d, std::string* e) { return set_clip_to_below(*d.doc, d.history, d.layer, true, e); }, "",
       "Create Clipping Mask"},
      {"clip the bottom of a group",
       [](Doc& d, std::string* e) { return set_clip_to_below(*d.doc, d.history, d.inner, true, e); },
       "there is no layer below to clip to", nullptr},
      {"clip the background",
       [](Doc& d, std::string* e) { return set_clip_to_below(*d.doc, d.history, d.bg, true, e); },
       "the Background cannot be clipped", nullptr},
      {"release the background",
       [](Doc& d, std::string* e) { return set_clip_to_below(*d.doc, d.history, d.bg, false, e); }, "", nullptr},
      {"missing layer", [](Doc& d, std::string* e) { return set_visible(*d.doc, d.history, 999, false, e); },
       "layer not found", nullptr},
  };
  for (const Case& c : cases) {
    // A fresh document and history for each case keep the steps of one command out of the next
    // comparison.
    Doc d;
    std::string error;
    EXPECT_EQ(c.run(d, &error), *c.error == '\0') << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(d.history.labels(), c.label ? std::vector<std::string>{c.label} : std::vector<std::string>{}) << c.what;
  }
  Doc d;
  // With a step already open, a command must refuse instead of mixing its change into that step.
  // The open step is dropped at the end, as nothing here commits it.
  d.history.begin("Other");
  std::string error;
  EXPECT_FALSE(set_locked(*d.doc, d.history, d.layer, true, &error));
  EXPECT_EQ(error, "a History step is already open");
  d.history.drop_open_step();
}

TEST(SetBlend, pass_through_lives_in_the_group_flag_and_undoes_with_the_mode) {
  Doc d;
  ASSERT_TRUE(set_blend(*d.doc, d.history, d.group->id, kBlendPassThrough, nullptr));
  EXPECT_TRUE(d.group->passThrough);
  // Pass Through is held only in the group's flag; the blend field goes to 0, which is Normal, so
  // code reading `blend` alone does not see it.
  EXPECT_EQ(static_cast<int>(d.group->blend), 0);
  ASSERT_TRUE(set_blend(*d.doc, d.history, d.group->id, kBlendPassThrough, nullptr));
  EXPECT_EQ(d.history.steps.size(), 1u);  // already passing through
  ASSERT_TRUE(set_blend(*d.doc, d.history, d.group->id, kBlendScreen, nullptr));
  EXPECT_FALSE(d.group->passThrough);
  EXPECT_EQ(static_cast<int>(d.group->blend), kBlendScreen);
  // Flag and mode were changed by one step, so a single undo has to bring back both: Screen goes
  // back to 0 and the flag is set again.
  ASSERT_TRUE(d.history.undo(*d.doc));
  EXPECT_TRUE(d.group->passThrough);
  EXPECT_EQ(static_cast<int>(d.group->blend), 0);
}

TEST(SetLayerProps, keeps_the_background_rules_and_stores_pass_through_as_normal) {
  Doc d;
  // Starting from the layer's current record leaves clipToBelow as the only difference, so the
  // refusal can come from that field alone.
  LayerProps wanted = layer_props_of(*d.doc->layers.find(d.bg));
  wanted.clipToBelow = true;
  std::string error;
  EXPECT_FALSE(set_layer_props(*d.doc, d.history, d.bg, wanted, "Layer Style", &error));
  EXPECT_EQ(error, "the Background is always opaque, Normal and unclipped");
  wanted = layer_props_of(*d.group);
  // Unlike set_blend, storing a record does not turn this mode into the group flag: the blend ends
  // as Normal and passThrough stays false, while the opacity of 100 in the same record is applied.
  wanted.blend = static_cast<LayerBlend>(kBlendPassThrough);
  wanted.opacity = 100;
  ASSERT_TRUE(set_layer_props(*d.doc, d.history, d.group->id, wanted, "Layer Style", nullptr));
  EXPECT_EQ(static_cast<int>(d.group->blend), 0);
  EXPECT_FALSE(d.group->passThrough);
  EXPECT_EQ(d.group->opacity, 100);
  // Writing back the record the group already has succeeds but adds nothing, so the history still
  // holds the one label.
  EXPECT_TRUE(set_layer_props(*d.doc, d.history, d.group->id, layer_props_of(*d.group), "Layer Style", nullptr));
  EXPECT_EQ(d.history.labels(), std::vector<std::string>{"Layer Style"});
}

}  // namespace
}  // namespace photodoc::layer_ops
