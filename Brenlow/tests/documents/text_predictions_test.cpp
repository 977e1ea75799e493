// Typing aids off in text fields, and the save-panel accessory that a panel
// may refuse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/WexoTextPredictions.h"
#include "platform/log.h"

namespace brenlow {

namespace {

// Lines outlive a single test because they sit in a static, so a test that counts them has to
// clear the list first.
std::vector<std::string>& warnings() {
  static std::vector<std::string> lines;
  return lines;
}

// Lines of other levels are dropped, which lets the test below expect exactly one entry whatever
// else is logged.
void keep_warnings(platform::LogLevel level, std::string_view line) {
  if (level == platform::LogLevel::Warn) warnings().emplace_back(line);
}

// Both hints must be set; a field with just one of them counts as still having its aids.
bool aids_off(const QWidget& widget) {
  return widget.inputMethodHints().testFlag(Qt::ImhNoPredictiveText) &&
         widget.inputMethodHints().testFlag(Qt::ImhNoAutoUppercase);
}

TEST(TextPredictions, fields_lose_the_typing_aids_when_they_take_the_keyboard_or_join_a_tree) {
  ensure_qt_test_application();
  WexoTextPredictions::install();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit(&window);
  auto* button = new QPushButton("OK", &window);
  layout->addWidget(field);
  layout->addWidget(button);
  EXPECT_FALSE(aids_off(*field));
  // The event is sent by hand and handled before sendEvent returns, so the window needs neither to
  // be shown nor to be active.
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(field, &focus);
  EXPECT_TRUE(aids_off(*field)) << "a field made after launch, once it has the keyboard";

  QWidget tree;
  auto* inner = new QWidget(&tree);
  auto* text = new QTextEdit(inner);
  auto* other = new QPushButton("Go", inner);
  WexoTextPredictions::applyToViewTree(&tree);
  EXPECT_TRUE(aids_off(*text));
  EXPECT_FALSE(aids_off(*other));
  WexoTextPredictions::apply(nullptr);
}

TEST(TextPredictions, a_panel_that_refuses_the_accessory_still_opens_without_it) {
  ensure_qt_test_application();
  platform::set_log_sink(keep_warnings);
  warnings().clear();
  QFileDialog panel;
  panel.setOption(QFileDialog::DontUseNativeDialog);
  auto* accessory = new QWidget();
  auto* quality = new QLineEdit(accessory);
  // The accessory starts without a parent; once installed it is the panel's child, and Qt deletes
  // it together with the panel.
  installSavePanelAccessory(accessory, &panel);
  EXPECT_EQ(accessory->parentWidget(), &panel);
  EXPECT_TRUE(aids_off(*quality));
  EXPECT_TRUE(warnings().empty());

  QFileDialog bare;
  bare.setOption(QFileDialog::DontUseNativeDialog);
  // Without a layout the dialog has nowhere to put the accessory, which brings about the refusal.
  delete bare.layout();
  QWidget loose;
  installSavePanelAccessory(&loose, &bare);
  // The sink is taken out before the ASSERT, because a failed ASSERT leaves the test at once.
  platform::set_log_sink(nullptr);
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("Save-panel accessory view raised "), std::string::npos) << warnings()[0];
  EXPECT_NE(warnings()[0].find(" — accessory skipped, the panel still opens."), std::string::npos);
  EXPECT_EQ(loose.parentWidget(), nullptr);
}

}  // namespace

}  // namespace brenlow
