#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoClassicColumnButton.h"
#include "Brenlow/dialogs/kit/WexoClassicDialogCanvas.h"
#include "Brenlow/dialogs/kit/WexoClassicGroupBoxFrame.h"
#include "Brenlow/dialogs/kit/WexoClassicNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoClassicSegmentedControlWidget.h"
#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/WexoStdSliderRow.h"
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/adjustments/WexoCurvesFile.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"
#include "Brenlow/models/dialogs/WexoStdSlider.h"
#include "Brenlow/views/WexoCurvesSkiaGridView.h"
#include "Brenlow/views/WexoLevelsSkiaStrip.h"

namespace brenlow {

namespace {

QWidget* column_of(QWidget* owner, QVBoxLayout** layout, int spacing) {
  auto* content = new QWidget(owner);
  *layout = new QVBoxLayout(content);
  (*layout)->setContentsMargins(0, 0, 0, 0);
  (*layout)->setSpacing(spacing);
  return content;
}

void fill(QWidget* owner, QWidget* body) {
  auto* outer = new QVBoxLayout(owner);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(body);
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel* bold_label(const char* text, int points, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  QFont font = label->font();
  font.setBold(true);
  // The frames are in points of the layout, as the kit's fields size theirs.
  font.setPixelSize(points);
  label->setFont(font);
  return label;
}

QString file_filters() {
  QStringList filters;
  for (const std::string& type : WexoCurvesFile::contentTypes()) filters << QString::fromStdString(type);
  return filters.join(";;");
}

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
WexoControlPresetBarWidget* model_preset_bar(Model* m, double labelWidth, std::function<void()> refresh,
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
WexoClassicColumnButton::Config column_button_config(const char* title, bool isDefault, std::function<void()> action) {
  WexoClassicColumnButton::Config config;
  config.title = title;
  config.isDefault = isDefault;
  config.width = 87.5;
  config.height = 25;
  config.fontSize = 15;
  config.action = std::move(action);
  return config;
}

// The three eyedroppers, shown but disabled until canvas sampling exists.
void place_disabled_eyedroppers(WexoClassicDialogCanvas* canvas, const std::vector<std::string>& tooltips, double x,
                                double y) {
  WexoClassicSegmentedControl::Config droppers;
  droppers.symbols = {"eyedropper", "eyedropper.halffull", "eyedropper.full"};
  droppers.names = droppers.tooltips = tooltips;
  droppers.tracking = WexoClassicSegmentedControl::Tracking::momentary;
  droppers.segmentWidth = (96.25 - 2) / 3;
  droppers.height = 28.75;
  droppers.enabled = false;
  canvas->place(new WexoClassicSegmentedControlWidget(droppers, canvas), x, y);
}

QCheckBox* bold_check_box(const char* title, QWidget* parent) {
  auto* box = new QCheckBox(title, parent);
  QFont bold = box->font();
  bold.setBold(true);
  box->setFont(bold);
  return box;
}

}  // namespace

// ---- Brightness/Contrast ----

WexoBrightnessContrastDialogWidget::WexoBrightnessContrastDialogWidget(
    std::shared_ptr<WexoBrightnessContrastDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  WexoBrightnessContrastDialog* m = model_.get();
  column->addWidget(model_preset_bar(m, 104, [this] { refresh(); }, content));
  if (m->showsChannels()) {
    auto* row = new QWidget(content);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* label = new QLabel("Channel:", row);
    label->setFixedWidth(104);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    channel_ = new QComboBox(row);
    channel_->setFixedWidth(180);
    for (const std::string& title : m->configuration().channelTitles) channel_->addItem(QString::fromStdString(title));
    connect(channel_, &QComboBox::activated, this, [this, m](int index) {
      m->setSelectedChannel(index);
      refresh();
    });
    line->addWidget(label);
    line->addWidget(channel_);
    line->addStretch(1);
    column->addWidget(row);
  }
  const std::int64_t range = m->configuration().range;
  auto slider = [&](const char* title, bool brightness) {
    return new WexoStdSliderRow(
        {title,
         {[m, brightness] { return brightness ? m->brightness() : m->contrast(); },
          [m, brightness](std::int64_t v) { brightness ? m->setBrightness(v) : m->setContrast(v); }},
         -range,
         range,
         true,
         104,
         [this] { message_->setMessage(model_->validationMessage()); }},
        content);
  };
  auto* sliders = new QWidget(content);
  auto* rows = new QVBoxLayout(sliders);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  brightness_ = slider("Brightness:", true);
  contrast_ = slider("Contrast:", false);
  rows->addWidget(brightness_);
  rows->addWidget(contrast_);
  column->addWidget(sliders);
  message_ = new WexoAdjustValidationText(content);
  column->addWidget(message_);
  column->addWidget(divider(content));
  footer_ = finish(this, content, column, 420, m, [this] { refresh(); });
  refresh();
}

void WexoBrightnessContrastDialogWidget::refresh() {
  brightness_->refresh();
  contrast_->refresh();
  if (channel_) channel_->setCurrentIndex(static_cast<int>(model_->selectedChannel()));
  message_->setMessage(model_->validationMessage());
}

// ---- Posterize ----

WexoPosterizeDialogWidget::WexoPosterizeDialogWidget(std::shared_ptr<WexoPosterizeDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  WexoPosterizeDialog* m = model_.get();
  column->addWidget(model_preset_bar(m, 56, [this] { refresh(); }, content));
  auto* row = new QWidget(content);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  auto* label = new QLabel("Levels:", row);
  label->setFixedWidth(56);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field_ = new WexoStdField("Levels",
                            {[m] { return m->levelsText(); },
                             [this, m](std::string text) {
                               m->setLevelsText(text);
                               slider_->refresh();
                               message_->setMessage(m->validationMessage());
                             }},
                            64, row);
  WexoStdSlider::Config slider;
  slider.value = {[m] { return static_cast<double>(m->levels()); },
                  [this, m](double v) {
                    m->setSliderLevels(static_cast<std::int64_t>(std::lround(v)));
                    refresh();
                  }};
  slider.lower = 2;
  slider.upper = 255;
  slider.step = 1;
  slider.width = 200;
  slider_ = new WexoStdSliderWidget(slider, row);
  line->addWidget(label);
  line->addWidget(field_);
  line->addWidget(slider_);
  line->addStretch(1);
  column->addWidget(row);
  message_ = new WexoAdjustValidationText(content);
  column->addWidget(message_);
  column->addWidget(divider(content));
  footer_ = finish(this, content, column, 400, m, [this] { refresh(); });
  refresh();
}

void WexoPosterizeDialogWidget::refresh() {
  field_->refresh();
  slider_->refresh();
  message_->setMessage(model_->validationMessage());
}

// ---- Equalize ----

WexoEqualizeDialogWidget::WexoEqualizeDialogWidget(std::shared_ptr<WexoEqualizeDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  WexoEqualizeDialog* m = model_.get();
  auto* options = new QWidget(content);
  auto* rows = new QVBoxLayout(options);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  rows->addWidget(new QLabel("Equalize:", options));
  areaOnly_ = new WexoStdRadioRow("Selected Area Only", !m->applyWholeImage(), true, [this, m] {
    m->setApplyWholeImage(false);
    refresh();
  }, options);
  wholeImage_ = new WexoStdRadioRow("Entire Image Based on Area", m->applyWholeImage(), true, [this, m] {
    m->setApplyWholeImage(true);
    refresh();
  }, options);
  rows->addWidget(areaOnly_);
  rows->addWidget(wholeImage_);
  column->addWidget(options);
  column->addWidget(divider(content));
  WexoAdjustDialogFooter::Config config;
  config.onOK = [m] { m->ok(); };
  config.onCancelOrReset = [m] { m->cancel(); };
  footer_ = new WexoAdjustDialogFooterWidget(config, nullptr, content);
  column->addWidget(footer_);
  QWidget* body = dialogBody(content, 380, 20);
  body->setParent(this);
  fill(this, body);
}

void WexoEqualizeDialogWidget::refresh() {
  areaOnly_->setSelected(!model_->applyWholeImage());
  wholeImage_->setSelected(model_->applyWholeImage());
}

// ---- Hue/Saturation ----

WexoHueSaturationDialogWidget::WexoHueSaturationDialogWidget(std::shared_ptr<WexoHueSaturationDialog> model,
                                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  WexoHueSaturationDialog* m = model_.get();
  column->addWidget(model_preset_bar(m, 104, [this] { refresh(); }, content));
  QVBoxLayout* box = nullptr;
  QWidget* group = column_of(content, &box, 10);
  auto* rangeRow = new QWidget(group);
  auto* rangeLine = new QHBoxLayout(rangeRow);
  rangeLine->setContentsMargins(0, 0, 0, 0);
  rangeLine->setSpacing(14);
  const auto& titles = WexoHueSaturationDialog::rangeTitles();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const std::int64_t range = static_cast<std::int64_t>(i);
    auto* radio = new WexoStdRadioRow(
        titles[i], i == 0, true,
        [this, m, range] {
          m->setEditRange(range);
          refresh();
        },
        rangeRow);
    ranges_.push_back(radio);
    rangeLine->addWidget(radio);
  }
  rangeLine->addStretch(1);
  box->addWidget(rangeRow);
  const char* labels[] = {"Hue:", "Saturation:", "Lightness:"};
  const std::int64_t extent = m->configuration().range;
  for (int which = 0; which < 3; ++which) {
    auto* row = new WexoStdSliderRow({labels[which],
                                      {[m, which] { return m->editedValue(which); },
                                       [m, which](std::int64_t v) { m->setEditedValue(which, v); }},
                                      which == 0 ? -180 : -extent,
                                      which == 0 ? 180 : extent,
                                      true,
                                      104,
                                      [this] { refresh(); }},
                                     group);
    rows_.push_back(row);
    box->addWidget(row);
  }
  auto* sampleRow = new QWidget(group);
  auto* sampleLine = new QHBoxLayout(sampleRow);
  sampleLine->setContentsMargins(0, 0, 0, 0);
  sampleLine->setSpacing(8);
  sampleLine->addWidget(secondaryLabel("Sample:", 12, false, sampleRow));
  sample_ = new QFrame(sampleRow);
  sample_->setFixedSize(44, 22);
  sample_->setAccessibleName("Sample");
  sampleLine->addWidget(sample_);
  sampleLine->addStretch(1);
  colorize_ = new QCheckBox("Colorize", sampleRow);
  connect(colorize_, &QCheckBox::clicked, this, [this, m](bool on) {
    m->setColorize(on);
    refresh();
  });
  sampleLine->addWidget(colorize_);
  box->addWidget(sampleRow);
  column->addWidget(sectionBox(group, 12));
  message_ = new WexoAdjustValidationText(content);
  column->addWidget(message_);
  column->addWidget(divider(content));
  footer_ = finish(this, content, column, 460, m, [this] { refresh(); });
  refresh();
}

void WexoHueSaturationDialogWidget::refresh() {
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    const auto range = static_cast<std::int64_t>(i);
    ranges_[i]->setSelected(model_->editRange() == range);
    ranges_[i]->setEnabled(model_->rangeEnabled(range));
    ranges_[i]->setToolTip(QString::fromStdString(model_->rangeHelp(range)));
  }
  for (WexoStdSliderRow* row : rows_) row->refresh();
  colorize_->setChecked(model_->colorize());
  const std::array<double, 3> hsb = model_->sampleHSB();
  const QColor colour = QColor::fromHsvF(static_cast<float>(hsb[0]), static_cast<float>(hsb[1]),
                                         static_cast<float>(hsb[2]));
  sample_->setStyleSheet(QString("background: %1; border: 1px solid palette(mid); border-radius: 3px;")
                             .arg(colour.name()));
  message_->setMessage(model_->validationMessage());
}

// ---- Curves ----

WexoCurvesDialogWidget::WexoCurvesDialogWidget(std::shared_ptr<WexoCurvesDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoCurvesDialog* m = model_.get();
  auto* canvas = new WexoClassicDialogCanvas(431.25, 407.75, this);
  fill(this, canvas);

  auto* presets = new WexoControlPresetBarWidget({WexoCurvesDialog::kPresetControl,
                                                 WexoCurvesDialog::presetValues(m->configuration().bands),
                                                 [m] { return WexoCurvesDialog::presetValues(m->bands()); },
                                                 [this, m](const WexoPresetValues& v) {
                                                   m->applyPreset(v, true);
                                                   refresh();
                                                 },
                                                 WexoPresetBarVariant::system,
                                                 WexoControlSize::regular,
                                                 std::nullopt,
                                                 {}},
                                                canvas);
  presets->setFixedSize(300, 26);
  canvas->place(presets, 41.25, 4);

  QLabel* channelLabel = bold_label("Channel:", 15, canvas);
  channelLabel->setFixedSize(75, 18);
  canvas->place(channelLabel, 41.25, 54.5);
  channel_ = new QComboBox(canvas);
  channel_->setFixedSize(136, 24);
  for (const WexoLevelsBand& band : m->bandRows()) channel_->addItem(QString::fromStdString(band.title));
  channel_->setEnabled(m->configuration().showsColorBands);
  connect(channel_, &QComboBox::activated, this, [this, m](int index) {
    m->selectBand(index);
    refresh();
  });
  canvas->place(channel_, 118.75, 52.75);

  grid_ = new WexoCurvesSkiaGridView(canvas);
  grid_->setFixedSize(234, 254);
  grid_->setAccessibleName("Curves grid");
  grid_->setRampThickness(15);
  grid_->setRampGap(3.75);
  grid_->setClassicGrid(true);
  grid_->setOutputRampHidden(true);
  grid_->setKnotSide(5);
  grid_->setRulerTicksHidden(true);
  const auto clamp = [](std::int64_t v) { return std::clamp<std::int64_t>(v, 0, 255); };
  grid_->onBeginEdit = [m] { m->pushUndo(); };
  grid_->onSelect = [this, m](std::int64_t knot) {
    m->select(knot < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(knot)));
    refresh();
  };
  grid_->onAdd = [this, m, clamp](std::int64_t input, std::int64_t output) {
    const std::int64_t index = m->addKnot(clamp(input), clamp(output));
    refresh();
    return index;
  };
  grid_->onMove = [this, m, clamp](std::int64_t knot, std::int64_t input, std::int64_t output) {
    const std::int64_t index = m->moveKnot(static_cast<std::size_t>(std::max<std::int64_t>(knot, 0)), clamp(input),
                                           clamp(output));
    refresh();
    return index;
  };
  grid_->onRemove = [this, m](std::int64_t knot) {
    if (knot >= 0) m->removeKnot(static_cast<std::size_t>(knot));
    refresh();
  };
  grid_->onPencil = [this, m](const std::vector<std::uint8_t>& table) {
    m->applyPencil(table);
    refresh();
  };
  canvas->place(grid_, 36, 78.75);

