// Script parameters, the script library and the runs of its scripts through
// a window's engine: on the vector master and on a raster paths scene.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/scripts/WexoScriptParams.h"
#include "Brenlow/models/scripts/WexoScriptParamsForm.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/layer.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

// The added newline makes a single declaration a complete source line. The vector comes back by
// value, so callers that keep parse(...)[0] in a local hold their own copy and not a reference
// into a dead temporary.
std::vector<WexoScriptParam> parse(const std::string& line) { return parseScriptParams(line + "\n"); }

TEST(ScriptParams, DeclarationsTable) {
  // A row with count 0 is a line that must not be taken as a declaration, and its remaining
  // columns are placeholders that the loop below skips. The rows that declare something also pin
  // the fallbacks: an empty label becomes the key, an unknown boolean becomes "false", a number
  // without a default becomes "0".
  struct Case {
    const char* line;
    std::size_t count;
    const char* key;
    WexoScriptParamKind kind;
    const char* label;
    const char* defaultValue;
  } cases[] = {
      {"// @param count | Copies | integer | 3 | 1..10", 1, "count", WexoScriptParamKind::integer, "Copies", "3"},
      {" * @param mode | Mode | menu | FAST | fast, slow,", 1, "mode", WexoScriptParamKind::choice, "Mode", "FAST"},
      {"/* @param title | Title */", 1, "title", WexoScriptParamKind::string, "Title", ""},
      {"//@param a|b", 1, "a", WexoScriptParamKind::string, "b", ""},
      {"// @param 2x | Scale", 0, "", WexoScriptParamKind::string, "", ""},
      {"// @param | Name", 0, "", WexoScriptParamKind::string, "", ""},
      {"// @param flip | Flip | bool | Yes", 1, "flip", WexoScriptParamKind::boolean, "Flip", "true"},
      {"// @param flip | Flip | bool | maybe", 1, "flip", WexoScriptParamKind::boolean, "Flip", "false"},
      {"// @param r | Radius | float | | ..10", 1, "r", WexoScriptParamKind::number, "Radius", "0"},
      {"// @param t | Title | text", 1, "t", WexoScriptParamKind::string, "Title", ""},
      {" * @param {string} name The name", 0, "", WexoScriptParamKind::string, "", ""},
      {"var x = 1; // @param a | A", 0, "", WexoScriptParamKind::string, "", ""},
      {"// @params a | A", 0, "", WexoScriptParamKind::string, "", ""},
      {"@param a | A", 0, "", WexoScriptParamKind::string, "", ""},
      {"// @param k || number", 1, "k", WexoScriptParamKind::number, "k", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<WexoScriptParam> params = parse(c.line);
    // This has to be an ASSERT: on a wrong count the test stops here instead of indexing an empty
    // vector below.
    ASSERT_EQ(params.size(), c.count);
    if (!c.count) continue;
    EXPECT_EQ(params[0].key, c.key);
    EXPECT_EQ(params[0].kind, c.kind);
    EXPECT_EQ(params[0].label, c.label);
    EXPECT_EQ(params[0].defaultValue, c.defaultValue);
  }
  // The trailing comma in the menu list adds no empty third option. The default stays "FAST" as it
  // was typed; matching it to the option's own spelling is left to scriptArgValue.
  EXPECT_EQ(parse(" * @param mode | Mode | menu | FAST | fast, slow,")[0].options,
            (std::vector<std::string>{"fast", "slow"}));
  // A range may be open on one side: "..10" sets just a maximum, while a lone "5" is read as a
  // minimum and not as a maximum or an exact value.
  std::vector<WexoScriptParam> r = parse("// @param r | Radius | float | | ..10");
  EXPECT_FALSE(r[0].minValue);
  EXPECT_EQ(r[0].maxValue, 10);
  r = parse("// @param r | Radius | float | | 5");
  EXPECT_EQ(r[0].minValue, 5);
  EXPECT_FALSE(r[0].maxValue);

  // Twenty-five different keys are declared and twenty are kept, in source order. The index counts
  // from zero, so the last one kept, p19, has index 19.
  std::string many;
  for (int i = 0; i < 25; ++i) many += "// @param p" + std::to_string(i) + " | P\n";
  many += "// @param p0 | again\n";
  std::vector<WexoScriptParam> twenty = parseScriptParams(many);
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_EQ(twenty.back().index, 19);
}

TEST(ScriptParams, ConversionsAndTheArgumentsLine) {
  const WexoScriptParam copies = parse("// @param count | Copies | integer | 3 | 1..10")[0];
  // The rows point at the parameters instead of copying them, so each WexoScriptParam has to be a
  // local that outlives the table.
  struct Case {
    const WexoScriptParam* param;
    const char* entered;
    nlohmann::json sent;
  };
  const WexoScriptParam mode = parse("// @param mode | Mode | menu | FAST | fast, slow")[0];
  // The range is deliberately upside down. An entry of 5 is first raised to the minimum 10 and
  // then cut to the maximum 0, so the upper limit is applied last and wins.
  const WexoScriptParam inverted = parse("// @param x | X | number | 1 | 10..0")[0];
  const WexoScriptParam plain = parse("// @param v | V | number | 2")[0];
  const WexoScriptParam flip = parse("// @param flip | Flip | bool | yes")[0];
  // Integers round half away from zero before they are clamped: 2.5 gives 3, and -2.5 ends at the
  // minimum 1. Text that cannot be read falls back to the default, so "abc" gives 3. Menu entries
  // match without regard to case and are sent in the option's spelling, also when the default
  // "FAST" steps in for "other". A decimal comma is accepted, so "1,5" is 1.5.
  const Case cases[] = {
      {&copies, "2.5", 3},        {&copies, "50", 10},   {&copies, "abc", 3},       {&copies, "-2.5", 1},
      {&mode, "SLOW", "slow"},    {&mode, "other", "fast"}, {&inverted, "5", 0},    {&plain, "1,5", 1.5},
      {&plain, " 1e3 ", 1000.0},  {&flip, "maybe", true}, {&flip, "off", false},
  };
  for (const Case& c : cases) {
    // The expected side is a JSON value, and JSON numbers compare by value, so the check does not
    // tell an integer 3 from 3.0.
    EXPECT_EQ(scriptArgValue(c.entered, *c.param), c.sent) << c.entered;
  }
  const std::vector<WexoScriptParam> params = parseScriptParams(
      "// @param count | Copies | integer | 3 | 1..10\n// @param name | Name | string | x\n");
  // The answers travel in a comment line added after the script, with everything outside ASCII
  // escaped. The escape matters for U+2028: JavaScript treats it as a line end, so a raw one would
  // close the comment and leave the rest of the JSON to be parsed as code.
  const std::string out = injectScriptArgs("run();\n", params, {"4", "caf\u00e9 \u2028"});
  EXPECT_EQ(out, "run();\n\n//__Wexo_JSX_ARGS__:{\"count\":4,\"name\":\"caf\\u00e9 \\u2028\"}\n");
  // Without entered values the source comes back unchanged, although the script does declare
  // parameters.
  EXPECT_EQ(injectScriptArgs("run();", params, {}), "run();");
  // JSON has no way to write infinity, so a value that reads as "inf" yields no arguments line at
  // all and the script is left as it was.
  const std::vector<WexoScriptParam> infinite = parseScriptParams("// @param v | V | number | inf\n");
  EXPECT_EQ(injectScriptArgs("run();", infinite, {"inf"}), "run();");

  // A missing value and a JSON null both mean that there is nothing to show. A string is shown
  // bare, without its JSON quotes, while other values are shown as their JSON text.
  EXPECT_EQ(scriptValueText(std::nullopt), std::nullopt);
  EXPECT_EQ(scriptValueText(nlohmann::json()), std::nullopt);
  EXPECT_EQ(scriptValueText(nlohmann::json::array({1, 2})), "[1,2]");
  EXPECT_EQ(scriptValueText(nlohmann::json(false)), "false");
  EXPECT_EQ(scriptValueText(nlohmann::json(2.5)), "2.5");
  EXPECT_EQ(scriptValueText(nlohmann::json("s")), "s");
}

TEST(ScriptParams, DialogTextsAndStepper) {
  EXPECT_EQ(script_params_count_line(1), "This script asks for 1 parameter.");
  EXPECT_EQ(script_params_count_line(3), "This script asks for 3 parameters.");
  const WexoScriptParam none = parse("// @param v | V | number | 0")[0];
  const WexoScriptParam unit = parse("// @param v | V | number | 0 | 0..1")[0];
  const WexoScriptParam capped = parse("// @param v | V | number | 0 | ..2.5")[0];
  const WexoScriptParam inverted = parse("// @param v | V | number | 0 | 10..0")[0];
  const WexoScriptParam integer = parse("// @param v | V | integer | 7")[0];
  EXPECT_EQ(script_param_range_hint(none), "");
  EXPECT_EQ(script_param_range_hint(unit), "0 \u2013 1");
  EXPECT_EQ(script_param_range_hint(capped), "max 2.5");
  // A parameter without limits still needs finite ends for the stepper, and gets plus and minus
  // one million.
  EXPECT_EQ(script_param_stepper_range(none), std::make_pair(-1000000.0, 1000000.0));
  // For the inverted range 10..0 the stepper keeps the minimum and puts the maximum one above it,
  // which gives a usable 10..11.
  EXPECT_EQ(script_param_stepper_range(inverted), std::make_pair(10.0, 11.0));
  // Stepping clamps by the declared limits, not by the repaired stepper range: with 10..0 the
  // upper limit again has the last word, so the result is 0 and not 10 or 11.
  EXPECT_EQ(script_param_step("5", inverted, 1), "0");
  // An integer parameter ends on a whole number, so 2.5 stepped by one gives 4.
  EXPECT_EQ(script_param_step("2.5", integer, 1), "4");
  // Unreadable text steps from the declared default: 7 plus 1 is 8.
  EXPECT_EQ(script_param_step("abc", integer, 1), "8");
  EXPECT_EQ(script_param_step("2", none, 1), "3");
  // A number parameter keeps its fraction when stepped, so 0.5 becomes 1.5 and is not snapped to a
  // whole number.
  EXPECT_EQ(script_param_step("0.5", none, 1), "1.5");
}

class ScriptLibrary : public ::testing::Test {
 protected:
  // Both overrides have to be set before the first reload, so that the model lists and changes
  // files in the temporary directory and not in the real script folders.
  void SetUp() override {
    platform::mark_main_thread();
    fs::create_directories(demo);
    fs::create_directories(user);
    vm.demoFolderOverride = demo;
    vm.userFolderOverride = user;
  }
  // The stream is a temporary that is closed at the end of the statement, so the text is on disk
  // before the caller goes on to reload or import.
  void touch(const fs::path& p, const std::string& text = "1") { std::ofstream(p) << text; }
  korvi::testing::TempDir dir;
  // Members are initialised in the order they are declared, so dir has to stay above the two paths
  // built from it. The model comes last and is therefore destroyed before the directory it works
  // in.
  fs::path demo = dir / "demo", user = dir / "user";
  WexoScriptsVM vm;
};

TEST_F(ScriptLibrary, ListsBothFoldersInFileManagerOrder) {
  // The names cover the listing rules: 9 sorts before 10 by number, an upper-case extension counts
  // as a script, and notes.txt is left out.
  for (const char* name : {"Script 10.jsx", "Script 9.jsx", "TOOL.JSX", "notes.txt", "duplicate-selection.jsx"}) {
    touch(user / name);
  }
  touch(demo / "duplicate-selection.jsx");
  // A script in a subfolder must not show up, since the listing does not go into folders.
  fs::create_directories(user / "sub");
  touch(user / "sub" / "inner.jsx");
  vm.reload();
  std::vector<std::string> names;
  // The star marks a demo script, which makes the two files of the same name distinguishable in
  // the expected order: the demo one comes first.
  for (const WexoScript& s : vm.scripts) names.push_back(s.url.filename().string() + (s.builtin ? "*" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"duplicate-selection.jsx*", "duplicate-selection.jsx", "Script 9.jsx",
                                             "Script 10.jsx", "TOOL.JSX"}));
  // With nothing selected before, reload picks the first script of the list.
  EXPECT_EQ(vm.selection, vm.scripts.front().url);
  // The shown name drops the extension and a leading number such as "02_", turns '-' and '_' into
  // spaces and raises the first letter of each word. Capitals inside a word do not split it, so
  // "myScript" becomes "MyScript".
  EXPECT_EQ((WexoScript{"x/duplicate-selection.jsx", false}.displayName()), "Duplicate Selection");
  EXPECT_EQ((WexoScript{"x/02_fit_artboard.js", false}.displayName()), "Fit Artboard");
  EXPECT_EQ((WexoScript{"x/myScript.jsx", false}.displayName()), "MyScript");
  // A script is found by its shown name, its bare file name or its full file name, in any case.
  // When a demo script and a user script share the name, the demo one is returned.
  for (const char* query : {"Duplicate Selection", "duplicate-selection", "DUPLICATE-SELECTION.JSX"}) {
    ASSERT_TRUE(vm.find(query)) << query;
    EXPECT_TRUE(vm.find(query)->builtin);
  }
  EXPECT_FALSE(vm.find("  "));
}

