// The Filter Gallery's rules: building the chain (add, select, hide, move,
// delete), the parameter editor's setters and rows, the endings (OK, As
// Smart Filters, Cancel, Reset with Alt) and the settle delay before a
// render request.
#include "Brenlow/models/dialogs/WexoFilterGalleryDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterGalleryParamEditor.h"
#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using photodoc::filters::FilterParam;
using photodoc::filters::FilterSpec;
using photodoc::filters::ParamKind;
using Chain = WexoFilterGalleryDialog::Chain;

// Stands on the same terms as any lookup that dereferences: EXPECT records a missing filter but
// does not stop, so the id has to exist.
const FilterSpec& spec_of(const char* id) {
  const FilterSpec* spec = photodoc::filters::find_filter(id);
  EXPECT_NE(spec, nullptr) << id;
  return *spec;
}

// Finds a real parameter, with its real range, by key. A miss is recorded as a failure and the
// first parameter is returned, so the filter must have at least one.
const FilterParam& param_of(const char* filter, const std::string& key) {
  const FilterSpec& spec = spec_of(filter);
  for (const FilterParam& param : spec.params)
    if (param.key == key) return param;
  ADD_FAILURE() << key;
  return spec.params.front();
}

// Builds a parameter that belongs to no filter, so a test can choose its range freely. The default
// equals min, and the key is always "p": two such parameters used on the same effect share one
// stored value unless a test changes the key.
FilterParam param(ParamKind kind, double min, double max, std::size_t choices = 0) {
  FilterParam p;
  p.key = "p";
  p.label = "Level";
  p.kind = kind;
  p.min = min;
  p.max = max;
  p.def = min;
  for (std::size_t i = 0; i < choices; ++i) p.choices.push_back("c" + std::to_string(i));
  return p;
}

// An effect with a readable id and no values, so tests can follow identities through moves and
// deletions; its parameters show their defaults.
WexoFilterGalleryEffect effect(const std::string& id, const std::string& filter, bool enabled = true) {
  return {id, filter, enabled, {}};
}

class FilterGalleryDialogTest : public ::testing::Test {
 protected:
  // Builds a dialog whose callbacks only record: endings and thumbnail requests go to log in the
  // order they happen, the chain of the last ending to handed, and each render request to
  // submitted. The callbacks capture the fixture, so the dialog must not outlive it.
  std::unique_ptr<WexoFilterGalleryDialog> make(Chain chain = {}) {
    WexoFilterGalleryDialog::Config config;
    config.catalog = photodoc::filters::gallery_filters();
    config.chain = std::move(chain);
    config.onOK = [this](const Chain& chain) {
      log.push_back("ok");
      handed = chain;
    };
    config.onSmart = [this](const Chain& chain) {
      log.push_back("smart");
      handed = chain;
    };
    config.onCancel = [this] { log.push_back("cancel"); };
    config.submitChain = [this](const nlohmann::json& chain) { submitted.push_back(chain); };
    config.requestThumbnails = [this](const WexoFilterGalleryDialog::Catalog& catalog) {
      log.push_back("thumbnails " + std::to_string(catalog.size()));
    };
    return std::make_unique<WexoFilterGalleryDialog>(std::move(config), defaults);
  }

  std::vector<std::string> ids(const WexoFilterGalleryDialog& dialog) {
    std::vector<std::string> out;
    for (const auto& e : dialog.chain()) out.push_back(e.filterId);
    return out;
  }

  // Time moves only when a test advances this clock, which makes the settle delay exact. As the
  // first member declared here it is destroyed after the others, and the dialogs, being locals of
  // the tests, go before it.
  platform::ManualTimerClock clock;
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::vector<std::string> log;
  Chain handed;
  std::vector<nlohmann::json> submitted;
};

