// The AI Console palette over its model: the controls' enabling, the hint,
// the busy row with Stop, the transcript appended line by line and
// following its newest line, attachments by paste and drop, and the
// status bar's button.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

#include "Brenlow/controls/WexoAITranscriptText.h"
#include "Brenlow/controls/WexoPromptField.h"
#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/palettes/WexoAIConsoleView.h"
#include "Brenlow/tests/palette_fixture.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/http_session.h"

namespace brenlow {
namespace {

using Role = ai::WexoAIConsoleLine::Role;

// Drives the AI console view through its shared view model and checks what the widgets then show.
// The model is one object for the whole process, so the fixture puts its fields back around each
// test and swaps the AI preferences onto an in-memory secret store. Each test builds a view on the
// fixture's manager, changes the model or clicks a control, lets the event loop catch up with
// settle(), and reads the widgets. Checks that depend on scrolling wait longer, because the view
// follows its newest line over later turns of the loop.
class AIConsolePalette : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    platform::UserDefaults& d = platform::UserDefaults::shared();
    // The defaults are shared by the process too, so settings left by an earlier test would
    // otherwise decide how this one starts.
    for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
    // This override reaches beyond the fixture; TearDown passes an empty set of stores to end it.
    ai::WexoAIPrefs::useStores({&d, std::make_shared<utilities::MemorySecretStore>(), &platform::HttpSession::shared(), 1});
    vm().set_lines({});
    vm().pending.set({});
    vm().prompt.set("");
    vm().busy.set(false);
    vm().agent_running.set(false);
    vm().needs_key.set(false);
  }
  void TearDown() override {
    // SetUp does not touch the engine, the speed fields, the stop flag or the busy status, so a
    // test that changed them relies on this reset to keep them from the next one.
    vm().native_engine.set(false);
    vm().speed_options.set({});
    vm().speed_id.set(std::nullopt);
    vm().set_lines({});
    vm().pending.set({});
    vm().busy.set(false);
    vm().agent_running.set(false);
    vm().stop_requested.set(false);
    vm().busy_status.set(std::nullopt);
    // The view died with the test body; what the resets above have queued runs here, while the
    // test's stores are still in place.
    settle();
    ai::WexoAIPrefs::useStores({});
    PaletteFixture::TearDown();
  }
  static ai::WexoAIConsoleVM& vm() { return ai::WexoAIConsoleVM::shared(); }
};

TEST_F(AIConsolePalette, controls_hint_and_the_busy_row_follow_the_model) {
  WexoAIConsoleView view(*manager_);
  view.resize(480, 320);
  view.show();
  settle();
  // Set again once the view is up, so the checks below do not depend on what showing it did to the
  // flag.
  vm().needs_key.set(false);
  settle();
  EXPECT_TRUE(view.hint()->isVisible());
  EXPECT_FALSE(view.sendButton()->isEnabled());
  EXPECT_FALSE(view.busyRow()->isVisible());
  // Text set on the model is enough to swap the hint for an enabled Send, and it must also reach
  // the field the user types in.
  vm().prompt.set("a red kite");
  settle();
  EXPECT_FALSE(view.hint()->isVisible());
  EXPECT_TRUE(view.sendButton()->isEnabled());
  EXPECT_EQ(view.promptField()->toPlainText(), "a red kite");

  vm().busy.set(true);
  vm().busy_started.set(std::chrono::system_clock::now());
  vm().agent_running.set(true);
  vm().busy_status.set("turn 3/12 \u00b7 svg_create_path");
  settle();
  EXPECT_TRUE(view.busyRow()->isVisible());
  EXPECT_TRUE(view.stopButton()->isVisible());
  // Only the start is compared: the status is followed by an ellipsis and a space, and what comes
  // after them is left open.
  EXPECT_TRUE(view.busyLabel()->text().startsWith("turn 3/12 \u00b7 svg_create_path\u2026 "));
  EXPECT_FALSE(view.sendButton()->isEnabled());
  EXPECT_FALSE(view.attachButton()->isEnabled());
  // Stop only asks: it raises the flag, disables itself against a second click and replaces the
  // status. The busy state stays on until the test clears it below.
  view.stopButton()->click();
  settle();
  EXPECT_TRUE(vm().stop_requested());
  EXPECT_FALSE(view.stopButton()->isEnabled());
  EXPECT_EQ(vm().busy_status(), "stopping\u2026");

  // No document window: the send reports it in the shared transcript.
  vm().busy.set(false);
  vm().agent_running.set(false);
  vm().stop_requested.set(false);
  vm().prompt.set("draw");
  settle();
  view.sendButton()->click();
  settle();
  // Must stop the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(vm().lines().empty());
  EXPECT_EQ(vm().lines().back().text, "No active document.");
}

