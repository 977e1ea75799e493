/*
 * Drives a number field without a window: tests focus it, set its text, commit or step it, and
 * read back its text and the value it wrote. The fixture supplies the stored value, a log of
 * commits and preferences whose unit setting decides how lengths are read and shown. Lengths are
 * stored in points whatever unit is displayed. A focus session runs from focusGained to focusLost,
 * and much of the behaviour depends on what was already committed or reverted within it.
 */
#include "Brenlow/models/controls/WexoNumberBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Holds the value and the settings outside the box, so a test can change either behind the field's
// back.
class NumberBox : public ::testing::Test {
 protected:
  // A field over `value` whose commits are recorded.
  std::unique_ptr<WexoNumberBox> make(WexoNumberBox::Config config = {}) {
    // Replaces any value binding or commit callback in the configuration passed in. Both new ones
    // point into the fixture, so a box must not outlive it.
    config.value = {[this] { return value; }, [this](double v) { value = v; }};
    config.onCommit = [this](double v) { commits.push_back(v); };
    return std::make_unique<WexoNumberBox>(std::move(config), pref);
  }
  void set_units(const std::string& units) {
    // Starts from the current settings, so only the unit changes.
    utilities::CRSettings next = pref.settings();
    next.units = units;
    pref.set_settings(next);
  }
  // Types `text` into a focused field and presses Return, then the focus goes.
  void type_and_return(WexoNumberBox& box, const std::string& text) {
    box.focusGained();
    box.set_text(text);
    box.commit();
    box.focusLost();
  }

  // The order matters: the defaults file lies in the directory and the preferences are built on
  // the defaults, so each must exist before the next.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj pref{defaults};
  double value = 0;
  std::vector<double> commits;
};

TEST_F(NumberBox, length_fields_take_units_numbers_and_relative_entries) {
  // A bare number is in the document unit: 2*3 in inches is 6 × 72 = 432 points, in picas 6 × 12 =
  // 72. A leading plus adds to the old value only when a unit follows, so +2mm on 100 gives about
  // 105.67 but +2 simply gives 2.
  struct Case {
    const char* units;
    double before;
    const char* typed;
    double committed;
  } cases[] = {
      {"pt", 0, "10mm", 28.34645669291339},
      {"pt", 5, "10", 10},
      {"pt", 100, "+2mm", 100 + 2 * 2.834645669291339},
      {"pt", 100, "+2", 2},
      {"mm", 0, "10", 28.346456692913385},
      {"in", 0, "2*3", 432},
      {"pc", 0, "2*3", 72},
      {"cm", 28.346456692913385, "+1cm", 2 * 28.346456692913385},
  };
  for (const Case& c : cases) {
    set_units(c.units);
    WexoNumberBox::Config config;
    config.isLength = true;
    value = c.before;
    commits.clear();
    auto box = make(config);
    type_and_return(*box, c.typed);
    ASSERT_EQ(commits.size(), 1u) << c.typed << " in " << c.units;
    EXPECT_DOUBLE_EQ(commits[0], c.committed) << c.typed << " in " << c.units;
    // The binding and the commit callback must receive the same number.
    EXPECT_EQ(value, commits[0]);
  }
}

TEST_F(NumberBox, entries_neither_reader_takes_restore_the_text_and_commit_nothing) {
  // Refusal depends on the field as well as the text: 10mm is accepted with points but not with
  // picas, and a percent field does not take its own sign.
  struct Case {
    bool length;
    const char* units;
    const char* unit;
    const char* typed;
  } cases[] = {
      {false, "pt", "", "3+"},   {false, "pt", "%", "5%"}, {false, "pt", "", ""},
      {false, "pt", "", "abc"},  {true, "pc", "", "10mm"}, {true, "pt", "", "2**3"},
  };
  for (const Case& c : cases) {
    set_units(c.units);
    WexoNumberBox::Config config;
    config.isLength = c.length;
    config.unit = c.unit;
    value = 12;
    commits.clear();
    auto box = make(config);
    box->focusGained();
    box->set_text(c.typed);
    box->commit();
    EXPECT_TRUE(commits.empty()) << c.typed;
    // The text returns to the formatted stored value at the commit itself, before the focus goes.
    EXPECT_EQ(box->text(), box->format(12)) << c.typed;
  }
}

