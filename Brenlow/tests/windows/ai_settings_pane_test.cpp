// Settings ▸ AI as a user meets it: a key typed into the field is kept in
// the keyring only and switches the engine; the prompt buttons follow the
// text; showing the pane writes nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "Brenlow/models/ai/WexoAIPaneModel.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/settings/WexoAIPane.h"
#include "Brenlow/tests/qt_test_app.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/http_session.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

// Opens the AI settings pane over cleared settings and an in-memory secret store, types a key,
// works the prompt buttons and checks where each value ended up. Buttons are found by their
// caption, with null for no match. The pane lives in an inner block so that it is gone before the
// stores are put back.
QPushButton* button(QWidget& pane, const QString& text) {
  for (QPushButton* b : pane.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(AISettingsPane, typing_a_key_keeps_it_out_of_the_settings_and_enables_its_test) {
  ensure_qt_test_application();
  platform::UserDefaults& d = platform::UserDefaults::shared();
  for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
  auto secrets = std::make_shared<utilities::MemorySecretStore>();
  ai::WexoAIPrefs::useStores({&d, secrets, &platform::HttpSession::shared(), 1});
  // No model list requests leave this machine.
  d.set("WexoAIBaseURL.claude", "http://127.0.0.1:9");
  d.set("WexoAIBaseURL.gemini", "http://127.0.0.1:9");
  // The provider decides which key the field edits: with "gemini" the typed text is stored under
  // WexoAIKeyGemini.
  d.set("WexoAIProvider", "gemini");
  {
    WexoAIPane pane;
    pane.resize(520, 700);
    EXPECT_EQ(d.get_string("WexoAIProvider", ""), "gemini");
    QLineEdit* key = pane.findChild<QLineEdit*>();
    ASSERT_TRUE(key);
    // findChild() takes the first line edit it meets; the password mode confirms that this is the
    // key's field.
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    QPushButton* test = button(pane, "Test");
    ASSERT_TRUE(test);
    EXPECT_FALSE(test->isEnabled());
    QTest::keyClicks(key, "AIza-typed");
    EXPECT_TRUE(test->isEnabled());
    EXPECT_EQ(secrets->read("org.korvi.Korvi.ai", "WexoAIKeyGemini"), "AIza-typed");
    // Pending writes go out first, so the check below is not made too early.
    d.flush();
    EXPECT_FALSE(d.contains("WexoAIKeyGemini"));

    QPlainTextEdit* prompt = pane.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(prompt);
    QPushButton* load = button(pane, "Load default");
    QPushButton* clear = button(pane, "Clear");
    EXPECT_FALSE(clear->isEnabled());
    load->click();
    // The text now equals the default, so loading it again would change nothing.
    EXPECT_FALSE(load->isEnabled());
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_EQ(prompt->toPlainText().toStdString(), ai::aiBuiltInPrompt());
    clear->click();
    // Clearing removes the setting instead of storing an empty text.
    EXPECT_FALSE(d.contains("WexoAIBasePrompt"));
    if (const char* shot = std::getenv("KORVI_AI_PANE_SHOT")) pane.grab().save(shot);
  }
  ai::WexoAIPrefs::useStores({});
}

}  // namespace
}  // namespace brenlow
