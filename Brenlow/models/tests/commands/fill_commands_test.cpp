// Edit ▸ Fill, Stroke, Clear, Define Pattern, the pattern fill layer and
// Defringe headless: the dialogs' parts and remembered values, what reaches
// the facade, what is recorded, and the refusals.
#include "Brenlow/models/window-controller/WexoFillCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

TEST(FillStrokeDialogParts, texts_lists_and_numbers) {
  struct Percent {
    double in;
    const char* text;
  };
  // Rounded to the nearest whole number, halves up, and held to 1 to 100: 50.5 gives 51, 0 and 0.4
  // are lifted to 1, 250 drops to 100.
  for (const Percent& p : {Percent{0, "1"}, {0.4, "1"}, {50.5, "51"}, {99.5, "100"}, {250, "100"}, {37.4, "37"}})
    EXPECT_EQ(percentText(p.in), p.text) << p.in;
  // A percentage scaled to 0 to 255 and rounded: 50 gives 127.5, so 128, and 37 gives 94.35, so
  // 94. Here 0 stays 0; the lower limit of 1 belongs to the text.
  EXPECT_EQ(opacityByte(50), 128);
  EXPECT_EQ(opacityByte(0), 0);
  EXPECT_EQ(opacityByte(100), 255);
  EXPECT_EQ(opacityByte(37), 94);

  struct Filter {
    const char* in;
    const char* out;
  };
  // Arabic-Indic and fullwidth digits are numbers too; the check on OK then
  // refuses them, as it takes ASCII digits only.
  for (const Filter& f : {Filter{"4a2", "42"}, {"12345", "123"}, {"1.5", "15"}, {"-7", "7"},
                          {"\u0664\u0665", "\u0664\u0665"}, {"\uFF17x\u00BD", "\uFF17\u00BD"}, {"", ""}})
    EXPECT_EQ(filterDigits(f.in), f.out) << f.in;
  EXPECT_FALSE(wholeNumberInRange(filterDigits("\u0664\u0665"), 1, 100));

  struct Whole {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // Spaces, tabs and the wider Unicode spaces around the digits are trimmed, but a newline is
  // refused. A plus sign and leading zeros pass. Twenty nines overflow 64 bits and must give no
  // value, not a wrapped one. The Unicode minus is refused like any other stray character.
  for (const Whole& w : {Whole{"+7", 7}, {"007", 7}, {" 100\t", 100}, {"1", 1}, {"", std::nullopt},
                         {"0", std::nullopt}, {"101", std::nullopt}, {"5.0", std::nullopt}, {"1\n", std::nullopt},
                         {"99999999999999999999", std::nullopt},
                         {"\u00A0" "42\u2003", 42}, {"\u3000" "9", 9}, {"\u2212" "5", std::nullopt}})
    EXPECT_EQ(wholeNumberInRange(w.text, 1, 100), w.value) << w.text;
  EXPECT_EQ(numberRequiredMessage(1, 250, "Width"), "A number between 1 and 250 is required for Width.");

  // The menu order is not the raw order: Content-Aware is third in the menu but has the raw value
  // 6. The settings store raw values, so a menu index must not be saved in their place.
  std::vector<std::string> uses;
  for (const auto& [use, label] : fillUseOptions()) uses.push_back(label);
  EXPECT_EQ(uses, (std::vector<std::string>{"Foreground Color", "Background Color", "Content-Aware", "Pattern",
                                            "Black", "50% Gray", "White"}));
  EXPECT_EQ(fillModeOptions()[4].second, "Multiply");
  EXPECT_EQ(strokeLocationOptions()[1].second, "Center");
  for (std::int64_t raw = 0; raw < 7; ++raw) EXPECT_EQ(static_cast<std::int64_t>(fillUseFromRaw(raw)), raw);
  EXPECT_EQ(fillUseRecordName(5), "gray50");
  EXPECT_EQ(fillUseRecordName(6), "content-aware");
  // Values outside the lists fall back to foreground and normal, so a record still gets a valid
  // name.
  EXPECT_EQ(fillUseRecordName(9), "foreground");
  EXPECT_EQ(fillModeRecordName(-1), "normal");
}

// Holds a 40 by 30 white document and ties the commands' hooks to its own fields, where the tests
// read the presented dialogs, recorded steps and errors. Foreground is red and background blue,
// which the pixel checks rely on.
class FillCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
    WexoFillCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    hooks.frame.isRecording = [] { return true; };
    hooks.frame.isPlaying = [this] { return playing; };
    hooks.frame.recordStep = [this](const std::string& tool, const nlohmann::json& args, const std::string& label,
                                    bool) { recorded.push_back({{"tool", tool}, {"args", args}, {"label", label}}); };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    hooks.foregroundRGB = [] { return 0xFF0000u; };
    hooks.backgroundRGB = [] { return 0x0000FFu; };
    hooks.presentFill = [this](std::shared_ptr<WexoFillDialog> d) { fill = std::move(d); };
    hooks.presentStroke = [this](std::shared_ptr<WexoStrokeDialog> d) { stroke = std::move(d); };
    hooks.presentValue = [this](std::shared_ptr<WexoSelectValueDialog> d) { value = std::move(d); };
    hooks.presentName = [this](std::shared_ptr<WexoNameDialogView> d, const std::string& title) {
      named = std::move(d);
      nameTitle = title;
    };
    // Counts the close and keeps the dialog, so a test can still use it afterwards.
    hooks.closeDialog = [this] { ++closes; };
    hooks.reportFailure = [this](const std::string& op, const std::string& message) {
      errors.push_back(op + ": " + message);
    };
    hooks.patternDidChange = [this] { ++pattern_changes; };
    commands = std::make_shared<WexoFillCommands>(std::move(hooks));
    // Work queued during setup runs now, and the log is emptied after it, so a test starts with
    // neither.
    platform::drain_main_queue();
    utilities::WexoDebugLog::shared().clear();
  }
  // Queued work may hold hooks that point into the fixture, so it has to run while the members
  // still exist.
  void TearDown() override { platform::drain_main_queue(); }
  // Takes document coordinates and subtracts the layer's top and left, as the planes start at the
  // layer's corner. There is no range check: the active layer must be a pixel layer that covers
  // the point.
  std::array<std::uint8_t, 3> pixel(std::int32_t row, std::int32_t col) {
    auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
    const photodoc::IRect& b = layer->bounds;
    return {layer->planes[0].row(row - b.top)[col - b.left], layer->planes[1].row(row - b.top)[col - b.left],
            layer->planes[2].row(row - b.top)[col - b.left]};
  }
  void select(double x, double y, double w, double h) {
    std::string error;
    ASSERT_TRUE(model->selection().selectRect({x, y, w, h}, 0, 0, false, &error)) << error;
  }

  // Declared before defaults, whose file lies in it: members are built in this order and destroyed
  // in reverse.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoFillCommands> commands;
  std::vector<nlohmann::json> recorded;
  std::vector<std::string> errors;
  std::shared_ptr<WexoFillDialog> fill;
  std::shared_ptr<WexoStrokeDialog> stroke;
  std::shared_ptr<WexoSelectValueDialog> value;
  int closes = 0;
  std::shared_ptr<WexoNameDialogView> named;
  std::string nameTitle;
  int pattern_changes = 0;
  bool playing = false;
};

