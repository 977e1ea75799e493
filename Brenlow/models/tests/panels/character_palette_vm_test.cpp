// The Character palette's model against the rules of its rows: the family
// list with recents and the mixed placeholder, the style shown for bold and
// italic, size and leading commits and steps, tracking, kerning, scales and
// baseline, the eight toggles from every state, digits, direction and
// ligatures, the axes of a variable font, and the guard that keeps a loaded
// record from being sent back.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/tests/text_palette_fakes.h"
#include "Brenlow/models/text/WexoCharacterPaletteVM.h"
#include "Brenlow/models/text/WexoFontRecents.h"
#include "Brenlow/models/text/WexoTypeTextTarget.h"
#include "Brenlow/models/text/font_list_entries.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using nlohmann::json;
using Member = WexoFontStyleCatalog::Member;
using T = WexoCharacterToggle;

// Feeds the non-finite cases: a commit of this value, of its negative or of NaN has to be dropped
// before it is rounded or clamped.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The last argument serves as the axis's default: an axis built with 400 shows 400 after a mixed
// load, and at 400 it is left out of the setting that is committed.
SVGFontAxis axis(const char* name, double lo, double hi, double value) { return {name, {lo, hi}, value, 1.0}; }

class CharacterPalette : public ::testing::Test {
 protected:
  // The main queue is shared by the whole process, so work left by an earlier test is drained
  // before the palette exists. The hooks have to be in env before the palette is built from it; a
  // test that adds another hook later builds a new palette.
  void SetUp() override {
    platform::mark_main_thread();
    settle();
    env = window.environment();
    env.recents = &recents;
    env.textEditState = &edit_state;
    // The lookup runs at call time, so a test can fill faces after SetUp as long as it does so
    // before the load or commit that asks for the styles. A family with no entry gives an empty
    // list, the same as one without faces.
    env.styleMembers = [this](std::string_view family) {
      auto it = faces.find(std::string(family));
      return it == faces.end() ? std::vector<Member>{} : it->second;
    };
    env.axes = [this](std::string_view family) {
      auto it = family_axes.find(std::string(family));
      return it == family_axes.end() ? SVGFontCollection::Axes{} : it->second;
    };
    vm = std::make_unique<WexoCharacterPaletteVM>(env);
  }
  // Runs what the test left queued while the fixture's members are still alive, so that no task
  // that refers to them runs during the next test.
  void TearDown() override { settle(); }

  // Runs the main queue until nothing more is queued.
  static void settle() {
    // One pass is not enough, because a task may queue another: a refresh reads on one turn and
    // loads the record on a later one. Tests that need the state between those turns call
    // drain_main_queue() themselves.
    while (platform::drain_main_queue() > 0) {
    }
  }
  // Loads the record and lets the guard come down.
  void loadSettled(const json& dictionary) {
    // The first settle finishes any refresh or guard still pending, so that an older record cannot
    // land on top of this one. The load raises syncing and the second settle lowers it, which
    // leaves the palette as it is when the user starts to edit.
    settle();
    vm->load(WexoTextAttrs(dictionary));
    settle();
  }

  // Replaces the whole installed list. The names go in as given, with blanks, duplicates and any
  // order, so that the palette has to do the filtering and sorting itself.
  void setInstalled(const std::vector<std::string>& names) {
    SVGFontCollection collection;
    for (const std::string& name : names) collection.fonts.push_back(SVGFont{"", name, {}});
    window.panel->svg_font_collection.set(collection);
  }

  // The order of these members matters. The preferences chain is built from the top down, each
  // initialiser using the member above it, and the palette comes last so that it is destroyed
  // first, before the environment and the maps that the hooks read through this.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj pref{defaults};
  WexoFontRecents recents{pref};
  WexoTextEditState edit_state;
  // Its engine records what the palette sends: calls holds lines such as "size 12", chars holds
  // the attribute dictionaries, and previews and commits hold axis settings. One call plus one
  // dictionary makes sent() equal 2.
  testing::TextPaletteWindow window;
  WexoTextPaletteEnvironment env;
  std::map<std::string, std::vector<Member>> faces;
  std::map<std::string, SVGFontCollection::Axes> family_axes;
  std::unique_ptr<WexoCharacterPaletteVM> vm;
};

// ---- Family list ----

TEST_F(CharacterPalette, family_list_puts_mixed_then_recents_then_sorted_installed_families) {
  // The blank name is dropped and the two Zapf entries become one. Recents run newest first, so
  // Courier, noted last, leads and is listed although it is not installed. Sorting ignores case
  // and compares numbers by value, which puts "arial" first and "Font 2" before "Font 10". The
  // selected but uninstalled "Missing Sans" is sorted in with the rest, and Zapf appears in both
  // sections.
  setInstalled({"Zapf", "", "arial", "Font 10", "Zapf", "Font 2"});
  recents.note("Zapf");
  recents.note("Courier");
  vm->selectedFamily = "Missing Sans";
  vm->attrs.familyMixed = true;
  const std::vector<std::string> expected = {std::string(kMixedFamilyEntry),
                                             std::string(kRecentHeaderEntry),
                                             "Courier",
                                             "Zapf",
                                             std::string(kRecentSeparatorEntry),
                                             "arial",
                                             "Font 2",
                                             "Font 10",
                                             "Missing Sans",
                                             "Zapf"};
  EXPECT_EQ(vm->familyList(), expected);
}

TEST_F(CharacterPalette, family_list_without_recents_or_installed_fonts_offers_the_fallbacks_alone) {
  // The selection holds the mixed marker while the record is not mixed. The marker must then
  // neither head the list nor be sorted in as if it were a family missing from the installed ones.
  vm->selectedFamily = std::string(kMixedFamilyEntry);
  const std::vector<std::string> expected = {"Arial", "Courier", "Helvetica", "Times New Roman"};
  EXPECT_EQ(vm->familyList(), expected);
}

