// The Actions palette's commands on the store (names they propose, what they
// ask, what they select), its function-key shortcuts against the main menu,
// and its saved sets read by jq and Python.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/actions/WexoActionsPaletteVM.h"
#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using nlohmann::json;

// Runs the palette's view model on a real store and player, with its dialogs, alerts and file
// panels replaced by hooks. A hook writes what was asked into asked_ and, for the three dialogs,
// parks the OK callback in a member, so a test presses OK by calling it, at a moment of its
// choosing. Alerts answer from answerFirst_, both panels return panelFile_, and a played step
// replies at once unless holdSteps_ is set. The data folder is redirected before the store is
// built, and teardown goes in reverse order of use: view model, player, store.
class ActionsPaletteVMTest : public ::testing::Test {
 protected:
  ActionsPaletteVMTest() {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    if (old != nullptr) savedHome_ = old;
    // Has to come before the store is made, so that the store works in the temporary folder and
    // not in the user's own data.
    setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
    platform::mark_main_thread();
    store_ = std::make_unique<WexoActionsStore>();
    player_ = std::make_unique<WexoActionsPlayer>(*store_);
    WexoActionsPlayer::Hooks ph;
    ph.activeWindow = [this] { return window_; };
    ph.hasRasterDocument = [](const WexoActionsWindow&) { return true; };
    ph.runActionStep = [this](const WexoActionsWindow&, const std::string& tool, const json&,
                              std::function<void(const json&)> reply) {
      // The tool is noted before the reply, so a held step still counts as played. Dropping the
      // reply leaves the player in the middle of its run.
      played_.push_back(tool);
      if (!holdSteps_) reply(json{{"ok", true}});
    };
    player_->setHooks(ph);
    vm_ = std::make_unique<WexoActionsPaletteVM>(*store_, player_.get());
    WexoActionsPaletteVM::Hooks hooks;
    hooks.nameDialog = [this](const std::string& title, const std::string& initial,
                              std::function<void(std::string)> ok) {
      asked_.push_back(title + ":" + initial);
      // Kept and not called: the test can change the selection between the question and the OK.
      nameOK_ = std::move(ok);
    };
    hooks.optionsDialog = [this](const WexoActionOptionsRequest& request, std::function<void(WexoActionOptions)> ok) {
      // Logged as title, OK button, proposed name and set index, for example "New
      // Action:Record:Action 1:0".
      asked_.push_back(request.title + ":" + request.okTitle + ":" + request.initial.name + ":" +
                       std::to_string(request.initial.setIndex));
      optionsOK_ = std::move(ok);
      // Lets a test start from the proposed options, change a field or two and pass the result to
      // optionsOK_.
      lastOptions_ = request.initial;
    };
    hooks.insertStopDialog = [this](const std::string& title, std::function<void(std::string, bool)> ok) {
      asked_.push_back(title);
      stopOK_ = std::move(ok);
    };
    hooks.alert = [this](const std::string& message, const std::string&, const std::string& first,
                         const std::string&) {
      // Logs the message and the first button's label. Returning true stands for pressing that
      // first button, false for cancelling.
      asked_.push_back(message + "|" + first);
      return answerFirst_;
    };
    hooks.savePanel = [this](const std::string& title, const std::string& proposed) {
      asked_.push_back(title + ":" + proposed);
      // An empty optional stands for a panel closed without choosing a file.
      return panelFile_;
    };
    hooks.openPanel = [this](const std::string& title) {
      asked_.push_back(title);
      return panelFile_;
    };
    hooks.reportError = [this](const std::string& message) { errors_.push_back(message); };
    vm_->setHooks(hooks);
  }
  ~ActionsPaletteVMTest() override {
    // The view model refers to the player and the store, and the player to the store, so each goes
    // before what it uses.
    vm_.reset();
    player_.reset();
    store_.reset();
    if (savedHome_) setenv("XDG_DATA_HOME", savedHome_->c_str(), 1);
  }

  // Declared first and so destroyed last: the folder outlives the objects that were set up in it.
  korvi::testing::TempDir home_;
  std::optional<std::string> savedHome_;
  std::unique_ptr<WexoActionsStore> store_;
  std::unique_ptr<WexoActionsPlayer> player_;
  std::unique_ptr<WexoActionsPaletteVM> vm_;
  // The window is just a non-null token; the int inside it is not read.
  WexoActionsWindow window_ = std::make_shared<int>(0);
  std::vector<std::string> asked_, errors_, played_;
  std::function<void(std::string)> nameOK_;
  std::function<void(WexoActionOptions)> optionsOK_;
  std::function<void(std::string, bool)> stopOK_;
  WexoActionOptions lastOptions_;
  std::optional<std::filesystem::path> panelFile_;
  bool answerFirst_ = true;
  bool holdSteps_ = false;
};

