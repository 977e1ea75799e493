// The OpenFX plug-in dialog on screen: each parameter kind gets its row,
// the rows write through the model, collapsed sections hide their rows and
// Apply hands over the dictionary.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/dialogs/WexoOFXPluginDialogWidget.h"
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"
#include "Brenlow/models/window-controller/WexoOFXCommands.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "platform/serial_queue.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Param = WexoOFXPluginDialog::Param;

Param make(const std::string& name, const std::string& type, const std::string& label, std::vector<std::string> groups,
           nlohmann::json defaults) {
  Param p;
  p.name = name;
  p.type = type;
  p.label = label;
  p.groups = std::move(groups);
  p.defaultValues = std::move(defaults);
  return p;
}

void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    platform::drain_main_queue();
  }
}

TEST(OfxPluginDialogWidget, every_parameter_kind_gets_a_row_that_edits_the_model) {
  ensure_qt_test_application();
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  Param amount = make("amount", "OfxParamTypeDouble", "Amount", {"Look"}, {0.25});
  amount.minValues = std::vector<double>{0};
  amount.maxValues = std::vector<double>{1};
  Param mode = make("mode", "OfxParamTypeChoice", "Mode", {"Look"}, {1});
  mode.options = {"Low", "High"};
  Param invert = make("invert", "OfxParamTypeBoolean", "Invert", {}, {1});
  Param tint = make("tint", "OfxParamTypeRGBA", "Tint", {}, {1, 0.5, 0, 1});
  Param name = make("name", "OfxParamTypeString", "Name", {}, {"a"});
  Param centre = make("centre", "OfxParamTypeInteger2D", "Center", {}, {3, 4});
  Param button = make("reset", "OfxParamTypePushButton", "Reset", {}, nlohmann::json::array());

  std::vector<std::pair<std::string, nlohmann::json>> applied;
  WexoOFXPluginDialog::Config config;
  config.onApply = [&](const std::string& id, const nlohmann::json& params) { applied.emplace_back(id, params); };
  config.initialSelection = "org.t";
  config.lockedToPlugin = true;
  WexoOFXPluginDialog::Host host;
  host.scanHasRun = [] { return true; };
  host.plugins = [] { return std::vector<skiabridge::WexoOFXPlugin>{{"org.t", "Test Effect", "Korvi Tests", "2.5", ""}}; };
  host.beginSession = [&](const std::string&) { return std::vector<Param>{button, amount, mode, invert, tint, name, centre}; };
  auto model = WexoOFXPluginDialog::create(std::move(config), std::move(host), defaults);
  WexoOFXPluginDialogWidget widget(model);
  widget.show();
  settle();
  ASSERT_FALSE(model->loadingParams());
  ASSERT_NE(widget.panel(), nullptr);

  // The kit's slider over the component: 500 steps of the range, the
  // width it is offered, writing through the model.
  auto* slider = widget.findChild<WexoStdSliderWidget*>("wexo.ofx.slider.amount#0");
  ASSERT_NE(slider, nullptr);
  EXPECT_DOUBLE_EQ(slider->stdModel().config().value(), 0.25);
  EXPECT_DOUBLE_EQ(slider->stdModel().config().step, 1.0 / 500);
  EXPECT_TRUE(slider->stdModel().config().flexibleWidth);
  EXPECT_TRUE(slider->stdModel().config().compact);
  slider->stdModel().set(0.5);
  EXPECT_DOUBLE_EQ(model->componentNumber(amount, 0), 0.5);
  slider->stdModel().set(7);  // clamped to the range
  EXPECT_DOUBLE_EQ(model->componentNumber(amount, 0), 1.0);
  slider->stdModel().set(0.5);
  auto* combo = widget.findChild<QComboBox*>("wexo.ofx.param.mode");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), "High");
  emit combo->activated(0);
  EXPECT_EQ(model->choiceIndex(mode), 0);
  auto* check = widget.findChild<QCheckBox*>("wexo.ofx.param.invert");
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->isChecked());
  check->click();
  EXPECT_FALSE(model->toggleOn(invert));
  auto* text = widget.findChild<QLineEdit*>("wexo.ofx.param.name");
  ASSERT_NE(text, nullptr);
  QTest::keyClicks(text, "b");
  EXPECT_EQ(model->textOf(name), "ab");
  // The colour row's well opens the application's picker on the colour.
  auto* well = widget.findChild<WexoAppColorWell*>("wexo.filterparam.colorwell");
  ASSERT_NE(well, nullptr);
  EXPECT_EQ(well->hexText(), "#FF8000");
  well->click();
  ASSERT_NE(well->picker(), nullptr);
  well->picker()->model().commitHex("336699");
  EXPECT_EQ(hexRGB(model->colourShown(tint)[0], model->colourShown(tint)[1], model->colourShown(tint)[2]), "#336699");
  well->picker()->model().cancel();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(well->hexText(), "#FF8000") << "Cancel restores the colour";
  EXPECT_NEAR(model->colourShown(tint)[1], 0.5, 0.5 / 255) << "the opening colour, as its eight-bit form";
  auto* opacity = widget.findChild<WexoStdNumberFieldWidget*>("wexo.filterparam.opacity.field");
  ASSERT_NE(opacity, nullptr);
  EXPECT_EQ(opacity->text(), "100");
  EXPECT_EQ(widget.findChild<QWidget*>("wexo.ofx.param.reset"), nullptr);  // push buttons have no row

  if (const char* shot = std::getenv("KORVI_OFX_DIALOG_SHOT")) widget.grab().save(shot);
  // The value text turns into a typed field; Return stores a rounded integer.
  auto* value = widget.findChild<QPushButton*>("wexo.ofx.value.centre#1");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(), "4");
  value->click();
  settle();
  auto* field = widget.findChild<WexoStdNumberFieldWidget*>("wexo.ofx.field.centre#1");
  ASSERT_NE(field, nullptr);
  if (const char* shot = std::getenv("KORVI_OFX_FIELD_SHOT")) widget.grab().save(shot);
  EXPECT_EQ(field->model().config().decimals, 0);
  EXPECT_DOUBLE_EQ(field->model().config().width, 44);
  EXPECT_DOUBLE_EQ(field->model().config().lower, -1000000);
  EXPECT_DOUBLE_EQ(field->model().config().upper, 1000000);
  // Typing writes each number at once, rounded for an integer parameter
  // and held to the typing range.
  const auto type = [&](const char* text) {
    field->clear();
    QTest::keyClicks(field, text);
  };
  type("6.6");
  EXPECT_EQ(model->componentNumber(centre, 1), 7);
  type("5000000");
  EXPECT_EQ(model->componentNumber(centre, 1), 1000000);
  type("6.6");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(model->componentNumber(centre, 1), 7);
  EXPECT_EQ(field->text(), "7");
  // A revert shows the default in the open field.
  model->revertComponent(centre, 1, std::nullopt);
  settle();
  if (auto* open = widget.findChild<WexoStdNumberFieldWidget*>("wexo.ofx.field.centre#1")) EXPECT_EQ(open->text(), "4");
  EXPECT_EQ(model->componentNumber(centre, 1), 4);
  model->setComponentNumber(centre, 1, 7);
  settle();

  // A collapsed section hides its rows.
  model->setExpanded("Look", false);
  settle();
  EXPECT_EQ(widget.findChild<WexoStdSliderWidget*>("wexo.ofx.slider.amount#0"), nullptr);
  EXPECT_TRUE(widget.resetButton()->isEnabled());

  widget.applyButton()->click();
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].first, "org.t");
  EXPECT_EQ(applied[0].second["amount"], nlohmann::json::array({0.5}));
  EXPECT_EQ(applied[0].second["centre"], nlohmann::json::array({3.0, 7.0}));
  EXPECT_EQ(applied[0].second["name"], nlohmann::json::array({"ab"}));
  EXPECT_EQ(applied[0].second["mode"], nlohmann::json::array({0.0}));
}

