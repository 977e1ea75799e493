// The Filter Gallery command and the "bq_filter_gallery" tool, headless:
// opening refusals, OK as one "Filter Gallery" step, As Smart Filters into
// the layer's effects, the recorded step, and the tool's answers.
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {

namespace {

using nlohmann::json;

// Each test gets a fresh 24 by 16 document and a command whose hooks write into this fixture
// instead of a window. Presenting parks the command's setup in `setup`, and a test plays the user
// by calling that setup's onOK, onSmart or onCancel. What the command then reports lands in
// `events`, `errors` and `recorded` in call order, so a test can check the sequence as well as the
// content.
class FilterGalleryCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(24, 16, 72, 3, 1, 0x336699, &error)) << error;
    WexoFilterGalleryCommand::Hooks hooks;
    // The hooks capture `this` and read the fields at each call, so a test can change `state` or
    // `recording` later and the command sees it on its next question.
    hooks.model = [this] { return model; };
    hooks.docState = [this] { return state; };
    hooks.presentGallery = [this](WexoFilterGallerySetup given, std::function<void()> closed) {
      // False tells the command that a gallery is already up; the first setup and its closed
      // callback stay untouched and no event is noted.
      if (setup) return false;
      setup = std::move(given);
      closedHook = std::move(closed);
      events.push_back("present");
      return true;
    };
    hooks.closeDialog = [this] {
      events.push_back("close");
      setup.reset();
      // The exchange empties `closedHook` before calling it, so a second close, even one made from
      // inside the callback, finds nothing left to call.
      if (closedHook) std::exchange(closedHook, nullptr)();
    };
    hooks.reportError = [this](const std::string& text) { errors.push_back(text); };
    hooks.documentDidChange = [this] { events.push_back("changed"); };
    hooks.isRecording = [this] { return recording; };
    hooks.isPlaying = [] { return false; };
    hooks.recordStep = [this](const std::string& tool, const json& args, const std::string& label, bool dialog) {
      recorded.push_back({{"tool", tool}, {"args", args}, {"label", label}, {"dialog", dialog}});
    };
    command = WexoFilterGalleryCommand::create(std::move(hooks));
  }

  // The cast is unchecked and holds only while the active layer is a pixel layer. The model owns
  // the layer, so the tests fetch it anew for each look.
  photodoc::PixelLayer* layer() { return static_cast<photodoc::PixelLayer*>(model->activeLayer()); }

  // The outer braces are the list and each entry is one JSON object: {{{"id", "emboss"}}} becomes
  // [{"id": "emboss"}], a chain of one.
  static std::vector<WexoFilterGalleryEffect> effects(std::initializer_list<json> entries) {
    return filterGalleryChainFromDictionaries(json(entries));
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  // Set by hand and not derived from the model: a test can claim another layer kind or mode here
  // while the real document stays as it was.
  WexoFilterRun::DocState state{true, 1, false, photodoc::Mode::RGB};
  std::shared_ptr<WexoFilterGalleryCommand> command;
  // Doubles as the sign that a gallery is open: filled by presenting, empty again after closing.
  std::optional<WexoFilterGallerySetup> setup;
  std::function<void()> closedHook;
  std::vector<std::string> events, errors;
  std::vector<json> recorded;
  // On from the start, so an empty `recorded` means the command chose not to record.
  bool recording = true;
};

TEST_F(FilterGalleryCommandTest, the_gallery_opens_only_on_a_pixel_layer_and_reports_false_otherwise) {
  struct Case {
    WexoFilterRun::DocState state;
    bool maskTargeted;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{true, 2, false, photodoc::Mode::RGB}, false,
       "Filter Gallery: select a pixel layer of a Grayscale, RGB, CMYK, Lab or Multichannel document first."},
      {{true, 1, false, photodoc::Mode::Indexed}, false,
       "Filter Gallery: select a pixel layer of a Grayscale, RGB, CMYK, Lab or Multichannel document first."},
      {{true, 1, false, photodoc::Mode::RGB}, true,
       "Filter Gallery: the active layer cannot be previewed (target the layer, not its mask or channel)."},
  };
  std::string error;
  // The mask case needs a mask to target, so the Background becomes an ordinary layer and gets one
  // before the loop; the cases share that document.
  ASSERT_TRUE(model->layers().layerFromBackground(model->layers().activeLayerId(), &error)) << error;
  ASSERT_TRUE(model->channelsAndMasks().addMask(model->layers().activeLayerId(), 0, &error)) << error;
  for (const Case& c : cases) {
    state = c.state;
    // Set in each round, also to false, so the first two refusals come from `state` alone.
    model->channelsAndMasks().setMaskTargeted(c.maskTargeted);
    errors.clear();
    int calls = 0;
    command->openFilterGallery({}, [&](bool applied) {
      ++calls;
      EXPECT_FALSE(applied);
    });
    // The check inside the callback would pass unseen if it were never called; the count closes
    // that gap.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errors, std::vector<std::string>{c.error});
    EXPECT_FALSE(setup);
  }
}