TEST_F(ActionsPaletteVMTest, NewSetAndNewActionProposeNamesSelectAndRecord) {
  vm_->newSet();
  ASSERT_EQ(asked_.back(), "New Set:Set 1");
  nameOK_("Mine");
  EXPECT_EQ(store_->setNameAt(0), "Mine");
  // A new set becomes the selection, with no action selected inside it (-1).
  EXPECT_EQ(vm_->selSet(), 0);
  EXPECT_EQ(vm_->selAction(), -1);

  store_->clearAll();
  // Drops the selection left over from the cleared library, so newAction starts with no set to go
  // by.
  vm_->select(-1, -1, -1);
  vm_->newAction();  // an empty library gets "Set 1" first
  EXPECT_EQ(store_->setNameAt(0), "Set 1");
  EXPECT_EQ(asked_.back(), "New Action:Record:Action 1:0");
  WexoActionOptions options = lastOptions_;
  options.fkey = 3;
  optionsOK_(options);
  // OK does three things at once: it adds the action, selects it and starts recording into it.
  EXPECT_EQ(vm_->selAction(), 0);
  EXPECT_TRUE(store_->isRecording());
  EXPECT_EQ(store_->recordingAction(), 0);
  // The key was not in the proposal but set on the copy, so this shows the edited options being
  // used.
  EXPECT_EQ(store_->actionInfoAt(0, 0)->fkey, 3);

  // Record while recording only stops; Record with an action selected appends.
  vm_->toggleRecording();
  EXPECT_FALSE(store_->isRecording());
  // Action 0 is still selected after the stop, so recording resumes there without a dialog.
  vm_->toggleRecording();
  EXPECT_TRUE(store_->isRecording());
  vm_->stop();
  // Record with only a set selected opens New Action.
  vm_->select(0, -1, -1);
  asked_.clear();
  vm_->toggleRecording();
  // The proposed number follows the action already in the set, and the trailing 0 is the selected
  // set's index.
  EXPECT_EQ(asked_, std::vector<std::string>{"New Action:Record:Action 2:0"});
}

TEST_F(ActionsPaletteVMTest, DeleteNamesItsTargetAndCancelKeepsEverything) {
  store_->addSetNamed("S");
  store_->addActionNamed("Sharpen", 0, 0, false, false, 0);
  store_->insertStopAt(0, 0, "m", false);
  struct Case {
    // An index of -1 means that level is not selected; the deepest selected level decides what is
    // deleted and how the question reads.
    std::int64_t set, action, step;
    std::string question;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, "Delete the selected step?|Delete"},
      {0, 0, -1, "Delete the action \u201cSharpen\u201d?|Delete"},
      {0, -1, -1, "Delete the set \u201cS\u201d?|Delete"},
  };
  // Cancel throughout the loop, so all three cases can share one set, action and step.
  answerFirst_ = false;
  for (const Case& c : cases) {
    vm_->select(c.set, c.action, c.step);
    vm_->deleteSelection();
    EXPECT_EQ(asked_.back(), c.question);
    // Cancelling keeps the selection as well as the data.
    EXPECT_EQ(vm_->selSet(), c.set);
  }
  EXPECT_EQ(store_->stepsAt(0, 0).size(), 1u);
  answerFirst_ = true;
  vm_->select(0, 0, -1);
  vm_->deleteSelection();
  EXPECT_EQ(store_->actionCountAt(0), 0);
  // Deleting an action clears the whole selection, its set included, although the set itself
  // remains until clearAll.
  EXPECT_EQ(vm_->selSet(), -1);
  vm_->clearAll();
  EXPECT_EQ(store_->setCount(), 0);
  // Nothing selected: the selection commands do nothing and ask nothing.
  asked_.clear();
  vm_->deleteSelection();
  vm_->renameSet();
  vm_->saveSelectedSet();
  vm_->actionOptions();
  EXPECT_TRUE(asked_.empty());
}