// A real plug-in's colour and integer pair parameters, through the host's
// own session: the wells, the opacity field and the component lines write
// the values the Apply hands over.
TEST(OfxPluginDialogWidget, a_plugins_colour_rows_and_integer_pair_edit_through_the_real_host) {
  ensure_qt_test_application();
  platform::mark_main_thread();
  OfxBundleFolder plugins;
  plugins.add_plugin("Tinter", "Tinter");
  skiabridge::FiltersJob::scanOFXPlugins();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  platform::SerialQueue queue("ofx.widget.test");
  std::vector<nlohmann::json> applied;
  WexoOFXPluginDialog::Config config;
  config.onApply = [&](const std::string&, const nlohmann::json& params) { applied.push_back(params); };
  config.initialSelection = "org.korvi.test.Tinter";
  config.lockedToPlugin = true;
  auto model = WexoOFXPluginDialog::create(std::move(config), ofxDialogHost(queue), defaults);
  auto widget = std::make_unique<WexoOFXPluginDialogWidget>(model);
  widget->show();
  ASSERT_TRUE(platform::run_main_queue_until(
      [&] {
        QCoreApplication::processEvents();
        return !model->scanning() && !model->loadingParams() && !model->params().empty();
      },
      std::chrono::seconds(10)));
  settle();
  const auto find = [&](const std::string& name) {
    for (const auto& p : model->params())
      if (p.name == name) return p;
    ADD_FAILURE() << name << " not declared";
    return Param{};
  };
  const Param tint = find("tint"), shade = find("shade"), centre = find("centre");

  // One well per colour row, each showing its colour without alpha; only
  // the RGBA row has the opacity field.
  const auto wells = widget->findChildren<WexoAppColorWell*>("wexo.filterparam.colorwell");
  ASSERT_EQ(wells.size(), 2);
  std::vector<std::string> shown;
  for (auto* well : wells) shown.push_back(well->hexText());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"#FF8000", "#FFFFFF"}));
  const auto opacities = widget->findChildren<QWidget*>("wexo.filterparam.opacity");
  ASSERT_EQ(opacities.size(), 1);
  EXPECT_EQ(opacities[0]->toolTip(), "Opacity of the color, 0 to 100 %");
  auto* opacity = widget->findChild<WexoStdNumberFieldWidget*>("wexo.filterparam.opacity.field");
  ASSERT_NE(opacity, nullptr);
  EXPECT_EQ(opacity->text(), "25");
  EXPECT_EQ(opacity->model().config().title, "Opacity");
  EXPECT_DOUBLE_EQ(opacity->model().config().upper, 100);

  // Typed percents are held to 0…100 and stored as the alpha fraction.
  struct Typed {
    const char* text;
    double alpha;
  };
  for (const Typed& c : {Typed{"150", 1}, Typed{"0", 0}, Typed{"40", 0.4}}) {
    opacity->setFocus();
    opacity->selectAll();
    QTest::keyClicks(opacity, c.text);
    QTest::keyClick(opacity, Qt::Key_Return);
    settle();
    EXPECT_DOUBLE_EQ(model->currentValues(tint)[3].number, c.alpha) << c.text;
  }
  EXPECT_TRUE(model->paramDiffers(tint));

  // A pick writes red, green and blue only; alpha keeps the typed 40 %.
  WexoAppColorWell* tintWell = wells[0]->hexText() == "#FFFFFF" ? wells[0] : wells[1];
  tintWell->click();
  ASSERT_NE(tintWell->picker(), nullptr);
  tintWell->picker()->model().commitHex("336699");
  settle();
  EXPECT_EQ(tintWell->hexText(), "#336699");
  EXPECT_NEAR(model->currentValues(tint)[0].number, 0x33 / 255.0, 1e-9);
  EXPECT_DOUBLE_EQ(model->currentValues(tint)[3].number, 0.4);
  if (auto* popover = tintWell->popover()) popover->close();
  settle();

  // The row's revert puts all four back and the open field shows it, even
  // while it holds the keyboard.
  opacity->setFocus();
  const int epoch = model->revertEpoch();
  model->revertParam(tint);
  settle();
  EXPECT_EQ(model->revertEpoch(), epoch + 4);
  EXPECT_FALSE(model->paramDiffers(tint));
  EXPECT_EQ(opacity->text(), "25");
  EXPECT_EQ(tintWell->hexText(), "#FFFFFF");

  // The integer pair: two lines from one limit list, whole steps, and a
  // typed 2.6 stored as 3.
  for (int index : {0, 1}) {
    auto* slider = widget->findChild<WexoStdSliderWidget*>(QString("wexo.ofx.slider.centre#%1").arg(index));
    ASSERT_NE(slider, nullptr) << index;
    EXPECT_DOUBLE_EQ(slider->stdModel().config().step, 1);
    EXPECT_DOUBLE_EQ(slider->stdModel().config().upper, 10);
  }
  EXPECT_EQ(WexoOFXPluginDialog::componentLabel(centre, 1), "Center Y");
  auto* value = widget->findChild<QPushButton*>("wexo.ofx.value.centre#0");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(), "3");
  value->click();
  settle();
  auto* field = widget->findChild<WexoStdNumberFieldWidget*>("wexo.ofx.field.centre#0");
  ASSERT_NE(field, nullptr);
  field->selectAll();
  QTest::keyClicks(field, "2.6");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(model->componentNumber(centre, 0), 3);
  EXPECT_EQ(model->componentNumber(centre, 1), 4) << "the other component is left alone";
  if (const char* shot = std::getenv("KORVI_OFX_COLOUR_SHOT")) widget->grab().save(shot);

  model->setComponentNumber(shade, 2, 1);
  model->apply();
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0]["centre"], nlohmann::json::array({3.0, 4.0}));
  EXPECT_EQ(applied[0]["shade"], nlohmann::json::array({1.0, 0.5, 1.0}));
  // The plug-in's session stays open, as when Korvi quits with the dialog
  // showing: the host's unload at exit must still end it cleanly.
  widget.reset();
  model.reset();
  queue.sync([] {});
  platform::drain_main_queue();
}


