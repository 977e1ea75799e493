/*
 * Shows a histogram graph beside an optional channel picker, with two columns of statistics and a
 * footer below. Mouse movement over the graph is passed to the dialog model as a hover position,
 * and a callback then makes the panel refresh its numbers and repaint the graph. Choosing a
 * channel ends in the same refresh. The value labels are matched to the model's rows by position
 * alone, so the order in which they are built matters.
 */
#include "Brenlow/dialogs/adjust/WexoHistogramDialogWidget.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/adjust/adjust_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

using namespace adjust_dialog_parts;

// Holds the model by reference without owning it, so the model has to outlive any painting or
// mouse event; the panel's shared pointer sees to that.
WexoHistogramGraphView::WexoHistogramGraphView(WexoHistogramDialog& dialog, std::function<void()> changed,
                                               QWidget* parent)
    : QWidget(parent), dialog_(dialog), changed_(std::move(changed)) {
  setFixedSize(356, 148);
  // Without tracking, Qt sends move events only while a button is held, and plain hovering would
  // show nothing.
  setMouseTracking(true);
  setAccessibleName("Histogram");
}

void WexoHistogramGraphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double w = width(), h = height();
  const QPalette& colours = palette();
  p.fillRect(QRectF(0, 0, w, h), colours.color(QPalette::Base));
  p.setPen(QPen(colours.color(QPalette::Mid), 1));
  // The half-pixel inset centres the 1-pixel pen on the edge pixels, so the frame is not cut off
  // at the widget's border.
  p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  const std::vector<std::int64_t> heights =
      histogramBarHeights(dialog_.shownBins(), static_cast<std::int64_t>(std::lround(h)));
  // At the fixed 356 × 148 size each level is 356 / 256 = 1.390625 wide and the bars stand on y =
  // 146, clear of the frame.
  const double s = w / 256.0, base = h - 2;
  QPainterPath bars;
  // Bars grow upwards from the base: a height of 40 covers y 106 to 146, and level 128 starts at x
  // = 178. Empty levels add nothing, and a bar is never narrower than 1.
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const double t = static_cast<double>(heights[i]);
    if (t > 0) bars.addRect(s * static_cast<double>(i), base - t, s <= 1 ? 1 : s, t);
  }
  QColor label = colours.color(QPalette::WindowText);
  label.setAlphaF(0.65f);
  p.fillPath(bars, label);
  // The added half puts the line in the middle of its bar: level 100 gives x = 1.390625 × 100.5,
  // about 139.8. With no hovered level no line is drawn.
  if (const auto& level = dialog_.hoveredLevel()) {
    const double x = s * (static_cast<double>(*level) + 0.5);
    p.setPen(QPen(colours.color(QPalette::Highlight), 1));
    p.drawLine(QPointF(x, 1), QPointF(x, base <= 1 ? 1 : base));
  }
}

// The width goes along with the position so that the model can turn x into a level; this view does
// no such conversion itself.
void WexoHistogramGraphView::mouseMoveEvent(QMouseEvent* event) {
  dialog_.hover(event->position().x(), width());
  if (changed_) changed_();
}

// An empty position clears the hover, otherwise the last level's line and figures would stay after
// the pointer has left.
void WexoHistogramGraphView::leaveEvent(QEvent*) {
  dialog_.hover(std::nullopt, width());
  if (changed_) changed_();
}

WexoHistogramDialogWidget::WexoHistogramDialogWidget(std::shared_ptr<WexoHistogramDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  WexoHistogramDialog* m = model_.get();
  auto* top = new QWidget(content);
  auto* topRow = new QHBoxLayout(top);
  topRow->setContentsMargins(0, 0, 0, 0);
  topRow->setSpacing(16);
  graph_ = new WexoHistogramGraphView(*m, [this] { refresh(); }, top);
  topRow->addWidget(graph_, 0, Qt::AlignTop);
  // Without band controls bands_ stays empty, and the selection loop in refresh() simply has
  // nothing to do.
  if (m->configuration().showsBandControls) {
    auto* picker = new QWidget(top);
    picker->setFixedWidth(92);
    auto* rows = new QVBoxLayout(picker);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    const auto& titles = m->configuration().channelTitles;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      // A row's position doubles as its band number, and refresh() relies on the same numbering to
      // mark the selected one.
      const auto band = static_cast<std::int64_t>(i);
      auto* row = new WexoStdRadioRow(tr(titles[i].c_str()).toStdString(), band == m->selectedBand(), true,
                                      [this, m, band] {
                                        m->selectBand(band);
                                        refresh();
                                      },
                                      picker);
      rows->addWidget(row);
      bands_.push_back(row);
    }
    rows->addStretch(1);
    topRow->addWidget(picker, 0, Qt::AlignTop);
  }
  topRow->addStretch(1);
  column->addWidget(top);

  auto* stats = new QWidget(content);
  auto* statsRow = new QHBoxLayout(stats);
  statsRow->setContentsMargins(0, 0, 0, 0);
  statsRow->setSpacing(24);
  const QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Adds one label and value pair per row and appends the value label to values_. Rows are counted
  // only here, when the panel is built.
  const auto statistic_column = [&](const std::vector<WexoHistogramDialog::Row>& rows) {
    auto* holder = new QWidget(stats);
    auto* lines = new QVBoxLayout(holder);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    for (const WexoHistogramDialog::Row& r : rows) {
      auto* line = new QWidget(holder);
      auto* cells = new QHBoxLayout(line);
      cells->setContentsMargins(0, 0, 0, 0);
      cells->setSpacing(6);
      auto* label = new QLabel(tr(std::string(r.label).c_str()), line);
      label->setFixedWidth(74);
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      label->setForegroundRole(QPalette::PlaceholderText);
      auto* value = new QLabel(line);
      value->setFixedWidth(78);
      value->setFont(digits);
      value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      cells->addWidget(label);
      cells->addWidget(value);
      lines->addWidget(line);
      values_.push_back(value);
    }
    statsRow->addWidget(holder, 0, Qt::AlignTop);
  };
  // Whole-image rows come before level rows; refresh() joins them in this order, and swapping the
  // calls would put figures beside the wrong captions.
  statistic_column(m->wholeRows());
  statistic_column(m->levelRows());
  statsRow->addStretch(1);
  column->addWidget(stats);
  column->addWidget(divider(content));
  WexoAdjustDialogFooter::Config config;
  // This dialog has nothing to apply or undo, so both footer buttons just close it.
  config.onOK = [m] { m->close(); };
  config.onCancelOrReset = [m] { m->close(); };
  footer_ = new WexoAdjustDialogFooterWidget(config, nullptr, content);
  column->addWidget(footer_);
  QWidget* body = dialogBody(content, 420, 20);
  body->setParent(this);
  fill(this, body);
  refresh();
}

void WexoHistogramDialogWidget::refresh() {
  for (std::size_t i = 0; i < bands_.size(); ++i)
    bands_[i]->setSelected(static_cast<std::int64_t>(i) == model_->selectedBand());
  std::vector<WexoHistogramDialog::Row> rows = model_->wholeRows();
  const std::vector<WexoHistogramDialog::Row> level = model_->levelRows();
  rows.insert(rows.end(), level.begin(), level.end());
  // Stops at the shorter list, so a change in the number of rows cannot run past the labels.
  for (std::size_t i = 0; i < rows.size() && i < values_.size(); ++i)
    values_[i]->setText(QString::fromStdString(rows[i].value));
  // Schedules a repaint instead of painting at once, so several hover moves in a row can share
  // one.
  graph_->update();
}

}  // namespace brenlow
