// The Feedback palette over a chat model of its own: the intro card, the
// bubbles of each delivery state with their actions, the composer's Send
// rule and keys, and Help ▸ Send Feedback… showing the palette with no
// document open. KORVI_FEEDBACK_LOOK=<file.png> saves a picture of it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

#include "Brenlow/feedback/WexoFeedbackComposerView.h"
#include "Brenlow/feedback/WexoFeedbackPaletteView.h"
#include "Brenlow/models/feedback/WexoFeedbackChatVM.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/tests/qt_test_app.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Drives the feedback views over a chat model whose surroundings are replaced: a queue that just
// records, a clock that steps, and a transcoder that never reports back, which keeps an attached
// video compressing until it is cancelled. Tests send through the model or type into the composer,
// play the queue's answers in by hand with applyQueueUpdate, and read the labels and buttons that
// result. The last tests take the palette through the manager's menu action, and the message field
// through window activation with no chat model at all.
class Hanging : public WexoFeedbackTranscoding {
 public:
  void transcode(const std::string&, Progress, Completion) override {}
  void cancel() override {}
};

// Owns the chat model and a view built on first use. A test can therefore prepare history or
// settings first and have the view start from them.
class FeedbackPalette : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    WexoFeedbackChatVM::ChatEnvironment env;
    // The model gets a pointer to the fixture's own defaults, so these must outlive chat_.
    env.defaults = &chat_defaults_;
    env.enqueue = [this](nlohmann::json, double id) { enqueued_.push_back(id); };
    // Each reading is a minute after the last, so two reports cannot share a time stamp. That
    // matters because applyQueueUpdate finds a report by its ts.
    env.now_ms = [this] { return now_ += 60000; };
    env.composer.make_transcoder = [] { return std::make_shared<Hanging>(); };
    chat_ = std::make_unique<WexoFeedbackChatVM>(std::move(env));
    // The settings record is shared by the whole process; it is kept here so that TearDown can
    // undo what a test writes to it.
    saved_ = utilities::CRPrefUIObj::shared().settings();
  }
  void TearDown() override {
    utilities::CRPrefUIObj::shared().set_settings(saved_);
    // The view was built on *chat_, so it has to go before the model does.
    view_.reset();
    chat_.reset();
    PaletteFixture::TearDown();
  }
  WexoFeedbackPaletteView& view() {
    if (!view_) {
      view_ = std::make_unique<WexoFeedbackPaletteView>(*chat_);
      view_->resize(310, 560);
      view_->show();
      settle();
    }
    return *view_;
  }
  // Texts of the labels with this object name that are not hidden within the view, in the order
  // findChildren gives them. The tests index the result by message, so that order has to follow
  // the history.
  std::vector<std::string> texts(const char* object_name) {
    std::vector<std::string> out;
    for (QLabel* l : view().findChildren<QLabel*>(object_name))
      if (l->isVisibleTo(&view())) out.push_back(l->text().toStdString());
    return out;
  }
  // Replaces the draft and the pending attachments, then sends. Leaving attachments out clears any
  // that an earlier call left pending.
  void send(const std::string& text, std::vector<WexoFeedbackAttachment> attachments = {}) {
    chat_->setDraft(text);
    chat_->setPending(std::move(attachments));
    chat_->send();
  }

  // Declared before chat_defaults_, whose file lies in this directory: it is made first and
  // removed last.
  korvi::testing::TempDir chat_dir_;
  platform::UserDefaults chat_defaults_{chat_dir_ / "chat.json"};
  std::unique_ptr<WexoFeedbackChatVM> chat_;
  std::unique_ptr<WexoFeedbackPaletteView> view_;
  std::vector<double> enqueued_;
  double now_ = 1700000000000.0;
  utilities::CRSettings saved_;
};

// A small attachment with fixed contents. Its data is just the text "png", not a picture that
// could be decoded.
WexoFeedbackAttachment shot() {
  WexoFeedbackAttachment a;
  a.id = "1";
  a.name = "shot.png";
  a.mime = "image/png";
  a.data = "png";
  return a;
}