TEST_F(NumberBox, plain_fields_take_expressions_commas_and_their_own_unit_suffixes) {
  // A comma works as a decimal point and division keeps its fraction. A plain px field still reads
  // 10mm as a length, 10 × 72 / 25.4, or about 28.35.
  struct Case {
    const char* unit;
    const char* typed;
    double committed;
  } cases[] = {{"", "2 * (3 + 4)", 14}, {"", "1,5", 1.5}, {"%", "12*3", 36}, {"px", "10mm", 28.34645669291339},
               {"", "7/2", 3.5}};
  for (const Case& c : cases) {
    WexoNumberBox::Config config;
    config.unit = c.unit;
    commits.clear();
    auto box = make(config);
    type_and_return(*box, c.typed);
    ASSERT_EQ(commits.size(), 1u) << c.typed;
    EXPECT_DOUBLE_EQ(commits[0], c.committed) << c.typed;
  }
}

TEST_F(NumberBox, plain_numbers_show_one_decimal_or_whole_per_settings) {
  // With points one decimal is shown, with millimetres none unless the field is fractional. Halves
  // round away from zero, so -12.5 shows as -13, and a whole number gets no trailing .0.
  struct Case {
    const char* units;
    bool fractional;
    double value;
    const char* shown;
  } cases[] = {
      {"pt", false, 12.34, "12.3"}, {"mm", false, 12.34, "12"}, {"mm", true, 12.34, "12.3"},
      {"pt", false, 12.0, "12"},    {"mm", false, 12.0, "12"},  {"pt", false, 12.5, "12.5"},
      {"mm", false, 12.5, "13"},    {"mm", false, -12.5, "-13"}, {"pt", false, 3.14159, "3.1"},
  };
  for (const Case& c : cases) {
    set_units(c.units);
    WexoNumberBox::Config config;
    config.fractional = c.fractional;
    value = c.value;
    auto box = make(config);
    EXPECT_EQ(box->text(), c.shown) << c.value << " with " << c.units;
    EXPECT_EQ(box->format(c.value), c.shown);
  }
}

TEST_F(NumberBox, lengths_show_in_the_document_unit_and_follow_its_changes) {
  WexoNumberBox::Config config;
  config.isLength = true;
  value = 72;
  auto box = make(config);
  EXPECT_EQ(box->text(), "72");
  EXPECT_EQ(box->displayUnit(), "pt");
  // The stored 72 points stay as they are; only the text is converted, to 1 inch and then 25.4 mm.
  set_units("in");
  EXPECT_EQ(box->text(), "1");
  EXPECT_EQ(box->displayUnit(), "in");
  set_units("mm");
  EXPECT_EQ(box->text(), "25.4");
  // While the user types, nothing outside rewrites the text.
  box->focusGained();
  box->set_text("3");
  set_units("cm");
  EXPECT_EQ(box->text(), "3");
  set_units("px");
  // Lengths are not shown in px; the field falls back to points.
  EXPECT_EQ(box->displayUnit(), "pt");

  config.isFineLength = true;
  value = 1;
  auto fine = make(config);
  set_units("in");
  // One point is 1 / 72 = 0.01389 inch; a fine length keeps three decimals, where fewer would show
  // 0.01.
  EXPECT_EQ(fine->text(), "0.014");
}

TEST_F(NumberBox, one_commit_per_value_and_focus_session) {
  struct Case {
    bool mixed;
    const char* typed;
    std::vector<double> commits;
  } cases[] = {
      // Return, then the focus loss that follows: one commit.
      {false, "40", {40}},
      // A mixed field too: one Return made two undo steps before.
      {true, "4", {4}},
      // The mixed text is no number: nothing.
      {true, nullptr, {}},
  };
  for (const Case& c : cases) {
    WexoNumberBox::Config config;
    config.isMixed = c.mixed;
    value = 9;
    commits.clear();
    auto box = make(config);
    if (c.mixed) {
      EXPECT_EQ(box->text(), "\u2014");
    }
    box->focusGained();
    if (c.typed) box->set_text(c.typed);
    box->commit();
    // The focus loss would commit the same value again if the session did not remember the one
    // Return has just committed.
    box->focusLost();
    EXPECT_EQ(commits, c.commits);
    if (!c.typed) {
      EXPECT_EQ(box->text(), "\u2014");
    }
  }
  // Leaving without typing commits the unchanged value once; a new session
  // commits again.
  value = 5;
  commits.clear();
  auto box = make();
  box->focusGained();
  box->focusLost();
  box->focusGained();
  box->focusLost();
  // What was committed is forgotten when a session ends, so the same 5 is committed in each of the
  // two.
  EXPECT_EQ(commits, (std::vector<double>{5, 5}));
}

