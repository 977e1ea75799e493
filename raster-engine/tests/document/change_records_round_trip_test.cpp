// Every change record kind, recorded the way a command records it, must
// undo to the identical document and redo to the identical edited one, in
// 8 and 16 bits, also when its step was spilled to disk in between.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "raster-engine/history/adjustment_params_change.h"
#include "raster-engine/history/depth_change.h"
#include "raster-engine/history/document_geometry_change.h"
#include "raster-engine/history/icc_profile_change.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/layer_props_change.h"
#include "raster-engine/history/layer_structure_changes.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/selection_change.h"
#include "raster-engine/history/smart_object_source_change.h"
#include "raster-engine/history/smart_placement_change.h"
#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using testing::DocumentState;
using testing::RecordScene;

// A crop of the canvas to `area`, as the geometry commands make it: every
// pixel layer and mask moves, the Background and the channels are cut.
void crop(DivuzDocument& doc, const IRect& area) {
  // Masks are shifted before the pixel layer test, because the early return below would otherwise
  // leave the masks of groups and other non-pixel layers at their old place.
  doc.layers.for_each([&](Layer& layer) {
    if (layer.mask) {
      IRect& b = layer.mask->bounds;
      // Bounds run top, left, bottom, right, so rows lose area.top and columns lose area.left.
      // With the area {5, 3, 25, 23}, an edge at row 8 moves to row 3 and one at column 8 to
      // column 5. The mask plane itself is not cut, so bounds may turn negative or reach past the
      // new canvas.
      b = {b.top - area.top, b.left - area.left, b.bottom - area.top, b.right - area.left};
    }
    if (!layer.is_pixel()) return;
    auto& pixels = static_cast<PixelLayer&>(layer);
    if (pixels.background) {
      // The Background is cut into new planes of exactly the area's size and then put at the
      // origin. The area is used directly as plane coordinates, which relies on the Background
      // starting at row 0, column 0.
      for (Plane8& plane : pixels.planes) {
        Plane8 cut = Plane8::allocate(area.height(), area.width());
        cut.copy_rect(plane, area, 0, 0);
        // The old plane is the source of the copy, so it may be replaced only after copy_rect has
        // run.
        plane = std::move(cut);
      }
      pixels.bounds = {0, 0, area.height(), area.width()};
      return;
    }
    IRect& b = pixels.bounds;
    // Other pixel layers keep their planes whole and just move. Pixels that fall outside the new
    // canvas stay in the layer.
    b = {b.top - area.top, b.left - area.left, b.bottom - area.top, b.right - area.left};
  });
  // The channels are read here without any offset of their own, so they are cut to the canvas like
  // the Background instead of being moved.
  for (AlphaChannel& channel : doc.alpha_channels) {
    Plane8 cut = Plane8::allocate(area.height(), area.width());
    cut.copy_rect(channel.plane, area, 0, 0);
    channel.plane = std::move(cut);
  }
  // The old selection is in coordinates of the uncropped canvas, so it is dropped rather than
  // carried over.
  doc.selection = Selection();
  doc.height = area.height();
  doc.width = area.width();
}

// Grayscale from the first colour plane of every pixel layer.
void to_grayscale(DivuzDocument& doc) {
  // Shrinking the vector to one plane throws the other colour planes away without mixing them in.
  // They cannot be worked out again from what remains, so undo depends on a record captured before
  // this call.
  doc.layers.for_each([](Layer& layer) {
    if (layer.is_pixel()) static_cast<PixelLayer&>(layer).planes.resize(1);
  });
  doc.mode = Mode::Grayscale;
}

using Edit = std::function<void(RecordScene&, History&)>;

// One row of the table. The edit changes the document and must leave exactly one step in the
// history. The optional prepare runs before the reference state is taken, so what it does is part
// of the starting document and is not undone.
struct Case {
  const char* name;
  bool spills;  // the step holds saved planes that go to the spill file
  Edit edit;
  std::function<void(RecordScene&)> prepare = nullptr;
};

