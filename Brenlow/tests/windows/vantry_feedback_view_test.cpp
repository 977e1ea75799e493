// The analytics package's feedback form as its host would present it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "Brenlow/feedback/VantryFeedbackView.h"
#include "Brenlow/tests/qt_test_app.h"
#include "packages/utilities/app-support/QiroVantryLite.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

using utilities::VantryFeedbackAttachment;
using namespace std::chrono_literals;

// Drives one feedback form through its own widgets, over a facade built from empty collaborators,
// and checks what the form shows. The same form lives through the whole test, so the steps build
// on each other: three attachments at the start, then message lengths, then a removal, then a send
// that has to fail. Results are read from the widgets and, for attachments and the sending state,
// from the model behind them.
std::shared_ptr<utilities::QiroVantryLite> unconfigured() {
  utilities::QiroVantryLite::Collaborators none;
  return std::make_shared<utilities::QiroVantryLite>(none);
}

VantryFeedbackAttachment png(const std::string& name) { return VantryFeedbackAttachment(name, "image/png", "png"); }

TEST(VantryFeedbackForm, ShowsTheModelsStateAndFollowsIt) {
  ensure_qt_test_application();
  bool dismissed = false;
  // The padded name comes out trimmed in the label, and the three attachments take up the free
  // slots, so attaching opens again only after a chip is removed.
  VantryFeedbackView form(unconfigured(), "", {png("a.png"), png("b.png"), png("c.png")}, std::string("  Ada \n"),
                          std::nullopt, [&] { dismissed = true; });
  form.show();
  EXPECT_EQ(form.account_label()->text().toStdString(), "Account: Ada");
  EXPECT_TRUE(form.account_label()->isVisibleTo(&form));
  EXPECT_TRUE(form.placeholder()->isVisibleTo(&form));
  EXPECT_FALSE(form.attach_button()->isEnabled()) << "no slot is free";
  EXPECT_FALSE(form.logs_switch()->isVisibleTo(&form)) << "the facade offers no logs";
  EXPECT_FALSE(form.send_button()->isEnabled()) << "no message";

  // The counter shows above 7000 units and turns red above 8000.
  struct Case {
    int units;
    bool counter;
    bool can_send;
  };
  // 7000 units still hide the counter, 7001 show it as "7001 / 8000" with sending allowed, and
  // 8001 keep it on screen but block sending.
  for (const Case& c : std::vector<Case>{{7000, false, true}, {7001, true, true}, {8001, true, false}}) {
    form.editor()->setPlainText(QString(c.units, 'x'));
    EXPECT_EQ(form.counter()->isVisibleTo(&form), c.counter) << c.units;
    if (c.counter) EXPECT_EQ(form.counter()->text().toStdString(), std::to_string(c.units) + " / 8000");
    EXPECT_EQ(form.send_button()->isEnabled(), c.can_send) << c.units;
  }
  EXPECT_FALSE(form.placeholder()->isVisibleTo(&form));

  // Removing the middle chip removes exactly that attachment.
  std::vector<QToolButton*> removes = form.remove_buttons();
  // The size is fixed before indexing, since removes[1] must be the middle of three chips.
  ASSERT_EQ(removes.size(), 3u);
  removes[1]->click();
  ASSERT_EQ(form.model().attachments().size(), 2u);
  EXPECT_EQ(form.model().attachments()[1].name(), "c.png");
  EXPECT_EQ(form.remove_buttons().size(), 2u);
  EXPECT_TRUE(form.attach_button()->isEnabled());

  // A facade that is not configured: the failure shows, the button stays Send.
  form.editor()->setPlainText("it broke");
  form.send_button()->click();
  // The click only starts the send. The main queue has to run for the result to arrive, so the
  // test waits until the model leaves the sending state, 20 seconds at most.
  ASSERT_TRUE(platform::run_main_queue_until(
      [&] { return form.model().state().kind != utilities::VantryFeedbackComposerModel::State::Kind::sending; }, 20s));
  EXPECT_TRUE(form.failure_text()->isVisibleTo(&form));
  EXPECT_EQ(form.failure_text()->text().toStdString(), "QiroVantryLite is not configured");
  EXPECT_EQ(form.send_button()->text().toStdString(), "Send");
  form.editor()->insertPlainText("!");
  EXPECT_FALSE(form.failure_text()->isVisibleTo(&form)) << "editing clears the failure";
  EXPECT_FALSE(dismissed);
}

}  // namespace
}  // namespace brenlow