TEST_F(NumberBox, escape_restores_the_text_and_the_focus_loss_commits_nothing) {
  value = 7;
  auto box = make();
  box->focusGained();
  box->set_text("99");
  box->revert();
  EXPECT_EQ(box->text(), "7");
  // The flag outlasts the restored text because the focus loss comes later and has to know that it
  // must not commit.
  EXPECT_TRUE(box->reverting());
  box->focusLost();
  EXPECT_TRUE(commits.empty());
  EXPECT_FALSE(box->reverting());
  // Escape arms only the next focus loss.
  box->focusGained();
  box->focusLost();
  EXPECT_EQ(commits, std::vector<double>{7});
}

TEST_F(NumberBox, arrow_steps_scale_with_shift_and_alt) {
  // The modifiers are Shift, then Alt. Shift multiplies the step by 10 and Alt by 0.1, so both
  // together cancel out. The plain step is 1 display unit, but a fine length moves by 0.25 in
  // points and 0.01 in inches: 0.25 × 0.1 takes 10 to 10.025.
  struct Case {
    const char* units;
    bool length, fine;
    WexoStepModifiers mods;
    int direction;
    double before;
    double after;
  } cases[] = {
      {"mm", true, false, {true, false}, 1, 0, 10 * 2.834645669291339},
      {"pt", true, true, {false, true}, 1, 10, 10.025},
      {"pt", true, true, {true, true}, 1, 10, 10.25},
      {"pt", true, true, {false, false}, -1, 10, 9.75},
      {"in", true, true, {false, false}, 1, 72, 72 + 0.01 * 72},
      {"pt", false, false, {false, false}, 1, 7, 8},
      {"pt", false, false, {false, true}, -1, 7, 6.9},
      {"pt", false, false, {true, false}, -1, 7, -3},
  };
  for (const Case& c : cases) {
    set_units(c.units);
    WexoNumberBox::Config config;
    config.isLength = c.length;
    config.isFineLength = c.fine;
    value = c.before;
    commits.clear();
    auto box = make(config);
    box->step(c.mods, c.direction);
    EXPECT_NEAR(value, c.after, 1e-9) << c.units;
    EXPECT_EQ(commits.size(), 1u);
    // A step counts as a commit of the session, just as Return does.
    EXPECT_EQ(box->committedInSession(), value);
    EXPECT_EQ(box->text(), box->format(value));
  }
}

TEST_F(NumberBox, a_step_starts_from_the_typed_text_and_a_relative_owner_may_take_it) {
  value = 7;
  auto box = make();
  box->focusGained();
  box->set_text("9");
  // The step reads the typed 9, not the stored 7, so the result is 10 rather than 8.
  box->step({}, 1);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(box->text(), "10");

  double asked = 0;
  WexoNumberBox::Config config;
  // Returning true tells the box that the owner has applied the step, so it neither commits nor
  // changes the value. The owner receives the signed distance, here -10 with Shift.
  config.onRelativeStep = [&](double delta) {
    asked = delta;
    return true;
  };
  auto relative = make(config);
  commits.clear();
  relative->step({true, false}, -1);
  EXPECT_EQ(asked, -10);
  EXPECT_TRUE(commits.empty());
  EXPECT_EQ(value, 10);
}

TEST_F(NumberBox, commits_and_steps_clamp_with_the_maximum_winning_crossed_bounds) {
  WexoNumberBox::Config config;
  config.minValue = 0;
  config.maxValue = 100;
  auto box = make(config);
  type_and_return(*box, "250");
  type_and_return(*box, "-4");
  value = 95;
  // The value was changed from outside and a step starts from the text, so the text must show 95
  // first; 95 + 10 is then cut to 100.
  box->refresh();
  box->step({true, false}, 1);
  EXPECT_EQ(commits, (std::vector<double>{100, 0, 100}));

  // The lower bound is applied first and the upper one last: 30 is raised to 50 and then cut to
  // 10, and -30 ends the same way.
  config.minValue = 50;
  config.maxValue = 10;
  commits.clear();
  auto crossed = make(config);
  type_and_return(*crossed, "30");
  type_and_return(*crossed, "-30");
  EXPECT_EQ(commits, (std::vector<double>{10, 10}));
}

