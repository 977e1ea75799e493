#pragma once

// The Arbitrary Map dialog on screen: a dark panel laid out at 0.64 of its
// 590 × 600 design (readout, channel pop-up, tool column, gradient axes and
// the map editor), then the kit's footer with Load..., Save..., Reset and
// Smooth. The rules live in WexoArbitraryMapDialog and the pencil gestures
// in WexoArbitraryMapEditor; these widgets draw them and pass events on.
// Main thread only.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoArbitraryMapDialog.h"
#include "Brenlow/models/dialogs/WexoArbitraryMapEditor.h"

class QComboBox;

namespace brenlow {

class WexoAdjustDialogFooterWidget;

// The map editor, drawn in its 326-point design square scaled to the widget.
class WexoArbitraryMapEditorView : public QWidget {
 public:
  static constexpr double kDesignSide = 326;

  WexoArbitraryMapEditorView(WexoArbitraryMapDialog& dialog, std::function<void()> changed, QWidget* parent);
  WexoArbitraryMapEditor& editor() { return editor_; }
  // Design points per widget pixel.
  double designScale() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void sample(QMouseEvent* event);

  WexoArbitraryMapDialog& dialog_;
  std::function<void()> changed_;
  WexoArbitraryMapEditor editor_;
  bool dragging_ = false;
};

class WexoArbitraryMapDialogWidget : public QWidget {
 public:
  static constexpr double kScale = 0.64;

  explicit WexoArbitraryMapDialogWidget(std::shared_ptr<WexoArbitraryMapDialog> model, QWidget* parent = nullptr);
  WexoArbitraryMapDialog& model() { return *model_; }
  WexoArbitraryMapEditorView* editorView() const { return editor_; }
  QComboBox* channelPopup() const { return channel_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }

 private:
  void refresh();
  void load();
  void save();

  std::shared_ptr<WexoArbitraryMapDialog> model_;
  QWidget* panel_ = nullptr;
  QComboBox* channel_ = nullptr;
  WexoArbitraryMapEditorView* editor_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
