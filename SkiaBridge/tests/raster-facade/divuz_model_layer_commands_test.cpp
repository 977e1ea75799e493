// The raster facade's layer commands: properties, Blending Options, layer
// styles and their preview, order, merging, the Background and moves.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "raster-engine/tests/document_state.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

using photodoc::testing::DocumentState;

// A 16 × 12 RGB document: the white Background, "Red" (a half-transparent
// patch with a mask), group "G" {"Blue" (multiply), "Green"} and "Top"
// (screen, opacity 200), made without history steps.
struct Fixture {
  // Each Fixture owns a separate model, so no test sees the layers or history of another. Commands
  // go through model->layers(), and their effect is read from the document, from state() or from
  // the history labels.
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  // Layers are kept as ids and looked up again when needed, since merges and undo may take layers
  // out of the tree. An id of 0 names no layer, and as a parent it means the top level.
  std::uint64_t bg = 0, red = 0, group = 0, blue = 0, green = 0, top = 0;

  explicit Fixture(int depth = 8) {
    std::string error;
    EXPECT_TRUE(model->files().newDocumentWithWidth(16, 12, 72, 3, 1, 0xFFFFFF, &error)) << error;
    photodoc::DivuzDocument& doc = *model->divuzDocument();
    bg = doc.layers.roots[0]->id;
    // Rectangles are given as top, left, bottom, right, so this patch covers rows 2 to 8 and
    // columns 2 to 9.
    red = add(doc, "Red", {2, 2, 9, 10}, {220, 30, 40}, 160, 0);
    auto* redLayer = doc.layers.find(red);
    redLayer->mask.emplace();
    // The mask covers rows 0 to 5 at full document width with the value 90, so it ends part of the
    // way down the patch.
    redLayer->mask->bounds = {0, 0, 6, 16};
    redLayer->mask->plane = photodoc::Plane8::allocate(6, 16, 90);
    auto g = std::make_unique<photodoc::GroupLayer>();
    g->name = "G";
    g->passThrough = true;
    // The group goes in before its children because its new id is their parent. Index 0 is the
    // bottom of a list, and -1 adds at the top.
    group = doc.layers.insert(std::unique_ptr<photodoc::Layer>(std::move(g)), 0, -1);
    blue = add(doc, "Blue", {4, 0, 12, 8}, {30, 60, 230}, 255, group);
    doc.layers.find(blue)->blend = photodoc::kBlendMultiply;
    // Green starts two rows above the canvas, so commands and undo also have to deal with pixels
    // outside the document.
    green = add(doc, "Green", {-2, 6, 5, 14}, {40, 200, 60}, 255, group);
    top = add(doc, "Top", {5, 5, 11, 15}, {250, 240, 10}, 255, 0);
    doc.layers.find(top)->blend = photodoc::kBlendScreen;
    doc.layers.find(top)->opacity = 200;
    doc.active_layer = top;
    // The conversion runs last so that it reaches each layer. The history is cleared afterwards,
    // because tests expect a new fixture to have nothing to undo.
    if (depth == 16) {
      photodoc::convert_depth(doc, 16);
      model->history().clear();
    }
  }

  static std::uint64_t add(photodoc::DivuzDocument& doc, const std::string& name, const photodoc::IRect& rect,
                           const std::vector<std::uint8_t>& colour, int alpha, std::uint64_t parent) {
    auto layer = std::make_unique<photodoc::PixelLayer>();
    layer->name = name;
    // Three colour planes and an alpha plane are made. The colours start at 0 and are filled on
    // the next line.
    layer->allocate_planes(rect, 3, true, 0, static_cast<std::uint8_t>(alpha));
    for (int k = 0; k < 3; ++k) layer->planes[static_cast<std::size_t>(k)].fill(colour[static_cast<std::size_t>(k)]);
    // A soft left edge so merges see more than flat colour.
    for (int r = 0; r < rect.height(); ++r) layer->alpha->row(r)[0] = static_cast<std::uint8_t>(alpha / 3);
    return doc.layers.insert(std::unique_ptr<photodoc::Layer>(std::move(layer)), parent, -1);
  }

  // The whole document as one comparable value, so two states can be checked for equality without
  // naming single fields.
  std::string state() const { return DocumentState::of(*model->divuzDocument()); }
};

class DivuzModelLayerCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
};

