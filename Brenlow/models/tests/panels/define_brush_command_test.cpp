// Edit ▸ Define Brush: the brush service's answer becomes a selected custom
// preset, or a reported failure that leaves the store alone.
#include "Brenlow/models/window-controller/WexoDefineBrushCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Json = nlohmann::json;

// A command wired to hooks that record what it does, with a real store and real tool options
// behind it. The hooks capture this object's address, so it must stay where it was built and not
// be copied or moved.
struct Define {
  Define() {
    platform::mark_main_thread();
    WexoDefineBrushCommand::Hooks hooks;
    hooks.hasDocument = [this] { return has_document; };
    hooks.request = [this] { return answer; };
    hooks.presentName = [this](std::shared_ptr<WexoNameDialogView> d, const std::string& title) {
      dialog = std::move(d);
      dialog_title = title;
    };
    hooks.reportFailure = [this](const std::string& op, const std::string& m) { failures.push_back(op + ": " + m); };
    hooks.beep = [this] { ++beeps; };
    hooks.store = [this]() -> WexoDivuzBrushesStore& { return store; };
    command = std::make_shared<WexoDefineBrushCommand>(std::move(hooks));
  }
  // The byte count is passed apart from the sides so that a case can make them disagree. Every
  // byte is 200, which makes the stored tip easy to compare.
  static Json tip(std::int64_t rows, std::int64_t cols, std::size_t bytes) {
    return {{"rows", rows}, {"cols", cols}, {"data", Json::binary(std::vector<std::uint8_t>(bytes, 200))},
            {"diameter", std::max(rows, cols)}, {"name", "Custom"}};
  }
  // The order of these members matters: the defaults file lies in the directory, the options and
  // the store are built on the defaults, and the store takes the address of the options. The
  // options get no store, as it does not exist yet.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoToolOptionsModel opts{defaults, nullptr};
  WexoDivuzBrushesStore store{defaults, &opts};
  std::shared_ptr<WexoDefineBrushCommand> command;
  bool has_document = true;
  Json answer;
  std::shared_ptr<WexoNameDialogView> dialog;
  std::string dialog_title;
  std::vector<std::string> failures;
  int beeps = 0;
};

// Each case gives the service's answer, the name passed in, and the preset name expected, or none
// for a refusal. The short tip has 199 bytes where 10 × 20 needs 200. Without a spacing the preset
// gets 25, while a spacing of 0 is raised to 1.
TEST(DefineBrushCommand, answers_become_presets_or_reported_failures) {
  struct Case {
    const char* what;
    Json answer;
    std::optional<std::string> name;
    std::optional<std::string> made;  // none: refused
    std::int64_t spacing;
  };
  Json spaced = Define::tip(12, 30, 360);
  spaced["spacing"] = 0;
  Json error = {{"error", "No document."}};
  const std::vector<Case> cases = {
      {"short data", Define::tip(10, 20, 199), std::nullopt, std::nullopt, 0},
      {"service error", error, std::nullopt, std::nullopt, 0},
      {"no answer", Json::object(), std::nullopt, std::nullopt, 0},
      {"no spacing", Define::tip(12, 30, 360), std::nullopt, "Custom", 25},
      {"spacing 0", spaced, std::string("Leaf"), "Leaf", 1},
  };
  for (const Case& c : cases) {
    // A fresh set per case, so that the single failure or single preset counted below belongs to
    // this case.
    Define d;
    d.answer = c.answer;
    const std::optional<std::string> made = d.command->defineBrush(c.name);
    EXPECT_EQ(made, c.made) << c.what;
    if (!c.made) {
      EXPECT_TRUE(d.store.customs.empty()) << c.what;
      ASSERT_EQ(d.failures.size(), 1u) << c.what;
      // The service's own error text is passed on. An empty answer and a tip of the wrong length
      // both get the command's general message.
      const std::string expected = c.answer.contains("error") ? "Define Brush: No document."
                                                              : std::string("Define Brush: ") + WexoDefineBrushCommand::kNotATip;
      EXPECT_EQ(d.failures[0], expected) << c.what;
      continue;
    }
    ASSERT_EQ(d.store.customs.size(), 1u) << c.what;
    const WexoDivuzBrush& p = d.store.customs[0];
    EXPECT_EQ(p.spacing, c.spacing) << c.what;
    // The longer side of the 12 × 30 tip.
    EXPECT_EQ(p.diameter, 30) << c.what;
    EXPECT_EQ(p.hardness, 100) << c.what;
    // 12 × 30 = 360 bytes, unchanged by the trip through the preset's stored text form.
    EXPECT_EQ(p.tipBytes(), std::vector<std::uint8_t>(360, 200)) << c.what;
    EXPECT_EQ(d.store.selectedId, p.id) << c.what;
    EXPECT_TRUE(d.store.thumbs.count(p.id)) << c.what;
    // The tip reaches the brush tools.
    ASSERT_TRUE(d.opts.brushTip()) << c.what;
    EXPECT_EQ(d.opts.brushTip()->rows, 12) << c.what;
  }
}

TEST(DefineBrushCommand, the_name_dialog_suggests_the_next_free_custom_name) {
  Define d;
  d.answer = Define::tip(4, 4, 16);
  // An empty name makes the command pick the next free one, here "Custom 1".
  d.command->addCustomBrush(4, 4, std::vector<std::uint8_t>(16, 1), "", 25);
  d.command->addCustomBrush(4, 4, std::vector<std::uint8_t>(16, 1), "Custom 3", 25);
  EXPECT_EQ(d.store.customs[0].name, "Custom 1");
  d.command->showDefineBrushNameDialog();
  ASSERT_TRUE(d.dialog);
  EXPECT_EQ(d.dialog_title, "Brush Name");
  // With two presets stored the search starts at "Custom 3", which is taken, and so moves on to
  // "Custom 4".
  EXPECT_EQ(d.dialog->suggestion, "Custom 4");
  // Confirming the dialog runs the definition with the typed name instead of the suggested one.
  d.dialog->onOK("Mine");
  EXPECT_EQ(d.store.customs.back().name, "Mine");

  d.has_document = false;
  // The earlier dialog is let go first, or the check below could not tell that no new one was
  // presented.
  d.dialog.reset();
  d.command->showDefineBrushNameDialog();
  EXPECT_FALSE(d.dialog);
  EXPECT_FALSE(d.command->defineBrush());
  // One beep for each of the two refused calls; neither asks for a name or returns one.
  EXPECT_EQ(d.beeps, 2);
}

}  // namespace
}  // namespace brenlow