  WexoClassicSegmentedControl::Config tools;
  tools.symbols = {"point.topleft.down.curvedto.point.bottomright.up", "pencil"};
  tools.names = {"Curve", "Pencil"};
  tools.tooltips = {"Curve: click adds a point, drag moves it, double-click or Ctrl-click removes it, drag it off "
                    "the grid to remove it",
                    "Pencil: draw the curve freehand (resampled into points on release)"};
  tools.segmentWidth = 29.5;
  tools.height = 27.5;
  tools.selection = 0;
  tools.onSelect = [this, m](int segment) {
    m->setTool(segment == 1 ? WexoCurvesTool::pencil : WexoCurvesTool::curve);
    refresh();
  };
  tools_ = new WexoClassicSegmentedControlWidget(tools, canvas);
  canvas->place(tools_, 68.75, 334);

  auto field = [&](const char* title, WexoCurvesDialog::Field which, double y) {
    QLabel* label = bold_label(title, 12, canvas);
    label->setFixedSize(62, 15);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    canvas->place(label, 144.375, y);
    WexoClassicNumberField::Config config;
    config.title = title;
    config.width = 40;
    config.height = 13.75;
    config.mode = WexoClassicNumberField::CommitMode::atEnd;
    config.commit = [this, m, which](const std::string& text) {
      m->commitNumberText(text, which);
      refresh();
    };
    auto* widget = new WexoClassicNumberFieldWidget(config, canvas);
    canvas->place(widget, 214.375, y);
    return widget;
  };
  input_ = field("Input:", WexoCurvesDialog::Field::input, 337.75);
  output_ = field("Output:", WexoCurvesDialog::Field::output, 354);