TEST_F(AIConsolePalette, the_transcript_appends_new_lines_and_follows_the_newest) {
  WexoAIConsoleView view(*manager_);
  view.resize(480, 320);
  view.show();
  settle();
  for (int i = 0; i < 60; ++i) vm().append_line(i % 2 ? Role::info : Role::assistant, "line **" + std::to_string(i) + "**");
  settle();
  EXPECT_EQ(view.transcript()->shownCount(), 60u);
  QScrollBar* bar = view.transcript()->verticalScrollBar();
  // The maximum must be above 0, because a bar that has not been laid out yet has value and
  // maximum both at 0 and would pass at once.
  const auto at_the_end = [bar] { return bar->maximum() > 0 && bar->value() == bar->maximum(); };
  run_events_until(at_the_end, std::chrono::seconds(5));
  EXPECT_EQ(bar->value(), bar->maximum()) << "following the newest line";
  EXPECT_TRUE(view.transcript()->toPlainText().contains("\u25c6 line 0"));

  // A reader scrolled up stays where they are.
  run_events_for(std::chrono::milliseconds(700));
  // The pause before this jump keeps it apart from the following that the 60 lines set off. Moving
  // the bar off the end is what turns stick_bottom off.
  bar->setValue(0);
  settle();
  EXPECT_FALSE(view.follow().stick_bottom);
  vm().append_line(Role::info, "more");
  settle();
  EXPECT_EQ(bar->value(), 0);
  // The new line is in the text although the bar did not move: appending and following are
  // separate.
  EXPECT_EQ(view.transcript()->shownCount(), 61u);
  // Sending brings it back to the end.
  vm().prompt.set("draw");
  // Sending turns the following back on even for a reader who had scrolled to the top.
  view.send_now();
  run_events_until(at_the_end, std::chrono::seconds(5));
  EXPECT_EQ(bar->value(), bar->maximum());

  // Replacing the list must drop the 61 lines shown so far instead of adding a 62nd. A user line
  // starts with "> " where an assistant line has its mark.
  vm().set_lines({ai::WexoAIConsoleLine::make(Role::user, "fresh")});
  settle();
  EXPECT_EQ(view.transcript()->shownCount(), 1u);
  EXPECT_EQ(view.transcript()->toPlainText(), "> fresh");
}

TEST_F(AIConsolePalette, long_lines_scroll_in_their_own_box_and_the_busy_row_scrolls_with_the_transcript) {
  WexoAIConsoleView view(*manager_);
  view.resize(480, 320);
  view.show();
  settle();
  std::string breaks;
  // This makes 13 breaks, and the text after it 12, so the two lie on either side of the limit: 12
  // stay in the transcript, 13 go into a box.
  for (int i = 0; i < 13; ++i) breaks += "step " + std::to_string(i) + "\n";
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "s\n";
  // Short and long lines alternate, so the boxes' indexes differ from the lines' indexes: the
  // second line appended after the short pair is not box 1 by position but by being the second
  // long one.
  vm().append_line(Role::info, std::string(800, 'a'));
  vm().append_line(Role::info, twelve);
  vm().append_line(Role::assistant, std::string(3000, 'b'));
  vm().append_line(Role::info, breaks + "end");
  settle();
  WexoAITranscriptText* transcript = view.transcript();
  const std::vector<QTextEdit*> boxes = transcript->longBoxes();
  ASSERT_EQ(boxes.size(), 2u) << "800 characters and 12 breaks are not long";
  EXPECT_TRUE(boxes[0]->toPlainText().startsWith("\u25c6 bbb"));
  EXPECT_TRUE(boxes[1]->toPlainText().startsWith("step 0"));
  for (QTextEdit* box : boxes) {
    // As children of the viewport the boxes share its coordinates, which lets the checks below
    // compare their positions with each other and with the busy row.
    EXPECT_EQ(box->parentWidget(), transcript->viewport());
    // The constant is a cap and not a fixed height, so a box with less text may be lower. The
    // lower bound catches a box that was never laid out.
    EXPECT_LE(box->height(), WexoAITranscriptText::kLongBoxHeight);
    EXPECT_GT(box->height(), 20);
  }
  // 3,000 characters overflow the box: it scrolls on its own.
  EXPECT_EQ(boxes[0]->height(), WexoAITranscriptText::kLongBoxHeight);
  EXPECT_GT(boxes[0]->verticalScrollBar()->maximum(), 0);
  // The boxes do not overlap and keep their lines' places.
  EXPECT_GE(boxes[1]->geometry().top(), boxes[0]->geometry().bottom());

  vm().busy.set(true);
  vm().busy_started.set(std::chrono::system_clock::now());
  settle();
  // The row's place and the scroll down to it may take several turns of the event loop, so
  // settle() alone is not relied on.
  run_events_for(std::chrono::milliseconds(300));
  QWidget* busy = view.busyRow();
  EXPECT_EQ(busy->parentWidget(), transcript->viewport());
  EXPECT_TRUE(busy->isVisible());
  EXPECT_GE(busy->geometry().top(), boxes[1]->geometry().bottom()) << "after the last line";
  EXPECT_LE(busy->geometry().bottom(), transcript->viewport()->height()) << "followed into view";
  // The position is relative to the viewport: scrolling back to the top moves the content down, so
  // the row's top must grow.
  const int at_end = busy->geometry().top();
  run_events_for(std::chrono::milliseconds(700));
  transcript->verticalScrollBar()->setValue(0);
  settle();
  EXPECT_GT(busy->geometry().top(), at_end) << "scrolled away with the lines";
}

