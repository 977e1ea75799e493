// The Filter Gallery through the raster facade: its filters, the target
// checks, the chain applied as pixels, and the chain added as the layer's
// filter effects with their numbering and stacking order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/filters/filter_catalog.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

using nlohmann::json;

// Runs filter chains through the raster model and compares pixels, layer effects, error sentences
// and the undo position. A test opens a document filled with a ramp, then either applies a chain
// to the pixels or adds it as the layer's filter effects. Both ways take a JSON array of filters
// with optional arguments and an enabled flag. Refused commands must leave the undo cursor where
// it was, so tests note it before they act.
class DivuzModelFilterGalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }

  // Opens a new document in model_, replacing the one before, and fills every plane with the same
  // ramp: row 2, column 3 is 14 + 39 = 53. The planes are written directly, not through a command.
  void open_ramp(int width, int height, int mode = 3) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, mode, 0, 0xFFFFFF, &error)) << error;
    auto* layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
    ASSERT_TRUE(layer && layer->is_pixel());
    for (photodoc::Plane8& plane : layer->planes)
      for (int r = 0; r < plane.rows; ++r)
        for (int c = 0; c < plane.cols; ++c) plane.row(r)[c] = static_cast<std::uint8_t>((r * 7 + c * 13) % 256);
  }

  // Looks the active layer up on each call, so it follows a new document, an undo or a changed
  // active layer. The cast holds only while that layer is a pixel layer.
  photodoc::PixelLayer* target() { return static_cast<photodoc::PixelLayer*>(model_->activeLayer()); }

  // Reads the stacking order from the flat dictionary: "ord.n" holds the count, "ord.0", "ord.1"
  // and so on the effect numbers. A missing key or another value type throws, which fails the
  // test.
  std::vector<std::int32_t> order_of(const WexoLayerEffectsDictionary& d) {
    std::vector<std::int32_t> order;
    const auto n = std::get<std::int32_t>(d.at("ord.n"));
    for (std::int32_t k = 0; k < n; ++k) order.push_back(std::get<std::int32_t>(d.at("ord." + std::to_string(k))));
    return order;
  }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST(FilterGalleryRegistry, lists_the_gallery_filters_of_the_catalogue_once) {
  const auto& registry = FiltersJob::filterGalleryRegistry();
  ASSERT_FALSE(registry.empty());
  // Comparing addresses shows that the list is built once and shared, so pointers into it stay
  // usable between calls.
  EXPECT_EQ(&registry, &FiltersJob::filterGalleryRegistry());
  for (const auto* spec : registry) {
    ASSERT_TRUE(spec);
    EXPECT_TRUE(spec->gallery) << spec->id;
    // Looking a filter up by id must give the very same object as the list, not an equal copy.
    EXPECT_EQ(FiltersJob::filterSpec(spec->id), spec);
    EXPECT_TRUE(photodoc::filters::has_kernel(spec->id)) << spec->id << " would leave its tile spinning";
  }
  // Counts the catalogue's gallery filters that have a kernel. The equal size shows that the
  // registry leaves out only those without one.
  std::size_t with_kernel = 0;
  for (const auto* spec : photodoc::filters::gallery_filters()) with_kernel += photodoc::filters::has_kernel(spec->id) ? 1 : 0;
  EXPECT_EQ(registry.size(), with_kernel);
}