TEST_F(FeedbackPalette, bubbles_show_each_delivery_state_and_its_actions) {
  send("sent one", {shot(), shot()});
  send("waiting");
  send("refused", {shot()});
  send("");  // nothing to send: no bubble
  const auto& h = chat_->history();
  ASSERT_EQ(h.size(), 3u);
  // Plays the queue's part: one report ends delivered, one waits with a reason, one fails with a
  // reason.
  chat_->applyQueueUpdate(h[0].ts, "delivered", std::nullopt);
  chat_->applyQueueUpdate(h[1].ts, "queued", "you\u2019re offline");
  chat_->applyQueueUpdate(h[2].ts, "failed", "the server rejected the report (HTTP 400)");
  settle();

  const std::vector<std::string> bubbles = texts("wexo.feedback.bubble");
  EXPECT_EQ(bubbles, (std::vector<std::string>{"sent one", "waiting", "refused"}));
  const std::vector<std::string> status = texts("wexo.feedback.status");
  ASSERT_EQ(status.size(), 3u);
  // \U takes exactly eight hex digits, so the 2 after the paperclip is a character of its own: the
  // count of the two attachments.
  EXPECT_TRUE(status[0].starts_with("\U0001F4CE2  ")) << status[0];
  EXPECT_TRUE(status[0].ends_with("  \u2713 sent")) << status[0];
  EXPECT_TRUE(status[1].ends_with("  \u23F3 queued")) << status[1];
  EXPECT_FALSE(status[1].starts_with("\U0001F4CE"));
  EXPECT_TRUE(status[2].ends_with("  \u2717 failed")) << status[2];

  // Only the failed one offers its actions, and its reason; the queued one's
  // reason stays out of sight.
  std::vector<std::string> buttons;
  // Counts buttons by their tooltip and leaves out the composer's Send. The three that remain
  // belong to the failed report.
  for (QPushButton* b : view().findChildren<QPushButton*>())
    if (b->isVisibleTo(&view()) && !b->toolTip().isEmpty() && b->toolTip() != "Send this report")
      buttons.push_back(b->toolTip().toStdString());
  EXPECT_EQ(buttons.size(), 3u);
  bool reason_shown = false, offline_shown = false;
  for (QLabel* l : view().findChildren<QLabel*>()) {
    if (!l->isVisibleTo(&view())) continue;
    reason_shown |= l->text() == "the server rejected the report (HTTP 400)";
    offline_shown |= l->text().contains("offline");
  }
  EXPECT_TRUE(reason_shown);
  EXPECT_FALSE(offline_shown);

  // Retry hands the report on again and the bubble is sending.
  for (QPushButton* b : view().findChildren<QPushButton*>())
    if (b->text() == "Retry" && b->isVisibleTo(&view())) b->click();
  settle();
  // A retry goes out under the report's old time stamp, so later queue updates still find the same
  // bubble.
  EXPECT_EQ(enqueued_.back(), h[2].ts);
  EXPECT_TRUE(texts("wexo.feedback.status")[2].ends_with("  \u2026"));

  if (const char* look = std::getenv("KORVI_FEEDBACK_LOOK")) view().grab().save(look);
}

TEST_F(FeedbackPalette, the_intro_card_hides_for_good) {
  utilities::CRSettings record = utilities::CRPrefUIObj::shared().settings();
  // Cleared before the first call of view(), so the card is there from the start whatever the
  // stored settings said.
  record.feedback_intro_hidden.reset();
  utilities::CRPrefUIObj::shared().set_settings(record);
  EXPECT_TRUE(view().introCard()->isVisibleTo(&view()));
  QToolButton* hide = view().findChild<QToolButton*>("wexo.feedback.intro.hide");
  ASSERT_NE(hide, nullptr);
  hide->click();
  settle();
  EXPECT_FALSE(view().introCard()->isVisibleTo(&view()));
  // The flag is optional, so this comparison fails for an unset flag as well as for false.
  EXPECT_EQ(utilities::CRPrefUIObj::shared().settings().feedback_intro_hidden, true);
}

