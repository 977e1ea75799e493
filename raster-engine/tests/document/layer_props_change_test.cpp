/*
 * Tests the snapshot of a layer's properties and the history record built on it. layer_props_of
 * reads a layer into a plain value, apply_layer_props writes one back, and the change record keeps
 * a value from before and one from after, to write on undo or redo. The comparisons decide whether
 * two snapshots or styles count as different, so a field they overlooked would let an edit pass as
 * no change.
 */
#include "raster-engine/history/layer_props_change.h"

#include <gtest/gtest.h>

#include <functional>

#include "raster-engine/tests/change_records_test_support.h"

namespace photodoc {
namespace {

using testing::RecordScene;

// A layer without a mask has no settings to read, so the snapshot reports both as on. Writing it
// to a masked layer therefore switches that mask on and links it, even if both were off.
TEST(LayerProps, a_layer_without_mask_reads_and_writes_mask_settings_as_on) {
  RecordScene s;
  const LayerProps unmasked = layer_props_of(s.layer(s.inner));
  EXPECT_TRUE(unmasked.mask_enabled);
  EXPECT_TRUE(unmasked.mask_linked);
  Layer& paint = s.layer(s.paint);
  paint.mask->enabled = false;
  paint.mask->linked = false;
  apply_layer_props(unmasked, paint);
  EXPECT_TRUE(paint.mask->enabled);
  EXPECT_TRUE(paint.mask->linked);
  EXPECT_EQ(paint.name, "Inner");
}

TEST(LayerProps, no_vector_mask_clears_the_path_id) {
  RecordScene s;
  Layer& paint = s.layer(s.paint);
  paint.vectorMaskPathId = "path-2";
  const LayerProps with = layer_props_of(paint);
  EXPECT_TRUE(with.has_vector_mask);
  EXPECT_EQ(with.vectorMaskPathId, "path-2");
  // Writing a snapshot without a vector mask must empty the optional path id, not leave the old
  // one. The snapshot taken earlier then brings it back.
  apply_layer_props(layer_props_of(s.layer(s.inner)), paint);
  EXPECT_FALSE(paint.vectorMaskPathId.has_value());
  apply_layer_props(with, paint);
  EXPECT_EQ(paint.vectorMaskPathId, "path-2");
}

TEST(LayerProps, equality_ignores_only_the_stacking_order_and_filter_effects) {
  struct Case {
    const char* change;
    std::function<void(LayerProps&)> edit;
    bool equal;
  };
  // Each row changes a single field, so a wrong result names the field at fault. The new value has
  // to differ from what the paint layer holds: opacity 254, for example, sits next to the layer's
  // 255. Only order and filters may change and still compare equal.
  const Case cases[] = {
      {"order", [](LayerProps& p) { p.order = {5, 2, 9}; }, true},
      {"filters", [](LayerProps& p) { p.filters.push_back({}); }, true},
      {"name", [](LayerProps& p) { p.name += " copy"; }, false},
      {"visible", [](LayerProps& p) { p.visible = false; }, false},
      {"locked", [](LayerProps& p) { p.locked = true; }, false},
      {"clipped", [](LayerProps& p) { p.clipToBelow = true; }, false},
      {"opacity", [](LayerProps& p) { p.opacity = 254; }, false},
      {"blend", [](LayerProps& p) { p.blend = static_cast<LayerBlend>(3); }, false},
      {"blend-if channel", [](LayerProps& p) { p.blend_if.channel = 2; }, false},
      {"blend-if range", [](LayerProps& p) { p.blend_if.ranges[7] = 254; }, false},
      {"shadow angle", [](LayerProps& p) { p.effects.dropShadow.angle = 121; }, false},
      {"bevel shadow colour", [](LayerProps& p) { p.effects.bevel.shColor.b = 1; }, false},
      {"corner radius", [](LayerProps& p) { p.effects.cornerRadius.radius = 11; }, false},
      {"mask enabled", [](LayerProps& p) { p.mask_enabled = false; }, false},
      {"mask linked", [](LayerProps& p) { p.mask_linked = false; }, false},
      {"vector mask", [](LayerProps& p) { p.has_vector_mask = true; }, false},
      {"vector mask path", [](LayerProps& p) { p.vectorMaskPathId = "p"; }, false},
      {"vector mask enabled", [](LayerProps& p) { p.vectorMaskEnabled = false; }, false},
  };
  RecordScene s;
  const LayerProps base = layer_props_of(s.layer(s.paint));
  for (const Case& c : cases) {
    // Starts from a fresh copy each time, so edits do not pile up and hide a field that the
    // comparison skips.
    LayerProps changed = base;
    c.edit(changed);
    EXPECT_EQ(layer_props_equal(base, changed), c.equal) << c.change;
  }
}

TEST(LayerStyle, effect_and_blend_if_comparisons_see_every_value) {
  LayerEffects a;
  EXPECT_TRUE(layer_effects_equal(a, a));
  LayerEffects b = a;
  b.gradientOverlay.color2.g = 0;
  EXPECT_FALSE(layer_effects_equal(a, b));
  // Resets b first, so the satin flag is the only difference left.
  b = a;
  b.satin.invert = !a.satin.invert;
  EXPECT_FALSE(layer_effects_equal(a, b));

  BlendIf x;
  BlendIf y = x;
  EXPECT_TRUE(blend_if_equal(x, y));
  y.ranges[0] = 1;
  EXPECT_FALSE(blend_if_equal(x, y));

  RecordScene s;
  Layer& layer = s.layer(s.paint);
  LayerEffects styled;
  styled.stroke.on = true;
  styled.stroke.size = 7;
  // The source comes first and the target second. Reading the effects back must give the same
  // value, so none is lost on the way in or out.
  set_layer_effects(styled, layer);
  EXPECT_TRUE(layer.stroke.on);
  EXPECT_TRUE(layer_effects_equal(layer_effects_of(layer), styled));
}

TEST(LayerPropsChange, puts_the_properties_back_and_counts_the_names) {
  RecordScene s;
  Layer& paint = s.layer(s.paint);
  const LayerProps before = layer_props_of(paint);
  paint.name = "Ink";
  paint.opacity = 3;
  LayerPropsChange record(s.paint, before, layer_props_of(paint));
  // Both names count towards the payload: 5 bytes for "Paint" and 3 for "Ink".
  EXPECT_EQ(record.payload_bytes(), sizeof(LayerPropsChange) + 5 + 3);
  // The record finds its layer by id in the document it is given, so the same record serves undo
  // and then redo.
  record.unapply(*s.doc);
  EXPECT_EQ(paint.name, "Paint");
  EXPECT_EQ(paint.opacity, 255);
  record.apply(*s.doc);
  EXPECT_EQ(paint.name, "Ink");
  // No layer in the scene has id 77, so the lookup finds nothing.
  LayerPropsChange missing(77, before, before);
  missing.apply(*s.doc);  // nothing to do, nothing broken
}

}  // namespace
}  // namespace photodoc