TEST_F(FilterGalleryDialogTest, adding_selects_the_new_effect_and_deleting_the_selected_one_selects_the_last) {
  auto dialog = make();
  EXPECT_FALSE(dialog->selectedIndex());
  dialog->addEffect("emboss");
  dialog->addEffect("solarize");
  dialog->addEffect("emboss");
  ASSERT_EQ(ids(*dialog), (std::vector<std::string>{"emboss", "solarize", "emboss"}));
  // The same filter may appear twice, so effects are told apart by id and not by filterId.
  EXPECT_NE(dialog->chain()[0].id, dialog->chain()[2].id) << "each addition is its own effect";
  EXPECT_EQ(dialog->selectedIndex(), 2u);

  // With the middle effect selected, deleting index 0 shifts it to index 0. The index changes and
  // the selected effect does not.
  dialog->select(dialog->chain()[1].id);
  dialog->deleteEffect(0);  // not the selected one
  EXPECT_EQ(dialog->selectedIndex(), 0u);
  EXPECT_EQ(dialog->chain()[0].filterId, "solarize");

  dialog->deleteEffect(0);  // the selected one: the new last effect
  EXPECT_EQ(dialog->selectedIndex(), 0u);
  EXPECT_EQ(dialog->chain()[0].filterId, "emboss");
  dialog->deleteEffect(5);  // outside the chain
  EXPECT_EQ(dialog->chain().size(), 1u);
  dialog->deleteEffect(0);
  EXPECT_TRUE(dialog->chain().empty());
  EXPECT_FALSE(dialog->selection());

  // An id that the catalog does not have adds nothing, so the chain stays empty.
  dialog->addEffect("no_such_filter");
  EXPECT_TRUE(dialog->chain().empty());
}

// A move is allowed only by one place and only if both places lie in the chain. For example index
// 2 by -1 turns a, b, c into a, c, b, while index 1 by 2 leaves the order alone.
TEST_F(FilterGalleryDialogTest, moving_swaps_neighbours_within_the_chain_and_the_selection_follows) {
  struct Case {
    std::size_t index;
    int step;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {0, -1, {"a", "b", "c"}},  // the first cannot go earlier
      {2, 1, {"a", "b", "c"}},   // the last cannot go later
      {0, 1, {"b", "a", "c"}},
      {2, -1, {"a", "c", "b"}},
      {1, 2, {"a", "b", "c"}},  // only single steps
      {7, -1, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    auto dialog = make({effect("a", "emboss"), effect("b", "solarize"), effect("c", "vignette")});
    // Selects the effect about to move, so that following it is really tested. Index 7 has no
    // effect, so that row selects the first one instead.
    dialog->select(dialog->chain()[c.index < 3 ? c.index : 0].id);
    // This is the effect's id, not its place, so it must be equal before and after a successful
    // move too.
    const auto selected = dialog->selection();
    dialog->moveEffect(c.index, c.step);
    std::vector<std::string> order;
    for (const auto& e : dialog->chain()) order.push_back(e.id);
    EXPECT_EQ(order, c.order) << c.index << " by " << c.step;
    EXPECT_EQ(dialog->selection(), selected);
  }
}

TEST_F(FilterGalleryDialogTest, an_initial_chain_opens_on_its_last_effect_and_counts_the_effects_switched_on) {
  // One of the three starts hidden, which gives 2 on. Switching off index 0 leaves 1, and
  // switching off index 2 leaves none.
  auto dialog = make({effect("a", "emboss"), effect("b", "solarize", false), effect("c", "vignette")});
  EXPECT_EQ(dialog->selection(), "c");
  EXPECT_EQ(dialog->countText(), "2 of 3 on");
  dialog->toggleEffect(0);
  EXPECT_EQ(dialog->countText(), "1 of 3 on");
  EXPECT_TRUE(dialog->canConfirm());
  dialog->toggleEffect(2);
  EXPECT_EQ(dialog->countText(), "0 of 3 on");
  EXPECT_FALSE(dialog->canConfirm()) << "hidden effects alone cannot be applied";
  // Both endings check the condition themselves: called without asking canConfirm() first, they
  // still hand nothing back.
  dialog->confirm();
  dialog->applyAsSmartFilters();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(WexoFilterGalleryDialog::effectTitle(effect("x", "emboss")), "Emboss");
  // A chain may name a filter that the catalog does not have; its raw id then serves as the title.
  EXPECT_EQ(WexoFilterGalleryDialog::effectTitle(effect("x", "gone_filter")), "gone_filter");
}

TEST_F(FilterGalleryDialogTest, ok_and_as_smart_filters_hand_back_the_whole_chain_with_hidden_effects) {
  for (bool smart : {false, true}) {
    log.clear();
    // The second pass starts from the values that the first one stored on OK. They were never
    // edited, so the height of 3 holds in both passes.
    auto dialog = make();
    dialog->addEffect("emboss");
    dialog->addEffect("solarize");
    dialog->toggleEffect(1);
    // Copied before the ending, so the comparison would also catch an ending that altered the
    // chain on its way out.
    const Chain expected = dialog->chain();
    if (smart) dialog->applyAsSmartFilters();
    else dialog->confirm();
    EXPECT_EQ(log, std::vector<std::string>{smart ? "smart" : "ok"});
    EXPECT_EQ(handed, expected);
    nlohmann::json entries = dialog->chainDictionaries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["id"], "emboss");
    EXPECT_EQ(entries[0]["args"]["height"], 3);
    EXPECT_EQ(entries[1], (nlohmann::json{{"id", "solarize"}, {"enabled", false}})) << "no values, no args";
  }
}