TEST_F(CharacterPalette, on_appear_replaces_a_family_not_in_the_list_by_the_first_family_never_a_marker) {
  setInstalled({"Beta", "Alpha"});
  recents.note("Beta");
  // The list here is header, Beta, separator, Alpha, Beta. An empty selection matches no entry, so
  // the first one that is a real family is taken; taking the plain first entry would select the
  // header text as a font.
  vm->selectedFamily = "";
  vm->onAppear();
  EXPECT_EQ(vm->selectedFamily, "Beta");  // the first recent entry, after the header
  EXPECT_EQ(vm->syncedFamily, "Beta");
}

TEST_F(CharacterPalette, committing_a_marker_or_the_mixed_entry_sends_nothing_and_a_family_applies_once) {
  faces["Gelasio"] = {{"Regular", "Gelasio-Regular", false, false}};
  // Markers share the list with real families, so a click can commit one. They are refused even
  // with true as the second argument, the value that makes a real family go out.
  for (std::string entry : {std::string(kMixedFamilyEntry), std::string(kRecentHeaderEntry),
                            std::string(kRecentSeparatorEntry)}) {
    vm->commitFamily(entry, true);
  }
  EXPECT_EQ(window.engine->sent(), 0u);
  vm->commitFamily("Gelasio", false);
  EXPECT_EQ(window.engine->sent(), 0u);  // the preview already committed it
  vm->commitFamily("Gelasio", true);
  EXPECT_EQ(window.engine->calls, std::vector<std::string>{"family Gelasio"});
  EXPECT_EQ(vm->selectedStyleID, "Gelasio-Regular");
  EXPECT_EQ(vm->syncedStyleID, "Gelasio-Regular");
}

// ---- Style choice ----

TEST_F(CharacterPalette, style_list_prefers_a_standard_face_for_the_wanted_bold_and_italic) {
  // Light stands before Regular so that picking the first face with matching flags would fail:
  // plain text has to find the standard face. Deja does the same for Book, which is third behind
  // two other plain faces.
  faces["Family"] = {{"Light", "F-Light", false, false},
                     {"Regular", "F-Regular", false, false},
                     {"Bold", "F-Bold", true, false},
                     {"Bold Italic", "F-BoldItalic", true, true}};
  faces["Lone"] = {{"Book", "L-Book", false, false}, {"Book Italic", "L-BookItalic", false, true}};
  faces["Empty"] = {};
  faces["Deja"] = {{"ExtraLight", "D-ExtraLight", false, false}, {"Condensed", "D-Condensed", false, false},
                   {"Book", "D-Book", false, false}, {"Bold", "D-Bold", true, false}};
  // When no face has the wanted flags, the first face is shown: Family has no face that is italic
  // without bold, so that request gives F-Light. A mixed style gives the empty ID whatever the
  // faces are, and so does a family without faces.
  struct Case {
    const char* family;
    bool bold, italic, mixed;
    const char* shown;
  } cases[] = {
      {"Family", false, false, false, "F-Regular"}, {"Family", true, true, false, "F-BoldItalic"},
      {"Family", true, false, false, "F-Bold"},     {"Family", false, true, false, "F-Light"},
      {"Lone", false, false, false, "L-Book"},      {"Family", false, false, true, ""},
      {"Empty", false, false, false, ""},           {"Deja", false, false, false, "D-Book"},
  };
  for (const Case& c : cases) {
    vm->loadStyleList(c.family, c.bold, c.italic, c.mixed);
    EXPECT_EQ(vm->selectedStyleID, c.shown) << c.family << " bold " << c.bold << " italic " << c.italic;
    EXPECT_EQ(vm->styleMixed, c.mixed);
  }
}

TEST_F(CharacterPalette, a_chosen_style_sends_bold_and_italic_or_its_postscript_name_and_the_loaded_one_nothing) {
  // Regular and Condensed carry the same two flags, so bold and italic alone cannot tell them
  // apart. Choosing Bold can go out as flags, but Condensed has to go out by its PostScript name,
  // under the family key.
  faces["Family"] = {{"Regular", "F-Regular", false, false},
                     {"Bold", "F-Bold", true, false},
                     {"Condensed", "F-Condensed", false, false}};
  loadSettled({{"family", "Family"}, {"isText", true}});
  ASSERT_EQ(vm->selectedStyleID, "F-Regular");
  vm->selectStyle("F-Regular");
  EXPECT_EQ(window.engine->sent(), 0u);
  vm->selectStyle("F-Bold");
  EXPECT_EQ(window.engine->calls, std::vector<std::string>{"bold 1 italic 0"});
  vm->selectStyle("F-Condensed");
  ASSERT_EQ(window.engine->chars.size(), 1u);
  EXPECT_EQ(window.engine->chars[0], (json{{"family", "F-Condensed"}}));
  // Back to the loaded face: the pop-up shows it and sends nothing.
  vm->selectStyle("F-Regular");
  // The count of 2 is the bold call plus the Condensed dictionary; the last selection added
  // nothing.
  EXPECT_EQ(window.engine->sent(), 2u);
}

TEST_F(CharacterPalette, a_mixed_style_shows_the_empty_entry_and_choosing_a_face_then_sends_it) {
  faces["Family"] = {{"Regular", "F-Regular", false, false}, {"Bold", "F-Bold", true, false}};
  // With boldMixed set, the bold value in the record describes just part of the text, so no face
  // counts as the loaded one. That is why choosing F-Regular is sent here, while the same choice
  // on uniform text is taken as an echo and dropped.
  loadSettled({{"family", "Family"}, {"bold", true}, {"boldMixed", true}});
  EXPECT_TRUE(vm->styleMixed);
  EXPECT_EQ(vm->selectedStyleID, "");
  vm->selectStyle("F-Regular");
  EXPECT_EQ(window.engine->calls, std::vector<std::string>{"bold 0 italic 0"});
}

// ---- Size ----

