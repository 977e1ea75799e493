// Adjustment layers through the facade: a layer over a picture, masked and
// at half opacity, shows and flattens to exactly what its Image ▸ Adjust
// command writes into a duplicate with the same mask and opacity; the
// parameter readers, the names, the steps, the previews and the refusals.
#include "SkiaBridge/raster-facade/adjustments_job.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/adjustment_layer_filters.h"
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "testing/preview_canvas.h"
#include "platform/main_queue.h"
#include "raster-engine/adjustments/hsl_curves_block.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// Copies the characters without a terminating zero; an empty string gives an empty block.
std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// open() builds a new model and canvas, so one test can go through several documents in turn.
// Layer ids and undo cursors taken before an open() belong to the model that was dropped and must
// be read again afterwards.
class AdjustmentLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    WexoDivuzModel::initializeClass();
  }
  // Queued callbacks run here, while model_ and canvas_ still exist; the fixture's members are
  // destroyed only after TearDown returns.
  void TearDown() override { platform::drain_main_queue(); }

  // A 40 x 30 picture of every kind of colour: red across, green down,
  // blue from both, so hues, greys and extremes all occur.
  void open(int mode) {
    model_ = WexoDivuzModel::create();
    canvas_ = std::make_shared<PreviewCanvas>();
    std::string error;
    // A failing ASSERT in a helper returns from the helper alone, so the calling test would go on
    // after it. The same holds for selectMaskArea().
    ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, mode, 1, 0xFFFFFF, &error)) << error;
    photodoc::PixelLayer& layer = *model_->divuzDocument()->background_layer();
    // Goes by the number of planes the mode gives, so the same loop fills a single gray plane or
    // the four of CMYK; planes from the third on share the last pattern.
    for (std::size_t p = 0; p < layer.planes.size(); ++p)
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          // Plane 0 reaches 39 * 6 + 29 = 263 in the far corner and needs the clamp below, or the
          // cast would wrap it to 7. Plane 1 peaks at 29 * 8 + 18 = 250. The third pattern wraps
          // on purpose at 256: 195 + 87 = 282 becomes 26, which puts a hard edge into the picture.
          const int v = p == 0 ? x * 6 + y : p == 1 ? y * 8 + (x % 7) * 3 : (x * 5 + y * 3) % 256;
          layer.planes[p].row(y)[x] = static_cast<std::uint8_t>(std::min(v, 255));
        }
    // The planes were written directly, not through a command, so the canvas is bound only once
    // the picture is complete.
    model_->bindToSkiaView(canvas_);
  }
  // The selection a layer mask is made from: a rectangle left of centre.
  void selectMaskArea() {
    std::string error;
    // The rectangle leaves part of the 40 x 30 picture outside, so a comparison covers pixels the
    // mask opens and pixels it hides.
    ASSERT_TRUE(model_->selection().selectRect({4, 3, 22, 20}, 0, 0, false, &error)) << error;
  }
  // What the canvas shows, as RGBA bytes in whatever mode the document is. An armed preview is
  // part of it, which is how the preview test tells shown from written.
  std::vector<std::uint8_t> frame() {
    photodoc::RgbaBitmap flat = photodoc::view_flatten_with_previews(canvas_->compositor, *model_->divuzDocument());
    return flat.pixels;
  }
  // Runs the real Flatten command, so it changes the document and adds an undo step. Take frame()
  // first when both are wanted. The bytes returned are the document's own channels, not RGBA.
  std::vector<std::uint8_t> flattened() {
    std::string error;
    EXPECT_TRUE(model_->layers().flatten(&error)) << error;
    return planeBytes();
  }
  // The planes of the one layer a flattened document holds.
  std::vector<std::uint8_t> planeBytes() const {
    std::vector<std::uint8_t> out;
    const photodoc::DivuzDocument& doc = *model_->divuzDocument();
    EXPECT_EQ(doc.layers.roots.size(), 1u);
    // The cast gives null if the remaining layer is not a pixel layer. The result is then empty,
    // and two empty results would compare equal, so callers have to check for that.
    const auto* layer = dynamic_cast<const photodoc::PixelLayer*>(doc.layers.roots.back().get());
    if (!layer) return out;
    // Copies plane after plane and row by row, cols bytes at a time, so the result does not depend
    // on rows lying back to back in memory.
    for (const photodoc::Plane8& plane : layer->planes)
      for (int y = 0; y < plane.rows; ++y) out.insert(out.end(), plane.row(y), plane.row(y) + plane.cols);
    return out;
  }
  AdjustmentsJob& job() { return model_->adjustments(); }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
};

// One row pairs a parameter block with a command call carrying the same numbers. Change one side
// and the other must follow, or the comparison fails for no fault of the code under test.
struct KindCase {
  const char* kind;
  // 1 is Grayscale, 3 RGB, 4 CMYK, 5 Lab and 6 Multichannel. The block's own "mode" field repeats
  // the number and has to agree with it.
  int mode;
  const char* params;
  // Takes the model as well as the job because Invert is reached through tonal(), not through the
  // adjustments job.
  std::function<bool(AdjustmentsJob&, WexoDivuzModel&, std::string*)> command;
};