TEST_F(FilterGalleryCommandTest, ok_applies_the_chain_as_one_step_then_reports_and_records_it) {
  std::vector<std::string> order;
  // The completion notes the cursor relative to this start, so "at 1" means the undo step already
  // existed when it was called.
  const std::int64_t cursor = model->undoCursor();
  command->openFilterGallery(effects({{{"id", "emboss"}}}), [&](bool applied) {
    order.push_back(std::string("done ") + (applied ? "true" : "false") + " at " +
                    std::to_string(model->undoCursor() - cursor));
  });
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->chain.size(), 1u);
  EXPECT_FALSE(setup->hasAlpha);
  EXPECT_EQ(setup->catalog, skiabridge::FiltersJob::filterGalleryRegistry());
  ASSERT_TRUE(setup->renderer);
  // Copied out as a value, so it keeps the old level when the plane is rewritten.
  const std::uint8_t before = layer()->planes[0].row(0)[5];
  // Only solarize is on. The switched-off emboss must still appear in the recorded chain, which is
  // compared with all of `chosen`.
  auto chosen = effects({{{"id", "solarize"}}, {{"id", "emboss"}, {"enabled", false}}});
  setup->onOK(chosen);
  EXPECT_EQ(order, std::vector<std::string>{"done true at 1"});
  EXPECT_EQ(model->undoLabel(), "Filter Gallery");
  EXPECT_NE(layer()->planes[0].row(0)[5], before);
  EXPECT_EQ(events, (std::vector<std::string>{"present", "close"}));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["tool"], "bq_filter_gallery");
  EXPECT_EQ(recorded[0]["label"], "Filter Gallery");
  EXPECT_EQ(recorded[0]["dialog"], true);
  EXPECT_EQ(recorded[0]["args"], json({{"chain", filterGalleryChainDictionaries(chosen)}, {"smart", false}}));
}

TEST_F(FilterGalleryCommandTest, as_smart_filters_writes_the_layers_effects_and_a_failure_reports_false) {
  std::vector<bool> done;
  command->openFilterGallery({}, [&](bool applied) { done.push_back(applied); });
  ASSERT_TRUE(setup);
  setup->onSmart(effects({{{"id", "gaussian_blur"}, {"args", {{"radius", 2}}}}}));
  EXPECT_EQ(done, std::vector<bool>{true});
  ASSERT_EQ(layer()->filters.size(), 1u);
  EXPECT_EQ(layer()->filters[0].id, "gaussian_blur");
  // The change is announced before the gallery closes; the pixel road in the OK test notes no
  // "changed" at all.
  EXPECT_EQ(events, (std::vector<std::string>{"present", "changed", "close"}));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["label"], "Filter Gallery (Smart)");
  EXPECT_EQ(recorded[0]["args"]["smart"], true);

  // Every effect switched off: the model refuses, the user hears why, the
  // completion hears false.
  done.clear();
  command->openFilterGallery({}, [&](bool applied) { done.push_back(applied); });
  ASSERT_TRUE(setup);
  // The switch is given as the number 0, which has to count as off just like false.
  setup->onSmart(effects({{{"id", "emboss"}, {"enabled", 0}}}));
  EXPECT_EQ(done, std::vector<bool>{false});
  // `errors` was not cleared since the test began, so this also shows that the successful first
  // half reported nothing.
  EXPECT_EQ(errors, std::vector<std::string>{"Filter Gallery: Nothing to add: every effect of the gallery is switched off."});
  EXPECT_FALSE(setup);
}

