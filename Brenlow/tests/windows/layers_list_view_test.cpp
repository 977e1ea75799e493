// The raster Layers list: row geometry, hit testing, the gestures it reports,
// row drags, the thumbnail refill and painting at any scale.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/tests/list_view_fixtures.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoDivuzLayersListView.h"
#include "platform/main_queue.h"
#include "platform/timer.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// The tests feed rows to one list view 300 wide, send it presses, drags and releases in view
// coordinates, and compare the delegate calls with strings such as "select 3". In size class 1 a
// row is 52 high, so row n starts at 52n, and the standard rows hold layers 2, 3, 4, 5, 1 from the
// top. Thumbnail tests add a fake model and a hand-driven clock, because refilling waits for a
// quiet period and then takes one row per main queue turn. The painting test reads pixels back
// from a surface. The helper here sets only id and name and leaves the other fields at their
// defaults.
WexoDivuzLayersRowData row(std::uint64_t id, std::string name) {
  WexoDivuzLayersRowData r;
  r.layerId = id;
  r.name = std::move(name);
  return r;
}

class LayersList : public ::testing::Test {
 protected:
  LayersList() {
    // The size class is read through a static member and so is not tied to one view; setting it
    // here keeps an earlier test's choice from changing the geometry.
    view_.applyRowSizeClass(1);
    view_.resize(300, 10);
    WexoDivuzLayersListDelegate d;
    d.selectLayer = [this](auto id) { log("select", id); };
    d.selectLayerExtend = [this](auto id, bool range, bool toggle) {
      // Both flags go into the logged name, so Shift gives "extend+range 3" and Command
      // "extend+toggle 3".
      log(std::string("extend") + (range ? "+range" : "") + (toggle ? "+toggle" : ""), id);
    };
    d.setVisible = [this](bool v, auto id) { log(v ? "show" : "hide", id); };
    d.setLocked = [this](bool l, auto id) { log(l ? "lock" : "unlock", id); };
    d.toggleCollapsed = [this](auto id) { log("collapse", id); };
    d.targetMask = [this](auto id) { log("targetMask", id); };
    d.toggleMaskView = [this](auto id) { log("maskView", id); };
    d.toggleMaskLink = [this](auto id) { log("maskLink", id); };
    d.toggleClippingForLayer = [this](auto id) { log("clip", id); };
    d.targetLayerPixels = [this](auto id) { log("targetPixels", id); };
    d.loadSelectionFromLayer = [this](auto id) { log("loadLayer", id); };
    d.loadSelectionFromMask = [this](auto id) { log("loadMask", id); };
    d.openEditorForLayer = [this](auto id) { log("editor", id); };
    d.openSmartObjectExternallyForLayer = [this](auto id) { log("outside", id); };
    d.editAdjustmentForLayer = [this](auto id) { log("editAdjustment", id); };
    d.openBlendingOptionsForLayer = [this](auto id) { log("blending", id); };
    d.openLayerStyleForLayer = [this](auto id) { log("style", id); };
    d.renameLayer = [this](auto id, const std::string& name) { log("rename " + name, id); };
    // The target is logged first and the dragged layer last: "onto 2 5" is layer 5 dropped on
    // layer 2.
    d.reorderLayerOntoLayer = [this](auto a, auto b) { log("onto " + std::to_string(b), a); };
    d.reorderLayerIntoGroup = [this](auto a, auto b) { log("into " + std::to_string(b), a); };
    // Reads the member at the time of the call, so a test can place the zone after the delegate is
    // set.
    d.deleteDropZoneInWindow = [this] { return trash_; };
    d.hoverDeleteDropZone = [this](bool over) { log(over ? "trashOn" : "trashOff", 0); };
    d.dropOnDeleteZoneLayer = [this](auto id) { log("trash", id); };
    d.didEndInlineEditing = [this] { log("endEdit", 0); };
    view_.setDelegate(d);
  }

  // Callbacks that concern no layer log id 0.
  void log(const std::string& what, std::uint64_t id) { calls_.push_back(what + " " + std::to_string(id)); }

