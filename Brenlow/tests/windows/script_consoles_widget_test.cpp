// The Scripts palette, the Script Console windows and the AI Script Console
// palette as a user meets them: what each selection enables, one console per
// file, Ctrl+S, the close prompt and the quit's review, an AI version that
// Ctrl+Z takes back, where consoles open and the size they remember.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoScriptConsole.h"
#include "Brenlow/doc-manager/WexoScriptsMenu.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/controls/WexoJSCodeEditor.h"
#include "Brenlow/controls/WexoPromptField.h"
#include "Brenlow/controls/WexoTranscriptView.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/scripts/WexoAIScriptConsoleVM.h"
#include "Brenlow/models/scripts/WexoScriptConsoleVM.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "Brenlow/palettes/WexoAIScriptConsoleView.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/WexoScriptsPaletteView.h"
#include "Brenlow/tests/palette_fixture.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/http_session.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

// Runs the script palettes and consoles against real files in folders under the fixture's
// directory. The fixture points the shared script library at those folders, swaps the save
// question and the open-failure message for recorders, and gives the AI preferences a secret store
// in memory. Tests then change library or console state, let events run with settle() and check
// the widgets. Library, console manager and defaults are process-wide, so set-up and tear-down
// both clear them. The helper here returns a file's raw bytes, so saved text can be compared
// exactly.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Tests set `answer` to steer the close question and read `asked` and `failures` to see what the
// user would have been shown, so no modal dialog blocks a run.
class ScriptWindows : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    fs::create_directories(demo);
    fs::create_directories(user);
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // reload() looks. The list shows this file as "Star Burst".
    std::ofstream(demo / "star-burst.jsx") << "var demo = 1;";
    // The overrides come before reload(), so that it lists the test's folders and not the real
    // ones.
    library().demoFolderOverride = demo;
    library().userFolderOverride = user;
    library().selection.reset();
    library().output.clear();
    library().reload();
    // Records "name|title" and returns at once with `answer`, where 0 is Save and 2 is Cancel.
    WexoScriptConsoleController::askToSave = [this](QWidget*, const std::string& name, const std::string& title) {
      asked.push_back(name + "|" + title);
      return answer;
    };
    WexoScriptConsoleManager::showOpenFailure = [this](const std::string& message, const std::string&) {
      failures.push_back(message);
    };
    platform::UserDefaults& d = platform::UserDefaults::shared();
    // Left-over AI settings or a remembered console size would change what the tests expect, such
    // as the default size of 620 by 520.
    for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
    d.remove("wexo_script_console_size");
    // The memory store starts empty, so no provider has a key until a test adds one.
    ai::WexoAIPrefs::useStores({&d, std::make_shared<utilities::MemorySecretStore>(), &platform::HttpSession::shared(), 1});
  }
  // Consoles close and their pending events run while the library still points at the test
  // folders; the base fixture is taken down last, as it was set up first.
  void TearDown() override {
    WexoScriptConsoleManager::shared().close_all();
    settle();
    library().demoFolderOverride.reset();
    library().userFolderOverride.reset();
    library().selection.reset();
    library().output.clear();
    library().scripts.clear();
    ai::WexoAIPrefs::useStores({});
    PaletteFixture::TearDown();
  }
  static WexoScriptsVM& library() { return WexoScriptsVM::shared(); }
  // Sections are the top-level items and scripts their children, so only the second level is
  // searched. Gives null when no script has that title.
  static QTreeWidgetItem* row_named(QTreeWidget* list, const QString& name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      for (int j = 0; j < list->topLevelItem(i)->childCount(); ++j)
        if (list->topLevelItem(i)->child(j)->text(0) == name) return list->topLevelItem(i)->child(j);
    return nullptr;
  }
  static QStringList sections(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    return out;
  }
  // Fills a new menu on each call, so the map shows which rows are enabled at that moment. A map
  // sorts by title, so the order of the rows is not tested.
  static std::map<QString, bool> menu_rows(WexoScriptsPaletteView& view) {
    QMenu menu;
    view.addOptionsMenuRows(menu);
    std::map<QString, bool> rows;
    for (QAction* a : menu.actions())
      if (!a->isSeparator()) rows[a->text()] = a->isEnabled();
    return rows;
  }

  // These initialisers run after the base class is constructed, so dir_ can be used here; the
  // folders themselves are made in SetUp().
  fs::path demo = dir_ / "demo", user = dir_ / "user";
  std::vector<std::string> asked, failures;
  // Starts as Cancel, so a question that a test did not plan for leaves the console open.
  int answer = 2;
};