TEST_F(NumberBox, outside_changes_show_only_while_the_field_has_no_focus) {
  value = 1;
  auto box = make();
  box->focusGained();
  value = 2;
  box->refresh();
  WexoNumberBox::Config mixed = box->config();
  mixed.isMixed = true;
  box->reconfigure(mixed);
  // Neither the new value nor the switch to mixed may replace the text while the field has the
  // focus.
  EXPECT_EQ(box->text(), "1");
  // Without this the focus loss would commit the old text 1 over the outside value 2.
  box->revert();
  box->focusLost();
  EXPECT_EQ(box->text(), "\u2014");
  mixed.isMixed = false;
  box->reconfigure(mixed);
  value = 3;
  box->refresh();
  EXPECT_EQ(box->text(), "3");
}

TEST_F(NumberBox, the_editor_text_wins_over_a_stale_copy_at_commit) {
  auto box = make();
  // The live text is asked for at commit time, so 6*7 is read and the stored 6 is ignored.
  box->liveEditorText = [] { return std::optional<std::string>("6*7"); };
  box->focusGained();
  box->set_text("6");
  box->commit();
  EXPECT_EQ(commits, std::vector<double>{42});
}

TEST_F(NumberBox, accessibility_and_tab_focus_follow_the_configuration) {
  struct Case {
    const char* id;
    const char* label;
    bool tagged;
    const char* applied_label;
  } cases[] = {{"", "", false, ""}, {"wexo.xywh.x", "", true, "wexo.xywh.x"}, {"wexo.xywh.x", "X", true, "X"}};
  // Without an id no tag is applied; with an id but no label, the id serves as the label.
  for (const Case& c : cases) {
    WexoNumberBox::Config config;
    config.axID = c.id;
    config.axLabel = c.label;
    value = 3;
    auto box = make(config);
    std::optional<WexoA11yTag> tag = box->a11yTag().applied();
    ASSERT_EQ(tag.has_value(), c.tagged);
    if (tag) {
      EXPECT_EQ(tag->label, c.applied_label);
      EXPECT_EQ(tag->value, "3");
    }
  }

  // The box and the test share this one stored focus, so each sees what the other writes.
  auto focus = WexoBinding<std::optional<WexoControlTabField>>::stored(std::nullopt);
  WexoNumberBox::Config config;
  config.tabFocus = focus;
  config.tabField = WexoControlTabField::w;
  auto box = make(config);
  EXPECT_FALSE(box->tabFocusRequested());
  focus(WexoControlTabField::w);
  EXPECT_TRUE(box->tabFocusRequested());
  focus(std::nullopt);
  box->focusGained();
  // The link works both ways: setting the binding requests focus, and gaining or losing focus
  // updates the binding. A stale entry would keep asking for focus after the user left.
  EXPECT_EQ(focus(), WexoControlTabField::w);
  box->focusLost();
  EXPECT_EQ(focus(), std::nullopt);
  // A raw number that belongs to no field gives nullopt instead of an invalid enum value.
  EXPECT_EQ(wexo_control_tab_field(6), std::nullopt);
  EXPECT_EQ(wexo_control_tab_field(4), WexoControlTabField::scale);
}

TEST_F(NumberBox, palette_fields_are_never_mixed_and_have_no_stepper) {
  WexoPaletteField::Config field;
  field.label = "X";
  field.isLength = true;
  field.axID = "wexo.xywh.x";
  // The palette configuration sets fewer options, so the remaining ones must come out as fixed
  // values that suit a palette.
  WexoNumberBox::Config box = WexoPaletteField::box_config(field);
  EXPECT_FALSE(box.isMixed);
  EXPECT_FALSE(box.showsStepper);
  EXPECT_FALSE(box.fractional);
  EXPECT_FALSE(box.onRelativeStep);
  EXPECT_EQ(box.mixedText, "\u2014");
  EXPECT_TRUE(box.isLength);
  EXPECT_EQ(box.axID, "wexo.xywh.x");
}

}  // namespace

}  // namespace brenlow
