/*
 * Builds the small document picture shown above the save information text.
 * divuz_save_preview_stack creates the plate and the label, then load_preview queues the
 * compositing work, so the widgets exist before any pixels do. When the queued task runs, it
 * stores the picture in image and asks for a repaint. paintEvent then places the picture with
 * fitted_rect over white or a checkerboard.
 */
#include "Brenlow/views/WexoDivuzSavePreviewView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/WexoDivuzSaveWarning.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"

namespace brenlow {

WexoDivuzSavePreviewView::WexoDivuzSavePreviewView(QWidget* parent) : QWidget(parent) {
  setFixedSize(kWidth, kHeight);
}

QImage divuz_preview_image(const std::vector<std::uint8_t>& bytes, std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return {};
  // The factors are widened before multiplying so that large sizes don't overflow 32 bits; 400 ×
  // 300 needs 480000 bytes.
  const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (bytes.size() < needed) return {};
  QImage wrapped(bytes.data(), width, height, width * 4, QImage::Format_RGBA8888);
  // wrapped only borrows the vector's memory, so the deep copy is what lets the picture outlive
  // bytes.
  return wrapped.copy();
}

void WexoDivuzSavePreviewView::load_preview(std::shared_ptr<skiabridge::RasterSession> model) {
  QPointer<WexoDivuzSavePreviewView> weak(this);
  // The task holds its own reference to the model, keeping it alive until the composite is made,
  // but just a guarded pointer to the widget.
  platform::main_queue_post([weak, model] {
    if (!weak) return;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bytes;
    // Without a model, bytes stays empty and both sizes stay 0, which gives a null picture and the
    // same hiding path as a failed composite.
    if (model) bytes = model->printing().compositeRGBAWithMaxDim(kCompositeMaxDim, &width, &height);
    QImage picture = divuz_preview_image(bytes, width, height);
    if (picture.isNull()) {
      utilities::QiroLogger::shared().warning("save preview: the compositor produced no composite \u2014 plate hidden");
      weak->hide();
      return;
    }
    weak->image = std::move(picture);
    weak->update();
  });
}

QLabel* divuz_save_info_label(const skiabridge::RasterSession& model, const std::filesystem::path& file,
                              QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(skiabridge::divuz_save_info(model, file)), parent);
  label->setAlignment(Qt::AlignHCenter);
  QFont small = label->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  label->setFont(small);
  return label;
}

QWidget* divuz_save_preview_stack(std::shared_ptr<skiabridge::RasterSession> model, bool showsCheckerboard,
                                  const std::filesystem::path& file, QWidget* parent) {
  auto* stack = new QWidget(parent);
  auto* column = new QVBoxLayout(stack);
  column->setContentsMargins(16, 10, 16, 12);
  column->setSpacing(8);
  auto* plate = new WexoDivuzSavePreviewView(stack);
  plate->showsCheckerboard = showsCheckerboard;
  plate->update();
  column->addWidget(plate, 0, Qt::AlignHCenter);
  // The label reads the model here, before the pointer is moved into load_preview.
  if (model) column->addWidget(divuz_save_info_label(*model, file, stack), 0, Qt::AlignHCenter);
  plate->load_preview(std::move(model));
  return stack;
}

QRectF WexoDivuzSavePreviewView::fitted_rect(QSizeF size, double width, double height) {
  const QRectF inner = QRectF(QPointF(0, 0), size).adjusted(6.5, 6.5, -6.5, -6.5);
  if (width <= 0 || height <= 0 || inner.width() <= 0 || inner.height() <= 0) return {};
  // The smaller ratio keeps both sides inside, and small pictures are enlarged too. In a 200 × 150
  // plate the inner area is 187 × 137, so a 400 × 300 picture gets the scale 137 / 300, a width of
  // floor(182.67) = 182 and x = round(100 - 91) = 9.
  const double scale = std::min(inner.height() / height, inner.width() / width);
  const double w = std::max(1.0, std::floor(width * scale));
  const double h = std::max(1.0, std::floor(height * scale));
  const double x = std::round(inner.center().x() - w / 2);
  const double y = std::round(inner.center().y() - h / 2);
  return {x, y, w, h};
}

void paint_save_checkerboard(QPainter& painter, const QRectF& rect) {
  painter.fillRect(rect, Qt::white);
  const QColor gray = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
  // Rows count upwards from the bottom edge, as the cell at the minimum
  // corner is white.
  for (int i = 0; i * 8.0 < rect.height(); ++i) {
    for (int j = 0; j * 8.0 < rect.width(); ++j) {
      if ((i + j) % 2 == 0) continue;
      const double bottom = rect.bottom() - i * 8.0;
      QRectF cell(rect.left() + j * 8.0, bottom - 8.0, 8.0, 8.0);
      // Cells at the top and right edges may reach past the rectangle, so each is cut to it.
      painter.fillRect(cell.intersected(rect), gray);
    }
  }
}

void WexoDivuzSavePreviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel of inset centres the one-pixel outline on pixels and keeps it inside the widget.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath plate;
  plate.addRoundedRect(r, 4, 4);
  painter.fillPath(plate, palette().color(QPalette::Window).darker(106));
  const QColor separator = palette().color(QPalette::Mid);
  if (!image.isNull()) {
    const QRectF drawn = fitted_rect(size(), image.width(), image.height());
    if (drawn.width() >= 1 && drawn.height() >= 1) {
      painter.save();
      painter.setClipRect(drawn);
      if (showsCheckerboard)
        paint_save_checkerboard(painter, drawn);
      else
        painter.fillRect(drawn, Qt::white);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(drawn, image);
      // Restoring drops the clip first, because the frame is drawn half a pixel outside the
      // picture and would be cut off.
      painter.restore();
      painter.setPen(QPen(separator, 1));
      painter.drawRect(drawn.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
  }
  painter.setPen(QPen(separator, 1));
  painter.drawPath(plate);
}

}  // namespace brenlow