TEST_F(DivuzModelLayerCommandsTest, every_command_is_one_step_that_undo_and_redo_restore_byte_for_byte) {
  using Command = std::function<bool(Fixture&, std::string*)>;
  // The label is both the undo label the command must leave and the name shown in a failure. The
  // setup runs before the first state is taken, so its direct change, such as unlinking the mask,
  // is not part of what undo must restore.
  struct Case {
    const char* label;
    Command run;
    std::function<void(Fixture&)> setup = {};
  };
  // The first entry selects a channel. The other eight are two sets of four limits, each 0, 0,
  // 255, 255 when untouched.
  const std::vector<double> blendIf{2, 10, 40, 200, 250, 0, 5, 250, 255};
  WexoLayerEffectsDictionary style{{"ds.on", true}, {"st.on", true}, {"st.size", 2.0f}, {"co.r", 9}};
  const std::string multiply = "multiply", pass = "pass-through", renamed = "Renamed";
  const Case cases[] = {
      {"Layer Properties", [](Fixture& f, std::string* e) { return f.model->layers().renameLayer(f.red, "Paint", e); }},
      {"Layer Visibility", [](Fixture& f, std::string* e) { return f.model->layers().setLayerVisible(f.blue, false, e); }},
      {"Lock Layer", [](Fixture& f, std::string* e) { return f.model->layers().setLayerLocked(f.red, true, e); }},
      {"Layer Opacity", [](Fixture& f, std::string* e) { return f.model->layers().setLayerOpacity(f.red, 77, e); }},
      {"Blending Change", [&](Fixture& f, std::string* e) { return f.model->layers().setLayerBlendKey(f.red, &multiply, e); }},
      {"Create Clipping Mask", [](Fixture& f, std::string* e) { return f.model->layers().setLayerClipToBelow(f.top, true, e); }},
      {"Layer Properties",
       [&](Fixture& f, std::string* e) { return f.model->layers().setLayerProperties(f.group, &renamed, &multiply, 120, e); }},
      {"Blending Options",
       [&](Fixture& f, std::string* e) { return f.model->layers().setBlendingOptions(f.red, nullptr, 90, &blendIf, e); }},
      {"Layer Style", [&](Fixture& f, std::string* e) { return f.model->layers().setLayerEffects(f.top, style, nullptr, e); }},
      {"Layer Order", [](Fixture& f, std::string* e) { return f.model->layers().moveLayer(f.top, f.group, 0, e); }},
      {"Layer Order", [](Fixture& f, std::string* e) { return f.model->layers().sendToBack(f.top, e); }},
      {"Group Layers", [](Fixture& f, std::string* e) { return f.model->layers().groupLayers({f.red, f.top}, "", e) != 0; }},
      {"Ungroup Layers", [](Fixture& f, std::string* e) { return f.model->layers().ungroup(f.group, e); }},
      {"Merge Down", [](Fixture& f, std::string* e) { return f.model->layers().mergeDown(f.green, e); }},
      {"Merge Layers", [](Fixture& f, std::string* e) { return f.model->layers().mergeLayers({f.red, f.blue, f.top}, e); }},
      {"Merge Visible", [](Fixture& f, std::string* e) { return f.model->layers().mergeVisible(e); }},
      {"Flatten Image", [](Fixture& f, std::string* e) { return f.model->layers().flatten(e); }},
      {"Layer From Background", [](Fixture& f, std::string* e) { return f.model->layers().layerFromBackground(f.bg, e); }},
      {"Background From Layer",
       [](Fixture& f, std::string* e) {
         return f.model->layers().layerFromBackground(f.bg, e) && f.model->layers().backgroundFromLayer(f.red, e);
       }},
      {"Move", [](Fixture& f, std::string* e) { return f.model->layers().moveLayerBy(f.red, -3, 4, e); }},
      {"Move", [](Fixture& f, std::string* e) { return f.model->layers().moveMaskBy(f.red, 2, 1, e); },
       [](Fixture& f) { f.model->divuzDocument()->layers.find(f.red)->mask->linked = false; }},
  };
  // At 16 bits the layers hold deep planes beside the 8-bit ones, so undo has more to restore.
  for (int depth : {8, 16}) {
    for (const Case& c : cases) {
      // A new fixture per case starts with an empty history, which the canUndo() check below
      // relies on.
      Fixture f(depth);
      if (c.setup) c.setup(f);
      const std::string before = f.state();
      std::string error;
      ASSERT_TRUE(c.run(f, &error)) << c.label << " at " << depth << ": " << error;
      const std::string after = f.state();
      // Guards against a command that reports success and does nothing, for which the undo check
      // below would pass as well.
      EXPECT_NE(before, after) << c.label;
      EXPECT_EQ(f.model->undoLabel(), c.label);
      // Background From Layer needs Layer From Background first: two steps.
      const int steps = std::string(c.label) == "Background From Layer" ? 2 : 1;
      for (int i = 0; i < steps; ++i) ASSERT_TRUE(f.model->undo()) << c.label;
      EXPECT_EQ(f.state(), before) << c.label << " at " << depth;
      // With the expected steps undone nothing may be left, which shows that the command did not
      // record an extra one.
      EXPECT_FALSE(f.model->canUndo()) << c.label;
      for (int i = 0; i < steps; ++i) ASSERT_TRUE(f.model->redo()) << c.label;
      EXPECT_EQ(f.state(), after) << c.label << " at " << depth;
    }
  }
}

