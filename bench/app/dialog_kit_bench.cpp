// Opening a kit dialog (body, preset bar over 50 stored presets, two slider
// rows, validation line, footer) in its floating window, against a bare
// QDialog holding the same Qt widgets filled by hand, in the same run. Each
// reports its peak resident memory. Target: within 1.5× and under 50 ms.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"
#include "Brenlow/dialogs/kit/WexoStdSliderRow.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "bench/app/bench_qt_app.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

struct PresetStore {
  korvi::testing::TempDir dir;
  PresetStore() {
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
    // As the application runs it: frame and preset writes coalesced.
    platform::UserDefaults::shared().set_write_behind(std::chrono::milliseconds(500));
    for (int i = 0; i < 50; ++i)
      storePresetValues({{"brightness", i - 25}, {"contrast", 0.5 * i}}, "brightness-contrast",
                        "Preset " + std::to_string(i), platform::UserDefaults::shared());
  }
};

void ensure_presets() { static PresetStore store; }

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

std::int64_t brightness = 0;
std::int64_t contrast = 0;

QWidget* kit_content() {
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setSpacing(12);
  column->addWidget(new WexoControlPresetBarWidget({"brightness-contrast",
                                                    {{"brightness", 0}, {"contrast", 0}},
                                                    [] { return WexoPresetValues{{"brightness", double(brightness)}}; },
                                                    [](const WexoPresetValues& v) { brightness = v.intValue("brightness", 0); },
                                                    WexoPresetBarVariant::system,
                                                    WexoControlSize::regular,
                                                    104,
                                                    {}}));
  column->addWidget(new WexoStdSliderRow(
      {"Brightness:", {[] { return brightness; }, [](std::int64_t v) { brightness = v; }}, -100, 100, true, 104, {}}));
  column->addWidget(new WexoStdSliderRow(
      {"Contrast:", {[] { return contrast; }, [](std::int64_t v) { contrast = v; }}, -100, 100, true, 104, {}}));
  column->addWidget(new WexoAdjustValidationText());
  WexoAdjustDialogFooter::Config footer;
  footer.previewEnabled = WexoBinding<bool>::stored(true);
  column->addWidget(new WexoAdjustDialogFooterWidget(footer));
  return dialogBody(content, 420, 20);
}

QWidget* bare_row(const char* title) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->addWidget(new QLabel(title));
  layout->addWidget(new QLineEdit("0"));
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(-100, 100);
  layout->addWidget(slider);
  return row;
}

// Times `open` (build, show, one round of events) per iteration; `close`
// lets the window go outside the timing.
void time_openings(benchmark::State& state, const std::function<std::function<void()>()>& open) {
  app();
  ensure_presets();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::function<void()> close = open();
    QApplication::processEvents();
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    close();
    // Windows let go with deleteLater, which a bare processEvents at loop
    // level 0 never runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  report_rss(state);
}

// A plain QDialog around `content`, shown.
std::function<void()> show_in_qdialog(QWidget* content) {
  auto* dialog = new QDialog();
  dialog->setWindowTitle("Brightness/Contrast");
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  dialog->show();
  return [dialog] {
    dialog->close();
    delete dialog;
  };
}

// The same Qt widgets as the kit's dialog, filled by hand.
QWidget* bare_content() {
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  auto* bar = new QHBoxLayout();
  bar->addWidget(new QLabel("Preset:"));
  auto* popup = new QComboBox();
  popup->addItem("Custom");
  popup->insertSeparator(1);
  // The same stored names, read and sorted the same way.
  for (const auto& name : presetNames("brightness-contrast", platform::UserDefaults::shared()))
    popup->addItem(QString::fromStdString(name));
  bar->addWidget(popup);
  auto* gear = new QToolButton();
  auto* menu = new QMenu(gear);
  for (const char* item : {"Save Preset...", "Delete Preset", "Set as Default", "Reset to Default"}) menu->addAction(item);
  gear->setMenu(menu);
  bar->addWidget(gear);
  column->addLayout(bar);
  column->addWidget(bare_row("Brightness:"));
  column->addWidget(bare_row("Contrast:"));
  column->addWidget(new QLabel());
  auto* footer = new QHBoxLayout();
  footer->addWidget(new QCheckBox("Preview"));
  footer->addStretch(1);
  footer->addWidget(new QPushButton("Cancel"));
  footer->addWidget(new QPushButton("OK"));
  column->addLayout(footer);
  content->setMinimumWidth(420);
  return content;
}

// The road the application takes: the kit's dialog in the floating host.
void BM_OpenAdjustmentDialog_Kit(benchmark::State& state) {
  time_openings(state, [] {
    auto dialog = WexoFloatingDialog::make(kit_content(), {.title = "Brightness/Contrast"});
    dialog->show();
    return std::function<void()>([dialog] { dialog->close(); });
  });
}
BENCHMARK(BM_OpenAdjustmentDialog_Kit)->UseManualTime()->Unit(benchmark::kMillisecond);

// The kit's content in a plain QDialog: the kit without the floating host.
void BM_OpenAdjustmentDialog_KitContentInQDialog(benchmark::State& state) {
  time_openings(state, [] { return show_in_qdialog(kit_content()); });
}
BENCHMARK(BM_OpenAdjustmentDialog_KitContentInQDialog)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenAdjustmentDialog_BareQDialog(benchmark::State& state) {
  time_openings(state, [] { return show_in_qdialog(bare_content()); });
}
BENCHMARK(BM_OpenAdjustmentDialog_BareQDialog)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