TEST_F(FilterGalleryDialogTest, cancel_calls_back_while_reset_with_alt_held_empties_the_chain_and_stays_open) {
  auto dialog = make({effect("a", "emboss"), effect("b", "solarize")});
  // 1000 lies outside the height's range, so it is refused and leaves a message. That gives Reset
  // something to clear besides the chain.
  dialog->setCheckedValue(param_of("emboss", "height"), 0, 1000);
  ASSERT_TRUE(dialog->validationMessage());
  EXPECT_EQ(dialog->cancelTitle(), "Cancel");
  dialog->setOptionHeld(true);
  EXPECT_EQ(dialog->cancelTitle(), "Reset");
  // One method serves both buttons and picks by the held key at the moment of the call. With Alt
  // down it empties chain, selection and message and reports nothing, so the dialog stays open.
  dialog->cancelOrReset();
  EXPECT_TRUE(log.empty()) << "Reset calls nothing back";
  EXPECT_TRUE(dialog->chain().empty());
  EXPECT_FALSE(dialog->selection());
  EXPECT_FALSE(dialog->validationMessage());

  // The dialog must still take new effects after a reset. With Alt released, the same call now
  // reports cancel and leaves this effect in place.
  dialog->addEffect("emboss");
  dialog->setOptionHeld(false);
  dialog->cancelOrReset();
  EXPECT_EQ(log, std::vector<std::string>{"cancel"});
  EXPECT_EQ(dialog->chain().size(), 1u) << "Cancel changes nothing";
}

TEST_F(FilterGalleryDialogTest, effects_start_from_last_used_values_and_ok_stores_them_keeping_a_custom_kernel) {
  const FilterSpec& emboss = spec_of("emboss");
  WexoFilterParamValues stored = WexoFilterParamDialog::defaultValues(emboss);
  // The height ends at 100, so the stored 250 comes back as 100 in the new effect. The angle was
  // not touched and keeps its 135.
  stored.numbers["height"] = 250;  // out of range: read back clamped
  WexoFilterParamDialog::storeValues(stored, emboss, defaults);
  const FilterSpec& custom = spec_of("custom");
  WexoFilterParamValues kernel = WexoFilterParamDialog::defaultValues(custom);
  kernel.kernel.assign(25, 2);
  kernel.depthChannel = "Alpha 1";
  WexoFilterParamDialog::storeValues(kernel, custom, defaults);

  auto dialog = make();
  dialog->addEffect("emboss");
  EXPECT_EQ(dialog->chain()[0].values.at("height"), 100);
  EXPECT_EQ(dialog->chain()[0].values.at("angle"), 135);
  dialog->addEffect("custom");
  // The kernel is a list, not a number, so it cannot travel in an effect's values. That is why
  // confirming has to leave the stored kernel as it was.
  EXPECT_EQ(dialog->chain()[1].values.count("kernel"), 0u) << "kernel parameters carry no number";
  // The second argument is the effect's index, not the parameter's: custom was added second and
  // sits at 1, emboss at 0.
  dialog->setCheckedValue(param_of("custom", "scale"), 1, 4);
  dialog->setCheckedValue(param_of("emboss", "height"), 0, 7);
  dialog->confirm();

  WexoFilterParamValues after = WexoFilterParamDialog::storedValues(custom, defaults);
  EXPECT_EQ(after.numbers.at("scale"), 4);
  EXPECT_EQ(after.kernel, std::vector<std::int32_t>(25, 2)) << "the custom kernel survives";
  EXPECT_EQ(after.depthChannel, "Alpha 1");
  // A new dialog on the same settings sees 7 instead of the earlier 100, so confirming did write
  // the values back.
  auto next = make();
  next->addEffect("emboss");
  EXPECT_EQ(next->chain()[0].values.at("height"), 7);
}