TEST_F(DivuzModelLayerCommandsTest, an_rgb_merge_equals_the_canvas_composite_of_the_same_layers) {
  for (bool withShadow : {false, true}) {
    Fixture f;
    photodoc::DivuzDocument& doc = *f.model->divuzDocument();
    if (withShadow) {
      // The effects are set straight on the layers, as only the merged picture matters here and
      // not the history.
      doc.layers.find(f.top)->dropShadow.on = true;
      doc.layers.find(f.red)->stroke.on = true;
    }
    photodoc::RasterCompositor canvas;
    canvas.structure_changed();
    // The canvas picture has to be taken before the layers are flattened, because that command
    // replaces the very layers it is drawn from.
    const photodoc::RgbaBitmap shown = canvas.flatten(doc);
    ASSERT_FALSE(shown.empty());
    std::string error;
    ASSERT_TRUE(f.model->layers().flatten(&error)) << error;
    const auto& flat = static_cast<const photodoc::PixelLayer&>(*doc.layers.roots[0]);
    ASSERT_EQ(doc.layers.roots.size(), 1u);
    // Keeps the largest difference, so a failure gives one number for the whole picture instead of
    // one message per pixel.
    int worst = 0;
    for (int y = 0; y < doc.height; ++y)
      for (int x = 0; x < doc.width; ++x)
        for (int k = 0; k < 3; ++k) {
          // The bitmap has four bytes per pixel: x 2, y 1, green is (1 * 16 + 2) * 4 + 1 = 73. The
          // fourth byte is not compared.
          const int want = shown.pixels[static_cast<std::size_t>((y * doc.width + x) * 4 + k)];
          worst = std::max(worst, std::abs(flat.planes[static_cast<std::size_t>(k)].row(y)[x] - want));
        }
    EXPECT_EQ(worst, 0) << (withShadow ? "with effects" : "plain");
  }
}

TEST_F(DivuzModelLayerCommandsTest, merge_down_keeps_the_upper_blend_and_leaves_a_multiply_group_as_it_was) {
  Fixture f;
  photodoc::DivuzDocument& doc = *f.model->divuzDocument();
  auto* group = static_cast<photodoc::GroupLayer*>(doc.layers.find(f.group));
  // The group now blends as a unit, with a mode and opacity of its own. If the merge worked those
  // into the merged pixels, they would count twice when the group is drawn.
  group->passThrough = false;
  group->blend = photodoc::kBlendMultiply;
  group->opacity = 128;
  // Green over Blue inside the group; Green multiplies onto Blue.
  doc.layers.find(f.green)->blend = photodoc::kBlendMultiply;
  std::string error;
  ASSERT_TRUE(f.model->layers().mergeDown(f.green, &error)) << error;
  // The merged layer is found under the id of the lower layer, Blue.
  const auto& merged = static_cast<const photodoc::PixelLayer&>(*doc.layers.find(f.blue));
  // Blue (30, 60, 230) under Green (40, 200, 60) where both are opaque.
  const int row = 4 - merged.bounds.top, col = 7 - merged.bounds.left;
  // Adding 127 before the division rounds to the nearest value: 1327 / 255 gives 5 here, and 12127
  // / 255 gives 47 for the next plane.
  EXPECT_EQ(merged.planes[0].row(row)[col], (30 * 40 + 127) / 255);
  EXPECT_EQ(merged.planes[1].row(row)[col], (60 * 200 + 127) / 255);
  EXPECT_EQ(group->blend, photodoc::kBlendMultiply);
  EXPECT_EQ(group->opacity, 128);
  EXPECT_FALSE(group->passThrough);
}

