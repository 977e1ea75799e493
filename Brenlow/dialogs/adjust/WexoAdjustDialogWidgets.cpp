#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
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
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "platform/user_defaults.h"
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

// ---- Color Balance ----

WexoColorBalanceDialogWidget::WexoColorBalanceDialogWidget(std::shared_ptr<WexoColorBalanceDialog> model,
                                                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  WexoColorBalanceDialog* m = model_.get();
  column->addWidget(model_preset_bar(m, std::nullopt, [this] { refresh(); }, content));
  QVBoxLayout* rows = nullptr;
  QWidget* block = column_of(content, &rows, 10);
  auto* levelRow = new QWidget(block);
  auto* levelLine = new QHBoxLayout(levelRow);
  levelLine->setContentsMargins(0, 0, 0, 0);
  levelLine->setSpacing(8);
  levelLine->addWidget(new QLabel("Color Levels:", levelRow));
  for (int axis = 0; axis < 3; ++axis) {
    auto* field = new WexoStdField("Level " + std::to_string(axis),
                                   {[m, axis] { return m->levelText(axis); },
                                    [this, m, axis](std::string text) {
                                      m->setLevelText(axis, text);
                                      sliders_[static_cast<std::size_t>(axis)]->refresh();
                                      message_->setMessage(m->validationMessage());
                                    }},
                                   56, levelRow);
    fields_.push_back(field);
    levelLine->addWidget(field);
  }
  levelLine->addStretch(1);
  rows->addWidget(levelRow);
  const char* ends[3][2] = {{"Cyan", "Red"}, {"Magenta", "Green"}, {"Yellow", "Blue"}};
  const auto range = static_cast<double>(std::max<std::int64_t>(m->configuration().range, 0));
  for (int axis = 0; axis < 3; ++axis) {
    auto* row = new QWidget(block);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* left = new QLabel(ends[axis][0], row);
    left->setFixedWidth(66);
    left->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WexoStdSlider::Config slider;
    slider.value = {[m, axis] { return static_cast<double>(m->level(axis)); },
                    [this, m, axis](double v) {
                      m->setSliderLevel(axis, static_cast<std::int64_t>(std::lround(v)));
                      refresh();
                    }};
    slider.lower = -range;
    slider.upper = range;
    slider.step = 1;
    slider.width = 200;
    auto* widget = new WexoStdSliderWidget(slider, row);
    widget->setAccessibleName(QString("%1–%2").arg(ends[axis][0], ends[axis][1]));
    sliders_.push_back(widget);
    auto* right = new QLabel(ends[axis][1], row);
    right->setFixedWidth(56);
    line->addWidget(left);
    line->addWidget(widget);
    line->addWidget(right);
    line->addStretch(1);
    rows->addWidget(row);
  }
  rows->addWidget(divider(block));
  auto* bandRow = new QWidget(block);
  auto* bandLine = new QHBoxLayout(bandRow);
  bandLine->setContentsMargins(0, 0, 0, 0);
  bandLine->setSpacing(14);
  for (ColorBalanceAdjustmentBand band : kColorBalanceAdjustmentBands) {
    auto* radio = new WexoStdRadioRow(std::string(title(band)), m->selectedBand() == band, true,
                                      [this, m, band] {
                                        m->selectBand(band);
                                        refresh();
                                      },
                                      bandRow);
    bands_.push_back(radio);
    bandLine->addWidget(radio);
  }
  bandLine->addSpacing(12);
  bandLine->addStretch(1);
  preserve_ = new QCheckBox("Preserve Luminosity", bandRow);
  connect(preserve_, &QCheckBox::clicked, this, [this, m](bool on) {
    m->setPreserveLuminosity(on);
    refresh();
  });
  bandLine->addWidget(preserve_);
  rows->addWidget(bandRow);
  column->addWidget(block);
  message_ = new WexoAdjustValidationText(content);
  column->addWidget(message_);
  column->addWidget(divider(content));
  footer_ = finish(this, content, column, 460, m, [this] { refresh(); });
  refresh();
}