  // Background (1), a group (2) holding a layer with a mask (3) and an
  // adjustment (4), and a smart object (5).
  void standardRows() {
    auto bg = row(1, "Background");
    bg.isBackground = true;
    bg.isActive = true;
    auto group = row(2, "Group");
    group.isGroup = true;
    auto masked = row(3, "Masked");
    masked.hasMask = true;
    masked.depth = 1;
    masked.parentId = 2;
    masked.hasBlendingOptions = true;
    masked.clipToBelow = true;
    auto adjustment = row(4, "Levels 1");
    adjustment.isAdjustment = true;
    adjustment.adjustmentKind = "levels";
    adjustment.depth = 1;
    adjustment.parentId = 2;
    auto smart = row(5, "Smart");
    smart.isSmartObject = true;
    // Order is top to bottom as shown, with the group's children straight after it and the
    // Background last.
    view_.setRowData({group, masked, adjustment, smart, bg});
  }

  // Window and view coordinates are made equal, so a drop zone given in window coordinates can be
  // reached with the same numbers.
  ListPointer at(double x, double y) {
    ListPointer p;
    p.x = x;
    p.y = y;
    p.windowX = x;
    p.windowY = y;
    return p;
  }

  // The application must exist before the view.
  bool app_ = (ensure_qt_test_application(), true);
  WexoDivuzLayersListView view_;
  std::vector<std::string> calls_;
  PanelRect trash_;
};

TEST_F(LayersList, rects_follow_depth_and_optional_parts) {
  standardRows();
  RowRects group = view_.rectsForRow(view_.rows()[0], 0);
  // Parts are centred in the 52-high row: a 14-high triangle starts at (52 - 14) / 2 = 19, the
  // 18-high eye at 17, the 44-high tile at 4.
  EXPECT_EQ(group.disclosureRect, (PanelRect{30, 19, 14, 14}));
  EXPECT_EQ(group.thumbRect, (PanelRect{44, 4, 54, 44}));
  EXPECT_EQ(group.eyeRect, (PanelRect{6, 17, 18, 18}));
  RowRects masked = view_.rectsForRow(view_.rows()[1], 1);
  EXPECT_EQ(masked.clipMarkRect, (PanelRect{44, 52 + 20, 12, 12}));
  // From the left, the 12-wide clip mark at 44 pushes the tile to 56. The tile ends at 110, the
  // link follows at 111, the mask at 124, and the name at 183, 5 past the mask's end. From the
  // right, the lock leaves a margin of 6 and starts at 278, the effects badge starts at 252, and
  // the name stops 4 short of it, at 248.
  EXPECT_EQ(masked.thumbRect, (PanelRect{56, 56, 54, 44}));
  EXPECT_EQ(masked.linkRect, (PanelRect{111, 52 + 20, 12, 12}));
  EXPECT_EQ(masked.maskRect, (PanelRect{124, 56, 54, 44}));
  EXPECT_EQ(masked.lockRect, (PanelRect{278, 52 + 18, 16, 16}));
  EXPECT_EQ(masked.fxRect, (PanelRect{252, 52 + 15, 22, 22}));
  EXPECT_EQ(masked.nameRect, (PanelRect{183, 52, 248 - 183, 52}));
  EXPECT_TRUE(group.maskRect.empty());
  EXPECT_EQ(view_.contentHeight(), 5 * 52);
  // The fixture made the view 10 high, so this shows that it takes its height from its rows.
  EXPECT_EQ(view_.height(), 5 * 52);
}