TEST_F(CharacterPalette, size_commits_round_clamp_and_skip_the_size_the_text_already_has) {
  // A commit of 12 is dropped when all the text has size 12 but sent when the sizes are mixed,
  // since some of the text still has to change. Halves round up, so 12.5 gives 13, and 300 is held
  // at 288. Infinity and NaN send nothing.
  struct Case {
    bool mixed;
    double committed;
    std::vector<std::string> calls;
  } cases[] = {
      {false, 12, {}},           {true, 12, {"size 12"}},  {false, 5.6, {"size 6"}},
      {false, 300, {"size 288"}}, {false, 12.5, {"size 13"}}, {false, kInf, {}},
      {false, std::numeric_limits<double>::quiet_NaN(), {}},
  };
  for (const Case& c : cases) {
    window.engine->calls.clear();
    loadSettled({{"size", 12}, {"sizeMixed", c.mixed}});
    vm->commitSize(c.committed);
    EXPECT_EQ(window.engine->calls, c.calls) << c.committed << " mixed " << c.mixed;
  }
}

TEST_F(CharacterPalette, size_steps_nudge_only_a_mixed_selection_and_presets_always_send) {
  loadSettled({{"size", 12}, {"sizeMixed", true}});
  // The result tells the caller whether the step was handled. On mixed text it goes out as a
  // relative nudge, which keeps the differences between sizes; on uniform text it returns false
  // and sends nothing.
  EXPECT_TRUE(vm->stepSize(1));
  loadSettled({{"size", 12}});
  EXPECT_FALSE(vm->stepSize(1));
  // The preset equals the loaded size and is sent all the same, unlike a typed 12, because picking
  // from the menu cannot be an echo of the load.
  vm->choosePresetSize(12);
  EXPECT_EQ(window.engine->calls, (std::vector<std::string>{"nudge 1.0", "size 12"}));
  EXPECT_EQ(vm->fontSize, 12);
}

TEST_F(CharacterPalette, loading_shows_the_rounded_size_unless_mixed_or_not_positive) {
  struct Case {
    json record;
    int shown;
  } cases[] = {
      {{{"size", 11.5}}, 12},
      {{{"size", 30}, {"sizeMixed", true}}, 12},
      {{{"size", 0.4}}, 12},
      {{{"size", -3}}, 12},
      {{{"size", 300}}, 300},
  };
  for (const Case& c : cases) {
    // Resetting to 12 makes a shown 12 mean "left alone" in the rejected cases: a mixed size, -3,
    // and 0.4, which rounds to 0. The 11.5 case reaches 12 by rounding. A loaded 300 is shown as
    // it is; the limit of 288 applies to commits, not to what the text already has.
    vm->fontSize = 12;
    loadSettled(c.record);
    EXPECT_EQ(vm->fontSize, c.shown) << c.record.dump();
    EXPECT_EQ(vm->syncedSize, c.shown);
  }
  EXPECT_EQ(window.engine->sent(), 0u);
}

// ---- Leading ----

TEST_F(CharacterPalette, leading_field_shows_computed_whole_and_fractional_values_and_its_tip) {
  // Parentheses mark an automatic value and are part of the field's text, so the parser has to
  // accept them. The field rounds 14.4 to 14 while the tip keeps one decimal.
  loadSettled({{"size", 12}, {"leading", "auto"}, {"leadingComputed", 14.4}});
  EXPECT_EQ(vm->leadingText, "(14)");
  EXPECT_EQ(vm->leadingTip(), "Leading \u2014 auto (14.4 pt)");
  loadSettled({{"leading", 18}});
  EXPECT_EQ(vm->leadingText, "18");
  EXPECT_EQ(vm->leadingTip(), "Leading \u2014 18.0 pt");
  loadSettled({{"leading", 14.4}});
  EXPECT_EQ(vm->leadingText, "14.4");
  // Presets follow the size currently shown, at 1, 1.2, 1.5 and 2 times: 15 gives 15, 18, 22.5 and
  // 30.
  vm->fontSize = 15;
  EXPECT_EQ(vm->leadingPresets(), (std::vector<double>{15, 18, 22.5, 30}));
}

TEST_F(CharacterPalette, leading_text_commits_by_the_field_rules) {
  // A comma works as the decimal sign, outer spaces and parentheses are stripped, and "auto" is
  // matched without regard to case. An empty field also means auto. 1e400 is beyond the range of a
  // double, so it is refused like "inf", whereas the finite 25000 is clamped and sent.
  struct Case {
    const char* typed;
    std::optional<json> sent;
    const char* shown;
  } cases[] = {
      {"(14)", std::nullopt, "(14)"},          // untouched computed value
      {"18", json(18.0), "18"},
      {"18,5", json(18.5), "18.5"},
      {" (20) ", json(20.0), "20"},
      {"AUTO", json("auto"), "(14)"},
      {"", json("auto"), "(14)"},
      {"loose", std::nullopt, "(14)"},          // reverts
      {"inf", std::nullopt, "(14)"},            // not finite
      {"1/0", std::nullopt, "(14)"},
      {"1e400", std::nullopt, "(14)"},
      {"25000", json(10000.0), "10000"},        // held within ±10,000 pt
  };
  for (const Case& c : cases) {
    window.engine->chars.clear();
    // Each case starts from automatic leading of 14.4, so "(14)" in the shown column means that
    // the field went back to the computed value, either because auto was chosen or because the
    // entry was refused.
    loadSettled({{"size", 12}, {"leading", "auto"}, {"leadingComputed", 14.4}});
    vm->leadingFocusChanged(true);
    vm->setLeadingText(c.typed);
    vm->submitLeading();
    if (c.sent) {
      ASSERT_EQ(window.engine->chars.size(), 1u) << c.typed;
      EXPECT_EQ(window.engine->chars[0], (json{{"leading", *c.sent}})) << c.typed;
    } else {
      EXPECT_TRUE(window.engine->chars.empty()) << c.typed;
    }
    EXPECT_EQ(vm->leadingText, c.shown) << c.typed;
    EXPECT_FALSE(vm->leadingFocused);
  }
}