TEST_F(DivuzModelFilterGalleryTest, every_target_refusal_has_its_sentence_and_makes_no_proxy) {
  std::string error;
  EXPECT_EQ(model_->filters().galleryTargetLayer(&error), nullptr);
  EXPECT_EQ(error, "There is no raster document.");
  EXPECT_FALSE(model_->filters().filterGalleryProxyWithMaxDim(1024));

  open_ramp(20, 10);
  // The Background is turned into an ordinary layer before a mask is added to it.
  ASSERT_TRUE(model_->layers().layerFromBackground(model_->layers().activeLayerId(), &error)) << error;
  ASSERT_TRUE(model_->channelsAndMasks().addMask(model_->layers().activeLayerId(), 0, &error)) << error;
  // Adding the mask also targets it, and that is the state the two commands below must refuse.
  ASSERT_EQ(model_->channelsAndMasks().activePaintTarget(), 1);
  // A brace list of pairs that start with a string becomes a JSON object, so the chain itself
  // needs json::array to stay a list.
  const json chain = json::array({{{"id", "gaussian_blur"}}});
  for (int command = 0; command < 2; ++command) {
    // Cleared each time round, so the second command cannot pass on the sentence left by the
    // first.
    error.clear();
    const bool ok = command == 0 ? model_->filters().applyFilterChain(chain, "", &error) : model_->filters().addSmartFilterChain(chain, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "The Filter Gallery works on a layer's pixels: target the layer, not its mask or channel.");
  }
  EXPECT_FALSE(model_->filters().filterGalleryProxyWithMaxDim(1024));
  // Back on the layer's pixels the same document is accepted, which shows that the mask target
  // alone caused the refusals. A null error pointer is allowed here.
  model_->channelsAndMasks().setMaskTargeted(false);
  EXPECT_EQ(model_->filters().galleryTargetLayer(nullptr), target());
  EXPECT_TRUE(model_->filters().filterGalleryProxyWithMaxDim(1024));

  auto indexed = WexoDivuzModel::create();
  ASSERT_TRUE(indexed->files().newDocumentWithWidth(8, 8, 72, 2, 1, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(indexed->filters().galleryTargetLayer(&error), nullptr);
  EXPECT_EQ(error, "Filters are not available in Bitmap or Indexed Color mode.");
}

// One row of the numbering test: how many effects exist beforehand, the chain added, and the count
// and order expected afterwards.
struct SmartCase {
  const char* name;
  int existing;  // filter effects the layer has already
  json chain;
  int expectedCount;
  std::vector<std::int32_t> expectedFilterOrder;  // effect numbers >= 100, in order
};

TEST_F(DivuzModelFilterGalleryTest, smart_filters_are_numbered_after_the_old_ones_and_stacked_ahead_of_them) {
  const json blur = {{"id", "gaussian_blur"}, {"args", {{"radius", 3}}}};
  const json solarize = {{"id", "solarize"}};
  // Switches the filter off with the number 0; another test uses false, and both forms must work.
  const json off = {{"id", "emboss"}, {"enabled", 0}};
  // Effects are numbered from 100 in the order added, and the newest stands first. In the third
  // case the old one is 100, blur becomes 101 and solarize 102; the switched-off emboss uses up no
  // number.
  const std::vector<SmartCase> cases = {
      {"two on a layer without effects", 0, json::array({blur, solarize}), 2, {101, 100}},
      {"one after three added together", 3, json::array({solarize}), 4, {103, 102, 101, 100}},
      {"two after one, a switched-off one skipped", 1, json::array({blur, off, solarize}), 3, {102, 101, 100}},
  };
  for (const SmartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each case, so effects from the case before cannot add to the count.
    open_ramp(16, 12);
    const std::uint64_t id = model_->layers().activeLayerId();
    std::string error;
    if (c.existing > 0) {
      json older = json::array();
      for (int i = 0; i < c.existing; ++i) older.push_back({{"id", "emboss"}});
      ASSERT_TRUE(model_->filters().addSmartFilterChain(older, &error)) << error;
    }
    // Taken after the older effects were added, so the single step counted below belongs to the
    // chain under test.
    const std::int64_t cursor = model_->undoCursor();
    ASSERT_TRUE(model_->filters().addSmartFilterChain(c.chain, &error)) << error;
    EXPECT_EQ(model_->undoCursor(), cursor + 1);
    EXPECT_EQ(model_->undoLabel(), "Filter Gallery");
    const WexoLayerEffectsDictionary d = *model_->layers().layerEffects(id);
    EXPECT_EQ(std::get<std::int32_t>(d.at("flt.n")), c.expectedCount);
    std::vector<std::int32_t> filters;
    for (std::int32_t n : order_of(d))
      if (n >= 100) filters.push_back(n);
    EXPECT_EQ(filters, c.expectedFilterOrder);
    EXPECT_EQ(order_of(d).back(), 9);
    // Each new effect names its filter beside its command code.
    const std::string first = "flt." + std::to_string(c.existing) + ".";
    const std::string firstId = c.chain[0]["id"];
    EXPECT_EQ(std::get<std::string>(d.at(first + "id")), firstId);
    EXPECT_EQ(std::get<std::int32_t>(d.at(first + "ps")), FiltersJob::filterSpec(firstId)->psCommand);
    EXPECT_EQ(std::get<bool>(d.at(first + "on")), true);
    // The dictionary is only one view of the effects; the layer's own list must hold the same
    // number.
    EXPECT_EQ(target()->filters.size(), static_cast<std::size_t>(c.expectedCount));
  }
}

TEST_F(DivuzModelFilterGalleryTest, smart_filters_keep_the_arguments_and_undo_removes_them_whole) {
  open_ramp(16, 12);
  std::string error;
  ASSERT_TRUE(model_->filters().addSmartFilterChain(
      json::array({{{"id", "gaussian_blur"}, {"args", {{"radius", 2.5}, {"bogus", "x"}}}}}), &error))
      << error;
  ASSERT_EQ(target()->filters.size(), 1u);
  EXPECT_EQ(target()->filters[0].id, "gaussian_blur");
  EXPECT_EQ(target()->filters[0].params.at("radius"), 2.5);
  EXPECT_FALSE(target()->filters[0].params.contains("bogus"));
  ASSERT_TRUE(model_->undo());
  // The layer is looked up again after the undo, not kept from before it.
  EXPECT_TRUE(target()->filters.empty());
}

TEST_F(DivuzModelFilterGalleryTest, smart_filters_refuse_what_they_cannot_add_without_a_step) {
  open_ramp(16, 12);
  const std::int64_t cursor = model_->undoCursor();
  struct Refusal {
    json chain;
    std::string sentence;
  };
  json many = json::array();
  // One more than the limit of 32, on a layer that has no effects yet.
  for (int i = 0; i < 33; ++i) many.push_back({{"id", "emboss"}});
  // A chain is taken whole or not at all: the valid emboss ahead of the unknown filter must not be
  // added either. An empty chain and one that is entirely switched off share a sentence.
  const std::vector<Refusal> refusals = {
      {json::array({{{"id", "emboss"}, {"enabled", 0}}}), "Nothing to add: every effect of the gallery is switched off."},
      {json::array(), "Nothing to add: every effect of the gallery is switched off."},
      {json::array({{{"id", "emboss"}}, {{"id", "no_such_filter"}}}),
       "The Filter Gallery has no filter \u201Cno_such_filter\u201D."},
      {many, "A layer holds at most 32 filter effects."},
  };
  for (const Refusal& r : refusals) {
    std::string error;
    EXPECT_FALSE(model_->filters().addSmartFilterChain(r.chain, &error)) << r.chain.dump();
    EXPECT_EQ(error, r.sentence);
  }
  // Checked once after all refusals, so a step made by any one of them would show.
  EXPECT_EQ(model_->undoCursor(), cursor);
  EXPECT_TRUE(target()->filters.empty());
}

TEST_F(DivuzModelFilterGalleryTest, a_chain_applies_as_one_step_and_an_empty_one_makes_none) {
  open_ramp(24, 16);
  std::string error;
  const std::int64_t cursor = model_->undoCursor();
  // Applying an empty chain succeeds and does nothing, unlike adding an empty chain as effects,
  // which is refused.
  ASSERT_TRUE(model_->filters().applyFilterChain(json::array(), "", &error)) << error;
  EXPECT_EQ(model_->undoCursor(), cursor);
  // The switched-off emboss must leave no trace, so the result can be compared with solarize
  // alone.
  ASSERT_TRUE(model_->filters().applyFilterChain(json::array({{{"id", "solarize"}}, {{"id", "emboss"}, {"enabled", false}}}),
                                       "", &error))
      << error;
  EXPECT_EQ(model_->undoCursor(), cursor + 1);
  EXPECT_EQ(model_->undoLabel(), "Filter Gallery");
  // The same as the filter alone on a twin document.
  std::shared_ptr<WexoDivuzModel> result = model_;
  // The fixture's model is swapped so that open_ramp and target() work on the twin, while result
  // keeps the first document alive for the comparison.
  model_ = WexoDivuzModel::create();
  open_ramp(24, 16);
  ASSERT_TRUE(model_->filters().applyFilter("solarize", {}, &error)) << error;
  auto* twin = target();
  auto* chained = static_cast<photodoc::PixelLayer*>(result->activeLayer());
  ASSERT_EQ(twin->planes.size(), chained->planes.size());
  // The size comes from the 24 x 16 document opened above. ASSERT stops at the first differing
  // pixel instead of reporting hundreds.
  for (std::size_t p = 0; p < twin->planes.size(); ++p)
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 24; ++c)
        ASSERT_EQ(chained->planes[p].row(r)[c], twin->planes[p].row(r)[c]) << p << " " << r << " " << c;
}

TEST_F(DivuzModelFilterGalleryTest, a_chain_naming_an_unknown_filter_changes_nothing) {
  open_ramp(24, 16);
  const std::int64_t cursor = model_->undoCursor();
  std::string error;
  // The valid filter stands first, so the unchanged cursor shows that no step is recorded for the
  // part of the chain that could have run.
  EXPECT_FALSE(model_->filters().applyFilterChain(json::array({{{"id", "solarize"}}, {{"id", "no_such_filter"}}}), "", &error));
  EXPECT_NE(error.find("no_such_filter"), std::string::npos) << error;
  EXPECT_EQ(model_->undoCursor(), cursor);
}

TEST_F(DivuzModelFilterGalleryTest, saves_exports_and_merges_refuse_a_layer_whose_effects_cannot_render_by_name) {
  for (const int mode : {3, 4}) {
    SCOPED_TRACE(mode == 3 ? "RGB" : "CMYK");
    open_ramp(24, 16, mode);
    target()->name = "Portrait";
    // Set on the layer directly, past the checks of the gallery commands, to get an effect that
    // cannot be rendered. Solarize beside it could be, but one failing effect is enough to refuse
    // the layer.
    target()->filters = {{true, "host:camera-raw", {}, {}}, {true, "solarize", {}, {}}};
    std::string error;
    // Gives the merges a second layer to work with. It comes after the name and effects are set,
    // because a new layer becomes the active one and target() would then return it.
    model_->layers().newLayer("Top", "norm", 255, &error);
    korvi::testing::TempDir dir;
    struct Road {
      const char* name;
      std::function<bool(std::string*)> run;
    };
    // Puts commands with different arguments behind one signature so a single loop can check them.
    // The lambdas capture the folder and model by reference and must not outlive this pass.
    const Road roads[] = {
        {"png", [&](std::string* e) { return model_->files().writeImageToURL(dir / "a.png", "public.png", 1, false, false, e); }},
        {"tiff", [&](std::string* e) { return model_->files().writeTIFFToURL(dir / "a.tif", e); }},
        {"psd", [&](std::string* e) { return model_->files().writePSDToURL(dir / "a.psd", false, e); }},
        {"flatten", [&](std::string* e) { return model_->layers().flatten(e); }},
        {"merge visible", [&](std::string* e) { return model_->layers().mergeVisible(e); }},
    };
    // Taken after the new layer was added, so that step is not mistaken for one made by a refused
    // command.
    const std::int64_t cursor = model_->undoCursor();
    for (const Road& road : roads) {
      // CMYK files take the plain composite, as their layer styles do.
      if (mode == 4 && std::string(road.name) != "flatten" && std::string(road.name) != "merge visible") continue;
      error.clear();
      EXPECT_FALSE(road.run(&error)) << road.name;
      // The sentence has to name the layer, so the user can find the one that blocks the command
      // among several.
      EXPECT_NE(error.find("Portrait"), std::string::npos) << road.name << ": " << error;
    }
    EXPECT_EQ(model_->undoCursor(), cursor);
    // A refused save must leave no file behind. In the CMYK pass the TIFF writer is not called, so
    // there the check holds by itself.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.tif"));
  }
}

}  // namespace

}  // namespace skiabridge