TEST_F(FillCommandsTest, fill_dialog_opens_with_remembered_values_falling_back_to_foreground) {
  struct Case {
    nlohmann::json use, opacity, mode;
    bool select;
    WexoDivuzFillUse expected_use;
    const char* opacity_text;
    WexoDivuzFillMode expected_mode;
  };
  // For use and mode, null, a text or a number outside the list counts as nothing remembered. A
  // numeric opacity is brought into range instead: 0 opens as 1, 250 as 100 and 12.5 as 13, while
  // the text "50" is no number and gives 100. A use that cannot work now, Pattern without a
  // pattern or Content-Aware without a selection, opens as foreground.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false, WexoDivuzFillUse::foreground, "100", WexoDivuzFillMode::normal},
      {2, 0, 4, true, WexoDivuzFillUse::foreground, "1", WexoDivuzFillMode::multiply},  // no pattern defined
      {6, 37.4, 5, false, WexoDivuzFillUse::foreground, "37", WexoDivuzFillMode::screen},  // no selection
      {6, 250, 3, true, WexoDivuzFillUse::contentAware, "100", WexoDivuzFillMode::color},
      {42, "50", 17, true, WexoDivuzFillUse::foreground, "100", WexoDivuzFillMode::normal},  // outside the lists
      {"4", 12.5, "2", true, WexoDivuzFillUse::foreground, "13", WexoDivuzFillMode::normal},
  };
  for (const Case& c : cases) {
    std::string error;
    // select returns void, so the other arm is cast to void to give both arms of the conditional
    // one type.
    c.select ? select(2, 2, 10, 10) : (void)model->selection().deselect(&error);
    defaults.set(WexoFillDialogValues::kUseKey, c.use);
    defaults.set(WexoFillDialogValues::kOpacityKey, c.opacity);
    defaults.set(WexoFillDialogValues::kModeKey, c.mode);
    // Dropped first so that the check below cannot pass on the dialog of the case before.
    fill.reset();
    commands->showFillDialog();
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->values().use, c.expected_use) << c.use;
    EXPECT_EQ(fill->opacityText(), c.opacity_text) << c.opacity;
    EXPECT_EQ(fill->values().mode, c.expected_mode) << c.mode;
  }
}