// Values are compared after parsing, not as text: "20.0" repeats 20 and "Auto" repeats "auto", so
// neither is sent again. The first focus loss adds nothing, as auto has already gone out. A new
// focus starts afresh, and its 20 is sent by the focus loss alone, which makes three dictionaries.
TEST_F(CharacterPalette, leading_sends_a_value_once_per_focus_and_auto_once) {
  loadSettled({{"leading", 18}});
  vm->leadingFocusChanged(true);
  vm->setLeadingText("20");
  vm->commitLeadingText();
  vm->setLeadingText("20.0");
  vm->commitLeadingText();
  vm->setLeadingText("auto");
  vm->commitLeadingText();
  vm->setLeadingText("Auto");
  vm->commitLeadingText();
  vm->leadingFocusChanged(false);
  vm->leadingFocusChanged(true);
  vm->setLeadingText("20");
  vm->leadingFocusChanged(false);
  const std::vector<json> expected = {{{"leading", 20.0}}, {{"leading", "auto"}}, {{"leading", 20.0}}};
  EXPECT_EQ(window.engine->chars, expected);
}

TEST_F(CharacterPalette, escape_restores_the_field_and_the_focus_loss_after_it_sends_nothing) {
  loadSettled({{"leading", 18}});
  vm->leadingFocusChanged(true);
  vm->setLeadingText("30");
  // Leaving the field normally commits its text. The revert therefore has to cancel the one focus
  // loss that follows it as well as restore "18"; the cancelling is used up by that loss, or the
  // second "30" below would never be sent.
  vm->revertLeading();
  EXPECT_EQ(vm->leadingText, "18");
  vm->leadingFocusChanged(false);
  EXPECT_TRUE(window.engine->chars.empty());
  // The next focus loss commits again.
  vm->leadingFocusChanged(true);
  vm->setLeadingText("30");
  vm->leadingFocusChanged(false);
  EXPECT_EQ(window.engine->chars.size(), 1u);
}

TEST_F(CharacterPalette, leading_arrows_step_from_the_field_with_shift_and_alt) {
  // A plain arrow steps by 1, shift by 10 and option by 0.1, and both together by 1. The base is
  // the number shown, not the exact computed one: "(14)" steps to 15, not 15.4. Results stop at
  // 0.1, so 2 - 10 and 0.15 - 0.1 both end there.
  struct Case {
    const char* field;
    int direction;
    bool shift, option;
    double sent;
  } cases[] = {
      {"(14)", +1, false, false, 15},         {"(14)", +1, true, false, 24},
      {"(14)", -1, false, true, 13.9},        {"(14)", +1, true, true, 15},
      {"0.15", -1, false, true, 0.1},         {"2", -1, true, false, 0.1},
      {"not a number", +1, false, false, 15.4},  // the computed value is the base
      {"18,5", +1, false, true, 18.6},
  };
  for (const Case& c : cases) {
    window.engine->chars.clear();
    loadSettled({{"leading", "auto"}, {"leadingComputed", 14.4}});
    vm->setLeadingText(c.field);
    vm->stepLeading(c.direction, c.shift, c.option);
    ASSERT_EQ(window.engine->chars.size(), 1u) << c.field;
    EXPECT_DOUBLE_EQ(window.engine->chars[0]["leading"].get<double>(), c.sent) << c.field;
    // Stepping away from an automatic value makes the leading explicit in the palette at once,
    // without waiting for the text to be read back.
    EXPECT_FALSE(vm->attrs.leadingAuto);
  }
}

// ---- Tracking, kerning, scales, baseline ----

TEST_F(CharacterPalette, spacing_rows_send_their_one_key_dictionaries) {
  // Tracking and scales are sent as whole numbers, with halves rounded away from zero: 12.5 gives
  // 13 and -12.5 gives -13. Baseline keeps its fraction. The limit is 10,000 and has to be applied
  // before the conversion to an integer, since 1e30 fits in no integer type.
  struct Case {
    const char* what;
    std::function<void(WexoCharacterPaletteVM&)> act;
    std::optional<json> sent;
  } cases[] = {
      {"tracking 12.5", [](auto& m) { m.commitTracking(12.5); }, json{{"tracking", 13}}},
      {"tracking -12.5", [](auto& m) { m.commitTracking(-12.5); }, json{{"tracking", -13}}},
      {"tracking inf", [](auto& m) { m.commitTracking(kInf); }, std::nullopt},
      {"tracking huge", [](auto& m) { m.commitTracking(1e30); }, json{{"tracking", 10000}}},
      {"tracking preset", [](auto& m) { m.chooseTracking(-25); }, json{{"tracking", -25}}},
      {"kerning off", [](auto& m) { m.setKerning(false); }, json{{"kerning", "off"}}},
      {"kerning auto", [](auto& m) { m.setKerning(true); }, json{{"kerning", "auto"}}},
      {"hscale 150", [](auto& m) { m.commitScale("hscale", 150); }, json{{"hscale", 150}}},
      {"vscale 99.5", [](auto& m) { m.commitScale("vscale", 99.5); }, json{{"vscale", 100}}},
      {"hscale huge", [](auto& m) { m.commitScale("hscale", 1e12); }, json{{"hscale", 10000}}},
      {"vscale nan", [](auto& m) { m.commitScale("vscale", std::nan("")); }, std::nullopt},
      {"baseline -2.5", [](auto& m) { m.commitBaseline(-2.5); }, json{{"baseline", -2.5}}},
      {"baseline huge", [](auto& m) { m.commitBaseline(-1e9); }, json{{"baseline", -10000.0}}},
      {"baseline inf", [](auto& m) { m.commitBaseline(-kInf); }, std::nullopt},
  };
  for (const Case& c : cases) {
    window.engine->chars.clear();
    // Mixed tracking and baseline leave no single loaded value that a commit could match, so a
    // missing dictionary means that the input was refused and not that it was taken as an echo.
    loadSettled({{"trackingMixed", true}, {"baselineMixed", true}});
    c.act(*vm);
    if (c.sent) {
      ASSERT_EQ(window.engine->chars.size(), 1u) << c.what;
      EXPECT_EQ(window.engine->chars[0], *c.sent) << c.what;
    } else {
      EXPECT_TRUE(window.engine->chars.empty()) << c.what;
    }
  }
}