// Rename Script: a demo script is refused without a dialog; the dialog
// keeps Rename off for a blank name, closes before anything happens, and
// the outcome reaches the status line (and, refused, the alert).
TEST_F(ScriptLibrary, rename_script_asks_for_a_name_and_reports_the_outcome) {
  touch(demo / "mirror.jsx");
  touch(user / "tidy up.js");
  touch(user / "taken.js");
  vm.reload();
  std::shared_ptr<WexoScriptRenameDialog> dialog;
  int closes = 0;
  std::vector<std::pair<std::string, std::string>> alerts;
  // The presenter receives the dialog and returns the function that closes it. Keeping the dialog
  // in a local lets the test act as the user, and the counter shows how often and when it was
  // closed.
  vm.presentRenameDialog = [&](std::shared_ptr<WexoScriptRenameDialog> d) {
    dialog = std::move(d);
    return std::function<void()>([&] { ++closes; });
  };
  vm.presentRenameAlert = [&](const std::string& message, const std::string& reason) {
    alerts.emplace_back(message, reason);
  };
  // An ASSERT inside a lambda leaves just the lambda, so a failed selection is reported but does
  // not end the test.
  const auto select = [&](const fs::path& p) {
    vm.selection = p;
    ASSERT_TRUE(vm.selectedScript()) << p;
  };

  select(demo / "mirror.jsx");
  vm.beginRename();
  // No dialog has been handed over yet, which shows that the refusal comes before the presenter is
  // called.
  EXPECT_FALSE(dialog);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].first, "The script was not renamed");
  EXPECT_EQ(alerts[0].second, "Demo scripts are built into the app and cannot be renamed. Only imported scripts can.");
  EXPECT_EQ(vm.output, "\u274c " + alerts[0].second);

  select(user / "tidy up.js");
  vm.beginRename();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->currentName, "tidy up");
  EXPECT_EQ(dialog->name, "tidy up");
  EXPECT_EQ(dialog->fileExtension, "js");
  dialog->name = "  \t ";
  EXPECT_FALSE(dialog->canRename());
  // Calling rename() directly with a blank name does nothing, as canRename() is checked inside it
  // too: the dialog stays open and the close count remains 0.
  dialog->rename();
  EXPECT_EQ(closes, 0);
  dialog->cancel();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(fs::exists(user / "tidy up.js"));

  // The unchanged name: reported, the file untouched.
  vm.beginRename();
  dialog->rename();
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(vm.output, "Renamed to tidy up.js.");
  EXPECT_TRUE(fs::exists(user / "tidy up.js"));

  vm.beginRename();
  // The spaces and the newline around the name are trimmed, and the old extension is put back, so
  // the file becomes "Tidy Layers.js". The selection has to follow the file, or it would point at
  // a path that is gone.
  dialog->name = " Tidy Layers \n";
  EXPECT_TRUE(dialog->canRename());
  dialog->rename();
  EXPECT_EQ(closes, 3);
  EXPECT_EQ(vm.output, "Renamed to Tidy Layers.js.");
  EXPECT_TRUE(fs::exists(user / "Tidy Layers.js"));
  EXPECT_FALSE(fs::exists(user / "tidy up.js"));
  EXPECT_EQ(vm.selection, user / "Tidy Layers.js");

  struct Refusal {
    const char* name;
    const char* reason;
  } refusals[] = {
      {"bad.name", "Invalid script name: use letters, digits, spaces, '-' or '_' only (max 64 chars), e.g. 'Duplicate "
                   "Selection'."},
      {"taken", "A script named \u201ctaken.js\u201d already exists in your Scripts folder. Choose a different name."},
  };
  for (const Refusal& r : refusals) {
    alerts.clear();
    // A refusal has already closed the dialog, so each row opens a new one. The selection still
    // names "Tidy Layers.js", because a refused rename moves neither the file nor the selection.
    vm.beginRename();
    dialog->name = r.name;
    dialog->rename();
    ASSERT_EQ(alerts.size(), 1u) << r.name;
    EXPECT_EQ(alerts[0].second, r.reason);
    EXPECT_EQ(vm.output, std::string("\u274c ") + r.reason);
    EXPECT_TRUE(fs::exists(user / "Tidy Layers.js"));
  }

  // A model gone before Rename: the dialog only closes.
  std::shared_ptr<WexoScriptRenameDialog> orphan;
  {
    // This model lives just to the end of the block, while its dialog stays alive through the
    // shared pointer. The dialog must therefore cope with a model that was destroyed before Rename
    // is pressed.
    WexoScriptsVM gone;
    gone.demoFolderOverride = demo;
    gone.userFolderOverride = user;
    gone.reload();
    gone.selection = user / "Tidy Layers.js";
    // Copying the presenter makes this model's dialog land in the same local variable, from which
    // it is kept as the orphan.
    gone.presentRenameDialog = vm.presentRenameDialog;
    gone.beginRename();
    orphan = dialog;
  }
  orphan->name = "After";
  orphan->rename();
  EXPECT_TRUE(fs::exists(user / "Tidy Layers.js"));
  EXPECT_FALSE(fs::exists(user / "After.js"));
}

