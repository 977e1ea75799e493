// The Image Size, Canvas Size and Rotate dialogs on screen (offscreen): the
// controls follow their models and type into them.
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/dialogs/image/WexoCanvasSizeDialogWidget.h"
#include "Brenlow/dialogs/image/WexoImageSizeDialogWidget.h"
#include "Brenlow/dialogs/image/WexoRotateDialogWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {

namespace {

// Each test makes the Qt application, then a model, then the dialog widget over it, and works the
// widget's own child controls. The helper here finds a line edit by accessible name and gives null
// when none matches. Typing takes two steps: setText changes the text but makes Qt emit only
// textChanged, so textEdited is emitted by hand to stand for the keystroke. Results are read back
// from the other controls, the model or a callback.
QLineEdit* field(QWidget& dialog, const char* name) {
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
    if (edit->accessibleName() == name) return edit;
  }
  return nullptr;
}

TEST(ImageDialogWidgets, image_size_fields_type_into_the_model_and_resample_off_disables_them) {
  ensure_qt_test_application();
  std::vector<WexoImageSizeValues> applied;
  // The third callback receives the values on OK. It captures the vector by reference, so the
  // vector is declared before the model.
  auto model = std::make_shared<WexoImageSizeDialog>(
      2000, 3000, 300,
      WexoImageSizeDialog::Callbacks{nullptr, nullptr, [&](const WexoImageSizeValues& v) { applied.push_back(v); },
                                     nullptr});
  WexoImageSizeDialogWidget widget(model);
  QLineEdit* width = field(widget, "Width:");
  QLineEdit* height = field(widget, "Height:");
  ASSERT_TRUE(width && height);
  width->setText("1500");
  emit width->textEdited("1500");
  // The picture is 3000 wide and 2000 high, so half the width brings the linked height to half as
  // well: 1500 by 1000.
  EXPECT_EQ(height->text(), "1000");
  QCheckBox* resample = nullptr;
  for (QCheckBox* box : widget.findChildren<QCheckBox*>())
    if (box->text() == "Resample Image") resample = box;
  ASSERT_TRUE(resample);
  resample->setChecked(false);
  EXPECT_FALSE(width->isEnabled());
  // Switching resampling off also drops the typed 1500 and shows the original width again.
  EXPECT_EQ(width->text(), "3000");
  widget.footer()->okButton()->click();
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_FALSE(applied[0].resample);
}

TEST(ImageDialogWidgets, canvas_size_warns_of_clipping_and_marks_the_anchor) {
  ensure_qt_test_application();
  auto model = std::make_shared<WexoCanvasSizeDialog>(200, 300, 72, 0xFFFFFF, WexoCanvasSizeDialog::Callbacks{});
  WexoCanvasSizeDialogWidget widget(model);
  QLabel* warning = nullptr;
  // The label is found by how its text starts, so it must hold that text even while hidden.
  for (QLabel* label : widget.findChildren<QLabel*>())
    if (label->text().startsWith("The new canvas size is smaller")) warning = label;
  ASSERT_TRUE(warning);
  // The dialog is not shown here, so isVisible would be false either way; isHidden tells whether
  // the label itself was hidden.
  EXPECT_TRUE(warning->isHidden());
  QLineEdit* width = field(widget, "Width:");
  // 100 is below both 200 and 300, so the new canvas clips the picture whichever of them is the
  // width.
  width->setText("100");
  emit width->textEdited("100");
  EXPECT_FALSE(warning->isHidden());
  for (QPushButton* button : widget.findChildren<QPushButton*>())
    if (button->accessibleName() == "Anchor 8") button->click();
  EXPECT_EQ(model->anchor(), 8);

  // The extension colour's well opens the application's picker.
  WexoAppColorWell* well = widget.colorWell();
  ASSERT_TRUE(well);
  well->click();
  ASSERT_TRUE(well->picker());
  // The hex goes in without a "#", while both readings below carry one.
  well->picker()->model().commitHex("336699");
  well->picker()->model().ok();
  // No event loop runs here to carry out deleteLater requests, so pending ones are flushed by hand
  // before the results are read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(hexRGB(model->otherColor()[0], model->otherColor()[1], model->otherColor()[2]), "#336699");
  EXPECT_EQ(well->hexText(), "#336699");
}

TEST(ImageDialogWidgets, rotate_shows_the_new_canvas_only_for_a_size) {
  ensure_qt_test_application();
  WexoRotateDialog::Callbacks callbacks;
  // A fixed size for angles other than 0 keeps the check free of rotation geometry; no value at 0
  // is what keeps the line hidden at first.
  callbacks.rotatedCanvas = [](double degrees) -> std::optional<std::pair<long long, long long>> {
    if (degrees == 0) return std::nullopt;
    return std::make_pair(187LL, 223LL);
  };
  auto model = std::make_shared<WexoRotateDialog>(callbacks);
  WexoRotateDialogWidget widget(model);
  auto* line = widget.findChild<QLabel*>("wexo.rotate.canvas");
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->isHidden());
  QLineEdit* angle = field(widget, "Angle");
  angle->setText("30");
  emit angle->textEdited("30");
  EXPECT_FALSE(line->isHidden());
  // The pair holds the height first: (187, 223) reads as 223 wide by 187 high.
  EXPECT_EQ(line->text(), "New canvas: 223 px × 187 px");
  widget.footer()->okButton()->click();
  EXPECT_FALSE(model->validationMessage().has_value());
}

}  // namespace

}  // namespace brenlow