TEST_F(CharacterPalette, a_committed_tracking_or_baseline_drops_the_mixed_state) {
  loadSettled({{"trackingMixed", true}, {"baselineMixed", true}});
  // The palette updates its own attributes as it sends, so the field stops showing the mixed state
  // before any new record arrives.
  vm->chooseTracking(-25);
  EXPECT_EQ(vm->attrs.tracking, -25);
  EXPECT_FALSE(vm->attrs.trackingMixed);
  vm->commitBaseline(-2.5);
  EXPECT_FALSE(vm->attrs.baselineMixed);
}

// ---- Toggles ----

TEST_F(CharacterPalette, toggles_turn_styles_on_from_mixed_and_off_again) {
  // A mixed style turns on, a style that is on turns off. Caps is one key with three values, so
  // choosing all caps replaces small caps without a "none" in between. Bold and italic travel as a
  // pair, and a mixed partner counts as off even when its own flag is true: clicking bold on bold
  // text with mixed italic sends "bold 0 italic 0".
  struct Case {
    json record;
    T toggle;
    std::optional<json> sent;
    std::optional<std::string> call;
  } cases[] = {
      {{{"underlineMixed", true}}, T::underline, json{{"underline", 1}}, std::nullopt},
      {{{"underline", true}}, T::underline, json{{"underline", 0}}, std::nullopt},
      {{{"strikeMixed", true}}, T::strike, json{{"strike", 1}}, std::nullopt},
      {{{"subscript", 1}}, T::superscript, json{{"super", 1}}, std::nullopt},
      {{{"superscript", true}}, T::superscript, json{{"super", 0}}, std::nullopt},
      {{{"scriptMixed", true}}, T::subscript, json{{"sub", 1}}, std::nullopt},
      {{{"caps", "small"}}, T::allCaps, json{{"caps", "all"}}, std::nullopt},
      {{{"caps", "all"}}, T::allCaps, json{{"caps", "none"}}, std::nullopt},
      {{{"caps", "all"}, {"capsMixed", true}}, T::smallCaps, json{{"caps", "small"}}, std::nullopt},
      {{{"boldMixed", true}, {"italic", true}}, T::bold, std::nullopt, "bold 1 italic 1"},
      {{{"bold", true}, {"italicMixed", true}, {"italic", true}}, T::bold, std::nullopt, "bold 0 italic 0"},
      {{{"bold", true}, {"boldMixed", true}}, T::italic, std::nullopt, "bold 0 italic 1"},
      {{{"bold", true}, {"italic", true}}, T::italic, std::nullopt, "bold 1 italic 0"},
  };
  for (const Case& c : cases) {
    window.engine->chars.clear();
    window.engine->calls.clear();
    loadSettled(c.record);
    vm->clickToggle(c.toggle);
    if (c.sent) {
      ASSERT_EQ(window.engine->chars.size(), 1u) << c.record.dump();
      EXPECT_EQ(window.engine->chars[0], *c.sent) << c.record.dump();
    } else {
      EXPECT_TRUE(window.engine->chars.empty());
    }
    // Checking both records shows that a toggle uses one route: bold and italic go out as a call
    // with no dictionary, the others as a dictionary with no call.
    EXPECT_EQ(window.engine->calls, c.call ? std::vector<std::string>{*c.call} : std::vector<std::string>{})
        << c.record.dump();
    EXPECT_FALSE(vm->toggleState(c.toggle).mixed);
  }
}

TEST_F(CharacterPalette, toggle_states_follow_the_record_with_one_mark_for_both_script_positions) {
  // Superscript and subscript share a single mixed flag, so both buttons show it, while the on
  // state still comes from each one's own key.
  loadSettled({{"subscript", 1}, {"scriptMixed", true}, {"caps", "small"}});
  EXPECT_TRUE(vm->toggleState(T::superscript).mixed);
  EXPECT_TRUE(vm->toggleState(T::subscript).mixed);
  EXPECT_TRUE(vm->toggleState(T::subscript).on);
  EXPECT_TRUE(vm->toggleState(T::smallCaps).on);
  EXPECT_FALSE(vm->toggleState(T::allCaps).on);
  loadSettled({{"subscript", 1}});
  // The two positions exclude each other. The click sends just the superscript key, so the palette
  // has to clear subscript in its own attributes for the buttons to be right before the next read.
  vm->clickToggle(T::superscript);
  EXPECT_TRUE(vm->toggleState(T::superscript).on);
  EXPECT_FALSE(vm->toggleState(T::subscript).on);
  // A second click turns a mixed style off for the whole selection.
  loadSettled({{"underlineMixed", true}});
  vm->clickToggle(T::underline);
  vm->clickToggle(T::underline);
  EXPECT_EQ(window.engine->chars.back(), (json{{"underline", 0}}));
}

// ---- Middle Eastern options and ligatures ----

TEST_F(CharacterPalette, digits_direction_and_ligatures_send_their_keys) {
  loadSettled({{"direction", ""}, {"liga", true}, {"dlig", false}});
  EXPECT_FALSE(vm->directionIsRTL());
  // An empty direction reads as left to right, yet choosing left to right is still sent, because
  // it turns an unset value into an explicit one.
  vm->setDirectionRTL(false);
  vm->setDirectionRTL(true);
  vm->setDigits("hindi");
  // Both ligature keys go out together, so the caller passes the current state of the one it
  // leaves alone. The first call turns dlig on in the palette's attributes, and the second reads
  // it back from there, which is why the last dictionary has dlig 1 although the record said
  // false.
  vm->setLigatures(vm->attrs.liga, true);
  vm->setLigatures(false, vm->attrs.dlig);
  const std::vector<json> expected = {{{"direction", "ltr"}},
                                      {{"direction", "rtl"}},
                                      {{"digits", "hindi"}},
                                      {{"liga", 1}, {"dlig", 1}},
                                      {{"liga", 0}, {"dlig", 1}}};
  EXPECT_EQ(window.engine->chars, expected);
}

// ---- The guard ----

