// The Bitmap, Indexed Color and Separation Setup dialogs on screen
// (offscreen): the controls follow their models and type into them. With
// KORVI_TEST_ON_SCREEN=1 and KORVI_DIALOGS_LOOK_MS set, each dialog stays up
// that long to be looked at.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/modes/WexoBitmapConversionDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoIndexedColorDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoModePromptWidget.h"
#include "Brenlow/dialogs/modes/WexoSeparationSetupDialogWidget.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Each test builds a dialog widget over its model, finds controls by the text a user reads, types
// and clicks, and then checks what the callback received or which message appeared. The dialogs
// are normally not shown: only look() shows them, and only when its variable is set. For that
// reason visibility is asked relative to the dialog, and clicks are made on the controls directly.
// The refusal tests press OK twice, first with a bad value and then with a good one, to show that
// the dialog stays usable.
void look(QWidget& widget) {
  if (const char* ms = std::getenv("KORVI_DIALOGS_LOOK_MS")) {
    widget.show();
    run_events_for(std::chrono::milliseconds(std::atoi(ms)));
  }
}

QLineEdit* field(QWidget& dialog, const char* name) {
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
    if (edit->accessibleName() == name) return edit;
  return nullptr;
}

WexoStdRadioRow* radio(QWidget& dialog, const QString& title) {
  for (WexoStdRadioRow* row : dialog.findChildren<WexoStdRadioRow*>())
    if (row->text() == title) return row;
  return nullptr;
}

// Hidden labels are skipped, so null also means that a message was taken away. isHidden() looks at
// the label's own state, so this works for a dialog that is not on screen.
QLabel* label_starting(QWidget& dialog, const QString& start) {
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text().startsWith(start) && !label->isHidden()) return label;
  return nullptr;
}

// setText() does not send textEdited(), which Qt keeps for typing, so it is emitted here to make
// the dialog treat the text as the user's.
void type(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->textEdited(text);
}

// Finds the footer by its C++ type with dynamic_cast among all child widgets, so it needs neither
// an object name nor a position in the layout.
WexoAdjustDialogFooterWidget* footer(QWidget& dialog) {
  for (QWidget* child : dialog.findChildren<QWidget*>())
    if (auto* found = dynamic_cast<WexoAdjustDialogFooterWidget*>(child)) return found;
  return nullptr;
}

TEST(ModeDialogWidgets, bitmap_shows_the_screen_rows_for_halftone_and_refuses_a_bad_resolution) {
  ensure_qt_test_application();
  std::vector<WexoBitmapConversionValues> applied;
  auto model = std::make_shared<WexoBitmapConversionDialog>(
      300, false, [&](const WexoBitmapConversionValues& v) { applied.push_back(v); }, nullptr);
  WexoBitmapConversionDialogWidget widget(model);
  ASSERT_TRUE(field(widget, "Input:") && field(widget, "Frequency:"));
  EXPECT_EQ(field(widget, "Input:")->text(), "300");
  EXPECT_TRUE(field(widget, "Frequency:")->isHidden() || !field(widget, "Frequency:")->isVisibleTo(&widget));
  ASSERT_TRUE(radio(widget, "Custom Pattern"));
  // The false passed to the model is what leaves this choice disabled.
  EXPECT_FALSE(radio(widget, "Custom Pattern")->isEnabled());
  radio(widget, "Halftone Screen\u2026")->click();
  EXPECT_TRUE(field(widget, "Frequency:")->isVisibleTo(&widget));
  type(field(widget, "Angle:"), "-15");
  type(field(widget, "Input:"), "72dpi");
  footer(widget)->okButton()->click();
  // "72dpi" starts with a number but is not one as a whole, so OK must refuse it: nothing is
  // applied and the message names the field.
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(label_starting(widget, "Input resolution must be a positive number."));
  look(widget);
  type(field(widget, "Input:"), "300,5");
  footer(widget)->okButton()->click();
  ASSERT_EQ(applied.size(), 1u);
  // "300,5" is read with a decimal comma as 300.5, and the angle of -15 typed before the refusal
  // is still there.
  EXPECT_EQ(applied[0], (WexoBitmapConversionValues{300.5, 300, 3, 53, -15, 0}));
}