// Walks one view through its states: a demo script, an imported one, a path that is not listed,
// and a run in progress. Each change is followed by settle() before the widgets are read.
TEST_F(ScriptWindows, the_palettes_controls_follow_the_selection_and_the_run) {
  WexoScriptsPaletteView view(*manager_);
  view.resize(280, 360);
  view.show();
  settle();
  // The user folder exists but is empty, and an empty section is left out.
  EXPECT_EQ(sections(view.list()), QStringList{"Demo"});
  QTreeWidgetItem* star = row_named(view.list(), "Star Burst");
  ASSERT_TRUE(star);
  EXPECT_TRUE(star->toolTip(0).endsWith("double-click to open it in its own Script Console (edit, run, save)"));
  view.list()->setCurrentItem(star);
  settle();
  // The chosen row ends up in the shared library as a file path, which is why later steps can set
  // the selection there without touching the list.
  EXPECT_EQ(library().selection, demo / "star-burst.jsx");
  EXPECT_TRUE(view.runButton()->isEnabled());
  // A demo script can be run and opened for editing but not renamed or deleted. Rename stays in
  // view, disabled, with a tooltip that gives the reason, while Delete is hidden.
  EXPECT_FALSE(view.renameButton()->isEnabled());
  EXPECT_TRUE(view.renameButton()->toolTip().startsWith("Select an imported script to rename it"));
  EXPECT_TRUE(view.deleteButton()->isHidden());
  EXPECT_EQ(menu_rows(view), (std::map<QString, bool>{{"New Script", true},
                                                       {"Add Script\u2026", true},
                                                       {"Edit Script\u2026", true},
                                                       {"Rename Script\u2026", false},
                                                       {"Show in File Manager", true}}));

  // The first file in the user folder brings the Imported section with it, and my-grid.jsx is
  // listed as "My Grid".
  std::ofstream(user / "my-grid.jsx") << "var g = 1;";
  library().reload();
  settle();
  EXPECT_EQ(sections(view.list()), (QStringList{"Demo", "Imported"}));
  view.list()->setCurrentItem(row_named(view.list(), "My Grid"));
  settle();
  EXPECT_FALSE(view.deleteButton()->isHidden());

  // A selection that names no listed file counts as none.
  library().selection = user / "gone.jsx";
  // The selection was set straight on the library, so publish() follows to tell the view.
  library().publish();
  settle();
  EXPECT_FALSE(view.runButton()->isEnabled());
  EXPECT_TRUE(view.deleteButton()->isHidden());
  // Both rows that need a file are disabled, although `selection` still holds a path.
  EXPECT_FALSE(menu_rows(view)["Edit Script\u2026"]);
  EXPECT_FALSE(menu_rows(view)["Show in File Manager"]);

  // Run without a document: the run itself says so in the output area.
  EXPECT_TRUE(view.outputArea()->isHidden());
  library().selection = demo / "star-burst.jsx";
  library().publish();
  settle();
  // The output area was hidden because SetUp() cleared the output; the message from this run is
  // what brings it up.
  view.runSelected();
  settle();
  EXPECT_FALSE(view.outputArea()->isHidden());
  EXPECT_EQ(view.outputArea()->toPlainText(), "No active document.");
  // Set the variable to a file path to get a picture of the palette. The checks do not depend on
  // it.
  if (const char* shot = std::getenv("KORVI_SCRIPTS_PALETTE_SHOT")) {
    // In its palette frame, as Window ▸ Scripts shows it.
    manager_->showPalette("Scripts");
    settle();
    if (QWidget* panel = manager_->panel("Scripts")) panel->grab().save(shot);
  }
  // Setting the flag by hand gives the look of a run in progress without a script. The selection
  // is valid again by now, so `busy` alone is what disables Run.
  library().busy = true;
  library().publish();
  settle();
  EXPECT_EQ(view.runButton()->text(), "Running\u2026");
  EXPECT_FALSE(view.runButton()->isEnabled());
  // The library outlives this test and TearDown() here does not touch the flag, so it is put back
  // by hand.
  library().busy = false;
}