TEST_F(FillCommandsTest, fill_dialog_notes_and_ok_follow_the_source) {
  commands->showFillDialog();
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->note(), "Pattern is available after Edit \u25b8 Define Pattern.");
  fill->setUse(WexoDivuzFillUse::pattern);
  EXPECT_FALSE(fill->okEnabled());
  fill->setUse(WexoDivuzFillUse::contentAware);
  EXPECT_EQ(fill->note(), "Content-Aware needs a selection.");
  EXPECT_FALSE(fill->okEnabled());
  select(2, 2, 10, 10);
  commands->showFillDialog();
  fill->setUse(WexoDivuzFillUse::contentAware);
  EXPECT_EQ(fill->note(), "The selection is filled from the pixels around it.");
  EXPECT_TRUE(fill->okEnabled());

  // Indexed Color with a selection: the mode is the reason.
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(20, 20, 72, 3, 1, 0xFFFFFF, &error)) << error;
  model->divuzDocument()->mode = photodoc::Mode::Indexed;
  select(1, 1, 5, 5);
  EXPECT_EQ(commands->contentAwareUnavailableReason(), "Content-Aware is not available in Bitmap or Indexed Color mode.");
}

TEST_F(FillCommandsTest, fill_ok_validates_opacity_fills_records_and_remembers) {
  select(0, 0, 10, 10);
  commands->showFillDialog();
  ASSERT_TRUE(fill);
  std::vector<std::pair<std::string, int>> alerts;
  const WexoNumberAlert alert = [&](const std::string& m, int field) { alerts.emplace_back(m, field); };
  for (const char* bad : {"0", "", "101"}) {
    fill->setOpacityText(bad);
    fill->commit(alert);
  }
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0].first, "A number between 1 and 100 is required for Opacity.");
  EXPECT_NE(model->undoLabel(), "Fill");
  EXPECT_EQ(closes, 0);

  fill->setUse(WexoDivuzFillUse::background);
  fill->setMode(WexoDivuzFillMode::multiply);
  // 50 percent becomes the byte 128 for the fill, but the recorded step below keeps the
  // percentage.
  fill->setOpacityText("50");
  fill->commit(alert);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(model->undoLabel(), "Fill");
  // Blue at 128/255 multiplied over white: (0, 0, 255) blended halfway.
  EXPECT_EQ(pixel(5, 5), (std::array<std::uint8_t, 3>{127, 127, 255}));
  EXPECT_EQ(pixel(20, 20), (std::array<std::uint8_t, 3>{255, 255, 255}));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["tool"], "bq_fill");
  EXPECT_EQ(recorded[0]["args"], (nlohmann::json{{"use", "background"},
                                                  {"mode", "multiply"},
                                                  {"opacity", 50.0},
                                                  {"preserve_transparency", false}}));
  EXPECT_EQ(defaults.get_int(WexoFillDialogValues::kUseKey, -1), 1);
  EXPECT_EQ(defaults.get_int(WexoFillDialogValues::kModeKey, -1), 4);
  EXPECT_DOUBLE_EQ(defaults.get_double(WexoFillDialogValues::kOpacityKey, -1), 50);

  // A refused fill still remembers its settings and closes the dialog.
  commands->showFillDialog();
  fill->setUse(WexoDivuzFillUse::contentAware);
  std::string error;
  // The selection goes away after the dialog was opened with it, so the refusal comes from the
  // fill itself and not from a disabled OK.
  ASSERT_TRUE(model->selection().deselect(&error));
  fill->commit(alert);
  EXPECT_EQ(closes, 2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Content-Aware needs a selection"), std::string::npos) << errors[0];
  EXPECT_EQ(defaults.get_int(WexoFillDialogValues::kUseKey, -1), 6);
}