TEST_F(ScriptLibrary, SaveRenameNewAndDeleteFollowTheNameRule) {
  using K = WexoScriptLibraryErrorKind;
  // The name is trimmed, and a typed ".JSX" is taken as the extension and written in lower case.
  // It does not count as a dot in the name, which would be refused as in "a.b" below.
  EXPECT_EQ(vm.save("  my tool.JSX ", "run()", false).value, user / "my tool.jsx");
  struct Case {
    std::string name, source;
    K error;
  } cases[] = {
      {std::string(65, 'a'), "x", K::badName}, {"a/b", "x", K::badName},       {"a.b", "x", K::badName},
      {"caf\u00e9", "x", K::badName},         {"ok", " \n\t", K::emptySource}, {"my tool", "x", K::exists},
      {"big", std::string(200001, 'x'), K::tooBig},
  };
  for (const Case& c : cases) {
    WexoScriptOutcome<fs::path> r = vm.save(c.name, c.source, false);
    ASSERT_TRUE(r.error) << c.name;
    EXPECT_EQ(r.error->kind, c.error) << c.name;
  }
  EXPECT_EQ(vm.save("my tool", "x", false).error->errorDescription(),
            "A script named 'my tool.jsx' already exists \u2014 pass overwrite:true to replace it.");
  // Exactly 200000 characters are still accepted. The name is free because the oversized "big" in
  // the table was refused before anything was written.
  EXPECT_TRUE(vm.save("big", std::string(200000, 'x'), false).value);

  touch(user / "a.js");
  vm.reload();
  EXPECT_EQ(vm.rename(WexoScript{user / "a.js", false}, "B").value, user / "B.js");
  // Renaming a script to its own name succeeds and returns the same path; the file must not count
  // as a clash with itself.
  EXPECT_EQ(vm.rename(WexoScript{user / "B.js", false}, "B").value, user / "B.js");
  // A change of case alone is a real rename. On a file system that ignores case the target seems
  // to exist already, but it is the same file.
  EXPECT_EQ(vm.rename(WexoScript{user / "B.js", false}, "b").value, user / "b.js");
  // The demo file is not on disk here: the builtin flag alone is enough for the refusal.
  EXPECT_EQ(vm.rename(WexoScript{demo / "d.jsx", true}, "x").error->kind, K::readOnly);
  // The saved "big.jsx" does not block this, since names clash with their extension included and
  // the target here is "big.js".
  EXPECT_EQ(vm.rename(WexoScript{user / "b.js", false}, "big").value, user / "big.js");
  touch(user / "taken.js");
  EXPECT_EQ(vm.rename(WexoScript{user / "big.js", false}, "taken").error->kind, K::nameTaken);

  ASSERT_TRUE(vm.newScript());
  std::optional<WexoScript> second = vm.newScript();
  ASSERT_TRUE(second);
  // The first new script is still in the folder, so the second one takes the next free name, and
  // its opening comment carries that same name.
  EXPECT_EQ(second->url.filename(), "New Script 2.jsx");
  std::ifstream in(second->url);
  std::string first_line;
  std::getline(in, first_line);
  EXPECT_EQ(first_line, "// New Script 2");

  std::vector<fs::path> trashed;
  vm.moveToTrash = [&](const fs::path& p) {
    trashed.push_back(p);
    fs::remove(p);
    return true;
  };
  vm.selection = second->url;
  vm.deleteSelected();
  EXPECT_EQ(trashed, std::vector<fs::path>{second->url});
  EXPECT_EQ(vm.selection, vm.scripts.front().url);
}