// The Rename button and Rename Script… of an imported script open the
// floating rename dialog; its Rename renames the file and reports it.
TEST_F(ScriptWindows, rename_script_opens_its_dialog_and_renames_the_file) {
  install_script_hosts();
  std::ofstream(user / "my-grid.jsx") << "var g = 1;";
  library().reload();
  WexoScriptsPaletteView view(*manager_);
  view.show();
  settle();
  view.list()->setCurrentItem(row_named(view.list(), "My Grid"));
  settle();
  ASSERT_TRUE(view.renameButton()->isEnabled());
  EXPECT_TRUE(view.renameButton()->toolTip().startsWith("Rename the selected script"));
  EXPECT_TRUE(menu_rows(view)["Rename Script\u2026"]);
  // The list of open dialogs is shared, so the test expects one more than before and takes the
  // last entry as the new one.
  const std::size_t before = WexoFloatingDialog::openDialogs().size();
  view.renameButton()->click();
  settle();
  ASSERT_EQ(WexoFloatingDialog::openDialogs().size(), before + 1);
  const std::shared_ptr<WexoFloatingDialog> dialog = WexoFloatingDialog::openDialogs().back();
  EXPECT_EQ(dialog->window()->windowTitle(), "Rename Script");
  auto* field = dialog->window()->findChild<QLineEdit*>("wexo.scripts.rename.name");
  auto* rename = dialog->window()->findChild<QPushButton*>("wexo.scripts.rename.ok");
  ASSERT_TRUE(field && rename);
  // The field holds the file name without its extension, not the row's title "My Grid". Renaming
  // adds .jsx again, so "Grid Lines" becomes Grid Lines.jsx.
  EXPECT_EQ(field->text(), "my-grid");
  // Spaces alone count as no name, so Rename must go off, and come on again with real text.
  field->setText("   ");
  EXPECT_FALSE(rename->isEnabled());
  field->setText("Grid Lines");
  ASSERT_TRUE(rename->isEnabled());
  if (const char* shot = std::getenv("KORVI_RENAME_SCRIPT_SHOT")) dialog->window()->grab().save(shot);
  rename->click();
  settle();
  EXPECT_TRUE(dialog->didClose());
  EXPECT_TRUE(fs::exists(user / "Grid Lines.jsx"));
  EXPECT_FALSE(fs::exists(user / "my-grid.jsx"));
  // The report goes into the same shared output that a run writes to, and the view shows it from
  // there.
  EXPECT_EQ(library().output, "Renamed to Grid Lines.jsx.");
  EXPECT_EQ(view.outputArea()->toPlainText(), "Renamed to Grid Lines.jsx.");
}