TEST_F(DivuzModelLayerCommandsTest, sixteen_bit_merges_come_from_the_twins_or_say_why_not) {
  Fixture f(16);
  photodoc::DivuzDocument& doc = *f.model->divuzDocument();
  std::string error;
  // Red and Green both use Normal, so this merge can be made at 16 bits and leaves no notice.
  ASSERT_TRUE(f.model->layers().mergeLayers({f.red, f.green}, &error)) << error;
  EXPECT_EQ(f.model->layers().lastMergeNotice(), "");
  // Brings the separate layers back, so that the next merge includes Blue with its Multiply mode.
  ASSERT_TRUE(f.model->undo());
  // The command succeeds although it falls back to 8 bits, and only the notice tells the caller.
  // Top uses Screen, but the notice names Blue, the lower of the two.
  ASSERT_TRUE(f.model->layers().flatten(&error)) << error;
  EXPECT_EQ(f.model->layers().lastMergeNotice(),
            "'Blue' uses a blend mode other than Normal, which 16-bit merging cannot draw yet; this merge was made at 8 "
            "bits");
  const auto& flat = static_cast<const photodoc::PixelLayer&>(*doc.layers.roots[0]);
  // Even after the fallback the result must be a proper 16-bit layer whose deep planes agree with
  // its 8-bit ones.
  EXPECT_TRUE(flat.deep_planes_consistent());
}