// A plug-in's message stands below the parameter rows, at every size the
// dialog may be given, never over them: also when it comes after an edit,
// into a window that was fitted to the rows alone (the floating dialog fixes
// its window's least size when it fits it).
TEST(OfxPluginDialogWidget, the_plugins_message_stands_below_the_rows_at_every_size) {
  ensure_qt_test_application();
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  std::vector<Param> params;
  for (const char* channel : {"R", "G", "B", "A"}) {
    Param p = make(std::string("output") + channel, "OfxParamTypeChoice", channel, {}, {0});
    p.options = {"A.Color.R", "A.Color.G", "A.Color.B", "A.Color.A", "B.Color.R", "B.Color.G", "B.Color.B", "B.Color.A"};
    params.push_back(p);
  }
  WexoOFXPluginDialog::Config config;
  config.initialSelection = "org.t";
  config.lockedToPlugin = true;
  WexoOFXPluginDialog::Host host;
  bool spoken = false;
  host.scanHasRun = [] { return true; };
  host.plugins = [] { return std::vector<skiabridge::WexoOFXPlugin>{{"org.t", "Shuffle", "Korvi Tests", "1.0", ""}}; };
  host.beginSession = [&](const std::string&) { return params; };
  host.messages = [&spoken](const std::string&) {
    if (!spoken) return std::vector<WexoOFXMessage>{};
    return std::vector<WexoOFXMessage>{
        {"OfxMessageWarning", "The B input is not connected: channels taken from B read as 0. Connect an image to B, "
                              "or pick A's channels instead."}};
  };
  auto model = WexoOFXPluginDialog::create(std::move(config), std::move(host), defaults);
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* widget = new WexoOFXPluginDialogWidget(model);
  column->addWidget(widget);
  window.show();
  settle();
  window.layout()->activate();
  window.setMinimumSize(window.sizeHint());
  window.resize(window.sizeHint());
  settle();

  spoken = true;
  platform::NotificationCenter::shared().post("WexoOFXMessagesDidChange");
  settle();
  QWidget* panel = nullptr;
  for (QLabel* label : widget->findChildren<QLabel*>()) {
    if (label->text() == "The plug-in says:") panel = label->parentWidget();
  }
  ASSERT_NE(panel, nullptr) << "the message is listed";
  const QSize hint = window.sizeHint();
  for (const QSize size : {window.size(), hint, window.minimumSizeHint(), QSize(hint.width(), hint.height() / 2),
                           QSize(320, 200)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    window.resize(size);
    settle();
    EXPECT_FALSE(panel->visibleRegion().isEmpty()) << "the message can be read";
    const QRect message(panel->mapTo(&window, QPoint(0, 0)), panel->size());
    // What of a row shows is what its scroll area's viewport lets through;
    // a sibling laid over it would hide it without clipping it.
    auto* scroll = widget->findChild<QScrollArea*>("wexo.ofx.panel");
    ASSERT_NE(scroll, nullptr);
    const QRect viewport(scroll->viewport()->mapTo(&window, QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_FALSE(viewport.intersects(message)) << "the rows' area ends above the message";
    int rows = 0;
    for (QComboBox* row : widget->findChildren<QComboBox*>()) {
      if (!row->isVisibleTo(widget) || !row->objectName().startsWith("wexo.ofx.param.")) continue;
      ++rows;
      const QRect shown = QRect(row->mapTo(&window, QPoint(0, 0)), row->size()) & viewport;
      EXPECT_FALSE(shown.intersects(message)) << row->objectName().toStdString();
    }
    EXPECT_EQ(rows, 4);
  }
}

}  // namespace
}  // namespace brenlow