TEST_F(FillCommandsTest, delete_key_fills_and_clear_record_their_steps) {
  select(0, 0, 4, 4);
  // The first argument picks the colour, 0 for foreground and 1 for background; the second is
  // recorded as preserve_transparency.
  commands->fillWithColor(0, false);
  EXPECT_EQ(pixel(1, 1), (std::array<std::uint8_t, 3>{255, 0, 0}));
  commands->fillWithColor(1, true);
  EXPECT_EQ(pixel(1, 1), (std::array<std::uint8_t, 3>{0, 0, 255}));
  commands->clearToBackground();
  EXPECT_EQ(model->undoLabel(), "Clear");
  // A fill during playback is not recorded, so the four commands leave three steps.
  playing = true;
  commands->fillWithColor(0, false);
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0]["args"], (nlohmann::json{{"use", "foreground"}, {"opacity", 100}, {"preserve_transparency", false}}));
  EXPECT_EQ(recorded[1]["args"], (nlohmann::json{{"use", "background"}, {"opacity", 100}, {"preserve_transparency", true}}));
  EXPECT_EQ(recorded[2]["tool"], "bq_clear");
  EXPECT_EQ(recorded[2]["args"], nlohmann::json::object());
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

TEST_F(FillCommandsTest, stroke_needs_a_selection_and_is_never_recorded) {
  commands->showStrokeDialog();
  EXPECT_FALSE(stroke);
  // Both stored values are outside their ranges: the width is brought down to 250, but the
  // location 7 is no entry of the list and falls back to inside.
  defaults.set(WexoStrokeDialogValues::kWidthKey, 900);
  defaults.set(WexoStrokeDialogValues::kLocationKey, 7);
  select(10, 10, 20, 10);
  commands->showStrokeDialog();
  ASSERT_TRUE(stroke);
  EXPECT_EQ(stroke->widthText(), "250");
  EXPECT_EQ(stroke->values().location, WexoDivuzStrokeLocation::inside);
  std::vector<int> fields;
  const WexoNumberAlert alert = [&](const std::string&, int field) { fields.push_back(field); };
  // The number passed to the alert names the bad field: 0 is the width, 1 the opacity. Each
  // refused commit raises one alert, and the same dialog can be committed again.
  stroke->setWidthText("0");
  stroke->commit(alert);
  stroke->setWidthText("3");
  stroke->setOpacityText("");
  stroke->commit(alert);
  EXPECT_EQ(fields, (std::vector<int>{0, 1}));
  stroke->setOpacityText("100");
  stroke->setLocation(WexoDivuzStrokeLocation::outside);
  stroke->commit(alert);
  EXPECT_EQ(model->undoLabel(), "Stroke");
  // The selection covers rows 10 to 19, and an outside stroke of 3 takes rows 7 to 9 above it. Row
  // 8 is therefore red and row 10, the first inside, still white.
  EXPECT_EQ(pixel(8, 15), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(10, 15), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(defaults.get_int(WexoStrokeDialogValues::kLocationKey, -1), 2);
  EXPECT_EQ(defaults.get_int(WexoStrokeDialogValues::kWidthKey, -1), 3);
}

// Define Pattern asks for the name first: the suggestion is the next
// default name, the preview is the selected tile, Cancel defines nothing
// and OK defines the pattern under the trimmed name (or the suggestion).
TEST_F(FillCommandsTest, define_pattern_asks_for_the_name) {
  // The counter holds the number of patterns counted so far, so 4 makes the suggestion Pattern 5.
  // It moves on when a pattern is defined: Cancel leaves it at 4, and OK takes it to 5 even under
  // a typed name, so the next suggestion is Pattern 6.
  defaults.set(WexoFillCommands::kPatternCounter, 4);
  std::string error;
  select(2, 3, 6, 4);
  // The pattern belongs to SelectionJob as a whole, not to a model, so one defined by an earlier
  // test in the same process would still be here and spoil the check after Cancel.
  skiabridge::SelectionJob::clearPattern();
  commands->showDefinePatternDialog();
  ASSERT_TRUE(named);
  EXPECT_EQ(nameTitle, "Pattern Name");
  EXPECT_EQ(named->label, "Name:");
  EXPECT_EQ(named->suggestion, "Pattern 5");
  EXPECT_EQ(named->text, "Pattern 5");
  ASSERT_TRUE(named->preview);
  EXPECT_EQ(named->preview->width, 6);
  EXPECT_EQ(named->preview->height, 4);
  ASSERT_EQ(named->preview->rgba.size(), 6u * 4u * 4u);
  EXPECT_EQ(named->fieldWidth(), 160);

  named->cancel();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(skiabridge::SelectionJob::hasPattern());
  EXPECT_EQ(defaults.get_int(WexoFillCommands::kPatternCounter, 0), 4);

  commands->showDefinePatternDialog();
  named->text = "  Brick wall \n";
  named->commit();
  EXPECT_EQ(closes, 2);
  ASSERT_TRUE(skiabridge::SelectionJob::hasPattern());
  EXPECT_EQ(skiabridge::SelectionJob::patternName(), "Brick wall");
  EXPECT_EQ(defaults.get_int(WexoFillCommands::kPatternCounter, 0), 5);

  commands->showDefinePatternDialog();
  EXPECT_EQ(named->suggestion, "Pattern 6");
  named->text = " \t ";
  named->commit();
  EXPECT_EQ(skiabridge::SelectionJob::patternName(), "Pattern 6");

  // A selection that gives no tile still asks, without a picture; OK then
  // reports the refusal.
  ASSERT_TRUE(model->selection().selectEllipse({0, 0, 8, 8}, 0, 0, true, &error));
  commands->showDefinePatternDialog();
  // Without a picture the name field gets more room: 200 wide instead of 160.
  EXPECT_FALSE(named->preview);
  EXPECT_EQ(named->fieldWidth(), 200);
  named->commit();
  EXPECT_EQ(errors.size(), 1u);
}

TEST(NameDialogView, ok_gives_the_trimmed_text_or_the_suggestion) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {{"Pattern 2", "Pattern 2"}, {"", "Pattern 2"},        {" \t\r\n", "Pattern 2"},
               {"  Stone  ", "Stone"},     {"Red  bricks", "Red  bricks"}, {"\nMoss\t", "Moss"}};
  for (const Case& c : cases) {
    WexoNameDialogView view;
    view.suggestion = "Pattern 2";
    view.text = c.text;
    std::vector<std::string> got;
    int cancels = 0;
    view.onOK = [&](const std::string& name) { got.push_back(name); };
    view.onCancel = [&] { ++cancels; };
    view.commit();
    // A second OK gives the same name again, so commit neither clears the text nor blocks a
    // repeat. Blanks inside a name are kept, as in "Red  bricks".
    view.commit();
    EXPECT_EQ(got, (std::vector<std::string>{c.name, c.name})) << c.text;
    view.cancel();
    EXPECT_EQ(cancels, 1);
  }
}