  auto button = [&](const char* title, bool isDefault, double y, std::function<void()> action) {
    auto* widget = new WexoClassicColumnButton(column_button_config(title, isDefault, std::move(action)), canvas);
    canvas->place(widget, 312.5, y);
    return widget;
  };
  ok_ = button("OK", true, 59, [this, m] {
    postStdDialogWillConfirm();
    m->confirm();
    refresh();
  });
  cancel_ = button("Cancel", false, 95.25, [this, m] {
    m->cancelOrReset();
    refresh();
  });
  button("Load...", false, 136.5, [this, m] {
    const QString path = QFileDialog::getOpenFileName(this, "Load Curves", QString(), file_filters());
    if (path.isEmpty()) return;
    m->loadCurves(path.toStdString());
    refresh();
  });
  button("Save...", false, 167.75, [this, m] {
    const QString path = QFileDialog::getSaveFileName(this, "Save Curves", "Curves.acv", file_filters());
    if (path.isEmpty()) return;
    m->saveCurves(path.toStdString());
    refresh();
  });
  button("Smooth", false, 209, [this, m] {
    m->smoothCurve();
    refresh();
  });
  button("Auto", false, 250.25, [this, m] {
    m->autoCurve();
    refresh();
  });
  place_disabled_eyedroppers(canvas, std::vector<std::string>(3, "Eyedroppers need canvas sampling (later task)"),
                             308.75, 295.25);

