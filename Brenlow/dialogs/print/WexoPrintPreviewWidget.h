#pragma once

// The page in the Print Settings dialog: the sheet at its orientation, the
// printable area dashed, the image where it lands (clipped to the sheet)
// and its marks (clipped to the printable area). A drag on it reports the
// movement in paper points. It draws what the dialog gives it.

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>

#include "Brenlow/models/geometry/print_page_layout.h"

namespace brenlow {

class WexoPrintPreviewWidget : public QWidget {
 public:
  struct Page {
    std::array<double, 2> paper{612, 792};
    WexoPrintRect box;    // printable area, sheet's top-left origin
    WexoPrintRect image;  // the image on the sheet
    WexoPrintMarks marks;
    std::string labelText;
  };

  explicit WexoPrintPreviewWidget(QWidget* parent = nullptr);

  void setPage(const Page& page);
  void setImage(QImage image);
  // Translation since the drag began, in paper points; `ended` on release.
  std::function<void(double dx, double dy, bool ended)> onDrag;

  // The sheet's scale and top-left corner in the frame.
  double drawingScale() const;
  QPointF sheetOrigin() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Page page_;
  QImage image_;
  QPoint press_;
  bool pressed_ = false;
  bool dragging_ = false;
};

}  // namespace brenlow
