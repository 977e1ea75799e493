// A type layer's text restyled where it stands: each change one step on the
// same layer, undone whole; a change to what the text already has makes no
// step; a locked layer is left alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/smart_object_layer.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/text_layout.h"

namespace skiabridge {

namespace {

// Fixture whose SetUp leaves one type layer, "Headline" at size 24, with its id in layer_. The
// helpers look the layer up by that id on each call, so a check after an undo or redo sees the
// state of that moment and no stale pointer.
class TypeLayerStyles : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The measure has to be in place before the layer is made, because creating type needs its ink
    // box.
    svgscene::set_text_measure_hook(skiabridge::wexo_glyph_ink_measure());
    SmartObjects::installRasterizer();
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(400, 300, 144, 3, 1, 0xFFFFFF, &error)) << error;
    layer_ = job().createTypeLayerWithText("Headline", 30, 80, {{"font-size", "24"}}, &error);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests may take layer_ as a
    // real layer.
    ASSERT_NE(layer_, 0u) << error;
  }
  // Drained while model_ still exists: the fixture's members are destroyed only after TearDown.
  void TearDown() override { platform::drain_main_queue(); }

 public:
  // Public because the table's lambdas call the helpers through a plain TypeLayerStyles&, and a
  // derived test class can't reach protected members through its base type.
  TypeLayersJob& job() { return model_->typeLayers(); }
  // With no style to read this is a null json; indexing it gives null again, so a comparison with
  // 48 fails instead of throwing.
  nlohmann::json attributes() {
    const std::optional<WexoTypeLayerStyle> style = job().typeLayerStyle(layer_);
    return style ? style->attributes : nlohmann::json();
  }
  // "no layer" keeps a missing layer apart from a missing key, which answers an empty string.
  std::string character(const std::string& key) {
    const std::optional<WexoTypeLayerStyle> style = job().typeLayerStyle(layer_);
    if (!style) return "no layer";
    auto found = style->characters.find(key);
    return found == style->characters.end() ? std::string() : found->second;
  }
  const photodoc::SmartObjectLayer* layer() const {
    return static_cast<const photodoc::SmartObjectLayer*>(model_->document()->layers.find(layer_));
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t layer_ = 0;
};

TEST_F(TypeLayerStyles, each_change_is_one_step_on_the_same_layer_and_a_repeat_is_none) {
  struct Case {
    const char* name;
    std::function<bool(TypeLayersJob&, std::uint64_t)> change;
    std::function<bool(TypeLayerStyles&)> shows;
  };
  // The cases build on each other: each ends with its change redone, so "leading" already runs on
  // text of size 48 with tracking 200. A new case must ask for a value the earlier ones haven't
  // set, or its first change makes no step.
  const Case cases[] = {
      {"size", [](auto& j, auto id) { return j.setTypeLayerAttributes(id, {{"font-size", "48"}}); },
       [](auto& t) { return t.attributes()["size"] == 48; }},
      {"fill", [](auto& j, auto id) { return j.setTypeLayerAttributes(id, {{"fill", "#ff0000"}}); },
       [](auto& t) { return t.attributes()["fill"] == "#ff0000"; }},
      {"tracking", [](auto& j, auto id) { return j.setTypeLayerCharacter(id, {{"tracking", 200}}); },
       [](auto& t) { return t.attributes()["tracking"] == 200; }},
      {"leading", [](auto& j, auto id) { return j.setTypeLayerCharacter(id, {{"leading", 40}}); },
       [](auto& t) { return t.attributes()["leading"] == 40; }},
      {"underline", [](auto& j, auto id) { return j.setTypeLayerCharacter(id, {{"underline", 1}}); },
       [](auto& t) { return t.character("td") == "underline"; }},
      {"alignment", [](auto& j, auto id) { return j.setTypeLayerAlignment(id, "c"); },
       [](auto& t) { return t.attributes()["align"] == "c"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json before = attributes();
    // Copied, as the change rewrites the layer's bytes; after the undo the stored SVG must match
    // exactly, not just the style read from it.
    const std::vector<std::uint8_t> source = layer()->source_bytes;
    const std::int64_t cursor = model_->undoCursor();
    ASSERT_TRUE(c.change(job(), layer_));
    EXPECT_EQ(model_->undoCursor(), cursor + 1) << "one step";
    ASSERT_TRUE(layer()) << "the same layer, restyled";
    EXPECT_EQ(model_->document()->active_layer, layer_);
    EXPECT_TRUE(c.shows(*this));
    // The same change again sets nothing new.
    EXPECT_FALSE(c.change(job(), layer_));
    EXPECT_EQ(model_->undoCursor(), cursor + 1);
    ASSERT_TRUE(model_->undo());
    EXPECT_EQ(layer()->source_bytes, source);
    EXPECT_EQ(attributes(), before);
    ASSERT_TRUE(model_->redo());
    EXPECT_TRUE(c.shows(*this));
  }
}

TEST_F(TypeLayerStyles, a_larger_size_grows_the_layer_and_a_locked_layer_is_left_alone) {
  // A copy, taken before the restyle. Going from 24 to 72 triples the glyphs but not the fixed
  // margin round them, so the bound is twice the width, not three times.
  const photodoc::IRect small = layer()->placement_bounds;
  ASSERT_TRUE(job().setTypeLayerAttributes(layer_, {{"font-size", "72"}}));
  EXPECT_GT(layer()->placement_bounds.width(), small.width() * 2);
  EXPECT_EQ(job().typeLayerText(layer_)->text, "Headline");

  // Set on the layer directly and not by a command, so the lock itself adds no step to the cursor
  // read next.
  model_->document()->layers.find(layer_)->locked = true;
  const std::int64_t cursor = model_->undoCursor();
  EXPECT_FALSE(job().setTypeLayerCharacter(layer_, {{"tracking", 50}}));
  EXPECT_EQ(model_->undoCursor(), cursor);
  EXPECT_EQ(attributes()["tracking"], 0) << "still read";
  EXPECT_FALSE(job().typeLayerStyle(0));
}

}  // namespace

}  // namespace skiabridge
