/*
 * Builds the image adjustment dialogs, each a widget bound to a shared model that holds the values
 * and the rules. A control's change goes to a setter of the model, and the handler then reads back
 * what may have changed: some update a single partner control and the message, others call
 * refresh, which pulls the shown state from the model. Where a dialog has a validation message,
 * finish_with_message supplies its label through an out pointer and must run before the first
 * refresh. The threshold dialog adds a histogram control that is painted and dragged here.
 */
#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/dialogs/adjust/adjust_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/WexoStdSliderRow.h"
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"
#include "Brenlow/models/dialogs/WexoStdSlider.h"

namespace brenlow {

using namespace adjust_dialog_parts;

// ---- Brightness/Contrast ----

WexoBrightnessContrastDialogWidget::WexoBrightnessContrastDialogWidget(
    std::shared_ptr<WexoBrightnessContrastDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  // The lambdas in these dialogs keep this raw pointer; model_ holds a share of the model for as
  // long as the widget lives, so they must not outlive the widget.
  WexoBrightnessContrastDialog* m = model_.get();
  column->addWidget(model_preset_bar(m, 104, [this] { refresh(); }, content));
  // channel_ stays null without the channel row, which is why refresh tests it.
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
    // activated is sent for the user's choice and not for setCurrentIndex(), so refresh can set
    // the box without a loop. The new channel may have other values, hence the full refresh.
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
  // One factory serves both rows; the flag picks the getter and setter pair. The limits are
  // symmetric, so a range of 100 gives -100 to 100. The callback looks up message_ when it runs,
  // so no edit may arrive before finish_with_message has filled it in.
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
  // Has to come before refresh, which uses message_ unchecked; the message label comes back
  // through the last argument.
  footer_ = finish_with_message(this, content, column, 420, m, [this] { refresh(); }, &message_);
  refresh();
}

// Reads the model again into the rows, the channel box and the message. The preset bar and the
// footer get it as their callback, so it must cover whatever they may change.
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
  // An edit here updates the slider and the message but not the field, so the text being typed is
  // left as it is.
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
                    // The slider works in doubles and the model in whole levels: 7.6 is rounded to
                    // 8. The full refresh then brings the field along.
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
  footer_ = finish_with_message(this, content, column, 400, m, [this] { refresh(); }, &message_);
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
  // Simpler than its neighbours: no preset bar, no message and so no finish_with_message; the
  // footer and body are put together by hand.
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  WexoEqualizeDialog* m = model_.get();
  auto* options = new QWidget(content);
  auto* rows = new QVBoxLayout(options);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  rows->addWidget(new QLabel("Equalize:", options));
  // The two radios show one flag, each the opposite of the other. They get their state at
  // construction, so no refresh is needed at the end.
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
          // The sliders may stand for other values after a change of range, so all of them are
          // read again.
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
  // The loop index is also the model's key for the value: 0 hue, 1 saturation, 2 lightness. The
  // order of labels must keep to this numbering. Hue has fixed limits of -180 to 180, while a
  // range of 100 gives the other two -100 to 100.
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
  // clicked is sent for the user and not for setChecked(), so refresh can set the box freely.
  connect(colorize_, &QCheckBox::clicked, this, [this, m](bool on) {
    m->setColorize(on);
    refresh();
  });
  sampleLine->addWidget(colorize_);
  box->addWidget(sampleRow);
  column->addWidget(sectionBox(group, 12));
  footer_ = finish_with_message(this, content, column, 460, m, [this] { refresh(); }, &message_);
  refresh();
}

