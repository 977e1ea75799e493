#pragma once

// What the adjustment dialogs' widgets build alike: a column with its
// footer, the preset bar over a model, the classic canvas's labels and
// buttons. Main thread only.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoClassicColumnButton.h"
#include "Brenlow/dialogs/kit/WexoClassicDialogCanvas.h"
#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"
#include "Brenlow/models/dialogs/WexoClassicSegmentedControl.h"
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"

class QFrame;

namespace brenlow::adjust_dialog_parts {

QWidget* column_of(QWidget* owner, QVBoxLayout** layout, int spacing);

void fill(QWidget* owner, QWidget* body);

QFrame* divider(QWidget* parent);

QLabel* bold_label(const char* text, int points, QWidget* parent);

// The footer under the column, the column as the dialog's body, and Alt
// turning Cancel into Reset.
template <class Model>
WexoAdjustDialogFooterWidget* finish(QWidget* owner, QWidget* content, QVBoxLayout* column, double width, Model* m,
                                     std::function<void()> refresh) {
  WexoAdjustDialogFooter::Config config;
  config.previewEnabled = {[m] { return m->previewEnabled(); },
                           [m, refresh](bool on) {
                             m->setPreviewEnabled(on);
                             refresh();
                           }};
  config.onOK = [m, refresh] {
    m->ok();
    refresh();
  };
  config.onCancelOrReset = [m, refresh] {
    m->cancelOrReset();
    refresh();
  };
  auto* footer = new WexoAdjustDialogFooterWidget(config, nullptr, content);
  column->addWidget(footer);
  QWidget* body = dialogBody(content, width, 20);
  body->setParent(owner);
  fill(owner, body);
  new WexoOptionKeyTracker(owner, [m, footer](bool held) {
    m->setOptionHeld(held);
    footer->setOptionHeld(held);
  });
  return footer;
}

// The validation message and a divider close the column, then finish.
template <class Model>
WexoAdjustDialogFooterWidget* finish_with_message(QWidget* owner, QWidget* content, QVBoxLayout* column, double width,
                                                  Model* m, std::function<void()> refresh,
                                                  WexoAdjustValidationText** message) {
  *message = new WexoAdjustValidationText(content);
  column->addWidget(*message);
  column->addWidget(divider(content));
  return finish(owner, content, column, width, m, std::move(refresh));
}

// The preset bar of a dialog whose model maps its own values: a preset
// applies to the model, then the widget shows it.
template <class Model>
WexoControlPresetBarWidget* model_preset_bar(Model* m, std::optional<double> labelWidth, std::function<void()> refresh,
                                             QWidget* parent) {
  return new WexoControlPresetBarWidget({Model::kPresetControl,
                                         m->factoryPresetValues(),
                                         [m] { return m->presetValues(); },
                                         [m, refresh](const WexoPresetValues& v) {
                                           m->applyPreset(v);
                                           refresh();
                                         },
                                         WexoPresetBarVariant::system,
                                         WexoControlSize::regular,
                                         labelWidth,
                                         {}},
                                        parent);
}

// The classic column buttons: 87.5 x 25 points, 15-point titles.
WexoClassicColumnButton::Config column_button_config(const char* title, bool isDefault, std::function<void()> action);

QCheckBox* bold_check_box(const char* title, QWidget* parent);

// The Set Black, Gray and White Point eyedroppers of Levels and Curves, as
// the model has them armed; choosing one arms it, then the widget shows it.
template <class Model>
WexoClassicSegmentedControl::Config point_eyedroppers(Model* m, std::function<void()> refresh) {
  WexoClassicSegmentedControl::Config droppers;
  droppers.symbols = {"eyedropper", "eyedropper.halffull", "eyedropper.full"};
  droppers.names = droppers.tooltips = {"Set Black Point: click a pixel on the canvas to make it black",
                                        "Set Gray Point: click a pixel on the canvas to make it neutral",
                                        "Set White Point: click a pixel on the canvas to make it white"};
  droppers.tracking = WexoClassicSegmentedControl::Tracking::selectAny;
  droppers.segmentWidth = (96.25 - 2) / 3;
  droppers.height = 28.75;
  droppers.enabled = m->hasCanvasPicker();
  if (m->armedEyedropper()) droppers.selection = static_cast<int>(*m->armedEyedropper());
  droppers.onSelect = [m, refresh](int segment) {
    if (segment < 0 || segment > 2) return;
    m->selectEyedropper(static_cast<LevelsEyedropper>(segment));
    refresh();
  };
  return droppers;
}

// The preset bar of the classic canvas, 300 x 26 at (x, 4), for a model
// whose presets are its bands.
template <class Model>
WexoControlPresetBarWidget* place_band_preset_bar(WexoClassicDialogCanvas* canvas, Model* m, double x,
                                                  std::function<void(const WexoPresetValues&)> apply) {
  auto* presets = new WexoControlPresetBarWidget({Model::kPresetControl,
                                                 Model::presetValues(m->configuration().bands),
                                                 [m] { return Model::presetValues(m->bands()); },
                                                 std::move(apply),
                                                 WexoPresetBarVariant::system,
                                                 WexoControlSize::regular,
                                                 std::nullopt,
                                                 {}},
                                                canvas);
  presets->setFixedSize(300, 26);
  canvas->place(presets, x, 4);
  return presets;
}

// The Channel popup of the classic canvas: its label at x, the popup after
// it, offered only with colour bands; a choice selects the band.
template <class Model>
QComboBox* place_band_popup(WexoClassicDialogCanvas* canvas, QWidget* owner, Model* m, double x, int width,
                            std::function<void()> refresh) {
  QLabel* channelLabel = bold_label("Channel:", 15, canvas);
  channelLabel->setFixedSize(75, 18);
  canvas->place(channelLabel, x, 54.5);
  auto* channel = new QComboBox(canvas);
  channel->setFixedSize(width, 24);
  for (const auto& band : m->bandRows()) channel->addItem(QString::fromStdString(band.title));
  channel->setEnabled(m->configuration().showsColorBands);
  QObject::connect(channel, &QComboBox::activated, owner, [m, refresh](int index) {
    m->selectBand(index);
    refresh();
  });
  canvas->place(channel, x + 77.5, 52.75);
  return channel;
}

// The Preview box of the classic canvas at (x, y).
template <class Model>
QCheckBox* place_preview_box(WexoClassicDialogCanvas* canvas, QWidget* owner, Model* m, double x, double y,
                             std::function<void()> refresh) {
  QCheckBox* preview = bold_check_box("Preview", canvas);
  QObject::connect(preview, &QCheckBox::clicked, owner, [m, refresh](bool on) {
    m->setPreviewEnabled(on);
    refresh();
  });
  canvas->place(preview, x, y);
  return preview;
}

// Alt held turns Cancel into Reset; the widget shows the model again.
template <class Model>
void track_option_key(QWidget* owner, Model* m, std::function<void()> refresh) {
  new WexoOptionKeyTracker(owner, [m, refresh](bool held) {
    m->setOptionHeld(held);
    refresh();
  });
}

}  // namespace brenlow::adjust_dialog_parts
