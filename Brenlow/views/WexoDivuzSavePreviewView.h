#pragma once

// The save panel's plate: a 200 × 150 picture of the document as it will be
// saved, filled after the panel is up from a composite at most 400 pixels
// on its longer side; checkerboard behind transparent formats, white behind
// opaque ones. A model without a composite hides the plate. Main thread only.

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class QLabel;

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoDivuzSavePreviewView : public QWidget {
 public:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 150;
  static constexpr int kCompositeMaxDim = 400;

  explicit WexoDivuzSavePreviewView(QWidget* parent = nullptr);

  QImage image;
  bool showsCheckerboard = true;

  QSize sizeHint() const override { return {kWidth, kHeight}; }

  // Asks the model for its composite on a later turn of the main queue; a
  // plate closed meanwhile is left alone.
  void load_preview(std::shared_ptr<skiabridge::RasterSession> model);

  // The area an image of `width` × `height` takes inside a plate of `size`:
  // inset 0.5 then 6, aspect kept, at least 1 × 1, centred, whole origin.
  // Empty when a size is not above 0.
  static QRectF fitted_rect(QSizeF size, double width, double height);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Straight RGBA bytes as an image; null when a size is not above 0 or the
// bytes are too few.
QImage divuz_preview_image(const std::vector<std::uint8_t>& bytes, std::int32_t width, std::int32_t height);

// The information text under a plate: size, resolution, mode, profile,
// transparency and data size of the document saved as `file`.
QLabel* divuz_save_info_label(const skiabridge::RasterSession& model, const std::filesystem::path& file,
                                    QWidget* parent);

// The save-loss alert's picture: a new plate (on a checkerboard when
// `showsCheckerboard`) over the information text, centred, 8 apart, inset
// 10 at the top, 16 at the sides and 12 at the bottom; the plate starts
// filling itself.
QWidget* divuz_save_preview_stack(std::shared_ptr<skiabridge::RasterSession> model, bool showsCheckerboard,
                                  const std::filesystem::path& file, QWidget* parent);

// Fills `rect` with white and 8-point cells of gray 0.8 where row + column is odd.
void paint_save_checkerboard(class QPainter& painter, const QRectF& rect);

}  // namespace brenlow
