// The enabling conditions read against snapshot fixtures, case by case, and
// the capability numbers of the vector menu's actions.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/menus/WexoMenuGate.h"
#include "Brenlow/models/menus/engine_capability.h"

namespace brenlow {
namespace {

using K = WexoMenuGate::Kind;
using L = WexoLayerGate;
using M = photodoc::Mode;

// A vector window whose snapshot still reports history, Last Filter, both
// clipboards and two same-size Grayscale documents elsewhere.
WexoDocState vector_with_facts() {
  WexoDocState s;
  s.isDivuz = false;
  s.canUndo = true;
  s.hasLastFilter = true;
  s.hasClipboardImage = true;
  s.hasLayerStyleClipboard = true;
  // The only fixture with a nonzero count here, and the only one in which mergeChannels holds.
  // Like history and the clipboards, this fact counts without a raster window.
  s.sameSizeGrayDocumentCount = 2;
  // Raster facts a vector window can never act on.
  s.hasSelection = true;
  s.layerKind = 1;
  s.layerCount = 3;
  return s;
}

// RGB, one opaque Background layer.
WexoDocState background_alone() {
  WexoDocState s;
  s.isDivuz = true;
  s.mode = M::RGB;
  s.channelCount = 3;
  s.layerKind = 1;
  s.layerCount = 1;
  s.visibleLayerCount = 1;
  // This flag is what sets the fixture apart from an ordinary pixel layer: maskable,
  // notBackground, deletable and groupable are all expected to fail here, although the layer is
  // active and the mode allows layers.
  s.isBackgroundLayer = true;
  s.selectedLayerCount = 1;
  return s;
}

// CMYK, a clipped transparent pixel layer with effects over another pixel
// layer, two layers selected, 12 alpha channels (16 channels in all), the
// first alpha channel targeted.
WexoDocState cmyk_layered() {
  WexoDocState s;
  s.isDivuz = true;
  s.mode = M::CMYK;
  s.channelCount = 4;
  // Added to the 4 color channels this makes 16, which just meets channelsMin(16) and is expected
  // to close channelsBelowLimit.
  s.alphaChannelCount = 12;
  s.isAlphaChannelActive = true;
  s.isChannelTarget = true;
  s.layerKind = 1;
  s.layerCount = 2;
  s.visibleLayerCount = 2;
  s.selectedLayerCount = 2;
  // No other fixture has a layer below, and mergeDown and clippable are expected to hold only
  // here.
  s.hasLayerBelow = true;
  s.layerBelowIsPixel = true;
  s.activeLayerClipped = true;
  s.activeLayerHasTransparency = true;
  s.activeLayerHasEffects = true;
  s.hasLayerMask = true;
  s.hasSelection = true;
  // With the whole image selected, selection holds while selectionNotWhole does not. As no other
  // raster fixture has a selection, selectionNotWhole is false in every column.
  s.isWholeImageSelection = true;
  s.canReselect = true;
  s.hasPaths = true;
  s.hasWorkPath = true;
  s.canRedo = true;
  return s;
}

// Indexed, a group active (not the Background), nothing selected.
WexoDocState indexed_group() {
  WexoDocState s;
  s.isDivuz = true;
  s.mode = M::Indexed;
  s.channelCount = 1;
  // Kind 2 is a group and kind 1, used by the other fixtures, a pixel layer, as the group and
  // pixel rows of the layer table show.
  s.layerKind = 2;
  s.layerCount = 1;
  s.visibleLayerCount = 1;
  s.selectedLayerCount = 1;
  s.hasVectorMask = true;
  s.hasDeletableHiddenLayers = true;
  return s;
}

// The order is also the column order of the enabled arrays, and kFixtures is their size. A new
// fixture goes before kFixtures and needs a value in every row of both tables: a column left out
// would silently read as false.
enum Fixture { kVector, kBackground, kCmyk, kIndexed, kFixtures };

// Builds a fresh snapshot on each call, so no check can affect the next. The switch has no
// default, which lets a compiler warn when a new fixture is not handled; kFixtures itself is a
// count and falls through to a blank snapshot.
WexoDocState fixture(Fixture f) {
  switch (f) {
    case kVector: return vector_with_facts();
    case kBackground: return background_alone();
    case kCmyk: return cmyk_layered();
    case kIndexed: return indexed_group();
    case kFixtures: break;
  }
  return {};
}

constexpr bool T = true, F = false;

TEST(MenuGate, simple_conditions_follow_the_snapshot_and_raster_ones_need_a_raster_window) {
  struct Case {
    const char* name;
    WexoMenuGate gate;
    std::array<bool, kFixtures> enabled;  // vector, background, cmyk, indexed
  };
  // The list rows differ on empty input: modeNotIn({}) holds in any raster window but not in the
  // vector one, modeIn({}) holds nowhere, all({}) holds everywhere and any({}) nowhere. modeTarget
  // is false for the mode the document is already in, so the RGB target fails on the RGB fixture
  // and holds for CMYK and Indexed.
  const Case cases[] = {
      {"always", gate::simple(K::always), {T, T, T, T}},
      {"document", gate::simple(K::document), {T, T, T, T}},
      {"divuzDocument", gate::simple(K::divuzDocument), {F, T, T, T}},
      {"vectorDocument", gate::simple(K::vectorDocument), {T, F, F, F}},
      {"selection", gate::simple(K::selection), {F, F, T, F}},
      {"reselectable", gate::simple(K::reselectable), {F, F, T, F}},
      {"selectionNotWhole", gate::simple(K::selectionNotWhole), {F, F, F, F}},
      {"growable", gate::simple(K::growable), {F, F, T, F}},
      {"adjustable", gate::simple(K::adjustable), {F, T, T, F}},
      {"channelsBelowLimit", gate::simple(K::channelsBelowLimit), {F, T, F, T}},
      {"alphaChannel", gate::simple(K::alphaChannel), {F, F, T, F}},
      {"activeAlphaChannel", gate::simple(K::activeAlphaChannel), {F, F, T, F}},
      {"mergeChannels", gate::simple(K::mergeChannels), {T, F, F, F}},
      {"trap", gate::simple(K::trap), {F, F, T, F}},
      {"lastFilter", gate::simple(K::lastFilter), {T, F, F, F}},
      {"canUndo", gate::simple(K::canUndo), {T, F, F, F}},
      {"canRedo", gate::simple(K::canRedo), {F, F, T, F}},
      {"clipboard", gate::simple(K::clipboard), {T, F, F, F}},
      {"styleClipboard", gate::simple(K::styleClipboard), {T, F, F, F}},
      {"paths", gate::simple(K::paths), {F, F, T, F}},
      {"workPath", gate::simple(K::workPath), {F, F, T, F}},
      {"notBitmap", gate::simple(K::notBitmap), {F, T, T, T}},
      {"channelTarget", gate::simple(K::channelTarget), {F, F, T, F}},
      {"dirty", gate::simple(K::dirty), {F, F, F, F}},
      {"revertable", gate::simple(K::revertable), {F, F, F, F}},
      {"textSession", gate::simple(K::textSession), {F, F, F, F}},
      {"never", gate::simple(K::never), {F, F, F, F}},
      {"mode RGB", gate::mode(M::RGB), {F, T, F, F}},
      {"modeIn RGB CMYK", gate::modeIn({M::RGB, M::CMYK}), {F, T, T, F}},
      {"modeNotIn Indexed", gate::modeNotIn({M::Indexed}), {F, T, T, F}},
      {"modeNotIn empty", gate::modeNotIn({}), {F, T, T, T}},
      {"modeIn empty", gate::modeIn({}), {F, F, F, F}},
      {"modeTarget Lab", gate::modeTarget(M::Lab), {F, T, T, F}},
      {"modeTarget RGB", gate::modeTarget(M::RGB), {F, F, T, T}},
      {"channelsMin 16", gate::channelsMin(16), {F, F, T, F}},
      {"channelsMin 3", gate::channelsMin(3), {F, T, T, F}},
      {"all empty", gate::all({}), {T, T, T, T}},
      {"any empty", gate::any({}), {F, F, F, F}},
      {"all canUndo selection", gate::all({gate::simple(K::canUndo), gate::simple(K::selection)}), {F, F, F, F}},
      {"any canUndo trap", gate::any({gate::simple(K::canUndo), gate::simple(K::trap)}), {T, F, T, F}},
      {"not divuzDocument", gate::not_(gate::simple(K::divuzDocument)), {T, F, F, F}},
  };
  // A failure names the row and the fixture by number: 0 vector, 1 background, 2 cmyk, 3 indexed.
  for (const Case& c : cases) {
    for (int f = 0; f < kFixtures; ++f) {
      EXPECT_EQ(c.gate.evaluate(fixture(Fixture(f))), c.enabled[f]) << c.name << " in fixture " << f;
    }
  }
}

TEST(MenuGate, layer_conditions_read_the_active_layer_of_a_raster_window_only) {
  struct Case {
    L gate;
    const char* name;
    std::array<bool, kFixtures> enabled;  // vector, background, cmyk, indexed
  };
  // The vector column is false throughout although that fixture reports a pixel layer and three
  // layers, so each layer condition has to check the window kind first. smartObject and adjustment
  // are false in every column because no fixture has such a layer; these rows only show that pixel
  // layers and groups do not pass for one.
  const Case cases[] = {
      {L::active, "active", {F, T, T, T}},
      {L::pixel, "pixel", {F, T, T, F}},
      {L::group, "group", {F, F, F, T}},
      {L::smartObject, "smartObject", {F, F, F, F}},
      {L::pixelOrSmartObject, "pixelOrSmartObject", {F, T, T, F}},
      {L::maskable, "maskable", {F, F, T, T}},
      {L::hasMask, "hasMask", {F, F, T, F}},
      {L::vectorMaskable, "vectorMaskable", {F, F, T, F}},
      {L::hasVectorMask, "hasVectorMask", {F, F, F, T}},
      {L::notBackground, "notBackground", {F, F, T, T}},
      {L::deletable, "deletable", {F, F, T, T}},
      {L::hiddenDeletable, "hiddenDeletable", {F, F, F, T}},
      {L::mergeDown, "mergeDown", {F, F, T, F}},
      {L::mergeVisible, "mergeVisible", {F, F, T, F}},
      {L::flatten, "flatten", {F, F, T, F}},
      {L::multiple, "multiple", {F, F, T, F}},
      {L::single, "single", {F, T, F, T}},
      {L::layeredMode, "layeredMode", {F, T, T, F}},
      {L::groupable, "groupable", {F, F, T, T}},
      {L::adjustment, "adjustment", {F, F, F, F}},
      {L::transparent, "transparent", {F, F, T, F}},
      {L::clippable, "clippable", {F, F, T, F}},
      {L::hasEffects, "hasEffects", {F, F, T, F}},
  };
  for (const Case& c : cases) {
    for (int f = 0; f < kFixtures; ++f) {
      EXPECT_EQ(gate::layer(c.gate).evaluate(fixture(Fixture(f))), c.enabled[f]) << c.name << " in fixture " << f;
    }
  }
}

TEST(MenuGate, nested_conditions_stop_at_the_deciding_member) {
  // A not without its member (never built by the helpers) holds.
  WexoMenuGate bare_not;
  bare_not.kind = K::not_;
  EXPECT_TRUE(bare_not.evaluate(background_alone()));
  // Each fixture is decided at a different point. The vector window fails the first member. The
  // RGB background passes it, but is neither a group nor outside the listed modes. CMYK holds
  // through the not_, being outside the list. Indexed is in the list, yet holds because its active
  // layer is a group.
  const WexoMenuGate nested =
      gate::all({gate::simple(K::divuzDocument),
                 gate::any({gate::layer(L::group), gate::not_(gate::modeIn({M::RGB, M::Indexed}))})});
  EXPECT_FALSE(nested.evaluate(vector_with_facts()));
  EXPECT_FALSE(nested.evaluate(background_alone()));
  EXPECT_TRUE(nested.evaluate(cmyk_layered()));
  EXPECT_TRUE(nested.evaluate(indexed_group()));
}

TEST(MenuGate, dividers_hold_and_rows_without_work_never_do) {
  const WexoMenuEntry divider = WexoMenuEntry::divider("d");
  WexoMenuEntry gated_divider = divider;
  // Even a gate that never holds must not disable a divider, so the entry has to look at its type
  // before its gate.
  gated_divider.gate = gate::simple(K::never);
  WexoMenuEntry idle;
  // With neither a selector nor children this row has nothing to run, and a gate that holds
  // everywhere does not enable it.
  idle.gate = gate::simple(K::always);
  WexoMenuEntry action;
  action.selector = "x_run";
  action.gate = gate::simple(K::selection);
  WexoMenuEntry parent;
  parent.children.push_back(action);
  // A row with children counts as having work even without a selector. Its own gate decides, not
  // those of its children: in the background and indexed fixtures the parent is enabled while its
  // only child is disabled for want of a selection.
  parent.gate = gate::simple(K::divuzDocument);
  for (int f = 0; f < kFixtures; ++f) {
    const WexoDocState s = fixture(Fixture(f));
    EXPECT_TRUE(divider.is_enabled(s)) << f;
    EXPECT_TRUE(gated_divider.is_enabled(s)) << f;
    EXPECT_FALSE(idle.is_enabled(s)) << f;
    // The vector fixture reports a selection too, so isDivuz is needed in the expected value; only
    // the cmyk fixture enables the action.
    EXPECT_EQ(action.is_enabled(s), s.isDivuz && s.hasSelection) << f;
    EXPECT_EQ(parent.is_enabled(s), s.isDivuz) << f;
  }
}

TEST(EngineCapability, actions_map_to_their_capability_and_everything_else_to_none) {
  std::set<std::string_view> seen;
  // Starts below zero so that the first row may carry number 0. The comparison is strict, so a
  // number repeated in two rows fails as well as one out of order.
  int previous = -1;
  for (const EngineCapabilityRow& row : engineCapabilityRows()) {
    EXPECT_GT(row.capability, previous) << "rows rise";
    EXPECT_NE(row.capability, kNoEngineCapability);
    previous = row.capability;
    for (std::string_view action : row.actions) {
      // insert reports false in second when the name is already there, so this catches a repeat
      // inside one row as well as across rows.
      EXPECT_TRUE(seen.insert(action).second) << action << " stands in two rows";
      EXPECT_EQ(engineCapabilityID(action), row.capability) << action;
    }
  }
  // The engine's own numbers for a few of them; an action that takes a
  // sender is named with its colon, as the menu rows name it.
  const std::map<std::string_view, int> pinned = {
      {"x_bring_to_front", 4}, {"x_filter_colors:", 5}, {"x_outline_stroke", 8}, {"x_pathfinder:", 12},
      {"x_pathfinder_ex:", 13}, {"x_change_case:", 16}, {"x_text_align:", 17}, {"x_create_gradient_mesh", 30},
      {"x_reset_bounding_box", 32}, {"x_ungroup", 37}};
  for (const auto& [action, capability] : pinned) EXPECT_EQ(engineCapabilityID(action), capability) << action;
  // Lookup is by the exact name: a trailing space, other letter case, an extra letter or a missing
  // colon all give no capability. "x_pathfinder:" is 12, for example, while "x_pathfinder" is not
  // found.
  for (const char* other : {"x_toggle_show_grid", "", "x_group ", "X_GROUP", "x_pathfinder_exx", "x_pathfinder", "x_filter_colors", "undo:"})
    EXPECT_EQ(engineCapabilityID(other), kNoEngineCapability) << "'" << other << "'";
  // An absent action is accepted as input and answered like an unknown one.
  EXPECT_EQ(engineCapabilityID(std::nullopt), kNoEngineCapability);
}

}  // namespace
}  // namespace brenlow