// Serves as the sliders' callback too, because the sample and the message have to follow a moved
// slider, not just a new range or preset.
void WexoHueSaturationDialogWidget::refresh() {
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    const auto range = static_cast<std::int64_t>(i);
    // ranges_ was filled in the order of rangeTitles(), so a position is the model's range number.
    ranges_[i]->setSelected(model_->editRange() == range);
    ranges_[i]->setEnabled(model_->rangeEnabled(range));
    ranges_[i]->setToolTip(QString::fromStdString(model_->rangeHelp(range)));
  }
  for (WexoStdSliderRow* row : rows_) row->refresh();
  colorize_->setChecked(model_->colorize());
  const std::array<double, 3> hsb = model_->sampleHSB();
  // fromHsvF expects parts from 0 to 1; hue 0 with full saturation and value gives #ff0000, the
  // form that name() writes into the style sheet.
  const QColor colour = QColor::fromHsvF(static_cast<float>(hsb[0]), static_cast<float>(hsb[1]),
                                         static_cast<float>(hsb[2]));
  sample_->setStyleSheet(QString("background: %1; border: 1px solid palette(mid); border-radius: 3px;")
                             .arg(colour.name()));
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
    // The handler indexes sliders_, which is filled in a later loop; by the time a user can type,
    // both lists hold three entries and share the axis as index.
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
  // The first name labels the negative end of the axis, the second the positive: on axis 0 a level
  // below zero leans to Cyan and one above to Red.
  const char* ends[3][2] = {{"Cyan", "Red"}, {"Magenta", "Green"}, {"Yellow", "Blue"}};
  // A negative range is raised to 0, so the lower limit cannot exceed the upper: 100 gives -100 to
  // 100, and -5 gives 0 to 0.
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
                      // Halves round away from zero, so 12.5 becomes 13 and -12.5 becomes -13.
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
    // refresh compares a position in this list with the band's numeric value, so
    // kColorBalanceAdjustmentBands must run in the enumeration's order from 0.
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
  footer_ = finish_with_message(this, content, column, 460, m, [this] { refresh(); }, &message_);
  refresh();
}

// Pulls the levels into both fields and sliders. Typing in a field avoids this route and updates
// just its own slider; sliders, bands and the check box take it.
void WexoColorBalanceDialogWidget::refresh() {
  for (WexoStdField* field : fields_) field->refresh();
  for (WexoStdSliderWidget* slider : sliders_) slider->refresh();
  for (std::size_t i = 0; i < bands_.size(); ++i)
    bands_[i]->setSelected(static_cast<std::size_t>(model_->selectedBand()) == i);
  preserve_->setChecked(model_->preserveLuminosity());
  message_->setMessage(model_->validationMessage());
}

// ---- Threshold ----

ThresholdHistogramControl::ThresholdHistogramControl(std::vector<std::uint32_t> histogram,
                                                     std::function<std::int64_t()> level,
                                                     std::function<void(std::int64_t)> setLevel, QWidget* parent)
    : QWidget(parent), histogram_(std::move(histogram)), level_(std::move(level)), setLevel_(std::move(setLevel)) {
  // The control keeps the histogram given at construction but no level of its own: it asks level_
  // when painting and reports a new one through setLevel_.
  setAccessibleName("Threshold histogram");
}

// Draws from back to front: plot ground and frame, bars, marker line, then the pointer under the
// plot. The geometry is worked out again at each paint from the current size and level, so
// update() is all a change of level needs.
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
  // Switched on after the bars, which keep hard edges, and before the slanted sides of the
  // pointer.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(pal.color(QPalette::Highlight), 1));
  p.drawLine(QPointF(g.markerX, 0), QPointF(g.markerX, g.plotHeight));
  // A triangle with its tip 2 below the plot and its base 12 wide. With the marker at 100 and a
  // plot 110 high, the tip is at (100, 112) and the base runs from 94 to 106 at height 124, so the
  // geometry must leave room below the plot.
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

// A press with any button moves the level straight to the pointer; just x counts.
void ThresholdHistogramControl::mousePressEvent(QMouseEvent* event) {
  if (setLevel_) setLevel_(thresholdLevelAt(event->position().x(), width()));
  update();
}

void ThresholdHistogramControl::mouseMoveEvent(QMouseEvent* event) {
  // Limits dragging to the left button. The mouse stays grabbed during a drag, so x may be below 0
  // or beyond the width, and it goes to thresholdLevelAt as it is.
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
  // Reads the level from the model and sends marker moves back to it. A move then refreshes the
  // whole dialog, which brings the field in step.
  histogram_ = new ThresholdHistogramControl(m->configuration().histogram, [m] { return m->thresholdLevel(); },
                                             [this, m](std::int64_t level) {
                                               m->setMarkerLevel(level);
                                               refresh();
                                             },
                                             content);
  histogram_->setFixedSize(356, 132);
  column->addWidget(histogram_, 0, Qt::AlignHCenter);
  footer_ = finish_with_message(this, content, column, 400, m, [this] { refresh(); }, &message_);
  refresh();
}

// update() just schedules the repaint, and the new level is read when it happens.
void WexoThresholdDialogWidget::refresh() {
  field_->refresh();
  histogram_->update();
  message_->setMessage(model_->validationMessage());
}

}  // namespace brenlow