  preview_ = bold_check_box("Preview", canvas);
  connect(preview_, &QCheckBox::clicked, this, [this, m](bool on) {
    m->setPreviewEnabled(on);
    refresh();
  });
  canvas->place(preview_, 310, 346.5);
  message_ = new WexoAdjustValidationText(canvas);
  message_->setFixedWidth(267);
  canvas->place(message_, 25, 385.25);

  new WexoOptionKeyTracker(this, [this, m](bool held) {
    m->setOptionHeld(held);
    refresh();
  });
  refresh();
}

void WexoCurvesDialogWidget::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Undo)) {
    model_->undo();
    refresh();
    return;
  }
  if (event->matches(QKeySequence::Redo)) {
    model_->redo();
    refresh();
    return;
  }
  QWidget::keyPressEvent(event);
}

void WexoCurvesDialogWidget::refresh() {
  const WexoCurve knots = model_->currentKnots();
  std::vector<std::int64_t> xs, ys;
  for (const WexoCurvePoint& k : knots) {
    xs.push_back(k.input);
    ys.push_back(k.output);
  }
  const WexoToneTable table = model_->table();
  const WexoToneTable before = model_->beforeTable();
  const std::vector<std::uint32_t> histogram = model_->histogram();
  const auto selected = model_->selectedKnot();
  grid_->setKnots(xs, ys, std::vector<std::int64_t>(table.begin(), table.end()),
                  std::vector<std::int64_t>(before.begin(), before.end()),
                  std::vector<std::uint64_t>(histogram.begin(), histogram.end()),
                  selected ? static_cast<std::int64_t>(*selected) : -1,
                  model_->tool() == WexoCurvesTool::pencil ? 1 : 0);
  channel_->setCurrentIndex(static_cast<int>(model_->selectedBand().index));
  const std::optional<WexoCurvePoint> readout = model_->readoutPoint();
  auto update_field = [&](WexoClassicNumberFieldWidget* widget, const char* title, WexoCurvesDialog::Field which,
                          std::optional<std::int64_t> level) {
    WexoClassicNumberField::Config config;
    config.title = title;
    config.width = 40;
    config.height = 13.75;
    config.mode = WexoClassicNumberField::CommitMode::atEnd;
    config.text = level ? std::to_string(*level) : std::string();
    config.externalEdit = static_cast<int>(level.value_or(0));
    WexoCurvesDialog* m = model_.get();
    config.commit = [this, m, which](const std::string& text) {
      m->commitNumberText(text, which);
      refresh();
    };
    widget->update(config);
    widget->setEnabled(readout.has_value());
  };
  update_field(input_, "Input:", WexoCurvesDialog::Field::input,
               readout ? std::optional<std::int64_t>(readout->input) : std::nullopt);
  update_field(output_, "Output:", WexoCurvesDialog::Field::output,
               readout ? std::optional<std::int64_t>(readout->output) : std::nullopt);
  WexoCurvesDialog* m = model_.get();
  cancel_->update(column_button_config(model_->optionHeld() ? "Reset" : "Cancel", false, [this, m] {
    m->cancelOrReset();
    refresh();
  }));
  preview_->setChecked(model_->previewEnabled());
  message_->setMessage(model_->validationMessage());
}