TEST_F(CharacterPalette, controls_moved_by_a_load_send_nothing_until_the_guard_comes_down) {
  faces["Family"] = {{"Regular", "F-Regular", false, false}, {"Bold", "F-Bold", true, false}};
  family_axes["Family"] = {{"wght", axis("Weight", 100, 900, 400)}};
  // No settle here, so that the guard is still up for the calls below.
  vm->load(WexoTextAttrs(json{{"family", "Family"}, {"size", 30}, {"leading", 40}, {"tracking", 50}}));
  ASSERT_TRUE(vm->syncing);
  // What the widgets do when the loaded values reach them.
  vm->selectStyle("F-Regular");
  vm->commitSize(30);
  vm->commitLeadingText();
  vm->commitTracking(50);
  // The record has no scales, so 100 is the value the scale boxes show and commit back. It has to
  // count as loaded just like the values the record does give.
  vm->commitScale("hscale", 100);
  vm->commitScale("vscale", 100);
  vm->setAxisValue("wght", 400);
  EXPECT_EQ(window.engine->sent(), 0u);
  platform::drain_main_queue();
  EXPECT_FALSE(vm->syncing);
  vm->clickToggle(T::underline);
  EXPECT_EQ(window.engine->chars.size(), 1u);
}

// The counterpart of the test above: the guard may hold back values that equal the loaded ones,
// but it must not swallow a real edit. Every action here picks something that differs from the
// record, or steps from it, as the leading arrow does from 40 to 41.
TEST_F(CharacterPalette, a_pick_made_while_a_load_settles_is_sent_once_and_the_field_keeps_it) {
  faces["Family"] = {{"Regular", "F-Regular", false, false}, {"Bold", "F-Bold", true, false}};
  family_axes["Family"] = {{"wght", axis("Weight", 100, 900, 400)}};
  // The size is marked mixed because stepSize() sends its nudge in that state alone; with a
  // uniform 30 the step case would return false.
  const json record = {{"family", "Family"}, {"size", 30},   {"leading", 40},
                       {"tracking", 50},     {"sizeMixed", true}};
  struct Case {
    const char* what;
    std::function<void(WexoCharacterPaletteVM&)> act;
    std::vector<json> chars;
    std::vector<std::string> calls;
    std::function<bool(const WexoCharacterPaletteVM&)> kept;
  } cases[] = {
      {"style", [](auto& m) { m.selectStyle("F-Bold"); }, {}, {"bold 1 italic 0"},
       [](const auto& m) { return m.selectedStyleID == "F-Bold"; }},
      {"size preset", [](auto& m) { m.choosePresetSize(48); }, {}, {"size 48"},
       [](const auto& m) { return m.fontSize == 48; }},
      {"size step", [](auto& m) { EXPECT_TRUE(m.stepSize(1)); }, {}, {"nudge 1.0"}, nullptr},
      {"typed size", [](auto& m) { m.commitSize(36); }, {}, {"size 36"}, nullptr},
      {"typed leading", [](auto& m) {
         m.setLeadingText("44");
         m.commitLeadingText();
       }, {{{"leading", 44.0}}}, {}, [](const auto& m) { return m.leadingText == "44"; }},
      {"leading step", [](auto& m) { m.stepLeading(+1, false, false); }, {{{"leading", 41.0}}}, {}, nullptr},
      {"typed tracking", [](auto& m) { m.commitTracking(75); }, {{{"tracking", 75}}}, {}, nullptr},
      {"typed scale", [](auto& m) { m.commitScale("hscale", 150); }, {{{"hscale", 150}}}, {}, nullptr},
      {"underline", [](auto& m) { m.clickToggle(T::underline); }, {{{"underline", 1}}}, {},
       [](const auto& m) { return m.attrs.underline; }},
      {"bold", [](auto& m) { m.clickToggle(T::bold); }, {}, {"bold 1 italic 0"},
       [](const auto& m) { return m.attrs.bold; }},
      {"digits", [](auto& m) { m.setDigits("farsi"); }, {{{"digits", "farsi"}}}, {},
       [](const auto& m) { return m.attrs.digits == "farsi"; }},
      {"direction", [](auto& m) { m.setDirectionRTL(true); }, {{{"direction", "rtl"}}}, {},
       [](const auto& m) { return m.directionIsRTL(); }},
      {"ligatures", [](auto& m) { m.setLigatures(true, true); }, {{{"liga", 1}, {"dlig", 1}}}, {},
       [](const auto& m) { return m.attrs.dlig; }},
  };
  for (const Case& c : cases) {
    window.engine->chars.clear();
    window.engine->calls.clear();
    settle();
    vm->load(WexoTextAttrs(record));
    ASSERT_TRUE(vm->syncing) << c.what;
    c.act(*vm);
    // Lowers the guard and runs whatever the pick queued. A pick that went out both at once and
    // again after the guard would show here as a second entry, and one overwritten by the pending
    // load would fail the kept check.
    settle();
    EXPECT_EQ(window.engine->chars, c.chars) << c.what;
    EXPECT_EQ(window.engine->calls, c.calls) << c.what;
    if (c.kept) {
      EXPECT_TRUE(c.kept(*vm)) << c.what << " stays shown";
    }
  }
}

TEST_F(CharacterPalette, a_record_read_before_a_pick_does_not_take_the_pick_back) {
  window.engine->attributes = {{"tracking", 0}, {"isText", true}};
  loadSettled(window.engine->attributes);
  vm->refresh();
  // The read runs; its record, still without the pick, waits on the queue.
  platform::drain_main_queue();
  ASSERT_EQ(window.engine->reads, 1);
  // The single drain above is deliberate: settle() would also have delivered the record, and the
  // pick would then simply follow the load. Here the record with tracking 0 is already on its way
  // when 100 is chosen, and loading it would put the field back to 0.
  vm->chooseTracking(100);
  window.engine->attributes["tracking"] = 100;  // the document took the pick
  settle();
  EXPECT_EQ(vm->attrs.tracking, 100);
  EXPECT_EQ(window.engine->reads, 2) << "the stale record is read again";
  const std::vector<json> expected = {{{"tracking", 100}}};
  EXPECT_EQ(window.engine->chars, expected);
}