// The order is that of a row in the block's "bands". The band 0, 128, 255, 0, 255, 100 changes
// nothing and serves as the filler for planes that should stay.
photodoc::LevelsBand band(int black, int gray, int white, int low, int high, int gamma) {
  return {black, gray, white, low, high, gamma};
}

// Rows go through the same three documents in the test below. Several kinds appear twice for RGB
// so that a switch such as colorize or preserve is covered in both positions.
const KindCase kKindCases[] = {
    {"levels", 3,
     R"({"kind":"levels","mode":3,"bands":[[10,128,240,5,250,130],[0,128,255,20,255,100],[0,128,255,0,255,100],[0,128,255,0,230,80]]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // Band 0 is the composite and the following bands belong to the planes in order. Here the
       // first plane's darkest output rises to 20, the second plane has a neutral band of its own,
       // and the third stops at 230 with gamma 80.
       return j.levelsWithPlaneBands({band(10, 128, 240, 5, 250, 130), band(0, 128, 255, 20, 255, 100),
                                      band(0, 128, 255, 0, 255, 100), band(0, 128, 255, 0, 230, 80)},
                                     e);
     }},
    {"levels", 1,
     R"({"kind":"levels","mode":1,"bands":[[20,128,220,0,240,70],[0,128,255,0,255,100],[0,128,255,0,255,100],[0,128,255,0,255,100]]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // Grayscale takes one band from the command, while the block carries four, the last three
       // neutral; both must come out the same.
       return j.levelsWithPlaneBands({band(20, 128, 220, 0, 240, 70)}, e);
     }},
    {"curves", 3, R"({"kind":"curves","mode":3,"bands":[[0,0,90,140,255,255],[0,30,255,255],[],[0,0,128,100,255,255]]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // A band is a flat list of input and output pairs: 0, 0, 90, 140, 255, 255 sends 90 to 140
       // and holds both ends. The empty band leaves its plane alone but keeps its place in the
       // list.
       return j.curvesWithBands({{0, 0, 90, 140, 255, 255}, {0, 30, 255, 255}, {}, {0, 0, 128, 100, 255, 255}}, e);
     }},
    {"curves", 1, R"({"kind":"curves","mode":1,"bands":[[0,0,255,255],[0,40,100,60,255,200]]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // The two sides differ here on purpose: the block has a neutral composite and puts the
       // curve in band 1, the gray plane's own, while the command has it in band 0. With a single
       // plane both give the same result.
       return j.curvesWithBands({{0, 40, 100, 60, 255, 200}}, e);
     }},
    {"hue-saturation", 3,
     R"({"kind":"hue-saturation","mode":3,"hue":35,"saturation":-25,"lightness":10,"colorize":false,"rangeHue":[0,0,40,0,-30,0],"rangeSaturation":[20,0,0,0,0,0],"rangeLightness":[0,0,0,-15,0,0]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       photodoc::pixel_ops::HueSaturationParams p;
       p.hue = 35;
       p.saturation = -25;
       p.lightness = 10;
       // The range arrays count from 0, so the block's rangeHue with 40 in third and -30 in fifth
       // place becomes indexes 2 and 4. Likewise saturation 20 sits in range 0 and lightness -15
       // in range 3.
       p.range_hue[2] = 40;
       p.range_hue[4] = -30;
       p.range_saturation[0] = 20;
       p.range_lightness[3] = -15;
       return j.hueSaturation(p, e);
     }},
    {"hue-saturation", 3, R"({"kind":"hue-saturation","mode":3,"hue":200,"saturation":60,"lightness":-5,"colorize":true})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // This block leaves out the three range arrays altogether and the command leaves them at
       // their defaults, so absent arrays must read as those defaults.
       photodoc::pixel_ops::HueSaturationParams p;
       p.hue = 200;
       p.saturation = 60;
       p.lightness = -5;
       p.colorize = true;
       return j.hueSaturation(p, e);
     }},
    {"brightness-contrast", 3, R"({"kind":"brightness-contrast","mode":3,"brightness":25,"contrast":40,"mean":110,"channel":-1})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // The order is brightness, contrast, mean, channel, as in the block. Both sides are given
       // the mean as a number, so the comparison does not rest on one measured from the picture.
       return j.brightnessContrast({25, 40, 110, -1}, e);
     }},
    {"brightness-contrast", 1, R"({"kind":"brightness-contrast","mode":1,"brightness":-30,"contrast":20,"mean":90,"channel":-1})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       return j.brightnessContrast({-30, 20, 90, -1}, e);
     }},
    {"color-balance", 3, R"({"kind":"color-balance","mode":3,"levels":[10,-20,30,40,0,-50,-10,25,5],"preserve":true})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // Nine numbers in the same flat order as the block's "levels". This row has preserve on;
       // the next one has it off and moves only the middle three.
       const std::int32_t levels[9] = {10, -20, 30, 40, 0, -50, -10, 25, 5};
       return j.colorBalance(levels, true, e);
     }},
    {"color-balance", 3, R"({"kind":"color-balance","mode":3,"levels":[0,0,0,60,-40,20,0,0,0],"preserve":false})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       const std::int32_t levels[9] = {0, 0, 0, 60, -40, 20, 0, 0, 0};
       return j.colorBalance(levels, false, e);
     }},
    {"selective-color", 3,
     R"({"kind":"selective-color","mode":3,"relative":true,"adjust":[30,0,-20,0, 0,40,0,0, 0,0,0,0, -50,0,0,10, 0,0,60,0, 0,-30,0,0, 0,0,0,-20, 10,10,0,0, 0,0,0,30]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // Nine groups of four numbers, flattened in the block's order. The fourth group, -50, 0, 0,
       // 10, therefore fills indexes 12 to 15, and the 30 that ends the block is index 35.
       const std::int32_t adjust[36] = {30, 0, -20, 0, 0, 40, 0, 0, 0, 0, 0,  0,   -50, 0, 0,  10, 0, 0,
                                        60, 0, 0,  -30, 0, 0, 0, 0, 0, -20, 10, 10, 0, 0, 0, 0, 0, 30};
       return j.selectiveColor(adjust, true, e);
     }},
    {"invert", 3, R"({"kind":"invert","mode":3})",
     [](AdjustmentsJob&, WexoDivuzModel& m, std::string* e) { return m.tonal().invertActiveLayer(e); }},
    {"invert", 1, R"({"kind":"invert","mode":1})",
     [](AdjustmentsJob&, WexoDivuzModel& m, std::string* e) { return m.tonal().invertActiveLayer(e); }},
    // CMYK, Lab and Multichannel: on the document's channels, Black included.
    {"levels", 4,
     R"({"kind":"levels","mode":4,"bands":[[12,128,235,0,255,110],[0,128,255,30,255,100],[0,128,255,0,255,100],[0,128,255,0,200,100],[40,128,255,0,255,90]]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // CMYK needs five bands: the composite, then one for each of the four channels. The last
       // one, starting at 40 with gamma 90, is Black's.
       return j.levelsWithPlaneBands({band(12, 128, 235, 0, 255, 110), band(0, 128, 255, 30, 255, 100),
                                      band(0, 128, 255, 0, 255, 100), band(0, 128, 255, 0, 200, 100),
                                      band(40, 128, 255, 0, 255, 90)},
                                     e);
     }},
    {"curves", 4,
     R"({"kind":"curves","mode":4,"bands":[[0,0,100,150,255,255],[],[0,20,255,255],[],[0,0,128,90,255,255]]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // The empty second and fourth bands hold their places; without them the curve that lowers
       // 128 to 90 would land on a channel other than Black.
       return j.curvesWithBands({{0, 0, 100, 150, 255, 255}, {}, {0, 20, 255, 255}, {}, {0, 0, 128, 90, 255, 255}}, e);
     }},
    {"brightness-contrast", 4, R"({"kind":"brightness-contrast","mode":4,"brightness":20,"contrast":-30,"mean":120,"channel":-1})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       return j.brightnessContrast({20, -30, 120, -1}, e);
     }},
    {"color-balance", 4, R"({"kind":"color-balance","mode":4,"levels":[15,-10,0,-40,30,20,0,10,-25],"preserve":false})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       const std::int32_t levels[9] = {15, -10, 0, -40, 30, 20, 0, 10, -25};
       return j.colorBalance(levels, false, e);
     }},
    {"invert", 4, R"({"kind":"invert","mode":4})",
     [](AdjustmentsJob&, WexoDivuzModel& m, std::string* e) { return m.tonal().invertActiveLayer(e); }},
    {"curves", 5, R"({"kind":"curves","mode":5,"bands":[[0,0,255,255],[0,30,128,150,255,240],[0,10,255,245],[]]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // In Lab the bands after the composite are lightness, a and b. Lightness goes from 0 to 30
       // and from 128 to 150, a is squeezed into 10 to 245, and b has an empty band.
       return j.curvesWithBands({{0, 0, 255, 255}, {0, 30, 128, 150, 255, 240}, {0, 10, 255, 245}, {}}, e);
     }},
    {"levels", 5,
     R"({"kind":"levels","mode":5,"bands":[[0,128,255,0,255,100],[15,128,240,0,255,120],[0,128,255,10,245,100],[0,128,255,0,255,100]]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       // The composite is neutral, so lightness changes through its own band 1 and a through the
       // output range 10 to 245 of band 2.
       return j.levelsWithPlaneBands({band(0, 128, 255, 0, 255, 100), band(15, 128, 240, 0, 255, 120),
                                      band(0, 128, 255, 10, 245, 100), band(0, 128, 255, 0, 255, 100)},
                                     e);
     }},
    {"brightness-contrast", 5, R"({"kind":"brightness-contrast","mode":5,"brightness":-15,"contrast":35,"mean":100,"channel":-1})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       return j.brightnessContrast({-15, 35, 100, -1}, e);
     }},
    {"invert", 5, R"({"kind":"invert","mode":5})",
     [](AdjustmentsJob&, WexoDivuzModel& m, std::string* e) { return m.tonal().invertActiveLayer(e); }},
    {"invert", 6, R"({"kind":"invert","mode":6})",
     [](AdjustmentsJob&, WexoDivuzModel& m, std::string* e) { return m.tonal().invertActiveLayer(e); }},
    {"levels", 6,
     R"({"kind":"levels","mode":6,"bands":[[10,128,230,0,255,100],[0,128,255,0,220,100],[0,128,255,25,255,100],[0,128,255,0,255,140]]})",
     [](AdjustmentsJob& j, WexoDivuzModel&, std::string* e) {
       return j.levelsWithPlaneBands({band(10, 128, 230, 0, 255, 100), band(0, 128, 255, 0, 220, 100),
                                      band(0, 128, 255, 25, 255, 100), band(0, 128, 255, 0, 255, 140)},
                                     e);
     }},
};

