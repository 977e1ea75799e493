#pragma once

// The page picker of the PDF prompts: a scrolling grid of page thumbnails
// (three columns in its 480-point container) from which one page, or with
// multiple selection several, are picked. Shift-click selects a range,
// Ctrl-click adds or removes a page, arrows move, Ctrl-A selects all, a
// double click commits. Thumbnails are rendered one at a time on the
// picker's own worker queue and arrive on the main queue. Page indexes are
// 0-based. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Brenlow/models/dialogs/WexoPDFPagePickerModel.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace photodoc {
class PdfPages;
}
namespace platform {
class SerialQueue;
}

namespace brenlow {

class WexoPDFPagePicker;

// One page's cell, 140 × 180: its thumbnail above its page number (from 1).
// It takes every click inside its frame itself.
class WexoPDFThumbCell : public QWidget {
 public:
  WexoPDFThumbCell(std::int32_t pageIndex, const QRect& frame, QWidget* parent);

  std::int32_t pageIndex() const { return page_index_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  void setThumbnail(const QImage& image);
  bool hasThumbnail() const;

  std::function<void(std::int32_t index, bool shift, bool command)> onSelect;
  std::function<void()> onCommit;
  std::function<void(std::int32_t dx, std::int32_t dy, bool shift)> onArrow;
  std::function<void()> onSelectAll;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int32_t page_index_;
  bool selected_ = false;
  QLabel* image_view_;
  QLabel* number_label_;
};

class WexoPDFPagePicker : public QObject {
 public:
  // `pdf` is the document the prompt opened; the thumbnails open their own
  // copy over the same bytes on the worker.
  WexoPDFPagePicker(std::shared_ptr<const photodoc::PdfPages> pdf, bool allowsMultipleSelection,
                    QObject* parent = nullptr);
  ~WexoPDFPagePicker() override;

  // The view to embed: 480 × 360, or 480 × 390 with multiple selection's
  // footer ("Select All" and the count).
  QWidget* container() const { return container_; }

  // A double click on a page with neither Shift nor Ctrl held.
  std::function<void()> onCommit;
  // Whenever a selection is applied (not for page 0 at creation).
  std::function<void(std::int32_t pageIndex)> onPageChange;

  bool allowsMultipleSelection() const { return model_.allowsMultipleSelection(); }
  const std::set<std::int32_t>& selected() const { return model_.selected(); }
  std::int32_t selectedIndex() const { return model_.selectedIndex(); }
  std::int32_t anchorIndex() const { return model_.anchorIndex(); }
  std::int32_t columns() const { return model_.columns(); }
  const WexoPDFPagePickerModel& model() const { return model_; }

  // The "Select All" button's action.
  void select_all_clicked();
  // A click on a cell, as the cell reports it.
  void select(std::int32_t index, bool shift, bool command);

  const std::vector<WexoPDFThumbCell*>& cells() const { return cells_; }
  QLabel* countLabel() const { return count_label_; }
  QScrollArea* scroll() const { return scroll_; }
  // Thumbnails delivered so far (tests wait for them).
  std::int32_t thumbnailsArrived() const { return thumbnails_arrived_; }

 private:
  void arrow(std::int32_t dx, std::int32_t dy, bool shift);
  void refreshMarks(const std::set<std::int32_t>& changed);
  void startThumbnails();

  std::shared_ptr<const photodoc::PdfPages> pdf_;
  WexoPDFPagePickerModel model_;
  QPointer<QWidget> container_;
  QScrollArea* scroll_ = nullptr;
  QWidget* grid_ = nullptr;
  QLabel* count_label_ = nullptr;
  std::vector<WexoPDFThumbCell*> cells_;
  std::int32_t thumbnails_arrived_ = 0;
  std::shared_ptr<bool> alive_;
  std::unique_ptr<platform::SerialQueue> thumb_queue_;
};

}  // namespace brenlow
