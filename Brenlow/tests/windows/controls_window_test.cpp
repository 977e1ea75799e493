// The shared controls side by side in one window: a length field, the slider,
// both pop-ups and a row of the options bar. With KORVI_TEST_ON_SCREEN=1 and
// KORVI_CONTROLS_LOOK_MS set, the window stays up that long with the
// blend-mode list open and an entry hovered, to be looked at.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <string>

#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/controls/WexoChannelPopupWidget.h"
#include "Brenlow/controls/WexoGradientRampChipWidget.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"
#include "Brenlow/controls/WexoOptCheck.h"
#include "Brenlow/controls/WexoOptSliderWidget.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/tests/controls_sandbox.h"

namespace brenlow {

namespace {

// Builds one form window in which every control with a value reads and writes a local variable or
// the tool options model through getter and setter lambdas, so a change can be checked without
// asking the widget. Once the window is exposed, the test checks the starting texts, opens the
// mode list, moves its current row and closes it again. The highlight callback feeds a label while
// the setter feeds the blend variable, and that split is what proves hovering does not choose. A
// grab of the whole window ends the run.
TEST(ControlsWindow, the_shared_controls_show_together_and_report_the_hovered_blend_mode) {
  ControlsSandbox sandbox;
  WexoNumericFieldEditing::installMonitors();
  sandbox.set_units("mm");
  utilities::CRPrefUIObj& pref = sandbox.pref;
  WexoToolOptionsModel opts(sandbox.defaults, nullptr);

  QWidget window;
  window.setWindowTitle("Korvi controls");
  auto* form = new QFormLayout(&window);
  auto* hovered = new QLabel("(none)");

  // The variable holds points and the field shows millimetres, the unit set on the sandbox above:
  // 72 pt is one inch, so the field must read 25.4.
  double width_pt = 72;
  WexoNumberBox::Config length;
  length.value = {[&] { return width_pt; }, [&](double v) { width_pt = v; }};
  length.isLength = true;
  length.isFineLength = true;
  length.showsStepper = true;
  length.minValue = 0;
  length.axID = "wexo.xywh.w";
  auto* field = new WexoNumberBoxWidget(length, pref, &window);
  form->addRow("Width:", field);

  double opacity = 65;
  WexoSlider::Config slider_config;
  slider_config.value = {[&] { return opacity; }, [&](double v) { opacity = v; }};
  slider_config.lower = 0;
  slider_config.upper = 100;
  slider_config.step = 1;
  slider_config.showsTicks = true;
  auto* slider = new WexoSliderWidget(slider_config, &window);
  slider->setFixedWidth(220);
  form->addRow("Opacity:", slider);

  std::string blend = "multiply";
  WexoBlendModePopup::Config blend_config;
  blend_config.selection = {[&] { return blend; }, [&](std::string k) { blend = k; }};
  blend_config.photoshopModes = true;
  blend_config.width = 160;
  // An empty key means that nothing is highlighted any more. It becomes "(none)", the same text
  // the label starts with.
  blend_config.onHighlight = [&](const std::optional<std::string>& key) {
    hovered->setText(QString::fromStdString(key.value_or("(none)")));
  };
  auto* popup = new WexoBlendModePopupWidget(blend_config, &window);

  int channel = 0;
  WexoChannelPopup::Config channel_config;
  channel_config.titles = {"RGB", "Red", "Green", "Blue", "Alpha 1"};
  channel_config.selectionIndex = {[&] { return channel; }, [&](int i) { channel = i; }};
  auto* channels = new WexoChannelPopupWidget(channel_config, &window);
  // Titles without a swatch come back as a null pointer and keep their text alone.
  for (int i = 0; i < channels->count(); ++i)
    if (const QIcon* swatch = channelMenuImage(channels->itemText(i).toStdString())) channels->setItemIcon(i, *swatch);
  form->addRow("Channel:", channels);
  // The hovered key shows right of the pop-up, clear of its open list.
  auto* mode_row = new QHBoxLayout();
  mode_row->addWidget(popup);
  mode_row->addWidget(new QLabel("hover:"));
  mode_row->addWidget(hovered, 1);
  form->addRow("Mode:", mode_row);

  // This row and the next go through the options model instead of a local, so edits land in the
  // sandbox's tool options.
  form->addRow(new WexoOptSliderWidget("Tolerance:", {[&] { return opts.wandTolerance(); },
                                                      [&](double v) { opts.set_wandTolerance(v); }},
                                       "", 0, 255, "wexo.opt.wand.tolerance", pref, &window));
  form->addRow(new WexoOptCheck("Contiguous", {[&] { return opts.wandContiguous(); },
                                               [&](bool v) { opts.set_wandContiguous(v); }},
                                "wexo.opt.wand.contiguous", &window));
  form->addRow("Gradient:", new WexoGradientRampChipWidget(WexoGradientSource::fgbg, "", &window));

  window.resize(380, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(field->textField()->text(), "25.4");
  EXPECT_EQ(popup->currentText(), "Multiply");

  popup->showPopup();
  run_events_for(std::chrono::milliseconds(50));
  // Moving the view's current row highlights an entry without activating it. Row 2, counted from
  // 0, is the one whose key is "screen".
  popup->view()->setCurrentIndex(popup->model()->index(2, 0));
  EXPECT_EQ(hovered->text(), "screen");

  const char* look = std::getenv("KORVI_CONTROLS_LOOK_MS");
  // Text that is not a number makes atoi give 0, so the extra wait is then practically nothing.
  if (look) run_events_for(std::chrono::milliseconds(std::atoi(look)));
  popup->hidePopup();
  // Closing the list without a choice must clear the highlight. The blend check below then shows
  // that the setter did not store the hovered key.
  EXPECT_EQ(hovered->text(), "(none)");
  // The second wait has the same length and shows the window with the list closed, so a look takes
  // twice the given time.
  if (look) run_events_for(std::chrono::milliseconds(std::atoi(look)));
  EXPECT_EQ(blend, "multiply");
  QImage picture = window.grab().toImage();
  EXPECT_FALSE(picture.isNull());
}

}  // namespace

}  // namespace brenlow