// The bytes are compared exactly, with no tolerance. The layer road and the command road must
// therefore round alike, through the adjustment itself as well as through the mask and opacity.
TEST_F(AdjustmentLayersTest, masked_half_opacity_layer_shows_and_flattens_as_the_command_on_a_duplicate) {
  for (const KindCase& c : kKindCases) {
    // One loop covers the whole table, so a failure inside it needs the kind, mode and block to
    // show which row it belongs to.
    SCOPED_TRACE(std::string(c.kind) + " in mode " + std::to_string(c.mode) + ": " + c.params);
    std::string error;

    // The picture alone, so a layer that draws nothing cannot pass.
    open(c.mode);
    const std::vector<std::uint8_t> picture = flattened();

    // The adjustment layer, its mask made from the selection.
    open(c.mode);
    selectMaskArea();
    // An empty name lets the job choose one, and a return of 0 means refusal. The selection has to
    // be live at this call, since the layer's mask comes from it.
    const std::uint64_t layer = job().newAdjustmentLayer(c.kind, bytes(c.params), "", &error);
    ASSERT_NE(layer, 0u) << error;
    // Making the layer uses the selection up, so the command road below has to end without one as
    // well.
    EXPECT_FALSE(model_->selection().hasSelection());
    // Opacity runs to 255, so 128 is slightly over half, about 0.502; a blend that rounds
    // differently on the two roads has a chance to show.
    ASSERT_TRUE(model_->layers().setLayerOpacity(layer, 128, &error)) << error;
    // Must come before flattened(), which replaces the two layers by one.
    const std::vector<std::uint8_t> layerFrame = frame();
    const std::vector<std::uint8_t> layerFlat = flattened();
    // Flatten undone shows the layer again; done again, the same bytes.
    ASSERT_TRUE(model_->undo());
    // The picture and the adjustment layer are both back as separate roots.
    EXPECT_EQ(model_->divuzDocument()->layers.roots.size(), 2u);
    EXPECT_TRUE(frame() == layerFrame);
    ASSERT_TRUE(model_->redo());
    EXPECT_TRUE(planeBytes() == layerFlat);
    // Merge Visible leaves the same bytes.
    ASSERT_TRUE(model_->undo());
    ASSERT_TRUE(model_->layers().mergeVisible(&error)) << error;
    EXPECT_TRUE(planeBytes() == layerFlat);

    // The command on a duplicate with the same mask and opacity.
    open(c.mode);
    // A freshly opened document has one root, the picture itself, so roots[0] is the layer to
    // copy.
    const std::uint64_t base = model_->divuzDocument()->layers.roots[0]->id;
    const std::uint64_t copy = model_->layers().duplicateLayer(base, nullptr, &error);
    ASSERT_NE(copy, 0u) << error;
    // The commands work on the active layer. Without this the picture underneath could be changed
    // instead of the copy.
    ASSERT_TRUE(model_->layers().setActiveLayer(copy));
    // Runs while nothing is selected, so the whole copy is changed and the mask added afterwards
    // decides where it shows. Selecting first would mix the two.
    ASSERT_TRUE(c.command(job(), *model_, &error)) << error;
    selectMaskArea();
    // The mask is made from the selection, which therefore has to stay until after this call.
    ASSERT_TRUE(model_->channelsAndMasks().addMask(copy, 2, &error)) << error;
    // Brings this document to the state the layer road ended in, with no selection, before
    // anything is compared.
    ASSERT_TRUE(model_->selection().deselect(&error)) << error;
    ASSERT_TRUE(model_->layers().setLayerOpacity(copy, 128, &error)) << error;
    const std::vector<std::uint8_t> commandFrame = frame();
    const std::vector<std::uint8_t> commandFlat = flattened();

    // Two empty vectors are equal, so a road that produced nothing would pass the comparison
    // without this check.
    ASSERT_FALSE(layerFrame.empty());
    // EXPECT_TRUE on the equality, not EXPECT_EQ, keeps a failure from printing both frames; one
    // holds 40 * 30 * 4 = 4800 bytes.
    EXPECT_TRUE(layerFrame == commandFrame);
    ASSERT_FALSE(layerFlat.empty());
    EXPECT_TRUE(layerFlat == commandFlat);
    // If the layer and the command both did nothing they would agree with each other; this check
    // catches that.
    EXPECT_FALSE(layerFlat == picture);
  }
}

