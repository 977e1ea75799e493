// What each change record kind answers the History: its label, the step
// summary flags, touched layers, dirty entries, and whether its saved data
// spills and reads back.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "raster-engine/history/adjustment_params_change.h"
#include "raster-engine/history/color_table_swap.h"
#include "raster-engine/history/depth_change.h"
#include "raster-engine/history/document_geometry_change.h"
#include "raster-engine/history/icc_profile_change.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/layer_props_change.h"
#include "raster-engine/history/layer_structure_changes.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/history/selection_change.h"
#include "raster-engine/history/smart_object_source_change.h"
#include "raster-engine/history/smart_placement_change.h"
#include "raster-engine/tests/change_records_test_support.h"

namespace photodoc {
namespace {

using testing::MemorySink;
using testing::MemorySource;
using testing::RecordScene;

// One row of the table: how to build a record in a new scene, and the answers it must give. The
// same kind may appear in several rows when its answers depend on the data, as with LayerBounds.
struct Case {
  const char* kind;
  std::function<std::unique_ptr<RasterChange>(RecordScene&)> make;
  // Entries pair an id with a rect and are compared in order. The selection, profile, colour
  // table, geometry and depth records use id 0, since they belong to no single layer.
  DirtyList dirty;
  // The rows are filled by position, so these defaults stand for whatever a row leaves out. `true,
  // false, true` after the dirty list sets pure_translation; moving a field would change the
  // meaning of the rows without an error.
  bool changes_pixels = true;
  bool properties_only = false;
  bool pure_translation = false;
  std::vector<std::uint64_t> touched = {};
  bool spills = false;
};

// Scene ids: Background 1, Paint 2 over {5, 4, 25, 20}, Group 3, Inner 4,
// Placed 5 over {4, 3, 14, 13}, Levels 6; the canvas is 40 x 30.
const Case kCases[] = {
    {"LayerInsert",
     [](RecordScene&) -> std::unique_ptr<RasterChange> {
       // The new layer has not been given an id, so its rect is expected under id 0, followed by
       // the empty entry for the document.
       auto layer = std::make_unique<PixelLayer>();
       layer->allocate_planes({2, 2, 12, 12}, 3, false, 0, 0);
       return std::make_unique<LayerInsertChange>(std::move(layer), 0, -1);
     },
     {{0, {2, 2, 12, 12}}, {0, {}}}},
    {"LayerRemove",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> {
       // The record is applied before it is questioned. The layer has then left the document, and
       // the record must still report its id and its old rect.
       auto record = std::make_unique<LayerRemoveChange>(*s.doc, s.smart);
       record->apply(*s.doc);
       return record;
     },
     {{5, {4, 3, 14, 13}}, {0, {}}}},
    {"LayerRemove",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> {
       // Removing a group reports its id with an empty rect, unlike the pixel bounds given for the
       // smart object above.
       auto record = std::make_unique<LayerRemoveChange>(*s.doc, s.group);
       record->apply(*s.doc);
       return record;
     },
     {{3, {}}, {0, {}}}},
    {"LayerReorder",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> {
       return std::make_unique<LayerReorderChange>(*s.doc, s.paint, 0, 3);
     },
     {{2, {}}, {0, {}}}},
    {"LayerBounds",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> {
       // Both rects are 20 x 16, so this is a pure translation. The dirty rect is the union of the
       // old and new places: top 5, left 2, bottom 28, right 20.
       return std::make_unique<LayerBoundsChange>(s.paint, IRect{5, 4, 25, 20}, IRect{8, 2, 28, 18});
     },
     {{2, {5, 2, 28, 20}}}, true, false, true},
    {"LayerBounds",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> {
       // One more row changes the size, so this is no translation, and the union is simply the
       // larger rect.
       return std::make_unique<LayerBoundsChange>(s.paint, IRect{5, 4, 25, 20}, IRect{5, 4, 26, 20});
     },
     {{2, {5, 4, 26, 20}}}},
    {"LayerBounds",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> { return LayerBoundsChange::capture(s.pixels(s.paint)); },
     {{2, {5, 4, 25, 20}}}, true, false, false, {}, true},
    {"LayerProps",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> {
       // Both sides hold equal props, yet the record still answers as a change to the layer: the
       // flags come from its kind and not from comparing the two.
       const LayerProps props = layer_props_of(s.layer(s.paint));
       return std::make_unique<LayerPropsChange>(s.paint, props, props);
     },
     {{2, {}}}, true, true},
    {"LayerMask",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> { return MaskSwapChange::capture(s.paint, s.layer(s.paint)); },
     {{2, {}}}, true, false, false, {2}},
    {"Selection", [](RecordScene& s) -> std::unique_ptr<RasterChange> { return SelectionChange::capture(*s.doc); },
     {{0, {2, 3, 12, 13}}}, false},
    {"IccProfile",
     [](RecordScene&) -> std::unique_ptr<RasterChange> {
       // Swapping the profile touches no stored pixels, so changes_pixels is false, as for the
       // selection; the dirty list still has an entry.
       return std::make_unique<IccProfileChange>(std::vector<std::uint8_t>{}, "", std::vector<std::uint8_t>{1}, "P");
     },
     {{0, {}}}, false},
    {"ColorTable",
     [](RecordScene&) -> std::unique_ptr<RasterChange> { return std::make_unique<pixel_ops::ColorTableSwap>(ColorTable{}); },
     {{0, {}}}},
    {"SmartObjectSource",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> {
       const SmartObjectSource before = smart_object_source_of(static_cast<SmartObjectLayer&>(s.layer(s.smart)));
       SmartObjectSource after = before;
       // This rect encloses the old placement of {4, 3, 14, 13}, so the area covering both is the
       // new rect itself.
       after.placement_bounds = {0, 0, 20, 20};
       return std::make_unique<SmartObjectSourceChange>(s.smart, before, after);
     },
     {{5, {0, 0, 20, 20}}}},
    {"SmartPlacement",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> {
       // With no matrices and empty rects on both sides, the layer is still named, but with an
       // empty area.
       return std::make_unique<SmartPlacementChange>(s.smart, std::nullopt, IRect{}, std::nullopt, IRect{});
     },
     {{5, {}}}},
    {"AdjustmentParams",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> {
       return std::make_unique<AdjustmentParamsChange>(s.adjustment, AdjustmentParams{}, AdjustmentParams{});
     },
     {{0, {}}}},
    {"DocumentGeometry",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> { return DocumentGeometryChange::capture_before(*s.doc); },
     {{0, {0, 0, 40, 30}}}, true, false, false, {1, 2, 4, 3}, true},
    {"Depth",
     [](RecordScene& s) -> std::unique_ptr<RasterChange> { return DepthChange::capture_before(*s.doc, 16); },
     {{0, {0, 0, 40, 30}}}},
};

TEST(ChangeRecordAnswers, each_kind_answers_as_the_history_expects) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    // A new scene for each row is needed because building a record may change the document, as the
    // LayerRemove rows do.
    RecordScene scene;
    std::unique_ptr<RasterChange> record = c.make(scene);
    ASSERT_TRUE(record);
    EXPECT_STREQ(record->kind(), c.kind);
    EXPECT_EQ(record->changes_pixels(), c.changes_pixels);
    EXPECT_EQ(record->properties_only(), c.properties_only);
    EXPECT_EQ(record->pure_translation(), c.pure_translation);
    std::vector<std::uint64_t> touched;
    record->touched_layers(touched);
    // The order counts as well: DocumentGeometry must list layer 4 before layer 3.
    EXPECT_EQ(touched, c.touched);
    DirtyList dirty;
    record->dirty_rects(dirty);
    EXPECT_EQ(dirty, c.dirty);

    // Taken before spilling, so it can serve twice: the payload must drop below it once spilled
    // and return to exactly this value after reading back.
    const std::uint64_t payload = record->payload_bytes();
    MemorySink sink;
    ASSERT_EQ(record->spill(sink), c.spills);
    EXPECT_EQ(record->is_spilled(), c.spills);
    // A kind that does not spill must refuse without writing a byte, and the checks after this
    // would not apply to it. Only the captured LayerBounds and DocumentGeometry rows go on.
    if (!c.spills) {
      EXPECT_TRUE(sink.bytes.empty());
      continue;
    }
    EXPECT_LT(record->payload_bytes(), payload);
    EXPECT_FALSE(record->spill(sink)) << "a spilled record spills nothing more";
    MemorySource source(sink.bytes);
    ASSERT_TRUE(record->unspill(source));
    EXPECT_FALSE(record->is_spilled());
    EXPECT_EQ(record->payload_bytes(), payload);
    EXPECT_EQ(source.at, source.bytes.size()) << "reads back exactly what it wrote";
  }
}

}  // namespace
}  // namespace photodoc
