#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/menus/raster_menu_rows.h"

namespace brenlow {
namespace {

// Fixture snapshots of the windows the menus meet.
WexoDocState vector_window() { return WexoDocState::empty(); }

WexoDocState rgb_background_only() {
  WexoDocState s;
  s.isDivuz = true;
  s.mode = photodoc::Mode::RGB;
  s.rows = 600;
  s.cols = 800;
  s.channelCount = 3;
  s.layerKind = 1;
  s.layerCount = 1;
  s.visibleLayerCount = 1;
  s.isBackgroundLayer = true;
  s.selectedLayerCount = 1;
  s.activeLayerId = 1;
  return s;
}

WexoDocState rgb_layer_with_selection() {
  WexoDocState s = rgb_background_only();
  s.isBackgroundLayer = false;
  s.layerCount = 2;
  s.visibleLayerCount = 2;
  s.hasLayerBelow = true;
  s.layerBelowIsPixel = true;
  s.activeLayerHasTransparency = true;
  s.hasSelection = true;
  s.isRectSelection = true;
  return s;
}

WexoDocState indexed_document() {
  WexoDocState s = rgb_background_only();
  s.mode = photodoc::Mode::Indexed;
  s.channelCount = 1;
  return s;
}

WexoDocState grayscale_channel_target_on_group() {
  WexoDocState s = rgb_background_only();
  s.mode = photodoc::Mode::Grayscale;
  s.channelCount = 1;
  s.alphaChannelCount = 1;
  s.layerKind = 2;
  s.isBackgroundLayer = false;
  s.layerCount = 2;
  s.isChannelTarget = true;
  s.isAlphaChannelActive = true;
  return s;
}

struct Case {
  const char* fixture;
  const char* id;
  bool enabled;
};

TEST(RasterMenuTable, rows_enable_against_fixture_snapshots) {
  WexoDocState whole = rgb_layer_with_selection();
  whole.isWholeImageSelection = true;
  const std::map<std::string, WexoDocState> fixtures = {
      {"vector", vector_window()},
      {"rgb-background", rgb_background_only()},
      {"rgb-layer-selection", rgb_layer_with_selection()},
      {"rgb-whole-selection", whole},
      {"indexed", indexed_document()},
      {"gray-channel", grayscale_channel_target_on_group()},
  };
  const Case cases[] = {
      // A window without a raster document.
      {"vector", "place", true},
      {"vector", "rasterize-layer", true},
      {"vector", "all", true},
      {"vector", "open-as", true},
      {"vector", "fill", false},
      {"vector", "gray-scale", false},
      {"vector", "layer-duplicate", false},
      {"vector", "gaussian_blur", false},
      // RGB, one background layer, no selection.
      {"rgb-background", "copy-merged", false},
      {"rgb-background", "paste-into", false},
      {"rgb-background", "clear", false},
      {"rgb-background", "stroke", false},
      {"rgb-background", "crop", false},
      {"rgb-background", "define-pattern", false},
      {"rgb-background", "fill", true},
      {"rgb-background", "free-transform", false},
      {"rgb-background", "assign-profile", true},
      {"rgb-background", "bitmap", false},
      {"rgb-background", "rgb-color", false},
      {"rgb-background", "gray-scale", true},
      {"rgb-background", "indexed-color", true},
      {"rgb-background", "cmyk-color", true},
      {"rgb-background", "lab-color", true},
      {"rgb-background", "split-channels", true},
      {"rgb-background", "merge-channels", false},
      {"rgb-background", "layer-delete", false},
      {"rgb-background", "layer-flatten", false},
      {"rgb-background", "invert", true},
      {"rgb-background", "posterize", true},
      {"rgb-background", "arbitrary", true},
      {"rgb-background", "histogram", true},
      {"rgb-background", "levels", true},
      {"rgb-background", "add", true},
      {"rgb-background", "none", false},
      {"rgb-background", "last-filter", false},
      {"rgb-background", "gaussian_blur", true},
      {"rgb-background", "smart-object-reveal", false},
      {"rgb-background", "layer-via-copy", false},
      // RGB, a transparent pixel layer over a pixel layer, a rectangle selected.
      {"rgb-layer-selection", "free-transform", true},
      {"rgb-layer-selection", "crop", true},
      {"rgb-layer-selection", "copy-merged", true},
      {"rgb-layer-selection", "layer-merge-down", true},
      {"rgb-layer-selection", "layer-clipping-mask", true},
      {"rgb-layer-selection", "defringe", true},
      {"rgb-layer-selection", "layer-via-copy", true},
      {"rgb-layer-selection", "add", false},
      {"rgb-layer-selection", "split-channels", false},
      {"rgb-layer-selection", "layer-delete", true},
      {"rgb-whole-selection", "crop", false},
      {"rgb-whole-selection", "copy-merged", true},
      // Indexed: `adjustable` fails even on a pixel layer.
      {"indexed", "levels", false},
      {"indexed", "posterize", false},
      {"indexed", "equalize", false},
      // Arbitrary Map maps an Indexed document's table; it has no histogram.
      {"indexed", "arbitrary", true},
      {"indexed", "histogram", false},
      {"indexed", "hue-saturation", true},
      {"indexed", "place", false},
      {"indexed", "quick-mask", false},
      {"indexed", "layer-new", false},
      {"indexed", "gaussian_blur", false},
      {"indexed", "optics-straighten", false},
      // Grayscale, a group active and an alpha channel as the paint target.
      {"gray-channel", "gaussian_blur", true},
      {"gray-channel", "apply-image", true},
      {"gray-channel", "filter-gallery", true},
      {"gray-channel", "invert", true},
      {"gray-channel", "levels", false},
      {"gray-channel", "bitmap", true},
      {"gray-channel", "delete-channel", true},
      {"gray-channel", "layer-ungroup", true},
      {"gray-channel", "fill", false},
      {"gray-channel", "frequency-separation", false},
  };
  for (const Case& c : cases) {
    const WexoMenuEntry* row = WexoMenuGate::entry_with_id(c.id);
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(row_enabled_now(c.id, fixtures.at(c.fixture)), c.enabled) << c.fixture << " " << c.id;
  }
}

TEST(RasterMenuTable, gate_language_edges) {
  WexoDocState rgb = rgb_background_only();
  EXPECT_FALSE(gate::modeIn({}).evaluate(rgb));
  EXPECT_TRUE(gate::modeNotIn({}).evaluate(rgb));
  EXPECT_FALSE(gate::modeNotIn({}).evaluate(vector_window()));
  EXPECT_TRUE(gate::all({}).evaluate(rgb));
  EXPECT_FALSE(gate::any({}).evaluate(rgb));
  for (int l = 0; l <= static_cast<int>(WexoLayerGate::hasEffects); ++l) {
    EXPECT_FALSE(gate::layer(static_cast<WexoLayerGate>(l)).evaluate(vector_window())) << l;
  }

  WexoDocState limit = rgb;
  limit.alphaChannelCount = 12;
  EXPECT_TRUE(gate::simple(WexoMenuGate::Kind::channelsBelowLimit).evaluate(limit));
  limit.alphaChannelCount = 13;
  EXPECT_FALSE(gate::simple(WexoMenuGate::Kind::channelsBelowLimit).evaluate(limit));

  WexoDocState multichannel = rgb;
  multichannel.mode = photodoc::Mode::Multichannel;
  EXPECT_TRUE(gate::modeTarget(photodoc::Mode::RGB).evaluate(multichannel));
  EXPECT_FALSE(gate::modeTarget(photodoc::Mode::CMYK).evaluate(multichannel));

  WexoDocState gray = indexed_document();
  gray.mode = photodoc::Mode::Grayscale;
  gray.sameSizeGrayDocumentCount = 1;
  EXPECT_FALSE(row_enabled_now("merge-channels", gray));
  gray.sameSizeGrayDocumentCount = 2;
  EXPECT_TRUE(row_enabled_now("merge-channels", gray));
  EXPECT_FALSE(gate::channelsMin(2).evaluate(indexed_document()));

  EXPECT_EQ(WexoMenuGate::filter_gate(),
            gate::any({gate::simple(WexoMenuGate::Kind::adjustable),
                       gate::all({gate::modeNotIn({photodoc::Mode::Bitmap, photodoc::Mode::Indexed}),
                                  gate::simple(WexoMenuGate::Kind::channelTarget)})}));
  EXPECT_NE(gate::modeIn({photodoc::Mode::RGB}), gate::modeIn({photodoc::Mode::RGB, photodoc::Mode::CMYK}));
}

TEST(RasterMenuTable, rows_that_are_not_wired_stay_disabled_in_every_state) {
  WexoDocState everything = rgb_layer_with_selection();
  for (const char* id : {"revert", "new-window", "zoom-factor", "smart-object-reveal"}) {
    EXPECT_FALSE(row_enabled_now(id, everything)) << id;
  }
  // The conversions that ask in a dialog are on where they are offered.
  WexoDocState gray = everything;
  gray.mode = photodoc::Mode::Grayscale;
  gray.channelCount = 1;
  const std::pair<const char*, WexoDocState> offered[] = {{"bitmap", gray}, {"indexed-color", everything}};
  for (const auto& [id, state] : offered) {
    const WexoMenuEntry* row = WexoMenuGate::entry_with_id(id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_TRUE(row->gate.evaluate(state)) << id << " is offered from this mode";
    EXPECT_TRUE(row_enabled_now(id, state)) << id;
  }
  EXPECT_TRUE(WexoMenuEntry::divider("x").is_enabled(WexoDocState::empty()));
  WexoMenuEntry bare{.id = "bare", .title = "Bare"};
  EXPECT_FALSE(bare.is_enabled(everything));
}

TEST(RasterMenuTable, look_ups_take_the_first_row_in_table_order) {
  const WexoMenuEntry* defringe = WexoMenuGate::entry_with_id("defringe");
  ASSERT_NE(defringe, nullptr);
  EXPECT_EQ(defringe->selector, "x_select_defringe");
  EXPECT_EQ(WexoMenuGate::entry_with_id("Defringe"), nullptr);
  EXPECT_EQ(WexoMenuGate::entry_with_id("no-such-row"), nullptr);

  std::vector<const WexoMenuEntry*> all = WexoMenuGate::all_entries();
  auto at = [&](const char* id) {
    return std::find_if(all.begin(), all.end(), [&](const WexoMenuEntry* e) { return e->id == id; }) - all.begin();
  };
  EXPECT_EQ(at("layer-transform") + 1, at("transform-rotate-180"));
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const WexoMenuEntry* e) { return e->id == "layer-transform"; }), 1);
}

