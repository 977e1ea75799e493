#pragma once

// What the adjustment dialogs' widgets build alike: a column with its
// footer, the preset bar over a model, the classic canvas's labels and
// buttons. Main thread only.

#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoClassicColumnButton.h"
#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"

class QCheckBox;
class QFrame;
class QLabel;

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

}  // namespace brenlow::adjust_dialog_parts