TEST_F(ActionsPaletteVMTest, InsertStopAndOptionsReadTheSelectionWhenOKIsPressed) {
  store_->addSetNamed("S");
  store_->addActionNamed("A", 0, 0, false, false, 0);
  store_->addActionNamed("B", 0, 0, false, false, 0);
  vm_->select(0, 0, -1);
  vm_->insertStop();
  // The selection moves from A to B while the dialog is open. The stop has to land in B, which
  // shows that the target is looked up on OK and not when the question was asked.
  vm_->select(0, 1, -1);
  stopOK_("Look\nhere", true);
  EXPECT_TRUE(store_->stepsAt(0, 0).empty());
  ASSERT_EQ(store_->stepsAt(0, 1).size(), 1u);
  // The line break in the message is kept, and the checkbox value arrives as allow_continue.
  EXPECT_EQ(store_->stepsAt(0, 1)[0].args, (json{{"allow_continue", true}, {"message", "Look\nhere"}}));
  vm_->actionOptions();
  WexoActionOptions options = lastOptions_;
  // The dialog is filled from the action selected now, B, and not from the one selected when the
  // stop was requested.
  EXPECT_EQ(options.name, "B");
  options.name = "Bee";
  options.fkey = 12;
  options.shift = true;
  optionsOK_(options);
  EXPECT_EQ(store_->actionInfoAt(0, 1)->name, "Bee");
  EXPECT_TRUE(store_->actionInfoAt(0, 1)->shift);
}

TEST_F(ActionsPaletteVMTest, FunctionKeysPlayTheirActionUnlessTheMenuOwnsTheChord) {
  const unsigned shift = kModifierShift, cmd = kModifierCommand;
  store_->addSetNamed("S");
  struct Binding {
    // A binding carries Shift and Command only, so presses with Control or Option have nothing to
    // match.
    const char* name;
    int fkey;
    bool shift, command;
  };
  const Binding bindings[] = {{"F1", 1, false, false}, {"ShiftF1", 1, true, false}, {"F5", 5, false, false},
                              {"ShiftF5", 5, true, false}, {"F6", 6, false, false}, {"ShiftF8", 8, true, false},
                              {"CtrlShiftF12", 12, true, true}};
  for (const Binding& b : bindings) {
    // One recorded step goes into each action because the player refuses to start an empty one.
    // The index returned by addActionNamed tells the recording where to go.
    const std::int64_t a = store_->addActionNamed(b.name, 0, b.fkey, b.shift, b.command, 0);
    store_->beginRecordingAt(0, a);
    store_->recordStepTool("bq_select", json::object(), b.name, false);
    store_->stopRecording();
  }
  struct Press {
    int fkey;
    unsigned modifiers;
    const char* plays;  // nullptr: the key goes on to the application
  };
  // Modifiers have to match exactly. Plain F5 is bound but belongs to the menu, while Shift-F5 is
  // free and plays; Command-F1 plays nothing although F1 and Shift-F1 are bound.
  const Press presses[] = {
      {1, 0, "F1"},
      {1, shift, "ShiftF1"},
      {5, 0, nullptr},  // Window ▸ Swatches
      {5, shift, "ShiftF5"},
      {6, 0, nullptr},      // Window ▸ Gradient
      {8, shift, nullptr},  // Window ▸ Navigator
      {12, shift | cmd, "CtrlShiftF12"},
      {1, kModifierControl, nullptr},
      {1, kModifierOption, nullptr},
      {13, 0, nullptr},
      {2, 0, nullptr},  // nothing bound
      {1, cmd, nullptr},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(std::to_string(p.fkey) + "/" + std::to_string(p.modifiers));
    played_.clear();
    const bool consumed = handleActionShortcut(p.fkey, p.modifiers, *store_, *player_);
    // A run ends through the main queue, so it is pumped until the player is idle. When nothing
    // was started the condition already holds.
    platform::run_main_queue_until([&] { return !player_->isPlaying(); }, std::chrono::milliseconds(1000));
    // The return value tells the caller whether to swallow the key, so it has to agree with
    // whether something played.
    EXPECT_EQ(consumed, p.plays != nullptr);
    EXPECT_EQ(played_.size(), p.plays ? 1u : 0u);
  }
  // Asks the menu lookup directly, in both directions: F5 is taken plain but free with Shift, and
  // F8 the other way round.
  EXPECT_TRUE(mainMenuUsesFunctionKey(5, 0));
  EXPECT_TRUE(mainMenuUsesFunctionKey(6, 0));
  EXPECT_TRUE(mainMenuUsesFunctionKey(8, shift));
  EXPECT_FALSE(mainMenuUsesFunctionKey(8, 0));
  EXPECT_FALSE(mainMenuUsesFunctionKey(5, shift));
  // While an action plays, a key starts nothing and goes on.
  holdSteps_ = true;
  // The step's reply is held back, so F1 is consumed and its run stays open. Shift-F1 is bound and
  // free in the menu, which leaves the running action as the reason for its refusal.
  ASSERT_TRUE(handleActionShortcut(1, 0, *store_, *player_));
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_FALSE(handleActionShortcut(1, shift, *store_, *player_));
}