TEST_F(AdjustmentLayersTest, hsl_curves_layers_draw_their_block_as_the_command_on_a_duplicate) {
  // A shift of the greens and yellows, more saturation in the shadows.
  std::vector<float> tables(1536);
  for (int i = 0; i < 256; ++i) {
    // Table 0 holds 20 for indexes 31 to 109 and 0 elsewhere.
    tables[static_cast<std::size_t>(i)] = i > 30 && i < 110 ? 20.0f : 0.0f;
    for (int c = 1; c < 6; ++c) tables[static_cast<std::size_t>(256 * c + i)] = 1.0f;
    // Overwrites table 3 after the inner loop has set it to 1, so the order matters. Entry 50, for
    // example, sits at 768 + 50 = 818 and becomes 1.6.
    tables[static_cast<std::size_t>(256 * 3 + i)] = i < 100 ? 1.6f : 1.0f;
  }
  const photodoc::pixel_ops::HSLCurvePoint points[] = {{0, 0.3f, 20.0f}, {7, 0.5f, 1.0f}};
  // The block stores the two points next to the tables, while the command further down receives
  // the tables alone. Equal results show that the points have no part in the drawing.
  const std::vector<std::uint8_t> block = photodoc::pixel_ops::hsl_curves_params_from_tables(tables.data(), points, 2);
  std::string error;
  open(3);
  const std::vector<std::uint8_t> picture = frame();
  selectMaskArea();
  const std::uint64_t layer = job().newAdjustmentLayer("hsl-curves", block, "", &error);
  ASSERT_NE(layer, 0u) << error;
  ASSERT_TRUE(model_->layers().setLayerOpacity(layer, 128, &error)) << error;
  const std::vector<std::uint8_t> layerFrame = frame();
  // Comes after the frame is taken, since it flattens the document.
  const std::vector<std::uint8_t> layerFlat = flattened();

  open(3);
  const std::uint64_t copy = model_->layers().duplicateLayer(model_->divuzDocument()->layers.roots[0]->id, nullptr, &error);
  ASSERT_NE(copy, 0u) << error;
  ASSERT_TRUE(model_->layers().setActiveLayer(copy));
  ASSERT_TRUE(job().hslCurvesWithTables(tables.data(), &error)) << error;
  selectMaskArea();
  ASSERT_TRUE(model_->channelsAndMasks().addMask(copy, 2, &error)) << error;
  ASSERT_TRUE(model_->selection().deselect(&error)) << error;
  ASSERT_TRUE(model_->layers().setLayerOpacity(copy, 128, &error)) << error;
  EXPECT_TRUE(frame() == layerFrame);
  EXPECT_TRUE(flattened() == layerFlat);
  EXPECT_FALSE(layerFrame == picture);

  // A damaged block draws nothing, so Flatten refuses it by name.
  open(3);
  std::vector<std::uint8_t> damaged = block;
  // Changing this one byte is enough to spoil the block. Creating the layer still succeeds,
  // because the block is stored without checking whether it can be drawn; the refusal comes at
  // Flatten.
  damaged[4] = 2;
  ASSERT_NE(job().newAdjustmentLayer("hsl-curves", damaged, "Odd", &error), 0u) << error;
  EXPECT_FALSE(model_->layers().flatten(&error));
  EXPECT_NE(error.find("'Odd'"), std::string::npos) << error;
}

