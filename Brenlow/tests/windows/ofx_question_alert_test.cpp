// The OpenFX question alert: asked on the main thread through the host hook.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPixmap>

#include <cstdlib>

#include "Brenlow/dialogs/ofx_question_alert.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/message_store.h"

namespace brenlow {

// Asks one question per possible answer through the plug-in message suite and follows it to the
// alert and back. The hook passes the question to ask_ofx_question, whose last argument receives
// the alert, notes its texts and buttons and clicks one; the reply then returns as the result of
// the suite's message call.
TEST(OfxQuestionAlert, a_plugin_question_shows_yes_then_no_and_answers_what_was_clicked) {
  ensure_qt_test_application();
  install_ofx_question_alert();
  struct Case {
    const char* click;
    int reply;
  };
  for (const Case& c : {Case{"Yes", kOfxStatReplyYes}, Case{"No", kOfxStatReplyNo}}) {
    SCOPED_TRACE(c.click);
    QStringList buttons;
    QString text, informative;
    // Replaces the installed hook with one that captures this pass's locals by reference.
    wexoofx::set_question_hook([&](const std::string& question, const std::string& detail) {
      return ask_ofx_question(question, detail, [&](QMessageBox& alert) {
        text = alert.text();
        informative = alert.informativeText();
        for (QAbstractButton* button : alert.buttons()) buttons << button->text();
        // KORVI_SCREENSHOT_DIR: where a look at the alert is saved.
        if (const char* dir = std::getenv("KORVI_SCREENSHOT_DIR"))
          alert.grab().save(QString::fromUtf8(dir) + "/ofx-question.png");
        for (QAbstractButton* button : alert.buttons())
          if (button->text() == c.click) button->click();
      });
    });
    // Names the plug-in that is asking; the alert's informative text repeats this identifier.
    wexoofx::PluginScope scope("org.korvi.test.Asker");
    const OfxMessageSuiteV2& messages = wexoofx::message_suite;
    EXPECT_EQ(messages.message(nullptr, "OfxMessageQuestion", "q", "Use the %s look?", "warm"), c.reply);
    EXPECT_EQ(text, "Use the warm look?");
    EXPECT_EQ(informative, "OpenFX plug-in: org.korvi.test.Asker");
    EXPECT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons.contains("Yes") && buttons.contains("No"));
  }
  // The last hook refers to locals that are gone after the loop, so it must not stay set.
  wexoofx::set_question_hook(nullptr);
  wexoofx::clear_messages();
}

}  // namespace brenlow