TEST_F(ActionsPaletteVMTest, SavedSetsReadOutsideAndSurviveALoadUnchanged) {
  // Curly quotes in the name exercise non-ASCII text in both the JSON and the proposed file name.
  store_->addSetNamed("Grades \u201cwarm\u201d");
  store_->addActionNamed("A", 0, 4, true, false, 2);
  store_->beginRecordingAt(0, 0);
  // The arguments mix a negative number, a list, a nested object and a fraction, so that a lossy
  // load would show when the set is saved again.
  store_->recordStepTool("bq_adjust", {{"op", "hue_saturation"}, {"hue", -12}, {"range_hue", {1, 2, 3}}},
                         "Hue/Saturation", true);
  store_->recordStepTool("bq_filter", {{"id", "gaussian_blur"}, {"args", {{"radius", 2.5}}}}, "Gaussian Blur", true);
  store_->stopRecording();
  // Inserted after two recorded steps, it becomes step 2, the one the Python check reads. Its
  // message needs escaping for the quotes and the line break.
  store_->insertStopAt(0, 0, "Check \"it\"\n\u00e9", true);
  const std::filesystem::path first = home_.path() / "one.bqactions.json";
  const std::filesystem::path second = home_.path() / "two.bqactions.json";
  vm_->select(0, -1, -1);
  panelFile_ = first;
  vm_->saveSelectedSet();
  EXPECT_EQ(asked_.back(), "Save Actions:Grades \u201cwarm\u201d.bqactions.json");
  ASSERT_TRUE(std::filesystem::exists(first));

  // Load appends; the loaded set saves to the same document.
  vm_->loadActions(false);
  EXPECT_EQ(asked_.back(), "Load Actions");
  ASSERT_EQ(store_->setCount(), 2);
  // Index 1 is the loaded copy; saving set 0 again would prove nothing about loading.
  vm_->select(1, -1, -1);
  panelFile_ = second;
  vm_->saveSelectedSet();
  EXPECT_TRUE(errors_.empty());

  std::string a, b;
  ASSERT_TRUE(platform::read_file(first, &a));
  ASSERT_TRUE(platform::read_file(second, &b));
  // Compared byte for byte, so key order and number formatting have to survive the load too.
  EXPECT_EQ(a, b);
  if (korvi::testing::program_on_path("jq")) {
    std::string sortedA, sortedB;
    // With -e, jq also fails when the document is null or false, not just when it does not parse.
    EXPECT_TRUE(korvi::testing::run_program({"jq", "-e", ".", first.string()}));
    // -S sorts the keys, so this comparison looks at content regardless of key order.
    EXPECT_TRUE(korvi::testing::run_program_output({"jq", "-S", ".", first.string()}, &sortedA));
    EXPECT_TRUE(korvi::testing::run_program_output({"jq", "-S", ".", second.string()}, &sortedB));
    EXPECT_FALSE(sortedA.empty());
    EXPECT_EQ(sortedA, sortedB);
  }
  if (korvi::testing::program_on_path("python3")) {
    std::string out;
    EXPECT_TRUE(korvi::testing::run_program_output(
        {"python3", "-c",
         "import json,sys; d=json.load(open(sys.argv[1])); s=d['sets'][0]; a=s['actions'][0]; "
         "print(s['name'], len(a['steps']), a['steps'][2]['tool'])",
         first.string()},
        &out));
    // Three steps: the two recorded ones and the inserted stop.
    EXPECT_EQ(out, "Grades \u201cwarm\u201d 3 stop\n");
  }

  // Replace asks first; Cancel leaves the library.
  answerFirst_ = false;
  // Replacing discards the library, hence the question. The panel would offer the second file,
  // which holds one set.
  vm_->loadActions(true);
  EXPECT_EQ(asked_.back(), "Replace all actions?|Replace");
  EXPECT_EQ(store_->setCount(), 2);
  answerFirst_ = true;
  vm_->loadActions(true);
  // The two sets give way to the single one in the file; an append would have made three.
  EXPECT_EQ(store_->setCount(), 1);

  // A file that is not an actions document changes nothing and says why.
  ASSERT_TRUE(platform::write_file_atomically(second, "{\"format\":\"other\"}"));
  panelFile_ = second;
  vm_->loadActions(false);
  ASSERT_EQ(errors_.size(), 1u);
  // rfind from position 0 is a prefix test: the wording after "Load Actions: " is left open.
  EXPECT_EQ(errors_[0].rfind("Load Actions: ", 0), 0u);
  EXPECT_EQ(store_->setCount(), 1);
}

}  // namespace
}  // namespace brenlow
