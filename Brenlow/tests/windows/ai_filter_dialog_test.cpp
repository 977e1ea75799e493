// The AI filter dialog as a user meets it: the explanation, the connection
// line, the kind's options, the primary button's title and state, the
// choosing and done pages. KORVI_AI_DIALOG_SHOTS names a folder to keep
// a picture of each page in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Brenlow/dialogs/WexoAIFilterDialog.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/models/nuvra/WexoAIFilterVM.h"
#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "Brenlow/tests/qt_test_app.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/http_session.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using nuvra::WexoAIFilterKind;
using nuvra::WexoAIFilterVM;

// Opens the AI filter dialog for several kinds of filter and checks its pages by the texts and
// buttons on them. Each test shares a view model with the dialog, changes it through update() or
// the widgets, and polls with settles() until the page has caught up. The client works on a
// defaults file in a temporary folder and an in-memory secret store, which keeps the user's own
// settings out of the tests. Pictures of the pages are kept along the way on request.
bool shows_text(QWidget& dialog, const QString& text) {
  // Labels of hidden pages are passed over, since isVisibleTo() asks whether a label would show
  // along with the dialog. The text must match in full, not in part.
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->isVisibleTo(&dialog) && label->text() == text) return true;
  return false;
}

// Does nothing when the variable is unset. The folder must exist already, as save() does not
// create it, and a failed save does not fail the test.
void keep_shot(QWidget& dialog, const std::string& name) {
  const char* folder = std::getenv("KORVI_AI_DIALOG_SHOTS");
  if (!folder) return;
  dialog.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// The dialog follows its model on later turns of the event loop; a loaded
// machine takes longer than an idle one.
bool settles(const std::function<bool()>& done) { return run_events_until(done, std::chrono::seconds(5)); }

class AIFilterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is built.
    ensure_qt_test_application();
    defaults.set("WexoNuvraServerURL", "");
    defaults.set("WexoNuvraWebAPIKey", "");
    client = std::make_unique<nuvra::WexoNuvraClient>(defaults, std::make_shared<utilities::MemorySecretStore>(),
                                                      platform::HttpSession::shared());
  }
  // The order of these members matters: the defaults file lies in this folder, and the client is
  // given the defaults. Destruction runs backwards, so the client goes first and the folder last.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::unique_ptr<nuvra::WexoNuvraClient> client;
};

TEST_F(AIFilterDialogTest, remove_background_shows_its_explanation_and_buttons_and_says_it_is_not_set_up) {
  auto vm = std::make_shared<WexoAIFilterVM>(WexoAIFilterKind::removeBackground);
  WexoAIFilterDialog dialog(vm, *client);
  dialog.show();
  // Waiting for the explanation is enough to know that the page is built; the checks after it then
  // read the widgets directly.
  EXPECT_TRUE(settles(
      [&] { return shows_text(dialog, QString::fromStdString(nuvra::info(WexoAIFilterKind::removeBackground).explanation)); }));
  EXPECT_TRUE(shows_text(dialog, "Nuvra is not set up on this computer yet."));
  auto* footer = dialog.footer();
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->okButton()->text(), "Remove");
  EXPECT_FALSE(footer->okButton()->isEnabled());  // not connected
  QPushButton* connect = nullptr;
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == "Connect") connect = b;
  ASSERT_TRUE(connect);
  // Connect is shown but cannot be pressed, so a user sees the way to connect even while it is
  // closed.
  EXPECT_TRUE(connect->isVisible());
  EXPECT_FALSE(connect->isEnabled());
  keep_shot(dialog, "remove-background-setup");

  // Both texts change in a single update(), so once the status is on the page the waiting line is
  // checked without another wait.
  vm->update([](WexoAIFilterVM& m) {
    m.isRunning = true;
    m.status = "Cutting the subject out…";
    m.waiting = "GPU starting, about 3 minutes";
  });
  EXPECT_TRUE(settles([&] { return shows_text(dialog, "Cutting the subject out…"); }));
  EXPECT_TRUE(shows_text(dialog, "GPU starting, about 3 minutes"));
  keep_shot(dialog, "remove-background-running");
  // Cancel reaches the model's secondary action.
  int cancels = 0;
  // The handler is set after the dialog was built, so the button must look it up at the click and
  // not keep the one from construction.
  vm->onSecondary = [&] { ++cancels; };
  footer->secondButton()->click();
  EXPECT_EQ(cancels, 1);
}