TEST_F(AdjustmentLayersTest, new_layers_take_the_first_free_number_of_their_kind) {
  open(3);
  std::string error;
  // An ordinary layer that is called "Curves" without a number. It must not use up number 1, so
  // the first adjustment layer is still "Curves 1".
  ASSERT_NE(model_->layers().newLayer("Curves", "normal", 255, &error), 0u) << error;
  const std::vector<std::uint8_t> params = bytes(R"({"kind":"curves","mode":3,"bands":[]})");
  const std::uint64_t first = job().newAdjustmentLayer("curves", params, "", &error);
  const std::uint64_t second = job().newAdjustmentLayer("curves", params, "", &error);
  const std::uint64_t named = job().newAdjustmentLayer("curves", params, "Warm", &error);
  // This kind is named from the general word "Adjustment" and starts its own count at 1, untouched
  // by the two Curves layers. The three bytes are accepted as they are.
  const std::uint64_t lookup = job().newAdjustmentLayer("color-lookup", {1, 2, 3}, "", &error);
  const photodoc::LayerStack& layers = model_->divuzDocument()->layers;
  EXPECT_EQ(layers.find(first)->name, "Curves 1");
  EXPECT_EQ(layers.find(second)->name, "Curves 2");
  EXPECT_EQ(layers.find(named)->name, "Warm");
  EXPECT_EQ(layers.find(lookup)->name, "Adjustment 1");
  EXPECT_EQ(model_->undoLabel(), "New Adjustment Layer");
}

