/*
 * Presents the Levels dialog: five number fields, an input and an output strip with draggable
 * handles, channel and preset controls, and a column of buttons. Each edit is handed to the shared
 * model, and refresh() then copies the model's state back into the controls, so a handle drag also
 * updates the fields and the reverse. The automatic adjustment takes its clip percentages from the
 * stored user defaults. A small modal sheet edits those percentages, and applying it saves them
 * before running the adjustment again.
 */
#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/dialogs/adjust/adjust_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoClassicColumnButton.h"
#include "Brenlow/dialogs/kit/WexoClassicDialogCanvas.h"
#include "Brenlow/dialogs/kit/WexoClassicGroupBoxFrame.h"
#include "Brenlow/dialogs/kit/WexoClassicNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoClassicSegmentedControlWidget.h"
#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "platform/user_defaults.h"
#include "Brenlow/views/WexoLevelsSkiaStrip.h"

namespace brenlow {

using namespace adjust_dialog_parts;

// ---- Levels ----

namespace {

// The slot number ties these titles to the field positions, fields_ and the model's fieldText()
// and commitField(), so reordering one means reordering them all.
const char* const kLevelsFieldTitles[5] = {"Black", "Gamma", "White", "Low", "High"};

// Shared by the constructor and refresh() so that a field's look cannot drift between them. The
// commit callback is left out because it needs the widget; both callers add it.
WexoClassicNumberField::Config levels_field_config(WexoLevelsDialog& m, int slot) {
  WexoClassicNumberField::Config config;
  config.title = kLevelsFieldTitles[slot];
  config.width = 46.25;
  config.height = 23.75;
  config.fontSize = 15;
  config.mode = WexoClassicNumberField::CommitMode::atEnd;
  config.text = m.fieldText(slot);
  config.externalEdit = static_cast<int>(m.externalEdit());
  return config;
}

}  // namespace

// Runs before QWidget deletes the child fields and before model_ is released, so an edit that ends
// here still finds both in place.
WexoLevelsDialogWidget::~WexoLevelsDialogWidget() { endFieldEditingInside(this); }

WexoLevelsDialogWidget::WexoLevelsDialogWidget(std::shared_ptr<WexoLevelsDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoLevelsDialog* m = model_.get();
  auto* canvas = new WexoClassicDialogCanvas(525, 351.5, this);
  fill(this, canvas);

  place_band_preset_bar(canvas, m, 51.25, [this, m](const WexoPresetValues& v) {
    m->applyPreset(v);
    refresh();
  });

  auto* group = new WexoClassicGroupBoxFrame(std::make_pair(23.75, 255.0), canvas);
  group->setFixedSize(361, 261);
  canvas->place(group, 22.5, 64);

  channel_ = place_band_popup(canvas, this, m, 51.25, 146, [this] { refresh(); });

  QLabel* inputLabel = bold_label("Input Levels:", 15, canvas);
  inputLabel->setFixedSize(110, 18);
  canvas->place(inputLabel, 60, 87);
  QLabel* outputLabel = bold_label("Output Levels:", 15, canvas);
  outputLabel->setFixedSize(119, 18);
  canvas->place(outputLabel, 81.25, 265.75);

  // Slots 0 to 2 sit in the input row at y = 84, and slots 3 and 4 in the output row at y =
  // 262.75.
  const double fieldX[5] = {177.5, 232.5, 287.5, 207.5, 262.5};
  const double fieldY[5] = {84, 84, 84, 262.75, 262.75};
  for (int slot = 0; slot < 5; ++slot) {
    WexoClassicNumberField::Config config = levels_field_config(*m, slot);
    // The slot is captured by value, since the loop variable is gone by the time a field commits.
    config.commit = [this, m, slot](const std::string& text) {
      m->commitField(slot, text);
      refresh();
    };
    auto* widget = new WexoClassicNumberFieldWidget(config, canvas);
    canvas->place(widget, fieldX[slot], fieldY[slot]);
    fields_.push_back(widget);
  }

  input_ = new WexoLevelsSkiaStrip(false, 126.25, 11.25, 8.75, canvas);
  input_->setFixedSize(330, 139);
  output_ = new WexoLevelsSkiaStrip(true, 15, 11.25, 8.75, canvas);
  output_->setFixedSize(330, 28);
  for (WexoLevelsSkiaStrip* strip : {input_, output_}) {
    // Alt counts only for the input strip; a drag on the output strip always passes false. The
    // keyboard is queried directly, so pressing or releasing Alt in mid-drag shows up at the next
    // change.
    strip->update = [this, m, strip](LevelsControlField field, std::int32_t level) {
      const bool alt = strip == input_ && (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
      m->stripDidChange(field, level, alt);
      refresh();
    };
    // Tells the model that the run of changes from one drag is over, which the separate level
    // updates cannot show.
    strip->onEnded = [m] { m->stripDragEnded(); };
  }
  canvas->place(input_, 37.5, 114);
  canvas->place(output_, 37.5, 291.5);

  auto button = [&](const char* title, bool isDefault, double y, std::function<void()> action) {
    auto* widget = new WexoClassicColumnButton(column_button_config(title, isDefault, std::move(action)), canvas);
    canvas->place(widget, 412.5, y);
    return widget;
  };
  ok_ = button("OK", true, 59, [this, m] {
    m->confirm();
    refresh();
  });
  cancel_ = button("Cancel", false, 95.25, [this, m] {
    m->cancelOrReset();
    refresh();
  });
  auto_ = button("Auto", false, 132.75, [this, m] {
    // The options are loaded at each click, so values saved from the options sheet take effect
    // without being kept in this widget.
    m->runAuto(WexoLevelsAutoOptions::load(platform::UserDefaults::shared()));
    refresh();
  });
  options_ = button("Options...", false, 164, [this] { showAutoOptions(); });
  droppers_ = new WexoClassicSegmentedControlWidget(eyedropperConfig(), canvas);
  canvas->place(droppers_, 407.5, 244);
  m->setPickObserver([this] { refresh(); });

  preview_ = place_preview_box(canvas, this, m, 411.25, 295.25, [this] { refresh(); });
  message_ = new WexoAdjustValidationText(canvas);
  message_->setFixedWidth(361);
  canvas->place(message_, 22.5, 330.25);

  track_option_key(this, m, [this] { refresh(); });
  // Must come after the controls are built, because refresh() checks only the eyedroppers for
  // null.
  refresh();
}

WexoClassicSegmentedControl::Config WexoLevelsDialogWidget::eyedropperConfig() {
  return point_eyedroppers(model_.get(), [this] { refresh(); });
}

// The modal runner supplies the function that ends it, and the sheet gets that function directly
// as its cancel action. Cancelling thus closes the sheet with nothing saved and no adjustment run.
void WexoLevelsDialogWidget::showAutoOptions() {
  WexoLevelsDialog* m = model_.get();
  WexoFloatingDialog::runModal("Auto Range Options", true, [this, m](std::function<void()> end) {
    return new WexoLevelsAutoOptionsSheet(
        WexoLevelsAutoOptions::load(platform::UserDefaults::shared()),
        [this, m, end](const WexoLevelsAutoOptions& options) {
          // The order matters: the options are saved first, the sheet is closed, and the
          // adjustment then reads them back from the defaults, so it works with exactly what a
          // later Auto click would load.
          options.save(platform::UserDefaults::shared());
          end();
          m->runAuto(WexoLevelsAutoOptions::load(platform::UserDefaults::shared()));
          refresh();
        },
        end);
  });
}

// The model is told first, so the eyedropper config built next reflects its state after
// disappearing. The full refresh() is not needed for a panel going out of sight.
void WexoLevelsDialogWidget::hideEvent(QHideEvent* event) {
  model_->disappear();
  if (droppers_) droppers_->update(eyedropperConfig());
  QWidget::hideEvent(event);
}

// Edits go into the sheet's own copy of the options. The caller sees them only through onApply, so
// dropping the sheet discards them.
WexoLevelsAutoOptionsSheet::WexoLevelsAutoOptionsSheet(WexoLevelsAutoOptions options,
                                                       std::function<void(const WexoLevelsAutoOptions&)> onApply,
                                                       std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), options_(options) {
  setObjectName("WexoLevelsAutoOptionsSheet");
  setFixedWidth(300);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(16);
  auto* headline = new QLabel("Auto Range Options", this);
  QFont font = headline->font();
  font.setBold(true);
  headline->setFont(font);
  column->addWidget(headline);
  auto* grid = new QWidget(this);
  auto* rows = new QVBoxLayout(grid);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  // The pointer to member lets one routine build both rows. It is captured by value, because the
  // field reads and writes options_ through it long after this constructor has returned.
  auto row = [&](const char* label, const char* title, double WexoLevelsAutoOptions::*slot) {
    auto* line = new QWidget(grid);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto* text = new QLabel(label, line);
    text->setFixedWidth(80);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(text);
    WexoStdNumberField::Config config;
    config.value = {[this, slot] { return options_.*slot; }, [this, slot](double v) { options_.*slot = v; }};
    config.lower = 0;
    config.upper = WexoLevelsAutoOptions::kMax;
    config.decimals = 2;
    config.width = 64;
    config.title = title;
    h->addWidget(new WexoStdNumberFieldWidget(config, line));
    // The negative space draws the percent sign closer to its field than the row's normal 10-pixel
    // spacing.
    h->addSpacing(-6);
    h->addWidget(secondaryLabel("%", 12, false, line));
    h->addStretch(1);
    rows->addWidget(line);
  };
  row("Black Clip:", "Black Clip", &WexoLevelsAutoOptions::blackClipPercent);
  row("White Clip:", "White Clip", &WexoLevelsAutoOptions::whiteClipPercent);
  column->addWidget(grid);
  auto* buttons = new QWidget(this);
  auto* line = new QHBoxLayout(buttons);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  line->addStretch(1);
  cancel_ = new QPushButton("Cancel", buttons);
  dialogButtonStyle(cancel_, 68);
  ok_ = new QPushButton("OK", buttons);
  dialogDefaultButtonStyle(ok_, 68);
  ok_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, [onCancel] {
    if (onCancel) onCancel();
  });
  // options_ is read at the moment of the click, not when the sheet is built, so it carries
  // whatever the fields have written by then.
  connect(ok_, &QPushButton::clicked, this, [this, onApply] {
    postStdDialogWillConfirm();
    if (onApply) onApply(options_);
  });
  line->addWidget(cancel_);
  line->addWidget(ok_);
  column->addWidget(buttons);
}

// Copies the model's state into the controls and changes nothing in the model, so it may be called
// after any edit, and repeated calls do no harm.
void WexoLevelsDialogWidget::refresh() {
  WexoLevelsDialog* m = model_.get();
  const WexoAdjLevelsBandValue band = m->selectedBandValue();
  // With three bands, indices 0 to 2 are valid. For -1 or 3 the handles are all placed at 0
  // instead of showing levels that belong to no band.
  const bool valid = m->selectedBand().index >= 0 && static_cast<std::size_t>(m->selectedBand().index) < m->bands().size();
  const auto level = [valid](std::int32_t v) { return valid ? v : 0; };
  input_->setValues(m->selectedHistogram());
  input_->setHandles({{LevelsControlField::black, level(band.blackLevel)},
                      {LevelsControlField::gray, level(band.grayLevel)},
                      {LevelsControlField::white, level(band.whiteLevel)}});
  output_->setHandles({{LevelsControlField::low, level(band.lowLevel)}, {LevelsControlField::high, level(band.highLevel)}});
  for (int slot = 0; slot < 5; ++slot) {
    // A config replaces the field's settings as a whole, so the commit callback has to be supplied
    // again each time.
    WexoClassicNumberField::Config config = levels_field_config(*m, slot);
    config.commit = [this, m, slot](const std::string& text) {
      m->commitField(slot, text);
      refresh();
    };
    fields_[static_cast<std::size_t>(slot)]->update(config);
  }
  channel_->setCurrentIndex(static_cast<int>(m->selectedBand().index));
  // Only the caption depends on the Option key; the click makes the same model call in both cases.
  cancel_->update(column_button_config(m->optionHeld() ? "Reset" : "Cancel", false, [this, m] {
    m->cancelOrReset();
    refresh();
  }));
  preview_->setChecked(m->previewEnabled());
  message_->setMessage(m->validationMessage());
  if (droppers_) droppers_->update(eyedropperConfig());
}

}  // namespace brenlow