TEST_F(ScriptLibrary, ImportAsksBeforeReplacing) {
  korvi::testing::TempDir elsewhere;
  touch(elsewhere / "tool.jsx", "new");
  touch(user / "tool.jsx", "old");
  bool replace = false;
  std::vector<std::string> asked;
  // The second chosen file is the library's own copy, a file that would be imported onto itself.
  vm.chooseImportFiles = [&] { return std::vector<fs::path>{elsewhere / "tool.jsx", user / "tool.jsx"}; };
  vm.confirmReplace = [&](const std::string& name) {
    asked.push_back(name);
    return replace;
  };
  auto text = [&] {
    std::ifstream in(user / "tool.jsx");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  vm.importScripts();
  // Declining the question leaves the old text in place.
  EXPECT_EQ(text(), "old");
  replace = true;
  vm.importScripts();
  EXPECT_EQ(text(), "new");
  // Two imports of two files lead to just two questions, one per import: the file that is already
  // in the folder is not asked about. The final count confirms that no second copy was made.
  EXPECT_EQ(asked, (std::vector<std::string>{"tool.jsx", "tool.jsx"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
}

TEST_F(ScriptLibrary, OrderIsSortsFoldedVersionOrder) {
  if (!korvi::testing::program_on_path("sort")) GTEST_SKIP() << "sort is not installed";
  // The names mix the hard cases for the order: case differences, 9 against 10, 1.5 against 1.10,
  // and two that differ in a leading zero.
  const std::vector<std::string> names = {"b2.jsx",      "B10.jsx",       "a.jsx",        "Script 9.jsx",
                                          "script 10.jsx", "02_fit.js",   "2_fit.js",     "10_grid.jsx",
                                          "zeta.jsx",    "Alpha 1.5.jsx", "alpha 1.10.jsx", "Tool.JSX"};
  std::ofstream list(dir / "names.txt");
  for (const std::string& n : names) {
    touch(user / n);
    list << n << "\n";
  }
  // The list has to be closed first, otherwise sort could read a file whose last lines are still
  // in the stream's buffer.
  list.close();
  std::string output, error;
  // The fixed LC_ALL=C keeps the machine's language settings out of the reference order. The -f
  // option folds case and -V compares runs of digits as numbers.
  ASSERT_TRUE(korvi::testing::run_program_output({"sort", "-f", "-V", (dir / "names.txt").string()}, &output,
                                                 {"LC_ALL=C", "PATH=/usr/bin:/bin"}, &error))
      << error;
  vm.reload();
  std::string ours;
  for (const WexoScript& s : vm.scripts) ours += s.url.filename().string() + "\n";
  EXPECT_EQ(ours, output);
}

TEST(ScriptRunOutput, StatusLines) {
  // The script's own output comes first and the outcome line follows. A failed run that has output
  // but no error shows the output alone; the general failure text appears when both are missing.
  // In the last row the changes kept after an error are reported with their count, 3.
  struct Case {
    WexoScriptResult result;
    const char* shown;
  } cases[] = {
      {{false, "a", std::string("b"), std::nullopt, false, 0}, "a\n\u274c b"},
      {{true, "a", std::nullopt, std::nullopt, false, 0}, "a\n\u2713 Done."},
      {{true, "", std::nullopt, std::nullopt, false, 0}, "\u2713 Done."},
      {{false, "x", std::nullopt, std::nullopt, false, 0}, "x"},
      {{false, "", std::nullopt, std::nullopt, false, 0}, "\u274c The script failed."},
      {{false, "", std::string("e"), std::nullopt, true, 3},
       "\u274c e\nThe changes it made before stopping (3) were kept as one undo step."},
  };
  for (const Case& c : cases) EXPECT_EQ(WexoScriptsVM::composeOutput(c.result), c.shown);
}

// A window controller that shows a raster model.
class RasterWindow : public WexoDocManagerProtocol {
 public:
  void refresh_workarea_scroll() override {}
  // A null model is what sends the engine to the vector master, so a test switches roads by
  // setting or resetting the model of the same window.
  skiabridge::WexoDivuzModel* script_raster_model() override { return model.get(); }
  // The one raster request the window answers: the active layer's fill
  // opacity set as one History step, as the window's own tools do.
  nlohmann::json raster_tool(const std::string& tool, const nlohmann::json& args) override {
    // The order of the checks matters: the model is tested before it is used, and "fill" has to be
    // present because reading a missing key from a const JSON object is undefined.
    if (tool != "bq_layer_fill" || !model || !args.contains("fill")) return {{"ok", false}, {"error", "refused"}};
    std::string error;
    // The request gives the fill in percent while the layer stores 0 to 255, so 40 becomes 102 and
    // 20 becomes 51.
    const bool done = model->layers().setBlendingOptions(model->layers().activeLayerId(), nullptr, -1, nullptr,
                                                         &error, std::lround(args["fill"].get<double>() * 255 / 100));
    return {{"ok", done}, {"error", error}};
  }
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
};

class ScriptRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The scripts that define the document objects are read from the source tree, and their paths
    // have to be known before the first script runs.
    skiabridge::WexoSkiaScripting::setAssetRootWithIllustratorDir(
        KORVI_SOURCE_DIR "/script-engine/resources/illustrator/", KORVI_SOURCE_DIR "/script-engine/resources/scripting_dom.js");
    svgscene::set_photoshop_dom_path(KORVI_SOURCE_DIR "/script-engine/resources/photoshop_dom.js");
    engine = WexoSkiaEngine::create();
    engine->set_gui_delegatex(window);
  }
  bool logged(const std::string& text) {
    // The main queue is drained first so that work still waiting there is done before the log is
    // read.
    platform::drain_main_queue();
    for (const std::string& line : utilities::WexoDebugLog::shared().lines()) {
      // Just the end of a line is compared, so whatever stands before the message does not matter.
      // The size check comes first because the unsigned subtraction would wrap around for a line
      // shorter than the text.
      if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) return true;
    }
    return false;
  }
  std::shared_ptr<RasterWindow> window = std::make_shared<RasterWindow>();
  std::shared_ptr<WexoSkiaEngine> engine;
};

TEST_F(ScriptRoads, VectorRunsAreOneUndoStepAndRasterRunsGoToThePathsScene) {
  ASSERT_TRUE(engine->bootMaster("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"/>"));
  // The value of a run is that of its last expression, here 'made'. The rectangle's arguments are
  // top, left, width and height, in Illustrator's order.
  WexoScriptResult r =
      engine->js_run_jsx("app.activeDocument.pathItems.rectangle(-10, 10, 20, 30); 'made'", "Run Script: Box");
  EXPECT_TRUE(r.ok) << r.error.value_or("");
  EXPECT_EQ(r.value, "made");
  EXPECT_TRUE(r.committed);
  EXPECT_EQ(engine->native_model->undoLabel(), "Run Script: Box");
  EXPECT_TRUE(logged("run ok (committed=yes)"));
  r = engine->js_run_jsx("nothing()", std::nullopt);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(logged("script run failed: " + r.error.value_or("?")));

  // From here on the window shows a raster document, so the same engine sends its runs to that
  // document's paths scene while the vector master stays loaded.
  window->model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(window->model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  const std::string master_before = engine->native_model->masterScene()->to_xml();
  // The last part is false because this window answers just one raster request, and bq_layers is
  // not it. The run itself still succeeds: a refused request comes back as data and does not
  // throw.
  r = engine->js_run_jsx("typeof __PS_host + ',' + photoshop.foregroundColor.rgb.hexValue + ',' +"
                         " photoshop.host('bq_layers', {}).ok", std::nullopt);
  // Both outcomes are accepted: with a paths scene the run works on it, and without one it must
  // fail with this exact message. A run that merely reads must report that nothing was committed.
  if (window->model->pathsJob().scene()) {
    EXPECT_TRUE(r.ok) << r.error.value_or("");
    EXPECT_EQ(r.value, "object,000000,false");
    EXPECT_TRUE(logged("run ok on paths scene (committed=no)"));
    r = engine->js_run_jsx("app.activeDocument.pathItems.rectangle(-1, 1, 5, 5); 1", "Run Script: Box");
    EXPECT_TRUE(r.committed) << r.error.value_or("");
  } else {
    EXPECT_EQ(r.error, "This document has no paths overlay for scripts to draw on.");
  }
  EXPECT_EQ(engine->native_model->masterScene()->to_xml(), master_before) << "the master is not consulted";
}

// In a raster window a run's raster steps and its paths are one History
// step under the run's label; a run that throws after making them leaves
// the document, its paths and its History as they were.
TEST_F(ScriptRoads, ARasterRunIsOneStepAndAFailedOneLeavesNone) {
  window->model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(window->model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  skiabridge::WexoDivuzModel& model = *window->model;
  ASSERT_TRUE(model.pathsJob().scene());
  // The state is recorded before any run, so that the rollback and the undo below can be compared
  // with it exactly.
  const std::uint64_t layer = model.layers().activeLayerId();
  const std::int64_t fill = model.layers().fillOpacity(layer);
  const std::string paths = model.pathsJob().scene()->to_xml();
  const std::vector<std::string> labels = model.historyLabels();
  // Three changes on purpose: two raster steps and one path. Merging them has to cover both kinds,
  // and the second fill shows that the last value is the one kept.
  constexpr const char* kChanges =
      "photoshop.host('bq_layer_fill', {fill: 40}); photoshop.host('bq_layer_fill', {fill: 20});"
      " app.activeDocument.pathItems.rectangle(-1, 1, 5, 5);";

  // Both endings fail at run time, after the changes have been made: one through an unknown
  // function, the other through an explicit throw.
  for (const char* ending : {"undefinedFunction();", "throw new Error('late');"}) {
    SCOPED_TRACE(ending);
    const WexoScriptResult r = engine->js_run_jsx(std::string(kChanges) + ending, "Run Script: Box");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.committed);
    EXPECT_TRUE(r.error.has_value());
    EXPECT_EQ(model.layers().fillOpacity(layer), fill);
    EXPECT_EQ(model.pathsJob().scene()->to_xml(), paths);
    EXPECT_EQ(model.historyLabels(), labels);
    // The changes must be gone altogether; a rollback by plain undo would leave them waiting as a
    // redo.
    EXPECT_FALSE(model.canRedo());
  }

  const WexoScriptResult r = engine->js_run_jsx(kChanges, "Run Script: Box");
  ASSERT_TRUE(r.ok) << r.error.value_or("");
  EXPECT_TRUE(r.committed);
  EXPECT_NE(model.layers().fillOpacity(layer), fill);
  std::vector<std::string> one_more = labels;
  one_more.push_back("Run Script: Box");
  EXPECT_EQ(model.historyLabels(), one_more);
  // A single undo has to bring back both the fill and the paths, which would not be enough if the
  // run had left several steps.
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.layers().fillOpacity(layer), fill);
  EXPECT_EQ(model.pathsJob().scene()->to_xml(), paths);
  ASSERT_TRUE(model.redo());
  // Redo restores the end state of the run, 20 percent or 51, and not the 102 that was set in
  // between.
  EXPECT_EQ(model.layers().fillOpacity(layer), std::lround(20 * 255 / 100.0));
}

// What a script draws in a raster window is the document's, as what the
// shape tools draw: each filled shape becomes a shape layer (so the print
// composite shows it) and leaves the paths overlay; the run stays one step.
TEST_F(ScriptRoads, TheStarBurstDemoDrawsShapeLayersThatThePrintCompositeShows) {
  std::ifstream file(KORVI_SOURCE_DIR "/script-engine/resources/illustrator/demo/01_star-burst.jsx");
  const std::string demo{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A demo file that could not be opened gives an empty string, and this check stops the test
  // before an empty script is run.
  ASSERT_NE(demo.find("pathItems.star"), std::string::npos);
  window->model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(window->model->files().newDocumentWithWidth(200, 150, 72, 3, 1, 0xFFFFFF, &error)) << error;
  skiabridge::WexoDivuzModel& model = *window->model;
  ASSERT_TRUE(model.pathsJob().scene());
  const std::string paths = model.pathsJob().scene()->to_xml();
  const std::size_t layers = model.divuzDocument()->layers.roots.size();
  // The first star's centre, right of the middle by the ring's radius.
  const auto composite_at = [&](int x, int y) {
    std::int32_t w = 0, h = 0;
    // The size limit equals the document's width of 200, so the composite is not scaled and its
    // pixels match document coordinates. For (150, 75) the offset is (75 * 200 + 150) * 4 = 60600.
    // A buffer that is too short gives -1, which no colour can equal.
    const std::vector<std::uint8_t> rgba = model.printing().compositeRGBAWithMaxDim(200, &w, &h);
    EXPECT_EQ(w, 200);
    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
    return rgba.size() > at + 2 ? (rgba[at] << 16) | (rgba[at + 1] << 8) | rgba[at + 2] : -1;
  };
  // The point is white before the run, so the colour found there later must come from the script.
  // It lies at 200 / 2 + 50 = 150 across and 150 / 2 = 75 down.
  ASSERT_EQ(composite_at(150, 75), 0xFFFFFF);

  // The parameters are put in front of the demo as a variable, so the script finds them when it
  // starts. A count of 3 has to give three new layers.
  const WexoScriptResult r = engine->js_run_jsx(
      "var Wexo_PARAMS = { count: 3, radius: 50, color: 'teal' };\n" + demo, "Run Script: Star Burst");
  ASSERT_TRUE(r.ok) << r.error.value_or("");
  const photodoc::LayerList& roots = model.divuzDocument()->layers.roots;
  ASSERT_EQ(roots.size(), layers + 3);
  // The new layers stand after the ones that were there, so the loop starts at the old count.
  for (std::size_t i = layers; i < roots.size(); ++i) {
    EXPECT_EQ(roots[i]->shapeFill, 0x14A096u) << roots[i]->name;
    EXPECT_TRUE(roots[i]->vectorMaskPathId) << roots[i]->name;
  }
  EXPECT_EQ(composite_at(150, 75), 0x14A096) << "the print composite shows the star";
  std::string after = model.pathsJob().scene()->to_xml();
  // Lower case makes the search independent of how the scene writes its hex colours. The cast to
  // unsigned char is needed because tolower is undefined for negative values.
  for (char& c : after) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(after.find("14a096"), std::string::npos) << "no star is left on the overlay\n" << after;
  EXPECT_EQ(model.historyLabels().back(), "Run Script: Star Burst");

  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.divuzDocument()->layers.roots.size(), layers) << "one undo takes the whole run back";
  EXPECT_EQ(model.pathsJob().scene()->to_xml(), paths);
  EXPECT_EQ(composite_at(150, 75), 0xFFFFFF);

  // Each layer holds a whole canvas: past the limit the drawing stays on the
  // overlay and the run says so.
  const WexoScriptResult many = engine->js_run_jsx(
      "for (var i = 0; i < 257; i++) app.activeDocument.pathItems.rectangle(-1, 1, 2, 2); 'drawn'", "Run Script: Many");
  ASSERT_TRUE(many.ok) << many.error.value_or("");
  // It is all or nothing: none of the 257 rectangles becomes a layer, instead of the first ones
  // being converted and the rest left behind.
  EXPECT_EQ(model.divuzDocument()->layers.roots.size(), layers);
  EXPECT_NE(many.output.find("The 257 shapes it drew stay on the paths overlay"), std::string::npos) << many.output;
  EXPECT_NE(model.pathsJob().scene()->to_xml().find("<rect"), std::string::npos);
}

// Scripts see a raster document's pixel size, and the layers of a file
// Inkscape wrote with its everyday settings.
TEST_F(ScriptRoads, ScriptsSeeTheDocumentsSizeAndLayers) {
  const char* const read =
      "var d = app.activeDocument; d.width + 'x' + d.height + ' ' +"
      " d.layers.map(function (l) { return l.name; }).join('|')";
  window->model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(window->model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  ASSERT_TRUE(window->model->pathsJob().scene());
  WexoScriptResult r = engine->js_run_jsx(read, std::nullopt);
  // The trailing space is expected: the paths scene has no layers, and joining an empty list gives
  // an empty string.
  EXPECT_EQ(r.value, "40x30 ") << r.error.value_or("");
  // Without a model the next run goes back to the vector master. The raster half is done by now,
  // so it has been checked even where Inkscape is missing and the rest is skipped.
  window->model.reset();

  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  korvi::testing::TempDir dir;
  std::ofstream(dir / "in.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
         " width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
         "<g inkscape:groupmode=\"layer\" inkscape:label=\"Background\" id=\"layer1\"><rect width=\"5\" height=\"5\"/></g>"
         "<g inkscape:groupmode=\"layer\" inkscape:label=\"Shapes\" id=\"layer2\"><circle r=\"2\"/></g>"
         "<g inkscape:groupmode=\"layer\" inkscape:label=\"Text\" id=\"layer3\"/></svg>";
  // HOME points to the temporary directory, so Inkscape neither reads nor changes the settings of
  // the user who runs the test.
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=svg", "--export-filename=" + (dir / "ink.svg").string(),
                                           (dir / "in.svg").string()},
                                          {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  std::ifstream in(dir / "ink.svg");
  // The extra parentheses around the first iterator keep the line from being read as the
  // declaration of a function.
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // This separates the two causes of failure: if Inkscape had dropped the layer marks, the test
  // would stop here and not blame the engine.
  ASSERT_NE(written.find("inkscape:groupmode=\"layer\""), std::string::npos) << written;
  ASSERT_TRUE(engine->bootMaster(written));
  r = engine->js_run_jsx(read, std::nullopt);
  // The size follows the viewBox and the millimetres; in CSS pixels 210mm would be about 794. SVG
  // paints later elements on top, so the last group, Text, is named first.
  EXPECT_EQ(r.value, "210x297 Text|Shapes|Background") << r.error.value_or("") << ": top first";
}

// A dialog's event loop lets another run be asked for; it is refused, and
// the run waiting on the dialog still reaches its own window afterwards.
TEST_F(ScriptRoads, ARunAskedForDuringAScriptsDialogLeavesThatScriptItsWindow) {
  ASSERT_TRUE(engine->bootMaster("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"/>"));
  std::optional<WexoScriptResult> asked;
  // The presenter runs while the outer script waits in alert(), so the inner call enters the
  // engine a second time. It is installed globally and refers to locals of this test, and is
  // therefore removed at the end.
  skiabridge::WexoSkiaScripting::setDialogPresenter([&](const svgscene::DialogRequest&) {
    asked = engine->js_run_jsx("'inner'", std::nullopt);
    return svgscene::DialogResponse{};
  });
  const struct {
    const char* what;
    bool raster;
    const char* script;
    const char* value;
    const char* error;
  } cases[] = {
      {"a raster run's photo host", true, "alert('wait'); photoshop.host('ps_host_env', {}).foreground", "#000000", ""},
      {"a vector run's file host", false, "alert('wait'); app.activeDocument.exportFile(new File('/tmp/x.png'))", "",
       "Error: exportFile: this window writes no files for scripts."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window->model.reset();
    if (c.raster) {
      window->model = skiabridge::WexoDivuzModel::create();
      std::string error;
      ASSERT_TRUE(window->model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
      ASSERT_TRUE(window->model->pathsJob().scene());
    }
    // Clearing the answer first proves that the dialog of this case was really shown, and that the
    // refusal is not left over from the case before.
    asked.reset();
    const WexoScriptResult r = engine->js_run_jsx(c.script, std::nullopt);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->error.value_or(""), "another script is running");
    EXPECT_EQ(r.value.value_or(""), c.value);
    EXPECT_EQ(r.error.value_or(""), c.error);
  }
  skiabridge::WexoSkiaScripting::setDialogPresenter({});
  window->model.reset();
}

TEST(ScriptHost, RepliesToPhotoRequests) {
  auto window = std::make_shared<RasterWindow>();
  // The replies are compared as exact text, which works because nlohmann::json writes object keys
  // in alphabetical order. The window has no model here, yet the ps_host_env request is still
  // answered, with black and white.
  struct Case {
    std::string request;
    std::string reply;
  } cases[] = {
      {"not json", "{\"error\":\"malformed reference-editor DOM host request\",\"ok\":false}"},
      {"{\"tool\":\"ps_host_env\"}", "{\"background\":\"#ffffff\",\"foreground\":\"#000000\",\"ok\":true}"},
      {"{\"tool\":\"what\"}", "{\"error\":\"unknown host tool: what\",\"ok\":false}"},
  };
  for (const Case& c : cases) EXPECT_EQ(WexoSkiaEngine::divuzHostReply(window, c.request), c.reply);
  // A null window stands for a document closed in the meantime: the reply is an ordinary refusal
  // in JSON, which the script can read like any other.
  EXPECT_EQ(WexoSkiaEngine::divuzHostReply(nullptr, "{\"tool\":\"x\"}"),
            "{\"error\":\"the document is no longer open\",\"ok\":false}");
  // Without a model the request is refused; just the false flag is checked, so the wording of the
  // reason is free to change.
  EXPECT_NE(WexoSkiaEngine::divuzHostReply(window, "{\"tool\":\"bq_layers\"}").find("\"ok\":false"), std::string::npos);
}

}  // namespace
}  // namespace brenlow