void WexoColorBalanceDialogWidget::refresh() {
  for (WexoStdField* field : fields_) field->refresh();
  for (WexoStdSliderWidget* slider : sliders_) slider->refresh();
  for (std::size_t i = 0; i < bands_.size(); ++i)
    bands_[i]->setSelected(static_cast<std::size_t>(model_->selectedBand()) == i);
  preserve_->setChecked(model_->preserveLuminosity());
  message_->setMessage(model_->validationMessage());
}

// ---- Selective Color ----

WexoSelectiveColorSkiaSlider::WexoSelectiveColorSkiaSlider(std::function<std::int64_t()> value,
                                                           std::function<void(std::int64_t)> onChange,
                                                           QWidget* parent)
    : QWidget(parent), value_(std::move(value)), onChange_(std::move(onChange)) {
  setFixedSize(200, 28);
}

void WexoSelectiveColorSkiaSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = std::max(1, width());
  const QRectF track(8, 2, w - 16, 8);
  p.setPen(QPen(QColor(20, 20, 20), 1));
  QLinearGradient ramp(track.topLeft(), track.topRight());
  ramp.setColorAt(0, QColor(235, 235, 235));
  ramp.setColorAt(1, QColor(40, 40, 40));
  p.setBrush(ramp);
  p.drawRoundedRect(track, 2, 2);
  p.setPen(QPen(QColor(220, 60, 60), 1));
  p.drawLine(QPointF(w / 2, 0), QPointF(w / 2, 12));
  const double x = 8 + (static_cast<double>(value_ ? value_() : 0) + 100) / 200 * (w - 16);
  QPainterPath handle;
  handle.moveTo(x, 14);
  handle.lineTo(x - 8, 27);
  handle.lineTo(x + 8, 27);
  handle.closeSubpath();
  p.setPen(QPen(QColor(30, 30, 30), 1));
  p.setBrush(QColor(245, 245, 245));
  p.drawPath(handle);
}

void WexoSelectiveColorSkiaSlider::dragTo(double x) {
  const std::int64_t v = selectiveColorSliderValue(x, width());
  if (value_ && v == value_()) return;
  if (onChange_) onChange_(v);
  update();
}

void WexoSelectiveColorSkiaSlider::mousePressEvent(QMouseEvent* event) { dragTo(event->position().x()); }

void WexoSelectiveColorSkiaSlider::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) dragTo(event->position().x());
}