TEST_F(ScriptWindows, one_console_per_file_and_unreadable_files_open_none) {
  WexoScriptsPaletteView view(*manager_);
  view.show();
  settle();
  WexoScriptConsoleManager& consoles = WexoScriptConsoleManager::shared();
  // Opening a row registers its console with the shared manager, where it is then found by the
  // file's path.
  view.openItems({row_named(view.list(), "Star Burst")});
  ASSERT_EQ(consoles.count(), 1u);
  WexoScriptConsoleController* first = consoles.console(demo / "star-burst.jsx");
  ASSERT_TRUE(first);
  // This unsaved edit is the probe: if the second open read the file again, the text would fall
  // back to "var demo = 1;".
  first->vm().set_source("var demo = 2;");
  // The same file by another spelling of its path.
  consoles.open(WexoScript{demo / "." / "star-burst.jsx", true});
  EXPECT_EQ(consoles.count(), 1u);
  EXPECT_EQ(first->vm().source, "var demo = 2;");
  // [*] is Qt's placeholder for the modified mark. windowTitle() returns it as written, and
  // whether a mark is drawn depends on isWindowModified().
  EXPECT_EQ(first->window()->windowTitle(), "AI Script Console \u2014 Star Burst[*]");
  EXPECT_TRUE(first->window()->isWindowModified());
  EXPECT_FALSE(first->window()->editedMark()->isHidden());
  // A demo script is saved as a copy, whereas the user's own file in the next test is written in
  // place.
  EXPECT_EQ(first->window()->saveButton()->text(), "Save a Copy");

  // The bytes 0xff and 0xfe never occur in UTF-8, so the file cannot be read as such text. The
  // length of 6 counts those two, the space and "var".
  std::ofstream(user / "bad.jsx") << std::string("\xff\xfe var", 6);
  consoles.open(WexoScript{user / "bad.jsx", false});
  // Still the Star Burst console alone: the failed open is reported once and leaves no empty
  // window behind.
  EXPECT_EQ(consoles.count(), 1u);
  EXPECT_EQ(failures, std::vector<std::string>{"Could not open \u201c" "bad.jsx" "\u201d"});
}

// Follows one file through three contents: "var a = 1;" at first, a 2 added by Ctrl+S, then a 3
// added by the Save chosen on closing.
TEST_F(ScriptWindows, ctrl_s_saves_an_edited_console_and_the_close_prompt_decides) {
  std::ofstream(user / "grid.jsx") << "var a = 1;";
  library().reload();
  WexoScriptConsoleManager& consoles = WexoScriptConsoleManager::shared();
  consoles.open(WexoScript{user / "grid.jsx", false});
  WexoScriptConsoleController* console = consoles.console(user / "grid.jsx");
  ASSERT_TRUE(console);
  WexoScriptConsoleWindow* window = console->window();
  make_key(window);
  WexoJSCodeEditor* editor = window->editor();
  editor->setFocus();
  // The typed digits must land after the semicolon for the file contents below to match.
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, "2");
  EXPECT_TRUE(console->vm().dirty);
  EXPECT_TRUE(window->saveButton()->isEnabled());
  // With Shift it is another chord, so the file must stay as it was; the plain Ctrl+S that follows
  // does save.
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(read(user / "grid.jsx"), "var a = 1;");
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(read(user / "grid.jsx"), "var a = 1;2");
  EXPECT_FALSE(console->vm().dirty);
  EXPECT_EQ(window->outputArea()->toPlainText(), "Saved grid.jsx.");

  QTest::keyClicks(editor, "3");
  answer = 2;  // Cancel
  // close() returns false when the window refuses its close event, which is how Cancel keeps both
  // the console and its edit.
  EXPECT_FALSE(window->close());
  EXPECT_EQ(asked, std::vector<std::string>{"grid.jsx|Save"});
  EXPECT_EQ(consoles.count(), 1u);
  // The quit's review asks too, and a Cancel there stops the quit.
  bool reviewed = true;
  // `reviewed` starts as true, so a false can only have come from the callback. `answer` is still
  // Cancel here.
  WexoQuitReview::start([&](bool all) { reviewed = all; });
  EXPECT_FALSE(reviewed);
  EXPECT_EQ(asked.size(), 2u);
  answer = 0;  // Save
  // The file is read as soon as close() returns, so the save has to be finished before the window
  // agrees to close.
  EXPECT_TRUE(window->close());
  EXPECT_EQ(read(user / "grid.jsx"), "var a = 1;23");
  settle();
  EXPECT_EQ(consoles.count(), 0u);
  // Closing stores the size as "{width, height}". The window was not resized, so this is the
  // default.
  EXPECT_EQ(platform::UserDefaults::shared().get_string("wexo_script_console_size", ""), "{620, 520}");
  // The review was stopped by a Cancel, so its state is reset before another test starts one.
  WexoQuitReview::reset();
}