TEST(ModeDialogWidgets, indexed_color_offers_exact_for_few_colours_and_renames_the_middle_row) {
  ensure_qt_test_application();
  std::vector<WexoIndexedColorValues> applied;
  // 20 colours need 5 bits, since 16 are too few and 32 enough; Exact and 5 bits/pixel are
  // therefore the starting choices.
  auto model = std::make_shared<WexoIndexedColorDialog>(
      20, 5, [&](const WexoIndexedColorValues& v) { applied.push_back(v); }, nullptr);
  WexoIndexedColorDialogWidget widget(model);
  EXPECT_TRUE(radio(widget, "Exact")->selected());
  EXPECT_TRUE(radio(widget, "5 bits/pixel")->selected());
  EXPECT_TRUE(label_starting(widget, "The image uses 20 colors."));
  look(widget);
  radio(widget, "8 bits/pixel")->click();
  // The row is called System only after 8 bits/pixel is chosen, so it has to be looked up after
  // that click.
  ASSERT_TRUE(radio(widget, "System"));
  radio(widget, "System")->click();
  radio(widget, "None")->click();
  footer(widget)->okButton()->click();
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], (WexoIndexedColorValues{8, 2, 0}));

  // With -1 for both numbers there is no colour count to offer: Exact is disabled, Adaptive takes
  // its place and the line about the image's colours is left out.
  auto photo = std::make_shared<WexoIndexedColorDialog>(-1, -1, nullptr, nullptr);
  WexoIndexedColorDialogWidget many(photo);
  EXPECT_FALSE(radio(many, "Exact")->isEnabled());
  EXPECT_TRUE(radio(many, "Adaptive")->selected());
  EXPECT_FALSE(label_starting(many, "The image uses"));
}

TEST(ModeDialogWidgets, separation_setup_refuses_a_value_and_reset_refills_the_fields) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  // Defaults kept in a temporary file leave the user's own settings alone. The folder is declared
  // first and so is destroyed last, after the defaults that use it.
  platform::UserDefaults defaults{dir / "defaults.json"};
  int done = 0;
  auto model = std::make_shared<WexoSeparationSetupDialog>(defaults, [&] { ++done; });
  WexoSeparationSetupDialogWidget widget(model);
  ASSERT_TRUE(field(widget, "Gamma:") && field(widget, "Gray (C+M+Y):"));
  EXPECT_EQ(field(widget, "Gamma:")->text(), "1.40");
  type(field(widget, "Gray (C+M+Y):"), "75");
  footer(widget)->okButton()->click();
  // 75 lies outside 30 to 70, so the dialog must not finish.
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(label_starting(widget, "Gray (C+M+Y) density must be 30\u201370."));
  look(widget);
  QPushButton* reset = nullptr;
  for (QPushButton* button : widget.findChildren<QPushButton*>())
    if (button->text() == "Reset to Defaults") reset = button;
  ASSERT_TRUE(reset);
  // Gamma is changed first so that the reset has a second field to restore; the refused 75 must go
  // back to 50 and its message must disappear.
  type(field(widget, "Gamma:"), "2");
  reset->click();
  EXPECT_EQ(field(widget, "Gamma:")->text(), "1.40");
  EXPECT_EQ(field(widget, "Gray (C+M+Y):")->text(), "50");
  EXPECT_FALSE(label_starting(widget, "Gray (C+M+Y) density"));
  type(field(widget, "Gamma:"), "1,8");
  footer(widget)->okButton()->click();
  EXPECT_EQ(done, 1);
  // The gamma is stored as a whole number of hundredths, so "1,8" becomes 180.
  EXPECT_EQ(defaults.get_json("wexo_sep_gamma"), 180);
}

TEST(ModeDialogWidgets, the_flatten_prompt_names_the_discarded_alpha_channels_and_confirms_with_flatten) {
  ensure_qt_test_application();
  int flattened = 0, cancelled = 0;
  // In this call 3 is the number of layers and true brings in the line about alpha channels; 2
  // selects the mode that the message calls Indexed Color.
  WexoModePromptWidget widget(WexoModeCommands::flattenPrompt(2, 3, true), [&] { ++flattened; }, [&] { ++cancelled; });
  EXPECT_TRUE(label_starting(widget, "Changing the mode to Indexed Color requires a single flattened layer. This "
                                     "document has 3 layers."));
  EXPECT_TRUE(label_starting(widget, "Alpha channels will be discarded."));
  EXPECT_TRUE(label_starting(widget, "Undo (Ctrl+Z) restores the layers."));
  look(widget);
  ASSERT_EQ(footer(widget)->okButton()->text(), "Flatten");
  footer(widget)->okButton()->click();
  EXPECT_EQ(flattened, 1);
  // OK must run the first callback only.
  EXPECT_EQ(cancelled, 0);
}

}  // namespace

}  // namespace brenlow