TEST_F(FilterGalleryCommandTest, cancel_and_closing_report_false_once) {
  int falses = 0;
  // The weights tell the answers apart in one sum: 1 for a false from this gallery, 10 for one
  // from the second gallery below, 100 for a wrong true.
  command->openFilterGallery({}, [&](bool applied) { falses += applied ? 100 : 1; });
  ASSERT_TRUE(setup);
  setup->onCancel();
  EXPECT_EQ(falses, 1);
  EXPECT_FALSE(setup);

  falses = 0;
  command->openFilterGallery({}, [&](bool applied) { falses += applied ? 100 : 1; });
  // A second gallery while one is open brings the first forward.
  command->openFilterGallery({}, [&](bool applied) { falses += applied ? 100 : 10; });
  // Only the refused second call has answered so far: 0 + 10. The first gallery is still waiting.
  EXPECT_EQ(falses, 10);
  // Stands for the window being closed without a button; the first gallery now answers false, 10 +
  // 1 = 11.
  closedHook();
  EXPECT_EQ(falses, 11);
}

TEST_F(FilterGalleryCommandTest, the_tool_refuses_bad_chains_with_its_sentences_and_changes_nothing) {
  const std::int64_t cursor = model->undoCursor();
  const std::string required = "bq_filter_gallery: `chain` (a non-empty array of {id, enabled, args}) is required.";
  struct Case {
    json args;
    std::string error;
  };
  // A missing, empty or non-array chain and one without any object share a sentence; objects whose
  // id is absent or not a string get their own.
  const std::vector<Case> cases = {
      {json::object(), required},
      {{{"chain", json::array()}}, required},
      {{{"chain", "emboss"}}, required},
      {{{"chain", json::array({1})}}, required},
      {{{"chain", json::array({{{"args", {{"a", 1}}}}, {{"id", 5}}})}},
       "bq_filter_gallery: no entry of `chain` names a filter."},
  };
  for (const Case& c : cases) {
    const json result = command->runFilterGalleryTool(c.args);
    EXPECT_EQ(result, json({{"ok", false}, {"error", c.error}})) << c.args.dump();
  }
  const json unknown = command->runFilterGalleryTool({{"chain", json::array({{{"id", "nope"}}, {{"id", "emboss"}}, {{"id", "zilch"}}})}});
  EXPECT_EQ(unknown["ok"], false);
  const std::string text = unknown["error"];
  // Only the unknown names are listed, in chain order, and emboss is left out. The catalog after
  // "Available:" is only searched, so new filters do not break the test.
  EXPECT_TRUE(text.starts_with("bq_filter_gallery: unknown filter(s) nope, zilch. Available: ")) << text;
  EXPECT_NE(text.find("gaussian_blur"), std::string::npos);
  // One look at the end covers all six calls, as none of them may leave a step.
  EXPECT_EQ(model->undoCursor(), cursor);
  EXPECT_TRUE(recorded.empty());
}

TEST_F(FilterGalleryCommandTest, the_tool_applies_a_chain_and_answers_with_the_step) {
  const json result = command->runFilterGalleryTool(
      {{"chain", json::array({{{"id", "solarize"}, {"args", {{"x", "text"}, {"y", 2}}}},
                              {{"id", "emboss"}, {"enabled", 0}}})}});
  // Comparing the whole object also rules out extra keys. "filters" names the switched-off emboss
  // too, and the text value in solarize's args does not stop the run.
  EXPECT_EQ(result, json({{"ok", true},
                          {"step", "Filter Gallery"},
                          {"smart", false},
                          {"filters", {"solarize", "emboss"}},
                          {"undo_label", "Filter Gallery"},
                          {"can_undo", true}}));
  EXPECT_TRUE(recorded.empty()) << "the tool records nothing itself";

  // The flag comes in as the number 1 but must be answered as the boolean true.
  const json smart = command->runFilterGalleryTool({{"chain", json::array({{{"id", "emboss"}}})}, {"smart", 1}});
  EXPECT_EQ(smart["ok"], true);
  EXPECT_EQ(smart["smart"], true);
  // Exactly one: the earlier pixel run put nothing into the layer's effects.
  EXPECT_EQ(layer()->filters.size(), 1u);

  const json refused = command->runFilterGalleryTool({{"chain", json::array({{{"id", "emboss"}, {"enabled", false}}})}, {"smart", true}});
  EXPECT_EQ(refused, json({{"ok", false},
                           {"error", "Filter Gallery: Nothing to add: every effect of the gallery is switched off."}}));
}

}  // namespace

}  // namespace brenlow