TEST(RasterMenuTable, menus_have_their_rows_in_product_order) {
  std::vector<std::string> titles;
  for (const auto& [title, rows] : WexoMenuGate::menus()) titles.emplace_back(title);
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Mode", "Image", "Layer", "Select", "Filter", "View",
                                              "Window"}));
  EXPECT_EQ(raster_file_rows().size(), 5u);
  EXPECT_EQ(raster_edit_rows().size(), 15u);
  EXPECT_EQ(raster_mode_rows().size(), 16u);
  EXPECT_EQ(raster_image_rows().size(), 20u);
  EXPECT_EQ(raster_image_rows().back().id, "trap");
  EXPECT_EQ(raster_layer_rows().size(), 30u);
  EXPECT_EQ(raster_select_rows().size(), 18u);
  EXPECT_EQ(raster_window_rows().size(), 11u);

  std::vector<std::size_t> group_sizes;
  for (const WexoMenuEntry& row : raster_filter_rows()) {
    if (row.id.starts_with("filter-") && !row.children.empty() && row.id != "filter-ai") {
      group_sizes.push_back(row.children.size());
    }
  }
  EXPECT_EQ(group_sizes, (std::vector<std::size_t>{5, 10, 6, 6, 16, 9, 11, 16, 6, 5}));

  const WexoMenuEntry* calculate = WexoMenuGate::entry_with_id("calculate");
  ASSERT_NE(calculate, nullptr);
  ASSERT_EQ(calculate->children.size(), 23u);
  EXPECT_EQ(calculate->children.front().title, "Add…");
  EXPECT_EQ(calculate->children.front().dialog, "Calculate ▸ Add...");
  EXPECT_EQ(calculate->children[2].title, "Color Burn…");
  EXPECT_EQ(calculate->children.back().title, "Vivid Light…");

  EXPECT_FALSE(WexoMenuGate::entry_with_id("color-wheels")->inMenu);
  EXPECT_EQ(WexoMenuGate::entry_with_id("clear")->key, "\b");
  EXPECT_EQ(WexoMenuGate::entry_with_id("clear")->effective_modifiers(), 0u);
  EXPECT_EQ(WexoMenuGate::entry_with_id("fill")->effective_modifiers(), kModifierShift);
  EXPECT_EQ(WexoMenuGate::entry_with_id("gaussian_blur")->dialog, "radius 0.1–1000 px");
}