TEST_F(FillCommandsTest, define_pattern_counts_names_and_fills_with_it) {
  // With no stored counter the count starts at 0, so the first name is Pattern 1. A given name
  // uses up a number too, so after Bricks comes Pattern 3.
  defaults.remove(WexoFillCommands::kPatternCounter);
  select(0, 0, 3, 2);
  ASSERT_TRUE(commands->definePattern());
  EXPECT_EQ(skiabridge::SelectionJob::patternName(), "Pattern 1");
  EXPECT_EQ(defaults.get_int(WexoFillCommands::kPatternCounter, 0), 1);
  ASSERT_TRUE(commands->definePattern(std::string("Bricks")));
  EXPECT_EQ(skiabridge::SelectionJob::patternName(), "Bricks");
  EXPECT_EQ(defaults.get_int(WexoFillCommands::kPatternCounter, 0), 2);
  EXPECT_EQ(commands->nextPatternName(), "Pattern 3");
  EXPECT_EQ(pattern_changes, 2);

  std::string error;
  ASSERT_TRUE(model->selection().selectEllipse({0, 0, 8, 8}, 0, 0, true, &error));
  // The ellipse is refused, so nothing is defined and the counter must stay at 2; counting before
  // the check would leave a gap in the names.
  EXPECT_FALSE(commands->definePattern());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Define Pattern: Define Pattern needs a rectangular, un-feathered selection");
  EXPECT_EQ(defaults.get_int(WexoFillCommands::kPatternCounter, 0), 2);

  // The facade's pattern fill layer takes the name, blend and opacity in its one step.
  const std::uint64_t id = model->fillStroke().newPatternFillLayer("Tiles", "multiply", 128, &error);
  ASSERT_NE(id, 0u) << error;
  EXPECT_EQ(model->undoLabel(), "New Fill Layer");
  const photodoc::Layer* layer = model->divuzDocument()->layers.find(id);
  EXPECT_EQ(layer->name, "Tiles");
  EXPECT_EQ(layer->opacity, 128);
  EXPECT_EQ(layer->blend, photodoc::kBlendMultiply);
  // A single undo must remove the layer; had the name, blend or opacity been set in steps of their
  // own, it would still be there. The pointer taken above must not be used after this.
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(model->divuzDocument()->layers.find(id), nullptr);
}