TEST_F(ScriptWindows, an_ai_version_replaces_the_editor_text_and_ctrl_z_takes_it_back) {
  std::ofstream(user / "grid.jsx") << "var a = 1;";
  WexoScriptConsoleManager& consoles = WexoScriptConsoleManager::shared();
  consoles.open(WexoScript{user / "grid.jsx", false});
  WexoScriptConsoleController* console = consoles.console(user / "grid.jsx");
  ASSERT_TRUE(console);
  WexoScriptConsoleWindow* window = console->window();
  EXPECT_TRUE(window->transcript()->isHidden());  // the welcome line alone
  // Hands the model a finished reply, a JSON object with the new source and a message, so no
  // request is sent. The editor's text changes but the file does not.
  console->vm().handle_reply(R"({"source": "var doc = app.activeDocument;", "message": "Done."})");
  EXPECT_EQ(window->editor()->toPlainText(), "var doc = app.activeDocument;");
  // The reply's message joins the welcome line, so there is now something worth showing.
  EXPECT_FALSE(window->transcript()->isHidden());
  EXPECT_TRUE(console->vm().dirty);
  EXPECT_EQ(read(user / "grid.jsx"), "var a = 1;");
  if (const char* shot = std::getenv("KORVI_SCRIPT_CONSOLE_SHOT")) {
    window->show();
    settle();
    window->grab().save(shot);
  }
  // The whole replacement is one step in the undo history, so one undo brings back the old text.
  // The model follows the editor, and as the text equals the file again it is no longer dirty.
  window->editor()->undo();
  EXPECT_EQ(window->editor()->toPlainText(), "var a = 1;");
  EXPECT_EQ(console->vm().source, "var a = 1;");
  EXPECT_FALSE(console->vm().dirty);

  // Without a key for the chosen provider the prompt row says where to add one.
  platform::UserDefaults::shared().set("WexoAIProvider", "openai");
  // Nothing here tells the model that the provider changed; it finds out while events run, so the
  // test waits for it, two seconds at most.
  run_events_until([&] { return console->vm().needs_key; }, std::chrono::seconds(2));
  EXPECT_FALSE(window->promptField()->isEnabled());
  EXPECT_EQ(window->promptField()->placeholderText(),
            QString::fromStdString("Add your " + ai::WexoAIPrefs::title(ai::WexoAIPrefs::Provider::openai) +
                                   " API key in Settings \u25b8 AI to send"));
}

// With a 620 by 520 window, x starts at (1600 - 620) / 2 = 490 and y at 1000 - 520 - 40 = 440.
// Each index adds 26 to x and takes 26 from y, so 7 gives 490 + 182 = 672 and 440 - 182 = 258, and
// 8 is back at the start.
TEST(ScriptConsolePlacement, consoles_cascade_from_the_top_centre_and_start_over_after_eight) {
  const WexoRect visible{0, 0, 1600, 1000};
  struct Case {
    int index;
    double x, y;
  };
  for (const Case& c : {Case{0, 490, 440}, Case{1, 516, 414}, Case{8, 490, 440}, Case{7, 672, 258}}) {
    const skiabridge::WexoPoint p = script_console_origin(visible, 620, 520, c.index);
    EXPECT_EQ(p.x, c.x) << c.index;
    EXPECT_EQ(p.y, c.y) << c.index;
  }
  // Kept 8 points inside a small screen.
  const skiabridge::WexoPoint small = script_console_origin(WexoRect{0, 0, 700, 560}, 620, 520, 7);
  // Without the limit, index 7 would give x = 40 + 182 = 222 and y = 0 - 182 = -182.
  EXPECT_EQ(small.x, 700 - 620 - 8);
  EXPECT_EQ(small.y, 8);

  platform::UserDefaults& d = platform::UserDefaults::shared();
  // One side that is too small rejects the whole pair: {800, 250} gives 620 by 520, not 800 by
  // 520. Text that is no size at all falls back the same way.
  for (auto [stored, w, h] : {std::tuple{"{200, 600}", 620, 520}, std::tuple{"{800, 250}", 620, 520},
                              std::tuple{"{800, 600}", 800, 600}, std::tuple{"nonsense", 620, 520}}) {
    d.set("wexo_script_console_size", stored);
    EXPECT_EQ(script_console_content_size(), QSize(w, h)) << stored;
  }
  // This test runs without the fixture and its clean-up, so it removes the stored size itself.
  d.remove("wexo_script_console_size");
}