TEST_F(DivuzModelLayerCommandsTest, layer_properties_clamp_and_choose_as_the_dialog_expects) {
  Fixture f;
  photodoc::DivuzDocument& doc = *f.model->divuzDocument();
  std::string error;
  // Values outside 0 to 255 are clamped and not refused, so -5 becomes 0 and 300 becomes 255.
  ASSERT_TRUE(f.model->layers().setLayerOpacity(f.red, -5, &error));
  EXPECT_EQ(doc.layers.find(f.red)->opacity, 0);
  ASSERT_TRUE(f.model->layers().setLayerOpacity(f.red, 300, &error));
  EXPECT_EQ(doc.layers.find(f.red)->opacity, 255);
  const std::string bogus = "sparkle", name = "Named";
  EXPECT_FALSE(f.model->layers().setLayerBlendKey(f.red, &bogus, &error));
  EXPECT_EQ(error, "Unknown blend mode.");
  EXPECT_FALSE(f.model->layers().setLayerBlendKey(f.red, nullptr, &error));
  // Here an unknown blend key is skipped, where setLayerBlendKey refuses it, and the name is still
  // written. An opacity of -1 means leave it alone, unlike the -5 above, so Top keeps Screen and
  // 200.
  ASSERT_TRUE(f.model->layers().setLayerProperties(f.top, &name, &bogus, -1, &error));
  EXPECT_EQ(doc.layers.find(f.top)->name, "Named");
  EXPECT_EQ(doc.layers.find(f.top)->blend, photodoc::kBlendScreen);
  EXPECT_EQ(doc.layers.find(f.top)->opacity, 200);
  EXPECT_FALSE(f.model->layers().setLayerProperties(999, &name, nullptr, 1, &error));
  EXPECT_EQ(error, "Unknown layer.");
  EXPECT_FALSE(f.model->layers().setLayerOpacity(f.bg, 10, &error));
  EXPECT_EQ(error, "the Background is always opaque");

  EXPECT_EQ(*f.model->layers().blendIfValues(f.red), (std::vector<std::int64_t>{0, 0, 0, 255, 255, 0, 0, 255, 255}));
  EXPECT_FALSE(f.model->layers().hasActiveBlendingOptions(f.red));
  // Eight values are one short of the nine needed. The call succeeds but the list is ignored, so
  // the channel stays 0 and does not become 2.
  const std::vector<double> eight{2, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(f.model->layers().setBlendingOptions(f.red, nullptr, -1, &eight, &error));
  EXPECT_EQ(f.model->layers().blendIfValues(f.red)->at(0), 0);
  // Selecting a channel while all limits keep their defaults hides nothing, so it does not count
  // as an active option.
  const std::vector<double> channelOnly{2, 0, 0, 255, 255, 0, 0, 255, 255};
  ASSERT_TRUE(f.model->layers().setBlendingOptions(f.red, nullptr, -1, &channelOnly, &error));
  EXPECT_FALSE(f.model->layers().hasActiveBlendingOptions(f.red));
  // The channel 7 is held to 3, 300 to 255 and -4 to 0. The fraction of 128.9 is cut off, and the
  // tenth entry is dropped.
  const std::vector<double> wild{7, 300, -4, 128.9, 255, 0, 0, 255, 255, 99};
  ASSERT_TRUE(f.model->layers().setBlendingOptions(f.red, nullptr, -1, &wild, &error));
  EXPECT_EQ(*f.model->layers().blendIfValues(f.red), (std::vector<std::int64_t>{3, 255, 0, 128, 255, 0, 0, 255, 255}));
  EXPECT_TRUE(f.model->layers().hasActiveBlendingOptions(f.red));
  EXPECT_FALSE(f.model->layers().blendIfValues(999).has_value());
}

TEST_F(DivuzModelLayerCommandsTest, a_group_switched_into_pass_through_is_one_step_with_its_other_properties) {
  Fixture f;
  auto* group = static_cast<photodoc::GroupLayer*>(f.model->divuzDocument()->layers.find(f.group));
  // Set directly, so that the history count taken below does not include it.
  group->passThrough = false;
  // For a group the blend key covers two fields: "pass-through" sets a flag, while another key,
  // such as "multiply", sets the blend mode.
  const std::string pass = "pass-through", multiply = "multiply";
  const std::size_t before = f.model->historyLabels().size();
  std::string error;
  ASSERT_TRUE(f.model->layers().setBlendingOptions(f.group, &pass, 100, nullptr, &error)) << error;
  EXPECT_TRUE(group->passThrough);
  EXPECT_EQ(group->opacity, 100);
  // The flag and the opacity change together in a single step, so one undo has to bring back both.
  EXPECT_EQ(f.model->historyLabels().size(), before + 1);
  EXPECT_EQ(f.model->undoLabel(), "Blending Options");
  ASSERT_TRUE(f.model->undo());
  EXPECT_FALSE(group->passThrough);
  EXPECT_EQ(group->opacity, 255);
  ASSERT_TRUE(f.model->layers().setLayerProperties(f.group, nullptr, &multiply, -1, &error));
  EXPECT_FALSE(group->passThrough);
  EXPECT_EQ(group->blend, photodoc::kBlendMultiply);
}

TEST_F(DivuzModelLayerCommandsTest, a_fresh_layer_style_reads_as_its_defaults) {
  Fixture f;
  // The style is read as a flat dictionary. std::get throws when the stored type differs, so the
  // lines below check the type of each value as well as its content.
  const WexoLayerEffectsDictionary d = *f.model->layers().layerEffects(f.red);
  EXPECT_EQ(layer_effect_keys().size(), 80u);
  for (const std::string& key : layer_effect_keys()) EXPECT_TRUE(d.count(key)) << key;
  EXPECT_EQ(std::get<bool>(d.at("ds.on")), false);
  EXPECT_EQ(std::get<std::uint8_t>(d.at("ds.opacity")), 128);
  EXPECT_EQ(std::get<float>(d.at("sa.angle")), 19.0f);
  EXPECT_EQ(std::get<bool>(d.at("sa.invert")), true);
  EXPECT_EQ(std::get<std::int32_t>(d.at("be.style")), 1);
  EXPECT_EQ(std::get<std::uint8_t>(d.at("og.b")), 190);
  EXPECT_EQ(std::get<std::int32_t>(d.at("ord.n")), 10);
  // The order used when a layer has none of its own. Tests further down build on this same
  // sequence.
  const std::int32_t canonical[] = {5, 2, 3, 4, 6, 7, 8, 1, 0, 9};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::get<std::int32_t>(d.at("ord." + std::to_string(i))), canonical[i]);
  EXPECT_EQ(std::get<std::int32_t>(d.at("flt.n")), 0);
  // A dictionary full of default values does not mean that the layer has a style. Nothing is
  // switched on yet.
  EXPECT_FALSE(f.model->layers().hasLayerEffects(f.red));
  EXPECT_FALSE(f.model->layers().layerEffects(999).has_value());
}