// ---- Levels ----

namespace {

const char* const kLevelsFieldTitles[5] = {"Black", "Gamma", "White", "Low", "High"};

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

WexoLevelsDialogWidget::WexoLevelsDialogWidget(std::shared_ptr<WexoLevelsDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoLevelsDialog* m = model_.get();
  auto* canvas = new WexoClassicDialogCanvas(525, 351.5, this);
  fill(this, canvas);

  auto* presets = new WexoControlPresetBarWidget({WexoLevelsDialog::kPresetControl,
                                                 WexoLevelsDialog::presetValues(m->configuration().bands),
                                                 [m] { return WexoLevelsDialog::presetValues(m->bands()); },
                                                 [this, m](const WexoPresetValues& v) {
                                                   m->applyPreset(v);
                                                   refresh();
                                                 },
                                                 WexoPresetBarVariant::system,
                                                 WexoControlSize::regular,
                                                 std::nullopt,
                                                 {}},
                                                canvas);
  presets->setFixedSize(300, 26);
  canvas->place(presets, 51.25, 4);

  auto* group = new WexoClassicGroupBoxFrame(std::make_pair(23.75, 255.0), canvas);
  group->setFixedSize(361, 261);
  canvas->place(group, 22.5, 64);

  QLabel* channelLabel = bold_label("Channel:", 15, canvas);
  channelLabel->setFixedSize(75, 18);
  canvas->place(channelLabel, 51.25, 54.5);
  channel_ = new QComboBox(canvas);
  channel_->setFixedSize(146, 24);
  for (const WexoLevelsBand& band : m->bandRows()) channel_->addItem(QString::fromStdString(band.title));
  channel_->setEnabled(m->configuration().showsColorBands);
  connect(channel_, &QComboBox::activated, this, [this, m](int index) {
    m->selectBand(index);
    refresh();
  });
  canvas->place(channel_, 128.75, 52.75);

  QLabel* inputLabel = bold_label("Input Levels:", 15, canvas);
  inputLabel->setFixedSize(110, 18);
  canvas->place(inputLabel, 60, 87);
  QLabel* outputLabel = bold_label("Output Levels:", 15, canvas);
  outputLabel->setFixedSize(119, 18);
  canvas->place(outputLabel, 81.25, 265.75);

  const double fieldX[5] = {177.5, 232.5, 287.5, 207.5, 262.5};
  const double fieldY[5] = {84, 84, 84, 262.75, 262.75};
  for (int slot = 0; slot < 5; ++slot) {
    WexoClassicNumberField::Config config = levels_field_config(*m, slot);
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
    strip->update = [this, m](LevelsControlField field, std::int32_t level) {
      m->stripDidChange(field, level);
      refresh();
    };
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
  // Auto, its options and the eyedroppers wait for the automatic range and
  // canvas sampling.
  button("Auto", false, 132.75, nullptr)->setEnabled(false);
  button("Options...", false, 164, nullptr)->setEnabled(false);
  place_disabled_eyedroppers(canvas, {"Set black point", "Set gray point", "Set white point"}, 407.5, 244);

  preview_ = bold_check_box("Preview", canvas);
  connect(preview_, &QCheckBox::clicked, this, [this, m](bool on) {
    m->setPreviewEnabled(on);
    refresh();
  });
  canvas->place(preview_, 411.25, 295.25);
  message_ = new WexoAdjustValidationText(canvas);
  message_->setFixedWidth(361);
  canvas->place(message_, 22.5, 330.25);

  new WexoOptionKeyTracker(this, [this, m](bool held) {
    m->setOptionHeld(held);
    refresh();
  });
  refresh();
}

void WexoLevelsDialogWidget::refresh() {
  WexoLevelsDialog* m = model_.get();
  const WexoAdjLevelsBandValue band = m->selectedBandValue();
  const bool valid = m->selectedBand().index >= 0 && static_cast<std::size_t>(m->selectedBand().index) < m->bands().size();
  const auto level = [valid](std::int32_t v) { return valid ? v : 0; };
  input_->setValues(m->selectedHistogram());
  input_->setHandles({{LevelsControlField::black, level(band.blackLevel)},
                      {LevelsControlField::gray, level(band.grayLevel)},
                      {LevelsControlField::white, level(band.whiteLevel)}});
  output_->setHandles({{LevelsControlField::low, level(band.lowLevel)}, {LevelsControlField::high, level(band.highLevel)}});
  for (int slot = 0; slot < 5; ++slot) {
    WexoClassicNumberField::Config config = levels_field_config(*m, slot);
    config.commit = [this, m, slot](const std::string& text) {
      m->commitField(slot, text);
      refresh();
    };
    fields_[static_cast<std::size_t>(slot)]->update(config);
  }
  channel_->setCurrentIndex(static_cast<int>(m->selectedBand().index));
  cancel_->update(column_button_config(m->optionHeld() ? "Reset" : "Cancel", false, [this, m] {
    m->cancelOrReset();
    refresh();
  }));
  preview_->setChecked(m->previewEnabled());
  message_->setMessage(m->validationMessage());
}

}  // namespace brenlow