TEST_F(FilterGalleryDialogTest, the_last_occurrence_of_a_filter_is_what_stays_stored) {
  auto dialog = make();
  dialog->addEffect("emboss");
  dialog->addEffect("emboss");
  dialog->setCheckedValue(param_of("emboss", "height"), 0, 5);
  dialog->setCheckedValue(param_of("emboss", "height"), 1, 9);
  // Hides the second effect to show that a hidden one still counts: its 9 replaces the 5 of the
  // visible effect before it. As Smart Filters stores values just as OK does.
  dialog->toggleEffect(1);
  dialog->applyAsSmartFilters();
  EXPECT_EQ(WexoFilterParamDialog::storedValues(spec_of("emboss"), defaults).numbers.at("height"), 9);
}

// Two setters are compared. setCheckedValue refuses a number outside the range and leaves a
// sentence; setValue pulls it into the range and clears the sentence.
TEST_F(FilterGalleryDialogTest, clamped_and_validating_setters_follow_the_range_rules) {
  auto dialog = make({effect("a", "emboss")});
  const FilterParam real = param(ParamKind::Real, 0, 0.5);
  const FilterParam whole = param(ParamKind::Integer, -10000, 10000);
  FilterParam inverted = param(ParamKind::Integer, 5, 3);
  // A key of its own keeps this parameter's value apart from the one that real and whole share
  // under "p".
  inverted.key = "q";

  // 0.7 is above 0.5, so nothing is stored. The sentence shows a Real's limits with one decimal,
  // while an Integer's limits below have none.
  dialog->setCheckedValue(real, 0, 0.7);
  EXPECT_EQ(dialog->validationMessage(), "Level must be between 0.0 and 0.5.");
  EXPECT_EQ(dialog->chain()[0].values.count("p"), 0u);
  EXPECT_EQ(dialog->currentValue(real, 0), 0) << "the default shows while nothing is stored";
  dialog->setCheckedValue(real, 0, 0.3);
  EXPECT_FALSE(dialog->validationMessage());
  EXPECT_EQ(dialog->currentValue(real, 0), 0.3);

  dialog->setCheckedValue(whole, 0, 12000);
  EXPECT_EQ(dialog->validationMessage(), "Level must be between -10000 and 10000.");
  dialog->setValue(whole, 0, 12000);
  EXPECT_EQ(dialog->currentValue(whole, 0), 10000) << "the clamped setter clamps and clears the sentence";
  EXPECT_FALSE(dialog->validationMessage());

  // The range runs from 5 to 3. Raising 4 to the lower limit gives 5, then lowering to the upper
  // limit gives 3, so the upper limit has the last word.
  dialog->setValue(inverted, 0, 4);
  EXPECT_EQ(dialog->currentValue(inverted, 0), 3) << "min above max gives max";

  // The refused -20000 leaves the stored 10000 in place, which makes the next call a change to an
  // equal value. That call returns before it reaches the clearing of the sentence.
  dialog->setCheckedValue(whole, 0, -20000);
  ASSERT_TRUE(dialog->validationMessage());
  dialog->setValue(whole, 0, 10000);  // equal: nothing happens, the sentence stays
  EXPECT_TRUE(dialog->validationMessage());

  // The chain has one effect, so index 4 is outside it for both setters.
  const Chain before = dialog->chain();
  dialog->setValue(whole, 4, 1);
  dialog->setCheckedValue(whole, 4, 1);
  EXPECT_EQ(dialog->chain(), before) << "an index outside the chain changes nothing";
}