WexoSelectiveColorDialogWidget::WexoSelectiveColorDialogWidget(std::shared_ptr<WexoSelectiveColorDialog> model,
                                                               QWidget* parent)
    : QWidget(parent), model_(std::move(model)), entryValues_(4, 0) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  WexoSelectiveColorDialog* m = model_.get();
  column->addWidget(model_preset_bar(m, 104, [this] { refresh(); }, content));
  QVBoxLayout* box = nullptr;
  QWidget* group = column_of(content, &box, 10);
  auto row_of = [group](int spacing) {
    auto* row = new QWidget(group);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return std::make_pair(row, line);
  };
  auto label = [](const char* text, QWidget* parent) {
    QLabel* l = secondaryLabel(text, 12, false, parent);
    l->setFixedWidth(104);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  auto [colorsRow, colorsLine] = row_of(12);
  colorsLine->addWidget(label("Colors:", colorsRow));
  family_ = new QComboBox(colorsRow);
  family_->setFixedWidth(180);
  const auto& names = selectiveColorFamilyNames();
  for (const std::string& name : names) family_->addItem(QString::fromStdString(name));
  connect(family_, &QComboBox::activated, this, [this, m](int index) {
    m->setFamily(index);
    refresh();
  });
  colorsLine->addWidget(family_);
  colorsLine->addStretch(1);
  box->addWidget(colorsRow);
  const auto& inks = selectiveColorInkLabels();
  for (int ink = 0; ink < 4; ++ink) {
    auto [inkRow, inkLine] = row_of(12);
    inkLine->addWidget(label(inks[static_cast<std::size_t>(ink)].c_str(), inkRow));
    auto* field = new QLineEdit(inkRow);
    field->setFixedWidth(64);
    field->setAlignment(Qt::AlignRight);
    field->setAccessibleName(QString::fromStdString(inks[static_cast<std::size_t>(ink)]));
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this, m, ink](const QString& text) {
      // Keystroke by keystroke: the value follows a readable text.
      if (auto v = WexoSelectiveColorInkField::parseEntry(text.toStdString())) {
        m->setCell(ink, *v);
        sliders_[static_cast<std::size_t>(ink)]->update();
      }
    });
    connect(field, &QLineEdit::returnPressed, this, [this, ink] { commitField(ink); });
    fields_.push_back(field);
    inkLine->addWidget(field);
    inkLine->addWidget(secondaryLabel("%", 12, false, inkRow));
    auto* slider = new WexoSelectiveColorSkiaSlider([m, ink] { return m->cell(ink); },
                                                    [this, m, ink](std::int64_t v) {
                                                      m->setCell(ink, v);
                                                      refresh();
                                                    },
                                                    inkRow);
    slider->setAccessibleName(QString::fromStdString(inks[static_cast<std::size_t>(ink)]) + " slider");
    sliders_.push_back(slider);
    inkLine->addSpacing(5);
    inkLine->addWidget(slider);
    inkLine->addStretch(1);
    box->addWidget(inkRow);
  }
  auto [methodRow, methodLine] = row_of(14);
  methodLine->addWidget(label("Method:", methodRow));
  relative_ = new WexoStdRadioRow("Relative", m->relative(), true, [this, m] {
    m->setRelative(true);
    refresh();
  }, methodRow);
  absolute_ = new WexoStdRadioRow("Absolute", !m->relative(), true, [this, m] {
    m->setRelative(false);
    refresh();
  }, methodRow);
  methodLine->addWidget(relative_);
  methodLine->addWidget(absolute_);
  methodLine->addStretch(1);
  box->addWidget(methodRow);
  column->addWidget(sectionBox(group, 12));
  column->addWidget(divider(content));
  footer_ = finish(this, content, column, 480, m, [this] { refresh(); });
  refresh();
}

void WexoSelectiveColorDialogWidget::commitField(int ink) {
  QLineEdit* field = fields_[static_cast<std::size_t>(ink)];
  const std::optional<std::int64_t> parsed = WexoSelectiveColorInkField::parseEntry(field->text().toStdString());
  model_->setCell(ink, parsed.value_or(model_->cell(ink)));
  field->setText(QString::fromStdString(WexoSelectiveColorInkField::shownText(model_->cell(ink))));
  sliders_[static_cast<std::size_t>(ink)]->update();
}

