// The filter parameter dialog on screen: its preset bar lists the filter's
// own presets, and choosing one sets the dialog's values and controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include "Brenlow/dialogs/WexoFilterParamDialogWidget.h"
#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Opens the parameter dialog on real filter specs and checks that its controls, its model and its
// apply callback agree. Values enter through the preset popup or the typed field and are read back
// from the model or from onApply. A last test checks the layout against the filter's kind. Each
// test keeps its user defaults in a temporary folder, so stored presets do not mix with other
// runs.
TEST(FilterParamDialogWidget, choosing_a_built_in_preset_sets_the_values_and_the_field) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  const auto* spec = skiabridge::FiltersJob::filterSpec("gaussian_blur");
  ASSERT_NE(spec, nullptr);
  auto model = std::make_shared<WexoFilterParamDialog>(WexoFilterParamDialog::Config{*spec}, defaults);
  WexoFilterParamDialogWidget widget(model);
  widget.show();
  WexoControlPresetBarWidget* bar = widget.presetBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->model().config().control, "filter.gaussian_blur");
  QComboBox* popup = bar->popup();
  const int medium = popup->findText("Medium (8 px)");
  // findText gives -1 when the entry is missing, and selecting that would clear the popup.
  ASSERT_GE(medium, 0) << "the filter's own presets are listed";
  popup->setCurrentIndex(medium);
  // Changing the index in code does not emit `activated`, which Qt keeps for a user's choice, so
  // the test emits it by hand.
  emit popup->activated(medium);
  EXPECT_EQ(model->values().numbers.at("radius"), 8);
  bool field_shows_it = false;
  // Looks through all the spin boxes, so the check does not depend on which one holds the radius.
  for (QDoubleSpinBox* box : widget.findChildren<QDoubleSpinBox*>()) field_shows_it |= box->value() == 8;
  EXPECT_TRUE(field_shows_it);
}

TEST(FilterParamDialogWidget, return_in_the_value_field_takes_the_typed_value_and_is_ok) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  const auto* spec = skiabridge::FiltersJob::filterSpec("gaussian_blur");
  std::vector<double> applied;
  WexoFilterParamDialog::Config config{*spec};
  // Collects each applied radius, so the final comparison checks both the value and that Return
  // applied it exactly once.
  config.onApply = [&](const WexoFilterParamValues& values) { applied.push_back(values.numbers.at("radius")); };
  auto model = std::make_shared<WexoFilterParamDialog>(config, defaults);
  QWidget window;
  // The parent window owns the widget and deletes it, so there is no delete here.
  auto* widget = new WexoFilterParamDialogWidget(model, &window);
  window.show();
  QDoubleSpinBox* field = widget->findChild<QDoubleSpinBox*>();
  ASSERT_NE(field, nullptr);
  field->setFocus();
  // Without the selection, the typed digits would be added to the number already in the field.
  field->selectAll();
  QTest::keyClicks(field, "12");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(applied, std::vector<double>{12});
}

// The dialog sits on the shared dialog surface: 400 points wide, 420 with a
// kernel, inset 20 on each edge; the kernel's Load… and Save… buttons have
// the dialog button look (at least 68 wide, never taking the keyboard).
TEST(FilterParamDialogWidget, sits_on_the_dialog_surface_with_styled_kernel_buttons) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  struct Case {
    const char* id;
    int width;
    bool kernel;
  };
  for (const Case& c : {Case{"gaussian_blur", 400, false}, Case{"custom", 420, true}}) {
    const auto* spec = skiabridge::FiltersJob::filterSpec(c.id);
    ASSERT_NE(spec, nullptr) << c.id;
    auto model = std::make_shared<WexoFilterParamDialog>(WexoFilterParamDialog::Config{*spec}, defaults);
    WexoFilterParamDialogWidget widget(model);
    EXPECT_EQ(widget.minimumWidth(), c.width) << c.id;
    EXPECT_EQ(widget.layout()->contentsMargins(), QMargins(20, 20, 20, 20)) << c.id;
    int styled = 0;
    for (QPushButton* button : widget.findChildren<QPushButton*>()) {
      const QString text = button->text();
      // The labels end in the single ellipsis character, not three dots, so the match has to use
      // it too.
      if (text != QString::fromUtf8("Load\u2026") && text != QString::fromUtf8("Save\u2026")) continue;
      EXPECT_GE(button->minimumWidth(), 68) << c.id;
      EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << c.id;
      ++styled;
    }
    // The count keeps the loop honest: without it, a kernel dialog that lacked both buttons would
    // pass because nothing was checked.
    EXPECT_EQ(styled, c.kernel ? 2 : 0) << c.id;
  }
}

}  // namespace
}  // namespace brenlow