TEST_F(LayersList, hit_codes_by_point) {
  standardRows();
  struct Case {
    double x, y;
    LayersHit hit;
    std::uint64_t layer;
  };
  // y 26, 78 and 130 are the middles of rows 0, 1 and 2. The group's tile at x 60 counts as body,
  // not thumbnail. On the masked row both 186 and 245 lie within the name rectangle, but only the
  // first is a name hit. One point past the last row, or above the first, hits nothing and gives
  // no row.
  const Case cases[] = {
      {10, 26, LayersHit::eye, 2},         {35, 24, LayersHit::disclosure, 2}, {60, 26, LayersHit::body, 2},
      {280, 78, LayersHit::lock, 3},       {260, 78, LayersHit::fxBadge, 3},   {70, 78, LayersHit::thumbnail, 3},
      {130, 78, LayersHit::maskThumbnail, 3}, {115, 76, LayersHit::maskLink, 3}, {186, 78, LayersHit::name, 3},
      {245, 78, LayersHit::body, 3},       {60, 130, LayersHit::thumbnail, 4}, {10, 5 * 52 + 1, LayersHit::nothing, 0},
      {10, -1, LayersHit::nothing, 0},
  };
  for (const Case& c : cases) {
    const WexoDivuzLayersRowData* r = nullptr;
    EXPECT_EQ(view_.hitAt(c.x, c.y, &r), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(r != nullptr ? r->layerId : 0, c.layer) << c.x << "," << c.y;
  }
}

TEST_F(LayersList, presses_report_by_hit_and_modifiers) {
  struct Case {
    double x, y;
    bool shift, command, option;
    int clicks;
    std::vector<std::string> calls;
  };
  // A plain press selects the layer before it reports the part that was hit, but the eye, the lock
  // and the triangle act without selecting. A double click replaces the single-click action: the
  // thumbnail gives "editor 3" and no "targetPixels 3". y 182 is 26 into row 3, the smart object.
  const Case cases[] = {
      {60, 26, false, false, false, 1, {"select 2"}},
      {200, 4 * 52 + 26, false, false, false, 1, {}},  // the active Background row
      {70, 78, false, false, false, 1, {"select 3", "targetPixels 3"}},
      {70, 78, false, true, false, 1, {"select 3", "loadLayer 3"}},
      {70, 78, true, false, false, 1, {"extend+range 3"}},
      {70, 78, false, false, false, 2, {"select 3", "editor 3"}},
      {130, 78, false, false, true, 1, {"select 3", "maskView 3"}},
      {130, 78, false, true, false, 1, {"select 3", "loadMask 3"}},
      {130, 78, false, false, false, 1, {"select 3", "targetMask 3"}},
      {115, 76, false, false, false, 1, {"select 3", "maskLink 3"}},
      {260, 78, false, false, false, 1, {"select 3", "style 3"}},
      {280, 78, false, false, false, 1, {"lock 3"}},
      {35, 24, false, false, false, 1, {"collapse 2"}},
      {10, 26, false, false, false, 1, {"hide 2"}},
      {245, 78, false, true, false, 1, {"extend+toggle 3"}},
      {245, 78, false, false, false, 2, {"select 3", "blending 3"}},
      {60, 182, false, false, true, 2, {"select 5", "outside 5"}},
  };
  for (const Case& c : cases) {
    // Rows are set afresh for each case so no case depends on the one before, and the log is
    // cleared afterwards so that it holds only the gesture's calls.
    standardRows();
    calls_.clear();
    ListPointer p = at(c.x, c.y);
    p.shift = c.shift;
    p.command = c.command;
    p.option = c.option;
    p.clickCount = c.clicks;
    view_.mouseDownAt(p);
    view_.mouseUpAt(p);
    EXPECT_EQ(calls_, c.calls) << c.x << "," << c.y;
  }
}

TEST_F(LayersList, option_click_on_a_border_toggles_clipping_of_the_upper_row) {
  standardRows();
  // y 106 is just under the border at 104, between layers 3 and 4. They share a parent, so the
  // press clips the upper one, layer 3.
  ListPointer p = at(200, 2 * 52 + 2);
  p.option = true;
  view_.mouseDownAt(p);
  EXPECT_EQ(calls_, (std::vector<std::string>{"clip 3"}));
  calls_.clear();
  // Above row 0 there is no border; between rows of other parents neither.
  p.y = 1;
  view_.mouseDownAt(p);
  // y 154 is just above the border at 156, where layer 4 is in the group and layer 5 is not.
  p.y = 3 * 52 - 2;
  view_.mouseDownAt(p);
  // Such presses may still do something else, such as select, so only clip calls are ruled out.
  for (const auto& call : calls_) EXPECT_EQ(call.rfind("clip", 0), std::string::npos) << call;
}

TEST_F(LayersList, two_single_clicks_on_an_adjustment_tile_open_its_editor) {
  standardRows();
  ListPointer p = at(60, 130);
  p.time = 10;
  view_.mouseDownAt(p);
  view_.mouseUpAt(p);
  // The click count is not raised; the view itself pairs two presses 0.1 apart on the same tile.
  // The second press opens the editor in place of targeting the pixels.
  p.time = 10.1;
  view_.mouseDownAt(p);
  EXPECT_EQ(calls_, (std::vector<std::string>{"select 4", "targetPixels 4", "select 4", "editAdjustment 4"}));
}

TEST_F(LayersList, eye_drag_switches_each_row_once_to_the_chosen_state) {
  std::vector<WexoDivuzLayersRowData> rows = {row(1, "a"), row(2, "b"), row(3, "c")};
  rows[1].visible = false;
  view_.setRowData(rows);
  view_.mouseDownAt(at(10, 26));
  // The press hides row 1, and that state is what the drag spreads. Row 2 is crossed twice but is
  // already hidden, so nothing is reported for it; row 3 is crossed at 120 and 130 but reported
  // once.
  for (double y : {30.0, 80.0, 120.0, 60.0, 130.0}) view_.mouseDraggedAt(at(12, y));
  view_.mouseDraggedAt(at(40, 26));
  view_.mouseUpAt(at(12, 130));
  EXPECT_EQ(calls_, (std::vector<std::string>{"hide 1", "hide 3"}));
}

TEST_F(LayersList, row_drags_target_by_offset_and_report_on_release) {
  struct Case {
    double toY;
    std::string call;
  };
  // The drag starts on layer 5 in row 3. Within the group's row the height decides: 26 is its
  // middle and drops into the group, 5 is near its top and reorders. A drop at 176 lands on the
  // dragged row itself and reports nothing.
  const Case cases[] = {
      {26, "into 2 5"},       // middle band of the group
      {5, "onto 2 5"},        // top of the group row reorders
      {100, "onto 3 5"},      // a plain row
      {5000, "onto 1 5"},     // below the last row: the last row
      {3 * 52 + 20, ""},      // over itself
  };
  for (const Case& c : cases) {
    standardRows();
    calls_.clear();
    view_.mouseDownAt(at(200, 3 * 52 + 20));
    // A move of 2 points is not yet a drag, so the press could still end as a plain click.
    view_.mouseDraggedAt(at(200, 3 * 52 + 22));
    EXPECT_EQ(view_.dragLayer(), 0u) << "below the 4-point threshold";
    view_.mouseDraggedAt(at(200, c.toY));
    view_.mouseUpAt(at(200, c.toY));
    // Selection is reported at the press, before it is known whether a drag follows, so it leads
    // in each case.
    std::vector<std::string> expected = {"select 5"};
    if (!c.call.empty()) expected.push_back(c.call);
    EXPECT_EQ(calls_, expected) << c.toY;
  }
}

TEST_F(LayersList, drop_on_the_trash_zone_deletes_and_clears_hover) {
  standardRows();
  // The zone lies outside the 300-wide view, and 410, 410 falls inside its 400 to 430 square.
  trash_ = {400, 400, 30, 30};
  view_.mouseDownAt(at(200, 100));
  view_.mouseDraggedAt(at(410, 410));
  EXPECT_TRUE(view_.overTrash());
  // The release over the zone reports the deletion and then ends the hover; no reorder is
  // reported.
  view_.mouseUpAt(at(410, 410));
  EXPECT_EQ(calls_, (std::vector<std::string>{"select 3", "trashOn 0", "trash 3", "trashOff 0"}));
}

TEST_F(LayersList, rename_commits_trimmed_names_and_never_empty_ones) {
  standardRows();
  // A double click on the name selects the layer and opens the field.
  view_.mouseDownAt([&] {
    ListPointer p = at(186, 78);
    p.clickCount = 2;
    return p;
  }());
  ASSERT_NE(view_.renameField(), nullptr);
  view_.renameField()->setText("  New name\t");
  view_.endRename(true);
  view_.beginRenameForRow(view_.rows()[1]);
  // Only blanks remain, so trimming leaves nothing: editing ends with its notice but no rename is
  // reported.
  view_.renameField()->setText("   ");
  view_.endRename(true);
  view_.beginRenameForRow(view_.rows()[1]);
  // A change of row size closes the open field without a rename, though the end of editing is
  // still reported.
  view_.applyRowSizeClass(2);
  EXPECT_EQ(view_.renameField(), nullptr);
  EXPECT_EQ(calls_, (std::vector<std::string>{"select 3", "rename New name 3", "endEdit 0", "endEdit 0", "endEdit 0"}));
  // Back to 52-high rows, because the point below is worked out from that height.
  view_.applyRowSizeClass(1);
  // The Background layer is never renamed in place.
  ListPointer p = at(40 + 54 + 10, 4 * 52 + 26);
  p.clickCount = 2;
  view_.mouseDownAt(p);
  EXPECT_EQ(view_.renameField(), nullptr);
}

TEST_F(LayersList, size_classes_outside_the_table_act_as_medium) {
  standardRows();
  view_.applyRowSizeClass(0);
  EXPECT_EQ(view_.rowHeight(), 34);
  // 7 is outside the table and falls back to class 1, which is also what is stored, as the last
  // check shows.
  view_.applyRowSizeClass(7);
  EXPECT_EQ(view_.rowHeight(), 52);
  EXPECT_EQ(WexoDivuzLayersListView::rowSizeClass(), 1);
}

TEST_F(LayersList, thumbnails_refill_after_the_quiet_period_one_per_turn) {
  // Time moves only through advance, so the quiet period is tested without waiting.
  platform::ManualTimerClock clock;
  auto model = std::make_shared<testing::FakeThumbnailModel>();
  view_.setModel(model);
  standardRows();
  std::vector<std::uint64_t> queued(view_.refill().pending().begin(), view_.refill().pending().end());
  // The group and the adjustment show no pixels; the masked layer is queued once.
  EXPECT_EQ(queued, (std::vector<std::uint64_t>{3, 5, 1}));
  clock.advance(100ms);
  standardRows();  // re-arming postpones the start
  // 200 ms have passed since the first rows but only 100 since the last ones, which is not enough.
  // The next 40 bring it to 140, and the refill starts.
  clock.advance(100ms);
  EXPECT_FALSE(view_.refill().draining());
  clock.advance(40ms);
  EXPECT_TRUE(view_.refill().draining());
  // The first row is made as soon as the refill starts. The other two take one queue turn each,
  // hence the two drains below.
  EXPECT_EQ(model->layerCalls.size(), 1u);
  platform::drain_main_queue();
  platform::drain_main_queue();
  EXPECT_FALSE(view_.refill().draining());
  EXPECT_EQ(model->layerCalls, (std::map<std::uint64_t, int>{{1, 1}, {3, 1}, {5, 1}}));
  EXPECT_EQ(model->maskCalls, (std::map<std::uint64_t, int>{{3, 1}}));
  // The width asked for is in pixels: the 54-point tile at scale 2 gives 108.
  EXPECT_EQ(model->lastMaxWidth, 54 * 2) << "offscreen views draw at scale 2";
  ASSERT_NE(view_.thumbEntry(3), nullptr);
  EXPECT_NE(view_.thumbEntry(3)->image, nullptr);
  EXPECT_NE(view_.thumbEntry(3)->maskImage, nullptr);
  // Same epochs: nothing to do; a new epoch queues the row again.
  standardRows();
  EXPECT_TRUE(view_.refill().pending().empty());
  auto rows = view_.rows();
  // A changed epoch on row 1, layer 3, queues that layer alone and leaves the other pictures as
  // they are.
  rows[1].contentEpoch = 9;
  view_.setRowData(rows);
  EXPECT_EQ(view_.refill().pending(), (std::vector<std::uint64_t>{3}));
}

// Layer ids and epochs repeat from document to document: the rows of a
// newly bound document never show the last one's pictures.
TEST_F(LayersList, another_documents_source_makes_every_picture_anew) {
  platform::ManualTimerClock clock;
  auto photo = std::make_shared<testing::FakeThumbnailModel>();
  view_.setModel(photo);
  standardRows();
  clock.advance(200ms);
  platform::drain_main_queue();
  platform::drain_main_queue();
  ASSERT_EQ(photo->layerCalls.size(), 3u);
  auto layered = std::make_shared<testing::FakeThumbnailModel>();
  // An unusual width marks pictures from the second source, so the check on the surface below can
  // tell whose picture is shown.
  layered->width = 7;
  view_.setModel(layered);
  standardRows();
  // The clock has not moved since the new source was set, so the old picture was dropped at once
  // and not merely replaced later.
  ASSERT_NE(view_.thumbEntry(1), nullptr);
  EXPECT_EQ(view_.thumbEntry(1)->image, nullptr) << "the photo's picture is gone at once";
  clock.advance(200ms);
  platform::drain_main_queue();
  platform::drain_main_queue();
  EXPECT_EQ(layered->layerCalls, (std::map<std::uint64_t, int>{{1, 1}, {3, 1}, {5, 1}}));
  EXPECT_EQ(layered->maskCalls, (std::map<std::uint64_t, int>{{3, 1}}));
  ASSERT_NE(view_.thumbEntry(1), nullptr);
  ASSERT_NE(view_.thumbEntry(1)->image, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(view_.thumbEntry(1)->image.get()), 7);
  // The same source again keeps what it made.
  view_.setModel(layered);
  // Setting the same source must not count as a change, or each refresh would throw the pictures
  // away.
  EXPECT_NE(view_.thumbEntry(1)->image, nullptr);
}

TEST_F(LayersList, bad_thumbnail_replies_leave_an_empty_frame_and_are_not_retried) {
  platform::ManualTimerClock clock;
  auto model = std::make_shared<testing::FakeThumbnailModel>();
  model->shortBuffer = true;
  view_.setModel(model);
  view_.setRowData({row(7, "x")});
  clock.advance(200ms);
  platform::drain_main_queue();
  ASSERT_NE(view_.thumbEntry(7), nullptr);
  EXPECT_EQ(view_.thumbEntry(7)->image, nullptr);
  // The failed attempt is remembered as tried; with the same epoch the row is not queued again,
  // which prevents endless requests for a reply that stays bad.
  EXPECT_TRUE(view_.thumbEntry(7)->tried);
  view_.setRowData({row(7, "x")});
  EXPECT_TRUE(view_.refill().pending().empty());
  view_.setRowData({});
  EXPECT_EQ(view_.thumbEntry(7), nullptr) << "a removed row drops its entry";
}

TEST_F(LayersList, without_a_model_rows_stay_untried) {
  platform::ManualTimerClock clock;
  view_.setRowData({row(7, "x")});
  clock.advance(200ms);
  platform::drain_main_queue();
  ASSERT_NE(view_.thumbEntry(7), nullptr);
  // With no source there was no attempt, so the row must not be marked as done.
  EXPECT_FALSE(view_.thumbEntry(7)->tried);
}

TEST_F(LayersList, paints_only_dirty_rows_in_light_and_dark) {
  standardRows();
  for (const PanelColours& colours : {testing::lightColours(), testing::darkColours()}) {
    for (double scale : {1.0, 2.0}) {
      // The surface covers view y 52 to 104, which is row 1. The mask tile spans x 124 to 178 and
      // y 56 to 100, so the sample at x 150, y 26 of the surface (78 in the view) lies well inside
      // it at either scale.
      PanelSurface surface(300, 52, scale, 0, 52);
      view_.paintRows(surface.cr(), {0, 52, 300, 52}, colours);
      // The masked row's mask tile is opaque white inside.
      std::uint32_t mask = surface.pixel(static_cast<int>(150 * scale), static_cast<int>(26 * scale));
      EXPECT_EQ(mask, 0xFFFFFFFFu);
      // Left of the eye column nothing is painted on an inactive row.
      EXPECT_EQ(surface.pixel(1, static_cast<int>(5 * scale)) >> 24, 0u);
    }
  }
  // Row 4 is the Background, the active row. The shift by 24 leaves the alpha, so the same spot
  // that was empty on the masked row now carries the translucent highlight.
  PanelSurface active(300, 52, 1, 0, 4 * 52);
  view_.paintRows(active.cr(), {0, 4 * 52, 300, 52}, testing::lightColours());
  EXPECT_EQ(active.pixel(1, 5) >> 24, 0x30u) << "the active row's highlight";
}

TEST_F(LayersList, empty_list_has_no_height_no_hits_and_no_menu) {
  view_.setRowData({});
  EXPECT_EQ(view_.contentHeight(), 0);
  // A press on an empty list must find no row and report nothing, not even a selection.
  view_.mouseDownAt(at(10, 10));
  EXPECT_EQ(view_.menuAt(at(10, 10)), nullptr);
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace brenlow