TEST_F(DivuzModelLayerCommandsTest, written_style_values_are_held_in_range) {
  // The stored number is what a later read must return, given as double so that one table can hold
  // flags, bytes, integers and floats.
  struct Case {
    const char* key;
    WexoEffectValue written;
    double stored;
  };
  // Depth has a lower limit of 1, not 0. Whole-number fields cut the fraction, so 1.9 becomes 1,
  // while the float 50.5 keeps it. The angle of -400 is neither wrapped nor clamped, and true
  // written to a number counts as 1.
  const Case cases[] = {
      {"is.choke", 150.0, 100},       {"be.altitude", -5.0, 0},    {"be.depth", 0.0, 1},
      {"st.position", 7, 2},          {"be.direction", 5, 1},      {"ig.source", -3.0, 0},
      {"ds.r", 300, 255},             {"ds.g", -20, 0},            {"ds.size", -2.0f, 0},
      {"be.style", 1.9, 1},           {"ig.choke", 50.5f, 50.5},   {"cr.radius", -0.5, 0},
      {"ds.angle", -400.0f, -400},    {"co.opacity", true, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    std::string error;
    // The dictionary holds a single key, so a value may be written without supplying the rest of
    // the style.
    ASSERT_TRUE(f.model->layers().setLayerEffects(f.red, {{c.key, c.written}}, nullptr, &error)) << error;
    const WexoLayerEffectsDictionary read = *f.model->layers().layerEffects(f.red);
    const WexoEffectValue& v = read.at(c.key);
    const double got = std::visit(
        [](const auto& x) -> double {
          // A text gives -1, which no row of the table expects, so a value that comes back as text
          // fails the comparison.
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
            return -1;
          else
            return static_cast<double>(x);
        },
        v);
    EXPECT_DOUBLE_EQ(got, c.stored) << c.key;
  }
  Fixture f;
  std::string error;
  ASSERT_TRUE(f.model->layers().setLayerEffects(f.red, {{"ds.on", true}}, nullptr, &error));
  EXPECT_TRUE(f.model->layers().hasLayerEffects(f.red));
  // Switching the shadow on leaves its other values at their defaults, here a distance of 5.
  EXPECT_EQ(std::get<float>(f.model->layers().layerEffects(f.red)->at("ds.distance")), 5.0f);
}

TEST_F(DivuzModelLayerCommandsTest, writing_back_what_was_read_changes_nothing_and_keeps_filter_texts) {
  Fixture f;
  photodoc::Layer& red = *f.model->divuzDocument()->layers.find(f.red);
  const auto& catalog = LayerCommands::filterEffectCatalog();
  ASSERT_GE(catalog.size(), 2u);
  // The three filters cover an entry from the catalogue, one with a "host:" id and one the
  // catalogue does not know. The first two also carry texts that have to survive the round trip.
  red.filters.push_back({true, catalog[0].id, {{"radius", 3.5}}, {{"lut", "table"}}});
  red.filters.push_back({false, "host:camera-raw", {}, {{"settings", "xmp"}}});
  red.filters.push_back({true, "not_in_catalogue", {{"x", 1}}, {}});
  // An order shorter than the ten standard entries must also come back unchanged, so it may not be
  // filled up on the way.
  red.order = {9, 100, 0};
  red.bevel.on = true;
  const std::string before = f.state();
  const std::size_t steps = f.model->historyLabels().size();
  const WexoLayerEffectsDictionary d = *f.model->layers().layerEffects(f.red);
  // The "host:" filter reads as command code -1 and the unknown one as 0. The id is given beside
  // the code, so the unknown filter can still be told apart.
  EXPECT_EQ(std::get<std::int32_t>(d.at("flt.1.ps")), -1);
  EXPECT_EQ(std::get<std::int32_t>(d.at("flt.2.ps")), 0);
  EXPECT_EQ(std::get<std::string>(d.at("flt.2.id")), "not_in_catalogue");
  // The stored text is left out of the dictionary. As the state below is still equal, writing has
  // to take such texts over from the filters already on the layer.
  EXPECT_FALSE(d.count("flt.0.s.lut"));
  std::string error;
  ASSERT_TRUE(f.model->layers().setLayerEffects(f.red, d, nullptr, &error)) << error;
  EXPECT_EQ(f.state(), before);
  // Writing an identical style succeeds but records no history step.
  EXPECT_EQ(f.model->historyLabels().size(), steps);

  // Without the id, the command code names the filter; an unknown code drops it.
  WexoLayerEffectsDictionary codes = d;
  for (int i = 0; i < 3; ++i) codes.erase("flt." + std::to_string(i) + ".id");
  ASSERT_TRUE(f.model->layers().setLayerEffects(f.red, codes, nullptr, &error));
  // Three filters become two, since code 0 names no filter once the id is gone. The code -1 is
  // still enough to keep the "host:" filter together with its settings.
  ASSERT_EQ(red.filters.size(), 2u);
  EXPECT_EQ(red.filters[0].id, catalog[0].id);
  EXPECT_EQ(red.filters[1].id, "host:camera-raw");
  EXPECT_EQ(red.filters[1].blobs.at("settings"), "xmp");
}

TEST_F(DivuzModelLayerCommandsTest, filter_counts_and_orders_are_normalised) {
  Fixture f;
  photodoc::Layer& red = *f.model->divuzDocument()->layers.find(f.red);
  const auto& catalog = LayerCommands::filterEffectCatalog();
  // The list claims and supplies 40 filters, of which the first check below expects 32 to be kept.
  WexoLayerEffectsDictionary d{{"flt.n", 40}};
  for (int i = 0; i < 40; ++i) d["flt." + std::to_string(i) + ".id"] = catalog[0].id;
  std::string error;
  ASSERT_TRUE(f.model->layers().setLayerEffects(f.red, d, nullptr, &error));
  EXPECT_EQ(red.filters.size(), 32u);
  // A count of 0 removes the filters, as opposed to leaving the old list in place.
  ASSERT_TRUE(f.model->layers().setLayerEffects(f.red, {{"flt.n", 0}}, nullptr, &error));
  EXPECT_TRUE(red.filters.empty());

  WexoLayerEffectsDictionary order{{"ord.n", 3}, {"ord.0", 9}, {"ord.1", 0}, {"ord.2", 77}};
  ASSERT_TRUE(f.model->layers().setLayerEffects(f.red, order, nullptr, &error));
  // The unknown 77 is dropped and 0 stays in front. The eight missing entries follow in their
  // standard order, and 9 ends up last although it was given first.
  EXPECT_EQ(red.order, (std::vector<std::int32_t>{0, 5, 2, 3, 4, 6, 7, 8, 1, 9}));
  WexoLayerEffectsDictionary canonical{{"ord.n", 10}};
  const std::int32_t ids[] = {5, 2, 3, 4, 6, 7, 8, 1, 0, 9};
  for (int i = 0; i < 10; ++i) canonical["ord." + std::to_string(i)] = ids[i];
  ASSERT_TRUE(f.model->layers().setLayerEffects(f.red, canonical, nullptr, &error));
  // The standard order is stored as an empty list, so a layer with the default order looks the
  // same whether or not it was written.
  EXPECT_TRUE(red.order.empty());
  EXPECT_FALSE(f.model->layers().setLayerEffects(999, {}, nullptr, &error));
  EXPECT_EQ(error, "Unknown layer.");
}

TEST_F(DivuzModelLayerCommandsTest, the_style_preview_changes_only_its_layer_and_saves_see_the_old_style) {
  Fixture f;
  photodoc::Layer& top = *f.model->divuzDocument()->layers.find(f.top);
  EXPECT_FALSE(f.model->layers().beginLayerStylePreview(0));
  ASSERT_TRUE(f.model->layers().beginLayerStylePreview(f.top));
  const std::size_t steps = f.model->historyLabels().size();
  // The preview belongs to the layer it was begun for. An update for another layer is refused and
  // leaves that layer's style alone.
  EXPECT_FALSE(f.model->layers().updateLayerStylePreview(f.red, {{"ds.on", true}}));
  EXPECT_FALSE(f.model->divuzDocument()->layers.find(f.red)->dropShadow.on);
  ASSERT_TRUE(f.model->layers().updateLayerStylePreview(f.top, {{"ds.on", true}, {"ds.size", 9.0f}}));
  EXPECT_TRUE(top.dropShadow.on);
  {
    // While this object lives the layer shows its old style, and the end of the block puts the
    // preview back. Work that must not see the preview belongs inside such a block.
    WexoDivuzModel::BlendingOptionsPreviewPause saving(*f.model);
    EXPECT_FALSE(top.dropShadow.on);
  }
  EXPECT_TRUE(top.dropShadow.on);
  // The preview writes into the layer itself, so the history has to be checked separately: none of
  // the calls so far may add a step.
  EXPECT_EQ(f.model->historyLabels().size(), steps);
  // OK: revert, then write the final style as one step.
  f.model->layers().revertLayerStylePreview();
  EXPECT_FALSE(top.dropShadow.on);
  std::string error;
  ASSERT_TRUE(f.model->layers().setLayerEffects(f.top, {{"ds.on", true}}, nullptr, &error));
  // Because the preview was reverted before the final write, the step holds the old style as its
  // starting point. Written on top of the preview, undo would lead back to the preview's style.
  ASSERT_TRUE(f.model->undo());
  EXPECT_FALSE(top.dropShadow.on);

  // A revert after the layer went only disarms.
  ASSERT_TRUE(f.model->layers().beginLayerStylePreview(f.red));
  ASSERT_TRUE(f.model->layers().updateLayerStylePreview(f.red, {{"co.on", true}}));
  // Takes the layer out directly while its preview is running. The revert then has no layer to
  // restore, and the refused update afterwards shows that the preview has ended.
  f.model->divuzDocument()->layers.take(f.red);
  f.model->layers().revertLayerStylePreview();
  EXPECT_FALSE(f.model->layers().updateLayerStylePreview(f.red, {{"co.on", false}}));
}

TEST_F(DivuzModelLayerCommandsTest, the_style_preview_shows_on_the_canvas_and_its_revert_restores_every_pixel) {
  Fixture f;
  photodoc::DivuzDocument& doc = *f.model->divuzDocument();
  auto shown = [&] {
    // Each call draws with a new compositor, so no pixels kept from an earlier drawing can hide a
    // change.
    photodoc::RasterCompositor canvas;
    canvas.structure_changed();
    return canvas.flatten(doc).pixels;
  };
  const std::vector<std::uint8_t> before = shown();
  ASSERT_TRUE(f.model->layers().beginLayerStylePreview(f.red));
  ASSERT_TRUE(f.model->layers().updateLayerStylePreview(
      f.red, {{"ds.on", true}, {"ds.distance", 3.0f}, {"st.on", true}, {"st.r", 255}, {"st.size", 1.0f}}));
  const std::vector<std::uint8_t> during = shown();
  // Makes sure the preview was visible at all, as otherwise the equality after the revert would
  // prove nothing.
  EXPECT_NE(during, before);
  f.model->layers().revertLayerStylePreview();
  EXPECT_EQ(shown(), before);
  EXPECT_FALSE(f.model->canUndo());
}

TEST_F(DivuzModelLayerCommandsTest, the_filter_effect_catalogue_keeps_numeric_filters_only) {
  const auto& catalog = LayerCommands::filterEffectCatalog();
  ASSERT_FALSE(catalog.empty());
  for (const WexoFilterEffectEntry& entry : catalog) {
    const auto* spec = FiltersJob::filterSpec(entry.id);
    ASSERT_NE(spec, nullptr) << entry.id;
    // The command code has to match the registry, because a style without an id finds its filter
    // by this code alone.
    EXPECT_EQ(entry.ps, spec->psCommand);
    EXPECT_EQ(entry.params.size(), spec->params.size());
    for (std::size_t i = 0; i < entry.params.size(); ++i)
      EXPECT_EQ(entry.params[i].angle, spec->params[i].kind == photodoc::filters::ParamKind::Angle);
  }
  // The catalogue must be smaller than the registry, which shows that some filters were left out
  // of it.
  EXPECT_LT(catalog.size(), FiltersJob::filterRegistry().size());
}

TEST_F(DivuzModelLayerCommandsTest, order_and_merge_commands_pass_on_the_engine_refusals) {
  Fixture f;
  std::string error;
  // Blue is the lowest layer in its group. Red lies below the group, but a merge does not reach
  // outside it.
  EXPECT_FALSE(f.model->layers().mergeDown(f.blue, &error));
  EXPECT_EQ(error, "there is no layer below 'Blue'");
  EXPECT_FALSE(f.model->layers().moveLayer(f.bg, 0, 3, &error));
  EXPECT_EQ(error, "the Background cannot be moved; convert it to a layer first");
  // This command returns the id of the new group, so 0 is its sign of failure.
  EXPECT_EQ(f.model->layers().groupLayers({}, "", &error), 0u);
  EXPECT_EQ(error, "no layers to group");
  EXPECT_FALSE(f.model->layers().layerFromBackground(f.red, &error));
  EXPECT_EQ(error, "'Red' is not the Background");
  ASSERT_TRUE(f.model->layers().layerFromBackground(f.bg, &error));
  // The converted Background keeps its id and gets the name "Layer 0".
  EXPECT_EQ(f.model->layers().layerInfo(f.bg)->name, "Layer 0");
  // This model has no document at all, and the layer commands refuse with the same sentence as the
  // filter and geometry commands.
  auto empty = WexoDivuzModel::create();
  EXPECT_FALSE(empty->layers().flatten(&error));
  EXPECT_EQ(error, "There is no raster document.");
}

}  // namespace
}  // namespace skiabridge
