// Dialogs keep the keyboard on their text fields: the first field in
// reading order takes it with its text selected; push buttons never do.

#include "Brenlow/windowing/text_focus.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Builds a window of line edits at chosen positions and checks which of them are collected, in
// what order, and which one gets the keyboard. The fields are created out of reading order, so
// creation order cannot pass for it.
QLineEdit* field_at(QWidget* parent, int x, int y, const char* text) {
  auto* field = new QLineEdit(text, parent);
  field->setGeometry(x, y, 60, 20);
  return field;
}

std::vector<std::string> texts(const std::vector<QLineEdit*>& fields) {
  std::vector<std::string> out;
  for (QLineEdit* field : fields) out.push_back(field->text().toStdString());
  return out;
}

TEST(TextFieldFocus, fields_list_in_reading_order_and_the_first_takes_the_keyboard) {
  ensure_qt_test_application();
  QWidget window;
  window.resize(400, 300);
  // Within one point of the same height: left to right; two points higher
  // comes first even further right.
  field_at(&window, 200, 41, "right");
  field_at(&window, 10, 40, "left");
  field_at(&window, 300, 38, "higher");
  auto* box = new QGroupBox(&window);
  box->setGeometry(0, 100, 400, 100);
  auto* inner = new QWidget(box);
  inner->setGeometry(0, 10, 400, 80);
  // In window coordinates this field is at y 100 + 10 + 10 = 120, so it comes last. Its own y of
  // 10 would wrongly put it first.
  field_at(inner, 10, 10, "nested");
  field_at(&window, 10, 250, "disabled")->setEnabled(false);
  field_at(&window, 80, 250, "read-only")->setReadOnly(true);
  auto* combo = new QComboBox(&window);
  // An editable combo box holds a line edit of its own. At y 5 it would lead the list, yet it is
  // not expected there.
  combo->setEditable(true);
  combo->setGeometry(10, 5, 80, 20);
  auto* push = new QPushButton("OK", &window);
  auto* check = new QCheckBox("Preview", &window);
  window.show();

  EXPECT_EQ(texts(collect_editable_text_fields(&window)),
            (std::vector<std::string>{"higher", "left", "right", "nested"}));
  // findChildren lists in creation order here, so index 1 is "left" and index 0 is "right".
  EXPECT_TRUE(precedes_in_reading_order(window.findChildren<QLineEdit*>()[1], window.findChildren<QLineEdit*>()[0],
                                        &window));

  focus_text_field(&window, false);
  EXPECT_EQ(push->focusPolicy(), Qt::NoFocus) << "push buttons stop taking the keyboard whatever the flag";
  EXPECT_NE(check->focusPolicy(), Qt::NoFocus) << "check boxes keep theirs";
  // Gives a focus change that was merely delayed time to show up.
  run_events_for(10ms);
  QLineEdit* first = collect_editable_text_fields(&window).front();
  EXPECT_FALSE(first->hasFocus());
  focus_text_field(&window, true);
  run_events_until([first] { return first->hasFocus(); }, 1s);
  EXPECT_TRUE(first->hasFocus());
  EXPECT_EQ(first->selectedText(), "higher");
}

}  // namespace
}  // namespace brenlow
