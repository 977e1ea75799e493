#pragma once

// The Histogram dialog on screen: the 356 × 148 graph with the hovered
// level's line, the channel picker when there are several channels, the
// two statistics columns and the footer whose buttons both close it. It
// draws WexoHistogramDialog and changes nothing else. Main thread only.

#include <QWidget>

#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoHistogramDialog.h"

class QLabel;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoStdRadioRow;

class WexoHistogramGraphView : public QWidget {
 public:
  WexoHistogramGraphView(WexoHistogramDialog& dialog, std::function<void()> changed, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  WexoHistogramDialog& dialog_;
  std::function<void()> changed_;
};

class WexoHistogramDialogWidget : public QWidget {
 public:
  explicit WexoHistogramDialogWidget(std::shared_ptr<WexoHistogramDialog> model, QWidget* parent = nullptr);
  WexoHistogramDialog& model() { return *model_; }
  WexoHistogramGraphView* graph() const { return graph_; }
  const std::vector<WexoStdRadioRow*>& bandRows() const { return bands_; }
  // The value labels: Mean, Std Dev, Median, Pixels, Level, Count, Percentile.
  const std::vector<QLabel*>& valueLabels() const { return values_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }

 private:
  void refresh();

  std::shared_ptr<WexoHistogramDialog> model_;
  WexoHistogramGraphView* graph_ = nullptr;
  std::vector<WexoStdRadioRow*> bands_;
  std::vector<QLabel*> values_;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