// Runs the body inside one transaction, so whatever records it hands over end up in a single step.
// The cases use tx.add for a change they have already made to the document, and tx.apply for a
// record that still has to carry its change out.
void in_tx(RecordScene& s, History& h, const std::function<void(PixelTx&, DivuzDocument&)>& body) {
  PixelTx tx(h, *s.doc, "Edit");
  body(tx, *s.doc);
  tx.commit();
}

// A failed ASSERT inside an edit leaves just that lambda, not the test. The test then goes on to
// its check for exactly one step, which stops it if the edit returned before recording anything.
const Case kCases[] = {
    {"insert a new layer into a group", false,
     [](RecordScene& s, History& h) {
       auto layer = std::make_unique<PixelLayer>();
       layer->name = "New";
       layer->allocate_planes({2, 2, 12, 12}, 3, true, 9, 200);
       // The body captures by reference so that it can move the outer unique_ptr into the record.
       // From then on the record owns the layer, and apply is what brings it into the document.
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) {
         tx.apply(std::make_unique<LayerInsertChange>(std::move(layer), s.group, 0));
       });
     }},
    {"record a layer the command inserted", false,
     [](RecordScene& s, History& h) {
       auto layer = std::make_unique<AdjustmentLayer>();
       layer->adjustment_kind = "invert";
       // Here the layer is in the document before the transaction opens, so the record is told
       // just the id, the parent and the index. Parent 0 is the top level, and both calls must
       // name the same place for redo to match.
       const std::uint64_t id = s.doc->layers.insert(std::move(layer), 0, 1);
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) { tx.add(LayerInsertChange::of_inserted(id, 0, 1)); });
     }},
    {"remove a masked pixel layer", false,
     [](RecordScene& s, History& h) {
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument& d) { tx.apply(std::make_unique<LayerRemoveChange>(d, s.paint)); });
     }},
    {"remove a group with its content", false,
     [](RecordScene& s, History& h) {
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument& d) { tx.apply(std::make_unique<LayerRemoveChange>(d, s.group)); });
     }},
    {"record a layer the command took out", false,
     [](RecordScene& s, History& h) {
       // The index has to be read before take, since afterwards the tree no longer holds the layer
       // to look up.
       const std::int32_t index = s.doc->layers.index_of(s.smart);
       std::unique_ptr<Layer> taken = s.doc->layers.take(s.smart);
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) {
         // Ownership of the removed layer passes to the record, which is where undo gets it back
         // from.
         tx.add(std::make_unique<LayerRemoveChange>(std::move(taken), 0, index));
       });
     }},
    {"move a layer into a group past its end", false,
     [](RecordScene& s, History& h) {
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument& d) {
         // Index 99 asks for a place past the end of the group. The redo checks compare with the
         // state after the first apply, so the layer has to land in the same real position each
         // time.
         tx.apply(std::make_unique<LayerReorderChange>(d, s.paint, s.group, 99));
       });
     }},
    {"move a layer out of a group", false,
     [](RecordScene& s, History& h) {
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument& d) {
         tx.apply(std::make_unique<LayerReorderChange>(d, s.inner, 0, 1));
       });
     }},
    {"offset a layer", false,
     [](RecordScene& s, History& h) {
       PixelLayer& p = s.pixels(s.paint);
       // This is a copy, not a reference, because the next line overwrites the layer's bounds.
       // Three rows down and two columns left leave the size unchanged, so no pixel data has to be
       // saved.
       const IRect before = p.bounds;
       p.bounds = {before.top + 3, before.left - 2, before.bottom + 3, before.right - 2};
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) {
         tx.add(std::make_unique<LayerBoundsChange>(s.paint, before, p.bounds));
       });
     }},
    {"grow a layer's planes", true,
     [](RecordScene& s, History& h) {
       PixelLayer& p = s.pixels(s.paint);
       // The record is made in two halves around the edit: capture takes the layer as it was and
       // finish looks at the result. Capturing after ensure_covers would find the grown planes
       // instead of the old ones.
       auto record = LayerBoundsChange::capture(p);
       ASSERT_TRUE(p.ensure_covers({0, 0, 40, 30}, s.doc->mode));
       ASSERT_TRUE(record->finish(p, true));
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) { tx.add(std::move(record)); });
     }},
    {"reallocate the Background smaller", true,
     [](RecordScene& s, History& h) {
       PixelLayer& bg = s.pixels(s.background);
       auto record = LayerBoundsChange::capture(bg);
       ASSERT_TRUE(bg.allocate_planes({0, 0, 20, 15}, 3, false, 60, 0));
       // In a 16-bit document the newly allocated planes are promoted before finish, so that the
       // record sees the layer in its final depth.
       if (s.doc->depth == 16) {
         ASSERT_TRUE(bg.promote_to_deep());
       }
       // The canvas is set to the Background's new 20 by 15 size by hand. The step holds just the
       // layer's record, so undo has nothing else from which to bring the old canvas size back.
       s.doc->height = 20;
       s.doc->width = 15;
       ASSERT_TRUE(record->finish(bg, true));
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) { tx.add(std::move(record)); });
     },
     [](RecordScene& s) {
       // Without channels and selection, which only a geometry record resizes.
       s.doc->alpha_channels.clear();
       s.doc->selection = Selection();
     }},
    {"change layer properties", false,
     [](RecordScene& s, History& h) {
       Layer& l = s.layer(s.paint);
       // Taken before the first assignment below. The record needs both sides in full, and the
       // second snapshot is read when the record is built, after the last change.
       const LayerProps before = layer_props_of(l);
       l.name = "Renamed";
       l.opacity = 100;
       l.visible = false;
       l.blend_if.ranges[1] = 40;
       l.dropShadow.on = true;
       l.dropShadow.angle = 45;
       l.order = {0, 1, 9};
       l.filters.push_back({true, "blur", {{"radius", 2.5}}, {}});
       // The mask's enabled flag is covered by the properties record, since this step has no mask
       // record. The line also needs the paint layer to have a mask.
       l.mask->enabled = false;
       l.vectorMaskPathId = "path-1";
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) {
         tx.add(std::make_unique<LayerPropsChange>(s.paint, before, layer_props_of(l)));
       });
     }},
    {"delete a layer mask", false,
     [](RecordScene& s, History& h) {
       Layer& l = s.layer(s.paint);
       // The old mask must be captured before reset destroys it. No call here hands the new state,
       // a layer without a mask, to the record.
       auto record = MaskSwapChange::capture(s.paint, l);
       ASSERT_TRUE(record);
       l.mask.reset();
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) { tx.add(std::move(record)); });
     }},
    {"replace a group's mask", false,
     [](RecordScene& s, History& h) {
       Layer& l = s.layer(s.group);
       auto record = MaskSwapChange::capture(s.group, l);
       ASSERT_TRUE(record);
       // The plane fits its bounds: rows 1 to 5 give 4 rows and columns 1 to 7 give 6 columns. The
       // default value changes too, so restoring the plane alone would not give the old document.
       ASSERT_TRUE(set_mask_copy(Plane8::allocate(4, 6, 99), {1, 1, 5, 7}, *l.mask));
       l.mask->default_value = 0;
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) { tx.add(std::move(record)); });
     }},
    {"select a plain rectangle", false,
     [](RecordScene& s, History& h) {
       auto record = SelectionChange::capture(*s.doc);
       // A plain rectangle is described by its bounds alone, with no coverage mask. Undo therefore
       // has to bring back whatever mask the earlier selection had as well as its bounds.
       s.doc->selection = {{20, 10, 30, 25}, std::nullopt, true};
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) { tx.add(std::move(record)); });
     }},
    {"deselect", false,
     [](RecordScene& s, History& h) {
       auto record = SelectionChange::capture(*s.doc);
       s.doc->selection = Selection();
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) { tx.add(std::move(record)); });
     }},
    {"remove the embedded profile", false,
     [](RecordScene& s, History& h) {
       // Profile commands fill the step themselves, without a transaction.
       auto record = std::make_unique<IccProfileChange>(s.doc->icc_profile, s.doc->icc_name,
                                                        std::vector<std::uint8_t>{}, std::string());
       // Cleared only after the record was built, because its constructor reads the old profile
       // and name from these same fields.
       s.doc->icc_profile.clear();
       s.doc->icc_name.clear();
       // The history keeps the step and gives out a plain pointer to it, which is filled between
       // begin and end_step.
       History::Step* step = h.begin("Assign Profile");
       step->add(std::move(record));
       ASSERT_TRUE(h.end_step());
     }},
    {"replace a smart object's source", false,
     [](RecordScene& s, History& h) {
       auto& layer = static_cast<SmartObjectLayer&>(s.layer(s.smart));
       const SmartObjectSource before = smart_object_source_of(layer);
       layer.source_bytes = {'%', 'P', 'D', 'F'};
       layer.source_name = "page.pdf";
       layer.source_path = "/home/someone/page.pdf";
       layer.source_kind = 1;
       // Negative zero compares equal to 0.0, so a plain numeric comparison would not notice if
       // the record lost its sign.
       layer.placement_matrix = {1, 0, 0, 1, -0.0, 2};
       layer.placement_bounds = {0, 0, 20, 20};
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) {
         tx.add(std::make_unique<SmartObjectSourceChange>(s.smart, before, smart_object_source_of(layer)));
       });
     }},
    {"move a smart object's placement", false,
     [](RecordScene& s, History& h) {
       const auto& layer = static_cast<SmartObjectLayer&>(s.layer(s.smart));
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) {
         // The old placement is read from the layer while the record is being built, before apply
         // overwrites it. Read as x' = 30 - y and y' = x, the new matrix is a quarter turn: a
         // source 10 wide and 20 high would land on rows 0 to 10 and columns 10 to 30, the bounds
         // given.
         tx.apply(std::make_unique<SmartPlacementChange>(s.smart, layer.placement_matrix, layer.placement_bounds,
                                                         PlacementMatrix{0, 1, -1, 0, 30, 0}, IRect{0, 10, 10, 30}));
       });
     }},
    {"change an adjustment's parameters", false,
     [](RecordScene& s, History& h) {
       const auto& layer = static_cast<AdjustmentLayer&>(s.layer(s.adjustment));
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) {
         // The kind is replaced together with the parameters, so each side of the record carries
         // both.
         tx.apply(std::make_unique<AdjustmentParamsChange>(
             s.adjustment, AdjustmentParams{layer.adjustment_kind, layer.params},
             AdjustmentParams{"curves", {1, 2, 3, 4, 5}}));
       });
     }},
    {"crop the document", true,
     [](RecordScene& s, History& h) {
       auto record = DocumentGeometryChange::capture_before(*s.doc);
       // Checked before the edit, because a record that could not save everything would have no
       // way to restore what the crop throws away.
       ASSERT_TRUE(record->complete);
       crop(*s.doc, {5, 3, 25, 23});
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) { tx.add(std::move(record)); });
     }},
    {"convert to Grayscale", true,
     [](RecordScene& s, History& h) {
       auto record = DocumentGeometryChange::capture_before(*s.doc);
       ASSERT_TRUE(record->complete);
       to_grayscale(*s.doc);
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) { tx.add(std::move(record)); });
     }},
    {"convert the bit depth", false,
     [](RecordScene& s, History& h) {
       std::string err;
       // The conversion gets the history and makes its own step, so no transaction is opened
       // around it. The two runs of the table cover both directions, 8 to 16 and 16 to 8.
       ASSERT_TRUE(convert_bit_depth(*s.doc, h, s.doc->depth == 8 ? 16 : 8, &err)) << err;
     }},
    {"paint and rename in one step", true,
     [](RecordScene& s, History& h) {
       in_tx(s, h, [&](PixelTx& tx, DivuzDocument&) {
         Layer& l = s.layer(s.inner);
         // The transaction must be told of the area before the fill, while the old pixels are
         // still there to save. The rename then adds a second record to the same step, and one
         // undo has to reverse both.
         ASSERT_EQ(tx.touch_layer(s.inner, {12, 12, 20, 20}), 4u);
         s.pixels(s.inner).planes[1].fill_rect({0, 0, 6, 6}, 5);
         const LayerProps before = layer_props_of(l);
         l.name = "Painted";
         tx.add(std::make_unique<LayerPropsChange>(s.inner, before, layer_props_of(l)));
       });
     }},
};