TEST_F(FeedbackPalette, send_follows_the_draft_attachments_and_compression) {
  WexoFeedbackComposerView* composer = view().composer();
  QPushButton* send_button = composer->sendButton();
  EXPECT_FALSE(send_button->isEnabled());
  // Blanks reach the draft unchanged but do not count as something to send; an attachment does,
  // even with no words beside it.
  QTest::keyClicks(composer->textBox(), "  ");
  EXPECT_EQ(chat_->draft(), "  ");
  EXPECT_FALSE(send_button->isEnabled());
  chat_->setPending({shot()});
  EXPECT_TRUE(send_button->isEnabled());
  chat_->setPending({});
  // Shift+Return breaks the line; Return sends.
  QTest::keyClicks(composer->textBox(), "bug");
  QTest::keyClick(composer->textBox(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(composer->textBox(), "two");
  EXPECT_EQ(chat_->draft(), "  bug\ntwo");
  EXPECT_TRUE(send_button->isEnabled());
  // An empty result means the video was taken. Hanging never finishes it, so Send stays off until
  // cancelVideo, although the draft has text.
  ASSERT_FALSE(chat_->attachVideo("/clips/a.mov").has_value());
  EXPECT_FALSE(send_button->isEnabled());
  EXPECT_EQ(send_button->toolTip().toStdString(), "Waiting for the video to finish compressing\u2026");
  chat_->cancelVideo();
  QTest::keyClick(composer->textBox(), Qt::Key_Return);
  ASSERT_EQ(chat_->history().size(), 1u);
  // The two leading blanks of the draft are trimmed on sending, while the line break inside stays.
  EXPECT_EQ(chat_->history()[0].text, "bug\ntwo");
  EXPECT_EQ(composer->textBox()->toPlainText(), "");
}

TEST_F(FeedbackPalette, help_send_feedback_shows_the_palette_without_a_document) {
  ASSERT_TRUE(manager_->performMenuAction("x_show_feedback_palette:"));
  settle();
  WexoPalettePanel* panel = manager_->panel("Feedback");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_NE(panel->findChild<QWidget*>("wexo.feedback.palette"), nullptr);
  // The second run tells showing from toggling: a toggle would hide the panel here.
  ASSERT_TRUE(manager_->performMenuAction("x_show_feedback_palette:"));
  settle();
  EXPECT_TRUE(panel->isVisible());  // shows, never hides
}

// The message field takes the keyboard when its window becomes active and no
// text field or view holds it; a field that holds it keeps it, and the
// observation follows the field into another window.
TEST(ComposerTextEdit, takes_the_keyboard_when_its_window_becomes_active_unless_text_holds_it) {
  ensure_qt_test_application();
  QWidget first;
  auto* column = new QVBoxLayout(&first);
  auto* field = new QLineEdit(&first);
  auto* button = new QPushButton("Attach", &first);
  auto* composer = new WexoComposerTextEdit(&first);
  column->addWidget(field);
  column->addWidget(button);
  column->addWidget(composer);
  first.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(composer->observedWindow(), &first);

  struct Case {
    QWidget* focused;
    QWidget* expected;
  };
  // A button gives the keyboard up to the composer; a line edit, or the composer itself, keeps it.
  for (const Case& c : {Case{button, composer}, Case{field, field}, Case{composer, composer}}) {
    c.focused->setFocus();
    // Sending the event directly makes the result independent of whether the platform really
    // activates the window.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&first, &activate);
    QCoreApplication::processEvents();
    // focusWidget() of the window answers even while that window is not the active one.
    EXPECT_EQ(first.focusWidget(), c.expected) << c.focused->metaObject()->className();
  }

  QWidget second;
  auto* other_button = new QPushButton("Send", &second);
  composer->setParent(&second);
  // setParent hides a widget, so it has to be shown again in its new window.
  composer->show();
  second.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(composer->observedWindow(), &second);
  button->setFocus();
  QEvent activate_first(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&first, &activate_first);
  QCoreApplication::processEvents();
  // The composer has left this window, so activating it must no longer move the focus off the
  // button.
  EXPECT_EQ(first.focusWidget(), button);
  other_button->setFocus();
  QEvent activate_second(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&second, &activate_second);
  QCoreApplication::processEvents();
  EXPECT_EQ(second.focusWidget(), composer);
}

}  // namespace

}  // namespace brenlow