TEST_F(CharacterPalette, return_in_the_leading_field_during_a_load_sends_the_typed_value_after_it) {
  loadSettled({{"size", 12}, {"leading", 18}});
  vm->leadingFocusChanged(true);
  vm->setLeadingText("22");
  // The record repeats the leading of 18 while the user has typed 22. Reloading the focused field
  // would lose the typing.
  vm->load(WexoTextAttrs(json{{"size", 12}, {"leading", 18}, {"isText", true}}));
  ASSERT_TRUE(vm->syncing);
  EXPECT_EQ(vm->leadingText, "22") << "a focused field is not reloaded";
  // Return during the guard cannot be dropped, since the field gives up focus and nothing later
  // would commit it. The value is held and goes out when the queue brings the guard down, once.
  vm->submitLeading();
  EXPECT_TRUE(window.engine->chars.empty());
  platform::drain_main_queue();
  EXPECT_FALSE(vm->syncing);
  const std::vector<json> expected = {{{"leading", 22.0}}};
  EXPECT_EQ(window.engine->chars, expected);
  EXPECT_FALSE(vm->leadingFocused);
}

TEST_F(CharacterPalette, refresh_reads_the_engine_and_loads_on_a_later_turn_and_activity_follows_text) {
  window.engine->attributes = {{"family", "Gelasio"}, {"size", 20}, {"isText", true}};
  EXPECT_FALSE(vm->isActive());
  vm->refresh();
  // The read is queued rather than made inside refresh(), so the count is still 0 here.
  EXPECT_EQ(window.engine->reads, 0);
  platform::run_main_queue_until([&] { return vm->attrs.isText && !vm->syncing; }, std::chrono::seconds(2));
  EXPECT_EQ(window.engine->reads, 1);
  EXPECT_EQ(vm->selectedFamily, "Gelasio");
  EXPECT_EQ(vm->fontSize, 20);
  EXPECT_TRUE(vm->isActive());
  EXPECT_EQ(window.engine->sent(), 0u);

  // An empty record clears isText, so that the two other sources of activity can be tried one at a
  // time: text being edited, and a selection that contains text. An unknown selection, nullopt,
  // counts as having none.
  loadSettled(json::object());
  EXPECT_FALSE(vm->isActive());
  edit_state.is_text_editing.set(true);
  EXPECT_TRUE(vm->isActive());
  edit_state.is_text_editing.set(false);
  window.selection_has_text = true;
  EXPECT_TRUE(vm->isActive());
  window.selection_has_text = std::nullopt;
  EXPECT_FALSE(vm->isActive());
}

TEST_F(CharacterPalette, a_record_for_a_destroyed_palette_is_dropped) {
  window.engine->attributes = {{"isText", true}};
  vm->refresh();
  // The read is still queued when the palette goes away. Of the two drains, the first covers the
  // read and the second a load it might have queued; the test passes if neither touches the
  // destroyed palette.
  vm.reset();
  platform::drain_main_queue();
  platform::drain_main_queue();
  SUCCEED();
}

// ---- Axes ----

TEST_F(CharacterPalette, axes_list_registered_tags_first_then_the_rest_in_order) {
  // The tags are given out of order. wght has to precede wdth, which is not alphabetical, so the
  // registered tags follow a fixed order of their own; the remaining tags, GRAD and XTRA, are then
  // sorted.
  family_axes["Var"] = {{"XTRA", axis("XTRA", 0, 1, 0)},
                        {"wght", axis("Weight", 100, 900, 400)},
                        {"wdth", axis("Width", 75, 100, 100)},
                        {"GRAD", axis("GRAD", -1, 1, 0)}};
  vm->selectedFamily = "Var";
  std::vector<std::string> tags;
  for (const auto& entry : vm->axisEntries()) tags.push_back(entry.tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"wght", "wdth", "GRAD", "XTRA"}));
  // The mixed entry names no font, so there are no axes to offer for it.
  vm->selectedFamily = std::string(kMixedFamilyEntry);
  EXPECT_TRUE(vm->axisEntries().empty());
}

TEST_F(CharacterPalette, axes_keep_the_texts_other_tags_and_commit_the_whole_setting) {
  family_axes["Var"] = {{"wght", axis("Weight", 100, 900, 400)}};
  // ABCD is not an axis of this font, so no slider shows it. It is kept aside in axisExtras and
  // written after the known axes, or moving the weight would silently remove it from the text.
  loadSettled({{"family", "Var"}, {"variations", "\"wght\" 650, \"ABCD\" 3"}});
  EXPECT_DOUBLE_EQ(vm->currentAxisValue("wght", 400), 650);
  EXPECT_EQ(vm->axisExtras, (std::map<std::string, double>{{"ABCD", 3}}));
  vm->axisEditingChanged(true);
  // While the slider is held, a move sends a preview. The release commits the same setting once,
  // still with 700 and with ABCD, although the record that arrived in between had neither.
  vm->setAxisValue("wght", 700);
  // A record arriving during the drag leaves the sliders alone.
  loadSettled({{"family", "Var"}, {"variations", "\"wght\" 200"}});
  EXPECT_DOUBLE_EQ(vm->currentAxisValue("wght", 400), 700);
  vm->axisEditingChanged(false);
  EXPECT_EQ(window.engine->previews, std::vector<std::string>{"\"wght\" 700, \"ABCD\" 3"});
  EXPECT_EQ(window.engine->commits, std::vector<std::string>{"\"wght\" 700, \"ABCD\" 3"});
  settle();
  EXPECT_EQ(window.engine->reads, 1);  // the commit reads the text again

  loadSettled({{"family", "Var"}, {"variations", "\"wght\" 650, \"ABCD\" 3"}});
  ASSERT_TRUE(vm->canResetAllAxes());
  // An axis at its default is left out of the setting, so resetting wght leaves "ABCD" 3 alone.
  // The extras do not count as something to reset, which is why canResetAllAxes() turns false
  // while one remains.
  vm->resetAxis(vm->axisEntries().front());
  EXPECT_EQ(window.engine->commits.back(), "\"ABCD\" 3");
  EXPECT_FALSE(vm->canResetAllAxes());
}

