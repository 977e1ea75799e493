/*
 * Drives the plug-in dialog's model without a window, a real plug-in host or real waiting. Rig
 * supplies callbacks that answer from its fields and record what they receive; a test fills the
 * sessions, makes a dialog, calls appeared() to scan and load the selected plug-in, and then
 * checks the dialog's state against the rig's records. Each such test creates a ManualTimerClock
 * before the dialog, so delayed previews run only when the test advances the clock. The static
 * helpers for value matching, row layout, ranges and labels are checked from tables with no dialog
 * at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoOFXPluginDialog.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using Param = WexoOFXPluginDialog::Param;
using Kind = WexoOFXPluginDialog::PanelItem::Kind;
using V = WexoOFXValue;

// An empty label falls back to the name. The defaults start as an empty JSON array, not null,
// which stands for a parameter that declares none.
Param param(const std::string& name, const std::string& type, const std::string& label = "",
            std::vector<std::string> groups = {}, nlohmann::json defaults = nlohmann::json::array()) {
  Param p;
  p.name = name;
  p.type = type;
  p.label = label.empty() ? name : label;
  p.groups = std::move(groups);
  p.defaultValues = std::move(defaults);
  return p;
}

// The range 0 to 1 is what gives such a parameter a slider. The braces around def make a JSON
// array of one element.
Param real(const std::string& name, std::vector<std::string> groups = {}, double def = 0, std::string label = "") {
  Param p = param(name, "OfxParamTypeDouble", label, std::move(groups), {def});
  p.minValues = std::vector<double>{0};
  p.maxValues = std::vector<double>{1};
  return p;
}

// A switch holds its state as a number, 0 or 1, like the other numeric types.
Param toggle(const std::string& name, const std::string& label, std::vector<std::string> groups = {}, double def = 0) {
  return param(name, "OfxParamTypeBoolean", label, std::move(groups), {def});
}

// A dialog whose host answers inline from the fields below.
struct Rig {
  // Declared before defaults, whose path is built from it: members are initialised in this order
  // and destroyed in reverse, so the folder outlasts the defaults that use it.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.json"};
  std::vector<skiabridge::WexoOFXPlugin> plugins{{"org.a", "A", "Tests", "1.0", ""}, {"org.b", "B", "", "2.1", ""}};
  // Parameters by plug-in identifier, handed out when a session begins.
  std::map<std::string, std::vector<Param>> sessions;
  std::vector<Param> refreshed;  // what a parameter edit answers
  std::vector<std::string> lines;
  std::vector<std::pair<nlohmann::json, int>> previews;
  std::vector<std::function<void()>> pendingPreviews;
  std::vector<std::pair<std::string, nlohmann::json>> applied;
  // Each entry is the name, an equals sign and the JSON dump, so a whole number shows as 1.0, for
  // example glowOn=[1.0].
  std::vector<std::string> edits;
  int resets = 0, cancels = 0, scans = 0, ends = 0;
  bool holdPreviews = false;
  // Work "off the main thread" held back until released, when set.
  bool holdBackground = false;
  std::vector<std::function<void()>> background;

  // The callbacks capture this rig by pointer, so it must stay in place and outlive the dialog.
  // The tests get this by declaring the rig first.
  std::shared_ptr<WexoOFXPluginDialog> make(std::optional<std::string> initial = std::nullopt, bool locked = false,
                                            bool previews = true) {
    WexoOFXPluginDialog::Config config;
    config.onApply = [this](const std::string& id, const nlohmann::json& params) { applied.emplace_back(id, params); };
    config.onCancel = [this] { ++cancels; };
    // Without previews the callback stays empty, which is how a caller that offers none looks to
    // the dialog.
    if (previews)
      config.onPreview = [this](const std::string&, const nlohmann::json& params, int quality, std::function<void()> done) {
        // this-> is needed because the bool parameter of make hides the member of the same name.
        this->previews.emplace_back(params, quality);
        // A held callback keeps the render in progress until the test calls it; otherwise the
        // render ends before onPreview returns.
        if (holdPreviews) pendingPreviews.push_back(std::move(done));
        else done();
      };
    config.onResetPreview = [this] { ++resets; };
    config.initialSelection = std::move(initial);
    config.lockedToPlugin = locked;
    WexoOFXPluginDialog::Host host;
    host.background = [this](std::function<void()> task) {
      if (holdBackground) background.push_back(std::move(task));
      else task();
    };
    // With background work inline as well, the scan and the session load are finished by the time
    // appeared() returns.
    host.main = [](std::function<void()> task) { task(); };
    // Derived from the scan counter, which belongs to the rig, so a second dialog made from the
    // same rig finds the scan already done.
    host.scanHasRun = [this] { return scans > 0; };
    host.scan = [this]() -> std::optional<std::string> {
      ++scans;
      return "print";
    };
    host.plugins = [this] { return plugins; };
    // An identifier without an entry yields an empty list, because operator[] creates one.
    host.beginSession = [this](const std::string& id) { return sessions[id]; };
    // The answer is the full parameter list after the edit. While refreshed is empty, the dialog
    // treats the edit as having no live session and keeps it locally.
    host.setParam = [this](const std::string& name, const nlohmann::json& values, const std::string&) {
      edits.push_back(name + "=" + values.dump());
      return refreshed;
    };
    host.endSession = [this] { ++ends; };
    host.log = [this](const std::string& line) { lines.push_back(line); };
    return WexoOFXPluginDialog::create(std::move(config), std::move(host), defaults);
  }

  // The queue is moved out before it runs, because a task may queue more work and growing the
  // vector would invalidate the loop. Work queued meanwhile waits for the next release if
  // holdBackground is still set.
  void release() {
    auto tasks = std::move(background);
    background.clear();
    for (auto& task : tasks) task();
  }
  // Compares whole lines, so a test has to spell out the exact wording, quotes and dashes
  // included.
  bool logged(const std::string& text) const {
    for (const auto& line : lines)
      if (line == text) return true;
    return false;
  }
};

}  // namespace

TEST(OfxPluginDialog, component_values_match_within_the_tolerances) {
  // The tolerance grows with the size of the values: 1e-7 apart matches at 100, while 2e-9 apart
  // fails at 0. Integer components are rounded first, halves away from zero, so 2.4 and 1.6 both
  // become 2, and 2.5 becomes 3. Text matches only identical text, never a number that looks the
  // same.
  struct Case {
    V a, b;
    bool integer, match;
  } cases[] = {
      {V::num(100.0000001), V::num(100), false, true}, {V::num(0), V::num(1e-10), false, true},
      {V::num(0), V::num(2e-9), false, false},         {V::num(2.4), V::num(1.6), true, true},
      {V::num(2.5), V::num(3), true, true},            {V::num(2.5), V::num(2), true, false},
      {V::str("1"), V::num(1), false, false},          {V::str("a"), V::str("a"), false, true},
      {V::str("a"), V::str("A"), false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WexoOFXPluginDialog::valuesMatch(c.a, c.b, c.integer), c.match)
        << c.a.number << c.a.text << " vs " << c.b.number << c.b.text;
}

TEST(OfxPluginDialog, defaults_are_padded_to_the_type_components) {
  // Choices and types it does not know count as one component.
  EXPECT_EQ(WexoOFXPluginDialog::componentCount("OfxParamTypeRGB"), 3);
  EXPECT_EQ(WexoOFXPluginDialog::componentCount("OfxParamTypeRGBA"), 4);
  EXPECT_EQ(WexoOFXPluginDialog::componentCount("OfxParamTypeInteger2D"), 2);
  EXPECT_EQ(WexoOFXPluginDialog::componentCount("OfxParamTypeChoice"), 1);
  EXPECT_EQ(WexoOFXPluginDialog::componentCount("Unknown"), 1);
  // Missing components are filled with 0, so {1, 0.5} becomes 1, 0.5, 0, 0 for a colour with four.
  EXPECT_EQ(WexoOFXPluginDialog::defaultValues(param("c", "OfxParamTypeRGBA", "", {}, {1, 0.5})),
            (WexoOFXValueList{V::num(1), V::num(0.5), V::num(0), V::num(0)}));
  EXPECT_EQ(WexoOFXPluginDialog::defaultValues(param("r", "OfxParamTypeDouble")), (WexoOFXValueList{V::num(0)}));
  EXPECT_EQ(WexoOFXPluginDialog::defaultValues(param("s", "OfxParamTypeStrChoice", "", {}, {"soft"})),
            (WexoOFXValueList{V::str("soft")}));
  // A null inside the defaults reads as 0, just as a missing one does.
  EXPECT_EQ(WexoOFXPluginDialog::defaultValues(param("n", "OfxParamTypeDouble", "", {}, {nullptr})),
            (WexoOFXValueList{V::num(0)}));
}

TEST(OfxPluginDialog, panel_items_gather_choices_and_fold_enable_switches) {
  // Writes a layout as one string, so that row order, ids, kinds, members and folded switches are
  // compared at once. The part after the plus sign is the switch folded into that row.
  auto kinds = [](const std::vector<WexoOFXPluginDialog::PanelItem>& items) {
    std::string out;
    for (const auto& item : items) {
      out += std::to_string(item.id) + ":";
      switch (item.kind) {
        case Kind::numeric: out += "numeric"; break;
        case Kind::popups: out += "popups"; break;
        case Kind::check: out += "check"; break;
        case Kind::color: out += "color"; break;
        case Kind::text: out += "text"; break;
      }
      for (const auto& p : item.params) out += " " + p.name;
      if (item.toggle) out += " +" + item.toggle->name;
      out += ";";
    }
    return out;
  };
  struct Case {
    // Choices gather only while they are neighbours: mode and style share a row, but radius ends
    // it and shape starts another.
    std::vector<Param> params;
    // A switch folds into a numeric row when its label, less the trailing "Enabled" or "on",
    // begins the row's label as whole words. Case and repeated spaces are ignored, so "Edge
    // detail on" finds "edge detail", but "Glow" does not find "Glowing". With two candidates the
    // first is folded and the other keeps a check row. A bare "Enabled" has no base name to look
    // for.
    std::string expected;
  } cases[] = {
      {{param("mode", "OfxParamTypeChoice"), param("style", "OfxParamTypeStrChoice"), real("radius"),
        param("shape", "OfxParamTypeChoice")},
       "0:popups mode style;1:numeric radius;2:popups shape;"},
      {{toggle("ge", "Glow Enabled"), real("gr", {}, 0, "Glow Radius")}, "0:numeric gr +ge;"},
      {{toggle("ge", "Glow Enabled"), toggle("go", "Glow On"), real("gr", {}, 0, "Glow Radius")},
       "0:check go;1:numeric gr +ge;"},
      {{toggle("en", "Enabled"), real("gr", {}, 0, "Glow Radius")}, "0:check en;1:numeric gr;"},
      {{toggle("ge", "Glow Enabled"), real("g", {}, 0, "Glowing")}, "0:check ge;1:numeric g;"},
      {{toggle("ed", "Edge  detail on"), real("d", {}, 0, "edge detail")}, "0:numeric d +ed;"},
      {{param("c", "OfxParamTypeRGB"), param("s", "OfxParamTypeString"), param("k", "OfxParamTypeCustom")},
       "0:color c;1:text s;2:text k;"},
      // A switch naming a colour row keeps a row of its own.
      {{toggle("te", "Tint Enabled"), param("t", "OfxParamTypeRGB", "Tint")}, "0:color t;1:check te;"},
  };
  for (const Case& c : cases) EXPECT_EQ(kinds(WexoOFXPluginDialog::panelItems(c.params, std::nullopt)), c.expected);

  // The header switch comes out before pairing and is never folded.
  std::vector<Param> glow = {toggle("on", "Sharpen on"), toggle("en", "Enable"), real("a", {}, 0, "Sharpen amount")};
  // "Sharpen on" names the group itself, so it is taken as the header switch. "Enable" names
  // nothing and stays an ordinary check row.
  auto header = WexoOFXPluginDialog::groupToggle("Sharpen", glow);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->name, "on");
  // Without the header argument, "Sharpen on" would be free to fold into "Sharpen amount".
  EXPECT_EQ(kinds(WexoOFXPluginDialog::panelItems(glow, header)), "0:check en;1:numeric a;");
  // Parameters outside a named group have no header switch.
  EXPECT_FALSE(WexoOFXPluginDialog::groupToggle("", glow));
  EXPECT_EQ(WexoOFXPluginDialog::enableBaseName("Glow Enabled"), "Glow");
  EXPECT_FALSE(WexoOFXPluginDialog::enableBaseName("Enabled"));
  EXPECT_FALSE(WexoOFXPluginDialog::enableBaseName("Glow Strength"));
}

TEST(OfxPluginDialog, numeric_rows_read_their_ranges_and_labels) {
  Param unit = real("u");
  Param count = param("n", "OfxParamTypeInteger");
  count.minValues = std::vector<double>{0};
  count.maxValues = std::vector<double>{10};
  Param flat = param("f", "OfxParamTypeDouble");
  flat.minValues = std::vector<double>{5};
  flat.maxValues = std::vector<double>{5};
  Param wide = param("w", "OfxParamTypeDouble");
  wide.minValues = std::vector<double>{0};
  wide.maxValues = std::vector<double>{1000000};
  Param open = param("o", "OfxParamTypeDouble");
  Param centre = param("c", "OfxParamTypeDouble2D", "Center");
  // Deliberately uneven: component 1 has its own minimum of 10 but no maximum of its own, so it
  // takes the single 100.
  centre.minValues = std::vector<double>{0, 10};
  centre.maxValues = std::vector<double>{100};
  // Equal limits give no slider, and the field widens to 5 to 6 so that it is not empty. A range
  // of a million is too wide for a slider but still bounds the field. With no limits at all, the
  // field allows a million either way.
  struct Case {
    Param p;
    int index;
    bool slider;
    double lo, hi, step;
  } cases[] = {
      {unit, 0, true, 0, 1, 0.002},  {count, 0, true, 0, 10, 1},        {flat, 0, false, 5, 6, 0},
      {wide, 0, false, 0, 1000000, 0}, {open, 0, false, -1000000, 1000000, 0}, {centre, 1, true, 10, 100, 0.18},
  };
  for (const Case& c : cases) {
    auto slider = WexoOFXPluginDialog::sliderRange(c.p, c.index);
    EXPECT_EQ(slider.has_value(), c.slider) << c.p.name;
    auto field = WexoOFXPluginDialog::fieldRange(c.p, c.index);
    EXPECT_DOUBLE_EQ(field.first, c.lo) << c.p.name;
    EXPECT_DOUBLE_EQ(field.second, c.hi) << c.p.name;
    // A slider step is a five-hundredth of the range, 1 / 500 = 0.002 and (100 - 10) / 500 = 0.18,
    // but 1 for an integer. Without a slider it is 0.
    EXPECT_NEAR(WexoOFXPluginDialog::sliderStep(c.p, c.index), c.step, 1e-12) << c.p.name;
  }
  // Only parameters with several components get a suffix; a single one keeps its bare label.
  EXPECT_EQ(WexoOFXPluginDialog::componentLabel(centre, 0), "Center X");
  EXPECT_EQ(WexoOFXPluginDialog::componentLabel(centre, 1), "Center Y");
  EXPECT_EQ(WexoOFXPluginDialog::componentLabel(unit, 0), "u");
  // An infinite limit leaves no finite length to divide, so there is no slider.
  Param infinite = real("i");
  infinite.minValues = std::vector<double>{-INFINITY};
  EXPECT_FALSE(WexoOFXPluginDialog::sliderRange(infinite, 0));
}

TEST(OfxPluginDialog, the_dictionary_holds_edits_bypasses_and_mixes) {
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  Rig rig;
  Param glowOn = toggle("glowOn", "Glow Enabled", {"Glow"}, 1);
  Param radius = real("radius", {"Glow"}, 0.5, "Radius");
  Param count = param("count", "OfxParamTypeInteger", "Count", {}, {1});
  Param name = param("name", "OfxParamTypeString", "Name", {}, {"x"});
  Param shadeAmount = real("shade", {"Shade"}, 0.1, "Amount");
  rig.sessions["org.a"] = {count, name, glowOn, radius, shadeAmount};
  auto dialog = rig.make();
  dialog->appeared();
  ASSERT_EQ(dialog->selected(), "org.a");
  // Parameters the user has not touched are not sent.
  EXPECT_EQ(dialog->parameterDictionary(), nlohmann::json::object());

  // An integer component is rounded, so 2.6 goes out as 3.0.
  dialog->setComponentNumber(count, 0, 2.6);
  dialog->setText(name, "abc");
  // Mixes are set in percent and sent as fractions.
  dialog->setMix(37);
  auto dict = dialog->parameterDictionary();
  EXPECT_EQ(dict["count"], nlohmann::json::array({3.0}));
  EXPECT_EQ(dict["name"], nlohmann::json::array({"abc"}));
  EXPECT_EQ(dict["wexo.mix"], nlohmann::json::array({0.37}));

  // Mixed and bypassed: sent bypassed only, the edit at its baseline.
  dialog->setComponentNumber(radius, 0, 0.9);
  dialog->setSectionMix("Glow", 50);
  dialog->setSectionMix("Shade", 20);
  // The section keeps its mix of 20 in the dialog. Only what is sent changes: no mix, and shade at
  // its default of 0.1 although it was never edited.
  dialog->setBypassed("Shade", true);
  dict = dialog->parameterDictionary();
  EXPECT_EQ(dict["wexo.section_mix.Glow"], nlohmann::json::array({0.5}));
  EXPECT_FALSE(dict.contains("wexo.section_mix.Shade"));
  EXPECT_EQ(dict["shade"], nlohmann::json::array({0.1}));
  ASSERT_EQ(dict["wexo.section_mix"].size(), 1u);
  // The list form names the parameters the mix covers, in session order, and under "off" the
  // switch that turns the section off.
  EXPECT_EQ(dict["wexo.section_mix"][0],
            (nlohmann::json{{"key", "Glow"}, {"mix", 0.5}, {"params", {"glowOn", "radius"}}, {"off", "glowOn"}}));
  // The edits above restarted one 80 ms delay, so the last line describes the state that dict was
  // read from.
  clock.advance(std::chrono::milliseconds(80));
  ASSERT_FALSE(rig.lines.empty());
  EXPECT_EQ(rig.lines.back(), "panel org.a: preview with " + std::to_string(dict.size()) +
                                  " parameter(s) to the engine, bypassed section(s): Shade, section mix: Glow = 50 % | Shade = 20 %");  // the summary ignores bypasses

  // A switched-off section sends no mix; the empty section never does.
  dialog->setToggle(glowOn, false);
  dialog->setSectionMix("", 10);
  dict = dialog->parameterDictionary();
  EXPECT_FALSE(dict.contains("wexo.section_mix"));
  EXPECT_EQ(dict["glowOn"], nlohmann::json::array({0.0}));

  // The mix is rounded and kept within 0 to 100: 100.4 gives 100, -3 gives 0 and 49.5 gives 50.
  dialog->setMix(100.4);
  EXPECT_EQ(dialog->mix(), 100);
  dialog->setMix(-3);
  EXPECT_EQ(dialog->mix(), 0);
  dialog->setMix(49.5);
  EXPECT_EQ(dialog->mix(), 50);
  dialog->setSectionMix("Glow", 100.4);
  EXPECT_EQ(dialog->sectionMix("Glow"), 100);
  // A full mix is stored as no entry at all, and reading a section without an entry gives 100.
  // Setting 100.4 therefore erases the earlier 50.
  EXPECT_FALSE(dialog->sectionMixes().count("Glow"));
  dialog->setSectionMix("Glow", -5);
  EXPECT_EQ(dialog->sectionMix("Glow"), 0);
}

TEST(OfxPluginDialog, an_edit_switches_its_section_back_on_and_live_edits_reach_the_session) {
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  Rig rig;
  Param glowOn = toggle("glowOn", "Glow Enabled", {"Glow"}, 0);
  Param radius = real("radius", {"Glow"}, 0.5, "Radius");
  Param mode = param("mode", "OfxParamTypeChoice", "Mode", {}, {0});
  mode.options = {"Low", "High"};
  rig.sessions["org.a"] = {mode, glowOn, radius};
  auto dialog = rig.make();
  dialog->appeared();
  dialog->setBypassed("Glow", true);
  // Cleared so that the checks below see only what the next edit logs.
  rig.lines.clear();

  // One edit inside a switched-off, bypassed section does three things: it stores the value, lifts
  // the bypass and turns the section's switch on.
  dialog->setComponentNumber(radius, 0, 0.75);
  EXPECT_TRUE(dialog->bypassedGroups().empty());
  EXPECT_TRUE(dialog->toggleOn(glowOn));
  EXPECT_EQ(rig.edits, std::vector<std::string>{"glowOn=[1.0]"});  // the real isn't live, the switch is
  EXPECT_TRUE(rig.logged("panel org.a: section \u201CGlow\u201D re-enabled by an edit of radius"));
  EXPECT_TRUE(rig.logged("panel org.a: glowOn switched ON by an edit of radius (section \u201CGlow\u201D)"));
  // The log writes whole numbers without a fraction, [1], where the recorded JSON has [1.0].
  EXPECT_TRUE(rig.logged("panel org.a: glowOn \u2190 [1] \u2014 no live session, kept locally"));

  // Writing what a component holds does nothing.
  rig.edits.clear();
  rig.lines.clear();
  dialog->setComponentNumber(radius, 0, 0.75);
  EXPECT_TRUE(rig.edits.empty());
  EXPECT_TRUE(rig.lines.empty());

  // Editing the switch itself never turns it back on.
  dialog->setToggle(glowOn, false);
  EXPECT_FALSE(dialog->toggleOn(glowOn));

  // A choice goes to the session, whose answer is adopted and re-checked.
  Param fewer = mode;
  fewer.options = {"Low"};
  Param fresh = real("fresh", {}, 0.3);
  // The answer replaces the whole parameter list, so the unchanged parameters have to be in it
  // too. The new one enters with its default of 0.3, and the earlier edit of radius is kept.
  rig.refreshed = {fewer, glowOn, radius, fresh};
  // Index 1 was valid when picked, but the answer has one option left, so the pick is dropped.
  dialog->setChoiceIndex(mode, 1);
  EXPECT_EQ(rig.edits.back(), "mode=[1.0]");
  // Whether the entry is gone or holds another value does not matter here; count comes first
  // because at throws on a missing key.
  EXPECT_FALSE(dialog->values().count("mode") && dialog->values().at("mode")[0].number == 1);
  EXPECT_EQ(dialog->values().at("fresh"), (WexoOFXValueList{V::num(0.3)}));
  EXPECT_EQ(dialog->values().at("radius"), (WexoOFXValueList{V::num(0.75)}));
  EXPECT_TRUE(rig.logged("panel: the pick for mode (index 1) is outside the refreshed list of 1 option(s) \u2014 "
                         "dropped back to the plug-in's own value"));
}

TEST(OfxPluginDialog, choices_read_and_write_their_index) {
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  Rig rig;
  Param shape = param("shape", "OfxParamTypeStrChoice", "Shape", {}, {"soft"});
  shape.options = {"Soft", "Hard", "Round", "Square"};
  // Shorter than options on purpose: indexes 2 and 3 have a label but no value.
  shape.enumValues = {"soft", "hard"};
  Param mode = param("mode", "OfxParamTypeChoice", "Mode", {}, {1.6});
  mode.options = {"a", "b", "c", "d"};
  rig.sessions["org.a"] = {shape, mode};
  auto dialog = rig.make();
  dialog->appeared();
  // The index comes from rounding the number, 1.6 to 2 and 2.5 to 3. Text in a numeric choice
  // reads as index 0.
  EXPECT_EQ(dialog->choiceIndex(mode), 2);
  dialog->setComponent(mode, 0, V::num(2.5));
  EXPECT_EQ(dialog->choiceIndex(mode), 3);
  dialog->setComponent(mode, 0, V::str("x"));
  EXPECT_EQ(dialog->choiceIndex(mode), 0);
  // A pick stores the value from enumValues where there is one, so 1 gives "hard". Beyond that
  // list the label itself is stored, so 3 gives "Square".
  struct Case {
    int pick;
    std::string stored;
  } cases[] = {{1, "hard"}, {3, "Square"}, {5, ""}, {0, "soft"}};
  for (const Case& c : cases) {
    dialog->setChoiceIndex(shape, c.pick);
    EXPECT_EQ(dialog->currentValues(shape)[0], V::str(c.stored)) << c.pick;
  }
  dialog->setComponent(shape, 0, V::str("hard"));
  EXPECT_EQ(dialog->choiceIndex(shape), 1);
  // Text that is not among the values falls back to the first option.
  dialog->setComponent(shape, 0, V::str("c"));
  EXPECT_EQ(dialog->choiceIndex(shape), 0);
}

TEST(OfxPluginDialog, colour_rows_show_clamped_colours_and_opacity) {
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  Rig rig;
  Param tint = param("tint", "OfxParamTypeRGBA", "Tint", {}, {1, 1, 1, 0.25});
  rig.sessions["org.a"] = {tint};
  auto dialog = rig.make();
  dialog->appeared();
  EXPECT_EQ(dialog->opacityShown(tint), 25);
  // Opacity is shown as a whole percentage within 0 to 100: 0.333 gives 33, 2 gives 100 and -1
  // gives 0. Text in that component counts as 0.
  struct Case {
    WexoOFXValueList stored;
    int opacity;
  } cases[] = {{{V::num(1), V::num(1), V::num(1), V::num(0.333)}, 33},
               {{V::num(1), V::num(1), V::num(1)}, 100},
               {{V::num(1), V::num(1), V::num(1), V::num(2)}, 100},
               {{V::num(1), V::num(1), V::num(1), V::num(-1)}, 0},
               {{V::num(1), V::num(1), V::num(1), V::str("a")}, 0}};
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.stored.size(); ++i) dialog->setComponent(tint, static_cast<int>(i), c.stored[i]);
    if (c.stored.size() == 3) {
      // A list shorter than four components comes only from a plug-in.
      Param three = tint;
      // Even with three declared defaults, padding to the type gives four, so this row checks the
      // padding and leaves the shown opacity alone.
      three.defaultValues = {1, 1, 1};
      EXPECT_EQ(WexoOFXPluginDialog::defaultValues(three).size(), 4u);
      continue;
    }
    EXPECT_EQ(dialog->opacityShown(tint), c.opacity);
  }
  // Setting clamps as well: 150 percent is stored as 1.
  dialog->setOpacity(tint, 150);
  EXPECT_EQ(dialog->currentValues(tint)[3], V::num(1));
  dialog->setOpacity(tint, 0);
  EXPECT_EQ(dialog->currentValues(tint)[3], V::num(0));
  // Values outside 0 to 1 are clamped for display, 1.5 to 1 and -0.2 to 0, while blue stays at its
  // default of 1.
  dialog->setComponent(tint, 0, V::num(1.5));
  dialog->setComponent(tint, 1, V::num(-0.2));
  EXPECT_EQ(dialog->colourShown(tint), (std::array<double, 3>{1, 0, 1}));
  EXPECT_TRUE(dialog->paramDiffers(tint));
  const int epoch = dialog->revertEpoch();
  dialog->revertParam(tint);
  EXPECT_FALSE(dialog->paramDiffers(tint));
  // The counter rises once for each component reverted, including blue, which already held its
  // default.
  EXPECT_EQ(dialog->revertEpoch(), epoch + 4);
}

TEST(OfxPluginDialog, reverts_restore_the_defaults_and_the_sections) {
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  Rig rig;
  Param centre = param("centre", "OfxParamTypeDouble2D", "Center", {"Glow"}, {0.5, 0.5});
  Param enable = toggle("centreOn", "Center Enabled", {"Glow"}, 1);
  rig.sessions["org.a"] = {centre, enable};
  auto dialog = rig.make();
  dialog->appeared();
  dialog->setComponentNumber(centre, 1, 0.9);
  EXPECT_FALSE(dialog->componentDiffers(centre, 0));
  EXPECT_TRUE(dialog->componentDiffers(centre, 1));
  const int epoch = dialog->revertEpoch();
  // Component 1 goes back alone and the counter rises by one. The folded switch belongs to
  // component 0, as the next step shows.
  dialog->revertComponent(centre, 1, enable);
  EXPECT_FALSE(dialog->isModified());
  EXPECT_EQ(dialog->revertEpoch(), epoch + 1);

  dialog->setToggle(enable, false);
  EXPECT_TRUE(dialog->isModified());
  dialog->revertComponent(centre, 0, enable);  // component 0 takes the folded switch back too
  EXPECT_TRUE(dialog->toggleOn(enable));

  dialog->setComponentNumber(centre, 0, 0.1);
  dialog->setBypassed("Glow", true);
  dialog->setBypassed("Other", true);
  // Takes back the values and the bypass of this section only, so the bypass of "Other" stays.
  dialog->revertSection("Glow", {centre, enable});
  EXPECT_FALSE(dialog->isModified());
  EXPECT_EQ(dialog->bypassedGroups(), std::set<std::string>{"Other"});

  dialog->setComponentNumber(centre, 0, 0.2);
  dialog->setMix(20);
  dialog->setSectionMix("Glow", 40);
  dialog->revertAll();
  // A revert writes the defaults as values, so being modified depends on comparing them with the
  // defaults, not on whether any values are stored.
  EXPECT_FALSE(dialog->isModified());
  EXPECT_EQ(dialog->mix(), 100);
  EXPECT_TRUE(dialog->sectionMixes().empty());
  EXPECT_TRUE(dialog->bypassedGroups().empty());
  EXPECT_EQ(dialog->parameterDictionary().size(), 2u);  // the reverts are kept as values
}

TEST(OfxPluginDialog, previews_wait_render_a_draft_then_a_viewport_pass) {
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  Rig rig;
  Param amount = real("amount", {}, 0.25);
  rig.sessions["org.a"] = {amount};
  // Renders stay in progress until the test calls their stored callback, so the steps between
  // start and end can be checked.
  rig.holdPreviews = true;
  auto dialog = rig.make();
  dialog->appeared();
  EXPECT_TRUE(rig.previews.empty());
  // The delay is 80 ms: nothing at 79, the draft at 80.
  clock.advance(std::chrono::milliseconds(79));
  EXPECT_TRUE(rig.previews.empty());
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(rig.previews.size(), 1u);
  EXPECT_EQ(rig.previews[0].second, WexoOFXPluginDialog::kDraft);
  EXPECT_EQ(dialog->renderingCount(), 1);
  // While previews are held, each request adds to both lists, so a callback has the same index as
  // its preview.
  rig.pendingPreviews[0]();
  EXPECT_EQ(dialog->renderingCount(), 0);
  // The viewport pass follows 400 ms after the draft has finished, not after it was started.
  clock.advance(std::chrono::milliseconds(399));
  EXPECT_EQ(rig.previews.size(), 1u);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(rig.previews.size(), 2u);
  EXPECT_EQ(rig.previews[1].second, WexoOFXPluginDialog::kViewport);
  rig.pendingPreviews[1]();

  // A burst renders its last state once; an edit during a render drops the
  // render's second pass, and the count stays balanced.
  dialog->setComponentNumber(amount, 0, 0.3);
  // The second edit restarts the delay. Otherwise the first would have fired halfway through the
  // next 80 ms and there would be two previews, not one.
  clock.advance(std::chrono::milliseconds(40));
  dialog->setComponentNumber(amount, 0, 0.4);
  clock.advance(std::chrono::milliseconds(80));
  ASSERT_EQ(rig.previews.size(), 3u);
  EXPECT_EQ(rig.previews[2].first["amount"], nlohmann::json::array({0.4}));
  // Made while the third render is still open: its end lowers the count but starts no viewport
  // pass, and the next preview is a draft of the new value.
  dialog->setComponentNumber(amount, 0, 0.5);
  rig.pendingPreviews[2]();
  EXPECT_EQ(dialog->renderingCount(), 0);
  clock.advance(std::chrono::milliseconds(80));
  ASSERT_EQ(rig.previews.size(), 4u);
  EXPECT_EQ(rig.previews[3].second, WexoOFXPluginDialog::kDraft);
  rig.pendingPreviews[3]();

  // Preview off: nothing renders and the canvas is cleared; on again renders.
  const int resets = rig.resets;
  // This also drops the viewport pass that was due after the fourth render, since the count is
  // still four a full second later. The choice is saved in the defaults.
  dialog->setPreviewOn(false);
  EXPECT_EQ(rig.resets, resets + 1);
  EXPECT_FALSE(WexoOFXPluginDialog::previewEnabledDefault(rig.defaults));
  dialog->setComponentNumber(amount, 0, 0.6);
  clock.advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(rig.previews.size(), 4u);
  dialog->setPreviewOn(true);
  clock.advance(std::chrono::milliseconds(80));
  EXPECT_EQ(rig.previews.size(), 5u);
  rig.pendingPreviews[4]();

  // Apply cancels what is pending and hands over the dictionary.
  dialog->setComponentNumber(amount, 0, 0.7);
  // Called before the 80 ms are over, so the value handed over, 0.7, was never previewed.
  dialog->apply();
  clock.advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(rig.previews.size(), 5u);
  ASSERT_EQ(rig.applied.size(), 1u);
  EXPECT_EQ(rig.applied[0].first, "org.a");
  EXPECT_EQ(rig.applied[0].second["amount"], nlohmann::json::array({0.7}));
}

TEST(OfxPluginDialog, the_selection_follows_the_scan_and_drops_stale_sessions) {
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  Rig rig;
  rig.sessions["org.a"] = {real("a")};
  rig.sessions["org.b"] = {real("b")};

  // An unknown or absent starting choice falls back to the first plug-in, unless the dialog is
  // locked to it. A locked dialog then selects nothing and cannot be applied.
  struct Case {
    std::optional<std::string> initial;
    bool locked;
    std::optional<std::string> selected;
  } cases[] = {{std::nullopt, false, "org.a"}, {"org.b", false, "org.b"}, {"org.gone", false, "org.a"},
               {"org.b", true, "org.b"},       {"org.gone", true, std::nullopt}};
  for (const Case& c : cases) {
    auto dialog = rig.make(c.initial, c.locked);
    // Holds for the later dialogs as well: scanning ends in appeared(), even when the rig has
    // already scanned.
    EXPECT_TRUE(dialog->scanning());
    dialog->appeared();
    EXPECT_FALSE(dialog->scanning());
    EXPECT_EQ(dialog->selected(), c.selected) << c.initial.value_or("-") << c.locked;
    EXPECT_EQ(dialog->applyDisabled(), !c.selected);
  }
  EXPECT_EQ(rig.scans, 1);  // later dialogs reuse the first scan

  // A session answer for a plug-in no longer selected is dropped.
  auto dialog = rig.make();
  dialog->appeared();
  // Set only now, so that the first session is loaded and the two selections below both leave
  // their work waiting.
  rig.holdBackground = true;
  dialog->select("org.b");
  dialog->select("org.a");
  EXPECT_TRUE(dialog->loadingParams());
  // Runs the held work for org.b as well as org.a, in the order it was queued. Only the parameters
  // of org.a may end up in the dialog.
  rig.release();
  EXPECT_FALSE(dialog->loadingParams());
  ASSERT_EQ(dialog->params().size(), 1u);
  EXPECT_EQ(dialog->params()[0].name, "a");

  // Cancel with Alt held reloads the session; without, it cancels.
  rig.holdBackground = false;
  dialog->setComponentNumber(dialog->params()[0], 0, 0.5);
  dialog->setOptionHeld(true);
  dialog->cancelOrRevert();
  // The reload throws the edit away instead of storing the default as a value, unlike revertAll.
  EXPECT_TRUE(dialog->values().empty());
  EXPECT_EQ(rig.cancels, 0);
  dialog->setOptionHeld(false);
  dialog->cancelOrRevert();
  EXPECT_EQ(rig.cancels, 1);
  const int ends = rig.ends;
  // Closing ends the open session exactly once.
  dialog->dialogDisappeared();
  EXPECT_EQ(rig.ends, ends + 1);
}

TEST(OfxPluginDialog, sections_collapse_per_plugin_and_size_the_list) {
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  Rig rig;
  rig.sessions["org.a"] = {real("x"), param("c", "OfxParamTypeDouble2D", "C", {"Glow"}),
                           real("y", {"Glow", "Advanced"})};
  auto dialog = rig.make();
  dialog->appeared();
  auto sections = dialog->sections();
  ASSERT_EQ(sections.size(), 3u);
  // The key joins the whole group path, so that sections with the same last name stay apart; the
  // title is the last name only.
  EXPECT_EQ(sections[2].key, "Glow \u25B8 Advanced");
  EXPECT_EQ(sections[2].title, "Advanced");
  // A one-component row counts 32, a two-component row 60, and a titled section adds 11 + 26 = 37.
  // The section without a group adds no header, which makes 198 in all.
  EXPECT_EQ(dialog->estimatedListHeight().first, 32 + 11 + 26 + 60 + 11 + 26 + 32);
  dialog->setAllGroups(false);
  EXPECT_EQ(dialog->estimatedListHeight().first, 160);  // 32 + 37 + 37, raised to the least
  // The section without a group is not among the collapsed ones, which is why its row still counts
  // above.
  EXPECT_EQ(WexoOFXPluginDialog::loadCollapsedGroups(rig.defaults, "org.a"),
            (std::set<std::string>{"Glow", "Glow \u25B8 Advanced"}));
  EXPECT_EQ(rig.defaults.get_json("WexoOFXCollapsedGroups.org.a"), nlohmann::json({"Glow", "Glow \u25B8 Advanced"}));
  // Collapsed sections are kept for each plug-in: org.b starts with none, and going back to org.a
  // restores its two.
  dialog->select("org.b");
  EXPECT_TRUE(dialog->collapsedGroups().empty());
  dialog->select("org.a");
  EXPECT_EQ(dialog->collapsedGroups().size(), 2u);
  dialog->setExpanded("Glow", true);
  EXPECT_EQ(WexoOFXPluginDialog::loadCollapsedGroups(rig.defaults, "org.a"),
            std::set<std::string>{"Glow \u25B8 Advanced"});
  // Stored text where a list is expected reads as nothing collapsed.
  rig.defaults.set("WexoOFXCollapsedGroups.org.b", "Glow");
  EXPECT_TRUE(WexoOFXPluginDialog::loadCollapsedGroups(rig.defaults, "org.b").empty());
  // Likewise, a setting that is not a boolean reads as the default, which is on.
  rig.defaults.set("WexoOFXPreviewEnabled", "no");
  EXPECT_TRUE(WexoOFXPluginDialog::previewEnabledDefault(rig.defaults));
}

}  // namespace brenlow