TEST_F(AIFilterDialogTest, select_subject_box_switch_disables_the_prompt_and_choices_show_as_tiles) {
  auto vm = std::make_shared<WexoAIFilterVM>(WexoAIFilterKind::selectSubject);
  WexoAIFilterDialog dialog(vm, *client);
  dialog.show();
  // The field may appear only on a later turn, and findChild() gives null until then.
  EXPECT_TRUE(settles([&] { return dialog.findChild<QLineEdit*>() != nullptr; }));
  QLineEdit* prompt = dialog.findChild<QLineEdit*>();
  ASSERT_TRUE(prompt);
  EXPECT_TRUE(prompt->isEnabled());
  QTest::keyClicks(prompt, "the dog");
  // Typing reaches the model at once, so there is no wait here; the opposite way, from model to
  // widgets, needs one.
  EXPECT_EQ(vm->prompt, "the dog");
  for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
    if (box->text().startsWith("Use the current selection")) box->click();
  // The click sets the model's flag, and the field is disabled when the dialog follows, so both
  // are awaited together.
  EXPECT_TRUE(settles([&] { return vm->useSelectionBox && !prompt->isEnabled(); }));
  EXPECT_TRUE(vm->useSelectionBox);
  EXPECT_FALSE(prompt->isEnabled());
  keep_shot(dialog, "select-subject-setup");

  vm->update([](WexoAIFilterVM& m) {
    m.stage = WexoAIFilterVM::Stage::choosing;
    // The third value of a choice is the text on its tile, which is why "Candidate 2" is looked
    // for below.
    m.choices = {{"a", "a", "87 %", ""}, {"b", "b", "Candidate 2", ""}};
    m.chosen = "a";
  });
  auto* footer = dialog.footer();
  EXPECT_TRUE(settles([&] { return footer->okButton()->text() == "Use Selection" && shows_text(dialog, "Candidate 2"); }));
  EXPECT_EQ(footer->okButton()->text(), "Use Selection");
  // The client is no more connected than in the setup page, where the button is disabled; with a
  // choice made, it no longer needs a connection.
  EXPECT_TRUE(footer->okButton()->isEnabled());
  EXPECT_TRUE(shows_text(dialog, "Candidate 2"));
  keep_shot(dialog, "select-subject-choosing");
}

TEST_F(AIFilterDialogTest, isolate_and_remove_object_pages) {
  auto vm = std::make_shared<WexoAIFilterVM>(WexoAIFilterKind::isolateBackground);
  {
    // The inner block destroys this dialog before the next one is built.
    WexoAIFilterDialog dialog(vm, *client);
    dialog.show();
    // A missing text cannot be polled for: the check would pass at once, before the page is built.
    // A fixed wait gives the row time to appear wrongly.
    run_events_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(shows_text(dialog, "Combine:"));
    vm->update([](WexoAIFilterVM& m) { m.isolateOutput = nuvra::WexoAIIsolateOutput::selection; });
    EXPECT_TRUE(settles([&] { return shows_text(dialog, "Combine:"); }));
    keep_shot(dialog, "isolate-setup");
  }
  auto remove = std::make_shared<WexoAIFilterVM>(WexoAIFilterKind::removeObject);
  WexoAIFilterDialog dialog(remove, *client);
  dialog.show();
  remove->update([](WexoAIFilterVM& m) {
    m.stage = WexoAIFilterVM::Stage::done;
    // The count gives the number in the sentence and the layer's name goes in as it is: 2 becomes
    // "Pass 2".
    m.removePasses = 2;
    m.removeLastLayer = "Remove Object #2";
  });
  EXPECT_TRUE(settles([&] { return shows_text(dialog, "✔ Pass 2 is on the new layer “Remove Object #2”."); }));
  auto* footer = dialog.footer();
  EXPECT_EQ(footer->okButton()->text(), "Done");
  EXPECT_TRUE(footer->okButton()->isEnabled());
  keep_shot(dialog, "remove-object-done");
}

}  // namespace
}  // namespace brenlow