TEST_F(FillCommandsTest, picture_tiles_define_the_pattern_and_fill_with_it) {
  std::vector<std::pair<std::int64_t, std::int64_t>> asked;
  // Notes the size it is asked for and returns that many opaque red pixels, four bytes each.
  const WexoFillCommands::TileRenderer red = [&](std::int64_t w, std::int64_t h) -> std::optional<std::string> {
    asked.emplace_back(w, h);
    std::string bytes;
    // The length is given because the text holds zero bytes: without it the string would end after
    // the first byte.
    for (std::int64_t i = 0; i < w * h; ++i) bytes += std::string("\xFF\x00\x00\xFF", 4);
    return bytes;
  };
  ASSERT_TRUE(commands->fillWithPatternTile(red, "Red", 0.4, 5000));
  ASSERT_TRUE(commands->fillWithPatternTile(red, "Red", 2.5, 3));
  // Sizes are rounded and held to 1 to 2048: 0.4 is lifted to 1, 5000 drops to 2048 and 2.5 goes
  // up to 3.
  EXPECT_EQ(asked, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2048}, {3, 3}}));
  EXPECT_EQ(skiabridge::SelectionJob::patternName(), "Red");
  EXPECT_DOUBLE_EQ(WexoFillCommands::patternRecord().width, 3);
  EXPECT_EQ(pixel(20, 30), (std::array<std::uint8_t, 3>{255, 0, 0}));
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[1]["args"], (nlohmann::json{{"use", "pattern"}, {"mode", "normal"}, {"opacity", 100.0},
                                                  {"preserve_transparency", false}}));
  EXPECT_EQ(pattern_changes, 2);

  // A picture that cannot be drawn, or a blank tile, leaves the pattern alone.
  EXPECT_FALSE(commands->fillWithPatternTile([](std::int64_t, std::int64_t) { return std::nullopt; }, "None", 4, 4));
  // Enough bytes for 4 by 4 pixels, all with alpha 0: the tile is well formed but would paint
  // nothing, which gets a message of its own.
  EXPECT_FALSE(commands->fillWithPatternTile(
      [](std::int64_t w, std::int64_t h) { return std::optional<std::string>(std::string(w * h * 4, '\0')); }, "Blank",
      4, 4));
  EXPECT_EQ(errors, (std::vector<std::string>{"Fill: The pattern tile could not be rendered.",
                                              "Fill: That pattern tile is completely transparent."}));
  EXPECT_EQ(skiabridge::SelectionJob::patternName(), "Red");

  // Each colour is divided by its alpha: hex 80 at alpha 80 becomes FF. Alpha 0 cannot be divided
  // by, so that pixel becomes all zeros although it held 10, 20 and 30. At alpha FF nothing
  // changes.
  EXPECT_EQ(WexoFillCommands::unpremultipliedRGBA(std::string("\x80\x00\x00\x80\x10\x20\x30\x00\x01\x02\x03\xFF", 12)),
            std::string("\xFF\x00\x00\x80\x00\x00\x00\x00\x01\x02\x03\xFF", 12));
}

TEST_F(FillCommandsTest, defringe_dialog_clamps_the_remembered_width) {
  struct Case {
    nlohmann::json stored;
    const char* text;
  };
  // The range is 1 to 64: 200 is brought down to 64 and 0 lifted to 1. A text counts as no stored
  // value, so "12" gives 1, not 12.
  for (const Case& c : {Case{nullptr, "1"}, {200, "64"}, {0, "1"}, {"12", "1"}, {7, "7"}}) {
    defaults.set(WexoFillCommands::kDefringeWidth, c.stored);
    value.reset();
    commands->showDefringe();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, c.text) << c.stored;
  }
  EXPECT_EQ(value->title, "Defringe");
  // The width is rounded to a whole number before it is stored, 7.5 to 8.
  value->onOK(7.5);
  EXPECT_EQ(defaults.get_int(WexoFillCommands::kDefringeWidth, 0), 8);
  // The Background has no transparency: refused, reported, still remembered.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Defringe needs a layer with transparency"), std::string::npos) << errors[0];
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace brenlow
