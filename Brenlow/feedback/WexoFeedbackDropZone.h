#pragma once

// A feedback surface that takes dropped files, pictures, artwork and
// addresses, outlined in the accent colour while a drag it would take
// hovers over it.

#include <QWidget>

#include <functional>
#include <vector>

#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"

namespace brenlow {

class WexoFeedbackDropZone : public QWidget {
 public:
  explicit WexoFeedbackDropZone(QWidget* parent = nullptr);
  // Receives the dropped items; its answer is the drop's result.
  std::function<bool(const std::vector<WexoFeedbackDropItem>&)> onDrop;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool drop_targeted_ = false;
};

}  // namespace brenlow