bool WexoSelectiveColorDialogWidget::eventFilter(QObject* watched, QEvent* event) {
  const auto found = std::find(fields_.begin(), fields_.end(), watched);
  if (found == fields_.end()) return QWidget::eventFilter(watched, event);
  const int ink = static_cast<int>(found - fields_.begin());
  if (event->type() == QEvent::FocusIn) {
    entryValues_[static_cast<std::size_t>(ink)] = model_->cell(ink);
  } else if (event->type() == QEvent::FocusOut) {
    if (reverting_) {
      reverting_ = false;
    } else {
      commitField(ink);
    }
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Tab cycles the four ink fields and never leaves them.
      const int next = (key->key() == Qt::Key_Backtab || shift) ? (ink + 3) % 4 : (ink + 1) % 4;
      fields_[static_cast<std::size_t>(next)]->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      reverting_ = true;
      model_->setCell(ink, entryValues_[static_cast<std::size_t>(ink)]);
      fields_[static_cast<std::size_t>(ink)]->clearFocus();
      refresh();
      return true;
    }
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      const auto parsed = WexoSelectiveColorInkField::parseEntry(fields_[static_cast<std::size_t>(ink)]->text().toStdString());
      model_->setCell(ink, WexoSelectiveColorInkField::step(parsed.value_or(model_->cell(ink)), key->key() == Qt::Key_Up,
                                                           shift, key->modifiers() & Qt::AltModifier));
      fields_[static_cast<std::size_t>(ink)]->setText(
          QString::fromStdString(WexoSelectiveColorInkField::shownText(model_->cell(ink))));
      sliders_[static_cast<std::size_t>(ink)]->update();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void WexoSelectiveColorDialogWidget::refresh() {
  family_->setCurrentIndex(model_->family());
  for (int ink = 0; ink < 4; ++ink) {
    QLineEdit* field = fields_[static_cast<std::size_t>(ink)];
    // A field being typed in is never overwritten from outside.
    if (!field->hasFocus()) field->setText(QString::fromStdString(WexoSelectiveColorInkField::shownText(model_->cell(ink))));
    sliders_[static_cast<std::size_t>(ink)]->update();
  }
  relative_->setSelected(model_->relative());
  absolute_->setSelected(!model_->relative());
}

// ---- Threshold ----

ThresholdHistogramControl::ThresholdHistogramControl(std::vector<std::uint32_t> histogram,
                                                     std::function<std::int64_t()> level,
                                                     std::function<void(std::int64_t)> setLevel, QWidget* parent)
    : QWidget(parent), histogram_(std::move(histogram)), level_(std::move(level)), setLevel_(std::move(setLevel)) {
  setAccessibleName("Threshold histogram");
}

void ThresholdHistogramControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double w = width(), h = height();
  const std::int64_t level = level_ ? level_() : 128;
  const ThresholdHistogramGeometry g = thresholdHistogramGeometry(histogram_, level, w, h);
  const QPalette& pal = palette();
  p.fillRect(QRectF(0, 0, w, g.plotHeight), pal.color(QPalette::Base));
  p.setPen(QPen(pal.color(QPalette::Mid), 1));
  p.drawRect(QRectF(0.5, 0.5, w - 1, g.plotHeight - 1));
  QColor bar = pal.color(QPalette::WindowText);
  bar.setAlphaF(0.55f);
  for (const auto& b : g.bars) p.fillRect(QRectF(b.x, b.top, b.width, b.height), bar);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(pal.color(QPalette::Highlight), 1));
  p.drawLine(QPointF(g.markerX, 0), QPointF(g.markerX, g.plotHeight));
  QPainterPath pointer;
  pointer.moveTo(g.markerX, g.plotHeight + 2);
  pointer.lineTo(g.markerX - 6, g.plotHeight + 14);
  pointer.lineTo(g.markerX + 6, g.plotHeight + 14);
  pointer.closeSubpath();
  p.setPen(QPen(pal.color(QPalette::Mid), 1));
  p.setBrush(pal.color(QPalette::Highlight));
  p.drawPath(pointer);
  setAccessibleDescription(QString::number(level));
}

void ThresholdHistogramControl::mousePressEvent(QMouseEvent* event) {
  if (setLevel_) setLevel_(thresholdLevelAt(event->position().x(), width()));
  update();
}

void ThresholdHistogramControl::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  if (setLevel_) setLevel_(thresholdLevelAt(event->position().x(), width()));
  update();
}