TEST_F(AIConsolePalette, the_speed_row_shows_the_native_notches_and_sets_the_chosen_one) {
  WexoAIConsoleView view(*manager_);
  view.resize(480, 320);
  view.show();
  vm().native_engine.set(true);
  // The native engine alone does not bring the row up; it also needs more than one notch.
  vm().speed_options.set({{"fast", "Fast", 0}});
  settle();
  EXPECT_FALSE(view.speedRow()->isVisible()) << "one notch is no choice";
  vm().speed_options.set({{"fast", "Fast", 0}, {"balanced", "Balanced", 1}, {"best", "Best", 2}});
  // The slider works in list positions, not ids: "balanced" is the second of three, so the range
  // is 0 to 2 and the value 1.
  vm().speed_id.set("balanced");
  settle();
  ASSERT_TRUE(view.speedRow()->isVisible());
  QSlider* slider = view.speedSlider();
  EXPECT_EQ(slider->minimum(), 0);
  EXPECT_EQ(slider->maximum(), 2);
  EXPECT_EQ(slider->value(), 1);
  // Moving the slider goes the other way, from position 2 to the id "best".
  slider->setValue(2);
  settle();
  EXPECT_EQ(vm().speed_id(), "best");
  EXPECT_TRUE(view.speedRow()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) != nullptr);
  // The row may hold several labels, so all of them are searched for the chosen notch's name.
  const QList<QLabel*> labels = view.speedRow()->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Best"; }));

  // A running request locks the row but leaves it visible, unlike a change of engine, which hides
  // it.
  vm().busy.set(true);
  settle();
  EXPECT_FALSE(view.speedRow()->isEnabled());
  vm().busy.set(false);
  settle();
  EXPECT_TRUE(view.speedRow()->isEnabled());
  vm().native_engine.set(false);
  settle();
  EXPECT_FALSE(view.speedRow()->isVisible()) << "only the native server has notches";
}

TEST_F(AIConsolePalette, images_arrive_by_paste_and_drop_up_to_four) {
  WexoAIConsoleView view(*manager_);
  view.show();
  settle();
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  QApplication::clipboard()->setImage(image);
  EXPECT_TRUE(view.paste_images());
  ASSERT_EQ(vm().pending().size(), 1u);
  // The clipboard held a plain bitmap, so the type shows that the image is encoded as JPEG on its
  // way in.
  EXPECT_EQ(vm().pending()[0].mediaType, "image/jpeg");

  QMimeData text;
  text.setText("not an image");
  // Data without an image is refused and must leave the list alone, or the count of four below
  // would not come out.
  EXPECT_FALSE(view.accept_drop(text));
  QMimeData dropped;
  dropped.setImageData(image);
  // One pasted image and three dropped ones make four, so paste and drop fill the same list and
  // share its limit.
  EXPECT_TRUE(view.accept_drop(dropped));
  EXPECT_TRUE(view.accept_drop(dropped));
  EXPECT_TRUE(view.accept_drop(dropped));
  settle();
  EXPECT_EQ(vm().pending().size(), 4u);
  EXPECT_FALSE(view.accept_drop(dropped)) << "four wait already";
  EXPECT_FALSE(view.attachButton()->isEnabled());
  EXPECT_TRUE(view.attachmentStrip()->isVisible());
  EXPECT_TRUE(view.attachmentStrip()->findChild<QLabel*>()) << "a chip per image";
  // Three are left, which is below the limit, so attaching opens again.
  vm().remove_attachment(0);
  settle();
  EXPECT_TRUE(view.attachButton()->isEnabled());
}

}  // namespace
}  // namespace brenlow