TEST_F(AdjustmentLayersTest, updates_read_backs_and_refusals) {
  open(3);
  std::string error;
  const std::vector<std::uint8_t> params = bytes(R"({"kind":"invert","mode":3})");
  const std::uint64_t id = job().newAdjustmentLayer("invert", params, "", &error);
  ASSERT_NE(id, 0u) << error;
  const std::uint64_t base = model_->divuzDocument()->layers.roots[0]->id;
  EXPECT_EQ(job().adjustmentLayerKind(id), "invert");
  EXPECT_EQ(job().adjustmentLayerParams(id), params);
  // A layer that is no adjustment layer answers with an empty kind and no parameters, and an id
  // that is not in the document gets no parameters either. Neither counts as an error.
  EXPECT_EQ(job().adjustmentLayerKind(base), "");
  EXPECT_FALSE(job().adjustmentLayerParams(base).has_value());
  EXPECT_FALSE(job().adjustmentLayerParams(987654).has_value());

  const std::int64_t cursor = model_->undoCursor();
  // Success does not imply an undo step: setting the block the layer already has returns true and
  // leaves the cursor where it was.
  EXPECT_TRUE(job().updateAdjustmentLayer(id, params, "", &error)) << error;
  EXPECT_EQ(model_->undoCursor(), cursor) << "the same block adds no step";
  const std::vector<std::uint8_t> levels = bytes(R"({"kind":"levels","mode":3,"bands":[[0,128,200,0,255,100]]})");
  EXPECT_TRUE(job().updateAdjustmentLayer(id, levels, "", &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Adjustment Layer");
  EXPECT_EQ(job().adjustmentLayerParams(id), levels);
  // The layer's kind and the kind inside its block can now differ. When a filter is built, the
  // block's own kind wins, as the filter test further down shows.
  EXPECT_EQ(job().adjustmentLayerKind(id), "invert") << "the layer keeps its kind";

  EXPECT_FALSE(job().updateAdjustmentLayer(base, levels, "Levels Layer", &error));
  EXPECT_EQ(error, "that layer is not an adjustment layer");

  // Bitmap documents hold a single Background layer.
  ASSERT_TRUE(model_->files().newDocumentWithWidth(8, 8, 72, 0, 1, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(job().newAdjustmentLayer("invert", params, "", &error), 0u);
  EXPECT_EQ(error, "Bitmap documents hold a single Background layer; convert the mode first");
}

// Making such a layer is allowed; the refusal waits until its pixels are needed for Flatten or a
// file. The message has to name the layer so that the user can find it.
TEST_F(AdjustmentLayersTest, a_layer_that_cannot_be_drawn_stops_flatten_and_saves_naming_it) {
  korvi::testing::TempDir dir;
  struct Case {
    int mode;
    const char* kind;
    const char* params;
  };
  // The last row is well-formed JSON with impossible values: black, gray and white run downwards,
  // 200, 128, 100.
  const Case cases[] = {
      // Hue/Saturation works on RGB only; these bytes are no JSON object.
      {1, "hue-saturation", R"({"kind":"hue-saturation","mode":1,"hue":20})"},
      {3, "levels", "[1, 2, 3]"},
      {3, "levels", R"({"kind":"levels","mode":3,"bands":[[200,128,100,0,255,100]]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    open(c.mode);
    std::string error;
    const std::uint64_t id = job().newAdjustmentLayer(c.kind, bytes(c.params), "Odd", &error);
    ASSERT_NE(id, 0u) << error;
    const std::size_t layers = model_->divuzDocument()->layers.roots.size();
    EXPECT_FALSE(model_->layers().flatten(&error));
    EXPECT_NE(error.find("'Odd'"), std::string::npos) << error;
    // A refused Flatten leaves the layer stack as it was.
    EXPECT_EQ(model_->divuzDocument()->layers.roots.size(), layers);
    // The message from Flatten also contains 'Odd'. Left in place, it would satisfy the next
    // search even if the save gave no message.
    error.clear();
    EXPECT_FALSE(model_->files().writeTIFFToURL(dir / "odd.tif", &error));
    EXPECT_NE(error.find("'Odd'"), std::string::npos) << error;
    // The refusal leaves no file behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(dir / "odd.tif"));
    // Hidden, it draws nothing and stops nothing.
    ASSERT_TRUE(model_->layers().setLayerVisible(id, false, &error)) << error;
    EXPECT_TRUE(model_->layers().flatten(&error)) << error;
  }
}

TEST_F(AdjustmentLayersTest, outside_rgb_and_grayscale_saves_draw_layers_on_the_channels_and_refuse_the_rest) {
  korvi::testing::TempDir dir;
  open(3);
  std::string error;
  // Converted with the document, the layer draws on CMYK's four channels.
  const std::uint64_t id = job().newAdjustmentLayer("invert", bytes(R"({"kind":"invert","mode":3})"), "Neg", &error);
  ASSERT_NE(id, 0u) << error;
  // The layer is carried through the conversion instead of being merged, as the kind check on the
  // next line confirms, although its block was written for mode 3.
  ASSERT_TRUE(model_->modes().convertToMode(4, {}, &error)) << error;
  ASSERT_EQ(job().adjustmentLayerKind(id), "invert");
  EXPECT_TRUE(model_->files().writeTIFFToURL(dir / "cmyk.tif", &error)) << error;
  EXPECT_TRUE(model_->files().writePSDToURL(dir / "cmyk.psd", false, &error)) << error;

  // Hue/Saturation has no CMYK form: saves and Flatten refuse, naming it.
  const std::uint64_t hue = job().newAdjustmentLayer(
      "hue-saturation", bytes(R"({"kind":"hue-saturation","mode":4,"hue":30})"), "Hue", &error);
  // The layer is created without complaint; its kind is tested against the mode only when it has
  // to be drawn.
  ASSERT_NE(hue, 0u) << error;
  EXPECT_FALSE(model_->files().writeTIFFToURL(dir / "hue.tif", &error));
  EXPECT_NE(error.find("'Hue'"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "hue.tif"));
  error.clear();
  EXPECT_FALSE(model_->files().writePSDToURL(dir / "hue.psd", false, &error));
  EXPECT_NE(error.find("'Hue'"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(model_->layers().flatten(&error));
  EXPECT_NE(error.find("'Hue'"), std::string::npos) << error;
  ASSERT_TRUE(model_->layers().setLayerVisible(hue, false, &error)) << error;
  // With the Hue layer hidden, the visible Invert layer is still there, and Flatten draws it on
  // the CMYK channels.
  EXPECT_TRUE(model_->layers().flatten(&error)) << error;
}

// RGB previews through the canvas's colour filter, CMYK on its channels.
TEST_F(AdjustmentLayersTest, preview_of_a_new_layer_shows_what_the_layer_then_draws_and_clears) {
  struct Case {
    int mode;
    const char* kind;
    const char* params;
    const char* other;  // new parameters for the layer, an Invert block
    const char* refused_kind;
    const char* refused;  // a block the mode cannot preview
  };
  const Case cases[] = {
      {3, "hue-saturation",
       R"({"kind":"hue-saturation","mode":3,"hue":-60,"saturation":30,"lightness":0,"colorize":false})",
       R"({"kind":"invert","mode":3})", "levels", "nonsense"},
      {4, "curves", R"({"kind":"curves","mode":4,"bands":[[0,0,255,255],[0,40,255,255],[],[],[0,0,255,180]]})",
       R"({"kind":"invert","mode":4})", "hue-saturation", R"({"kind":"hue-saturation","mode":4,"hue":40})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    open(c.mode);
    const std::vector<std::uint8_t> params = bytes(c.params);
    const std::vector<std::uint8_t> picture = frame();
    // Layer id 0 stands for a layer that does not exist yet: the block is shown as if a layer had
    // just been added.
    ASSERT_TRUE(job().previewAdjustment(c.kind, params, 0));
    // Armed as soon as the call returns; the test does not drain the main queue in between.
    EXPECT_TRUE(model_->tonal().previewArmed());
    const std::vector<std::uint8_t> previewed = frame();
    EXPECT_FALSE(previewed == picture);
    model_->tonal().clearPreview();
    // Clearing gives back the same bytes, so the preview left the document's pixels alone.
    EXPECT_TRUE(frame() == picture);

    std::string error;
    const std::uint64_t id = job().newAdjustmentLayer(c.kind, params, "", &error);
    ASSERT_NE(id, 0u) << error;
    // The preview and the finished layer must agree to the byte, or the picture would jump when
    // the user confirms.
    EXPECT_TRUE(frame() == previewed);
    // New parameters of the existing layer, then back.
    const std::vector<std::uint8_t> other = bytes(c.other);
    // With a real id the preview stands in for that layer's stored block. Clearing shows the
    // stored block again, so previewing has not changed the layer.
    ASSERT_TRUE(job().previewAdjustment("invert", other, id));
    EXPECT_FALSE(frame() == previewed);
    model_->tonal().clearPreview();
    EXPECT_TRUE(frame() == previewed);
    // Only adjustment layers take new parameters; what cannot draw shows nothing.
    EXPECT_FALSE(job().previewAdjustment("invert", other, model_->divuzDocument()->layers.roots[0]->id));
    // A block that cannot be shown is refused in the same way for an existing layer and for a new
    // one.
    EXPECT_FALSE(job().previewAdjustment(c.refused_kind, bytes(c.refused), id));
    EXPECT_FALSE(job().previewAdjustment(c.refused_kind, bytes(c.refused), 0));
  }
}

TEST(AdjustmentLayerFilter, blocks_that_give_no_filter_and_partial_levels_bands) {
  struct Case {
    const char* kind;
    const char* params;
    bool filter;
  };
  // A null filter does not always mean that the layer cannot be drawn: Invert in mode 6 gives none
  // here, yet passes the masked test above. List lengths are strict for some kinds: 35 numbers for
  // Selective Color and 8 for Color Balance are one short. Hue/Saturation without any values still
  // gives a filter.
  const Case cases[] = {
      {"levels", R"({"mode":3,"bands":[[20,128,200]]})", true},
      {"levels", R"({"mode":3,"bands":7})", false},
      {"selective-color", R"({"mode":1,"adjust":[]})", false},
      {"selective-color", R"({"mode":3,"adjust":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35]})", false},
      {"color-balance", R"({"mode":3,"levels":[1,2,3,4,5,6,7,8]})", false},
      {"hue-saturation", R"({"mode":3})", true},
      {"invert", R"({"mode":6})", false},
      {"vibrance", R"({"mode":3})", false},
      // The block's own kind wins over the layer's.
      {"vibrance", R"({"mode":3,"kind":"invert"})", true},
      {"invert", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(adjustment_layer_filter(c.kind, bytes(c.params)) != nullptr, c.filter) << c.kind << " " << c.params;

  // Three numbers change only the composite's black, gray and white.
  photodoc::ColorFilterRef filter = adjustment_layer_filter("levels", bytes(R"({"mode":3,"bands":[[20,128,200]]})"));
  ASSERT_TRUE(filter);
  // The first pixel has values at and between the band's points, the second has values beyond
  // them, and the third is fully transparent.
  photodoc::Argb32 pixels[3] = {photodoc::make_argb(255, 20, 110, 200), photodoc::make_argb(255, 0, 255, 10),
                                photodoc::make_argb(0, 0, 0, 0)};
  filter->filter_argb32(pixels, 3);
  // Black 20 goes to 0 and white 200 to 255. 110 lies halfway, (110 - 20) / (200 - 20) * 255 =
  // 127.5, and comes out as 128.
  EXPECT_EQ(pixels[0], photodoc::make_argb(255, 0, 128, 255));
  // Values outside the points are held at the ends: 10 lies below black 20 and becomes 0, while
  // 255 lies above white 200 and stays 255.
  EXPECT_EQ(pixels[1], photodoc::make_argb(255, 0, 255, 0));
  EXPECT_EQ(pixels[2], 0u) << "transparent pixels stay";
}

TEST(AdjustmentLayerFilter, color_lookup_blocks_from_lut_files) {
  // Size 2 means 2 * 2 * 2 = 8 entries, the corners of the colour cube with red changing fastest.
  // Each corner maps to itself, so this table is the identity.
  const std::string cube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  std::string title, error;
  const auto block = AdjustmentsJob::colorLookupParamsFromLUTData(bytes(cube), "Film.CUBE", &title, &error);
  ASSERT_TRUE(block.has_value()) << error;
  // Without a TITLE line the title comes from the file name less its extension, whose upper case
  // does no harm.
  EXPECT_EQ(title, "Film");
  EXPECT_TRUE(adjustment_layer_filter("color-lookup", *block));
  const std::string titled = "TITLE \"Teal\"\n" + cube;
  EXPECT_TRUE(AdjustmentsJob::colorLookupParamsFromLUTData(bytes(titled), "x.cube", &title, &error).has_value());
  // A TITLE line inside the file wins over the name "x".
  EXPECT_EQ(title, "Teal");
  EXPECT_FALSE(AdjustmentsJob::colorLookupParamsFromLUTData({}, "a.cube", &title, &error).has_value());
  EXPECT_EQ(error, "The LUT file is empty.");
  // A refusal also empties the title, which still held "Teal" from the call before.
  EXPECT_TRUE(title.empty());
  error.clear();
  // Refused with a size of 300 and no entries after it. Only the presence of a message is checked,
  // not its wording; error was cleared first so that it must come from this call.
  EXPECT_FALSE(AdjustmentsJob::colorLookupParamsFromLUTData(bytes("LUT_3D_SIZE 300\n"), "a.cube", &title, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace skiabridge