WexoThresholdDialogWidget::WexoThresholdDialogWidget(std::shared_ptr<WexoThresholdDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  WexoThresholdDialog* m = model_.get();
  column->addWidget(model_preset_bar(m, std::nullopt, [this] { refresh(); }, content));
  auto* row = new QWidget(content);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  line->addWidget(new QLabel("Threshold Level:", row));
  field_ = new WexoStdField("Threshold Level",
                            {[m] { return m->levelText(); },
                             [this, m](std::string text) {
                               m->setLevelText(text);
                               histogram_->update();
                               message_->setMessage(m->validationMessage());
                             }},
                            64, row);
  line->addWidget(field_);
  line->addStretch(1);
  column->addWidget(row);
  histogram_ = new ThresholdHistogramControl(m->configuration().histogram, [m] { return m->thresholdLevel(); },
                                             [this, m](std::int64_t level) {
                                               m->setMarkerLevel(level);
                                               refresh();
                                             },
                                             content);
  histogram_->setFixedSize(356, 132);
  column->addWidget(histogram_, 0, Qt::AlignHCenter);
  message_ = new WexoAdjustValidationText(content);
  column->addWidget(message_);
  column->addWidget(divider(content));
  footer_ = finish(this, content, column, 400, m, [this] { refresh(); });
  refresh();
}

void WexoThresholdDialogWidget::refresh() {
  field_->refresh();
  histogram_->update();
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
  auto_ = button("Auto", false, 132.75, [this, m] {
    m->runAuto(WexoLevelsAutoOptions::load(platform::UserDefaults::shared()));
    refresh();
  });
  options_ = button("Options...", false, 164, [this] { showAutoOptions(); });
  droppers_ = new WexoClassicSegmentedControlWidget(eyedropperConfig(), canvas);
  canvas->place(droppers_, 407.5, 244);
  m->setPickObserver([this] { refresh(); });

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

WexoClassicSegmentedControl::Config WexoLevelsDialogWidget::eyedropperConfig() {
  WexoClassicSegmentedControl::Config droppers;
  droppers.symbols = {"eyedropper", "eyedropper.halffull", "eyedropper.full"};
  droppers.names = droppers.tooltips = {"Set Black Point: click a pixel on the canvas to make it black",
                                        "Set Gray Point: click a pixel on the canvas to make it neutral",
                                        "Set White Point: click a pixel on the canvas to make it white"};
  droppers.tracking = WexoClassicSegmentedControl::Tracking::selectAny;
  static const double width = (96.25 - 2) / 3;
  droppers.segmentWidth = width;
  droppers.height = 28.75;
  WexoLevelsDialog* m = model_.get();
  droppers.enabled = m->hasCanvasPicker();
  if (m->armedEyedropper()) droppers.selection = static_cast<int>(*m->armedEyedropper());
  droppers.onSelect = [this, m](int segment) {
    if (segment < 0 || segment > 2) return;
    m->selectEyedropper(static_cast<LevelsEyedropper>(segment));
    refresh();
  };
  return droppers;
}

void WexoLevelsDialogWidget::showAutoOptions() {
  WexoLevelsDialog* m = model_.get();
  WexoFloatingDialog::runModal("Auto Range Options", true, [this, m](std::function<void()> end) {
    return new WexoLevelsAutoOptionsSheet(
        WexoLevelsAutoOptions::load(platform::UserDefaults::shared()),
        [this, m, end](const WexoLevelsAutoOptions& options) {
          options.save(platform::UserDefaults::shared());
          end();
          m->runAuto(WexoLevelsAutoOptions::load(platform::UserDefaults::shared()));
          refresh();
        },
        end);
  });
}

void WexoLevelsDialogWidget::hideEvent(QHideEvent* event) {
  model_->disappear();
  if (droppers_) droppers_->update(eyedropperConfig());
  QWidget::hideEvent(event);
}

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
  connect(ok_, &QPushButton::clicked, this, [this, onApply] {
    postStdDialogWillConfirm();
    if (onApply) onApply(options_);
  });
  line->addWidget(cancel_);
  line->addWidget(ok_);
  column->addWidget(buttons);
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
  if (droppers_) droppers_->update(eyedropperConfig());
}

}  // namespace brenlow