TEST_F(FilterGalleryDialogTest, edits_settle_into_one_render_request_holding_the_last_values) {
  auto dialog = make({effect("a", "emboss")});
  dialog->appeared();
  EXPECT_EQ(log, std::vector<std::string>{"thumbnails " + std::to_string(photodoc::filters::gallery_filters().size())});
  // Advancing by zero runs a timer that is already due, which shows that the first request waits
  // for no settle delay.
  clock.advance(std::chrono::milliseconds(0));
  ASSERT_EQ(submitted.size(), 1u) << "the first render goes at once";
  EXPECT_EQ(submitted[0][0]["id"], "emboss");

  const FilterParam& height = param_of("emboss", "height");
  // Three edits, 20 ms apart, all fall within the waiting time, so the count stays at 1. Only
  // after a full quiet delay does one request leave, with the last height, 6.
  for (double v : {4.0, 5.0, 6.0}) {
    dialog->setCheckedValue(height, 0, v);
    clock.advance(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(submitted.size(), 1u);
  clock.advance(WexoFilterGalleryDialog::kEditSettleDelay);
  ASSERT_EQ(submitted.size(), 2u);
  EXPECT_EQ(submitted[1][0]["args"]["height"], 6);

  // None of these steps alters what would be rendered: a selection, the Alt key, a height equal to
  // the stored 6 and a refused 600. The 500 ms that follow give a wrongly queued request time to
  // show up.
  dialog->select("a");
  dialog->setOptionHeld(true);
  dialog->setCheckedValue(height, 0, 6);  // the same value
  dialog->setCheckedValue(height, 0, 600);  // refused
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(submitted.size(), 2u) << "selection, Alt and messages do not render";
}

// The kind picks the control, and for a Choice the number of entries decides: four still give
// radio rows, five give a pop-up.
TEST(FilterGalleryParamEditor, rows_pick_controls_and_ranges_by_kind) {
  struct Case {
    FilterParam param;
    WexoFilterGalleryParamRow::Control control;
    double sliderLower, sliderUpper, sliderStep;
    int decimals;
    std::string unit;
  };
  using Control = WexoFilterGalleryParamRow::Control;
  // No unit is set on this parameter; the degree sign in its row comes from the Angle kind alone.
  FilterParam angle = param(ParamKind::Angle, -360, 360);
  FilterParam unit = param(ParamKind::Integer, 0, 100);
  unit.unit = "px";
  // The slider's range can differ from the parameter's. A Real from 0 to 0.5 gets a slider up to 1
  // in steps of 0.1, and an Integer of ±10000 gets one of ±4000, while the text field keeps the
  // parameter's own limits.
  const Case cases[] = {
      {param(ParamKind::Flag, 0, 1), Control::checkBox, 0, 1, 1, 0, ""},
      {param(ParamKind::Choice, 0, 3, 4), Control::radioRows, 0, 1, 1, 0, ""},
      {param(ParamKind::Choice, 0, 4, 5), Control::popUp, 0, 1, 1, 0, ""},
      {param(ParamKind::Real, 0, 0.5), Control::number, 0, 1, 0.1, 1, ""},
      {param(ParamKind::Integer, -10000, 10000), Control::number, -4000, 4000, 1, 0, ""},
      {angle, Control::number, -360, 360, 1, 0, "\u00B0"},
      {unit, Control::number, 0, 100, 1, 0, "px"},
  };
  for (const Case& c : cases) {
    WexoFilterGalleryParamRow row = WexoFilterGalleryParamEditor::row(c.param);
    EXPECT_EQ(row.control, c.control) << static_cast<int>(c.param.kind);
    // Slider, decimals and unit are compared for number rows only; for the other controls the
    // table's figures are not checked.
    if (c.control != Control::number) continue;
    EXPECT_EQ(row.sliderLower, c.sliderLower);
    EXPECT_EQ(row.sliderUpper, c.sliderUpper);
    EXPECT_EQ(row.sliderStep, c.sliderStep);
    EXPECT_EQ(row.decimals, c.decimals);
    EXPECT_EQ(row.unit, c.unit);
    EXPECT_EQ(row.fieldLower, c.param.min);
    EXPECT_EQ(row.fieldUpper, c.param.max) << "the field takes the whole range";
  }

  // A kernel parameter gets no row, so a filter with nothing else gives an empty list. The custom
  // filter keeps its two number rows.
  FilterSpec kernelOnly;
  kernelOnly.params = {param(ParamKind::Kernel, -999, 999)};
  EXPECT_TRUE(WexoFilterGalleryParamEditor::rows(kernelOnly).empty());
  EXPECT_EQ(WexoFilterGalleryParamEditor::rows(spec_of("custom")).size(), 2u) << "scale and offset, no kernel";
}

}  // namespace
}  // namespace brenlow