// Compares the whole document with a saved state and then checks that it is consistent in itself.
// Both are EXPECTs, so a mismatch at one stage is reported under its name and the later stages
// still run.
void expect_state(const DivuzDocument& doc, const std::string& expected, const char* when) {
  EXPECT_EQ(DocumentState::of(doc), expected) << when;
  std::string broken;
  EXPECT_TRUE(doc.validate(&broken)) << when << ": " << broken;
}

TEST(ChangeRecords, every_kind_undoes_and_redoes_to_the_identical_document_also_after_spilling) {
  std::set<std::string> kinds;
  for (const std::int32_t depth : {8, 16}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(depth) + " bits");
      RecordScene scene(depth);
      if (c.prepare) c.prepare(scene);
      DivuzDocument& doc = *scene.doc;
      // A new directory for each case, declared before the history so that it is destroyed after
      // it. Spill files the history still holds are then gone from use before their directory is
      // removed.
      korvi::testing::TempDir dir;
      History history;
      history.set_spill_directory(dir.path().string());

      const std::string before = DocumentState::of(doc);
      c.edit(scene, history);
      // The checks below address the step as steps[0], so a case that recorded none or several
      // must stop here.
      ASSERT_EQ(history.steps.size(), 1u);
      for (const auto& record : history.steps[0]->records) kinds.insert(record->kind());
      const std::string after = DocumentState::of(doc);
      // Without a visible difference the undo and redo checks would pass for a record that does
      // nothing.
      ASSERT_NE(before, after);

      ASSERT_TRUE(history.undo(doc));
      expect_state(doc, before, "undo");
      ASSERT_TRUE(history.redo(doc));
      expect_state(doc, after, "redo");
      // The second undo starts from a document the record itself has redone, and it leaves the
      // step waiting for redo, which is the state in which it is spilled first.
      ASSERT_TRUE(history.undo(doc));
      expect_state(doc, before, "second undo");

      // Spilled as a redo step, read back by redo; then as an undo step.
      EXPECT_EQ(history.spill_step(*history.steps[0]), c.spills);
      ASSERT_TRUE(history.redo(doc));
      expect_state(doc, after, "redo after spilling");
      // For a case with planes this must succeed a second time, which shows that the redo brought
      // them back into memory.
      EXPECT_EQ(history.spill_step(*history.steps[0]), c.spills);
      ASSERT_TRUE(history.undo(doc));
      expect_state(doc, before, "undo after spilling");
      EXPECT_EQ(history.spilled_step_count(), 0u);
    }
  }
  // The kinds were gathered over both depths and the whole table. A new kind of record needs a
  // case in the table and its name here, because the loop looks up just the names listed.
  const std::set<std::string> all = {"LayerInsert",    "LayerRemove",       "LayerReorder",   "LayerBounds",
                                     "LayerProps",     "LayerMask",         "Selection",      "IccProfile",
                                     "SmartObjectSource", "SmartPlacement", "AdjustmentParams", "DocumentGeometry",
                                     "Depth"};
  for (const std::string& kind : all) EXPECT_TRUE(kinds.count(kind)) << kind;
}

}  // namespace
}  // namespace photodoc
