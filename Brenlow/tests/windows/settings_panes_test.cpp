// The Settings panes' widgets where they add behaviour of their own: the
// Quick Save chord recorder's application-wide key filter (a rejected chord
// reaches no shortcut, hiding the pane stops it) and Copy putting the shown
// configuration text on the clipboard.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "Brenlow/models/settings-panes/WexoMCPPaneModel.h"
#include "Brenlow/models/settings/WexoQuickSavePaneModel.h"
#include "Brenlow/settings/MCPPane.h"
#include "Brenlow/settings/WexoQuickSavePane.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

QPushButton* button_titled(QWidget* root, const QString& title) {
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->text() == title) return b;
  return nullptr;
}

TEST(SettingsPanes, the_chord_recorder_takes_keys_before_shortcuts_and_stops_when_hidden) {
  ensure_qt_test_application();
  platform::mark_main_thread();
  reset_quick_save_chord();
  QMainWindow window;
  int saves = 0;
  auto* save = new QAction("Save", &window);
  save->setShortcut(QKeySequence("Ctrl+S"));
  QObject::connect(save, &QAction::triggered, [&] { ++saves; });
  window.addAction(save);
  auto* pane = new WexoQuickSavePane();
  window.setCentralWidget(pane);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();

  QPushButton* record = button_titled(pane, "Record\u2026");
  ASSERT_NE(record, nullptr);
  record->click();
  ASSERT_TRUE(pane->model().recording());
  EXPECT_EQ(record->text(), "Cancel");
  // Ctrl alone is refused and swallowed: the window's Save never hears it.
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(pane->model().recording());
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(pane->model().recording());
  EXPECT_EQ(quick_save_chord_label(), "Ctrl+Alt+K");
  EXPECT_EQ(record->text(), "Record\u2026");
  // Not recording: the shortcut works again.
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 1);

  record->click();
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(pane->model().recording());
  EXPECT_EQ(quick_save_chord_label(), "Ctrl+Alt+K");
  record->click();
  pane->hide();
  EXPECT_FALSE(pane->model().recording());
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 2);
  reset_quick_save_chord();
}

TEST(SettingsPanes, copy_puts_exactly_the_shown_configuration_on_the_clipboard) {
  ensure_qt_test_application();
  platform::mark_main_thread();
  platform::UserDefaults::shared().set(WexoMCPPaneModel::kClientKey, std::string("codex"));
  MCPPane pane;
  auto* box = pane.findChild<QPlainTextEdit*>();
  ASSERT_NE(box, nullptr);
  QPushButton* copy = button_titled(&pane, "Copy");
  ASSERT_NE(copy, nullptr);
  copy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), box->toPlainText());
  EXPECT_TRUE(box->toPlainText().startsWith("[mcp_servers.brenlowpro]\ncommand = \""));
  EXPECT_FALSE(box->toPlainText().endsWith("\n"));
  EXPECT_EQ(copy->text(), "Copied");
  platform::UserDefaults::shared().remove(WexoMCPPaneModel::kClientKey);
}

}  // namespace
}  // namespace brenlow