TEST_F(CharacterPalette, axes_at_their_defaults_commit_the_empty_setting_and_mixed_loads_defaults) {
  family_axes["Var"] = {{"wght", axis("Weight", 100, 900, 400)}, {"wdth", axis("Width", 75, 100, 100)}};
  loadSettled({{"family", "Var"}, {"variations", "\"wght\" 87.5, \"wdth\" 80"}, {"variationsMixed", true}});
  // The fallback passed in is 0, so getting 400 shows that the load filled in the axis's default.
  // With mixed variations the record's setting speaks for part of the text alone, so neither its
  // values nor any extra tags are taken from it.
  EXPECT_DOUBLE_EQ(vm->currentAxisValue("wght", 0), 400);
  EXPECT_TRUE(vm->axisExtras.empty());
  vm->axisEditingChanged(true);
  vm->axisEditingChanged(false);  // pressed and released without a move
  vm->setAxisValue("wght", 87.5);
  // Settings are written with at most three decimals: 80.1234 becomes 80.123.
  vm->setAxisValue("wdth", 80.1234);
  vm->resetAllAxes();
  const std::vector<std::string> previews = {"\"wght\" 87.5", "\"wght\" 87.5, \"wdth\" 80.123"};
  EXPECT_EQ(window.engine->previews, previews);
  // The first empty commit comes from the press and release, the second from resetAllAxes(). Both
  // are empty because every axis is at its default and there are no extras; the two moves in
  // between, made outside a drag, sent previews and no commit.
  EXPECT_EQ(window.engine->commits, (std::vector<std::string>{"", ""}));
}

// ---- A raster window's type text ----

// The text being typed or the selected type layer, as the palette reaches it.
struct FakeTypeText : WexoTypeTextTarget {
  // No value stands for a window without text. The test sets it later through the pointer it
  // shares with the palette.
  std::optional<json> attrs;
  std::vector<std::string> sent;
  int reads = 0;
  std::optional<json> attributes() override {
    ++reads;
    return attrs;
  }
  void setFamily(const std::string& f) override { sent.push_back("family " + f); }
  void setSize(std::int64_t p) override { sent.push_back("size " + std::to_string(p)); }
  void setBoldItalic(bool b, bool i) override {
    sent.push_back(std::string("bold ") + (b ? "1" : "0") + " italic " + (i ? "1" : "0"));
  }
  void setFace(const std::string& ps) override { sent.push_back("face " + ps); }
  void setFill(const std::string& hex) override { sent.push_back("fill " + hex); }
  void setAlignment(const std::string& code) override { sent.push_back("align " + code); }
  // The dump keeps the type of a number, so the expected strings below also fix which values are
  // whole: tracking goes out as 100, leading as 20.0.
  void setCharacter(const json& options) override { sent.push_back("character " + options.dump()); }
};

TEST_F(CharacterPalette, a_raster_windows_type_text_is_read_without_writing_and_takes_every_user_edit) {
  auto text = std::make_shared<FakeTypeText>();
  env.typeText = [text]() -> std::shared_ptr<WexoTypeTextTarget> { return text; };
  faces["Inter"] = {{"Regular", "Inter-Regular", false, false}, {"Bold", "Inter-Bold", true, false}};
  // Replaces the palette from SetUp, which was built before typeText was set.
  vm = std::make_unique<WexoCharacterPaletteVM>(env);

  // No text: what the Type tool gives new text, dimmed.
  vm->refresh();
  settle();
  // With nothing to read, the fields fall back to 24 and Helvetica instead of keeping what they
  // showed before.
  EXPECT_EQ(vm->fontSize, 24);
  EXPECT_EQ(vm->selectedFamily, "Helvetica");
  EXPECT_FALSE(vm->isActive());

  // A text: shown, and the echoes of the load (the boxes' commits of what
  // they now show) write nothing back, before or after the guard comes down.
  text->attrs = json{{"isText", 1}, {"family", "Inter"}, {"size", 30}, {"tracking", 50}, {"hscale", 90}};
  vm->refresh();
  settle();
  EXPECT_TRUE(vm->isActive());
  EXPECT_EQ(vm->fontSize, 30);
  EXPECT_EQ(vm->attrs.tracking, 50);
  // A read-back arriving: what its load makes the boxes commit is no edit.
  vm->load(WexoTextAttrs(*text->attrs));
  vm->commitSize(30);
  vm->commitTracking(50);
  vm->commitScale("hscale", 90);
  settle();
  // The guard is down by now, so this commit is dropped because 30 is the size the text already
  // has.
  vm->commitSize(30);
  EXPECT_TRUE(text->sent.empty());
  EXPECT_TRUE(window.engine->sent() == 0) << "a raster window's palette never reaches the vector engine";

  // Every user edit goes to the text, once.
  struct Edit {
    std::function<void(WexoCharacterPaletteVM&)> act;
    std::string sent;
  };
  // The edits run one after another on the same palette, so their order is part of the test.
  // Committing Inter is sent although the text already has that family.
  const Edit edits[] = {
      {[](auto& v) { v.commitSize(40); }, "size 40"},
      {[](auto& v) { v.choosePresetSize(12); }, "size 12"},
      {[](auto& v) { v.chooseTracking(100); }, R"(character {"tracking":100})"},
      {[](auto& v) { v.setLeading(20); }, R"(character {"leading":20.0})"},
      {[](auto& v) { v.clickToggle(T::underline); }, R"(character {"underline":1})"},
      {[](auto& v) { v.clickToggle(T::bold); }, "bold 1 italic 0"},
      {[](auto& v) { v.commitFamily("Inter", true); }, "family Inter"},
  };
  for (const Edit& edit : edits) {
    text->sent.clear();
    edit.act(*vm);
    // Lets the work queued by the edit run before the check, so that a second send caused by a
    // read-back would show up.
    settle();
    EXPECT_EQ(text->sent, std::vector<std::string>{edit.sent});
  }
  EXPECT_TRUE(window.engine->sent() == 0);
}

}  // namespace
}  // namespace brenlow