TEST_F(ScriptWindows, the_ai_console_palette_shows_its_draft_and_its_missing_key) {
  WexoAIScriptConsoleVM& vm = WexoAIScriptConsoleVM::shared();
  // The model is shared, so a session left by an earlier test would show up here as a draft.
  vm.clear_session();
  WexoAIScriptConsoleView view(*manager_);
  view.resize(480, 360);
  view.show();
  settle();
  EXPECT_TRUE(view.draftBar()->isHidden());
  EXPECT_EQ(view.promptField()->placeholderText(), "Describe the script to write\u2026");
  // An empty prompt leaves nothing to send; typed text reaches vm.prompt and turns the button on.
  EXPECT_FALSE(view.sendButton()->isEnabled());
  QTest::keyClicks(view.promptField(), "a grid");
  EXPECT_EQ(vm.prompt, "a grid");
  EXPECT_TRUE(view.sendButton()->isEnabled());

  std::string source = "#target illustrator\nvar doc = app.activeDocument;\n";
  // Forty generated lines make the source too tall to show whole, so the height limit on its box
  // is put to use.
  for (int i = 0; i < 40; ++i) source += "doc.pathItems.rectangle(" + std::to_string(i) + ", 0, 10, 10);\n";
  // The draft's file name is the reply's name with .jsx added. dump() escapes the line breaks in
  // the source, which JSON strings may not hold raw.
  vm.handle_reply(nlohmann::json{{"name", "Grid"}, {"source", source}}.dump());
  settle();
  EXPECT_FALSE(view.draftBar()->isHidden());
  EXPECT_EQ(view.draftName()->text(), "Grid.jsx");
  // The source, a long line, sits in a box of its own.
  const QList<QPlainTextEdit*> boxes = view.transcript()->findChildren<QPlainTextEdit*>("longLine");
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_LE(boxes[0]->maximumHeight(), 260);
  if (const char* shot = std::getenv("KORVI_AI_SCRIPT_CONSOLE_SHOT")) view.grab().save(shot);

  platform::UserDefaults::shared().set("WexoAIProvider", "claude");
  // As in the console window, the model notices the new provider while events run. Both the field
  // and Send must then be off, and the tooltip says which key is missing.
  run_events_until([&] { return vm.needs_key; }, std::chrono::seconds(2));
  EXPECT_FALSE(view.promptField()->isEnabled());
  EXPECT_FALSE(view.sendButton()->isEnabled());
  EXPECT_EQ(view.sendButton()->toolTip(),
            QString::fromStdString("Add your " + ai::WexoAIPrefs::title(ai::WexoAIPrefs::Provider::claude) +
                                   " API key in Settings \u25b8 AI to send"));
  vm.clear_session();
  // Read without settle(), so the bar has to go within the call.
  EXPECT_TRUE(view.draftBar()->isHidden());
  // The prompt is cleared apart from the session, because later tests share this model.
  vm.prompt.clear();
  platform::UserDefaults::shared().remove("WexoAIProvider");
}

}  // namespace
}  // namespace brenlow