TEST(RasterMenuTable, no_two_rows_that_can_be_enabled_together_share_a_chord) {
  // Every row that carries a key, grouped by chord; two wired rows of one
  // chord must never both hold in any fixture.
  const std::vector<WexoDocState> fixtures = {vector_window(), rgb_background_only(), rgb_layer_with_selection(),
                                              indexed_document(), grayscale_channel_target_on_group()};
  std::map<std::pair<std::string, unsigned>, std::vector<const WexoMenuEntry*>> by_chord;
  for (const WexoMenuEntry* row : WexoMenuGate::all_entries()) {
    if (row->key && !row->key->empty() && row->inMenu) {
      by_chord[{*row->key, row->effective_modifiers()}].push_back(row);
    }
  }
  for (const auto& [chord, holders] : by_chord) {
    for (const WexoDocState& state : fixtures) {
      std::vector<std::string> enabled;
      for (const WexoMenuEntry* row : holders) {
        if (row->tag == WexoMenuTag::wired && row->is_enabled(state)) enabled.push_back(row->id);
      }
      EXPECT_LE(enabled.size(), 1u) << "key " << chord.first << " held by " << enabled.front() << " and "
                                    << enabled.back();
    }
  }
}

TEST(DocState, empty_snapshot_and_texts) {
  const WexoDocState& empty = WexoDocState::empty();
  EXPECT_FALSE(empty.isDivuz);
  EXPECT_EQ(empty.mode, photodoc::Mode::RGB);
  EXPECT_EQ(empty.dpi, 72);
  EXPECT_TRUE(empty.vectorMaskEnabled);
  EXPECT_EQ(empty.bitDepth, 8);
  EXPECT_EQ(empty.dimensions_text(), "");

  WexoDocState s = rgb_background_only();
  EXPECT_EQ(s.dimensions_text(), "800 px × 600 px (72 ppi)");
  s.dpi = 300;
  EXPECT_EQ(s.dimensions_text(), "800 px × 600 px (300 ppi)");
  s.dpi = 72.5;
  EXPECT_EQ(s.dimensions_text(), "800 px × 600 px (72.5 ppi)");

  EXPECT_EQ(memory_size_text(999 * 1024), "999.0K");
  EXPECT_EQ(memory_size_text(1000 * 1024), "1.0M");
  EXPECT_EQ(memory_size_text(1536ull * 1024 * 1024), "1.50G");

  EXPECT_EQ(snapshot_selected_layer_count(0, 1), 1);
  EXPECT_EQ(snapshot_selected_layer_count(0, 0), 0);
  EXPECT_EQ(snapshot_selected_layer_count(3, 4), 3);
}

}  // namespace
}  // namespace brenlow
