#pragma once

// The Filter Gallery's preview: the rendered chain (8-bit RGBA, straight
// alpha) centred on a neutral background, optionally over a checkerboard,
// with a thin frame, fitted to the view or shown at a fixed zoom, and a bar
// sweeping along the bottom edge while a render runs. Colours come from the
// palette at each paint. Main thread only.

#include <QImage>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterGalleryPreviewHost.h"

namespace brenlow {

class WexoFilterGalleryPreviewView : public QWidget, public WexoFilterGalleryPreviewHost::View {
 public:
  static constexpr double kMargin = 8;        // points around a fitted picture
  static constexpr double kCheckerSquare = 8;  // points
  static constexpr int kBusyTickMs = 33;       // about 1/30 s

  explicit WexoFilterGalleryPreviewView(QWidget* parent = nullptr);

  // Copies the first width × 4 × height bytes; too few bytes or a size
  // below 1 clears the picture.
  void setRGBA(const std::uint8_t* data, std::size_t size, std::int64_t width, std::int64_t height);
  // The host's road: `data` holds width × height × 4 bytes, or is null.
  void setRGBA(const std::uint8_t* data, int width, int height) override;
  std::pair<int, int> pictureSize() const override;
  const QImage& picture() const { return picture_; }

  void setCheckerboard(bool on) override;
  bool showsCheckerboard() const { return checkerboard_; }
  // Device pixels per picture pixel; 0 fits the view. Negative stores 0.
  void setZoom(double zoom);
  double zoom() const { return zoom_; }
  void setBusy(bool busy) override;
  bool busy() const { return busy_; }
  // Points; above 0 the view is clipped to a rounded rectangle with a
  // 1-point outline inside it (as the gallery dialog shows it).
  void setCornerRadius(double radius);
  bool animating() const { return timer_.isActive(); }
  double phase() const { return phase_; }

  double backingScale() const;
  // Where the picture is drawn, in widget points; empty without a picture.
  QRectF pictureRect() const;
  // The same for any bounds, picture size, zoom and backing scale: fitted
  // inside an 8-point margin and never past one picture pixel per device
  // pixel, centred on whole points.
  static QRectF pictureRectFor(const QRectF& bounds, QSize picture, double zoom, double scale);
  // The light and dark checker greys for a window background colour.
  static std::pair<QColor, QColor> checkerColours(const QColor& windowBackground);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void tick();

  QImage picture_;
  double zoom_ = 0;
  double cornerRadius_ = 0;
  bool checkerboard_ = false;
  bool busy_ = false;
  double phase_ = 0;
  QTimer timer_;
};

}  // namespace brenlow
